// The computer players' phases: the unit order, the decision record each
// unit fills through the four decision stages, and the shared phase state
// the decision routines read.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "rules/unit_table.h"

// A computer-player unit keeps its leader in its last support byte.
constexpr int kLeaderByte = kSupportSlots - 1;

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

// The faction's units in acting order, ended by 0, with the sort keys and
// the cursor at the next id.
constexpr int kAiUnitOrderBytes = 120;
struct AiUnitOrder {
  uint8_t ids[kAiUnitOrderBytes];
  uint32_t keys[kAiUnitOrderBytes];
  uint8_t cursor;
};
extern AiUnitOrder gAiUnitOrder;

// The routine "E_CPDECIDE" calls for each unit.
using AiDecisionRoutineFn = void (*)();
extern AiDecisionRoutineFn gAiDecisionRoutine;

// The stages a unit's decision ran through, in order (a restart at stage 0
// shows again); the count goes on past the kept entries.
constexpr int kAiStageTrailBytes = 16;
struct AiStageTrail {
  uint8_t stages[kAiStageTrailBytes];
  uint8_t count;
};
extern AiStageTrail gAiStageTrail;

// Called after each unit has decided: a test seam like gMapAnimServices,
// null in the program (tests log with it).
using AiDecisionObserverFn = void (*)(const MapUnit* unit, const AiDecision& decision,
                                      const AiStageTrail& trail);
extern AiDecisionObserverFn gAiDecisionObserver;

extern const ProcCommand kAiOrderScript[];         // "E_CPORDER"
extern const ProcCommand kAiBerserkOrderScript[];  // "E_BSKORDER"
extern const ProcCommand kAiDecideScript[];        // "E_CPDECIDE"

uint32_t ChapterAiFlagsOf(int chapter);

void BeginAiPhase(Proc* proc);
void BeginBerserkPhase(Proc* proc);
void EndAiPhase(Proc* proc);
void RunAiOrderStep(Proc* proc);
void AiOrderUnits(Proc* proc);
void AiOrderBerserkUnits(Proc* proc);
void EndAiOrder(Proc* proc);
void DecideEachAiUnit(Proc* proc);
void SaveAfterAiAction(Proc* proc);

// The sort key of a unit in the ordinary order.
uint32_t AiOrderKey(const MapUnit* unit);
// Lists the faction's units; false when none may act.
bool BuildAiUnitOrder(bool berserk);

// Refreshes the maps, builds the threat map and runs the decision routine
// for unit `id`, which is marked decided; false (nothing run) when it is
// dead, has acted or has no character.
bool DecideAiUnit(int id);

void RecordAiDecision(int x, int y, int kind, int target, int slot, int tileX, int tileY);
void AmendAiDecision(int kind, int target, int slot, int tileX, int tileY);  // 255 keeps a field
void ClearAiDecision();
void RunAiDecisionStages();
// The stage loop over a table of four stages.
using AiStageFn = void (*)();
void RunAiStages(const AiStageFn stages[4]);
