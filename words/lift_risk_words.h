#pragma once

// What removing a lift of each kind would leave the machine doing, in the
// program's own words: the dialog's question and zarvel-cli's report both
// use them.

#include <cstddef>
#include <cstdint>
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

// A height as the program writes it: "Z-3.", "Z2.5".
std::string HeightText(bool known, std::int64_t micro, const char* unknown);

// Why a risky lift stays, in the program's words: "第 24 行 M05：刀具在
// Z-3.（原程序在 Z150.）"; where the lift's own lines decided, the words its
// Z line loses ("第 5 行：M08"), or nothing.
std::string LiftDecisionText(const LiftDecision& why);

// "第 14 行：刀具低于原程序的高度快速横移", then "；" and why it stays, where
// that is known.
std::string LiftRiskLine(const LiftCheck& check, const LiftDecision* why = nullptr);

// The question before a convert that would remove risky lifts: how many
// there are, the first `shown` of them a line each, how many more, and the
// three answers.
std::string RiskyLiftsQuestion(const LiftChecks& checks, std::size_t shown = 8);

}  // namespace zarvel
