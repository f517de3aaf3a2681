// import: the editor's Import and Import Execute on files, with the user's choices as options.

#include <array>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/FileLoading.h"
#include "common/Messages.h"
#include "common/UserHost.h"
#include "import/ImportExecute.h"
#include "import/ImportOutputConfiguration.h"
#include "platform/FileIo.h"

namespace tessera::cli {
namespace {

// The window's messages, one per line, on stderr.
class StderrHost : public UserHost {
  public:
    // Status text is dropped: only messages reach the terminal.
    void SetStatus(const std::string& text) override { (void)text; }
    // The icon is ignored; each message becomes one line on stderr.
    void ShowMessage(const std::string& text, MessageIcon icon) override {
        (void)icon;
        std::cerr << text << '\n';
    }
};

// --copy K:D: check copy box K and put the digit D in destination field K.
struct CopyChoice {
    // Imported output index, 0 to 7 once parsed.
    std::size_t output = 0;
    // Destination digit as a character, '0' to '9'; 8 and 9 pass parsing and fail later in Import
    // Execute.
    char digit = '0';
};

void Note(const std::string& text) {
    std::cerr << "tessera-cli: " << text << '\n';
}

// Exactly three characters are required: "3:5" gives output 3 and digit '5', while "10:2" fails on
// length.
std::optional<CopyChoice> ParseCopyChoice(const std::string& text) {
    if (text.size() != 3 || text[1] != ':' || text[0] < '0' || text[0] > '7' || text[2] < '0' ||
        text[2] > '9') {
        Note("--copy " + text +
             ": expected K:D, imported output K 0-7 and one digit D for its destination field");
        return std::nullopt;
    }
    return CopyChoice{static_cast<std::size_t>(text[0] - '0'), text[2]};
}

// Keeps going after a bad entry, so every problem is printed in one run; then the whole set is
// rejected if any entry failed. `seen` is indexed by the parsed output: "--copy 2:1 --copy 2:4"
// refuses the second. No --copy at all gives an empty list, not a failure.
std::optional<std::vector<CopyChoice>> ParseCopyChoices(const std::vector<std::string>& texts) {
    std::vector<CopyChoice> choices;
    bool ok = true;
    std::array<bool, kImportOutputCount> seen{};
    for (const std::string& text : texts) {
        const auto choice = ParseCopyChoice(text);
        if (!choice) {
            ok = false;
            continue;
        }
        if (seen[choice->output]) {
            Note("--copy " + text + ": imported output " + std::to_string(choice->output) +
                 " is chosen more than once");
            ok = false;
            continue;
        }
        seen[choice->output] = true;
        choices.push_back(*choice);
    }
    return ok ? std::optional(choices) : std::nullopt;
}

// Why the import left a control disabled, by the two output modes.
std::string WhyDisabled(bool localIndependent, bool importedIndependent) {
    if (!localIndependent && !importedIndependent) {
        return "both configurations use the same output mode, so Import Execute copies imported "
               "output 0 onto local output 0 by itself; leave out --copy";
    }
    if (localIndependent && !importedIndependent) {
        return "the imported configuration uses the same output mode, so only imported output 0 "
               "is copied; choose its local output with --copy 0:D";
    }
    // Reached both when only the local configuration uses the same mode and when both are
    // independent.
    return "the local configuration uses the same output mode, so every checked imported output "
           "is copied onto local output 0; use --copy K:0";
}

// Makes the choices a user could make in the window: a control the import left disabled may
// only be "set" to what it already shows.
bool ApplyChoices(const std::vector<CopyChoice>& choices, bool localIndependent,
                  bool importedIndependent, ImportControls& controls) {
    // Checks each choice against the controls as the import left them. A disabled box that is
    // already checked passes as a choice already made. A disabled field passes only if it already
    // holds the chosen digit: a field showing "0" accepts --copy K:0. It goes on after a refusal
    // to report every one; earlier choices stay written into `controls`, but on false Import stops
    // before executing.
    bool ok = true;
    for (const CopyChoice& choice : choices) {
        const std::size_t k = choice.output;
        const std::string name = "--copy " + std::to_string(k) + ':' + choice.digit + ": ";
        const std::string digit(1, choice.digit);
        if (!controls.boxEnabled[k] && !controls.checked[k]) {
            Note(name + "copy check box " + std::to_string(k) + " (\"Copy Imported Out " +
                 std::to_string(k) + " to Current Local Out\") is disabled: " +
                 WhyDisabled(localIndependent, importedIndependent));
            ok = false;
            continue;
        }
        if (!controls.fieldEnabled[k] && controls.fieldTexts[k] != digit) {
            Note(name + "destination field " + std::to_string(k) + " is disabled and holds " +
                 controls.fieldTexts[k] + ": " +
                 WhyDisabled(localIndependent, importedIndependent));
            ok = false;
            continue;
        }
        controls.checked[k] = true;
        controls.fieldTexts[k] = digit;
    }
    return ok;
}

struct ImportOptions {
    std::string local, from, out;
    std::vector<std::string> copies;
};

// Choices are parsed first, so a malformed --copy exits 2 before any file is read. The order that
// follows is load LOCAL, import FROM, apply choices, execute, save. Each failure exits early and
// leaves OUT untouched.
int Import(const ImportOptions& o) {
    const auto choices = ParseCopyChoices(o.copies);
    if (!choices) {
        return kExitUsage;
    }
    StderrHost host;
    const auto loaded = ReadAndJudge(o.local);
    if (!loaded) {
        return kExitFailure;
    }
    if (loaded->judged.outcome != LoadOutcome::Loaded) {
        host.ShowMessage(RefusalMessage(loaded->judged.outcome), MessageIcon::Stop);
        Note(o.local + " did not load; " + o.out + " not written");
        return kExitFailure;
    }
    // Working copies of LOCAL's images, changed by Import Execute and then saved.
    CompactImage compact = loaded->judged.compact;
    ExtendedImage extended = loaded->judged.extended;
    CompactImage importImage{};
    DestinationOutputs destinationOutput{};

    // FROM is read raw here; ImportOutputConfiguration judges it itself and reports through the
    // host.
    const FileRead read = ReadFilePrefix(o.from, kFileReadLimit);
    if (!read.ok) {
        ReportUnreadableImportFile(o.from, read.error, host);
        Note(o.out + " not written");
        return kExitFailure;
    }
    ImportRun run =
        ImportOutputConfiguration(read.bytes, compact, importImage, destinationOutput, host);
    if (run.outcome != LoadOutcome::Loaded) {
        Note(o.from + " was not imported; " + o.out + " not written");
        return kExitFailure;
    }
    // The two output modes decide which controls are disabled, and are passed on only for the
    // refusal messages.
    if (!ApplyChoices(*choices, IsIndependentOutputMode(compact),
                      IsIndependentOutputMode(importImage), run.controls)) {
        Note(o.out + " not written");
        return kExitUsage;
    }

    const ExecuteResult result =
        ImportExecute(importImage, compact, extended, destinationOutput, run.controls, host);
    // A run that completed but refused any copy still counts as failure, so a partly imported
    // result is never saved.
    if (result.outcome != ExecuteOutcome::Completed || result.refused > 0) {
        Note("not every copy asked for was made; " + o.out + " not written");
        return kExitFailure;
    }
    // ImageToSave picks the bytes Save would write from the two images.
    return SaveFile(o.out, ImageToSave(compact, extended)) ? kExitOk : kExitFailure;
}

constexpr const char* kImportFooter = R"(
Loads LOCAL as Load does, imports FROM as Import does, makes the --copy choices on the import
controls and runs Import Execute. Which controls the import leaves enabled follows the output
modes (byte 4) of the two configurations:
  both the same mode         no choice: imported output 0 is copied onto local output 0
  LOCAL same, FROM indep.    --copy K:0 copies imported output K onto local output 0 (the
                             highest K wins)
  LOCAL indep., FROM same    --copy 0:D copies imported output 0 onto local output D
  both independent           --copy K:D copies imported output K onto local output D, in the
                             order of K (the higher K wins a shared destination)
A choice on a control the import left disabled is refused before anything is copied.
The editor's messages are printed on stderr, one per line.

OUT is written, as Save would write it, only when every copy asked for was made. A destination
of 8 or 9 is out of range: that copy fails, and OUT is not written.
Exit status: 0 OUT written; 1 LOCAL did not load, FROM did not import, a copy failed or OUT
could not be written (OUT is then left as it was); 2 usage error or a refused choice.)";

}  // namespace

// Static because the callback runs after parsing. The callback stores Import's exit code in
// `outcome`.
void AddImportCommand(CLI::App& app, Outcome& outcome) {
    // Parsed values live as long as the program: the callback runs after parsing.
    static ImportOptions o;
    auto* import = app.add_subcommand(
        "import", "Copy outputs of another configuration file into a configuration");
    import->add_option("LOCAL", o.local, "configuration file to load")->required();
    import->add_option("FROM", o.from, "configuration file whose outputs are imported")->required();
    import->add_option("OUT", o.out, "file to write the result to")->required();
    import
        ->add_option("--copy", o.copies,
                     "K:D - check copy box K and set destination field K to the digit D")
        ->allow_extra_args(false);
    import->footer(kImportFooter);
    import->callback([&outcome] { outcome.exitCode = Import(o);
});
}  // namespace tessera::cli

}  // namespace tessera::cli
