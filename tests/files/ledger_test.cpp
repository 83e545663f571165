// What a run leaves when it is killed, and what the next run does with it:
// only files the ledger of an ended run names, as the very files it made,
// are removed; a name proves nothing. A program with several names that was
// being rewritten in place gets its original back, and the run says so.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "cli_main.h"
#include "file_report.h"
#include "ledger_entry.h"
#include "ledger_sweep.h"
#include "noted_entry.h"
#include "recording_view.h"
#include "resource.h"
#include "test_support.h"
#include "zarvel_dlg.h"

namespace zarvel {
namespace {

const std::string kProgram = test::TwoLiftProgram();
const std::string kConverted = test::TwoLiftProgramConverted();

// Runs `body` in a child that is then killed, as SIGKILL ends a run: no
// destructor, no handler.
void InKilledChild(const std::function<void()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

// A fresh file a run of ours made beside `base`; `done` keeps the run alive
// (holding it) until it is closed.
std::string FreshFileOfAKilledRun(const std::string& ledger, const std::string& base) {
  int names[2];
  EXPECT_EQ(::pipe(names), 0);
  InKilledChild([&] {
    LocalFileSystem fs(ledger);
    std::string name;
    auto out = fs.CreateFresh(base, Durability::kDurable, &name, nullptr);
    const unsigned char bytes[] = "partial";
    out->Write(bytes, sizeof bytes - 1, nullptr);
    (void)!::write(names[1], name.data(), name.size());
  });
  ::close(names[1]);
  char buffer[4096];
  const ssize_t n = ::read(names[0], buffer, sizeof buffer);
  ::close(names[0]);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

class LedgerTest : public ::testing::Test {
 protected:
  std::string Program(const std::string& name = "p.nc") {
    const std::string path = m_dir / name;
    test::WriteFile(path, kProgram);
    return path;
  }
  cli::FileReport Convert(FileSystem& fs, const std::string& path, cli::CliOptions options = {}) {
    return cli::ProcessFile(fs, path, options);
  }
  std::vector<std::string> Listing() const { return test::ListDir(m_dir.Path()); }
  std::string Ledger() const { return m_state / "ledger"; }
  LedgerEntry StoppedCopyBack(const std::string& path);

  test::TempDir m_dir;
  test::TempDir m_state;
};

// Files that look like ours by name, a backup among them, are the user's.
TEST_F(LedgerTest, FilesNamedLikeOursAreNeverRemoved) {
  const std::string path = Program();
  const std::vector<std::string> theirs = {"p.nc.zarvel-before", "p.nc.zarvel-Ab12Cd",
                                           "p.nc.temp.zarvel-Zz99Yy", "P.NC.ZARVEL-AB12CD",
                                           "p.nc.converted.zarvel-Kept01"};
  for (const std::string& name : theirs) test::WriteFile(m_dir / name, kProgram);
  LocalFileSystem fs(Ledger());
  EXPECT_TRUE(Convert(fs, path).converted);
  for (const std::string& name : theirs) EXPECT_EQ(test::ReadFile(m_dir / name), kProgram) << name;
  EXPECT_EQ(Listing().size(), theirs.size() + 1);
}

// The file system's generation of the file at `path`; 0 where it tells none.
std::uint32_t GenerationOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  int generation = 0;
  const bool told = fd >= 0 && ::ioctl(fd, FS_IOC_GETVERSION, &generation) == 0;
  if (fd >= 0) ::close(fd);
  return told ? static_cast<std::uint32_t>(generation) : 0;
}

// A file made at an index freed within one tick of the clock that stamps
// birth times has the device, index and birth time a ledger noted for the
// file made there before: its generation tells it apart, and it stays.
TEST_F(LedgerTest, AFileMadeAgainAtANotedIndexIsNotTakenForTheNotedOne) {
  const std::string path = Program();
  const std::string name = m_dir / "p.nc.zarvel-Gen001";
  test::WriteFile(name, "the user's own");
  const std::uint32_t generation = GenerationOf(name);
  if (generation == 0) GTEST_SKIP() << "the file system tells no generation";
  LedgerEntry entry = test::NotedEntry(LedgerEntry::Kind::kFresh, name);
  for (const bool same : {false, true}) {
    SCOPED_TRACE(same ? "the noted file" : "another file at its index and birth time");
    entry.generation = same ? generation : generation + 1;
    ::mkdir(Ledger().c_str(), 0700);
    test::WriteFile(Ledger() + "/zarvel-1-dead01.ledger", FormatLedgerEntry(entry));
    LocalFileSystem fs(Ledger());
    fs.RemoveLeftovers(path);
    EXPECT_EQ(test::Exists(name), !same);
  }
}

TEST_F(LedgerTest, ABackupWithOurSuffixSurvivesTheNextRun) {
  const std::string path = Program();
  LocalFileSystem fs(Ledger());
  cli::CliOptions options;
  options.backupSuffix = ".zarvel-backup";
  EXPECT_TRUE(Convert(fs, path, options).converted);
  test::WriteFile(path, kProgram);
  LocalFileSystem next(Ledger());
  EXPECT_TRUE(Convert(next, path).converted);
  EXPECT_EQ(test::ReadFile(path + ".zarvel-backup"), kProgram);
}

// What a killed run made goes with the next run, wherever it lies; what a
// live run holds, and a file put at a leftover's name since, stay.
TEST_F(LedgerTest, WhatAKilledRunMadeGoesWithTheNextRun) {
  const std::string path = Program();
  const std::string left = FreshFileOfAKilledRun(Ledger(), path);
  const std::string leftBesideOther = FreshFileOfAKilledRun(Ledger(), m_dir / "other.nc");
  const std::string replaced = FreshFileOfAKilledRun(Ledger(), path);
  ASSERT_TRUE(test::Exists(left) && test::Exists(leftBesideOther) && test::Exists(replaced));
  ::unlink(replaced.c_str());
  test::WriteFile(replaced, "the user's own");

  LocalFileSystem live(Ledger());
  std::string held;
  auto holding = live.CreateFresh(path, Durability::kDurable, &held, nullptr);
  ASSERT_TRUE(holding);

  LocalFileSystem fs(Ledger());
  EXPECT_TRUE(Convert(fs, path).converted);
  EXPECT_FALSE(test::Exists(left));
  EXPECT_FALSE(test::Exists(leftBesideOther));
  EXPECT_EQ(test::ReadFile(replaced), "the user's own");
  EXPECT_TRUE(test::Exists(held));
  EXPECT_EQ(test::ReadFile(path), kConverted);
  // The ledgers of the ended runs are gone with what they named.
  EXPECT_EQ(test::ListDir(Ledger()).size(), 2u);  // the live one and the last run's
}

// A backup made at its own name (where a file system has neither hard links
// nor a rename that never replaces) is the run's own until it is complete:
// a run killed while writing it leaves nothing there; once complete it is
// the user's, and no later run takes it.
TEST_F(LedgerTest, ABackupMadeAtItsNameGoesOnlyWhenItsRunStoppedWritingIt) {
  const std::string partial = m_dir / "p.nc.bak";
  const std::string complete = m_dir / "q.nc.bak";
  const unsigned char bytes[] = "backup";
  InKilledChild([&] {
    LocalFileSystem fs(Ledger());
    auto out = fs.CreateAt(partial, nullptr);
    out->Write(bytes, sizeof bytes - 1, nullptr);
  });
  InKilledChild([&] {
    LocalFileSystem fs(Ledger());
    auto out = fs.CreateAt(complete, nullptr);
    if (!out->Write(bytes, sizeof bytes - 1, nullptr) || !out->Commit(nullptr, nullptr)) {
      ::_exit(1);
    }
  });
  {
    LocalFileSystem ended(Ledger());
    auto out = ended.CreateAt(m_dir / "r.nc.bak", nullptr);
    ASSERT_TRUE(out && out->Write(bytes, sizeof bytes - 1, nullptr) &&
                out->Commit(nullptr, nullptr));
    FileError taken;
    EXPECT_FALSE(ended.CreateAt(complete, &taken));
    EXPECT_EQ(taken.code, FileError::Code::kTaken);
  }
  ASSERT_TRUE(test::Exists(partial));
  LocalFileSystem next(Ledger());
  next.RemoveLeftovers(m_dir / "p.nc");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"q.nc.bak", "r.nc.bak"}));
  EXPECT_EQ(test::ReadFile(complete), "backup");
}

