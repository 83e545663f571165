// What a program is besides its bytes, kept through a conversion: every
// mode bit (set-user, set-group, sticky), and a backup made by copying
// keeps the owner, group, mode, ACL and extended attributes as the
// rewritten program does. The version check sees a rewrite that put the
// modification time back.

#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>

#include "file_report.h"
#include "file_stat.h"
#include "test_support.h"

namespace zarvel {
namespace {

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

using test::StatOf;

class MetadataTest : public ::testing::Test {
 protected:
  cli::FileReport Convert(const std::string& path, const std::string& backup = "") {
    cli::CliOptions options;
    options.backupSuffix = backup;
    return cli::ProcessFile(m_fs, path, options);
  }
  test::TempDir m_dir;
  test::TempDir m_state;
  LocalFileSystem m_fs{m_state / "ledger"};
};

TEST_F(MetadataTest, EveryModeBitIsKept) {
  for (const mode_t mode : {02664, 04755, 01644, 06775, 07777, 0600}) {
    const std::string path = m_dir / ("p" + std::to_string(mode) + ".nc");
    test::WriteFile(path, kProgram);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    ASSERT_TRUE(Convert(path).converted) << std::oct << mode;
    EXPECT_EQ(StatOf(path).st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(test::ReadFile(path), kConverted);
  }
}

// A program with a second name is backed up by copying: the copy is what
// the program was, to the owner, the ACL and the attributes.
TEST_F(MetadataTest, ABackupMadeByCopyingIsWhatTheProgramWas) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to other users needs root";
  const std::string path = m_dir / "p.nc";
  test::WriteFile(path, kProgram);
  ASSERT_EQ(::link(path.c_str(), (m_dir / "other.nc").c_str()), 0);
  ASSERT_EQ(::chown(path.c_str(), 1234, 4321), 0);
  ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
  const bool xattrs = ::setxattr(path.c_str(), "user.zarvel.job", "A-17", 4, 0) == 0;
  acl_t acl = acl_from_text("u::rw-,u:2345:rw-,g::r--,m::rw-,o::---");
  const bool acls = acl && acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0;
  if (acl) acl_free(acl);
  const mode_t mode = StatOf(path).st_mode & 07777;

  ASSERT_TRUE(Convert(path, ".bak").converted);
  const std::string backup = path + ".bak";
  EXPECT_EQ(test::ReadFile(backup), kProgram);
  EXPECT_EQ(StatOf(backup).st_nlink, 1u);  // a copy, not a name of the program
  EXPECT_EQ(StatOf(backup).st_uid, 1234u);
  EXPECT_EQ(StatOf(backup).st_gid, 4321u);
  EXPECT_EQ(StatOf(backup).st_mode & 07777, mode);
  if (xattrs) {
    char value[16] = {};
    EXPECT_EQ(::getxattr(backup.c_str(), "user.zarvel.job", value, sizeof value), 4);
  }
  if (acls) {
    acl_t kept = acl_get_file(backup.c_str(), ACL_TYPE_ACCESS);
    ASSERT_NE(kept, nullptr);
    char* text = acl_to_any_text(kept, nullptr, ',', TEXT_NUMERIC_IDS);
    EXPECT_STREQ(text, "user::rw-,user:2345:rw-,group::r--,mask::rw-,other::---");
    acl_free(text);
    acl_free(kept);
  }
}

// Rewritten in place with the same size and its modification time put
// back, as another program may: the change time still tells.
TEST_F(MetadataTest, ARewriteWithTheModificationTimePutBackIsAChange) {
  const std::string path = m_dir / "p.nc";
  test::WriteFile(path, kProgram);
  FileIdentity read;
  ASSERT_TRUE(m_fs.Identify(path, &read, nullptr));
  const struct stat before = StatOf(path);
  ::usleep(20000);
  std::string other = kProgram;
  other[0] = other[0] == 'X' ? 'Y' : 'X';
  FILE* file = std::fopen(path.c_str(), "r+");
  ASSERT_NE(file, nullptr);
  std::fwrite(other.data(), 1, other.size(), file);
  std::fclose(file);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  FileError error;
  EXPECT_FALSE(m_fs.CheckReplaceable(path, read, &error));
  EXPECT_TRUE(error.IsChange());
  std::string name;
  auto out = m_fs.CreateFresh(path, Durability::kDurable, &name, nullptr);
  ASSERT_TRUE(out && out->Commit(nullptr, nullptr));
  EXPECT_FALSE(m_fs.Replace(path, name, read, &error));
  EXPECT_EQ(test::ReadFile(path), other);
  EXPECT_FALSE(test::Exists(name));
}

}  // namespace
}  // namespace zarvel
