#pragma once

// Runs one NC program through the real engine (working copy, mapping,
// analysis, marking of the lifts a default conversion removes: all but the
// risky ones, compacted atomic write) and holds every result against
// the reference model. Shared by the tests and the fuzzer.

#include <string>
#include <string_view>

#include "lift_form.h"

namespace zarvel::test {

// The form, other than the apostrophe, that the model checks hold the
// engine to for `program` besides the apostrophe: drawn from its bytes, so
// that a set of programs covers every form and a failure replays.
LiftForm OtherFormFor(std::string_view program);

// Works in `dir` on "program.nc" and its working copy "program.nc.temp"; the
// lifts are written in the apostrophe form and in OtherFormFor(program).
// Returns a description of every difference, empty when there is none.
std::string CompareEngineWithModel(const std::string& dir, std::string_view program);

// Bytes as printable text, escaping the rest, cut after `limit` bytes.
std::string Printable(std::string_view bytes, std::size_t limit = 160);

}  // namespace zarvel::test
