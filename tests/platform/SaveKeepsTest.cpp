// What a save keeps of the file it replaces beyond its bytes (extended attributes and ACLs),
// what it leaves of saves that were killed, and paths as long as the system allows.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "platform/LineLogFile.h"
#include "tests/platform/Scratch.h"

namespace tessera::test {
namespace {

const Bytes kOld(3000, 0x11);
const Bytes kNew(12000, 0x22);

// An access ACL as the kernel stores it: a version, then (tag, permissions, id) entries in order.
std::string AccessAcl(std::uint32_t extraUser) {
    std::string blob;
    const auto put = [&blob](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            blob.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
        }
    };
    constexpr std::uint32_t kUndefined = 0xFFFFFFFF;
    put(2, 4);  // version
    const std::uint32_t entries[][3] = {
        {0x01, 6, kUndefined},  // owner rw
        {0x02, 6, extraUser},   // one more user rw
        {0x04, 4, kUndefined},  // owning group r
        {0x10, 6, kUndefined},  // mask rw
        {0x20, 0, kUndefined},  // others nothing
    };
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 4);
    }
    return blob;
}

std::string Attribute(const std::string& path, const char* name) {
    std::vector<char> value(4096);
    const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
    return got < 0 ? std::string("(none: ") + std::strerror(errno) + ")"
                   : std::string(value.data(), static_cast<std::size_t>(got));
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

constexpr const char* kUserAttribute = "user.tessera-test";
constexpr const char* kAclAttribute = "system.posix_acl_access";

// A save and a line log replace the old file with one that still grants what it granted.
TEST(SaveKeeps, ExtendedAttributesAndTheAccessControlList) {
    for (const bool named : {false, true}) {
        for (const bool log : {false, true}) {
            SCOPED_TRACE(std::string(named ? "named" : "unnamed") + " temporary, " +
                         (log ? "line log" : "save"));
            Folder folder;
            const std::string target = folder.File("out.cvx");
            Write(target, kOld);
            ::chmod(target.c_str(), 0640);
            const std::string acl = AccessAcl(1234);
            if (::setxattr(target.c_str(), kUserAttribute, "kept", 4, 0) != 0 ||
                ::setxattr(target.c_str(), kAclAttribute, acl.data(), acl.size(), 0) != 0) {
                GTEST_SKIP() << "this file system holds no user attributes or ACLs: "
                             << std::strerror(errno);
            }
            const std::string aclBefore = Attribute(target, kAclAttribute);
            const mode_t modeBefore = ModeOf(target);

            if (log) {
                if (named) {
                    continue;  // a log always starts from the temporary the file system offers
                }
                LineLogFile file;
                ASSERT_EQ(file.Open(target), "");
            } else {
                const FileWrite saved = WriteFileAtomically(target, kNew, {named, nullptr});
                ASSERT_TRUE(saved.ok) << saved.error;
                EXPECT_EQ(saved.notKept, "");
                EXPECT_EQ(Read(target), kNew);
            }
            EXPECT_EQ(Attribute(target, kUserAttribute), "kept");
            EXPECT_EQ(Attribute(target, kAclAttribute), aclBefore);
            EXPECT_EQ(ModeOf(target), modeBefore);
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{"out.cvx"});
        }
    }
}

void KillAtNamedBesideTarget(SaveStep step) {
    if (step == SaveStep::NamedBesideTarget) {
        ::raise(SIGKILL);
    }
}

// A save killed between naming its complete new file and the rename leaves that hidden file;
// the next save to the folder removes it, but never one of a process that still runs.
TEST(SaveKeeps, NoLeftoverOfAKilledSaveOutlivesTheNextSave) {
    Folder folder;
    const std::string target = folder.File("out.cvx");
    Write(target, kOld);
    const pid_t child = ::fork();
    if (child == 0) {
        WriteFileAtomically(target, kNew, {false, KillAtNamedBesideTarget});
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const std::vector<std::string> left = folder.Entries();
    ASSERT_EQ(left.size(), 2u) << "the kill left no hidden file to remove";
    EXPECT_EQ(Read(target), kOld);

    // One of a process that is alive (this one's parent) may be a save still under way.
    const std::string running = ".tessera-save-" + std::to_string(::getppid()) + "-l0";
    Write(folder.File(running), kNew);

    const FileWrite saved = WriteFileAtomically(target, kNew);
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(Read(target), kNew);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{running, "out.cvx"}));
}

// A target whose own path fits, however little room it leaves for a hidden name beside it.
TEST(SaveKeeps, APathAsLongAsTheSystemAllows) {
    Folder folder;
    std::string path = folder.Path();
    const std::string name = "/out.cvx";
    constexpr std::size_t kLongest = 4090;  // PATH_MAX is 4096 with its terminating zero
    while (path.size() + name.size() < kLongest) {
        const std::size_t room = kLongest - name.size() - path.size() - 1;
        path += "/" + std::string(std::min<std::size_t>(room, 200), 'd');
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << std::strerror(errno);
    }
    const std::string target = path + name;
    ASSERT_EQ(target.size(), kLongest);
    for (const bool named : {false, true}) {
        for (const bool replacing : {false, true}) {
            SCOPED_TRACE(std::string(named ? "named" : "unnamed") +
                         (replacing ? " temporary replacing" : " temporary creating"));
            ::unlink(target.c_str());
            if (replacing) {
                Write(target, kOld);
            }
            const FileWrite saved = WriteFileAtomically(target, kNew, {named, nullptr});
            ASSERT_TRUE(saved.ok) << saved.error;
            EXPECT_EQ(Read(target), kNew);
        }
    }
    LineLogFile log;
    EXPECT_EQ(log.Open(target), "");
}

}  // namespace
}  // namespace tessera::test
