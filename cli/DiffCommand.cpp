// diff: what differs between two configuration files, output by output and then by region.

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/StandardOutput.h"
#include "image/ConfigDiff.h"
#include "image/OutputSummary.h"

namespace tessera::cli {
namespace {

// diff(1)'s convention: scripts tell "same" from "different" from "could not compare".
constexpr int kExitSame = 0;
constexpr int kExitDifferent = 1;
constexpr int kExitRefused = 2;

// Ranges up to this length show their bytes; longer ones only their extent.
constexpr std::size_t kShownBytes = 16;

// Any layout other than Extended is reported as "compact".
const char* LayoutName(Layout layout) {
    return layout == Layout::Extended ? "extended" : "compact";
}

// Stricter than ReadAndJudge: a file that was read but judged anything other than Loaded is also
// refused, with its refusal printed here. Either way nothing comes back, and Diff turns that into
// exit 2. Only the judgement is kept; the file size is dropped.
std::optional<JudgedFile> LoadForDiff(const std::string& path) {
    auto loaded = ReadAndJudge(path);
    if (!loaded) {
        return std::nullopt;
    }
    if (loaded->judged.outcome != LoadOutcome::Loaded) {
        std::cerr << path << ": " << RefusalMessage(loaded->judged.outcome) << '\n';
        return std::nullopt;
    }
    return std::move(loaded->judged);
}

// The range is inclusive at both ends and is expected to lie inside `image`. Each byte becomes two
// uppercase hex digits, with a space before every byte but the first: bytes 3 to 5 holding 0A 1B
// 2C give "0A 1B 2C". The 4-byte buffer fits a space, two digits and the terminator.
std::string HexBytes(std::span<const std::uint8_t> image, const DiffRange& range) {
    std::string text;
    for (std::size_t i = range.first; i <= range.last; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, i == range.first ? "%02X" : " %02X", image[i]);
        text += byte;
    }
    return text;
}

// First prints output k's summary line from each file, taken from its array B record. Then, for
// the records of k in array A and in array B, it names the fields that differ. An array with no
// differing field prints nothing.
void PrintOutput(std::size_t k, const ConfigDiff& diff, std::span<const std::uint8_t> a,
                 std::span<const std::uint8_t> b, const std::string& nameA,
                 const std::string& nameB) {
    const LayoutOffsets& at = OffsetsOf(diff.layout);
    std::cout << "output " << k << ":\n"
              << "  " << nameA << ": " << OutputSummaryEntry(a, at.outputB(k), k) << '\n'
              << "  " << nameB << ": " << OutputSummaryEntry(b, at.outputB(k), k) << '\n';
    for (const auto& [array, record] :
         {std::pair{"A", at.outputA(k)}, std::pair{"B", at.outputB(k)}}) {
        const auto fields = DifferingRecordFields(a, b, record);
        if (fields.empty()) {
            continue;
        }
        std::cout << "  array " << array << ":";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::cout << (i == 0 ? " " : ", ") << fields[i];
        }
        std::cout << '\n';
    }
}

void PrintRange(const DiffRange& range, std::span<const std::uint8_t> a,
                std::span<const std::uint8_t> b) {
    // Inclusive range: first 10 and last 10 give length 1 and print "byte 10"; 10 to 12 give 3 and
    // print "bytes 10-12".
    const std::size_t length = range.last - range.first + 1;
    if (length == 1) {
        std::cout << "byte " << range.first;
    } else {
        std::cout << "bytes " << range.first << '-' << range.last;
    }
    std::cout << " (" << range.region << ")";
    // Up to 16 bytes show both files side by side, A before the "|" and B after it. A 17-byte
    // range shows only "17 bytes".
    if (length <= kShownBytes) {
        std::cout << ": " << HexBytes(a, range) << " | " << HexBytes(b, range);
    } else {
        std::cout << ": " << length << " bytes";
    }
    std::cout << '\n';
}

void Diff(const std::string& pathA, const std::string& pathB, Outcome& outcome) {
    // Both files are loaded before the check, so a refusal of each is reported, not only of the
    // first.
    const auto a = LoadForDiff(pathA);
    const auto b = LoadForDiff(pathB);
    if (!a || !b) {
        outcome.exitCode = kExitRefused;
        return;
    }
    const ConfigDiff diff = DiffLoadedFiles(*a, *b);
    // Both images are taken in the single layout DiffLoadedFiles chose, so their offsets line up
    // byte for byte.
    const auto imageA = ImageIn(*a, diff.layout);
    const auto imageB = ImageIn(*b, diff.layout);
    std::cout << "compared in the " << LayoutName(diff.layout) << " layout";
    // Names A when A was read compact, otherwise B.
    if (a->layoutRead != b->layoutRead) {
        std::cout << " (" << (a->layoutRead == Layout::Compact ? pathA : pathB)
                  << " converted as Load does)";
    }
    std::cout << '\n';
    for (const std::size_t k : diff.outputs) {
        PrintOutput(k, diff, imageA, imageB, pathA, pathB);
    }
    for (const DiffRange& range : diff.ranges) {
        PrintRange(range, imageA, imageB);
    }
    if (diff.Same()) {
        std::cout << "the configurations are the same\n";
    }
    // A failed stdout gives exit 2 even when differences were found, so a script never takes
    // truncated text for a result.
    if (!FinishStandardOutput()) {
        outcome.exitCode = kExitRefused;
        return;
    }
    outcome.exitCode = diff.Same() ? kExitSame : kExitDifferent;
}

}  // namespace

// The paths are static because the callback runs after parsing, long after this returns. `outcome`
// is captured by reference, so the caller's Outcome must outlive parsing.
void AddDiffCommand(CLI::App& app, Outcome& outcome) {
    static std::string pathA, pathB;
    auto* diff = app.add_subcommand(
        "diff", "Show what differs between two configurations (exit 0 same, 1 differ, 2 refused)");
    diff->add_option("A", pathA, "first configuration file (.cvx)")->required();
    diff->add_option("B", pathB, "second configuration file (.cvx)")->required();
    diff->callback([&outcome] { Diff(pathA, pathB, outcome); });
}

}  // namespace tessera::cli
