#pragma once

// What removing a lift of each kind would leave the machine doing, in the
// program's own words: the dialog's question and zarvel-cli's report both
// use them.

#include <cstddef>
#include <string>
#include <vector>

#include "lift_checks.h"

namespace zarvel {

// "刀具低于原程序的高度快速横移" for rapid-at-depth, and so on.
const char* LiftRiskPhrase(LiftRisk risk);

// The same in zarvel-cli's words: its English, the key of its catalogue
// (the Chinese there is LiftRiskPhrase's); pass it through cli::Words.
const char* LiftRiskEnglish(LiftRisk risk);

// The kind's name in zarvel-cli's words: its English is LiftRiskName's, the
// key of its catalogue (the Chinese there is a short name of the kind: "低处快移");
// pass it through cli::Words.
const char* LiftKindWord(LiftRisk risk);

// "第 14 行：刀具低于原程序的高度快速横移".
std::string LiftRiskLine(const LiftCheck& check);

// The question before a convert that would remove risky lifts: how many
// there are, the first `shown` of them a line each, how many more, and the
// three answers.
std::string RiskyLiftsQuestion(const LiftChecks& checks, std::size_t shown = 8);

}  // namespace zarvel
