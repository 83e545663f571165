/*
 * Runs the streaming engine and the in-place marking over one program and gathers each difference
 * from the reference model into a text. CompareStreamWithModel analyses the program with the model
 * first, then checks StreamAnalyse, whose lift checks supply the risky lifts for the later runs.
 * StreamConvert and CheckedConvert follow with several options, their output collected in a string
 * and judged by CheckConversion, and MarkConversion comes last. A difference does not stop the
 * run, so one report can name several.
 */
#include "stream_model_check.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "checked_convert.h"
#include "conversion_marking.h"
#include "engine_model_check.h"
#include "reference_model.h"
#include "risky_lifts.h"
#include "stream_analyse.h"
#include "stream_convert.h"
#include "test_support.h"
#include "zarvel_texts.h"

namespace zarvel::test {
namespace {

// Hands out the program in the given piece sizes, in turn.
ReadFn ReadInPieces(std::string_view program, const std::vector<std::size_t>& pieces) {
  // The lambda keeps a view of the program, which must outlive it, and its own position, so each
  // conversion needs a new reader to start at the front. `pieces` must not be empty. A piece of 0
  // counts as 1, so a read gives no bytes only at the end or for a zero capacity: pieces 3 and 0
  // hand out a 5-byte program as 3, 1, 1, 0.
  return [program, pieces, pos = std::size_t{0}, turn = std::size_t{0}](
             unsigned char* buffer, std::size_t capacity, std::size_t* got) mutable {
    std::size_t n =
        std::min({capacity, program.size() - pos, std::max<std::size_t>(pieces[turn], 1)});
    turn = (turn + 1) % pieces.size();
    std::memcpy(buffer, program.data() + pos, n);
    pos += n;
    *got = n;
    return true;
  };
}

// Lines count from 1 and only an LF ends one, so a lone CR does not raise the number. A lift has
// the line of its G00Z, not that of the Z after it: with one LF before the G00Z, the line is 2.
std::vector<std::uint32_t> ModelLiftLines(const std::string& program,
                                          const model::Analysis& analysis) {
  std::vector<std::uint32_t> lines;
  for (std::size_t p = model::Find(program, analysis.liftPattern, 0); p != model::kNotFound;
       p = model::Find(program, analysis.liftPattern, p + 1)) {
    lines.push_back(
        1 + static_cast<std::uint32_t>(std::count(program.begin(), program.begin() + p, '\n')));
  }
  return lines;
}

// Collects differences as text; an empty text means that all compared values agreed.
class Report {
 public:
  void Bytes(const std::string& what, const std::string& engine, const std::string& model) {
    if (engine != model) {
      m_text += what + " differs\n  engine: " + Printable(engine) +
                "\n  model:  " + Printable(model) + "\n";
    }
  }
  // Needs no more than operator== of the type, so structures and lists can be compared without a
  // way to print them; the values are therefore not shown.
  template <typename T>
  void Same(const std::string& what, const T& engine, const T& model) {
    if (!(engine == model)) m_text += what + " differs\n";
  }
  std::string Text() const { return m_text; }

