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
  // Read first, before another system call can replace it; the same number then picks the code and
  // goes into the error.
  const int code = native::LastError();
  return FailWith(error, path, CodeOf(code), code);
}

class LocalMappableFile final : public MappableFile {
 public:
  // Takes over `file`, which the destructor closes. The watch starts here, so it covers reads made
  // before Map as well as work on the view; the mapping itself waits for Map.
  LocalMappableFile(std::string path, native::Handle file)
      : m_path(std::move(path)),
        m_file(file),
        m_mapping(native::InvalidHandle()),
        m_watch(native::WatchWrites(file)) {}
  ~LocalMappableFile() override {
    // Taken down in reverse: the view rests on the mapping, and the mapping and the watch were
    // made from the file, so the file closes last.
    if (m_view) native::UnmapView(m_view, m_length);
    if (m_mapping != native::InvalidHandle()) native::CloseMapping(m_mapping);
    native::CloseWatch(m_watch);
    native::CloseFile(m_file);
  }
  LocalMappableFile(const LocalMappableFile&) = delete;
  LocalMappableFile& operator=(const LocalMappableFile&) = delete;

  bool Size(std::uint64_t* size, FileError* error) override {
    if (native::FileSize(m_file, size)) return true;
    return FailLast(m_path, error);
  }

  std::uint32_t Granularity() const override { return native::AllocationGranularity(); }

  bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t capacity, std::size_t* got,
              FileError* error) override {
    if (native::ReadAt(m_file, offset, buffer, capacity, got)) return true;
    return FailLast(m_path, error);
  }

  bool Identify(FileIdentity* identity, FileError* error) override {
    if (native::IdentifyOpen(m_file, identity)) return true;
    return FailLast(m_path, error);
  }

  bool WrittenByOthers() override {
    // Once true it stays true, and the watch is not asked again.
    m_written = m_written || native::WatchSawWrites(m_watch);
    return m_written;
  }

  unsigned char* Map(std::uint32_t length, FileError* error) override {
    // A second call gives the first view back, even for another `length`. With no view yet, length
    // 0 gives null and leaves `error` unfilled.
    if (m_view || length == 0) return m_view;
    if (!native::CreateMapping(m_file, &m_mapping)) {
      // Keeps the destructor from closing a mapping that was never made, whatever the failed call
      // left here.
      m_mapping = native::InvalidHandle();
      return Failed(error);
    }
    m_view = native::MapView(m_file, m_mapping, length);
    if (!m_view) return Failed(error);
    m_length = length;
    return m_view;
  }

 private:
  unsigned char* Failed(FileError* error) {
    FailLast(m_path, error);
    return nullptr;
  }

  std::string m_path;
  native::Handle m_file;
  native::Handle m_mapping;
  native::Handle m_watch;  // sees writes by others, where they can write it
  bool m_written = false;
  unsigned char* m_view = nullptr;
  std::uint32_t m_length = 0;
};

}  // namespace

std::unique_ptr<MappableFile> LocalFileSystem::OpenForMapping(const std::string& path,
                                                              FileError* error) {
  native::Handle file = native::InvalidHandle();
  // A working copy no name leads to is reached through a link of our own.
  const std::string reach = Reach(path);
  // The paths differ when Reach gave a link of this process, the one kind OpenExclusive may
  // follow. Errors name `path`, which the caller knows.
  if (!native::OpenExclusive(reach, reach != path, &file)) {
    FailLast(path, error);
    return nullptr;
  }
  return std::make_unique<LocalMappableFile>(path, file);
}

}  // namespace zarvel
