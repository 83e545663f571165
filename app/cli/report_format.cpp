#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli_words.h"
#include "file_report.h"
#include "lift_risk_words.h"
#include "saving_report.h"
#include "text_decode.h"
#include "zarvel_texts.h"

namespace zarvel::cli {
namespace {

// The kept lifts the text report names one by one; the rest are counted.
constexpr std::size_t kNamedKept = 20;

// "feed-across 2, arc-mode 1, plain 5" (in Chinese "低处横移 2，圆弧方式 1，无风险 5"):
// each kind that some lift has, the risky ones in the order they are
// decided, plain last.
std::string CheckCounts(const LiftChecks& checks) {
  const LiftKindCounts& counts = CountKinds(checks);
  std::string text;
  const auto add = [&text, &counts](LiftRisk kind) {
    const std::size_t count = counts[static_cast<std::size_t>(kind)];
    if (count == 0) return;
    // TRANSLATORS: between the counts of the kinds of lifts
    if (!text.empty()) text += Words(", ");
    text += std::string(Words(LiftKindWord(kind))) + " " + std::to_string(count);
  };
  for (LiftRisk kind : kAllLiftRisks) {
    if (!IsPlain(kind)) add(kind);
  }
  add(LiftRisk::kPlain);
  return text;
}

// The first 20 risky lifts that a conversion keeps (`removed` false) or
// removes (true), a line each, then how many more; the count in *count.
std::string RiskyLiftLines(const FileReport& report, bool removed, std::size_t* count) {
  *count = 0;
  std::string lines;
  std::size_t ordinal = 0;
  // Only risky lifts are listed: the walk ends at the last of them.
  std::size_t riskyLeft = CountRisky(report.checks);
  for (auto check = report.checks.begin(); riskyLeft != 0 && check != report.checks.end();
       ++check) {
    const std::size_t at = ordinal++;
    const bool gone = report.removed[at];
    if (IsPlain((*check).kind)) continue;
    --riskyLeft;
    if (gone == removed && ++*count <= kNamedKept) {
      lines += "    " +
               LiftLine(*check, report.checks.DecisionOf(at),
                        ShiftOf(report, static_cast<std::uint32_t>(at))) +
               "\n";
    }
  }
  if (*count > kNamedKept) {
    lines += "    " + WordsWith("... and %s more", {std::to_string(*count - kNamedKept)}) + "\n";
  }
  return lines;
}

// The lifts that stay, or would stay: "kept 3 risky lifts:" and a line for
// each of the first 20, then how many more.
std::string KeptLifts(const FileReport& report) {
  std::size_t kept = 0;
  const std::string lines = RiskyLiftLines(report, false, &kept);
  if (kept == 0) return {};
  const std::string count = std::to_string(kept);
  const std::string heading =
      report.dryRun
          ? WordsForCount("would keep %s risky lift:", "would keep %s risky lifts:", kept, {count})
          : WordsForCount("kept %s risky lift:", "kept %s risky lifts:", kept, {count});
  return "  " + heading + "\n" + lines;
}

// What the chosen --risky does with this program, when it is not what the
// kept lifts say: with --risky=remove, how many risky lifts go and which.
std::string RiskyPolicyLine(const FileReport& report) {
  const std::size_t risky = CountRisky(report.checks);
  if (risky == 0) return {};
  const std::string count = std::to_string(risky);
  if (report.refused && report.dryRun) {
    return "  " +
           WordsForCount("would refuse: %s risky lift (--risky=refuse)",
                         "would refuse: %s risky lifts (--risky=refuse)", risky, {count}) +
           "\n";
  }
  if (report.risky == RiskyLifts::kRemove) {
    std::size_t removed = 0;
    const std::string lines = RiskyLiftLines(report, true, &removed);
    if (removed == 0) return {};
    const std::string many = std::to_string(removed);
    return "  " +
           (report.dryRun
                ? WordsForCount("would remove %s risky lift (--risky=remove):",
                                "would remove %s risky lifts (--risky=remove):", removed, {many})
                : WordsForCount("removed %s risky lift (--risky=remove):",
                                "removed %s risky lifts (--risky=remove):", removed, {many})) +
           "\n" + lines;
  }
  return {};
}

// The checks, one entry per lift, and how many risky lifts went.
nlohmann::ordered_json ChecksJson(const FileReport& report, std::size_t* riskyRemoved) {
  nlohmann::ordered_json checks = nlohmann::json::array();
  std::size_t ordinal = 0;
  for (const LiftCheck check : report.checks) {
    const bool removed = report.removed[ordinal++];
    if (removed && !IsPlain(check.kind)) ++*riskyRemoved;
    nlohmann::ordered_json entry = {{"line", check.line}};
    // its line in the program as written, where it is reported by line
    if (const LiftShift* shift = ShiftOf(report, static_cast<std::uint32_t>(ordinal - 1))) {
      entry["written_line"] = check.line - shift->before;
    }
    entry["kind"] = LiftRiskName(check.kind);
    entry["removed"] = removed;
    checks.push_back(entry);
  }
  return checks;
}

}  // namespace

const LiftShift* ShiftOf(const FileReport& report, std::uint32_t ordinal) {
  const auto at = std::lower_bound(
      report.shifts.begin(), report.shifts.end(), ordinal,
      [](const LiftShift& shift, std::uint32_t wanted) { return shift.ordinal < wanted; });
  return at != report.shifts.end() && at->ordinal == ordinal ? &*at : nullptr;
}

std::string LiftLine(const LiftCheck& check, const LiftDecision* why, const LiftShift* shift) {
  // As written, the lift stands `before` lines higher up, and a line after
  // it `after` lines; a line the removal took with it is where the lift was.
  const std::uint32_t liftLine = shift ? check.line - shift->before : check.line;
  std::string line =
      WordsWith("line %s: %s (%s)", {std::to_string(liftLine), Words(LiftKindWord(check.kind)),
                                     Words(LiftRiskEnglish(check.kind))});
  if (why == nullptr) return line;
  const std::int64_t after = shift ? static_cast<std::int64_t>(why->line) - shift->after : 0;
  const std::string decider =
      std::to_string(shift ? std::max<std::int64_t>(after, liftLine) : why->line);
  if (!why->heights) {  // its own lines decided: what goes with them, where known
    if (why->words[0] == 0) return line;
    // TRANSLATORS: the words a lift's Z line loses with it (M08, F, X)
    return line + WordsWith("; line %s: %s", {decider, why->words});
  }
  const std::string unknown = Words("an unknown height");
  const std::string now = HeightText(why->nowKnown, why->now, unknown.c_str());
  const std::string program = HeightText(why->programKnown, why->program, unknown.c_str());
  // TRANSLATORS: why a risky lift stays: the line that decides, what on it
  // does (M05, G01 X Y), where the tool is and where the program had it
  return line + (why->words[0] != 0
                     ? WordsWith("; line %s %s: the tool at %s (the program had it at %s)",
                                 {decider, why->words, now, program})
                     : WordsWith("; line %s: the tool at %s (the program had it at %s)",
                                 {decider, now, program}));
}

std::string ReportAsJson(const FileReport& report) {
  // Names and messages keep their bytes, escaped where they are not UTF-8;
  // NC text (a tool comment, a safe height) is decoded as the dialog shows it.
  nlohmann::ordered_json json;
  json["file"] = EscapeInvalidUtf8(report.file);
  // What was not read whole is not known: null.
  const auto known = [&report](nlohmann::json value) {
    return report.analysed ? value : nlohmann::json(nullptr);
  };
  json["tool_param"] = known(NcTextToUtf8(report.toolParam));
  json["safe_height"] = known(NcTextToUtf8(report.safeHeight));
  json["lift_count"] = known(report.liftCount);
  json["lift_lines"] = known(report.liftLines);
  json["looks_converted"] = known(report.looksConverted);
  std::size_t riskyRemoved = 0;
  json["checks"] = ChecksJson(report, &riskyRemoved);
  // --risky=remove: how many risky lifts went (the checks say which)
  if (riskyRemoved != 0) json["risky_removed"] = riskyRemoved;
  // zarvel-cli's own words in English, so that no value depends on the
  // locale; the dialog's messages are the same in every language.
  const auto english = [](const std::string& inEnglish, const std::string& people) {
    return EscapeInvalidUtf8(inEnglish.empty() ? people : inEnglish);
  };
  if (!report.hint.empty()) json["hint"] = english(report.hintInEnglish, report.hint);
  json["saving"] = SavingJson(report);
  json["converted"] = report.converted;
  if (!report.backup.empty()) json["backup"] = EscapeInvalidUtf8(report.backup);  // --backup
  if (!report.picture.empty()) json["picture"] = EscapeInvalidUtf8(report.picture);
  json["messages"] = nlohmann::json::array();
  for (const Said& recovery : report.recoveries) {
    json["messages"].push_back(english(recovery.english, recovery.people));
  }
  for (const std::string& message : report.messages) {
    json["messages"].push_back(EscapeInvalidUtf8(message));
  }
  json["error"] =
      report.error ? nlohmann::json(english(report.errorInEnglish, *report.error)) : nullptr;
  // Text that even the GBK decoding could not make whole is replaced, never
  // a reason to fail the report.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string ReportAsText(const FileReport& report) {
  std::string out = EscapeInvalidUtf8(report.file) + "\n";
  const auto line = [&out](const char* label, const std::string& value) {
    out += std::string("  ") + label + " " + value + "\n";
  };
  if (report.analysed) {
    line(texts::kToolParamLabel, NcTextToUtf8(report.toolParam));
    line(texts::kSafeHeightLabel, NcTextToUtf8(report.safeHeight));
    line(texts::kLiftCountLabel, std::to_string(report.liftCount));
  }
  // Counts only of a program read whole that has lifts to count.
  if (report.checked && report.countKinds && report.analysed && report.liftCount != 0) {
    line(Words("checks:"), CheckCounts(report.checks));
  }
  if (report.checked && !report.refused) out += KeptLifts(report);
  if (report.checked) out += RiskyPolicyLine(report);
  out += SavingText(report);
  if (!report.hint.empty()) out += "  " + report.hint + "\n";
  if (!report.backup.empty()) line(Words("backup:"), EscapeInvalidUtf8(report.backup));
  if (!report.picture.empty()) line(Words("picture:"), EscapeInvalidUtf8(report.picture));
  for (const Said& recovery : report.recoveries) {
    out += "  " + EscapeInvalidUtf8(recovery.people) + "\n";
  }
  for (const std::string& message : report.messages) {
    out += "  " + EscapeInvalidUtf8(message) + "\n";
  }
  return out;
}

}  // namespace zarvel::cli
