#pragma once

// A FileSystem that passes every call on to another one: the base of the
// layers that watch or change a few calls and leave the rest alone.

#include "file_system.h"

namespace zarvel {

class ForwardingFileSystem : public FileSystem {
 public:
  explicit ForwardingFileSystem(FileSystem& inner) : m_inner(inner) {}

  bool GetSize(const std::string& path, std::uint64_t* size, FileError* error) override {
    return m_inner.GetSize(path, size, error);
  }
  bool Identify(const std::string& path, FileIdentity* identity, FileError* error) override {
    return m_inner.Identify(path, identity, error);
  }
  bool ResolveLinks(const std::string& path, std::string* real, FileError* error) override {
    return m_inner.ResolveLinks(path, real, error);
  }
  bool CheckNameFits(const std::string& path, FileError* error) override {
    return m_inner.CheckNameFits(path, error);
  }
  std::unique_ptr<InputFile> OpenForReading(const std::string& path, FileError* error) override {
    return m_inner.OpenForReading(path, error);
  }
  std::unique_ptr<MappableFile> OpenForMapping(const std::string& path, FileError* error) override {
    return m_inner.OpenForMapping(path, error);
  }
  std::unique_ptr<OutputFile> CreateFresh(const std::string& base, Durability durability,
                                          std::string* name, FileError* error) override {
    return m_inner.CreateFresh(base, durability, name, error);
  }
  bool CheckReplaceable(const std::string& path, const FileIdentity& expected,
                        FileError* error) override {
    return m_inner.CheckReplaceable(path, expected, error);
  }
  bool Replace(const std::string& target, const std::string& replacement,
               const FileIdentity& expected, FileError* error) override {
    return m_inner.Replace(target, replacement, expected, error);
  }
  bool MoveInto(const std::string& from, const std::string& to, FileError* error) override {
    return m_inner.MoveInto(from, to, error);
  }
  bool AddName(const std::string& path, const FileIdentity& expected, const std::string& name,
               FileError* error) override {
    return m_inner.AddName(path, expected, name, error);
  }
  bool MoveToFreeName(const std::string& from, const std::string& to, FileError* error) override {
    return m_inner.MoveToFreeName(from, to, error);
  }
  std::unique_ptr<OutputFile> CreateAt(const std::string& name, FileError* error) override {
    return m_inner.CreateAt(name, error);
  }
  bool Remove(const std::string& path) override { return m_inner.Remove(path); }
  void ClaimUntilEnd(const std::string& path, const FileIdentity& expected) override {
    m_inner.ClaimUntilEnd(path, expected);
  }
  void Release(const std::string& path) override { m_inner.Release(path); }
  bool RemoveIfSame(const std::string& path, const FileIdentity& expected) override {
    return m_inner.RemoveIfSame(path, expected);
  }
  bool TakeMetadata(const std::string& from, const std::string& to, FileError* error) override {
    return m_inner.TakeMetadata(from, to, error);
  }
  bool GiveUsualMode(const std::string& path, FileError* error) override {
    return m_inner.GiveUsualMode(path, error);
  }
  std::vector<Recovery> RemoveLeftovers(const std::string& base) override {
    return m_inner.RemoveLeftovers(base);
  }

 protected:
  // An override that wants the plain behaviour calls through this: calling the same method on
  // itself would recurse without end.
  FileSystem& Inner() { return m_inner; }

 private:
  // Borrowed, not owned: the wrapped system must outlive this object.
  FileSystem& m_inner;
};

}  // namespace zarvel
