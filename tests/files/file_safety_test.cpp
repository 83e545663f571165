// What other programs, other users and the system may do to a program while
// Zarvel rewrites it, on the machine's own file layer: links at the working
// copy's name, FIFOs, locks, owners, extended attributes and ACLs, read-only
// and foreign programs, hard links, long link targets, a storm of signals. The program is never
// lost, and a refusal names the file and the cause.

#include <acl/libacl.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>

#include "child_process.h"
#include "cli_main.h"
#include "file_report.h"
#include "lock_holder.h"
#include "recording_view.h"
#include "reference_model.h"
#include "resource.h"
#include "test_support.h"
#include "zarvel_dlg.h"
#include "zarvel_texts.h"

namespace zarvel {
namespace {

using test::Crlf;
namespace model = test::model;

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

bool IsRoot() {
  return ::geteuid() == 0;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

using test::InChild;

// Another program that holds a file locked for writing (flock or fcntl)
// until it is told to let go.
class OtherProgram {
 public:
  enum Lock { kFlock, kFcntl };
  OtherProgram(const std::string& path, Lock lock)
      : m_holder(path, O_RDWR, [lock](int fd) {
          struct flock range {};
          range.l_type = F_WRLCK;
          return lock == kFlock ? ::flock(fd, LOCK_EX) == 0 : ::fcntl(fd, F_SETLK, &range) == 0;
        }) {}

 private:
  test::LockHolder m_holder;
};

// A dialog that has browsed `path`.
struct BrowsedDialog {
  BrowsedDialog(FileSystem& fs, const std::string& path) : dlg(view, fs) {
    dlg.OnInitDialog();
    view.choices.push_back(path);
    dlg.OnBnClickedBrowse();
  }
  test::RecordingView view;
  CZarvelDlg dlg;
};

class FileSafetyTest : public ::testing::Test {
 protected:
  std::string Program(const std::string& name = "p.nc", const std::string& bytes = kProgram) {
    const std::string path = m_dir / name;
    test::WriteFile(path, bytes);
    return path;
  }
  cli::FileReport Convert(const std::string& path, cli::CliOptions options = {}) {
    return cli::ProcessFile(m_fs, path, options);
  }
  std::vector<std::string> Listing() const { return test::ListDir(m_dir.Path()); }

  test::TempDir m_dir;
  LocalFileSystem m_fs;
};

// --- What lies at the working copy's name ---------------------------------

struct AtTempName {
  const char* name;
  std::function<void(const std::string& program, const std::string& temp)> make;
};

const AtTempName kAtTempName[] = {
    {"hard link to the program",
     [](auto& program, auto& temp) { ASSERT_EQ(::link(program.c_str(), temp.c_str()), 0); }},
    {"symbolic link to the program",
     [](auto& program, auto& temp) { ASSERT_EQ(::symlink(program.c_str(), temp.c_str()), 0); }},
    {"FIFO", [](auto&, auto& temp) { ASSERT_EQ(::mkfifo(temp.c_str(), 0600), 0); }},
    {"partial copy left by a killed run",
     [](auto&, auto& temp) { test::WriteFile(temp, kProgram.substr(0, 20)); }},
};

// The dialog puts its working copy in place by rename: whatever had the
// name is replaced, never opened for writing; the convert then works from
// the copy the browse made.
TEST_F(FileSafetyTest, DialogReplacesWhateverHasTheWorkingCopysName) {
  for (const AtTempName& at : kAtTempName) {
    SCOPED_TRACE(at.name);
    const std::string path = Program();
    const std::string temp = path + ".temp";
    ::unlink(temp.c_str());
    at.make(path, temp);
    test::RecordingView view;
    CZarvelDlg dlg(view, m_fs);
    dlg.OnInitDialog();
    dlg.OnInitDialog();
    view.choices.push_back(path);
    ::alarm(20);  // a FIFO opened for writing would block here for ever
    dlg.OnBnClickedBrowse();
    EXPECT_EQ(test::ReadFile(path), kProgram);
    EXPECT_TRUE(S_ISREG(StatOf(temp).st_mode));
    EXPECT_EQ(test::ReadFile(temp), kProgram);
    view.checked[IDC_DELETE_TEMP] = false;
    dlg.OnBnClickedConvert();
    ::alarm(0);
    EXPECT_EQ(view.Messages(), std::vector<std::string>{"文件" + path + "已转换，节省约 1 秒"});
    EXPECT_EQ(test::ReadFile(path), kConverted);
  }
}

// zarvel-cli keeps its working copy private and never opens the name;
// with --keep-temp the marked copy replaces whatever had it.
TEST_F(FileSafetyTest, CliNeverWritesThroughTheWorkingCopysName) {
  for (const bool keep : {false, true}) {
    for (const AtTempName& at : kAtTempName) {
      SCOPED_TRACE(std::string(at.name) + (keep ? ", --keep-temp" : ""));
      const std::string path = Program(keep ? "k.nc" : "p.nc");
      const std::string temp = path + ".temp";
      ::unlink(temp.c_str());
      at.make(path, temp);
      const struct stat before = StatOf(temp);
      cli::CliOptions options;
      options.keepTemp = keep;
      ::alarm(20);
      const cli::FileReport report = Convert(path, options);
      ::alarm(0);
      EXPECT_TRUE(report.converted) << report.error.value_or("");
      EXPECT_EQ(test::ReadFile(path), kConverted);
      if (keep) {
        EXPECT_TRUE(S_ISREG(StatOf(temp).st_mode));
        EXPECT_EQ(test::ReadFile(temp).size(), kProgram.size());
      } else {
        EXPECT_EQ(StatOf(temp).st_ino, before.st_ino);
      }
      ::unlink(temp.c_str());
    }
  }
  EXPECT_EQ(Listing(), (std::vector<std::string>{"k.nc", "p.nc"}));
}

// --- Locks of other programs ----------------------------------------------

TEST_F(FileSafetyTest, AProgramLockedByAnotherProgramIsRefused) {
  for (const OtherProgram::Lock lock : {OtherProgram::kFlock, OtherProgram::kFcntl}) {
    SCOPED_TRACE(lock == OtherProgram::kFlock ? "flock" : "fcntl");
    const std::string path = Program();
    {
      OtherProgram other(path, lock);
      const cli::FileReport report = Convert(path);
      EXPECT_FALSE(report.converted);
      EXPECT_EQ(report.error.value_or(""), path + ": in use by another program");
      EXPECT_EQ(test::ReadFile(path), kProgram);
      EXPECT_EQ(Listing(), std::vector<std::string>{"p.nc"});
    }
    EXPECT_TRUE(Convert(path).converted);
  }
}

TEST_F(FileSafetyTest, ALockTakenBetweenBrowseAndConvertStopsTheConvert) {
  const std::string path = Program();
  BrowsedDialog browsed(m_fs, path);
  test::RecordingView& view = browsed.view;
  CZarvelDlg& dlg = browsed.dlg;
  {
    OtherProgram other(path, OtherProgram::kFcntl);
    dlg.OnBnClickedConvert();
  }
  ASSERT_EQ(view.shown.size(), 1u);
  EXPECT_EQ(view.shown[0].kind, test::Shown::kFileException);
  EXPECT_EQ(view.shown[0].caption, texts::kCauseInUse);
  EXPECT_EQ(test::ReadFile(path), kProgram);
  // The fields stay; once the other program lets go, converting works.
  view.shown.clear();
  dlg.OnBnClickedConvert();
  EXPECT_EQ(view.Messages(), std::vector<std::string>{"文件" + path + "已转换，节省约 1 秒"});
  EXPECT_EQ(test::ReadFile(path), kConverted);
}

// --- Changed by others ----------------------------------------------------

TEST_F(FileSafetyTest, AProgramSavedOverByAnEditorAfterBrowseIsNotOverwritten) {
  const std::string path = Program();
  BrowsedDialog browsed(m_fs, path);
  test::RecordingView& view = browsed.view;
  CZarvelDlg& dlg = browsed.dlg;
  // An editor saves by writing a new file and renaming it over the old one.
  const std::string edited = Crlf({"%", "T0 (D8)", "G00Z60.", "X3.", "M30"});
  test::WriteFile(m_dir / "p.nc.edit", edited);
  ASSERT_EQ(::rename((m_dir / "p.nc.edit").c_str(), path.c_str()), 0);
  dlg.OnBnClickedConvert();
  EXPECT_EQ(view.Messages(), std::vector<std::string>{texts::kFileChanged});
  EXPECT_EQ(test::ReadFile(path), edited);
  EXPECT_EQ(dlg.Path(), "");
}

// --- What the file is -----------------------------------------------------

TEST_F(FileSafetyTest, OwnerGroupModeXattrsAndAclsAreKept) {
  if (!IsRoot()) GTEST_SKIP() << "giving files to other users needs root";
  // A folder whose group new files take, as a setgid folder gives it.
  const std::string folder = m_dir / "shared";
  ASSERT_EQ(::mkdir(folder.c_str(), 02775), 0);
  ASSERT_EQ(::chown(folder.c_str(), 0, 4321), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
  const std::string path = folder + "/p.nc";
  test::WriteFile(path, kProgram);
  ASSERT_EQ(::chown(path.c_str(), 1234, 1234), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const bool xattrs = ::setxattr(path.c_str(), "user.zarvel.job", "A-17", 4, 0) == 0;
  acl_t acl = acl_from_text("u::rw-,u:2345:rw-,g::r--,m::rw-,o::---");
  const bool acls = acl && acl_set_file(path.c_str(), ACL_TYPE_ACCESS, acl) == 0;
  if (acl) acl_free(acl);

  ASSERT_TRUE(Convert(path).converted);
  EXPECT_EQ(test::ReadFile(path), kConverted);
  const struct stat st = StatOf(path);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 1234u);
  EXPECT_EQ(st.st_mode & 07777, acls ? 0660u : 0640u);  // the ACL mask shows as group bits
  if (xattrs) {
    char value[16] = {};
    EXPECT_EQ(::getxattr(path.c_str(), "user.zarvel.job", value, sizeof value), 4);
    EXPECT_STREQ(value, "A-17");
  }
  if (acls) {
    acl_t kept = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
    ASSERT_NE(kept, nullptr);
    char* text = acl_to_any_text(kept, nullptr, ',', TEXT_NUMERIC_IDS);
    EXPECT_STREQ(text, "user::rw-,user:2345:rw-,group::r--,mask::rw-,other::---");
    acl_free(text);
    acl_free(kept);
  }
  EXPECT_EQ(test::ListDir(folder), std::vector<std::string>{"p.nc"});
}

TEST_F(FileSafetyTest, ReadOnlyAndForeignProgramsAreRefusedAsAccessDenied) {
  const std::string readOnly = Program("ro.nc");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  cli::FileReport report = Convert(readOnly);
  EXPECT_FALSE(report.converted);
  EXPECT_EQ(report.error.value_or(""), readOnly + ": " + std::strerror(EACCES));
  EXPECT_EQ(test::ReadFile(readOnly), kProgram);

  if (!IsRoot()) return;
  // Another user's program in a folder anyone may write: the runner could
  // rename over it, but may not write it.
  const std::string open = m_dir / "open";
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  const std::string foreign = open + "/theirs.nc";
  test::WriteFile(foreign, kProgram);
  ASSERT_EQ(::chown(foreign.c_str(), 1234, 1234), 0);
  ASSERT_EQ(::chmod(foreign.c_str(), 0644), 0);
  const int status = InChild([&] {
    if (::setgid(5678) != 0 || ::setuid(5678) != 0) return 3;
    LocalFileSystem fs;
    const cli::FileReport r = cli::ProcessFile(fs, foreign, {});
    return !r.converted && r.error == foreign + ": " + std::strerror(EACCES) ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::ReadFile(foreign), kProgram);
  EXPECT_EQ(test::ListDir(open), std::vector<std::string>{"theirs.nc"});
}

TEST_F(FileSafetyTest, AProgramWithSeveralNamesKeepsThemAll) {
  const std::string path = Program();
  const std::string other = m_dir / "other-name.nc";
  ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
  const ino_t inode = StatOf(path).st_ino;
  ASSERT_TRUE(Convert(path).converted);
  EXPECT_EQ(test::ReadFile(path), kConverted);
  EXPECT_EQ(test::ReadFile(other), kConverted);
  EXPECT_EQ(StatOf(path).st_ino, inode);
  EXPECT_EQ(StatOf(path).st_nlink, 2u);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"other-name.nc", "p.nc"}));
}

// A link whose target's full path is longer than PATH_MAX: the program it
// leads to is converted in place of the link, or the link is refused; it
// is never replaced by a regular file.
TEST_F(FileSafetyTest, ALinkToAPathLongerThanPathMaxIsNeverReplaced) {
  // Folders 24 deep, made one below the other, as no single call can name
  // the deepest.
  const std::string segment(200, 'd');
  int folder = ::open(m_dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  std::string chain;  // relative to the test folder
  for (int i = 0; i < 24; ++i) {
    ASSERT_EQ(::mkdirat(folder, segment.c_str(), 0755), 0) << std::strerror(errno);
    const int below = ::openat(folder, segment.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = below;
    chain += (i ? "/" : "") + segment;
  }
  ::close(folder);
  // Each hop of the link stays short; the whole path does not.
  const std::size_t halfLength = 12 * (segment.size() + 1) - 1;
  const std::string half = chain.substr(0, halfLength);
  ASSERT_EQ(::symlink((chain.substr(halfLength + 1) + "/p.nc").c_str(),
                      (m_dir / half + "/hop.nc").c_str()),
            0);
  ASSERT_EQ(::symlink((half + "/hop.nc").c_str(), (m_dir / "link.nc").c_str()), 0);
  // Written through the links, as no single call can name the file.
  test::WriteFile(m_dir / "link.nc", kProgram);

  const cli::FileReport report = Convert(m_dir / "link.nc");
  EXPECT_FALSE(report.converted);
  EXPECT_NE(report.error.value_or("").find(std::strerror(ENAMETOOLONG)), std::string::npos)
      << report.error.value_or("");
  EXPECT_TRUE(S_ISLNK(StatOf(m_dir / "link.nc").st_mode));
  EXPECT_EQ(test::ReadFile(m_dir / "link.nc"), kProgram);
}

TEST_F(FileSafetyTest, NamesTooLongForTheWorkingCopyAreRefusedBeforeAnythingIsWritten) {
  const std::string path = Program(std::string(250, 'n') + ".nc");
  const cli::FileReport report = Convert(path);
  EXPECT_FALSE(report.converted);
  EXPECT_NE(report.error.value_or("").find(std::strerror(ENAMETOOLONG)), std::string::npos);
  EXPECT_EQ(test::ReadFile(path), kProgram);
  EXPECT_EQ(Listing().size(), 1u);
}

// --- Signals --------------------------------------------------------------

extern "C" void IgnoreTick(int) {}

// A timer interrupts every system call many times over; every conversion
// still succeeds and leaves nothing behind.
TEST_F(FileSafetyTest, AStormOfSignalsChangesNothing) {
  struct sigaction tick {};
  tick.sa_handler = IgnoreTick;  // without SA_RESTART: calls end with EINTR
  struct sigaction saved {};
  ASSERT_EQ(::sigaction(SIGALRM, &tick, &saved), 0);
  const struct itimerval every {
    {0, 50}, { 0, 50 }
  };
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every, nullptr), 0);
  std::vector<std::string> paths;
  std::string big;
  for (int i = 0; i < 20000; ++i) big += i % 7 ? "G01X1.Y2.\r\n" : "G00Z50.\r\nZ2.\r\n";
  for (int i = 0; i < 30; ++i) paths.push_back(Program("s" + std::to_string(i) + ".nc", big));
  int converted = 0;
  for (const std::string& path : paths) converted += Convert(path).converted ? 1 : 0;
  const struct itimerval off {};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &saved, nullptr);
  EXPECT_EQ(converted, 30);
  const std::string expected =
      model::Convert(big, model::Analyse(big), true, paths[0], test::RiskyLiftsOf(big)).program;
  for (const std::string& path : paths) EXPECT_EQ(test::ReadFile(path), expected);
  EXPECT_EQ(Listing().size(), 30u);
}

}  // namespace
}  // namespace zarvel
