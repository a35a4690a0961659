// Computer-player decisions on demand for tests: one unit decided exactly
// as the phase's loop decides it, a text log of every decision, and random
// states that make the next roll a chosen percent.
#pragma once

#include <string>
#include <vector>

#include "engine/core/random.h"
#include "mapplay/ai/ai_phase.h"

struct AiDecisionOutcome {
  bool ran = false;  // false: the unit was dead, had acted or had no character
  AiDecision decision{};
  std::vector<int> stages;  // the stages run, in order
};

// Runs the loop's per-unit steps (maps, threat map, the stages) for unit
// `id` with the phase state as it stands.
AiDecisionOutcome DecideUnitNow(int id);

// One line per decision while started: "turn T phase P unit U stages
// a,b kind K to X,Y target T slot S tile X,Y".
void StartAiDecisionLog(std::string* log);
void StopAiDecisionLog();
std::string FormatAiDecision(int unit, const AiDecision& decision, const std::vector<int>& stages);

// Steps the main generator from a fixed seed until its next RandomPercent
// would give `percent`; leaves it there and returns that state.
bool SeekRandomPercent(int percent, RandomState* state);
