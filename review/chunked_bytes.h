#pragma once

// Bytes added at the end and read by their index, kept in chunks of 64 KiB:
// growing never copies what is there, and the memory is what is used (but
// for the last chunk's rest), however many there are.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace zarvel {

class ChunkedBytes {
 public:
  ChunkedBytes() = default;
  ChunkedBytes(const ChunkedBytes& other) { *this = other; }
  // What is moved from is left empty, as a vector is.
  ChunkedBytes(ChunkedBytes&& other) noexcept
      : m_chunks(std::move(other.m_chunks)), m_size(std::exchange(other.m_size, 0)) {
    other.m_chunks.clear();
  }
  ChunkedBytes& operator=(ChunkedBytes&& other) noexcept {
    m_chunks = std::move(other.m_chunks);
    other.m_chunks.clear();
    m_size = std::exchange(other.m_size, 0);
    return *this;
  }
  ChunkedBytes& operator=(const ChunkedBytes& other) {
    if (this == &other) return *this;
    m_chunks.clear();
    for (const auto& chunk : other.m_chunks) m_chunks.push_back(std::make_unique<Chunk>(*chunk));
    m_size = other.m_size;
    return *this;
  }

  void push_back(std::uint8_t byte) {
    if (m_size % kChunk == 0) m_chunks.push_back(std::make_unique<Chunk>());
    (*m_chunks.back())[m_size % kChunk] = byte;
    ++m_size;
  }
  std::uint8_t& back() { return (*m_chunks.back())[(m_size - 1) % kChunk]; }
  std::uint8_t operator[](std::size_t index) const {
    return (*m_chunks[index / kChunk])[index % kChunk];
  }
  std::uint8_t& operator[](std::size_t index) {
    return (*m_chunks[index / kChunk])[index % kChunk];
  }
  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }

  friend bool operator==(const ChunkedBytes& a, const ChunkedBytes& b) {
    if (a.m_size != b.m_size) return false;
    for (std::size_t i = 0; i < a.m_chunks.size(); ++i) {
      const std::size_t used = std::min(kChunk, a.m_size - i * kChunk);
      if (std::memcmp(a.m_chunks[i]->data(), b.m_chunks[i]->data(), used) != 0) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << 16;
  using Chunk = std::array<std::uint8_t, kChunk>;
  std::vector<std::unique_ptr<Chunk>> m_chunks;
  std::size_t m_size = 0;
};

}  // namespace zarvel
