// tessera-cli as a user meets it: exit codes, the exact messages, the exact summary text and the
// files convert writes, for files of every length class.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "image/Checksum.h"
#include "image/Conversion.h"
#include "tests/cli/CliRunner.h"

namespace tessera {
namespace {

using test::CliRun;
using test::ReadAll;
using test::RunCli;
using test::WriteAll;
using Bytes = std::vector<std::uint8_t>;

// Every refusal is printed as the file's path, a colon and a space, one of these two texts, and a
// newline.
constexpr const char* kInvalid = "Configuration file is invalid!";
constexpr const char* kCorrupted = "Configuration checksum incorrect, possibly corrupted!";

// Writes `value` low byte first: 0x1234 puts 0x34 at `at` and 0x12 at `at + 1`. A CompactImage
// passes as the span through the implicit conversion from std::array.
void Put16(std::span<std::uint8_t> image, std::size_t at, std::uint16_t value) {
    image[at] = static_cast<std::uint8_t>(value & 0xFF);
    image[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// Array B of the compact image (record k at 9396 + 48k) and the text the window shows for it.
struct Timing {
    // MakeCompact writes each field little-endian into its record: pixels at +20, lines at +14 and
    // rate at +18.
    std::uint16_t pixels, lines, rate;
};
// The expected summary shows which bits count. Pixel counts lose the bits from 2048 up: 720 |
// 0x8000 shows 720, 2048 + 640 shows 640, and 2047 stays. The rate is in hundredths with two
// decimals: 5994 shows 59.94, 65535 shows 655.35 and 1 shows 0.01. The all-zero record 4 is still
// listed.
constexpr Timing kTimings[8] = {
    {1920, 1080, 6000}, {1280, 720, 5994}, {720 | 0x8000, 480, 5000}, {2048 + 640, 480, 7500},
    {0, 0, 0},          {800, 600, 6032},  {1024, 768, 65535},        {2047, 2047, 1},
};
// Eight entries, two to a line, each "k - pixels x lines rate" followed by a tab. Lines are joined
// by newlines with none after the last. The second header line goes with the value 1 that
// MakeCompact puts in byte 4.
constexpr const char* kSummary =
    "Local Output Info:\n"
    "Indep. Output Mode\n"
    "0 - 1920 x 1080 60.00\t1 - 1280 x 720 59.94\t\n"
    "2 - 720 x 480 50.00\t3 - 640 x 480 75.00\t\n"
    "4 - 0 x 0 0.00\t5 - 800 x 600 60.32\t\n"
    "6 - 1024 x 768 655.35\t7 - 2047 x 2047 0.01\t";

CompactImage MakeCompact() {
    CompactImage c;
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Gives every byte a value that varies, and through i / 251 the pattern does not simply
        // repeat every 256 bytes, so a byte that a conversion moves or drops changes the compared
        // result.
        c[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    // No extended marker here, so info reports this byte as 0x05 (marker not set).
    c[0] = 0x05;
    c[4] = 1;  // independent outputs
    // Only array B gets the timings. Array A's pixel field gets 999 in every record, so a summary
    // read from array A would show 999 and fail the comparison.
    for (std::size_t k = 0; k < 8; ++k) {
        Put16(c, 9396 + 48 * k + 20, kTimings[k].pixels);
        Put16(c, 9396 + 48 * k + 14, kTimings[k].lines);
        Put16(c, 9396 + 48 * k + 18, kTimings[k].rate);
        Put16(c, 9012 + 48 * k + 20, 999);  // array A is not what the summary shows
    }
    // Must follow every edit inside the checksummed region. The compact checksum field sits at
    // 10372, just before the two tail bytes written next.
    UpdateChecksum(c, Layout::Compact);
    // These are nonzero, unlike what a zero-filled image would hold, so the tail's content is
    // visible in comparisons.
    c[10374] = 0x5A;  // tail bytes, outside the checksum
    c[10375] = 0xA5;
    return c;
}

ExtendedImage MakeExtended() {
    ExtendedImage e;
    e.fill(0x77);  // the tail keeps whatever was there
    // The conversion also sets byte 0's marker: info reports 0x45 for extended files.
    CompactToExtended(MakeCompact(), e);
    return e;
}

// A file of `length` bytes: an image of the layout the length selects, padded or cut.
Bytes MakeFile(std::size_t length, bool corrupt) {
    // Bytes past the image stay 0xEE, so an over-long file carries padding that the loader has to
    // ignore.
    Bytes file(length, 0xEE);
    const CompactImage c = MakeCompact();
    const ExtendedImage e = MakeExtended();
    // Length alone picks the content. At or above the extended size the file gets the extended
    // image; otherwise it gets the compact image cut to the length. For example, 10375 bytes is
    // the compact image missing its last byte, and 11000 is the whole compact image plus 624 bytes
    // of 0xEE.
    if (length >= kExtendedSize) {
        std::copy(e.begin(), e.end(), file.begin());
    } else {
        std::copy_n(c.begin(), std::min(length, kCompactSize), file.begin());
    }
    // Flips bit 0 of byte 100, inside the checksummed region. Files of 100 bytes or fewer stay as
    // they are, since they are refused as invalid anyway.
    if (corrupt && length > 100) {
        file[100] ^= 0x01;
    }
    return file;
}

// Uppercase hex with a 0x prefix, zero-padded to `digits`: Hex(0x1A, 4) gives "0x001A". Sixteen
// characters hold eight digits, the prefix and the terminator.
std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Each test gets its own scratch folder, removed with its contents when the test object is
// destroyed.
class CliTest : public testing::Test {
  protected:
    test::ScratchFolder folder_;
};

// `loadable` is true when the length is one the tool accepts. Only then does a bad checksum give
// the corrupted message rather than the invalid one.
struct LengthCase {
    std::size_t length;
    bool loadable;  // when the checksum is right
};
// Brackets each size: 10375 is one short of the compact image and 10376 is exact. 11771 and 11772
// sit either side of the extended size, and the other lengths pad beyond it.
const LengthCase kLengths[] = {
    {0, false},    {1, false},    {10375, false}, {10376, true}, {10377, true},
    {11000, true}, {11771, true}, {11772, true},  {11773, true}, {20000, true},
};

TEST_F(CliTest, InfoAndSummaryOnEveryLengthClass) {
    // Every length runs twice, whole and with the flipped bit, through both info and summary; the
    // same input path is overwritten each round.
    for (const LengthCase& lc : kLengths) {
        for (const bool corrupt : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << lc.length << " bytes" << (corrupt ? ", corrupt" : ""));
            const std::string path = folder_.File("in.cvx");
            const Bytes file = MakeFile(lc.length, corrupt);
            WriteAll(path, file);
            // A file loads only with an accepted length and a right checksum. A corrupt file that
            // is too short still gets the invalid text, because lc.loadable picks the message.
            const bool loads = lc.loadable && !corrupt;
            const std::string refusal = path + ": " + (lc.loadable ? kCorrupted : kInvalid) + "\n";

            const CliRun info = RunCli({"info", path});
            EXPECT_EQ(info.exitCode, loads ? 0 : 1);
            EXPECT_EQ(info.err, loads ? "" : refusal);
            // info prints the length and loads lines whether or not the file loads, so both are
            // checked in every case.
            EXPECT_NE(info.out.find("length:            " + std::to_string(lc.length) + " bytes\n"),
                      std::string::npos)
                << info.out;
            EXPECT_NE(info.out.find(loads ? "loads:             yes\n" : "loads:             no\n"),
                      std::string::npos)
                << info.out;
            // Layout, byte 0 and checksum lines are checked for every accepted length, corrupt
            // ones included.
            if (lc.loadable) {
                const bool extended = lc.length >= kExtendedSize;
                const std::size_t field = extended ? 11768 : 10372;
                const std::string layout = extended ? "extended" : "compact";
                const std::size_t size = extended ? kExtendedSize : kCompactSize;
                // For example, 11000 bytes gives "compact (by length; first 10376 bytes used)",
                // while exactly 10376 gives "compact (by length)".
                const std::string used =
                    lc.length > size ? "; first " + std::to_string(size) + " bytes used" : "";
                std::string layoutLine = "layout:            ";
                layoutLine.append(layout).append(" (by length").append(used).append(")\n");
                EXPECT_NE(info.out.find(layoutLine), std::string::npos) << info.out;
                const std::string byte0 =
                    extended ? "0x45 (marker set: extended)" : "0x05 (marker not set)";
                EXPECT_NE(info.out.find("byte 0:            " + byte0 + "\n"), std::string::npos)
                    << info.out;
                // The stored checksum is read little-endian from the file as written, at the field
                // of the layout that the length selects.
                const auto stored = static_cast<unsigned>(file[field] | (file[field + 1] << 8));
                EXPECT_NE(info.out.find("stored checksum:   " + Hex(stored, 4) + "\n"),
                          std::string::npos)
                    << info.out;
                // In the compact image byte 100 holds (700 + 0) & 0xFF = 188, which is even, so
                // flipping bit 0 raises it by one. The expected computed checksum is therefore one
                // above the stored one, wrapping from 0xFFFF to 0.
                const unsigned computed = corrupt ? (stored + 1) & 0xFFFF : stored;
                EXPECT_NE(info.out.find("computed checksum: " + Hex(computed, 4) + "\n"),
                          std::string::npos)
                    << info.out;
            }

            // For a refused file summary prints nothing on stdout and the same refusal as info on
            // stderr.
            const CliRun summary = RunCli({"summary", path});
            EXPECT_EQ(summary.exitCode, loads ? 0 : 1);
            EXPECT_EQ(summary.out, loads ? kSummary : "");
            EXPECT_EQ(summary.err, loads ? "" : refusal);
        }
    }
}

TEST_F(CliTest, UnreadableFilesAreNamedWithTheSystemsReason) {
    const std::string missing = folder_.File("missing.cvx");
    for (const char* command : {"info", "summary"}) {
        const CliRun run = RunCli({command, missing});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        // After the path comes the system's error text for the failed read.
        EXPECT_EQ(run.err, "tessera-cli: cannot read " + missing + ": No such file or directory\n");
    }
    // The scratch folder itself is passed as the file to read.
    const CliRun folder = RunCli({"info", folder_.path()});
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_EQ(folder.err, "tessera-cli: cannot read " + folder_.path() + ": Is a directory\n");

    const CliRun convert = RunCli({"convert", missing, folder_.File("out.cvx")});
    EXPECT_EQ(convert.exitCode, 1);
    EXPECT_EQ(convert.err, "tessera-cli: cannot read " + missing + ": No such file or directory\n");
    // A convert whose input cannot be read creates no output file.
    EXPECT_FALSE(test::Exists(folder_.File("out.cvx")));

    if (geteuid() != 0) {  // root reads whatever the permission bits say
        const std::string locked = folder_.File("locked.cvx");
        WriteAll(locked, MakeFile(kCompactSize, false));
        chmod(locked.c_str(), 0);
        const CliRun denied = RunCli({"info", locked});
        EXPECT_EQ(denied.exitCode, 1);
        EXPECT_EQ(denied.err, "tessera-cli: cannot read " + locked + ": Permission denied\n");
    }
}

TEST_F(CliTest, ConvertWritesTheOtherLayoutWithAFreshChecksumAndZeroTail) {
    const CompactImage c = MakeCompact();
    const ExtendedImage e = MakeExtended();
    // One length per class: exact compact, padded compact, exact extended and padded extended.
    for (const std::size_t length :
         {std::size_t{10376}, std::size_t{11000}, std::size_t{11772}, std::size_t{12000}}) {
        SCOPED_TRACE(length);
        const bool fromCompact = length < kExtendedSize;
        const std::string in = folder_.File("in.cvx");
        const std::string out = folder_.File("out.cvx");
        WriteAll(in, MakeFile(length, false));
        WriteAll(out, Bytes(30000, 0xCC));  // an existing longer file is replaced whole

        const CliRun run = RunCli({"convert", in, out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");

        // The expected bytes come from the library's own conversion of the unpadded image, so no
        // padding from the input may reach the output.
        const Bytes written = ReadAll(out);
        Bytes expected;
        if (fromCompact) {
            ExtendedImage converted{};
            CompactToExtended(c, converted);
            expected.assign(converted.begin(), converted.end());
        } else {
            CompactImage converted{};
            ExtendedToCompact(e, converted);
            expected.assign(converted.begin(), converted.end());
        }
        // The written file has exactly the other layout's size, whatever the input length and
        // despite the 30000-byte file it replaced.
        ASSERT_EQ(written.size(), fromCompact ? kExtendedSize : kCompactSize);
        EXPECT_EQ(written, expected);
        EXPECT_EQ(written[0], 0x45) << "both layouts carry the marker after a conversion";
        EXPECT_TRUE(ChecksumMatches(written, fromCompact ? Layout::Extended : Layout::Compact));
        EXPECT_EQ(written[written.size() - 2], 0);
        EXPECT_EQ(written[written.size() - 1], 0);
        // After a successful convert the folder holds only the input and the output, with no
        // temporary or backup file left.
        EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"in.cvx", "out.cvx"}));

        // What convert wrote loads again, and shows the same outputs.
        const CliRun summary = RunCli({"summary", out});
        EXPECT_EQ(summary.exitCode, 0);
        EXPECT_EQ(summary.out, kSummary);
    }
}

TEST_F(CliTest, ConvertRefusesAFileThatWouldNotLoadAndLeavesTheTargetAlone) {
    const std::string in = folder_.File("in.cvx");
    const std::string out = folder_.File("out.cvx");
    const std::string existing = folder_.File("existing.cvx");
    // An existing target that no refused convert may touch.
    const Bytes keep(500, 0x31);
    WriteAll(existing, keep);
    // Two inputs too short to load and one corrupt file of each layout size.
    const std::pair<Bytes, const char*> cases[] = {
        {MakeFile(0, false), kInvalid},
        {MakeFile(10375, false), kInvalid},
        {MakeFile(10376, true), kCorrupted},
        {MakeFile(11772, true), kCorrupted},
    };
    for (const auto& [bytes, message] : cases) {
        SCOPED_TRACE(bytes.size());
        WriteAll(in, bytes);
        const CliRun run = RunCli({"convert", in, out});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, in + ": " + message + "\n");
        EXPECT_FALSE(test::Exists(out));
        // The same refusal aimed at an existing file leaves all 500 of its bytes as they were.
        EXPECT_EQ(RunCli({"convert", in, existing}).exitCode, 1);
        EXPECT_EQ(ReadAll(existing), keep);
    }
}

// Sets or clears the immutable flag, which stops even root from adding files to a folder.
bool SetImmutable(const std::string& path, bool on) {
    // O_DIRECTORY makes the open fail unless the path is a folder.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    // The flags are read first so that only the immutable bit changes. A failed open or either
    // failed ioctl returns false, and once the open succeeds the descriptor is always closed.
    // Setting the flag normally needs root privilege.
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return ok;
}

// A folder nobody can add files to while this lives: read-only bits, or immutable for root.
class UnwritableFolder {
  public:
    explicit UnwritableFolder(std::string path) : path_(std::move(path)) {
        // root_ is already set here, because default member initializers run before the
        // constructor body. Root ignores permission bits, so it gets the immutable flag; any other
        // user gets mode 0555.
        locked_ = root_ ? SetImmutable(path_, true) : chmod(path_.c_str(), 0555) == 0;
    }
    // Only a lock that took effect is undone, so the scratch folder can be removed afterwards. The
    // mode goes back to 0755, the mode the tests create the folder with, not to whatever it had
    // before.
    ~UnwritableFolder() {
        if (locked_ && root_) {
            SetImmutable(path_, false);
        } else if (locked_) {
            chmod(path_.c_str(), 0755);
        }
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;
    bool locked() const { return locked_; }

  private:
    std::string path_;
    // Decided once, at construction, so the destructor undoes the same kind of lock the
    // constructor set.
    bool root_ = geteuid() == 0;
    bool locked_ = false;
};

TEST_F(CliTest, ConvertIntoAnUnwritableFolderKeepsTheExistingFileWhole) {
    const std::string in = folder_.File("in.cvx");
    WriteAll(in, MakeFile(kCompactSize, false));
    const std::string lockedPath = folder_.File("locked");
    ASSERT_EQ(mkdir(lockedPath.c_str(), 0755), 0);
    const std::string out = lockedPath + "/out.cvx";
    // The existing target is extended-sized and must keep every byte when the folder refuses a new
    // file.
    const Bytes keep(11772, 0x42);
    WriteAll(out, keep);

    CliRun run;
    {
        const UnwritableFolder locked(lockedPath);
        if (!locked.locked()) {
            GTEST_SKIP() << "cannot make a folder unwritable here";
        }
        run = RunCli({"convert", in, out});
    }
    EXPECT_EQ(run.exitCode, 1);
    // The folder is at fault, not the file, which the user may well write.
    const std::string prefix = "tessera-cli: cannot write " + out +
                               ": No new file can be made in the folder " + lockedPath + ": ";
    // rfind(prefix, 0) == 0 holds exactly when err starts with the prefix.
    EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    // At least one character of the reason, plus the newline.
    EXPECT_GT(run.err.size(), prefix.size() + 1) << "the system's reason follows";
    EXPECT_EQ(ReadAll(out), keep);
}

TEST_F(CliTest, AFailedConvertLeavesNoTemporaryFileBehind) {
    const std::string in = folder_.File("in.cvx");
    WriteAll(in, MakeFile(kCompactSize, false));
    const std::string folderAsTarget = folder_.File("target");
    ASSERT_EQ(mkdir(folderAsTarget.c_str(), 0755), 0);
    WriteAll(folderAsTarget + "/inside", Bytes(3, 1));  // a non-empty folder cannot be renamed over

    // With a non-empty folder as the target the write fails; the entries check below shows that
    // nothing else was left in the scratch folder.
    const CliRun run = RunCli({"convert", in, folderAsTarget});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("tessera-cli: cannot write " + folderAsTarget + ": ", 0), 0u)
        << run.err;
    EXPECT_EQ(folder_.Entries(), (std::vector<std::string>{"in.cvx", "target"}));

