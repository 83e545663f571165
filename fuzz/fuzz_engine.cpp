// libFuzzer target: every input is an NC program that goes through the real
// engine (working copy, mapping, analysis, marking, compacted atomic write)
// and through the reference model; any difference aborts, and so does any
// report of the sanitizers built in.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine_model_check.h"
#include "test_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zarvel::test::TempDir dir(zarvel::test::TempDir::kMemory);  // once per process
  const std::string_view program(reinterpret_cast<const char*>(data), size);
  const std::string diff = zarvel::test::CompareEngineWithModel(dir.Path(), program);
  if (!diff.empty()) {
    std::fprintf(stderr, "engine and model differ on %s:\n%s",
                 zarvel::test::Printable(program).c_str(), diff.c_str());
    std::abort();
  }
  return 0;
}
