#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "stream_finder.h"

namespace zarvel {

// The bytes of a program read a block at a time, from a position that trails
// the reading to the end of the block just read: those of earlier blocks are
// held in a buffer of their own, the block's own are read where they stand.
class HeldBytes {
 public:
  // The block just read, [offset, offset + size); offset is where the block
  // before ended.
  void SetBlock(const unsigned char* block, std::size_t size, StreamPos offset) {
    m_block = block;
    m_blockSize = size;
    m_blockOffset = offset;
  }

  // Calls piece(bytes, count) for the bytes [from, to), in at most two pieces;
  // from must not be before Start() and to not after the block's end.
  template <typename Piece>
  void ForEachPiece(StreamPos from, StreamPos to, Piece&& piece) const {
    if (from < m_blockOffset && from < to) {
      const StreamPos upTo = std::min(to, m_blockOffset);
      piece(m_held.data() + (from - m_heldStart), static_cast<std::size_t>(upTo - from));
      from = upTo;
    }
    if (from < to) piece(m_block + (from - m_blockOffset), static_cast<std::size_t>(to - from));
  }

  // Holds the bytes from `pos` to the block's end, before the next block.
  void KeepFrom(StreamPos pos) {
    if (pos >= m_blockOffset) {
      m_held.assign(m_block + (pos - m_blockOffset), m_block + m_blockSize);
    } else {
      m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(pos - m_heldStart));
      m_held.insert(m_held.end(), m_block, m_block + m_blockSize);
    }
    m_heldStart = pos;
    m_blockOffset += m_blockSize;
    m_block = nullptr;
    m_blockSize = 0;
  }

  StreamPos Start() const { return m_heldStart; }

 private:
  std::vector<unsigned char> m_held;  // [m_heldStart, m_blockOffset)
  StreamPos m_heldStart = 0;
  const unsigned char* m_block = nullptr;
  std::size_t m_blockSize = 0;
  StreamPos m_blockOffset = 0;
};

}  // namespace zarvel