    const std::string noFolder = folder_.File("absent/out.cvx");
    const CliRun missing = RunCli({"convert", in, noFolder});
    EXPECT_EQ(missing.exitCode, 1);
    // A missing folder is named as the cause, with no system error text after it.
    EXPECT_EQ(missing.err, "tessera-cli: cannot write " + noFolder + ": The folder " +
                               folder_.File("absent") + " does not exist\n");
}

TEST_F(CliTest, ConvertThroughASymlinkReplacesTheFileItPointsTo) {
    const std::string in = folder_.File("in.cvx");
    WriteAll(in, MakeFile(kCompactSize, false));
    const std::string real = folder_.File("real.cvx");
    WriteAll(real, Bytes(10, 0x01));
    chmod(real.c_str(), 0640);
    const std::string link = folder_.File("link.cvx");
    // The link's target is relative and resolves against the link's own folder.
    ASSERT_EQ(symlink("real.cvx", link.c_str()), 0);

    const CliRun run = RunCli({"convert", in, link});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    struct stat info {};
    // lstat looks at the link itself, while stat follows it to the file.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
    EXPECT_EQ(ReadAll(real).size(), kExtendedSize);
    ASSERT_EQ(stat(real.c_str(), &info), 0);
    // A mode set with chmod is exact and unaffected by the umask, so 0640 must survive the
    // replacement.
    EXPECT_EQ(info.st_mode & 07777, 0640u) << "the file keeps its permissions";
}

// The rename would replace any file; a read-only one is refused exactly when a plain open for
// writing would refuse it (root may write anything).
TEST_F(CliTest, ConvertReplacesAReadOnlyFileOnlyWhenAPlainOpenWould) {
    const std::string in = folder_.File("in.cvx");
    WriteAll(in, MakeFile(kCompactSize, false));
    const std::string out = folder_.File("readonly.cvx");
    const Bytes keep(40, 0x07);
    WriteAll(out, keep);
    chmod(out.c_str(), 0444);
    // access checks against the real user. For root it answers yes despite mode 0444, so that
    // branch expects the replacement.
    const bool mayWrite = access(out.c_str(), W_OK) == 0;

    const CliRun run = RunCli({"convert", in, out});
    if (mayWrite) {
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(ReadAll(out).size(), kExtendedSize);
        struct stat info {};
        ASSERT_EQ(stat(out.c_str(), &info), 0);
        // The replaced file keeps mode 0444.
        EXPECT_EQ(info.st_mode & 07777, 0444u);
    } else {
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "tessera-cli: cannot write " + out + ": Permission denied\n");
        EXPECT_EQ(ReadAll(out), keep);
    }
}

// Every command whose answer is its text: a full disk fails it, with its own failure code.
TEST_F(CliTest, PrintingToAFullDiskIsAFailure) {
    const std::string in = folder_.File("in.cvx");
    WriteAll(in, MakeFile(kCompactSize, false));
    const struct {
        std::vector<std::string> args;
        int exitCode;
    } cases[] = {
        {{"summary", in}, 1},
        {{"info", in}, 1},
        {{"ports"}, 1},
        {{"diff", in, in}, 2},  // diff's 1 means "they differ"
    };
    for (const auto& c : cases) {
        // Standard output goes to /dev/full, where every write fails with ENOSPC.
        const CliRun run = RunCli(c.args, "/dev/full");
        EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0];
        // Every command gives the same message, with no system error text after it.
        EXPECT_EQ(run.err, "tessera-cli: cannot write to standard output\n") << c.args[0];
    }
}

