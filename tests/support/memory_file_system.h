#pragma once

// A FileSystem in memory for the jobs' tests: files are byte vectors under
// names, a second name shares the bytes, and every call that reads, makes,
// renames or removes a file is recorded in `log`, so a test can say what a
// job did to the disk, step by step.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file_system.h"

namespace zarvel::test {

class MemoryFileSystem final : public FileSystem {
 public:
  struct Node {
    std::vector<unsigned char> bytes;
    std::uint64_t index = 0;
    std::int64_t modified = 0;
    int openers = 0;    // readers and mappers that hold it now
    bool held = false;  // another program holds it open
  };

  // Puts a file of `bytes` at `path`, replacing what was there.
  void Put(const std::string& path, const std::string& bytes);
  // The bytes at `path`; "(missing)" when there is no such file.
  std::string Get(const std::string& path) const;
  bool Exists(const std::string& path) const { return m_files.count(path) != 0; }
  std::vector<std::string> Names() const;
  // Another program opens `path` and holds it: every open is refused.
  void Hold(const std::string& path) { m_files.at(path)->held = true; }

  // "read P", "map P", "create P", "move A -> B", "replace T by R",
  // "link P as N", "remove P", in the order they happened.
  std::vector<std::string> log;

  bool Identify(const std::string& path, FileIdentity* identity, FileError* error) override;
  bool ResolveLinks(const std::string& path, std::string* real, FileError* error) override;
  bool CheckNameFits(const std::string& path, FileError* error) override;
  std::unique_ptr<InputFile> OpenForReading(const std::string& path, FileError* error) override;
  std::unique_ptr<MappableFile> OpenForMapping(const std::string& path, FileError* error) override;
  std::unique_ptr<OutputFile> CreateFresh(const std::string& base, Durability durability,
                                          std::string* name, FileError* error) override;
  bool CheckReplaceable(const std::string& path, const FileIdentity& expected,
                        FileError* error) override;
  bool Replace(const std::string& target, const std::string& replacement,
               const FileIdentity& expected, FileError* error) override;
  bool MoveInto(const std::string& from, const std::string& to, FileError* error) override;
  bool AddName(const std::string& path, const FileIdentity& expected, const std::string& name,
               FileError* error) override;
  bool MoveToFreeName(const std::string& from, const std::string& to, FileError* error) override;
  std::unique_ptr<OutputFile> CreateAt(const std::string& name, FileError* error) override;
  // Nothing here ends abruptly: there is nothing to note.
  void ClaimUntilEnd(const std::string&, const FileIdentity&) override {}
  void Release(const std::string&) override {}
  bool Remove(const std::string& path) override;
  bool RemoveIfSame(const std::string& path, const FileIdentity& expected) override;
  bool TakeMetadata(const std::string& from, const std::string& to, FileError* error) override;
  bool GiveUsualMode(const std::string&, FileError*) override { return true; }  // no modes here
  std::vector<Recovery> RemoveLeftovers(const std::string& base) override;

 private:
  std::shared_ptr<Node> Find(const std::string& path, FileError* error) const;
  FileIdentity IdentityOf(const Node& node) const;
  bool Open(const std::string& path, std::shared_ptr<Node>* node, FileError* error);
  std::shared_ptr<Node> NewNode();

  std::map<std::string, std::shared_ptr<Node>> m_files;
  std::uint64_t m_nextIndex = 1;
  std::int64_t m_clock = 1;
  int m_fresh = 0;
  // What CreateFresh made, as a ledger notes it: only these are swept.
  std::map<std::string, std::shared_ptr<Node>> m_made;
};

}  // namespace zarvel::test
