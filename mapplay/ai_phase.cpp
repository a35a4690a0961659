/*
 * Holds the decision record and phase state that the computer players' routines share, with the
 * functions that fill, amend and wipe the record. Recording sets every field but the two unused
 * ones and takes the unit from gAiCurrentUnitId, so that id must be right first.
 */
#include "mapplay/ai_phase.h"

#include <cstring>

#include "engine/core/ewram_data.h"

EWRAM_DATA AiDecision gAiDecision;
EWRAM_DATA AiPhaseState gAiPhase;
EWRAM_DATA uint8_t gAiCurrentUnitId;

// NOT BUILT YET: the computer players; each phase ends at once.
const ProcCommand kComputerPhaseScript[] = {ProcCmdName("E_CPPHASE"), ProcCmdEnd()};
const ProcCommand kBerserkPhaseScript[] = {ProcCmdName("E_BSKPHASE"), ProcCmdEnd()};

void RecordAiDecision(int x, int y, int kind, int target, int slot, int tileX, int tileY) {
  gAiDecision.kind = static_cast<uint8_t>(kind);
  gAiDecision.unit = gAiCurrentUnitId;
  gAiDecision.x = static_cast<uint8_t>(x);
  gAiDecision.y = static_cast<uint8_t>(y);
  gAiDecision.target = static_cast<uint8_t>(target);
  gAiDecision.slot = static_cast<uint8_t>(slot);
  gAiDecision.tileX = static_cast<uint8_t>(tileX);
  gAiDecision.tileY = static_cast<uint8_t>(tileY);
  gAiDecision.decided = 1;
}

void AmendAiDecision(int kind, int target, int slot, int tileX, int tileY) {
  // 255 means keep, so this function cannot store 255 itself, such as the ballista's slot.
  if (kind != 255) gAiDecision.kind = static_cast<uint8_t>(kind);
  if (target != 255) gAiDecision.target = static_cast<uint8_t>(target);
  if (slot != 255) gAiDecision.slot = static_cast<uint8_t>(slot);
  if (tileX != 255) gAiDecision.tileX = static_cast<uint8_t>(tileX);
  if (tileY != 255) gAiDecision.tileY = static_cast<uint8_t>(tileY);
  gAiDecision.decided = 1;
}

// A wiped record has kind 0, the same as a move, so test `decided` rather than the kind.
void ClearAiDecision() { std::memset(&gAiDecision, 0, sizeof gAiDecision); }

// NOT BUILT YET: the decision stages; nothing is decided.
void RunAiDecisionStages() {}
