/*
 * Passes file operations on to a real file system, but makes chosen ones fail or runs hooks at
 * chosen moments, as `faults` says. The opening methods wrap the real file in a Faulty class only
 * when a fault or hook applies to it; otherwise the caller gets the real object. A wrapper takes
 * its settings when the file is opened, so later changes to `faults` do not reach it. Byte budgets
 * are per file, and a negative one means no limit. Some settings are used up by the call they
 * affect, so a test must set them again.
 */
#include "faulty_file_system.h"

#include <utility>

namespace zarvel::test {
namespace {

// Callers return the result as their own, so the injected error reaches the code under test the
// way a system error would.
bool Injected(FileError* error, const std::string& path, int code) {
  return FailWith(error, path, FileError::Code::kSystem, code);
}

// Fails once `failAfter` bytes have been read. With a budget of 5 and reads of 4, a long enough
// file gives 4 bytes, then 1, then the error.
class FaultyInput final : public InputFile {
 public:
  FaultyInput(std::unique_ptr<InputFile> real, std::string path, std::int64_t failAfter,
              std::function<void(const std::string&)> afterFirstRead)
      : m_real(std::move(real)),
        m_path(std::move(path)),
        m_budget(failAfter),
        m_afterFirstRead(std::move(afterFirstRead)) {}
  bool Read(unsigned char* buffer, std::size_t capacity, std::size_t* got,
            FileError* error) override {
    // A budget of exactly the file's length still fails, at the read that would have reported the
    // end; a budget of 0 fails the first read.
    if (m_budget == 0) return Injected(error, m_path, injected::kRead);
    // Cutting the request keeps the budget from falling below 0, which would mean no limit.
    if (m_budget > 0 && capacity > static_cast<std::size_t>(m_budget)) capacity = m_budget;
    if (!m_real->Read(buffer, capacity, got, error)) return false;
    if (m_budget > 0) m_budget -= static_cast<std::int64_t>(*got);
    // The hook is taken out of the member before it runs, so it runs once. The first bytes are
    // already in the buffer by then, so a hook that changes the file acts between the first read
    // and the second.
    if (m_afterFirstRead) std::exchange(m_afterFirstRead, nullptr)(m_path);
    return true;
  }
  bool Identify(FileIdentity* identity, FileError* error) override {
    return m_real->Identify(identity, error);
  }

