// The computer players' action and movement scripts: the interpreter, its
// opcodes and the target filters the attack and staff choices take.
#pragma once

#include <cstdint>

struct MapUnit;
struct AiScriptEntry;
struct AiScript;

using AiUnitFilter = bool (*)(const MapUnit* unit);

// At most this many steps of a script per stage; then the default entry.
constexpr int kAiScriptStepLimit = 256;

// The script tables the interpreter reads: the game's own; tests put theirs.
struct AiScriptTables {
  const AiScript* action;
  const AiScript* movement;
  uint8_t actionCount;
  uint8_t movementCount;
};
extern AiScriptTables gAiScriptTables;

// Interpreter state.
extern const AiScriptEntry* gAiCurrentEntry;
extern uint8_t gAiStepResult;     // 1 ends the stage's stepping, 0 steps on
extern uint8_t gAiRunningScript;  // 0 the action script, 1 the movement script

void AiStageFirstScript();   // decision stage 1: the action script
void AiStageSecondScript();  // decision stage 2: the movement script

// One step each; the step result.
int AiRunActionScript();
int AiRunMovementScript();
int AiRunDefaultActionEntry();
int AiRunDefaultMovementEntry();

// Faults of the script data, each logged once per unit.
enum AiScriptFault : uint8_t {
  kAiFaultBadIndex = 0x1,      // a script index outside its table
  kAiFaultPastEnd = 0x2,       // a position past the script's end
  kAiFaultMissingLabel = 0x4,  // a jump to a label the script lacks
  kAiFaultLabelStepped = 0x8,  // a label entry stepped onto
};
// The faults logged so far for a unit id; cleared for tests.
uint8_t AiScriptFaultsLogged(int unitId);
void ClearAiScriptFaultLog();

bool AiFilterEnemy(const MapUnit* unit);
bool AiFilterNotSelf(const MapUnit* unit);
bool AiFilterEnemyNotListed(const MapUnit* unit);
bool AiFilterListedOrEnemy(const MapUnit* unit);
bool AiFilterCharacter(const MapUnit* unit);
bool AiFilterClass(const MapUnit* unit);
