#include "byte_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zarvel {
namespace {

// The plain definition: the first position whose bytes equal the pattern.
std::ptrdiff_t NaiveFind(const std::vector<unsigned char>& data, const std::string& pattern) {
  const std::size_t n = pattern.size();
  for (std::size_t p = 0; n > 0 && p + n <= data.size(); ++p) {
    if (std::memcmp(data.data() + p, pattern.data(), n) == 0) return static_cast<std::ptrdiff_t>(p);
  }
  return -1;
}

// The data in a buffer of exactly its size, so that a read past the end is
// caught by the address sanitizer.
std::ptrdiff_t Find(const std::vector<unsigned char>& data, const std::string& pattern) {
  const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
  const unsigned char* match = FindBytes(data.data(), data.data() + data.size(), p, pattern.size());
  return match ? match - data.data() : -1;
}

// The pseudo-random numbers of the cases, the same on every run.
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : m_state(seed) {}
  unsigned operator()() {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>(m_state >> 33);
  }

 private:
  std::uint64_t m_state;
};

std::vector<unsigned char> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

struct SearchCase {
  std::string data;
  std::string pattern;
  std::ptrdiff_t expected;
};

TEST(ByteSearch, FindsTheFirstOccurrence) {
  const std::string lift = "G00Z50.\r\nZ";
  const SearchCase cases[] = {
      {"aab", "ab", 1},
      {"G00Z10.\r\nG00Z10.\r\nZ", "G00Z10.\r\nZ", 9},
      {"abc", "", -1},
      {"", "a", -1},
      {"ab", "abc", -1},
      {"abc", "abc", 0},
      {std::string(40, 'x') + "abc", "abc", 40},
      {std::string(13, 'x') + "abc", "abc", 13},  // the match ends exactly at the end
      {std::string(15, 'G') + "G0", "G0", 15},
      {std::string(16, 'x') + lift + "yy" + lift, lift, 16},
      {std::string(100, 'G') + std::string(100, 'Z'), "GZ", 99},
      {std::string(64, 'a'), "b", -1},
      {std::string(63, 'a') + "b", "b", 63},
      {std::string("\xFF\x00\xFF\x01", 4), std::string("\xFF\x01", 2), 2},
  };
  for (const SearchCase& c : cases) {
    EXPECT_EQ(Find(Bytes(c.data), c.pattern), c.expected) << "pattern " << c.pattern;
  }
}

// A small alphabet makes candidates whose first and last bytes agree but
// whose middle differs, at every offset within and across a block (of 32
// with SSE2, and the rest after the last block). Every other round takes a
// pattern of 7 to 20 bytes, a lift's length, and plants it once: its middle
// is compared as two words where it has 8 to 16 bytes.
TEST(ByteSearch, AgreesWithThePlainDefinitionOnRandomData) {
  Lcg next(12345);
  for (int round = 0; round < 3000; ++round) {
    std::vector<unsigned char> data(next() % 300);
    for (unsigned char& byte : data) byte = static_cast<unsigned char>('a' + next() % 3);
    const bool longPattern = round % 2 == 1;
    std::string pattern(longPattern ? 7 + next() % 14 : 1 + next() % 6, 'a');
    for (char& byte : pattern) byte = static_cast<char>('a' + next() % 3);
    if (longPattern && data.size() >= pattern.size()) {
      const std::size_t at = next() % (data.size() - pattern.size() + 1);
      std::copy(pattern.begin(), pattern.end(), data.begin() + static_cast<std::ptrdiff_t>(at));
    }
    ASSERT_EQ(Find(data, pattern), NaiveFind(data, pattern))
        << "data " << std::string(data.begin(), data.end()) << " pattern " << pattern;
  }
}

TEST(ByteSearch, LongPatternsUpToTheLimit) {
  for (std::size_t n : {15u, 16u, 17u, 259u, 260u}) {
    std::string pattern(n, 'q');
    pattern.front() = 'G';
    pattern.back() = 'Z';
    std::string near = pattern;
    near[n / 2] = 'r';  // first and last byte agree, the middle does not
    const std::string text = near + "x" + pattern + std::string(n % 7, 'y');
    EXPECT_EQ(Find(Bytes(text), pattern), static_cast<std::ptrdiff_t>(n + 1)) << "length " << n;
    EXPECT_EQ(Find(Bytes(near), pattern), -1) << "length " << n;
  }
}

// Every start, overlapping ones too, in order: the plain definition of what
// FindOccurrences gives.
std::vector<std::ptrdiff_t> NaiveOccurrences(const std::vector<unsigned char>& data,
                                             const std::string& pattern) {
  std::vector<std::ptrdiff_t> starts;
  const std::size_t n = pattern.size();
  for (std::size_t p = 0; n > 0 && p + n <= data.size(); ++p) {
    if (std::memcmp(data.data() + p, pattern.data(), n) == 0) starts.push_back(p);
  }
  return starts;
}

// All the occurrences, as a search that goes on from *rest gives them, with
// a room of 64 (one block of 64 starts) or 256 matches at a time; and
// ForEachOccurrence stops where it is told to. Small alphabets make many
// candidates, matches that overlap and blocks full of matches.
TEST(ByteSearch, FindOccurrencesFindsEveryStartInOrder) {
  Lcg next(4242);
  for (int round = 0; round < 2000; ++round) {
    const unsigned letters = 1 + next() % 3;
    std::vector<unsigned char> data(next() % 1500);
    for (unsigned char& byte : data) byte = static_cast<unsigned char>('a' + next() % letters);
    std::string pattern(1 + next() % 12, 'a');
    for (char& byte : pattern) byte = static_cast<char>('a' + next() % letters);
    const std::vector<std::ptrdiff_t> expected = NaiveOccurrences(data, pattern);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    const unsigned char* const end = data.data() + data.size();
    std::vector<const unsigned char*> room(round % 2 == 0 ? 64 : 256);
    std::vector<std::ptrdiff_t> found;
    for (const unsigned char* from = data.data(); from != nullptr;) {
      const std::size_t count =
          FindOccurrences(from, end, p, pattern.size(), room.data(), room.size(), &from);
      ASSERT_LE(count, room.size());
      for (std::size_t i = 0; i < count; ++i) found.push_back(room[i] - data.data());
    }
    ASSERT_EQ(found, expected) << "data " << std::string(data.begin(), data.end()) << " pattern "
                               << pattern;
    const std::size_t stopAfter = expected.empty() ? 0 : next() % expected.size();
    std::vector<std::ptrdiff_t> taken;
    const bool ended =
        ForEachOccurrence(data.data(), end, p, pattern.size(), [&](const unsigned char* start) {
          taken.push_back(start - data.data());
          return taken.size() <= stopAfter;
        });
    EXPECT_EQ(ended, expected.empty());
    const std::size_t wanted = expected.empty() ? 0 : stopAfter + 1;
    EXPECT_EQ(taken, std::vector<std::ptrdiff_t>(expected.begin(), expected.begin() + wanted));
  }
}

}  // namespace
}  // namespace zarvel
