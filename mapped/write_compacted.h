#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_position.h"
#include "file_system.h"
#include "lift_form.h"
#include "stream_compactor.h"

namespace zarvel {

// A lift at `pos` in the marked data whose place in the output is wanted:
// kept as it is, or marked. `shift` as marking leaves it: the lifts marked
// before it and the line ends of a marked tool-parameter run before it.
struct NotedLift {
  BytePos pos = 0;
  bool kept = false;
  LiftShift shift;
};

// Writes `data` to `out` without its mark bytes; every other byte, zero bytes
// included, goes out as it stands.
bool WriteCompacted(const unsigned char* data, std::size_t size, OutputFile& out, FileError* error);

// Writes the first `size` bytes of the mapped file `file` (named `path`)
// without its mark bytes to `out`, read through the file and not its view,
// so that another program that cuts it meanwhile makes a short read, never a
// fault. Should another program write to it, cut it or grow it from the
// moment it was opened to the last byte read, the error says so (kCut or
// kChangedWhileRead, naming `path`): what was written is then not the file.
//
// `lifts`, ascending, are where the removed lifts stand in the marked data
// (an apostrophe and mark bytes, or mark bytes alone where a removed
// tool-parameter run took them): each goes out in `form`. Only a form other
// than the apostrophe needs them. `noted` (ascending by position), when
// given, takes in the line ends the form puts in or leaves out before each.
bool WriteCompactedFrom(MappableFile& file, std::uint64_t size, const std::string& path,
                        OutputFile& out, FileError* error, LiftForm form = LiftForm::kApostrophe,
                        const std::vector<BytePos>& lifts = {},
                        std::vector<NotedLift>* noted = nullptr);

}  // namespace zarvel