 private:
  std::unique_ptr<InputFile> m_real;
  std::string m_path;
  std::int64_t m_budget;
  std::function<void(const std::string&)> m_afterFirstRead;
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
    // With a budget of 10, a first write of 6 passes and leaves 4; a second write of 6 puts down 4
    // bytes and fails. The result of that partial write is ignored, as the injected error is
    // reported either way.
    if (m_budget >= 0 && static_cast<std::int64_t>(size) > m_budget) {
      // Like a full disk: what fits is written, then the write fails.
      m_real->Write(data, static_cast<std::size_t>(m_budget), error);
      // Every later write of at least one byte fails as well, as the disk stays full.
      m_budget = 0;
      return Injected(error, m_path, injected::kWrite);
    }
    if (m_budget >= 0) m_budget -= static_cast<std::int64_t>(size);
    return m_real->Write(data, size, error);
  }
  bool Truncate(std::uint64_t size, FileError* error) override {
    // Cutting the file gives nothing back to the budget, which counts bytes written and not the
    // file's size.
    return m_real->Truncate(size, error);
  }
  bool Commit(FileIdentity* identity, FileError* error) override {
    // Fails before the real Commit is called, so the data is written but never committed.
    if (m_failCommit) return Injected(error, m_path, injected::kFlush);
    if (!m_real->Commit(identity, error)) return false;
    // Runs after the real commit has succeeded and before the caller hears of it, so a hook can
    // change the finished file in between.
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

// Runs `afterMapped` once the view exists.
class FaultyMapping final : public MappableFile {
 public:
  FaultyMapping(std::unique_ptr<MappableFile> real, std::string path,
                std::function<void(const std::string&)> afterMapped)
      : m_real(std::move(real)), m_path(std::move(path)), m_afterMapped(std::move(afterMapped)) {}
  bool Size(std::uint64_t* size, FileError* error) override { return m_real->Size(size, error); }
  std::uint32_t Granularity() const override { return m_real->Granularity(); }
  unsigned char* Map(std::uint32_t length, FileError* error) override {
    unsigned char* view = m_real->Map(length, error);
    // Runs at every successful Map, and before the caller has the view; a failed Map skips it.
    if (view && m_afterMapped) m_afterMapped(m_path);
    return view;
  }
  bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t capacity, std::size_t* got,
              FileError* error) override {
    return m_real->ReadAt(offset, buffer, capacity, got, error);
  }
  bool Identify(FileIdentity* identity, FileError* error) override {
    return m_real->Identify(identity, error);
  }
  bool WrittenByOthers() override { return m_real->WrittenByOthers(); }

 private:
  std::unique_ptr<MappableFile> m_real;
  std::string m_path;
  std::function<void(const std::string&)> m_afterMapped;
};

}  // namespace

std::unique_ptr<MappableFile> FaultyFileSystem::OpenForMapping(const std::string& path,
                                                               FileError* error) {
  auto real = m_real.OpenForMapping(path, error);
  if (!real || !faults.afterMapped) return real;
  return std::make_unique<FaultyMapping>(std::move(real), path, faults.afterMapped);
}

bool FaultyFileSystem::Identify(const std::string& path, FileIdentity* identity, FileError* error) {
  const bool identified = m_real.Identify(path, identity, error);
  // Runs even when identifying failed, and after the identity was taken, so a hook can swap the
  // file behind an identity the caller already holds.
  if (faults.afterIdentify) faults.afterIdentify(path);
  return identified;
}

bool FaultyFileSystem::GetSize(const std::string& path, std::uint64_t* size, FileError* error) {
  // An empty setting means no fault, and must not match an empty path.
  if (!faults.failGetSize.empty() && faults.failGetSize == path) {
    return Injected(error, path, injected::kSize);
  }
  return m_real.GetSize(path, size, error);
}

std::unique_ptr<InputFile> FaultyFileSystem::OpenForReading(const std::string& path,
                                                            FileError* error) {
  // The count is of opens still let through: 2 lets two pass, fails the third and then rests at
  // -1, where it has no effect. Every open counts, whatever its path, while failOpenForReading
  // fails its path each time.
  const bool failOnce = faults.opensBeforeFailure == 0;
  if (faults.opensBeforeFailure >= 0) --faults.opensBeforeFailure;
  if (failOnce || (!faults.failOpenForReading.empty() && faults.failOpenForReading == path)) {
    if (faults.openFailsInUse) {
      FailWith(error, path, FileError::Code::kInUse);
    } else {
      Injected(error, path, injected::kOpen);
    }
    return nullptr;
  }
  auto in = m_real.OpenForReading(path, error);
  if (!in || (faults.failReadAfter < 0 && !faults.afterFirstRead)) return in;
  // afterFirstRead is moved out, so only the first file opened successfully gets it; failReadAfter
  // stays and gives each later file a budget of its own.
  return std::make_unique<FaultyInput>(std::move(in), path, faults.failReadAfter,
                                       std::exchange(faults.afterFirstRead, nullptr));
}

std::unique_ptr<OutputFile> FaultyFileSystem::CreateFresh(const std::string& base,
                                                          Durability durability, std::string* name,
                                                          FileError* error) {
  // Compared with the base name asked for, since the fresh name does not exist yet.
  if (!faults.failCreateFresh.empty() && faults.failCreateFresh == base) {
    Injected(error, base, injected::kCreate);
    return nullptr;
  }
  auto out = m_real.CreateFresh(base, durability, name, error);
  // The durability tells a working copy from the output of a save, and each kind has its own
  // faults: a scratch file never fails its commit by injection, and only a scratch file gets
  // afterWorkingCopy.
  const bool scratch = durability == Durability::kScratch;
  // The output file already exists when this runs, but nothing has been written to it through the
  // returned object.
  if (out && !scratch && faults.atSaveStart) faults.atSaveStart();
  const std::int64_t failAfter = scratch ? faults.failCopyWriteAfter : faults.failOutputWriteAfter;
  const bool failCommit = !scratch && faults.failOutputCommit;
  auto afterCommit = scratch ? faults.afterWorkingCopy : nullptr;
  if (!out || (failAfter < 0 && !failCommit && !afterCommit)) return out;
  // The wrapper gets the name that was really created, not `base`, so errors and the hook point to
  // the file on disk.
  return std::make_unique<FaultyOutput>(std::move(out), *name, failAfter, failCommit,
                                        std::move(afterCommit));
}

bool FaultyFileSystem::Replace(const std::string& target, const std::string& replacement,
                               const FileIdentity& expected, FileError* error) {
  // The last moment at which a test can change the target before the real Replace receives the
  // expected identity.
  if (faults.beforeReplace) faults.beforeReplace();
  if (faults.failReplace) {
    // The real Replace is not reached on this path, so the replacement is removed here before the
    // failure is reported.
    m_real.Remove(replacement);
    return Injected(error, target, injected::kRename);
  }
  if (!m_real.Replace(target, replacement, expected, error)) return false;
  // The replacement has already happened, so the method still returns true and the trouble shows
  // only in *error, with afterCommit set. The error names the folder: "/a/b.nc" gives "/a", and a
  // bare "b.nc" gives ".".
  if (faults.failFolderFlush) {
    const std::size_t slash = target.find_last_of('/');
    Injected(error, slash == std::string::npos ? "." : target.substr(0, slash), injected::kFlush);
    if (error) error->afterCommit = true;
  }
  // Also goes with a result of true, so a caller has to look at *error after success too.
  if (faults.ownerChanged && error) error->ownerChanged = true;
  return true;
}

bool FaultyFileSystem::MoveInto(const std::string& from, const std::string& to, FileError* error) {
  // Fails before the real move, so both names stay as they were.
  if (faults.failMoveInto) return Injected(error, to, injected::kRename);
  return m_real.MoveInto(from, to, error);
}

bool FaultyFileSystem::AddName(const std::string& path, const FileIdentity& expected,
                               const std::string& name, FileError* error) {
  // The test supplies the whole error, so it can choose any code; only the path is replaced, by
  // the name that could not be added.
  if (faults.failAddName) {
    if (error) {
      *error = *faults.failAddName;
      error->path = name;
    }
    return false;
  }
  return m_real.AddName(path, expected, name, error);
}

bool FaultyFileSystem::MoveToFreeName(const std::string& from, const std::string& to,
                                      FileError* error) {
  // Works as in AddName, with the wanted target as the path; `from` is not moved.
  if (faults.failMoveToFreeName) {
    if (error) {
      *error = *faults.failMoveToFreeName;
      error->path = to;
    }
    return false;
  }
  return m_real.MoveToFreeName(from, to, error);
}

}  // namespace zarvel::test
