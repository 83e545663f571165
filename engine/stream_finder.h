#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "byte_search.h"

namespace zarvel {

// An absolute offset into a program that is read a block at a time.
using StreamPos = std::uint64_t;
inline constexpr StreamPos kNoPos = ~StreamPos{0};

// Finds every occurrence of one pattern in data that arrives a block at a
// time, of any sizes: each start position is tested once, front to back, and
// a match that straddles blocks is found like any other. Only the last
// pattern length - 1 bytes are kept between blocks.
class StreamFinder {
 public:
  // Patterns longer than this are refused and never found.
  static constexpr std::size_t kMaxPattern = 260;

  StreamFinder() = default;
  StreamFinder(std::string_view pattern, StreamPos from) { Reset(pattern, from); }

  // Searches for `pattern` from position `from` on, forgetting all else.
  void Reset(std::string_view pattern, StreamPos from);

  // Feeds the bytes at [offset, offset + size); offset is where the bytes fed
  // before ended. Calls found(pos) for each match that starts at NextStart()
  // or later and ends within the bytes fed so far; found returns false to
  // end the search, true to go on one byte after the match. Returns false
  // once the search has been ended.
  template <typename Found>
  bool Feed(const unsigned char* data, std::size_t size, StreamPos offset, Found&& found);

  // Every start position before this one has been tested.
  StreamPos NextStart() const { return m_next; }
  std::size_t Length() const { return m_length; }

 private:
  template <typename Found>
  bool FeedStraddling(const unsigned char* data, std::size_t size, Found& found);
  template <typename Found>
  bool FeedWithin(const unsigned char* data, std::size_t size, StreamPos offset, Found& found);
  template <typename Found>
  bool FeedMatches(const unsigned char* from, const unsigned char* to, StreamPos fromPos,
                   Found& found);
  void KeepTail(const unsigned char* data, std::size_t size, StreamPos offset);
  bool End(StreamPos match);

  std::array<unsigned char, kMaxPattern> m_pattern{};
  std::size_t m_length = 0;
  bool m_ended = true;
  StreamPos m_next = 0;
  // The bytes from m_next to the end of the bytes fed, fewer than m_length.
  std::array<unsigned char, kMaxPattern> m_carry{};
  std::size_t m_carrySize = 0;
};

template <typename Found>
bool StreamFinder::Feed(const unsigned char* data, std::size_t size, StreamPos offset,
                        Found&& found) {
  if (m_ended) return false;
  if (m_carrySize > 0 && !FeedStraddling(data, size, found)) return false;
  if (!FeedWithin(data, size, offset, found)) return false;
  KeepTail(data, size, offset);
  return true;
}

// The starts kept from before this block, tested against its first bytes.
template <typename Found>
bool StreamFinder::FeedStraddling(const unsigned char* data, std::size_t size, Found& found) {
  std::array<unsigned char, 2 * kMaxPattern> joined;
  const std::size_t take = std::min(size, m_length - 1);
  std::memcpy(joined.data(), m_carry.data(), m_carrySize);
  std::memcpy(joined.data() + m_carrySize, data, take);
  // Only matches that start in the kept bytes.
  const unsigned char* end =
      joined.data() + std::min(m_carrySize + take, m_carrySize - 1 + m_length);
  return FeedMatches(joined.data(), end, m_next, found);
}

template <typename Found>
bool StreamFinder::FeedWithin(const unsigned char* data, std::size_t size, StreamPos offset,
                              Found& found) {
  const StreamPos end = offset + size;
  if (m_next >= end) return true;
  const unsigned char* const stop = data + size;
  const StreamPos from = std::max(m_next, offset);
  return FeedMatches(data + (from - offset), stop, from, found);
}

// The matches that lie in [from, to), `from` being position `fromPos`, to
// found() until it says stop.
template <typename Found>
bool StreamFinder::FeedMatches(const unsigned char* from, const unsigned char* to,
                               StreamPos fromPos, Found& found) {
  StreamPos stoppedAt = kNoPos;
  const bool going =
      ForEachOccurrence(from, to, m_pattern.data(), m_length, [&](const unsigned char* p) {
        const StreamPos match = fromPos + static_cast<StreamPos>(p - from);
        if (found(match)) return true;
        stoppedAt = match;
        return false;
      });
  return going || End(stoppedAt);
}

}  // namespace zarvel
