// Saves and reads through the Win32 file calls: names in any script, replacing in place, and
// refusing what is not a regular file.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "platform/windows/WinText.h"

namespace tessera {
namespace {

// Gives each test an empty folder of its own under the temp path, with Path for narrow names
// inside it and Names for counting what a save left behind.
class WindowsFileIoTest : public ::testing::Test {
  protected:
    // The process id and test name keep parallel runs and separate tests from sharing a folder; if
    // the folder already exists, CreateDirectoryW fails and the test stops.
    void SetUp() override {
        std::wstring base(MAX_PATH, L'\0');
        // GetTempPathW returns the length without its terminator, so resize trims the buffer to
        // exactly the path.
        base.resize(::GetTempPathW(MAX_PATH, base.data()));
        folder_ = base + L"tessera-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  Widen(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_NE(::CreateDirectoryW(folder_.c_str(), nullptr), 0);
    }
    // Empties only one level, which is as deep as these tests go, then removes the folder.
    void TearDown() override {
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((folder_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") {
                    const std::wstring path = folder_ + L"\\" + name;
                    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                    // RemoveDirectoryW removes only an empty folder, which is what
                    // RefusesAFolderAndKeepsIt creates.
                    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
                        ::RemoveDirectoryW(path.c_str());
                    } else {
                        ::DeleteFileW(path.c_str());
                    }
                }
            } while (::FindNextFileW(search, &found) != 0);
            ::FindClose(search);
        }
        ::RemoveDirectoryW(folder_.c_str());
    }

    // Narrow turns the wide folder back into the narrow string form that the FileIo calls take.
    std::string Path(const std::string& name) const { return Narrow(folder_) + "\\" + name; }

    // Skips the "." and ".." entries that FindFirstFileW reports, so the count is of real files
    // only.
    std::vector<std::wstring> Names() const {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found{};
        const HANDLE search = ::FindFirstFileW((folder_ + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = found.cFileName;
                if (name != L"." && name != L"..") {
                    names.push_back(name);
                }
            } while (::FindNextFileW(search, &found) != 0);
            ::FindClose(search);
        }
        return names;
    }

    std::wstring folder_;
};

// Holds LF, CR, Ctrl-Z, NUL and 0xFF, bytes that a text-mode read or write would alter or stop at.
const std::vector<std::uint8_t> kFirst = {0x01, 0x02, 0x03, 0x0A, 0x0D, 0x1A, 0x00, 0xFF};
const std::vector<std::uint8_t> kSecond = {0x55, 0xAA};

TEST_F(WindowsFileIoTest, SavesAndReplacesUnderANameInAnyScript) {
    // Greek, CJK and an emoji outside the basic plane: only the wide calls carry these.
    const std::string path = Path("\xce\xb1\xce\xb2-\xe8\xa8\xad\xe5\xae\x9a-\xf0\x9f\x8e\x9e.cvx");
    ASSERT_TRUE(WriteFileAtomically(path, kFirst).ok);
    FileRead read = ReadFilePrefix(path, 100);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.bytes, kFirst);  // binary: no line-end or end-of-file translation
    EXPECT_EQ(read.fileSize, kFirst.size());

    ASSERT_TRUE(WriteFileAtomically(path, kSecond).ok);
    read = ReadFilePrefix(path, 100);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.bytes, kSecond);
    EXPECT_EQ(Names().size(), 1U) << "no temporary file is left beside the saved one";
}

// With a limit of 3 on 8 bytes, bytes holds 3 while fileSize still reports 8.
TEST_F(WindowsFileIoTest, ReadsOnlyTheLimitButReportsTheWholeSize) {
    const std::string path = Path("long.cvx");
    ASSERT_TRUE(WriteFileAtomically(path, kFirst).ok);
    const FileRead read = ReadFilePrefix(path, 3);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.bytes.size(), 3U);
    EXPECT_EQ(read.fileSize, kFirst.size());
}

// A folder at the save path must make the save fail and stay a folder, with nothing new beside it.
TEST_F(WindowsFileIoTest, RefusesAFolderAndKeepsIt) {
    const std::string path = Path("folder.cvx");
    ASSERT_NE(::CreateDirectoryW(Widen(path).c_str(), nullptr), 0);
    const FileWrite saved = WriteFileAtomically(path, kFirst);
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.error.empty());
    EXPECT_FALSE(ReadFilePrefix(path, 10).ok);
    EXPECT_NE(::GetFileAttributesW(Widen(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0U);
    EXPECT_EQ(Names().size(), 1U);
}

// NUL opens as a device, so both reading and saving must be refused rather than treated as files.
TEST_F(WindowsFileIoTest, RefusesADeviceName) {
    const FileRead read = ReadFilePrefix("NUL", 10);
    EXPECT_FALSE(read.ok);
    EXPECT_NE(read.error.find("Not a regular file"), std::string::npos) << read.error;
    EXPECT_FALSE(WriteFileAtomically("NUL", kFirst).ok);
}

// The save fails on a read-only file, oldFileKept is set, the first contents read back unchanged,
// and no temporary file is left.
TEST_F(WindowsFileIoTest, KeepsAReadOnlyFileUnchanged) {
    const std::string path = Path("locked.cvx");
    ASSERT_TRUE(WriteFileAtomically(path, kFirst).ok);
    ASSERT_NE(::SetFileAttributesW(Widen(path).c_str(), FILE_ATTRIBUTE_READONLY), 0);
    const FileWrite saved = WriteFileAtomically(path, kSecond);
    EXPECT_FALSE(saved.ok);
    EXPECT_TRUE(saved.oldFileKept);
    EXPECT_EQ(ReadFilePrefix(path, 100).bytes, kFirst);
    EXPECT_EQ(Names().size(), 1U);
}

// A save into a missing subfolder names that folder in its error, and CheckSaveTarget agrees while
// passing a path in the existing folder without creating anything there.
TEST_F(WindowsFileIoTest, NamesTheMissingFolder) {
    const std::string path = Path("absent\\new.cvx");
    const FileWrite saved = WriteFileAtomically(path, kFirst);
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.oldFileKept);
    EXPECT_NE(saved.error.find("absent"), std::string::npos) << saved.error;
    EXPECT_FALSE(CheckSaveTarget(path).ok);
    EXPECT_TRUE(CheckSaveTarget(Path("new.cvx")).ok);
    EXPECT_TRUE(Names().empty()) << "the check leaves nothing behind";
}

}  // namespace
}  // namespace tessera
