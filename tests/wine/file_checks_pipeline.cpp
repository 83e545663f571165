// Browse and convert on the Windows file layer: a program changed between
// the two is not written.

#include "file_checks.h"
#include "nc_pipeline.h"
#include "win32_text.h"
#include "working_copy_name.h"
#include "zarvel_texts.h"

namespace zarvel::wine_test {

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
  if (!ctx.log.Expect(browsed.status == JobStatus::kAnalysed && lifts == 2,
                      "browse analyses it: lifts " + std::to_string(lifts))) {
    return;
  }
  // Another program rewrites it with as many bytes, a second later.
  std::string edited = program;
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
  ctx.log.Expect(listing == std::vector<std::string>{"part.nc", "part.nc.temp"},
                 "  beside it only the working copy: " + Names(listing));
}

}  // namespace zarvel::wine_test