TEST_F(CliTest, SampleWritesFilesThatLoad) {
    const std::string compact = folder_.File("c.cvx");
    const std::string extended = folder_.File("e.cvx");
    EXPECT_EQ(RunCli({"sample", compact}).exitCode, 0);
    EXPECT_EQ(RunCli({"sample", extended, "--extended", "--seed", "7"}).exitCode, 0);
    EXPECT_EQ(ReadAll(compact).size(), kCompactSize);
    EXPECT_EQ(ReadAll(extended).size(), kExtendedSize);
    EXPECT_EQ(RunCli({"info", compact}).exitCode, 0);
    EXPECT_EQ(RunCli({"info", extended}).exitCode, 0);
    // The extended sample is a file as saved from a Damson: its byte 0 carries the marker, so
    // it imports, and what is saved from it stays extended.
    EXPECT_EQ(ReadAll(extended)[0] & kMarkerMask, kExtendedMarker);
    // The compact sample's byte 0 has none of the marker bits set.
    EXPECT_EQ(ReadAll(compact)[0] & kMarkerMask, 0);
    const std::string fromDamson = folder_.File("from-damson.cvx");
    // Import writes its output in the layout of the first file named: a compact first file gives
    // the compact size, an extended one the extended size.
    const CliRun imported = RunCli({"import", compact, extended, fromDamson, "--copy", "1:1"});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(ReadAll(fromDamson).size(), kCompactSize);
    const std::string intoDamson = folder_.File("into-damson.cvx");
    const CliRun saved = RunCli({"import", extended, compact, intoDamson, "--copy", "1:1"});
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    EXPECT_EQ(ReadAll(intoDamson).size(), kExtendedSize);
}

