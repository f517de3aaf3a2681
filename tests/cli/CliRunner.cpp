/*
 * Runs the command-line program named by TESSERA_CLI as a child process and collects the result.
 * Its input comes from /dev/null, and its stderr (and its stdout, unless the caller names a file)
 * is written to files in a ScratchFolder. The call waits for the child and returns its exit code
 * and the captured text. ScratchFolder makes a unique temporary folder that is removed with
 * everything in it on destruction, so RunCli reads the captured files before it returns. Small
 * byte and file helpers round it out.
 */
#include "tests/cli/CliRunner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tessera::test {
namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Throws rather than falling back when the variable is unset or empty, so no test runs against a
// guessed program.
std::string CliPath() {
    const char* path = std::getenv("TESSERA_CLI");
    if (path == nullptr || *path == '\0') {
        throw std::runtime_error("TESSERA_CLI is not set: run these tests through ctest");
    }
    return path;
}

}  // namespace

CliRun RunCli(const std::vector<std::string>& args, const std::string& stdoutPath) {
    const ScratchFolder capture;
    // A caller's path outlives the scratch folder; in that case run.out stays empty and the caller
    // reads the file.
    const std::string outPath = stdoutPath.empty() ? capture.File("stdout") : stdoutPath;
    const std::string errPath = capture.File("stderr");

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);

    const std::string program = CliPath();
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    // These pointers point into argvStrings, which must stay alive until posix_spawn returns; the
    // list needs its closing nullptr.
    std::vector<char*> argv;
    argv.reserve(argvStrings.size() + 1);
    for (std::string& arg : argvStrings) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    CliRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        throw std::runtime_error("cannot start " + program);
    }
    int status = 0;
    // Retries on EINTR so a signal to the test process does not lose the child's status.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("lost the child process");
        }
    }
    if (WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // Follows the shell convention: a child killed by signal 9 reports 137.
        run.exitCode = 128 + WTERMSIG(status);
    }
    if (stdoutPath.empty()) {
        // Read now, because the capture folder is removed when this function returns.
        run.out = ReadText(outPath);
    }
    run.err = ReadText(errPath);
    return run;
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tessera-cli-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, hence the writable buffer.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // The error_code form keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // Sorted so that comparisons do not depend on the directory's own order.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream state covers both a failed open and a failed write.
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

}  // namespace tessera::test
