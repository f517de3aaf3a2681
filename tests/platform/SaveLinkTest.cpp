// Links on the way to a save: whose links are followed in a shared sticky folder, and what a
// link into a missing folder is told.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileIo.h"
#include "tests/Unprivileged.h"

namespace tessera::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::uint8_t> kBytes(100, 0x33);

class SharedFolder : public ::testing::Test {
  protected:
    SharedFolder() {
        std::string pattern = (fs::temp_directory_path() / "tessera-shared-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        shared_ = root_ + "/shared";
        ::mkdir(shared_.c_str(), 0777);
        ::chmod(shared_.c_str(), 01777);  // like /tmp: anyone adds, only owners remove
    }
    ~SharedFolder() override { fs::remove_all(root_); }

    std::string root_;
    std::string shared_;
};

// Otherwise whoever can write /tmp could aim someone else's save, root's included, anywhere.
TEST_F(SharedFolder, ALinkAnotherUserMadeThereIsNotFollowed) {
    const auto nobody = NobodyIds();
    if (::geteuid() != 0 || !nobody) {
        GTEST_SKIP() << "only root can make a link that belongs to another user";
    }
    const std::string aim = root_ + "/aimed-at.cvx";
    const std::string link = shared_ + "/out.cvx";
    ASSERT_EQ(::symlink(aim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), nobody->uid, nobody->gid), 0);

    const FileWrite refused = WriteFileAtomically(link, kBytes);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error,
              "Permission denied (a link that another user made in a shared folder is not "
              "followed)");
    EXPECT_FALSE(fs::exists(aim));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_FALSE(CheckSaveTarget(link).ok);
}

TEST_F(SharedFolder, ALinkOfTheUsersOwnIsFollowed) {
    const std::string aim = root_ + "/aimed-at.cvx";
    const std::string link = shared_ + "/out.cvx";
    ASSERT_EQ(::symlink(aim.c_str(), link.c_str()), 0);
    EXPECT_TRUE(CheckSaveTarget(link).ok);
    EXPECT_TRUE(WriteFileAtomically(link, kBytes).ok);
    EXPECT_EQ(fs::file_size(aim), kBytes.size());
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(SharedFolder, ALinkIntoAMissingFolderNamesThatFolder) {
    const std::string link = shared_ + "/out.cvx";
    ASSERT_EQ(::symlink("gone/out.cvx", link.c_str()), 0);
    const FileWrite refused = WriteFileAtomically(link, kBytes);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "The folder " + shared_ + "/gone does not exist");
    EXPECT_FALSE(refused.oldFileKept);
}

}  // namespace
}  // namespace tessera::test
