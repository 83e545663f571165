/*
 * Files are shared nodes under names in a map: two names can lead to one node, and renaming or
 * removing touches the map while the node lives on for whoever still has it open. Readers and
 * mappings come from Open, which counts them in `openers`, and give that count back when
 * destroyed; output streams append straight to the node. One counter stamps each new node and each
 * Write. Calls that take an expected identity work out the present one with IdentityOf and refuse
 * when the two do not match. The streams call back into the file system to identify themselves, so
 * it must outlive such calls.
 */
#include "memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace zarvel::test {
namespace {

using Node = MemoryFileSystem::Node;

// Reads a node as it is now; gives up its hold when destroyed.
class MemoryInput final : public InputFile {
 public:
  // Does not raise `openers`: Open has done so already, and the destructor lowers it again. Each
  // successful Open must therefore end in exactly one such object, or the count drifts.
  MemoryInput(std::shared_ptr<Node> node, std::function<FileIdentity(const Node&)> identify)
      : m_node(std::move(node)), m_identify(std::move(identify)) {}
  ~MemoryInput() override { --m_node->openers; }
  bool Read(unsigned char* buffer, std::size_t capacity, std::size_t* got, FileError*) override {
    // The position is cut to the size first, since the node may have been truncated below it and
    // the unsigned difference would wrap. With 10 bytes, position 8 and capacity 4, `left` is 2
    // and two bytes are given; the next read gives 0, which is the end.
    const std::size_t left = m_node->bytes.size() - std::min(m_pos, m_node->bytes.size());
    *got = std::min(capacity, left);
    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
    if (*got) std::memcpy(buffer, m_node->bytes.data() + m_pos, *got);
    m_pos += *got;
    return true;
  }
  bool Identify(FileIdentity* identity, FileError*) override {
    *identity = m_identify(*m_node);
    return true;
  }

 private:
  std::shared_ptr<Node> m_node;
  std::function<FileIdentity(const Node&)> m_identify;
  std::size_t m_pos = 0;
};

// A view of the node's own bytes, not of a copy. It counts as an opener in the same way as
// MemoryInput.
class MemoryMapping final : public MappableFile {
 public:
  MemoryMapping(std::shared_ptr<Node> node, std::function<FileIdentity(const Node&)> identify)
      : m_node(std::move(node)), m_identify(std::move(identify)) {}
  ~MemoryMapping() override { --m_node->openers; }
  bool Size(std::uint64_t* size, FileError*) override {
    *size = m_node->bytes.size();
    return true;
  }
  std::uint32_t Granularity() const override { return 65536; }
  // What is changed through this pointer shows at once in Get and in other readers of the node.
  // The pointer lasts only until the vector reallocates, as an appending Write can make it do.
  unsigned char* Map(std::uint32_t length, FileError*) override {
    return length <= m_node->bytes.size() ? m_node->bytes.data() : nullptr;
  }
  bool ReadAt(std::uint64_t offset, unsigned char* buffer, std::size_t capacity, std::size_t* got,
              FileError*) override {
    const std::size_t size = m_node->bytes.size();
    // The clamp is done in 64 bits before narrowing, so a huge offset becomes the file's size
    // instead of wrapping where size_t is smaller. Offset 100 in a 30-byte file gives `from` 30
    // and reads 0 bytes.
    const std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(offset, size));
    *got = std::min(capacity, size - from);
    if (*got) std::memcpy(buffer, m_node->bytes.data() + from, *got);
    return true;
  }
  bool Identify(FileIdentity* identity, FileError*) override {
    *identity = m_identify(*m_node);
    return true;
  }
  // Only the tests write to these files, never while one is mapped.
  bool WrittenByOthers() override { return false; }

 private:
  std::shared_ptr<Node> m_node;
  std::function<FileIdentity(const Node&)> m_identify;
};

// Writes are visible under the file's name at once, before any Commit. It leaves `openers` alone,
// which counts readers and mappings.
class MemoryOutput final : public OutputFile {
 public:
  MemoryOutput(std::shared_ptr<Node> node, std::function<FileIdentity(const Node&)> identify,
               std::int64_t* clock)
      : m_node(std::move(node)), m_identify(std::move(identify)), m_clock(clock) {}
  bool Write(const unsigned char* data, std::size_t size, FileError*) override {
    m_node->bytes.insert(m_node->bytes.end(), data, data + size);
    // The counter belongs to the file system and is shared by all its files, so a later write gets
    // a higher stamp whichever file it goes to.
    m_node->modified = ++*m_clock;
    return true;
  }
  bool Truncate(std::uint64_t size, FileError*) override {
    // Can shorten but not lengthen: a size beyond the end leaves the bytes as they are. The next
    // Write goes on from the new end.
    m_node->bytes.resize(std::min<std::uint64_t>(size, m_node->bytes.size()));
    return true;
  }
  bool Commit(FileIdentity* identity, FileError*) override {
    // There is nothing to flush, so this only reports the identity, with the size and stamp the
    // writes so far have led to. A caller with no use for it passes null.
    if (identity) *identity = m_identify(*m_node);
    return true;
  }

