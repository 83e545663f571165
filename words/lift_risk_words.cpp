/*
 * Words the question asked before risky lifts are removed. Each lift's kind selects a fixed
 * phrase, its line number goes in front, and the question joins those lines between a total and
 * the answers. Nothing is kept between calls.
 */
#include "lift_risk_words.h"

#include "zarvel_texts.h"

namespace zarvel {

const char* LiftRiskPhrase(LiftRisk risk) {
  switch (risk) {
    case LiftRisk::kPlain:
      return "删除后无风险";
    case LiftRisk::kTargetLost:
      return "抬刀行上的坐标会一同被删除";
    case LiftRisk::kWordsLost:
      return "抬刀行上的指令会一同被删除";
    case LiftRisk::kIncremental:
      return "增量方式下的高度差会带到后面的程序";
    case LiftRisk::kCycleActive:
      return "固定循环仍有效，会在下一位置钻孔";
    case LiftRisk::kCompActive:
      return "刀具半径补偿或模态宏调用仍有效";
    case LiftRisk::kSubprogram:
      return "在切削深度调用子程序或宏";
    case LiftRisk::kToolChange:
      return "在切削深度换刀";
    case LiftRisk::kOffsetChange:
      return "在另一高度改变坐标系或刀长补偿";
    case LiftRisk::kStopAtDepth:
      return "主轴在切削深度停止或程序结束";
    case LiftRisk::kRapidAtDepth:
      return "刀具在切削深度快速移动";
    case LiftRisk::kFeedAcross:
      return "刀具在切削深度进给横移";
    case LiftRisk::kArcMode:
      return "刀具在切削深度走圆弧";
  }
  return "在切削深度调用子程序或宏";
}

std::string LiftRiskLine(const LiftCheck& check) {
  return texts::kLineBefore + std::to_string(check.line) + texts::kLineAfter +
         LiftRiskPhrase(check.kind);
}

std::string RiskyLiftsQuestion(const LiftChecks& checks, std::size_t shown) {
  const std::size_t risky = CountRisky(checks);
  std::string text = texts::kRiskyBefore + std::to_string(risky) + texts::kRiskyAfter + "\n";
  std::size_t listed = 0;
  for (const LiftCheck check : checks) {
    // Plain lifts are skipped before the limit is tested, so they never use up one of the `shown`
    // places.
    if (IsPlain(check.kind)) continue;
    if (listed == shown) break;
    text += LiftRiskLine(check) + "\n";
    ++listed;
  }
  // With 10 risky lifts and `shown` at 8, eight are listed and this adds a line for the other 2.
  // With `shown` at 0 it reports all 10.
  if (risky > listed) {
    text +=
        texts::kRiskyMoreBefore + std::to_string(risky - listed) + texts::kRiskyMoreAfter + "\n";
  }
  return text + "\n" + texts::kRiskyAnswers;
}

}  // namespace zarvel
