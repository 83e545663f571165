/*
 * Holds the diff that StreamDiff writes to the reference model: a diff is right when applying it
 * to the original program gives exactly the bytes of the model's conversion.
 * CheckDiffAppliesToConversion calls CheckOne for each form, with and without the tool parameter.
 * CheckOne gets its diff through Diff, which feeds StreamDiff from memory by way of OpenInPieces
 * and collects the output in a string. The first difference ends a CheckOne, and its text goes
 * back to the caller.
 */
#include "diff_check.h"

#include <algorithm>
#include <cstring>

#include "diff_applier.h"
#include "engine_model_check.h"
#include "program_diff.h"
#include "reference_model.h"
#include "test_support.h"

namespace zarvel::test {
namespace {

// Each call of the returned function starts a new reading at byte 0 and adds one to *opened. The
// sizes are copied but the program is only viewed, so its bytes and `opened` must outlive the
// readers. `pieces` must not be empty. With pieces {3, 1}, a 6-byte program and room for 10, the
// reads give 3, 1, 2 and then 0 bytes.
OpenProgramFn OpenInPieces(std::string_view program, const std::vector<std::size_t>& pieces,
                           int* opened) {
  return [program, pieces, opened]() -> ReadFn {
    ++*opened;
    return [program, pieces, pos = std::size_t{0}, turn = std::size_t{0}](
               unsigned char* buffer, std::size_t capacity, std::size_t* got) mutable {
      // A piece size of 0 counts as 1; otherwise a read could give no bytes before the program is
      // used up and look like its end.
      std::size_t n =
          std::min({capacity, program.size() - pos, std::max<std::size_t>(pieces[turn], 1)});
      turn = (turn + 1) % pieces.size();
      // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
      if (n > 0) std::memcpy(buffer, program.data() + pos, n);
      pos += n;
      *got = n;
      return true;
    };
  };
}

bool Diff(std::string_view program, const std::vector<std::size_t>& pieces, std::size_t blockSize,
          bool removeToolParam, LiftForm form, std::string* diff, ProgramDiff* result,
          int* opened) {
  DiffOptions options;
  options.removeToolParam = removeToolParam;
  options.form = form;
  options.blockSize = blockSize;
  options.oldLabel = "a";
  options.newLabel = "b";
  return StreamDiff(
      OpenInPieces(program, pieces, opened),
      [diff](const unsigned char* data, std::size_t size) {
        diff->append(reinterpret_cast<const char*>(data), size);
        return true;
      },
      options, result);
}

std::string CheckOne(const std::string& program, const std::vector<std::size_t>& pieces,
                     std::size_t blockSize, bool removeToolParam, LiftForm form) {
  const std::string what =
      std::string(removeToolParam ? "StreamDiff" : "StreamDiff, tool parameter kept") + ", form " +
      std::to_string(static_cast<int>(form));
  const model::Analysis analysis = model::Analyse(program);
  const model::Conversion expected =
      model::Convert(program, analysis, removeToolParam, "P", {}, form);
  std::string diff;
  ProgramDiff result;
  int opened = 0;
  if (!Diff(program, pieces, blockSize, removeToolParam, form, &diff, &result, &opened)) {
    return what + ": failed\n";
  }
  if (result.Changed() != expected.written) return what + ": changed differs\n";
  // The size is expected once, even where the program was opened more than once.
  if (result.bytesRead != program.size()) return what + ": bytes read differ\n";
  if (!expected.written) {
    if (!diff.empty()) return what + ": a diff for no change: " + Printable(diff) + "\n";
    // One reading has to be enough to find that nothing changes.
    if (opened != 1) return what + ": read an unchanged program more than once\n";
    return {};
  }
  std::string applied, error;
  if (!ApplyUnifiedDiff(program, diff, &applied, &error)) {
    return what + ": the diff does not apply (" + error + "):\n" + Printable(diff) + "\n";
  }
  const std::string& converted = expected.compacted;
  if (applied != converted) {
    return what + ": the patched program differs\n  patched:   " + Printable(applied) +
           "\n  converted: " + Printable(converted) + "\n  diff: " + Printable(diff) + "\n";
  }
  return {};
}

}  // namespace

std::string CheckDiffAppliesToConversion(std::string_view programView,
                                         const std::vector<std::size_t>& pieces,
                                         std::size_t blockSize) {
  const std::string program(programView);
  std::string differences;
  for (const LiftForm form : {LiftForm::kApostrophe, OtherFormFor(program)}) {
    differences += CheckOne(program, pieces, blockSize, true, form) +
                   CheckOne(program, pieces, blockSize, false, form);
  }
  return differences;
}

std::string DiffOf(std::string_view program, bool removeToolParam) {
  std::string diff;
  ProgramDiff result;
  int opened = 0;
  // The piece is one byte longer than the program, so only the reader's capacity limits a read,
  // and an empty program still has a piece size above 0.
  return Diff(program, {program.size() + 1}, 1 << 20, removeToolParam, LiftForm::kApostrophe, &diff,
              &result, &opened)
             ? diff
             : std::string();
}

}  // namespace zarvel::test
