// The editor's command line as every front-end reads it: at most one file, file: URLs, the
// bytes of a name that is no UTF-8, --help and --version before the window system opens.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/logic/StartArguments.h"

namespace tessera::test {
namespace {

// Each case lists argv with the program name first. file is the path to load at start, and an
// exitCode means the program ends with it instead of opening a window.
TEST(StartArguments, AtMostOneFileAndEveryOptionJudged) {
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> file;
        std::optional<int> exitCode;
        std::string error;  // its first line
    } cases[] = {
        {{"tessera"}, std::nullopt, std::nullopt, ""},
        {{"tessera", "/tmp/a b.cvx"}, "/tmp/a b.cvx", std::nullopt, ""},
        {{"tessera", "file:///tmp/a%20b.cvx"}, "/tmp/a b.cvx", std::nullopt, ""},
        {{"tessera", "FILE:///tmp/%C3%A9t%C3%A9.cvx"},
         "/tmp/\xc3\xa9t\xc3\xa9.cvx",
         std::nullopt,
         ""},
        {{"tessera",
          "/tmp/\xff\xfe"
          "bad.cvx"},
         "/tmp/\xff\xfe"
         "bad.cvx",
         std::nullopt,
         ""},
        {{"tessera", "file:///tmp/%FF%FEbad.cvx"},
         "/tmp/\xff\xfe"
         "bad.cvx",
         std::nullopt,
         ""},
        {{"tessera", "file://server/share/a.cvx"}, "//server/share/a.cvx", std::nullopt, ""},
        {{"tessera", "file:/tmp/100%25.cvx"}, "/tmp/100%.cvx", std::nullopt, ""},
        {{"tessera", "file:///tmp/%zz%4.cvx"}, "/tmp/%zz%4.cvx", std::nullopt, ""},
        {{"tessera", "--", "-dash.cvx"}, "-dash.cvx", std::nullopt, ""},
        {{"tessera", "-"}, "-", std::nullopt, ""},
        {{"tessera", "\xff.cvx", "\xfe.cvx"},
         std::nullopt,
         2,
         "Only one file can be loaded at start."},
        {{"tessera", "a.cvx", "b.cvx"}, std::nullopt, 2, "Only one file can be loaded at start."},
        {{"tessera", "--bogus", "a.cvx"}, std::nullopt, 2, "Unknown option '--bogus'."},
    };
    // A file: URL accepts the scheme in any letter case and turns percent escapes into raw bytes.
    // It keeps a server name as a leading //, and escapes that are not two hex digits stay as
    // written. -- ends the options, so -dash.cvx is a file, and a lone - is taken as a file as
    // well.
    for (const auto& c : cases) {
        // The last argument names the case in a failure report.
        SCOPED_TRACE(c.arguments.back());
        const StartArguments start = ParseStartArguments(c.arguments);
        EXPECT_EQ(start.file, c.file);
        EXPECT_EQ(start.exitCode, c.exitCode);
        // None of these cases writes any output; only the help and version options in the next
        // test do.
        EXPECT_EQ(start.output, "");
        if (c.exitCode) {
            // A refused command line gives its reason followed by the usage line, e.g. two files
            // give exit code 2, then "Only one file can be loaded at start." and the usage.
            EXPECT_EQ(start.error, c.error + "\nusage: tessera [FILE.cvx]\n");
        } else {
            EXPECT_EQ(start.error, "");
        }
    }
}

// Help and version win over every other argument at both stages, a file included.
TEST(StartArguments, HelpAndVersionAnswerBeforeTheWindowSystemAndNothingElseDoes) {
    for (const StartStage stage : {StartStage::BeforeWindowSystem, StartStage::AfterWindowSystem}) {
        for (const char* help : {"-h", "--help", "-?"}) {
            // The file given before the help option is dropped: file stays empty and the exit code
            // is 0.
            const StartArguments start = ParseStartArguments({"tessera", "a.cvx", help}, stage);
            EXPECT_EQ(start.exitCode, 0);
            EXPECT_FALSE(start.file);
            EXPECT_TRUE(start.output.starts_with("usage: tessera [FILE.cvx]\n")) << start.output;
            EXPECT_NE(start.output.find("FILE.cvx       Configuration file to load at start"),
                      std::string::npos)
                << start.output;
        }
        for (const char* version : {"-v", "--version"}) {
            // With the version option first and --help after it, the version text is printed.
            const StartArguments start = ParseStartArguments({"tessera", version, "--help"}, stage);
            EXPECT_EQ(start.exitCode, 0);
            EXPECT_TRUE(start.output.starts_with("tessera ")) << start.output;
            EXPECT_TRUE(start.output.ends_with("\nMIT licence\n")) << start.output;
        }
    }
    // Before the window system has taken its own options, nothing else is judged yet.
    const StartArguments early = ParseStartArguments({"tessera", "-platform", "offscreen", "a.cvx"},
                                                     StartStage::BeforeWindowSystem);
    // At this stage -platform and its value belong to the window system, so no error is raised and
    // a.cvx is not taken as the file yet.
    EXPECT_FALSE(early.exitCode);
    EXPECT_FALSE(early.file);
    EXPECT_EQ(early.error, "");
}

}  // namespace
}  // namespace tessera::test