// The dialog ended without notice (killed; Wine's SIGTERM ends a Windows
// program so) leaves its unconverted working copy to the next run, which
// removes it as closing would have: only with 删除临时文件 checked. A
// working copy kept on close is the user's.
TEST_F(LedgerTest, AWorkingCopyOfADialogEndedWithoutNoticeGoesAsOnClose) {
  const auto browse = [this](const std::string& path, bool deleteTemp, bool close) {
    LocalFileSystem fs(Ledger());
    test::RecordingView view;
    CZarvelDlg dlg(view, fs);
    dlg.OnInitDialog();
    view.checked[IDC_DELETE_TEMP] = deleteTemp;
    view.choices.push_back(path);
    dlg.OnBnClickedBrowse();
    if (!test::Exists(path + ".temp")) ::_exit(1);
    if (close) dlg.OnClose();
  };
  const std::string deleted = Program("deleted.nc");
  const std::string kept = Program("kept.nc");
  const std::string closed = Program("closed.nc");
  // Each browse sweeps up what ended runs left: the one to be removed comes last.
  InKilledChild([&] { browse(kept, false, false); });
  InKilledChild([&] { browse(closed, false, true); });
  InKilledChild([&] { browse(deleted, true, false); });
  ASSERT_TRUE(test::Exists(deleted + ".temp"));

  LocalFileSystem next(Ledger());
  next.RemoveLeftovers(deleted);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"closed.nc", "closed.nc.temp", "deleted.nc",
                                                 "kept.nc", "kept.nc.temp"}));
  EXPECT_EQ(test::ReadFile(deleted), kProgram);
}

