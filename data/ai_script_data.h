// The computer players' action and movement scripts: the entry format, the
// two script tables and the entries that run when a script gives no answer.
#pragma once

#include <cstddef>
#include <cstdint>

// A routine called by opcode 1 with the entry's argument block; it returns
// the step result (1 ends the stage's stepping, 0 steps on).
using AiScriptRoutine = uint8_t (*)(const uint8_t* args);

// The entry's pointer: which member is meant depends on the opcode.
union AiEntryPointer {
  const void* none;
  const uint8_t* byte;      // opcode 0: the byte tested; opcode 26: terrain list
  AiScriptRoutine routine;  // opcode 1
  const uint16_t* list;     // opcodes 5, 18, 19: character ids, 0-terminated
};

struct AiScriptEntry {
  uint8_t opcode;  // 0..27; 28 marks a label
  uint8_t a;       // chance, compare kind, tile column or new action script
  uint8_t b;       // threat limit for moves (255: ignore threat) or new movement script
  uint8_t c;       // label id, tile row, step count; opcode 25: start of a terrain list
  uint32_t value;  // compare value, character id or class id
  AiEntryPointer p;
  const uint8_t* user;  // opcode 1: the routine's argument block
};
static_assert(sizeof(AiScriptEntry) == 24);
static_assert(offsetof(AiScriptEntry, value) == 4);
static_assert(offsetof(AiScriptEntry, p) == 8);
static_assert(offsetof(AiScriptEntry, user) == 16);

constexpr uint8_t kAiOpTest = 0;
constexpr uint8_t kAiOpCall = 1;
constexpr uint8_t kAiOpChangeScripts = 2;
constexpr uint8_t kAiOpJump = 3;
constexpr uint8_t kAiOpAttackCharacter = 4;
constexpr uint8_t kAiOpAttack = 5;
constexpr uint8_t kAiOpWait = 6;
constexpr uint8_t kAiOpAttackInPlace = 7;
constexpr uint8_t kAiOpAttackClass = 8;
constexpr uint8_t kAiOpMoveToTile = 12;
constexpr uint8_t kAiOpTalk = 13;
constexpr uint8_t kAiOpStay = 14;
constexpr uint8_t kAiOpMoveToClass = 15;
constexpr uint8_t kAiOpRaid = 16;
constexpr uint8_t kAiOpLeastThreat = 17;
constexpr uint8_t kAiOpChase = 18;
constexpr uint8_t kAiOpChaseOverAll = 19;
constexpr uint8_t kAiOpWander = 22;
constexpr uint8_t kAiOpExitPoints = 23;
constexpr uint8_t kAiOpObjectAttack = 24;
constexpr uint8_t kAiOpTerrainInEntry = 25;
constexpr uint8_t kAiOpTerrainList = 26;
constexpr uint8_t kAiOpNothing = 27;
constexpr uint8_t kAiOpLabel = 28;
constexpr uint8_t kAiOpcodeCount = 29;  // 28 is the label; anything above runs the default entry

// Compare kinds of opcode 0.
constexpr uint8_t kAiCompareGreater = 0;
constexpr uint8_t kAiCompareAtLeast = 1;
constexpr uint8_t kAiCompareEqual = 2;
constexpr uint8_t kAiCompareAtMost = 3;
constexpr uint8_t kAiCompareLess = 4;
constexpr uint8_t kAiCompareNotEqual = 5;

struct AiScript {
  const AiScriptEntry* entries;
  uint8_t length;
};

constexpr int kAiActionScriptCount = 21;
constexpr int kAiMovementScriptCount = 19;

extern const AiScript kAiActionScripts[kAiActionScriptCount];
extern const AiScript kAiMovementScripts[kAiMovementScriptCount];
extern const AiScriptEntry kDefaultActionEntry;    // attack with any weapon
extern const AiScriptEntry kDefaultMovementEntry;  // move towards the nearest enemy

// Patrol routes, chosen by bits 8..12 of a unit's AI word: {column, row}
// points ended by a column of -1; the unit's counter is the next point.
struct AiPatrolPoint {
  int16_t x;
  int16_t y;
};
constexpr int16_t kAiPatrolEnd = -1;
constexpr int kAiPatrolRouteCount = 2;
extern const AiPatrolPoint* const kAiPatrolRoutes[kAiPatrolRouteCount];
