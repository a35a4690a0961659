/*
 * Runs one unit's decision through the engine's global AI state and turns decisions into lines of
 * text. DecideUnitNow prepares the globals, calls DecideAiUnit and then copies the result out of
 * them. The log works through the engine's observer hook and appends to a string the caller owns,
 * so that string must stay alive until StopAiDecisionLog.
 */
#include "tests/harness/ai_decision.h"

#include "engine/core/play_state.h"
#include "rules/unit_table.h"

namespace {

std::string* sLog = nullptr;

std::vector<int> TrailStages(const AiStageTrail& trail) {
  // A count above kAiStageTrailBytes is cut to it, so the copy stays inside the stages array.
  const int kept = trail.count < kAiStageTrailBytes ? trail.count : kAiStageTrailBytes;
  return std::vector<int>(trail.stages, trail.stages + kept);
}

void LogDecision(const MapUnit* unit, const AiDecision& decision, const AiStageTrail& trail) {
  if (sLog) *sLog += FormatAiDecision(unit->id, decision, TrailStages(trail)) + "\n";
}

}  // namespace

AiDecisionOutcome DecideUnitNow(int id) {
  AiDecisionOutcome outcome;
  gAiDecisionRoutine = RunAiDecisionStages;
  gAiPhase.stageIndex = 0;
  // Without this reset, stages from an earlier unit could appear in this outcome.
  gAiStageTrail.count = 0;
  outcome.ran = DecideAiUnit(id);
  outcome.decision = gAiDecision;
  if (outcome.ran) outcome.stages = TrailStages(gAiStageTrail);
  return outcome;
}

std::string FormatAiDecision(int unit, const AiDecision& decision, const std::vector<int>& stages) {
  // Built by appending: "text" + a temporary string trips GCC 12's -Wrestrict
  // at -O3 inside that operator's insert at the front.
  std::string stageText;
  for (int stage : stages) {
    if (!stageText.empty()) stageText += ',';
    stageText += std::to_string(stage);
  }
  std::string line = "turn ";
  line += std::to_string(gPlayState.turn) + " phase " + std::to_string(gPlayState.phase) + " unit " +
          std::to_string(unit) + " stages " + (stageText.empty() ? "-" : stageText);
  if (!decision.decided) return line + " none";
  return line + " kind " + std::to_string(decision.kind) + " to " + std::to_string(decision.x) + "," +
         std::to_string(decision.y) + " target " + std::to_string(decision.target) + " slot " +
         std::to_string(decision.slot) + " tile " + std::to_string(decision.tileX) + "," +
         std::to_string(decision.tileY);
}

void StartAiDecisionLog(std::string* log) {
  sLog = log;
  gAiDecisionObserver = LogDecision;
}

void StopAiDecisionLog() {
  sLog = nullptr;
  gAiDecisionObserver = nullptr;
}

bool SeekRandomPercent(int percent, RandomState* state) {
  SeedRandom(0);
  for (int step = 0; step < 100000; ++step) {
    RandomState before;
    // A roll advances the generator, so the state has to be taken before it; restoring that state
    // makes the next RandomPercent repeat the match.
    CaptureRandomState(&before);
    if (RandomPercent() == percent) {
      RestoreRandomState(&before);
      *state = before;
      return true;
    }
  }
  // With no match, *state is left unwritten.
  return false;
}