TEST_F(LedgerTest, ARunThatEndsWellLeavesNoLedger) {
  const std::string path = Program();
  {
    LocalFileSystem fs(Ledger());
    EXPECT_TRUE(Convert(fs, path).converted);
  }
  EXPECT_EQ(test::ListDir(Ledger()), std::vector<std::string>{});
}

// What a run killed during the copy-back into `path`, a program with a
// second name other.nc, leaves: the program half converted, its original
// and the conversion beside it, and the ledger that names them as the run
// noted them. The original's entry.
LedgerEntry LedgerTest::StoppedCopyBack(const std::string& path) {
  const std::string other = m_dir / "other.nc";
  EXPECT_EQ(::link(path.c_str(), other.c_str()), 0);
  const std::string original = m_dir / "p.nc.zarvel-Orig01";
  const std::string converted = m_dir / "p.nc.zarvel-Conv01";
  test::WriteFile(original, kProgram);
  test::WriteFile(converted, kConverted);
  // What the killed run had written in place: the conversion's head, the
  // original's tail.
  test::WriteFile(path, kConverted.substr(0, 20) + kProgram.substr(20));
  struct stat program {};
  struct stat folder {};
  EXPECT_EQ(::stat(path.c_str(), &program), 0);
  EXPECT_EQ(::stat(m_dir.Path().c_str(), &folder), 0);
  LedgerEntry copyBack = test::NotedEntry(LedgerEntry::Kind::kCopyBack, converted);
  LedgerEntry entry = test::NotedEntry(LedgerEntry::Kind::kOriginal, original);
  for (LedgerEntry* e : {&copyBack, &entry}) {
    e->programDevice = program.st_dev;
    e->programIndex = program.st_ino;
    e->program = path;
  }
  copyBack.folderDevice = folder.st_dev;
  copyBack.folderIndex = folder.st_ino;
  ::mkdir(Ledger().c_str(), 0700);
  test::WriteFile(Ledger() + "/zarvel-1-dead01.ledger",
                  FormatLedgerEntry(test::NotedEntry(LedgerEntry::Kind::kFresh, converted)) +
                      FormatLedgerEntry(copyBack) +
                      FormatLedgerEntry(test::NotedEntry(LedgerEntry::Kind::kFresh, original)) +
                      FormatLedgerEntry(entry));
  return entry;
}

