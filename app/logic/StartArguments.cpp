/*
 * Reads the command line in one pass, then answers help and version at either stage, version first
 * when both are given. Only after the window system has taken its options are an unknown option or
 * more than one file refused, with exit code 2. A single file then goes through LocalPath, which
 * turns a file: URL into a local path and leaves any other name as it stands.
 */
#include "app/logic/StartArguments.h"

#include <cctype>
#include <string_view>

#include "common/FillMessage.h"
#include "common/Messages.h"
#include "common/Version.h"

namespace tessera {
namespace {

inline constexpr int kExitUsage = 2;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only the text is folded to lower case, so the prefix must be written in lower case;
        // "FILE:" then matches "file:".
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    const int lower = std::tolower(static_cast<unsigned char>(c));
    // Gives -1 for anything that is not a hex digit, which the caller tests for.
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// "%XX" as the byte it stands for; anything else as it stands.
std::string PercentDecoded(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must be present: "a%20b" gives "a b", while "%2" at the end or "%zz" stays
        // literal. Decoded bytes are not scanned again, so "%2541" gives "%41".
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 &&
            HexDigit(text[i + 2]) >= 0) {
            bytes.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
        } else {
            bytes.push_back(text[i]);
        }
    }
    return bytes;
}

// A file: URL's local file, its percent-encoded bytes decoded as they are (a host names a
// share, "//host/path"); any other argument is the file's name itself.
std::string LocalPath(const std::string& argument) {
    if (!StartsWithNoCase(argument, "file:")) {
        return argument;
    }
    std::string_view rest = std::string_view(argument).substr(5);
    std::string host;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        host = std::string(rest.substr(0, slash));
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    // Query and fragment are cut before decoding, so an encoded "%3F" stays in the name as "?".
    const std::string path = PercentDecoded(rest.substr(0, rest.find_first_of("?#")));
    return host.empty() ? path : "//" + host + path;
}

std::string HelpText() {
    return std::string(msg::kStartUsage) + "\n\n" + msg::kWindowCaption +
           "\n\nOptions:\n  -h, --help     " + msg::kStartHelpOption + "\n  -v, --version  " +
           msg::kStartVersionOption + "\n\nArguments:\n  FILE.cvx       " + msg::kStartFileHelp +
           "\n";
}

StartArguments Refused(const std::string& why) {
    StartArguments start;
    start.error = why + "\n" + msg::kStartUsage + "\n";
    // A set exitCode tells the caller to end at once with this code.
    start.exitCode = kExitUsage;
    return start;
}

}  // namespace

StartArguments ParseStartArguments(const std::vector<std::string>& arguments, StartStage stage) {
    bool help = false;
    bool version = false;
    std::string unknown;
    std::vector<std::string> files;
    bool optionsEnded = false;
    // Starts at 1 to skip the program's own name.
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" is shorter than 2 and is taken as a file name.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            files.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help" || argument == "-?") {
            help = true;
        } else if (argument == "-v" || argument == "--version") {
            version = true;
        } else if (unknown.empty()) {
            unknown = argument;
        }
    }
    StartArguments start;
    if (version || help) {
        start.output =
            version ? std::string("tessera ") + kVersion + "\n" + kLicenceLine + "\n" : HelpText();
        start.exitCode = 0;
        return start;
    }
    if (stage == StartStage::BeforeWindowSystem) {
        // No exit code and no file are set, so start-up goes on; files and unknown options are
        // judged only at the later stage.
        return start;  // what is left may be the window system's own options
    }
    if (!unknown.empty()) {
        return Refused(FillMessage(msg::kStartUnknownOptionFormat, unknown));
    }
    // Two or more files are refused even when the options are all valid.
    if (files.size() > 1) {
        return Refused(msg::kStartOneFileOnly);
    }
    if (!files.empty()) {
        start.file = LocalPath(files.front());
    }
    return start;
}

}  // namespace tessera
