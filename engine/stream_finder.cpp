#include "stream_finder.h"

namespace zarvel {

void StreamFinder::Reset(std::string_view pattern, StreamPos from) {
  m_length = pattern.size();
  m_ended = pattern.empty() || pattern.size() > kMaxPattern;
  if (!m_ended) std::memcpy(m_pattern.data(), pattern.data(), pattern.size());
  m_next = from;
  m_carrySize = 0;
}

bool StreamFinder::End(StreamPos match) {
  m_ended = true;
  m_next = match + 1;
  m_carrySize = 0;
  return false;
}

// Every start that fits before the end has been tested; the later ones are
// kept with their bytes for the next block.
void StreamFinder::KeepTail(const unsigned char* data, std::size_t size, StreamPos offset) {
  const StreamPos end = offset + size;
  const StreamPos tested = end + 1 >= m_length ? end + 1 - m_length : 0;
  const StreamPos next = std::max(m_next, tested);
  std::size_t kept = 0;
  if (next < offset) {  // part of the bytes kept before stays
    const std::size_t drop = static_cast<std::size_t>(next - m_next);
    kept = m_carrySize - drop;
    std::memmove(m_carry.data(), m_carry.data() + drop, kept);
  }
  const StreamPos from = std::max(next, offset);
  if (from < end) {
    const std::size_t count = static_cast<std::size_t>(end - from);
    std::memcpy(m_carry.data() + kept, data + (from - offset), count);
    kept += count;
  }
  m_carrySize = kept;
  m_next = next;
}

}  // namespace zarvel
