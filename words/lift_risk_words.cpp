#include "lift_risk_words.h"

#include "cli_words.h"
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
    case LiftRisk::kUnknownCode:
      return "本程序不认识的代码可能移动刀具或改变运动方式";
    case LiftRisk::kMotionLost:
      return "G80 后没有运动方式，下一移动可能被拒绝或按循环前的方式执行";
  }
  return "在切削深度调用子程序或宏";
}

const char* LiftRiskEnglish(LiftRisk risk) {
  switch (risk) {
    case LiftRisk::kPlain:
      return N_("nothing is lost by removing it");
    case LiftRisk::kTargetLost:
      return N_("the coordinates on the lift's line are removed with it");
    case LiftRisk::kWordsLost:
      return N_("the words on the lift's line are removed with it");
    case LiftRisk::kIncremental:
      return N_("the incremental height difference carries on into the program");
    case LiftRisk::kCycleActive:
      return N_("a canned cycle is still active and drills at the next position");
    case LiftRisk::kCompActive:
      return N_("cutter compensation or a modal macro call is still in force");
    case LiftRisk::kSubprogram:
      return N_("a subprogram or macro is called at cutting depth");
    case LiftRisk::kToolChange:
      return N_("the tool is changed at cutting depth");
    case LiftRisk::kOffsetChange:
      return N_("the work offset or tool length changes at another height");
    case LiftRisk::kStopAtDepth:
      return N_("the spindle stops or the program ends at cutting depth");
    case LiftRisk::kRapidAtDepth:
      return N_("the tool moves in rapid at cutting depth");
    case LiftRisk::kFeedAcross:
      return N_("the tool feeds across at cutting depth");
    case LiftRisk::kArcMode:
      return N_("the tool moves on an arc at cutting depth");
  }
  return N_("a subprogram or macro is called at cutting depth");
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
    if (IsPlain(check.kind)) continue;
    if (listed == shown) break;
    text += LiftRiskLine(check) + "\n";
    ++listed;
  }
  if (risky > listed) {
    text +=
        texts::kRiskyMoreBefore + std::to_string(risky - listed) + texts::kRiskyMoreAfter + "\n";
  }
  return text + "\n" + texts::kRiskyAnswers;
}

}  // namespace zarvel