TEST_F(CliTest, HelpVersionAndUsageErrors) {
    const CliRun help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"info", "summary", "convert", "sample", "--version"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    const CliRun version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version text is compared whole, including its second line.
    EXPECT_EQ(version.out, "tessera-cli 1.1.0\nMIT licence\n");

    const CliRun subHelp = RunCli({"convert", "--help"});
    EXPECT_EQ(subHelp.exitCode, 0);
    // convert's own help names its IN argument.
    EXPECT_NE(subHelp.out.find("IN"), std::string::npos);

    // Covers no arguments, an unknown command, too few or too many files, an unknown option and a
    // seed that is not a number.
    const std::vector<std::vector<std::string>> usageErrors = {
        {},
        {"frobnicate"},
        {"info"},
        {"info", "a.cvx", "b.cvx"},
        {"convert", "a.cvx"},
        {"summary", "--bogus", "a.cvx"},
        {"sample", "x.cvx", "--seed", "minus"},
    };
    for (const auto& args : usageErrors) {
        const CliRun run = RunCli(args);
        // Usage errors exit 2, distinct from the 1 of a refused or unreadable file, and write
        // nothing on stdout.
        EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(args);
        EXPECT_EQ(run.out, "") << testing::PrintToString(args);
        EXPECT_NE(run.err, "") << testing::PrintToString(args);
    }
}

// Both texts are built from the list of offered speeds; they read as they always have.
TEST_F(CliTest, TransferSpeedsAreListedInTheHelpAndTheRefusal) {
    const CliRun help = RunCli({"download", "--help"});
    // The speeds are listed fastest first.
    EXPECT_NE(help.out.find("line speed after connecting: 57600, 28800, 14400, 9600"),
              std::string::npos)
        << help.out;
    // The help shows each option's default after the equals sign.
    EXPECT_NE(help.out.find("--baud INT=28800"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--port TEXT=COM1"), std::string::npos) << help.out;
    // A speed not in the list is a usage error with exit 2, and the message lists the same speeds
    // with "or" before the last.
    const CliRun refused = RunCli({"upload", "--baud", "19200", "x.cvx"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "tessera-cli: --baud must be 57600, 28800, 14400 or 9600 (got 19200)\n");
}

}  // namespace
}  // namespace tessera
