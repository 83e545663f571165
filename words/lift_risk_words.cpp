/*
 * Words the risks of removing lifts, from a single phrase up to the whole question put before a
 * convert. Three parallel tables map a LiftRisk to a Chinese phrase, an English sentence and a
 * short English name, so a new kind needs an entry in all three. RiskyLiftsQuestion walks the
 * checks and builds a line for each risky one it shows through LiftRiskLine, which adds the reason
 * from LiftDecisionText, which in turn writes heights with HeightText.
 */
#include "lift_risk_words.h"

#include <cstdint>

#include "cli_words.h"
#include "zarvel_texts.h"

namespace zarvel {

const char* LiftRiskPhrase(LiftRisk risk) {
  switch (risk) {
    case LiftRisk::kPlain:
      return "删除后无风险";
    case LiftRisk::kTargetLost:
      return "抬刀行上的坐标会一同被删除，刀具到不了那个位置";
    case LiftRisk::kWordsLost:
      return "抬刀行上的其他指令会一同被删除，不再执行";
    case LiftRisk::kIncremental:
      return "增量方式下少了抬刀的高度差，后面的移动整体偏移";
    case LiftRisk::kCycleActive:
      return "固定循环仍有效，会在下一位置从切削深度钻孔";
    case LiftRisk::kCompActive:
      return "刀具半径补偿或模态宏调用仍有效或在低处取消，刀具会横向偏移";
    case LiftRisk::kSubprogram:
      return "子程序、宏、返回或跳转从无法确定的高度开始";
    case LiftRisk::kToolChange:
      return "刀具低于原程序的高度时换刀";
    case LiftRisk::kOffsetChange:
      return "在另一高度改变坐标系或刀长补偿，刀具会移到别处";
    case LiftRisk::kStopAtDepth:
      return "主轴停止、程序暂停或结束时，刀具低于原程序的高度";
    case LiftRisk::kRapidAtDepth:
      return "刀具低于原程序的高度快速横移";
    case LiftRisk::kFeedAcross:
      return "刀具低于原程序的高度进给横移";
    case LiftRisk::kArcMode:
      return "下一移动走圆弧，原程序在此走直线或更高";
    case LiftRisk::kUnknownCode:
      return "本程序不认识的代码可能移动刀具或改变运动方式";
    case LiftRisk::kMotionLost:
      return "G80 后没有运动方式：下一移动会被拒绝或按循环前的方式执行";
  }
  // A value outside the enumerators gets the kSubprogram phrase, so the text never comes out
  // empty; the other two tables fall back the same way.
  return "子程序、宏、返回或跳转从无法确定的高度开始";
}

const char* LiftRiskEnglish(LiftRisk risk) {
  switch (risk) {
    case LiftRisk::kPlain:
      return N_("nothing is lost by removing it");
    case LiftRisk::kTargetLost:
      return N_("the coordinates on the lift's line go with it: the tool never gets there");
    case LiftRisk::kWordsLost:
      return N_("other words on the lift's line go with it and never run");
    case LiftRisk::kIncremental:
      return N_(
          "in incremental mode the lift's height difference is lost: what follows runs shifted");
    case LiftRisk::kCycleActive:
      return N_(
          "a canned cycle is still active: it drills at the next position from where the tool is");
    case LiftRisk::kCompActive:
      return N_(
          "cutter compensation or a modal macro call is in force, or cancelled low down: the tool "
          "shifts sideways");
    case LiftRisk::kSubprogram:
      return N_("a subprogram, macro, return or jump starts from a height that cannot be told");
    case LiftRisk::kToolChange:
      return N_("the tool is changed lower than the program had it");
    case LiftRisk::kOffsetChange:
      return N_("a work offset or tool length changes at another height: the tool moves elsewhere");
    case LiftRisk::kStopAtDepth:
      return N_(
          "the spindle stops, or the program stops or ends, with the tool lower than the program "
          "had it");
    case LiftRisk::kRapidAtDepth:
      return N_("the tool rapids across lower than the program had it");
    case LiftRisk::kFeedAcross:
      return N_("the tool feeds across lower than the program had it");
    case LiftRisk::kArcMode:
      return N_("the next move runs as an arc where the program moved straight, or higher");
    case LiftRisk::kUnknownCode:
      return N_("a code Zarvel does not know may move the tool or change the motion");
    case LiftRisk::kMotionLost:
      return N_(
          "after G80 no motion is in force: the next move is refused or runs as before the cycle");
  }
  return N_("a subprogram, macro, return or jump starts from a height that cannot be told");
}

const char* LiftKindWord(LiftRisk risk) {
  switch (risk) {
    case LiftRisk::kPlain:
      return N_("plain");
    case LiftRisk::kTargetLost:
      return N_("target-lost");
    case LiftRisk::kWordsLost:
      return N_("words-lost");
    case LiftRisk::kIncremental:
      return N_("incremental");
    case LiftRisk::kCycleActive:
      return N_("cycle-active");
    case LiftRisk::kCompActive:
      return N_("comp-active");
    case LiftRisk::kSubprogram:
      return N_("subprogram");
    case LiftRisk::kToolChange:
      return N_("tool-change");
    case LiftRisk::kOffsetChange:
      return N_("offset-change");
    case LiftRisk::kStopAtDepth:
      return N_("stop-at-depth");
    case LiftRisk::kRapidAtDepth:
      return N_("rapid-at-depth");
    case LiftRisk::kFeedAcross:
      return N_("feed-across");
    case LiftRisk::kArcMode:
      return N_("arc-mode");
    case LiftRisk::kUnknownCode:
      return N_("unknown-code");
    case LiftRisk::kMotionLost:
      return N_("motion-lost");
  }
  return N_("subprogram");
}

std::string HeightText(bool known, std::int64_t micro, const char* unknown) {
  if (!known) return unknown;
  // Negating in unsigned arithmetic gives the magnitude even of the smallest int64_t, where -micro
  // would overflow. The sign is written separately below, so -500000 still comes out as "Z-0.5"
  // though its whole part is 0.
  const std::uint64_t size = micro < 0 ? 0 - static_cast<std::uint64_t>(micro) : micro;
  // Adding 1000000 and dropping the first digit keeps the leading zeros of the fraction: 50000
  // gives "1050000", then "050000", and "05" once the trailing zeros go, so the height reads
  // "Z0.05". For -3000000 every digit goes and the bare point stays: "Z-3.".
  std::string fraction = std::to_string(size % 1000000 + 1000000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return std::string("Z") + (micro < 0 ? "-" : "") + std::to_string(size / 1000000) + "." +
         fraction;
}

std::string LiftDecisionText(const LiftDecision& why) {
  if (!why.heights) {  // its own lines decided: what goes with them, where known
    // Empty text tells LiftRiskLine that there is no reason to add.
    if (why.words[0] == 0) return {};
    return texts::kLineBefore + std::to_string(why.line) + texts::kLineAfter + why.words;
  }
  std::string text = texts::kLineBefore + std::to_string(why.line) + " 行";
  if (why.words[0] != 0) text += std::string(" ") + why.words;
  const auto at = [](bool known, std::int64_t micro) {
    return known ? " " + HeightText(true, micro, "") : std::string("未知高度");
  };
  return text + "：刀具在" + at(why.nowKnown, why.now) + "（原程序在" +
         at(why.programKnown, why.program) + "）";
}

std::string LiftRiskLine(const LiftCheck& check, const LiftDecision* why) {
  std::string line = texts::kLineBefore + std::to_string(check.line) + texts::kLineAfter +
                     LiftRiskPhrase(check.kind);
  // A missing decision and one with nothing to say both leave the line ending at the phrase.
  const std::string because = why != nullptr ? LiftDecisionText(*why) : std::string();
  return because.empty() ? line : line + "；" + because;
}

std::string RiskyLiftsQuestion(const LiftChecks& checks, std::size_t shown) {
  const std::size_t risky = CountRisky(checks);
  std::string text = texts::kRiskyBefore + std::to_string(risky) + texts::kRiskyAfter + "\n";
  std::size_t listed = 0;
  std::size_t ordinal = 0;
  // `ordinal` counts every check passed, plain ones too, and moves on in the loop header so that
  // `continue` does not skip it; DecisionOf is asked by that position. With plain, risky, risky
  // the decisions asked for are 1 and 2. `listed` counts risky lines only, so plain lifts use up
  // none of `shown`.
  for (auto check = checks.begin(); check != checks.end() && listed != shown; ++check, ++ordinal) {
    if (IsPlain((*check).kind)) continue;
    text += LiftRiskLine(*check, checks.DecisionOf(ordinal)) + "\n";
    ++listed;
  }
  // The test also keeps the unsigned subtraction from wrapping. Ten risky lifts with `shown` at 8
  // give eight lines and a count of 2; with `shown` at 0 only the count appears.
  if (risky > listed) {
    text +=
        texts::kRiskyMoreBefore + std::to_string(risky - listed) + texts::kRiskyMoreAfter + "\n";
  }
  return text + "\n" + texts::kRiskyAnswers;
}

}  // namespace zarvel
