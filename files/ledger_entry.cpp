#include "ledger_entry.h"

#include <charconv>
#include <utility>

namespace zarvel {
namespace {

// The length goes before the path so that spaces and newlines in it need no escaping: device 8,
// index 42 and "/tmp/a" give " 8 42 6 /tmp/a".
void AppendFile(std::string* line, std::uint64_t device, std::uint64_t index,
                const std::string& path) {
  *line += ' ' + std::to_string(device) + ' ' + std::to_string(index) + ' ' +
           std::to_string(path.size()) + ' ' + path;
}

bool TakeSpace(std::string_view* text) {
  if (text->empty() || (*text)[0] != ' ') return false;
  text->remove_prefix(1);
  return true;
}

// Reads "<number> " from the front of `text`.
bool TakeNumber(std::string_view* text, std::uint64_t* number) {
  const char* end = text->data() + text->size();
  const auto [next, code] = std::from_chars(text->data(), end, *number);
  // Also refuses a number too large for 64 bits.
  if (code != std::errc()) return false;
  text->remove_prefix(static_cast<std::size_t>(next - text->data()));
  return TakeSpace(text);
}

// Reads "<device> <index> <length> <path>" from the front of `text`.
bool TakeFile(std::string_view* text, std::uint64_t* device, std::uint64_t* index,
              std::string* path) {
  std::uint64_t length = 0;
  // Without the check against what is left, substr would quietly shorten a path that was cut off.
  if (!TakeNumber(text, device) || !TakeNumber(text, index) || !TakeNumber(text, &length) ||
      length == 0 || length > text->size()) {
    return false;
  }
  path->assign(text->substr(0, length));
  text->remove_prefix(length);
  return true;
}

// Reads "<birth time>[/<generation>] " from the front of `text`.
bool TakeBorn(std::string_view* text, LedgerEntry* entry) {
  const char* end = text->data() + text->size();
  std::from_chars_result read = std::from_chars(text->data(), end, entry->born);
  if (read.ec != std::errc()) return false;
  entry->generation = 0;
  if (read.ptr != end && *read.ptr == '/') {
    read = std::from_chars(read.ptr + 1, end, entry->generation);
    if (read.ec != std::errc()) return false;
  }
  text->remove_prefix(static_cast<std::size_t>(read.ptr - text->data()));
  return TakeSpace(text);
}

bool TakeEntry(std::string_view* text, LedgerEntry* entry) {
  if (text->empty()) return false;
  entry->kind = static_cast<LedgerEntry::Kind>((*text)[0]);
  text->remove_prefix(1);
  const bool twoFiles = entry->NamesProgram();
  if (entry->kind != LedgerEntry::Kind::kFresh && entry->kind != LedgerEntry::Kind::kKept &&
      !twoFiles) {
    return false;
  }
  if (!TakeSpace(text) || !TakeBorn(text, entry) ||
      !TakeFile(text, &entry->device, &entry->index, &entry->path)) {
    return false;
  }
  if (twoFiles && (!TakeSpace(text) ||
                   !TakeFile(text, &entry->programDevice, &entry->programIndex, &entry->program))) {
    return false;
  }
  // A fresh file's folder is there only when it was noted.
  const bool freshWithFolder =
      entry->kind == LedgerEntry::Kind::kFresh && !text->empty() && (*text)[0] == ' ';
  entry->folderDevice = entry->folderIndex = 0;
  if (entry->kind == LedgerEntry::Kind::kCopyBack || freshWithFolder) {
    if (!TakeSpace(text)) return false;
    std::uint64_t device = 0;
    if (!TakeNumber(text, &device)) return false;
    // The last number ends at the line end, not at a blank.
    const char* end = text->data() + text->size();
    const auto [next, code] = std::from_chars(text->data(), end, entry->folderIndex);
    if (code != std::errc()) return false;
    text->remove_prefix(static_cast<std::size_t>(next - text->data()));
    entry->folderDevice = device;
  }
  if (text->empty() || (*text)[0] != '\n') return false;
  text->remove_prefix(1);
  return true;
}

}  // namespace

std::string FormatLedgerEntry(const LedgerEntry& entry) {
  std::string line(1, static_cast<char>(entry.kind));
  line += ' ' + std::to_string(entry.born);
  if (entry.generation != 0) line += '/' + std::to_string(entry.generation);
  AppendFile(&line, entry.device, entry.index, entry.path);
  if (entry.NamesProgram()) {
    AppendFile(&line, entry.programDevice, entry.programIndex, entry.program);
  }
  const bool folderNoted = entry.folderDevice != 0 || entry.folderIndex != 0;
  if (entry.kind == LedgerEntry::Kind::kCopyBack ||
      (entry.kind == LedgerEntry::Kind::kFresh && folderNoted)) {
    line += ' ' + std::to_string(entry.folderDevice) + ' ' + std::to_string(entry.folderIndex);
  }
  return line + '\n';
}

std::vector<LedgerEntry> ParseLedger(std::string_view text) {
  std::vector<LedgerEntry> entries;
  // Reused for every line. The program fields are set only for kinds where NamesProgram() holds,
  // so read them only then.
  LedgerEntry entry;
  while (TakeEntry(&text, &entry)) entries.push_back(std::move(entry));
  return entries;
}

LedgerEntry SecondNameEntry(std::uint64_t device, std::uint64_t index, std::string path,
                            std::string program) {
  LedgerEntry entry;
  entry.kind = LedgerEntry::Kind::kSecondName;
  entry.device = entry.programDevice = device;
  entry.index = entry.programIndex = index;
  entry.path = std::move(path);
  entry.program = std::move(program);
  return entry;
}

}  // namespace zarvel