 private:
  std::shared_ptr<Node> m_node;
  std::function<FileIdentity(const Node&)> m_identify;
  std::int64_t* m_clock;
};

}  // namespace

void MemoryFileSystem::Put(const std::string& path, const std::string& bytes) {
  // A new node rather than new bytes in the old one: other names and open readers of the old node
  // keep the old content, and the path gets a new index and is no longer held.
  auto node = NewNode();
  node->bytes.assign(bytes.begin(), bytes.end());
  m_files[path] = node;
}

std::string MemoryFileSystem::Get(const std::string& path) const {
  const auto it = m_files.find(path);
  if (it == m_files.end()) return "(missing)";
  return std::string(it->second->bytes.begin(), it->second->bytes.end());
}

std::vector<std::string> MemoryFileSystem::Names() const {
  std::vector<std::string> names;
  // The map is ordered, so the names come out sorted whatever order the files were made in.
  for (const auto& entry : m_files) names.push_back(entry.first);
  return names;
}

// Indexes count up and are not reused, so a file made under a removed file's name can be told from
// the earlier one.
std::shared_ptr<Node> MemoryFileSystem::NewNode() {
  auto node = std::make_shared<Node>();
  node->index = m_nextIndex++;
  node->modified = ++m_clock;
  return node;
}

std::shared_ptr<Node> MemoryFileSystem::Find(const std::string& path, FileError* error) const {
  const auto it = m_files.find(path);
  if (it != m_files.end()) return it->second;
  FailWith(error, path, FileError::Code::kSystem, ENOENT);
  return nullptr;
}

// Links are counted afresh by looking for names that lead to this very node, so no stored count
// has to follow each change of the map. After AddName gives a lone file a second name the result
// is 2; for a node still open whose last name was removed it is 0.
FileIdentity MemoryFileSystem::IdentityOf(const Node& node) const {
  FileIdentity identity;
  identity.device = 1;
  identity.index = node.index;
  identity.size = node.bytes.size();
  identity.modified = node.modified;
  identity.links = static_cast<std::uint32_t>(std::count_if(
      m_files.begin(), m_files.end(), [&node](const auto& e) { return e.second.get() == &node; }));
  return identity;
}

bool MemoryFileSystem::Identify(const std::string& path, FileIdentity* identity, FileError* error) {
  const auto node = Find(path, error);
  if (node) *identity = IdentityOf(*node);
  return node != nullptr;
}

bool MemoryFileSystem::ResolveLinks(const std::string& path, std::string* real, FileError*) {
  *real = path;
  return true;
}

bool MemoryFileSystem::CheckNameFits(const std::string&, FileError*) {
  return true;
}

// The opener is counted last, after both refusals, so a failed open leaves nothing to undo. For a
// held file *node is set although the result is false: callers must go by the result.
bool MemoryFileSystem::Open(const std::string& path, std::shared_ptr<Node>* node,
                            FileError* error) {
  *node = Find(path, error);
  if (!*node) return false;
  if ((*node)->held) return FailWith(error, path, FileError::Code::kInUse);
  ++(*node)->openers;
  return true;
}

std::unique_ptr<InputFile> MemoryFileSystem::OpenForReading(const std::string& path,
                                                            FileError* error) {
  std::shared_ptr<Node> node;
  if (!Open(path, &node, error)) return nullptr;
  // Logged only once the open has succeeded, so refused opens leave no trace in the log.
  log.push_back("read " + path);
  return std::make_unique<MemoryInput>(node, [this](const Node& n) { return IdentityOf(n); });
}

