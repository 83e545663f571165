#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "stream_finder.h"

namespace zarvel {

// The last kSize bytes of a program read front to back, whatever the
// blocks: for the few lines the check reads again after it passed them.
class RecentBytes {
 public:
  static constexpr std::size_t kSize = 512;

  // The next `count` bytes of the program.
  void Add(const unsigned char* bytes, std::size_t count) {
    if (count >= kSize) {
      bytes += count - kSize;
      m_end += count - kSize;
      count = kSize;
    }
    const std::size_t at = static_cast<std::size_t>(m_end % kSize);
    const std::size_t first = count < kSize - at ? count : kSize - at;
    std::memcpy(m_ring.data() + at, bytes, first);
    std::memcpy(m_ring.data(), bytes + first, count - first);
    m_end += count;
  }

  // Where the bytes added end.
  StreamPos End() const { return m_end; }
  // The first byte still held.
  StreamPos Start() const { return m_end > kSize ? m_end - kSize : 0; }
  // The byte at `pos`, Start() <= pos < End().
  unsigned char At(StreamPos pos) const { return m_ring[static_cast<std::size_t>(pos % kSize)]; }

 private:
  std::array<unsigned char, kSize> m_ring{};
  StreamPos m_end = 0;
};

}  // namespace zarvel
