// The computer players' phases: the unit order, the decision record each
// unit fills through the four decision stages, and the shared phase state
// the decision routines read.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

enum AiDecisionKind : uint8_t {
  kAiDecisionMove = 0,
  kAiDecisionAttack = 1,
  kAiDecisionExit = 2,
  kAiDecisionSteal = 3,
  kAiDecisionRaid = 4,
  kAiDecisionStaff = 5,
  kAiDecisionUseItem = 6,
  kAiDecisionPointAtAlly = 7,
  kAiDecisionTalk = 8,
  kAiDecisionMountBallista = 9,
  kAiDecisionUnmountBallista = 10,
  kAiDecisionAttackWithSlot = 11,
  kAiDecisionSecondSummon = 12,
  kAiDecisionUseItemOnTile = 13,
};

// One unit's decision; cleared before each unit decides.
struct AiDecision {
  uint8_t kind;
  uint8_t unit;
  uint8_t x;  // destination
  uint8_t y;
  uint8_t unused4;
  uint8_t unused5;
  uint8_t target;  // kind 2: the exit point's column
  uint8_t slot;    // 255 the ballista; kind 2: the exit row; kind 4: the key's slot
  uint8_t tileX;   // kind 2: the exit direction
  uint8_t tileY;   // kind 8: the unit the cursor shows
  uint8_t decided;
};
static_assert(sizeof(AiDecision) == 11);
extern AiDecision gAiDecision;

// PhaseFlags bits.
constexpr uint8_t kAiPhaseRunning = 0x1;
constexpr uint8_t kAiStayInPlace = 0x2;
constexpr uint8_t kAiBerserkPhase = 0x4;

constexpr uint8_t kAiNoFurtherStage = 4;

struct AiPhaseState {
  uint8_t orderStep;
  uint8_t stageIndex;  // 4: no further stage for this unit
  uint8_t threatMapReady;
  uint8_t phaseFlags;
  uint8_t unitScratch;  // the heal threshold of the script routines
  uint8_t weightRow;
  uint8_t entryThreatLimit;
  uint8_t maxPlayerMove;
  uint32_t chapterAiFlags;
  uint8_t result[8];  // AiResult: written by routines and opcodes, tested by scripts
};
extern AiPhaseState gAiPhase;
extern uint8_t gAiCurrentUnitId;

extern const ProcCommand kComputerPhaseScript[];  // "E_CPPHASE"
extern const ProcCommand kBerserkPhaseScript[];   // "E_BSKPHASE"

void RecordAiDecision(int x, int y, int kind, int target, int slot, int tileX, int tileY);
void AmendAiDecision(int kind, int target, int slot, int tileX, int tileY);  // 255 keeps a field
void ClearAiDecision();
void RunAiDecisionStages();