std::unique_ptr<MappableFile> MemoryFileSystem::OpenForMapping(const std::string& path,
                                                               FileError* error) {
  std::shared_ptr<Node> node;
  if (!Open(path, &node, error)) return nullptr;
  log.push_back("map " + path);
  return std::make_unique<MemoryMapping>(node, [this](const Node& n) { return IdentityOf(n); });
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateFresh(const std::string& base, Durability,
                                                          std::string* name, FileError*) {
  char unique[16];
  // The counter gives 000001, 000002 and so on, which makes names predictable for a test. Six
  // digits is a minimum width; the longest int takes 11 characters and still fits the buffer.
  std::snprintf(unique, sizeof unique, "%06d", ++m_fresh);
  *name = base + kFreshSuffix + unique;
  auto node = NewNode();
  m_files[*name] = node;
  // The node is noted along with the name so that RemoveLeftovers can tell this file from another
  // one put under the same name later.
  m_made[*name] = node;
  log.push_back("create " + *name);
  return std::make_unique<MemoryOutput>(
      node, [this](const Node& n) { return IdentityOf(n); }, &m_clock);
}

bool MemoryFileSystem::CheckReplaceable(const std::string& path, const FileIdentity& expected,
                                        FileError* error) {
  const auto node = Find(path, error);
  if (!node) return false;
  // A held file is reported as in use before its identity is looked at, so that error wins when
  // both apply.
  if (node->held) return FailWith(error, path, FileError::Code::kInUse);
  return IdentityOf(*node) == expected || FailChanged(error, path);
}

bool MemoryFileSystem::Replace(const std::string& target, const std::string& replacement,
                               const FileIdentity& expected, FileError* error) {
  if (!CheckReplaceable(target, expected, error)) {
    // A refused replacement is removed as well, so the caller has no temporary file to clean up;
    // the log then shows a "remove" and no "replace".
    Remove(replacement);
    return false;
  }
  log.push_back("replace " + target + " by " + replacement);
  const auto old = m_files.at(target);
  if (IdentityOf(*old).links > 1) {  // its other names keep it: the content goes into it
    // The node stays and only its bytes change. If A and B share a node and A is replaced by T,
    // both then show T's bytes, the index is the old one and the name T is gone.
    old->bytes = m_files.at(replacement)->bytes;
    old->modified = ++m_clock;
    m_files.erase(replacement);
    return true;
  }
  // With a single name, the target takes over the replacement's node and with it its index.
  // Readers still open on the old node go on reading the old bytes.
  m_files[target] = m_files.at(replacement);
  m_files.erase(replacement);
  return true;
}

bool MemoryFileSystem::MoveInto(const std::string& from, const std::string& to, FileError* error) {
  const auto node = Find(from, error);
  if (!node) return false;
  log.push_back("move " + from + " -> " + to);
  // Whatever `to` named is replaced without a check; MoveToFreeName is the variant that refuses.
  // The node itself moves, so index and stamp stay the same.
  m_files[to] = node;
  m_files.erase(from);
  return true;
}

bool MemoryFileSystem::AddName(const std::string& path, const FileIdentity& expected,
                               const std::string& name, FileError* error) {
  const auto node = Find(path, error);
  if (!node) return false;
  // The identity is checked before the new name, so a changed file is reported as such even when
  // `name` is taken too.
  if (IdentityOf(*node) != expected) return FailChanged(error, path);
  if (Exists(name)) return FailWith(error, name, FileError::Code::kTaken);
  log.push_back("link " + path + " as " + name);
  m_files[name] = node;
  return true;
}

std::unique_ptr<OutputFile> MemoryFileSystem::CreateAt(const std::string& name, FileError* error) {
  if (Exists(name)) {
    FailWith(error, name, FileError::Code::kTaken);
    return nullptr;
  }
  auto node = NewNode();
  // Not noted in `m_made`, so unlike a file from CreateFresh it is never swept by RemoveLeftovers.
  m_files[name] = node;
  log.push_back("create " + name);
  return std::make_unique<MemoryOutput>(
      node, [this](const Node& n) { return IdentityOf(n); }, &m_clock);
}

bool MemoryFileSystem::MoveToFreeName(const std::string& from, const std::string& to,
                                      FileError* error) {
  if (Exists(to)) return FailWith(error, to, FileError::Code::kTaken);
  return MoveInto(from, to, error);
}

bool MemoryFileSystem::Remove(const std::string& path) {
  if (!Exists(path)) return false;
  log.push_back("remove " + path);
  m_files.erase(path);
  return true;
}

bool MemoryFileSystem::RemoveIfSame(const std::string& path, const FileIdentity& expected) {
  FileIdentity now;
  // The order matters: `now` is filled only when Identify succeeds, and Remove, which also writes
  // the log, runs only for the same file.
  return Identify(path, &now, nullptr) && IsSameFile(now, expected) && Remove(path);
}

bool MemoryFileSystem::TakeMetadata(const std::string& from, const std::string& to,
                                    FileError* error) {
  // A node has no metadata to copy, so this only demands that both files exist; a missing `from`
  // is reported first.
  return Find(from, error) && Find(to, error);
}

// What this file system made and nobody holds, while the name is still
// that very file: a name alone proves nothing.
std::vector<Recovery> MemoryFileSystem::RemoveLeftovers(const std::string& /*base*/) {
  for (const auto& [name, node] : m_made) {
    const auto named = m_files.find(name);
    // Three conditions: the name still exists, still leads to the noted node, and no reader or
    // mapping has it open. A file that Put placed under the same name has another node and stays.
    if (named != m_files.end() && named->second == node && node->openers == 0) {
      log.push_back("remove " + name);
      m_files.erase(named);
    }
  }
  // The notes go even for files that were skipped, so a later call does not come back to one that
  // was open this time.
  m_made.clear();
  return {};
}

}  // namespace zarvel::test
