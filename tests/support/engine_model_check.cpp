/*
 * Takes one program through the engine on real files and compares each stage with the reference
 * model. CompareEngineWithModel writes the program and its working copy, maps the copy, analyses
 * it, marks it and saves the compacted result. CheckReadingInPlace runs between analysis and
 * marking and supplies the lifts to keep, which engine and model then both leave unmarked.
 * CheckForm repeats marking and saving in a second form from fresh files. Mismatches gather in one
 * Differences, so a run mostly goes on after one and reports them together.
 */
#include "engine_model_check.h"

#include <cstdio>
#include <vector>

#include "file_error_text.h"
#include "file_system.h"
#include "mapped_analysis.h"
#include "mapped_file.h"
#include "nc_analysis.h"
#include "reference_model.h"
#include "risky_lifts.h"
#include "save_compacted.h"
#include "stream_analyse.h"
#include "stream_io.h"
#include "test_support.h"
#include "tool_param.h"

namespace zarvel::test {
namespace {

// Gathers mismatches as text instead of stopping at the first; an empty text means that engine and
// model agree.
class Differences {
 public:
  template <typename T>
  void Check(const char* what, const T& engine, const T& model) {
    // Asks only for operator== of T, and names the value without printing it, so T needs no text
    // form.
    if (!(engine == model)) m_text += std::string(what) + " differs\n";
  }
  void CheckBytes(const char* what, const std::string& engine, const std::string& model) {
    if (engine != model) {
      m_text += std::string(what) + " differs\n  engine: " + Printable(engine) +
                "\n  model:  " + Printable(model) + "\n";
    }
  }
  void Add(const std::string& text) { m_text += text + "\n"; }
  std::string Text() const { return m_text; }