TEST_F(LedgerTest, AProgramCutByAKilledCopyBackGetsItsOriginalBack) {
  const std::string path = Program();
  const LedgerEntry entry = StoppedCopyBack(path);
  LocalFileSystem fs(Ledger());
  const std::vector<Recovery> recoveries = fs.RemoveLeftovers(path);
  ASSERT_EQ(recoveries.size(), 1u);
  EXPECT_EQ(recoveries[0].program, path);
  EXPECT_FALSE(recoveries[0].failure.Failed());
  EXPECT_EQ(test::ReadFile(path), kProgram);
  EXPECT_EQ(test::ReadFile(m_dir / "other.nc"), kProgram);
  EXPECT_FALSE(test::Exists(entry.path));
  EXPECT_EQ(test::ListDir(Ledger()), std::vector<std::string>{});
}

// zarvel-cli says so, and then converts the original it put back.
TEST_F(LedgerTest, TheNextRunSaysItPutTheOriginalBackAndConvertsIt) {
  const std::string path = Program();
  StoppedCopyBack(path);
  LocalFileSystem fs(Ledger());
  const cli::FileReport report = Convert(fs, path);
  EXPECT_TRUE(report.converted);
  const std::string said = cli::ReportAsText(report);
  EXPECT_NE(said.find(path + ": an earlier run was stopped while it rewrote the program in place; "
                             "the original is back"),
            std::string::npos)
      << said;
  EXPECT_EQ(test::ReadFile(path), kConverted);
  EXPECT_EQ(test::ReadFile(m_dir / "other.nc"), kConverted);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"other.nc", "p.nc"}));
}

// A program written since the copy-back was stopped (saved over, saved
// anew under its name, grown or cut) is the user's: it is not written, its
// original stays where it is, and the run says where. Only what a copy-back
// leaves is taken for one.
TEST_F(LedgerTest, AnOriginalIsPutBackOnlyOverWhatTheStoppedCopyBackLeft) {
  struct Since {
    const char* what;
    std::function<void(const std::string& path)> change;
    bool putBack;
  };
  const std::string newer = "G00Z1.\r\nG01X7.\r\n";
  const Since cases[] = {
      {"nothing", [](const std::string&) {}, true},
      {"the conversion written whole",
       [](const std::string& path) { test::WriteFile(path, kConverted); }, true},
      {"a new version written into it",
       [&](const std::string& path) { test::WriteFile(path, newer); }, false},
      {"deleted and saved anew",
       [&](const std::string& path) {
         ::unlink(path.c_str());
         test::WriteFile(path, newer);
       },
       false},
      {"a line added",
       [](const std::string& path) { test::WriteFile(path, test::ReadFile(path) + "M30\r\n"); },
       false},
      {"cut short", [](const std::string& path) { EXPECT_EQ(::truncate(path.c_str(), 10), 0); },
       false},
      {"one byte changed",
       [](const std::string& path) {
         std::string bytes = test::ReadFile(path);
         bytes[bytes.size() - 3] = '9';
         test::WriteFile(path, bytes);
       },
       false},
  };
  for (const Since& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Listing()) ::unlink((m_dir / name).c_str());
    for (const std::string& name : test::ListDir(Ledger()))
      ::unlink((Ledger() + "/" + name).c_str());
    const std::string path = Program();
    const LedgerEntry entry = StoppedCopyBack(path);
    c.change(path);
    const std::string before = test::ReadFile(path);
    LocalFileSystem fs(Ledger());
    const std::vector<Recovery> recoveries = fs.RemoveLeftovers(path);
    ASSERT_EQ(recoveries.size(), 1u);
    EXPECT_EQ(recoveries[0].failure.Failed(), !c.putBack);
    if (c.putBack) {
      EXPECT_EQ(test::ReadFile(path), kProgram);
      EXPECT_EQ(Listing(), (std::vector<std::string>{"other.nc", "p.nc"}));
    } else {
      EXPECT_EQ(recoveries[0].failure.keptAs, entry.path);
      EXPECT_EQ(test::ReadFile(entry.path), kProgram);
      EXPECT_EQ(test::ReadFile(path), before);
      EXPECT_EQ(Listing(), (std::vector<std::string>{"other.nc", "p.nc", "p.nc.zarvel-Orig01"}));
    }
    EXPECT_EQ(test::ListDir(Ledger()), std::vector<std::string>{});
  }
}