 private:
  std::string m_text;
};

void CheckAnalysis(Report& report, const std::string& what, const NcAnalysis& engine,
                   const model::Analysis& model) {
  report.Bytes(what + ": tool-parameter text", engine.toolParam, model.toolParam);
  report.Bytes(what + ": safe height", engine.safeHeight, model.safeHeight);
  report.Same(what + ": lift count", engine.liftCount, model.liftCount);
}

// Declared ahead because CheckConvert calls it before its definition.
void CheckConversion(Report& report, const std::string& what, const std::string& program,
                     const model::Analysis& analysis, bool removeToolParam,
                     const std::vector<std::uint32_t>& kept, LiftForm form,
                     const StreamConversion& result, const std::string& output);

// The apostrophe form adds nothing to the label, so a report without a form speaks of that one.
std::string FormName(LiftForm form) {
  switch (form) {
    case LiftForm::kApostrophe:
      return "";
    case LiftForm::kDelete:
      return ", lifts deleted";
    case LiftForm::kParen:
      return ", lifts in parentheses";
    case LiftForm::kSemicolon:
      return ", lifts after a semicolon";
  }
  return "";
}

// A conversion's options writing into `output`; with `truncate`, an open run
// goes out at once and is cut off `output` again when its end turns up.
StreamConvertOptions OptionsInto(std::string* output, bool removeToolParam, std::size_t blockSize,
                                 bool truncate, LiftForm form) {
  // The truncate callback keeps the pointer, so `output` must outlive the options and be the same
  // string that the conversion's writer appends to.
  StreamConvertOptions options;
  options.removeToolParam = removeToolParam;
  options.form = form;
  options.blockSize = blockSize;
  if (truncate) {
    options.holdLimit = 0;
    options.truncate = [output](std::uint64_t size) {
      // resize would pad the output with zero bytes if asked for more than was written, so such a
      // size is refused.
      if (size > output->size()) return false;
      output->resize(static_cast<std::size_t>(size));
      return true;
    };
  }
  return options;
}

// With `truncate`, an open tool-parameter run is held not at all: its bytes
// go out and are cut off again when its end turns up.
void CheckConvert(Report& report, const std::string& program, const model::Analysis& analysis,
                  const std::vector<std::size_t>& pieces, std::size_t blockSize,
                  bool removeToolParam, bool truncate,
                  const std::vector<std::uint32_t>& kept = {}) {
  for (const LiftForm form : {LiftForm::kApostrophe, OtherFormFor(program)}) {
    std::string what = removeToolParam ? "StreamConvert" : "StreamConvert, tool parameter kept";
    if (truncate) what += ", open run written and cut";
    if (!kept.empty()) what += ", risky lifts kept";
    what += FormName(form);
    // A fresh string for each form, since the writer appends and the size is compared with the
    // bytes written.
    std::string output;
    StreamConvertOptions options = OptionsInto(&output, removeToolParam, blockSize, truncate, form);
    options.keptLifts = kept;
    StreamConversion result;
    const bool ok =
        StreamConvert(ReadInPieces(program, pieces), AppendTo(&output), options, &result);
    report.Same(what + ": success", ok, true);
    CheckConversion(report, what, program, analysis, removeToolParam, kept, form, result, output);
  }
}

// What a conversion that keeps the lifts `kept` gave, against the model.
void CheckConversion(Report& report, const std::string& what, const std::string& program,
                     const model::Analysis& analysis, bool removeToolParam,
                     const std::vector<std::uint32_t>& kept, LiftForm form,
                     const StreamConversion& result, const std::string& output) {
  // The path "P" goes into the model's message alone, which is not compared with the engine here.
  const model::Conversion expected =
      model::Convert(program, analysis, removeToolParam, "P", kept, form);
  // The model tells what became of the tool-parameter run through its messages, so they are
  // searched for the two that say it was not removed.
  const auto said = [&expected](const char* message) {
    return std::find(expected.messages.begin(), expected.messages.end(), std::string(message)) !=
           expected.messages.end();
  };
  // This is also true when removal was not asked for, as the model then gives neither message; the
  // checks below therefore add removeToolParam.
  const bool toolRunRemoved = !said(texts::kNoToolParam) && !said(texts::kToolParamNotOwnLine);
  CheckAnalysis(report, what, result.analysis, analysis);
  report.Same(what + ": tool-parameter run removed", result.toolParamRemoved,
              removeToolParam && toolRunRemoved);
  report.Same(what + ": tool-parameter run misplaced", result.toolParamMisplaced,
              removeToolParam && said(texts::kToolParamNotOwnLine));
  report.Same(what + ": lifts kept", result.liftsKept, static_cast<std::uint32_t>(kept.size()));
  report.Same(what + ": changed", result.Changed(), expected.written);
  // The stream is held against the compacted copy, not against the program afterwards: the two
  // differ when nothing was marked but the program holds 0xFF bytes.
  report.Bytes(what + ": output", output, expected.compacted);
  report.Same(what + ": bytes read", result.bytesRead, std::uint64_t{program.size()});
  // With an open run written and cut again, this holds only if the count leaves out the bytes that
  // were cut off.
  report.Same(what + ": bytes written", result.bytesWritten, std::uint64_t{output.size()});
}

// The default conversion read once (CheckedConvert), with lifts waiting at
// most `waitLimit` bytes for their checks: its checks are StreamAnalyse's
// and, when it says its output is the conversion, that output is the one
// that keeps the risky lifts.
void CheckCheckedConvert(Report& report, const std::string& program,
                         const model::Analysis& analysis, const std::vector<std::size_t>& pieces,
                         std::size_t blockSize, bool removeToolParam, bool truncate,
                         std::size_t waitLimit, const LiftChecks& checks, LiftForm form) {
  std::string what = removeToolParam ? "CheckedConvert" : "CheckedConvert, tool parameter kept";
  if (truncate) what += ", open run written and cut";
  what += ", wait limit " + std::to_string(waitLimit) + FormName(form);
  std::string output;
  const StreamConvertOptions options =
      OptionsInto(&output, removeToolParam, blockSize, truncate, form);
  CheckedConversion result;
  const bool ok =
      CheckedConvert(ReadInPieces(program, pieces), AppendTo(&output), options, waitLimit, &result);
  report.Same(what + ": success", ok, true);
  // The checks must agree even when the result is not settled; the output is compared only when it
  // is.
  report.Same(what + ": checks", result.checks, checks);
  if (result.settled) {
    CheckConversion(report, what, program, analysis, removeToolParam, RiskyOrdinals(checks), form,
                    result.stream, output);
  }
}

}  // namespace

std::string CompareStreamWithModel(std::string_view programView,
                                   const std::vector<std::size_t>& pieces, std::size_t blockSize) {
  // The model takes a std::string, and the readers' views point into this copy, which lives until
  // the report is returned.
  const std::string program(programView);
  const model::Analysis analysis = model::Analyse(program);
  Report report;

  StreamAnalysis analysed;
  StreamAnalyseOptions analyse;
  analyse.wantLiftLines = true;
  analyse.wantChecks = true;
  analyse.blockSize = blockSize;
  // A failure is noted and the comparisons go on with whatever `analysed` holds then.
  report.Same("StreamAnalyse: success",
              StreamAnalyse(ReadInPieces(program, pieces), analyse, &analysed), true);
  CheckAnalysis(report, "StreamAnalyse", analysed.analysis, analysis);
  report.Same("StreamAnalyse: lift lines", analysed.liftLines, ModelLiftLines(program, analysis));
  // The lines were held against the model just above, so this ties the checks to the model too:
  // one for each lift, in the same order.
  report.Same("StreamAnalyse: one check per lift, on its line", LiftLinesOf(analysed.checks),
              analysed.liftLines);

  CheckConvert(report, program, analysis, pieces, blockSize, true, false);
  CheckConvert(report, program, analysis, pieces, blockSize, false, false);
  CheckConvert(report, program, analysis, pieces, blockSize, true, true);
  // The default conversion: the risky lifts stay, with and without the run.
  const std::vector<std::uint32_t> risky = RiskyOrdinals(analysed.checks);
  // Without risky lifts these runs would repeat the three above, as an empty `kept` is their
  // default.
  if (!risky.empty()) {
    CheckConvert(report, program, analysis, pieces, blockSize, true, false, risky);
    CheckConvert(report, program, analysis, pieces, blockSize, false, false, risky);
    CheckConvert(report, program, analysis, pieces, blockSize, true, true, risky);
  }

  // One limit is 1 MiB, the other lies between 1 and 40 bytes and follows the first piece size: a
  // first piece of 100 gives 1 + 20 = 21.
  for (const std::size_t waitLimit : {std::size_t{1} << 20, 1 + pieces[0] % 40}) {
    for (const LiftForm form : {LiftForm::kApostrophe, OtherFormFor(program)}) {
      CheckCheckedConvert(report, program, analysis, pieces, blockSize, true, false, waitLimit,
                          analysed.checks, form);
      CheckCheckedConvert(report, program, analysis, pieces, blockSize, false, true, waitLimit,
                          analysed.checks, form);
    }
  }

  for (bool removeToolParam : {true, false}) {
    // MarkConversion writes into its buffer, so each turn starts from a new copy of the program.
    std::string marked = program;
    const MarkedConversion result = MarkConversion(reinterpret_cast<unsigned char*>(marked.data()),
                                                   marked.size(), removeToolParam);
    // No lifts are kept here, so the model marks all of them. The comparison takes the working
    // copy before compaction, where marks still stand as 0xFF and the length is the program's.
    const model::Conversion expected = model::Convert(program, analysis, removeToolParam, "P");
    report.Bytes(removeToolParam ? "MarkConversion" : "MarkConversion, tool parameter kept", marked,
                 expected.workingCopy);
    report.Same("MarkConversion: lift count", result.liftCount, analysis.liftCount);
  }
  return report.Text();
}

}  // namespace zarvel::test
