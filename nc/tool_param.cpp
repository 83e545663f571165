#include "tool_param.h"

#include <cstring>

#include "compaction.h"

namespace zarvel {
namespace {

// The length of the line end at `p`: 2 for CR LF, 1 for a lone LF or CR, 0
// for anything else or the end of the data.
BytePos LineEndLength(const CMappedFile& file, BytePos p) {
  const unsigned char* data = file.Data();
  const BytePos length = file.Length();
  if (p >= length) return 0;
  if (data[p] == '\r') return (p + 1 < length && data[p + 1] == '\n') ? 2 : 1;
  return data[p] == '\n' ? 1 : 0;
}

}  // namespace

bool MarkToolParam(CMappedFile& file) {
  file.SetPattern("T0 (");
  const BytePos s = file.Find(0);
  file.SetPattern(")");
  const BytePos e = file.Find(s);
  if (s == kNotFound || e == kNotFound) return false;
  const BytePos end = e + 1 + LineEndLength(file, e + 1);
  std::memset(file.MutableData() + s, kMarkByte, end - s);
  return true;
}

}  // namespace zarvel
