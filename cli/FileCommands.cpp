// info, summary, convert and sample: the file side of the editor, without a window.

#include <cstdio>
#include <iostream>

#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "cli/StandardOutput.h"
#include "image/Checksum.h"
#include "image/OutputSummary.h"
#include "image/SampleImage.h"

namespace tessera::cli {
namespace {

const char* LayoutName(Layout layout) {
    return layout == Layout::Extended ? "extended" : "compact";
}

// "%0*X" pads with zeros to `digits`: Hex(0x1F, 4) gives "0x001F".
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Only ever sets failure; it never turns an earlier failure back into success.
void FinishOutput(Outcome& outcome) {
    if (!FinishStandardOutput()) {
        outcome.exitCode = kExitFailure;
    }
}

// Loads `path` as the editor would; prints the refusal and returns nothing when it would not.
std::optional<LoadedFile> LoadOrComplain(const std::string& path, Outcome& outcome) {
    // When the file cannot be read, ReadAndJudge has already printed why, so only the exit code is
    // set here.
    auto loaded = ReadAndJudge(path);
    if (!loaded) {
        outcome.exitCode = kExitFailure;
        return std::nullopt;
    }
    if (loaded->judged.outcome != LoadOutcome::Loaded) {
        std::cerr << path << ": " << RefusalMessage(loaded->judged.outcome) << '\n';
        outcome.exitCode = kExitFailure;
        return std::nullopt;
    }
    return loaded;
}

// Uses ReadAndJudge directly rather than LoadOrComplain, so a file that is refused is still
// described before the command exits 1.
void Info(const std::string& path, Outcome& outcome) {
    const auto loaded = ReadAndJudge(path);
    if (!loaded) {
        outcome.exitCode = kExitFailure;
        return;
    }
    const JudgedFile& judged = loaded->judged;
    std::cout << "file:              " << path << '\n'
              << "length:            " << loaded->fileSize << " bytes\n";
    // Invalid means too short even for a compact image: there is then no layout, byte 0 or
    // checksum to print.
    if (judged.outcome == LoadOutcome::Invalid) {
        std::cout << "layout:            none (shorter than a " << kCompactSize
                  << "-byte compact image)\n";
    } else {
        const Layout layout = judged.layoutRead;
        const std::size_t size = ImageSize(layout);
        std::cout << "layout:            " << LayoutName(layout) << " (by length";
        // A file longer than the image of its layout is judged on its first ImageSize(layout)
        // bytes only, and this notes it.
        if (loaded->fileSize > size) {
            std::cout << "; first " << size << " bytes used";
        }
        std::cout << ")\n";
        // Byte 0 comes from the image in the layout the file was read in. The marker line judges
        // that single byte with LayoutOf.
        const std::uint8_t byte0 =
            layout == Layout::Extended ? judged.extended[0] : judged.compact[0];
        std::cout << "byte 0:            " << Hex(byte0, 2) << " (marker "
                  << (LayoutOf(std::span(&byte0, 1)) == Layout::Extended ? "set: extended"
                                                                         : "not set")
                  << ")\n"
                  << "stored checksum:   " << Hex(judged.stored, 4) << '\n'
                  << "computed checksum: " << Hex(judged.computed, 4) << '\n';
    }
    if (judged.outcome == LoadOutcome::Loaded) {
        std::cout << "loads:             yes\n";
    } else {
        std::cout << "loads:             no\n";
        // stdout says "no" while the reason goes to stderr, keeping stdout to the description.
        std::cerr << path << ": " << RefusalMessage(judged.outcome) << '\n';
        outcome.exitCode = kExitFailure;
    }
    FinishOutput(outcome);
}

void Summary(const std::string& path, Outcome& outcome) {
    if (const auto loaded = LoadOrComplain(path, outcome)) {
        // Summarizes the compact image, whichever layout the file was read in.
        std::cout << BuildOutputSummary(loaded->judged.compact, SummaryKind::Local);
        FinishOutput(outcome);
    }
}

void Convert(const std::string& in, const std::string& out, Outcome& outcome) {
    const auto loaded = LoadOrComplain(in, outcome);
    if (!loaded) {
        return;
    }
    const JudgedFile& judged = loaded->judged;
    // Writes the layout opposite to the one read: a compact file yields its extended image and any
    // other file its compact image. Both images come with the judgement.
    const std::span<const std::uint8_t> other = judged.layoutRead == Layout::Compact
                                                    ? std::span<const std::uint8_t>(judged.extended)
                                                    : std::span<const std::uint8_t>(judged.compact);
    // Nothing is printed on stdout, so there is no FinishOutput here.
    if (!SaveFile(out, other)) {
        outcome.exitCode = kExitFailure;
    }
}

void Sample(const std::string& out, bool extended, std::uint32_t seed, Outcome& outcome) {
    bool saved = false;
    if (extended) {
        saved = SaveFile(out, MakeSampleExtendedFile(seed));
    } else {
        saved = SaveFile(out, MakeSampleCompactImage(seed));
    }
    if (!saved) {
        outcome.exitCode = kExitFailure;
    }
}

}  // namespace

// One static block serves all four subcommands, each with fields of its own. `outcome` is captured
// by reference in every callback.
void AddFileCommands(CLI::App& app, Outcome& outcome) {
    // Parsed values live as long as the program: the callbacks run after parsing.
    static struct {
        std::string infoPath, summaryPath, convertIn, convertOut, sampleOut;
        bool sampleExtended = false;
        // Seed 1 unless --seed is given; capture_default_str shows that default in the help.
        std::uint32_t sampleSeed = 1;
    } o;

    auto* info = app.add_subcommand("info", "Describe a configuration file and whether it loads");
    info->add_option("FILE", o.infoPath, "configuration file (.cvx)")->required();
    info->callback([&outcome] { Info(o.infoPath, outcome); });

    auto* summary =
        app.add_subcommand("summary", "Print the local output summary the editor shows");
    summary->add_option("FILE", o.summaryPath, "configuration file (.cvx)")->required();
    summary->callback([&outcome] { Summary(o.summaryPath, outcome); });

    auto* convert = app.add_subcommand("convert", "Write the configuration in the other layout");
    convert->add_option("IN", o.convertIn, "configuration file to load")->required();
    convert->add_option("OUT", o.convertOut, "file to write")->required();
    convert->callback([&outcome] { Convert(o.convertIn, o.convertOut, outcome); });

    auto* sample = app.add_subcommand("sample", "Write a generated sample configuration");
    sample->add_option("OUT", o.sampleOut, "file to write")->required();
    sample->add_flag("--extended", o.sampleExtended,
                     "extended layout, as saved from a Damson, instead of compact");
    sample->add_option("--seed", o.sampleSeed, "varies the opaque bytes")->capture_default_str();
    sample->callback([&outcome] { Sample(o.sampleOut, o.sampleExtended, o.sampleSeed, outcome); });
}

}  // namespace tessera::cli
