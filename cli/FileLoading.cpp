/*
 * Terminal wrappers over file reading and writing. ReadAndJudge reads at most kFileReadLimit bytes
 * and judges them. SaveFile writes, and CanSave checks a target without writing; both pass the
 * result through Complain, which prints any failure on stderr.
 */
#include "cli/FileLoading.h"

#include <iostream>

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "platform/FileIo.h"

namespace tessera::cli {
namespace {

// A write that succeeded but lost some attributes still counts as success, with a warning printed.
// Only a failed write returns false.
bool Complain(const std::string& path, const FileWrite& write) {
    if (!write.ok) {
        std::cerr << "tessera-cli: cannot write " << path << ": " << write.error << '\n';
    } else if (!write.notKept.empty()) {
        std::cerr << "tessera-cli: " << FillMessage(msg::kAttributesNotKeptFormat, path)
                  << write.notKept << '\n';
    }
    return write.ok;
}

}  // namespace

std::optional<LoadedFile> ReadAndJudge(const std::string& path) {
    const FileRead read = ReadFilePrefix(path, kFileReadLimit);
    if (!read.ok) {
        std::cerr << "tessera-cli: cannot read " << path << ": " << read.error << '\n';
        return std::nullopt;
    }
    // Keeps the size reported by the read next to the judgement, so Info can print the file's
    // length.
    return LoadedFile{JudgeConfigurationFile(read.bytes), read.fileSize};
}

bool SaveFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    return Complain(path, WriteFileAtomically(path, bytes));
}

bool CanSave(const std::string& path) {
    return Complain(path, CheckSaveTarget(path));
}

}  // namespace tessera::cli
