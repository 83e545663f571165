/*
 * Exercises CMappedFile on real files: opening and refusing, searching for bytes, writing through
 * the view, and locking. The fixture collects the size notices its file object sends, so a test
 * can tell a refusal over size from another one. A name set once serves later Open calls, even
 * after Close or a failed Open.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include "mapped_file.h"
#include "test_support.h"

namespace zarvel {
namespace {

using test::Crlf;
using test::TempDir;

// A file of `bytes` opened as a working copy, recording any size notice.
class MappedFileTest : public ::testing::Test {
 protected:
  // Returns the result of Open instead of asserting it, so tests of refused content can use it
  // too.
  bool OpenWith(std::string_view bytes) {
    test::WriteFile(m_path, bytes);
    m_file.SetFileName(m_path);
    return m_file.Open();
  }

  // The order counts: m_path is built from m_dir, and m_file is destroyed first, before the
  // notices its callback writes to and the folder holding its file.
  TempDir m_dir;
  std::string m_path = m_dir / "work.nc.temp";
  std::vector<std::uint32_t> m_notices;  // the limit each notice gave, in MiB
  CMappedFile m_file{[this](std::uint32_t limitMb) { m_notices.push_back(limitMb); }};
};

struct FindCase {
  std::string data;
  std::string pattern;
  BytePos start;
  BytePos expected;
};

// In the repeated G00Z10. case the try at 0 fails on its tenth byte, G instead of Z, and the
// search must still find the match at 9. The last case shows that a zero byte does not end the
// data.
TEST_F(MappedFileTest, FindsFirstOccurrenceAtOrAfterStart) {
  const FindCase cases[] = {
      {"aab", "ab", 0, 1},
      {"aab", "ab", 1, 1},
      {"aab", "ab", 2, kNotFound},
      {"aab", "ab", 3, kNotFound},          // start equal to the length
      {"aab", "ab", kNotFound, kNotFound},  // start -1
      {"aab", "b", 0, 2},                   // ends at the last byte
      {"aab", "aabc", 0, kNotFound},        // longer than the rest
      {"aab", "", 0, kNotFound},            // empty pattern
      {"xyz", "q", 0, kNotFound},
      {Crlf({"G00Z10.", "G00Z10.", "Z"}), "G00Z10.\r\nZ", 0, 9},
      {std::string("a\0b\xff", 4) + "ab",
       std::string("\xff"
                   "a",
                   2),
       0, 3},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.data + " / " + c.pattern);
    ASSERT_TRUE(OpenWith(c.data));
    m_file.SetPattern(c.pattern);
    EXPECT_EQ(m_file.Find(c.start), c.expected);
    m_file.Close();
  }
}

TEST_F(MappedFileTest, PatternLongerThan260BytesIsNeverFound) {
  const std::string at260(260, 'x');
  const std::string at261(261, 'x');
  // The data starts with 261 x, so both patterns occur at 0 and only the length limit can make the
  // second one fail.
  ASSERT_TRUE(OpenWith(at261 + "y"));
  m_file.SetPattern(at260);
  EXPECT_EQ(m_file.Find(0), 0u);
  m_file.SetPattern(at261);
  EXPECT_EQ(m_file.Find(0), kNotFound);
  EXPECT_EQ(m_file.Pattern(), at261);
}

TEST_F(MappedFileTest, PatternMayBeSetBeforeOpen) {
  m_file.SetPattern("Z");
  ASSERT_TRUE(OpenWith("XYZ"));
  EXPECT_EQ(m_file.Find(0), 2u);
}

TEST_F(MappedFileTest, ChangesThroughTheViewReachTheFile) {
  ASSERT_TRUE(OpenWith("abcdef"));
  m_file.MutableData()[2] = 'Q';
  m_file.Close();
  EXPECT_EQ(test::ReadFile(m_path), "abQdef");
}

TEST_F(MappedFileTest, EmptyFileIsRefusedWithTheSizeNotice) {
  EXPECT_FALSE(OpenWith(""));
  // The limit is 196608000 bytes, or 187.5 MiB, and the notice gives it rounded down.
  EXPECT_EQ(m_notices, std::vector<std::uint32_t>{187});
  EXPECT_FALSE(m_file.IsOpen());
}

TEST_F(MappedFileTest, SizeLimitIs3000TimesTheGranularity) {
  test::MakeSparseFile(m_path, 196608000ull - 1);
  m_file.SetFileName(m_path);
  EXPECT_TRUE(m_file.Open());
  EXPECT_EQ(m_file.Length(), 196608000u - 1);
  m_file.Close();
  EXPECT_TRUE(m_notices.empty());

  test::MakeSparseFile(m_path, 196608000ull);
  EXPECT_FALSE(m_file.Open());
  // Cut to 32 bits this size would be 5 and pass, so the full length has to be compared.
  test::MakeSparseFile(m_path, 0x100000000ull + 5);  // 4 GiB and more
  EXPECT_FALSE(m_file.Open());
  EXPECT_EQ(m_notices.size(), 2u);
}

TEST_F(MappedFileTest, RefusesWithoutNoticeWhatCannotBeOpened) {
  CMappedFile unnamed;
  EXPECT_FALSE(unnamed.Open());
  m_file.SetFileName(m_dir / "missing.temp");
  EXPECT_FALSE(m_file.Open());
  m_file.SetFileName(m_dir.Path());
  EXPECT_FALSE(m_file.Open());
  EXPECT_TRUE(m_notices.empty());
  // After a failed Open, Close and the destructor release nothing.
  m_file.Close();
  m_file.Close();
}

TEST_F(MappedFileTest, SecondOpenerIsRefusedWhileTheFirstHoldsTheFile) {
  ASSERT_TRUE(OpenWith("G00Z1.\r\n"));
  CMappedFile second;
  second.SetFileName(m_path);
  EXPECT_FALSE(second.Open());
  m_file.Close();
  EXPECT_TRUE(second.Open());
}

TEST_F(MappedFileTest, CloseReleasesTheLockAndIsSafeTwice) {
  ASSERT_TRUE(OpenWith("data"));
  m_file.Close();
  m_file.Close();
  // flock locks belong to the open file description, so a new descriptor would be refused even in
  // this process if the lock were still held. LOCK_NB makes that an error instead of a wait.
  int fd = ::open(m_path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  ::close(fd);
}

}  // namespace
}  // namespace zarvel