// The folder of the program and its original cannot be reached (renamed, a
// share not mounted, a stick pulled): the ledger stays, and the run after
// the folder is back puts the original back.
TEST_F(LedgerTest, ALedgerWaitsForTheFolderOfItsOriginal) {
  const std::string path = Program();
  StoppedCopyBack(path);
  const std::string away = m_dir.Path() + "-away";
  ASSERT_EQ(::rename(m_dir.Path().c_str(), away.c_str()), 0);
  {
    LocalFileSystem fs(Ledger());
    EXPECT_EQ(fs.RemoveLeftovers(path).size(), 0u);
  }
  // A folder made at its name meanwhile is not the folder.
  ASSERT_EQ(::mkdir(m_dir.Path().c_str(), 0700), 0);
  {
    LocalFileSystem fs(Ledger());
    EXPECT_EQ(fs.RemoveLeftovers(path).size(), 0u);
  }
  ASSERT_EQ(::rmdir(m_dir.Path().c_str()), 0);
  EXPECT_EQ(test::ListDir(Ledger()).size(), 1u);
  ASSERT_EQ(::rename(away.c_str(), m_dir.Path().c_str()), 0);
  LocalFileSystem fs(Ledger());
  const std::vector<Recovery> recoveries = fs.RemoveLeftovers(path);
  ASSERT_EQ(recoveries.size(), 1u);
  EXPECT_FALSE(recoveries[0].failure.Failed());
  EXPECT_EQ(test::ReadFile(path), kProgram);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"other.nc", "p.nc"}));
  EXPECT_EQ(test::ListDir(Ledger()), std::vector<std::string>{});
}

// A copy-back that got to its end and was stopped before its ledger went:
// the original's folder is seen without it, and the ledger and the
// conversion go.
TEST_F(LedgerTest, AnOriginalSeenGoneInItsFolderEndsTheLedger) {
  const std::string path = Program();
  const LedgerEntry entry = StoppedCopyBack(path);
  test::WriteFile(path, kConverted);
  ::unlink(entry.path.c_str());
  LocalFileSystem fs(Ledger());
  EXPECT_EQ(fs.RemoveLeftovers(path).size(), 0u);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"other.nc", "p.nc"}));
  EXPECT_EQ(test::ListDir(Ledger()), std::vector<std::string>{});
}

// The order of a sweep, the same on both platforms: originals go back
// first, then fresh files and second names go; a fresh file its run kept
// stays, unless a later entry claims it again; an original is never swept
// as a fresh file, nor the conversion of an original that waits.
TEST(LedgerSweepTest, OriginalsFirstThenWhatWasNotKept) {
  const auto entry = [](LedgerEntry::Kind kind, std::uint64_t index, const std::string& path) {
    LedgerEntry e;
    e.kind = kind;
    e.device = 1;
    e.index = index;
    e.path = path;
    return e;
  };
  using Kind = LedgerEntry::Kind;
  const std::vector<LedgerEntry> entries = {
      entry(Kind::kFresh, 1, "kept"),
      entry(Kind::kFresh, 2, "fresh"),
      entry(Kind::kOriginal, 3, "orig"),
      entry(Kind::kKept, 1, "kept"),
      entry(Kind::kSecondName, 4, "bak"),
      entry(Kind::kFresh, 5, "claimed again"),
      entry(Kind::kKept, 5, "claimed again"),
      entry(Kind::kFresh, 5, "claimed again"),
      entry(Kind::kKept, 6, "kept"),  // another file at that name
      // The original's own fresh entry, and the conversion of a copy-back
      // whose original is to be tried again: neither goes.
      entry(Kind::kFresh, 3, "orig"),
      entry(Kind::kFresh, 7, "conv"),
      entry(Kind::kCopyBack, 7, "conv"),
  };
  std::vector<std::string> done;
  const SweepCalls calls{[&](const LedgerEntry& e, const LedgerEntry*, Recovery* recovery) {
                           done.push_back("put back " + e.path);
                           recovery->program = "p.nc";
                           return false;  // to be tried again
                         },
                         [&](const LedgerEntry& e) {
                           done.push_back("remove " + e.path);
                           return true;
                         },
                         [&](const LedgerEntry& e) { done.push_back("unname " + e.path); }};
  std::vector<Recovery> recoveries;
  EXPECT_FALSE(SweepEntries(entries, calls, &recoveries));
  EXPECT_EQ(done, (std::vector<std::string>{"put back orig", "remove fresh", "unname bak",
                                            "remove claimed again", "remove claimed again"}));
  ASSERT_EQ(recoveries.size(), 1u);
  // A fresh file whose folder is away keeps the ledger for a later run.
  for (const bool away : {false, true}) {
    const SweepCalls fresh{nullptr, [away](const LedgerEntry&) { return !away; }, nullptr};
    EXPECT_EQ(SweepEntries({entry(Kind::kFresh, 1, "a")}, fresh, &recoveries), !away);
  }
  EXPECT_FALSE(AnyStillStands({entry(Kind::kFresh, 1, "a"), entry(Kind::kKept, 1, "a")},
                              [](const LedgerEntry&) { return true; }));
  EXPECT_TRUE(AnyStillStands({entry(Kind::kKept, 1, "a"), entry(Kind::kFresh, 1, "a")},
                             [](const LedgerEntry&) { return true; }));
  // A conversion kept after its copy-back stopped is the user's too.
  EXPECT_FALSE(AnyStillStands({entry(Kind::kCopyBack, 1, "c"), entry(Kind::kKept, 1, "c")},
                              [](const LedgerEntry&) { return true; }));
}

