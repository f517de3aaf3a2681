/*
 * Runs the built tessera-cli binary as a child process in a fresh temporary directory, then checks
 * its exit code, its stderr lines and what it leaves in out.cvx. Each test first writes local.cvx
 * and from.cvx from the import fixtures. out.cvx is always seeded with three marker bytes, so a
 * run that must not write shows those bytes afterwards. Stdout is discarded and stderr goes to a
 * file that is read after the child exits. A table of mode and --copy combinations drives the
 * parameterised test; a second test covers input files that are refused.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "ImportFixtures.h"
#include "image/Checksum.h"
#include "image/Conversion.h"

namespace tessera {
namespace {

using namespace import_test;
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Marker content for out.cvx; finding these bytes after a run shows the CLI did not replace the
// file.
const Bytes kOldOut = {'o', 'l', 'd'};

// exitCode stays -1 when the child could not start or did not exit normally.
struct CliRun {
    int exitCode = -1;
    std::vector<std::string> stderrLines;
};

class ImportCli : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, which is why it is given the string's writable
        // buffer.
        std::string pattern = (fs::temp_directory_path() / "tessera-import-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Written before every test, so each case starts with out.cvx holding the marker bytes.
        Write("out.cvx", kOldOut);
    }
    // Removes the directory with every file the test and the CLI created.
    void TearDown() override { fs::remove_all(dir_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    void Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
        std::ofstream file(Path(name), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    Bytes Read(const std::string& name) const {
        std::ifstream file(Path(name), std::ios::binary);
        // Reads the whole file; a file that cannot be opened gives an empty vector.
        return Bytes(std::istreambuf_iterator<char>(file), {});
    }

    // Runs tessera-cli import local.cvx from.cvx out.cvx with the --copy choices.
    CliRun Import(const std::vector<std::string>& copies, const std::string& from = "from.cvx") {
        // The binary path comes from the TESSERA_CLI_PATH macro; local.cvx and out.cvx are fixed,
        // and only the import file name can vary.
        std::vector<std::string> args = {TESSERA_CLI_PATH, "import", Path("local.cvx"), Path(from),
                                         Path("out.cvx")};
        // Each choice becomes its own "--copy K:D" pair, in the given order, and later choices can
        // overwrite earlier ones.
        for (const std::string& copy : copies) {
            args.push_back("--copy");
            args.push_back(copy);
        }
        return Run(args);
    }

    CliRun Run(const std::vector<std::string>& args) const {
        // posix_spawn needs non-const char pointers; they point into args, which outlives the
        // child's start.
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        // posix_spawn requires argv to end with a null pointer.
        argv.push_back(nullptr);
        const std::string errPath = Path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Descriptor 1 goes to /dev/null and descriptor 2 to a truncated file, so each run reads
        // only its own stderr.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        // posix_spawn takes argv[0] as a path without searching PATH, and passes on this process's
        // environment.
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        CliRun run;
        // posix_spawn returns an error number rather than -1, so any nonzero value means the child
        // never ran.
        if (spawned != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            return run;
        }
        int status = 0;
        // Waiting first ensures the stderr file is complete before it is read.
        waitpid(pid, &status, 0);
        // A child killed by a signal counts as -1, so it never matches an expected code.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream err(errPath);
        // getline drops the newline, so expected lines are written without one.
        for (std::string line; std::getline(err, line);) {
            run.stderrLines.push_back(line);
        }
        return run;
    }

    fs::path dir_;
};

// An expected stderr line: the whole line, or with a leading '*' a part of it.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
    // ASSERT stops the test on a count mismatch, so the loop never indexes past actual.
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // "*not written" passes for any line that contains "not written"; an empty expected line
        // is compared exactly.
        if (!expected[i].empty() && expected[i][0] == '*') {
            EXPECT_NE(actual[i].find(expected[i].substr(1)), std::string::npos) << actual[i];
        } else {
            EXPECT_EQ(actual[i], expected[i]);
        }
    }
}

struct CliCase {
    const char* name;
    std::uint8_t localMode;
    std::uint8_t importMode;
    bool localExtended;  // LOCAL is an extended file, so Save writes the extended image
    bool importExtended;
    std::vector<std::string> copies;
    int exitCode;
    std::vector<std::string> stderrLines;
    std::optional<Holdings> written;  // OUT's outputs; nothing when OUT must be left as it was
};

// GoogleTest uses this to print a failing parameter as its case name instead of raw bytes.
void PrintTo(const CliCase& c, std::ostream* os) {
    *os << c.name;
}

// U marks a local output that keeps its own data. In BothIndependent both 2 and 6 go to
// destination 5, and the later choice wins. Range errors exit 1 with nothing written, even when
// another copy in the same run succeeds. Malformed or disabled choices exit 2.
const CliCase kCliCases[] = {
    {"BothIndependent",
     1,
     1,
     false,
     false,
     {"2:5", "6:5", "0:0"},
     0,
     {"Import complete."},
     Holdings{0, U, U, U, U, 6, U, U}},
    {"ExtendedLocalIsWrittenExtended",
     1,
     1,
     true,
     false,
     {"1:3"},
     0,
     {"Import complete."},
     Holdings{U, U, U, 1, U, U, U, U}},
    {"ExtendedImportFile",
     1,
     1,
     false,
     true,
     {"7:0"},
     0,
     {"Import complete."},
     Holdings{7, U, U, U, U, U, U, U}},
    {"SameModesNeedNoChoice",
     0,
     0,
     false,
     false,
     {},
     0,
     {"Import complete."},
     Holdings{0, U, U, U, U, U, U, U}},
    {"SameModesAcceptWhatTheControlsAlreadyShow",
     0,
     0,
     false,
     false,
     {"0:0"},
     0,
     {"Import complete."},
     Holdings{0, U, U, U, U, U, U, U}},
    {"SameModesRefuseDisabledBox",
     0,
     0,
     false,
     false,
     {"1:0"},
     2,
     {"*--copy 1:0: copy check box 1 (\"Copy Imported Out 1 to Current Local Out\") is disabled: "
      "both configurations use the same output mode",
      "*not written"},
     {}},
    {"LocalSameCopiesCheckedOntoOutput0",
     0,
     1,
     false,
     false,
     {"3:0", "5:0"},
     0,
     {"Import complete."},
     Holdings{5, U, U, U, U, U, U, U}},
    {"LocalSameRefusesDisabledField",
     0,
     1,
     false,
     false,
     {"3:4"},
     2,
     {"*destination field 3 is disabled and holds 0: the local configuration uses the same "
      "output mode",
      "*not written"},
     {}},
    {"ImportedSameChoosesDestinationOfOutput0",
     1,
     0,
     false,
     false,
     {"0:7"},
     0,
     {"Import complete."},
     Holdings{U, U, U, U, U, U, U, 0}},
    {"ImportedSameOutOfRange",
     1,
     0,
     false,
     false,
     {"0:8"},
     1,
     {"Destination output is out of range!", "*out.cvx not written"},
     {}},
    {"ImportedSameRefusesOtherBoxes",
     1,
     0,
     false,
     false,
     {"2:2", "0:3"},
     2,
     {"*copy check box 2 (\"Copy Imported Out 2 to Current Local Out\") is disabled: the "
      "imported configuration uses the same output mode",
      "*not written"},
     {}},
    {"BothIndependentOneOutOfRangeWritesNothing",
     1,
     1,
     false,
     false,
     {"3:9", "4:1"},
     1,
     {"Destination output is out of range!", "Import complete.", "*out.cvx not written"},
     {}},
    {"OutputOutsideZeroToSeven", 1, 1, false, false, {"8:1"}, 2, {"*--copy 8:1: expected K:D"}, {}},
    {"DestinationOfTwoDigits", 1, 1, false, false, {"1:12"}, 2, {"*--copy 1:12: expected K:D"}, {}},
    {"NoColon", 1, 1, false, false, {"1-2"}, 2, {"*--copy 1-2: expected K:D"}, {}},
    {"SameOutputTwice",
     1,
     1,
     false,
     false,
     {"1:2", "1:3"},
     2,
     {"*--copy 1:3: imported output 1 is chosen more than once"},
     {}},
};

// Gives the parameterised test the temporary-directory fixture as well.
class ImportCliCase : public ImportCli, public ::testing::WithParamInterface<CliCase> {};

TEST_P(ImportCliCase, ExitStderrAndWrittenFile) {
    const CliCase& c = GetParam();
    // The fixture builds both layouts of the same local image; only the one the case asks for is
    // written.
    const LocalImages local = MakeLocal(c.localMode);
    if (c.localExtended) {
        Write("local.cvx", local.extended);
    } else {
        Write("local.cvx", local.compact);
    }
    if (c.importExtended) {
        Write("from.cvx", MakeImportExtended(c.importMode));
    } else {
        Write("from.cvx", MakeImportCompact(c.importMode));
    }

    const CliRun run = Import(c.copies);

    EXPECT_EQ(run.exitCode, c.exitCode);
    ExpectLines(run.stderrLines, c.stderrLines);
    const Bytes out = Read("out.cvx");
    // Cases that expect no output require out.cvx to still hold the marker bytes.
    if (!c.written) {
        EXPECT_EQ(out, kOldOut);
        return;
    }
    // The written image takes the layout of the local file, not of the import file.
    const Layout layout = c.localExtended ? Layout::Extended : Layout::Compact;
    ASSERT_EQ(out.size(), ImageSize(layout));
    EXPECT_EQ(HoldingsIn(out, layout), *c.written);
    // The written checksum must fit the new contents, not the local file's old ones.
    EXPECT_TRUE(ChecksumMatches(out, layout));
    const Bytes in = Read("local.cvx");
    // Bytes outside the output arrays must match the local file that was loaded.
    EXPECT_TRUE(SameOutsideOutputs(in, out, layout));
}

INSTANTIATE_TEST_SUITE_P(Choices, ImportCliCase, ::testing::ValuesIn(kCliCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Every refused input must end with exit code 1 and with out.cvx left holding the marker bytes.
TEST_F(ImportCli, RefusedFilesLeaveOutAsItWas) {
    const LocalImages local = MakeLocal(1);
    CompactImage corrupt = local.compact;
    // Flipping one bit makes the stored checksum disagree with the contents.
    corrupt[200] ^= 0x01;
    CompactImage marked = MakeImportCompact(1);
    // Keeps the low nibble of byte 0 and sets the extended marker, so a compact-sized import
    // claims to be extended.
    marked[0] = static_cast<std::uint8_t>((marked[0] & kLowNibbleMask) | kExtendedMarker);
    const CompactImage good = MakeImportCompact(1);
    const struct {
        const char* name;
        std::span<const std::uint8_t> local;
        std::optional<std::span<const std::uint8_t>> from;  // nothing: no such file
        std::vector<std::string> lines;
    } cases[] = {
        {"short import",
         local.compact,
         std::span(good).first(10000),
         {"Configuration file is invalid!", "*from.cvx was not imported; "}},
        {"marked compact import",
         local.compact,
         std::span<const std::uint8_t>(marked),
         {"Configuration checksum incorrect, possibly corrupted!", "*was not imported"}},
        {"corrupt local",
         corrupt,
         std::span<const std::uint8_t>(good),
         {"Configuration checksum incorrect, possibly corrupted!", "*local.cvx did not load"}},
        {"missing import",
         local.compact,
         std::nullopt,
         {"Cannot read " + Path("from.cvx") + ": No such file or directory", "*not written"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file each time stops an earlier case's file from satisfying the
        // missing-import case; removing an absent file is not an error.
        fs::remove(Path("from.cvx"));
        Write("local.cvx", c.local);
        if (c.from) {
            Write("from.cvx", *c.from);
        }
        // "1:1" is a valid choice in independent mode, so any refusal here comes from the files.
        const CliRun run = Import({"1:1"});
        EXPECT_EQ(run.exitCode, 1);
        ExpectLines(run.stderrLines, c.lines);
        EXPECT_EQ(Read("out.cvx"), kOldOut);
    }
}

}  // namespace
}  // namespace tessera
