/*
 * Passes file calls through to a real local file system and makes chosen ones fail as the public
 * `faults` settings ask. A fault on opening, sizing or renaming is decided before the real call,
 * so that call is not made. Faults in the middle of a read, write or commit need state, so the
 * opened file is wrapped in an object with its own byte budget. Settings are copied when a file is
 * opened; changing them later does not affect a file already open.
 */
#include "faulty_file_system.h"

namespace zarvel::test {
namespace {

bool Matches(const std::string& wanted, const std::string& path, bool armed) {
  return armed && (wanted.empty() || wanted == path);
}

// Returns false so that bool callers can fail in one statement; callers that return a pointer drop
// the result and return nullptr. A null `error` is allowed.
bool Injected(FileError* error, const std::string& path, const char* cause) {
  if (error) *error = FileError{path, cause};
  return false;
}

// The budget is the number of bytes still readable: negative means no limit, zero means the next
// read fails.
class FaultyInput final : public InputFile {
 public:
  FaultyInput(std::unique_ptr<InputFile> real, std::string path, std::int64_t failAfter)
      : m_real(std::move(real)), m_path(std::move(path)), m_budget(failAfter) {}
  bool Read(unsigned char* buffer, std::size_t capacity, std::size_t* got,
            FileError* error) override {
    if (m_budget == 0) return Injected(error, m_path, "injected read failure");
    // Shortens the request so that the limit falls between calls. With a budget of 10 and requests
    // of 8, the reads ask for 8, then 2, and the third fails.
    if (m_budget > 0 && capacity > static_cast<std::size_t>(m_budget)) capacity = m_budget;
    if (!m_real->Read(buffer, capacity, got, error)) return false;
    // Counts the bytes delivered, not those requested, as a read may come back short.
    if (m_budget > 0) m_budget -= static_cast<std::int64_t>(*got);
    return true;
  }

 private:
  std::unique_ptr<InputFile> m_real;
  std::string m_path;
  std::int64_t m_budget;
};

class FaultyOutput final : public OutputFile {
 public:
  FaultyOutput(std::unique_ptr<OutputFile> real, std::string path, std::int64_t failAfter,
               bool failCommit, std::function<void(const std::string&)> afterCommit)
      : m_real(std::move(real)),
        m_path(std::move(path)),
        m_budget(failAfter),
        m_failCommit(failCommit),
        m_afterCommit(std::move(afterCommit)) {}
  bool Write(const unsigned char* data, std::size_t size, FileError* error) override {
    // A write that fits exactly succeeds. With a budget of 10, a write of 8 leaves 2; a following
    // write of 5 passes on 2 bytes and fails.
    if (m_budget >= 0 && static_cast<std::int64_t>(size) > m_budget) {
      // Like a full disk: what fits is written, then the write fails.
      m_real->Write(data, static_cast<std::size_t>(m_budget), error);
      // Keeps later non-empty writes failing too, even ones small enough to have fitted before.
      m_budget = 0;
      return Injected(error, m_path, "No space left on device (injected)");
    }
    if (m_budget >= 0) m_budget -= static_cast<std::int64_t>(size);
    return m_real->Write(data, size, error);
  }
  bool Commit(FileError* error) override {
    if (m_failCommit) return Injected(error, m_path, "injected flush failure");
    if (!m_real->Commit(error)) return false;
    // The hook runs after the real commit has succeeded, so it finds the committed file.
    if (m_afterCommit) m_afterCommit(m_path);
    return true;
  }

 private:
  std::unique_ptr<OutputFile> m_real;
  std::string m_path;
  std::int64_t m_budget;
  bool m_failCommit;
  std::function<void(const std::string&)> m_afterCommit;
};

}  // namespace

bool FaultyFileSystem::GetSize(const std::string& path, std::uint64_t* size, FileError* error) {
  if (Matches(faults.failGetSize, path, !faults.failGetSize.empty())) {
    return Injected(error, path, "injected size failure");
  }
  return m_real.GetSize(path, size, error);
}

std::unique_ptr<InputFile> FaultyFileSystem::OpenForReading(const std::string& path,
                                                            FileError* error) {
  if (Matches(faults.failOpenForReading, path, !faults.failOpenForReading.empty())) {
    Injected(error, path, "injected open failure");
    return nullptr;
  }
  auto in = m_real.OpenForReading(path, error);
  if (!in || faults.failReadAfter < 0) return in;
  return std::make_unique<FaultyInput>(std::move(in), path, faults.failReadAfter);
}

std::unique_ptr<OutputFile> FaultyFileSystem::Wrap(
    std::unique_ptr<OutputFile> out, const std::string& path, std::int64_t failAfter,
    bool failCommit, std::function<void(const std::string&)> afterCommit) {
  // A null `out` goes back as it is, leaving the error of the real call in place.
  if (!out || (failAfter < 0 && !failCommit && !afterCommit)) return out;
  return std::make_unique<FaultyOutput>(std::move(out), path, failAfter, failCommit,
                                        std::move(afterCommit));
}

std::unique_ptr<OutputFile> FaultyFileSystem::CreateForWriting(const std::string& path,
                                                               FileError* error) {
  if (Matches(faults.failCreate, path, !faults.failCreate.empty())) {
    Injected(error, path, "injected create failure");
    return nullptr;
  }
  return Wrap(m_real.CreateForWriting(path, error), path, faults.failCopyWriteAfter, false,
              faults.afterWorkingCopy);
}

std::unique_ptr<OutputFile> FaultyFileSystem::CreateBeside(const std::string& target,
                                                           std::string* name, FileError* error) {
  if (faults.failCreateBeside) {
    Injected(error, target, "injected create failure");
    return nullptr;
  }
  auto out = m_real.CreateBeside(target, name, error);
  // `*name` is read only on success; errors from the wrapped file then name the new file, not the
  // target.
  const std::string path = out ? *name : target;
  return Wrap(std::move(out), path, faults.failOutputWriteAfter, faults.failOutputCommit);
}

bool FaultyFileSystem::Replace(const std::string& target, const std::string& replacement,
                               FileError* error) {
  if (faults.failReplace) return Injected(error, target, "injected rename failure");
  return m_real.Replace(target, replacement, error);
}

bool FaultyFileSystem::Remove(const std::string& path) {
  return m_real.Remove(path);
}

}  // namespace zarvel::test
