/*
 * Streams marked data to an output with the mark bytes dropped, gathering kept runs into large
 * writes. WriteCompactedFrom reads the file in blocks between two identity checks; the apostrophe
 * form sends each block through WriteCompacted, other forms through one FormedCompaction. That
 * object carries its place in both lift lists and its line count from block to block, so blocks
 * have to come in order and End has to follow the last.
 */
#include "write_compacted.h"

#include <algorithm>
#include <vector>

#include "compaction.h"

namespace zarvel {
namespace {

constexpr std::size_t kWriteBlock = 1 << 20;

// Gathers the kept runs into large writes.
class BlockWriter {
 public:
  BlockWriter(OutputFile& out, FileError* error) : m_out(out), m_error(error) {
    m_block.reserve(kWriteBlock);
  }
  // Held bytes are flushed before a large run is written directly, which keeps the output in
  // order. With 1000000 bytes held, a run of 100000 would pass 1048576, so the held ones go out
  // and the run starts a new block.
  bool Put(const unsigned char* data, std::size_t size) {
    if (m_block.size() + size > kWriteBlock && !Flush()) return false;
    if (size >= kWriteBlock) return m_out.Write(data, size, m_error);
    m_block.insert(m_block.end(), data, data + size);
    return true;
  }
  // The block is emptied even when the write fails, so the return value has to be checked. Nothing
  // flushes on destruction: the last bytes need an explicit call.
  bool Flush() {
    bool ok = m_block.empty() || m_out.Write(m_block.data(), m_block.size(), m_error);
    m_block.clear();
    return ok;
  }

 private:
  OutputFile& m_out;
  FileError* m_error;
  std::vector<unsigned char> m_block;
};

// The marked data written in a form of its own: the kept bytes as the form
// takes them, each lift in its form; each of `noted` takes in the line ends
// the form left out less those it put in before it.
class FormedCompaction {
 public:
  FormedCompaction(LiftForm form, const std::vector<BytePos>& lifts, BlockWriter& writer,
                   std::vector<NotedLift>* noted)
      : m_form(form), m_lifts(lifts), m_writer(writer), m_noted(noted) {}

  // The block [offset, offset + size) of the marked data.
  bool Take(const unsigned char* block, std::size_t size, std::uint64_t offset) {
    std::size_t at = 0;
    // Each turn writes the kept bytes up to the nearest removed or noted lift, then deals with
    // that position. The mark bytes behind a removed lift's first byte are skipped by Kept, even
    // when they open the next block, as for a lift at 1048575.
    while (at < size) {
      const std::uint64_t lift = m_next < m_lifts.size() ? m_lifts[m_next] : kNoPos;
      const std::uint64_t noted = NextNoted();
      const std::uint64_t event = std::min(lift, noted);
      const std::size_t upTo =
          event < offset + size ? static_cast<std::size_t>(event - offset) : size;
      if (!Kept(block + at, upTo - at)) return false;
      at = upTo;
      // With both lists used up, lift and noted are both kNoPos; leaving here keeps the next line
      // from indexing past the end of m_noted.
      if (event >= offset + size) break;
      NotedLift* here = noted == event ? &(*m_noted)[m_nextNoted++] : nullptr;
      if (here) here->shift.before = Shifted(here->shift.before, 0);
      // A kept lift is not in m_lifts, so `at` stays put and its bytes go out through Kept on the
      // next turn.
      if (lift == event) {
        // A lift the tool-parameter run took holds mark bytes alone.
        if (block[at] == '\'' && !Put(m_form.OnLift())) return false;
        ++at;
        ++m_next;
      }
      if (here) {
        // After a lift that went, the delete form takes the LF of its Z line too.
        const bool deleted = !here->kept && m_form.Form() == LiftForm::kDelete;
        here->shift.after = Shifted(here->shift.after, deleted ? 1 : 0);
      }
    }
    return true;
  }
  bool End() { return Put(m_form.OnEnd()) && m_writer.Flush(); }

 private:
  // With 4 from marking, 1 line end left out by the form and 3 put in, m_linesLeftOut is -2 and
  // the result is 2.
  std::uint32_t Shifted(std::uint32_t marked, int more) const {
    return static_cast<std::uint32_t>(marked + m_linesLeftOut + more);
  }
  std::uint64_t NextNoted() const {
    return m_noted && m_nextNoted < m_noted->size() ? (*m_noted)[m_nextNoted].pos : kNoPos;
  }

  bool Kept(const unsigned char* bytes, std::size_t size) {
    return ForEachKeptRun(
        bytes, size, [this](const unsigned char* begin, const unsigned char* end) {
          while (begin < end) {
            const FormStep step = m_form.Step(begin, static_cast<std::size_t>(end - begin));
            if (step.removed) m_linesLeftOut += std::count(begin, begin + step.take, '\n');
            // Inserted text goes out ahead of the bytes the step takes; removed bytes are not
            // written, but begin still moves past them.
            if (!Put(step.insert) || (!step.removed && !m_writer.Put(begin, step.take)))
              return false;
            begin += step.take;
          }
          return true;
        });
  }
  bool Put(std::string_view bytes) {
    m_linesLeftOut -= std::count(bytes.begin(), bytes.end(), '\n');
    return bytes.empty() ||
           m_writer.Put(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  }

  LiftFormEditor m_form;
  const std::vector<BytePos>& m_lifts;
  std::size_t m_next = 0;
  BlockWriter& m_writer;
  std::vector<NotedLift>* m_noted;
  std::size_t m_nextNoted = 0;
  std::int64_t m_linesLeftOut = 0;  // by the form, so far
};

}  // namespace

bool WriteCompacted(const unsigned char* data, std::size_t size, OutputFile& out,
                    FileError* error) {
  BlockWriter writer(out, error);
  return ForEachKeptRun(data, size,
                        [&writer](const unsigned char* begin, const unsigned char* end) {
                          return writer.Put(begin, static_cast<std::size_t>(end - begin));
                        }) &&
         writer.Flush();
}

bool WriteCompactedFrom(MappableFile& file, std::uint64_t size, const std::string& path,
                        OutputFile& out, FileError* error, LiftForm form,
                        const std::vector<BytePos>& lifts, std::vector<NotedLift>* noted) {
  const bool formed = form != LiftForm::kApostrophe;
  BlockWriter writer(out, error);
  FormedCompaction compaction(form, lifts, writer, noted);
  FileIdentity before;
  if (!file.Identify(&before, error)) return false;
  std::vector<unsigned char> block(
      static_cast<std::size_t>(std::min<std::uint64_t>(size, kWriteBlock)));
  for (std::uint64_t offset = 0; offset < size;) {
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - offset));
    std::size_t got = 0;
    if (!file.ReadAt(offset, block.data(), want, &got, error)) return false;
    // A short read just advances offset by what came; no bytes at all before `size` is reached
    // means the file ended early.
    if (got == 0) return FailChanged(error, path, FileError::Code::kCut);
    const bool written = formed ? compaction.Take(block.data(), got, offset)
                                : WriteCompacted(block.data(), got, out, error);
    if (!written) return false;
    offset += got;
  }
  if (formed && !compaction.End()) return false;
  FileIdentity after;
  if (!file.Identify(&after, error)) return false;
  // Size is tested first so that a shortened file is reported as kCut and not as kChangedWhileRead
  // by the wider test below.
  if (after.size < size) return FailChanged(error, path, FileError::Code::kCut);
  if (file.WrittenByOthers() || after != before) {
    return FailChanged(error, path, FileError::Code::kChangedWhileRead);
  }
  return true;
}

}  // namespace zarvel