TEST(LedgerEntryTest, EntriesComeBackAsWrittenAndACutLineEndsTheLedger) {
  LedgerEntry fresh;
  fresh.device = 2049;
  fresh.index = 77;
  fresh.born = 1765880000123456789ull;
  fresh.generation = 4000000000u;
  fresh.path = "/a b/p.nc\n.zarvel-Ab12Cd";
  LedgerEntry original;
  original.kind = LedgerEntry::Kind::kOriginal;
  original.device = 1;
  original.index = 2;
  original.path = "/x/p.nc.zarvel-Qq11Qq";
  original.programDevice = 1;
  original.programIndex = 3;
  original.program = "/x/p.nc";
  LedgerEntry copyBack = original;
  copyBack.kind = LedgerEntry::Kind::kCopyBack;
  copyBack.path = "/x/p.nc.converted.zarvel-Cc22Cc";
  copyBack.folderDevice = 1;
  copyBack.folderIndex = 4;
  // A fresh file with the folder it was made in, and one without.
  LedgerEntry inFolder = fresh;
  inFolder.folderDevice = 2049;
  inFolder.folderIndex = 12;
  const std::vector<LedgerEntry> both = ParseLedger(FormatLedgerEntry(inFolder) + "F 0 1 2 2 /p\n");
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].path, fresh.path);
  EXPECT_EQ(both[0].folderIndex, 12u);
  EXPECT_EQ(both[1].path, "/p");
  EXPECT_EQ(both[1].folderDevice + both[1].folderIndex, 0u);
  const std::string text =
      FormatLedgerEntry(fresh) + FormatLedgerEntry(original) + FormatLedgerEntry(copyBack);
  const std::vector<LedgerEntry> back = ParseLedger(text);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[2].kind, LedgerEntry::Kind::kCopyBack);
  EXPECT_EQ(back[2].path, copyBack.path);
  EXPECT_EQ(back[2].program, "/x/p.nc");
  EXPECT_EQ(back[2].folderDevice, 1u);
  EXPECT_EQ(back[2].folderIndex, 4u);
  EXPECT_EQ(back[0].path, fresh.path);
  EXPECT_EQ(back[0].born, fresh.born);
  EXPECT_EQ(back[0].generation, fresh.generation);
  EXPECT_EQ(back[1].generation, 0u);  // not told: written without it
  EXPECT_EQ(back[1].program, "/x/p.nc");
  EXPECT_EQ(back[1].programIndex, 3u);
  const std::size_t firstEnd = FormatLedgerEntry(fresh).size();
  const std::size_t secondEnd = firstEnd + FormatLedgerEntry(original).size();
  for (std::size_t cut = 0; cut < text.size(); ++cut) {
    const std::size_t whole = cut < firstEnd ? 0 : cut < secondEnd ? 1 : 2;
    EXPECT_EQ(ParseLedger(text.substr(0, cut)).size(), whole) << cut;
  }
}

}  // namespace
}  // namespace zarvel
