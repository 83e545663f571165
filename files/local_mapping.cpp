// The machine's MappableFile, over the few platform calls of native_mapping.

#include "file_system.h"
#include "native_mapping.h"

namespace zarvel {
namespace {

FileError::Code CodeOf(int system) {
  return native::MeansInUse(system) ? FileError::Code::kInUse : FileError::Code::kSystem;
}

// False, with the system's last error as the failure of `path`.
bool FailLast(const std::string& path, FileError* error) {
  const int code = native::LastError();
  return FailWith(error, path, CodeOf(code), code);
}

class LocalMappableFile final : public MappableFile {
 public:
  LocalMappableFile(std::string path, native::Handle file)
      : m_path(std::move(path)),
        m_hFile(file),
        m_hMapping(native::InvalidHandle()),
        m_hWatch(native::WatchWrites(file)) {}
  ~LocalMappableFile() override {
    if (m_pView) native::UnmapView(m_pView, m_nLength);
    if (m_hMapping != native::InvalidHandle()) native::CloseMapping(m_hMapping);
    native::CloseWatch(m_hWatch);
    native::CloseFile(m_hFile);
  }
  LocalMappableFile(const LocalMappableFile&) = delete;
  LocalMappableFile& operator=(const LocalMappableFile&) = delete;

  bool Size(std::uint64_t* size, FileError* error) override {
    if (native::FileSize(m_hFile, size)) return true;
    return FailLast(m_path, error);
  }

  std::uint32_t Granularity() const override { return native::AllocationGranularity(); }

  bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t capacity, std::size_t* got,
              FileError* error) override {
    if (native::ReadAt(m_hFile, offset, buffer, capacity, got)) return true;
    return FailLast(m_path, error);
  }

  bool Identify(FileIdentity* identity, FileError* error) override {
    if (native::IdentifyOpen(m_hFile, identity)) return true;
    return FailLast(m_path, error);
  }

  bool WrittenByOthers() override {
    m_bWritten = m_bWritten || native::WatchSawWrites(m_hWatch);
    return m_bWritten;
  }

  unsigned char* Map(std::uint32_t length, FileError* error) override {
    if (m_pView || length == 0) return m_pView;
    if (!native::CreateMapping(m_hFile, &m_hMapping)) {
      m_hMapping = native::InvalidHandle();
      return Failed(error);
    }
    m_pView = native::MapView(m_hFile, m_hMapping, length);
    if (!m_pView) return Failed(error);
    m_nLength = length;
    return m_pView;
  }

 private:
  unsigned char* Failed(FileError* error) {
    FailLast(m_path, error);
    return nullptr;
  }

  std::string m_path;
  native::Handle m_hFile;
  native::Handle m_hMapping;
  native::Handle m_hWatch;  // sees writes by others, where they can write it
  bool m_bWritten = false;
  unsigned char* m_pView = nullptr;
  std::uint32_t m_nLength = 0;
};

}  // namespace

std::unique_ptr<MappableFile> LocalFileSystem::OpenForMapping(const std::string& path,
                                                              FileError* error) {
  native::Handle file = native::InvalidHandle();
  // A working copy no name leads to is reached through a link of our own.
  const std::string reach = Reach(path);
  if (!native::OpenExclusive(reach, reach != path, &file)) {
    FailLast(path, error);
    return nullptr;
  }
  return std::make_unique<LocalMappableFile>(path, file);
}

}  // namespace zarvel
