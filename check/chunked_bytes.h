#pragma once

// Bytes added at the end and read by their index, kept in chunks of 64 KiB:
// growing never copies what is there, and the memory is what is used (but
// for the last chunk's rest), however many there are.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zarvel {

class ChunkedBytes {
 public:
  ChunkedBytes() = default;
  ChunkedBytes(const ChunkedBytes&) = default;
  ChunkedBytes& operator=(const ChunkedBytes&) = default;
  // What is moved from is left empty, as a vector is.
  ChunkedBytes(ChunkedBytes&& other) noexcept
      : m_chunks(std::exchange(other.m_chunks, {})), m_size(std::exchange(other.m_size, 0)) {}
  ChunkedBytes& operator=(ChunkedBytes&& other) noexcept {
    m_chunks = std::exchange(other.m_chunks, {});
    m_size = std::exchange(other.m_size, 0);
    return *this;
  }

  void push_back(std::uint8_t byte) {
    if (m_size % kChunk == 0) m_chunks.emplace_back();
    m_chunks.back().push_back(byte);
    ++m_size;
  }
  std::uint8_t& back() { return m_chunks.back().back(); }
  std::uint8_t operator[](std::size_t index) const {
    return m_chunks[index / kChunk][index % kChunk];
  }
  std::uint8_t& operator[](std::size_t index) { return m_chunks[index / kChunk][index % kChunk]; }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  friend bool operator==(const ChunkedBytes& a, const ChunkedBytes& b) {
    return a.m_chunks == b.m_chunks;
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << 16;
  std::vector<std::vector<std::uint8_t>> m_chunks;  // each of kChunk bytes but the last
  std::size_t m_size = 0;
};

}  // namespace zarvel
