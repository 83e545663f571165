/*
 * Wraps an output file so that a callback runs as the last step of its commit, while writes and
 * cuts pass straight through. The wrapper owns both the file and the callback.
 */
#include "kept_on_commit.h"

namespace zarvel {
namespace {

class KeptOutputFile final : public OutputFile {
 public:
  KeptOutputFile(std::unique_ptr<OutputFile> inner, std::function<bool(FileError*)> kept)
      : m_inner(std::move(inner)), m_kept(std::move(kept)) {}
  bool Write(const unsigned char* data, std::size_t size, FileError* error) override {
    return m_inner->Write(data, size, error);
  }
  bool Truncate(std::uint64_t size, FileError* error) override {
    return m_inner->Truncate(size, error);
  }
  bool Commit(FileIdentity* identity, FileError* error) override {
    // The && keeps m_kept from running after a failed commit. When m_kept itself fails, the inner
    // file is already committed although this returns false.
    return m_inner->Commit(identity, error) && m_kept(error);
  }

 private:
  std::unique_ptr<OutputFile> m_inner;
  std::function<bool(FileError*)> m_kept;
};

}  // namespace

std::unique_ptr<OutputFile> KeptOnCommit(std::unique_ptr<OutputFile> inner,
                                         std::function<bool(FileError* error)> kept) {
  return std::make_unique<KeptOutputFile>(std::move(inner), std::move(kept));
}

}  // namespace zarvel
