// Browse and convert on the Windows file layer: a program changed between
// the two is not written.

#include "file_checks.h"
#include "file_error_text.h"
#include "handle.h"
#include "nc_pipeline.h"
#include "win32_text.h"
#include "working_copy_name.h"
#include "zarvel_texts.h"

namespace zarvel::wine_test {

// Browses a program, rewrites its file and then converts from the browse result, which is out of
// date by then. The text has two lifts that browse must count, so the later refusal cannot be put
// down to a program with nothing to convert.
void CheckChangedBetweenBrowseAndConvert(FileCheckContext& ctx) {
  ctx.log.Step("a program changed between browse and convert is not written");
  const std::string folder = ctx.Folder("browse-convert");
  const std::string path = folder + "part.nc";
  const std::string program =
      "%\r\nG90G54G00X0.Y0.S8000M03\r\nG00Z50.\r\nX10.Y10.\r\nZ2.\r\nG01Z-1.F300\r\nG00Z50.\r\n"
      "Z2.\r\nG01Z-2.F300\r\nG00Z50.\r\nZ5.\r\nM30\r\n";
  WriteAll(path, program);
  BrowseRequest browse;
  browse.path = path;
  browse.tempPath = path + kWorkingCopySuffix;
  const BrowseOutcome browsed = BrowseNcProgram(ctx.fs, browse);
  const std::uint32_t lifts = browsed.program.analysis.liftCount;
  // Convert works from the browse result, so without an analysed program the rest of the check
  // would have nothing to test.
  if (!ctx.log.Expect(browsed.status == JobStatus::kAnalysed && lifts == 2,
                      "browse analyses it: lifts " + std::to_string(lifts))) {
    return;
  }
  // Another program rewrites it with as many bytes, a second later.
  std::string edited = program;
  // Index 3 is the G of G90, after the percent sign, CR and LF, so G90 becomes X90 and the size
  // stays the same. Comparing sizes alone would miss this edit.
  edited[3] = 'X';
  ctx.log.Expect(WriteAll(path, edited) && Touch(path), "another program edits it");

  ConvertRequest convert;
  convert.program = browsed.program;
  convert.removeToolParam = false;  // it has none
  const ConvertOutcome converted = ConvertNcProgram(ctx.fs, convert);
  ctx.log.Expect(converted.status == JobStatus::kChanged, "convert says it changed");
  ctx.log.Expect(converted.notes.empty(), "  with nothing else to say");
  ctx.log.Expect(ReadAll(path) == edited, "  the edited program is kept as it is");
  const auto listing = Listing(folder);
  // A refused convert leaves the working copy made by browse in place. A successful one removes
  // it, as CheckLongPaths expects.
  ctx.log.Expect(listing == std::vector<std::string>{"part.nc", "part.nc.temp"},
                 "  beside it only the working copy: " + Names(listing));
}

void CheckLongPaths(FileCheckContext& ctx) {
  ctx.log.Step("programs whose paths are long for the plain form are browsed and converted");
  const std::string program = "%\r\nT0 (D6)\r\nG00Z50.\r\nX10.\r\nG00Z50.\r\nZ2.\r\nM30\r\n";
  // The T0 (D6) line and the second G00Z50. are gone, while the first one, with X10. after it,
  // stays. The request below leaves removeToolParam at its default, so this text also depends on
  // that default.
  const std::string converted = "%\r\nG00Z50.\r\nX10.\r\n'2.\r\nM30\r\n";
  // The folder built from top must not need a negative number of letters, so top may have at most
  // 244 units. With 40 units it gets 204 letters: 40 + 204 + 1 is 245, and the name's 5 make 250.
  // A longer top would wrap the unsigned count to a huge one.
  const std::string top = ctx.Folder("long");
  // Lengths in UTF-16 units: "零件.nc" has 5, "\\零件.nc" 6. The first path has
  // 250: its working copy's has 255, and the fresh files beside them more
  // than MAX_PATH; the second has more than MAX_PATH itself.
  const std::string folder = top + std::string(250 - 6 - win32::Widen(top).size(), 'a') + "\\";
  // The 45 letters and a backslash take the folder from 245 to 291 units, and the second path to
  // 296.
  const std::string deeper = folder + std::string(45, 'b') + "\\";
  ::CreateDirectoryW(win32::FileApiPath(folder).c_str(), nullptr);
  ::CreateDirectoryW(win32::FileApiPath(deeper).c_str(), nullptr);
  const std::string paths[] = {folder + "零件.nc", deeper + "零件.nc"};
  for (const std::string& path : paths) {
    ctx.log.Note("a path of " + std::to_string(win32::Widen(path).size()) + " characters");
    WriteAll(path, program);
    BrowseRequest browse;
    browse.path = path;
    browse.tempPath = path + kWorkingCopySuffix;
    const BrowseOutcome browsed = BrowseNcProgram(ctx.fs, browse);
    if (!ctx.log.Expect(
            browsed.status == JobStatus::kAnalysed,
            "  browse analyses it" +
                (browsed.error.Failed() ? ": " + DescribeFileError(browsed.error) : ""))) {
      continue;
    }
    ConvertRequest convert;
    convert.program = browsed.program;
    const ConvertOutcome outcome = ConvertNcProgram(ctx.fs, convert);
    ctx.log.Expect(outcome.status == JobStatus::kConverted,
                   "  convert rewrites it" +
                       (outcome.error.Failed() ? ": " + DescribeFileError(outcome.error) : ""));
    ctx.log.Expect(ReadAll(path) == converted, "  without its lifts and tool parameters");
    const std::string name = win32::NameOf(path);
    const auto listing = Listing(win32::FolderPrefixOf(path));
    // The deeper folder lies inside the first one, so the listing for the first path also shows
    // the directory of 45 letters. The second path's folder holds the program alone.
    ctx.log.Expect(listing == std::vector<std::string>{name} ||
                       listing == std::vector<std::string>{std::string(45, 'b'), name},
                   "  nothing else is left: " + Names(listing));
  }

  ctx.log.Step("a name too long for a working copy beside it is said of the program");
  const std::string longName = top + std::string(250, 'c') + ".nc";
  ctx.log.Expect(WriteAll(longName, program), "wrote a program whose name has 253 characters");
  BrowseRequest browse;
  browse.path = longName;
  // The suffix takes the name from 253 to 258 characters, over the 255 that one name may have,
  // while the program's own name still fits. Only the working copy can fail here, yet the error
  // must carry the program's path.
  browse.tempPath = longName + kWorkingCopySuffix;
  const BrowseOutcome refused = BrowseNcProgram(ctx.fs, browse);
  ctx.log.Expect(
      refused.status == JobStatus::kFailed && refused.error.system == ERROR_FILENAME_EXCED_RANGE,
      "browse refuses it: \"" + FileErrorCause(refused.error) + "\"");
  ctx.log.Expect(refused.error.path == longName, "  naming the program");
  ctx.log.Expect(ReadAll(longName) == program, "  which keeps its bytes");
}

}  // namespace zarvel::wine_test