 private:
  std::string m_text;
};

// The marking and the compacted write once more, in `form`.
void CheckForm(Differences& diff, const std::string& path, const std::string& bytes,
               const std::vector<std::uint32_t>& kept, LiftForm form) {
  // Both files are written anew, because the pass before has converted the one and marked the
  // other.
  const std::string tempPath = path + ".temp";
  WriteFile(path, bytes);
  WriteFile(tempPath, bytes);
  CMappedFile file;
  file.SetFileName(tempPath);
  if (!file.Open()) return diff.Add("Open failed for the form " + std::to_string(int(form)));
  const model::Analysis expected = model::Analyse(bytes);
  // The pattern comes from the model, as the engine's analysis does not run in this pass; a
  // difference here points to marking or saving.
  file.SetPattern(expected.liftPattern);
  file.SetLiftForm(form);
  file.MarkLiftsExcept(kept);
  MarkToolParam(file);
  LocalFileSystem fs;
  FileError error;
  if (!test::SaveCompacted(file, fs, path, &error))
    diff.Add("SaveCompacted failed: " + DescribeFileError(error));
  file.Close();
  const model::Conversion model = model::Convert(bytes, expected, true, "P", kept, form);
  // `path` was replaced by the save, while the marked copy is read back only after Close has ended
  // the work on the mapping.
  diff.CheckBytes(("written program, form " + std::to_string(int(form))).c_str(), ReadFile(path),
                  model.compacted);
  diff.CheckBytes("marked working copy in a form", ReadFile(tempPath), model.workingCopy);
}

// Holds a browse's one reading in place (the analysis, the lines and the
// checks) to the analysis and to a streaming check; the lifts a default
// conversion keeps, the risky ones.
std::vector<std::uint32_t> CheckReadingInPlace(const CMappedFile& file, const NcAnalysis& analysis,
                                               Differences& diff) {
  // Must run before any marking, since both readings use the mapped bytes and marks would change
  // what they find. The streaming reading asks for the checks alone; the one in place asks for
  // everything at once, which must not alter the checks.
  StreamAnalyseOptions checking;
  checking.wantChecks = true;
  StreamAnalysis checked;
  StreamAnalyse(ReadFromMemory(file.Data(), file.Length()), checking, &checked);
  StreamAnalyseOptions browsing;
  browsing.wantChecks = true;
  browsing.wantLiftLines = true;
  browsing.findToolRun = true;
  StreamAnalysis browsed;
  AnalyseInPlace(file.Data(), file.Length(), browsing, &browsed);
  diff.CheckBytes("in place: tool-parameter text", browsed.analysis.toolParam, analysis.toolParam);
  diff.CheckBytes("in place: safe height", browsed.analysis.safeHeight, analysis.safeHeight);
  diff.Check("in place: lift count", browsed.analysis.liftCount, analysis.liftCount);
  diff.Check("in place: tool run", browsed.analysis.hasToolRun, analysis.hasToolRun);
  diff.Check("in place: tool run misplaced", browsed.analysis.toolRunMisplaced,
             analysis.toolRunMisplaced);
  diff.Check("in place: checks", browsed.checks, checked.checks);
  // The expected lines are derived from the streaming checks, so a fault in either shows even when
  // the lift counts agree.
  diff.Check("in place: lift lines", browsed.liftLines, LiftLinesOf(checked.checks));
  return RiskyOrdinals(checked.checks);
}

}  // namespace

LiftForm OtherFormFor(std::string_view program) {
  // FNV-1a over the bytes, in 32 bits that wrap on overflow. An empty program keeps the starting
  // value, whose remainder by 3 is 1, and so gets kParen.
  std::uint32_t hash = 2166136261u;
  // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and the same
  // program could draw another form on another platform.
  for (const char c : program) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  constexpr LiftForm kOthers[] = {LiftForm::kDelete, LiftForm::kParen, LiftForm::kSemicolon};
  return kOthers[hash % 3];
}

// `limit` counts bytes of input, not characters of output: an escape takes four, so 160 bytes can
// become 640 characters before the closing note.
std::string Printable(std::string_view bytes, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // The backslash is escaped too, so that a program holding the text \x0A cannot be taken for
    // one holding a line feed, which prints the same way.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  if (bytes.size() > limit) out += "... (" + std::to_string(bytes.size()) + " bytes)";
  return out;
}

std::string CompareEngineWithModel(const std::string& dir, std::string_view program) {
  const std::string path = dir + "/program.nc";
  const std::string tempPath = path + ".temp";
  const std::string bytes(program);
  WriteFile(path, bytes);
  WriteFile(tempPath, bytes);
  Differences diff;

  bool noticed = false;
  CMappedFile file([&noticed](std::uint32_t) { noticed = true; });
  file.SetFileName(tempPath);
  const bool opened = file.Open();
  // An empty program must fail to open and give the size notice; any other must open without it.
  // Nothing further can be compared without a mapping, so a failed open ends the run.
  diff.Check("Open", opened, !bytes.empty());
  diff.Check("size notice", noticed, bytes.empty());
  if (!opened) return diff.Text();

  const NcAnalysis analysis = AnalyseNcProgram(file);
  const model::Analysis expected = model::Analyse(bytes);
  diff.CheckBytes("tool-parameter text", analysis.toolParam, expected.toolParam);
  diff.CheckBytes("safe height", analysis.safeHeight, expected.safeHeight);
  diff.Check("lift count", analysis.liftCount, expected.liftCount);
  diff.CheckBytes("pattern left by the analysis", file.Pattern(), expected.liftPattern);

  const std::vector<std::uint32_t> kept = CheckReadingInPlace(file, analysis, diff);

  std::string marked = bytes;
  // The pattern is built again from the engine's safe height, which puts BuildLiftPattern under
  // test as well; the model marks with its own pattern.
  file.SetPattern(BuildLiftPattern(analysis.safeHeight));
  file.MarkLiftsExcept(kept);
  model::MarkLifts(marked, expected.liftPattern, kept);
  bool misplaced = false;
  bool modelMisplaced = false;
  // Engine and model each mark their own bytes here, and fill the two flags that the next check
  // compares.
  diff.Check("MarkToolParam", MarkToolParam(file, &misplaced),
             model::MarkToolParam(marked, &modelMisplaced));
  diff.Check("MarkToolParam: misplaced", misplaced, modelMisplaced);

  LocalFileSystem fs;
  FileError error;
  if (!test::SaveCompacted(file, fs, path, &error))
    diff.Add("SaveCompacted failed: " + DescribeFileError(error));
  file.Close();

  // The expected program is compacted from the model's marked bytes, so a marking error shows in
  // both of these checks.
  diff.CheckBytes("written program", ReadFile(path), model::Compact(marked));
  diff.CheckBytes("marked working copy", ReadFile(tempPath), marked);
  CheckForm(diff, path, bytes, kept, OtherFormFor(bytes));
  // Looked at after both saves, so a temporary file left by either is found. `dir` must hold
  // nothing else beforehand, and the names are compared in order.
  const std::vector<std::string> listing = ListDir(dir);
  if (listing != std::vector<std::string>{"program.nc", "program.nc.temp"}) {
    diff.Add("stray files beside the program: " + std::to_string(listing.size()) + " entries");
  }
  return diff.Text();
}

}  // namespace zarvel::test
