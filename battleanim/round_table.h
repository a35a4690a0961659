// The round table: the strike list turned into the steps the two side
// animations play (entry 2 x round + side), with what each strike does, and
// the HP values each side's HP bar steps through. It lives in
// gBattleAnimSetup; these queries are how the scene reads it.
#pragma once

#include <cstdint>

struct AnimInstance;

constexpr int kRoundTableSize = 20;  // rounds 0..9, two sides each
constexpr int kRoundHpSize = 22;
constexpr uint16_t kRoundNone = 0xFFFF;  // no step; an HP value no change wrote

// Flag bits of an entry (the low byte is the animation mode).
constexpr uint16_t kRoundModeMask = 0x00FF;
constexpr uint16_t kRoundPierce = 0x0200;    // striker: defence ignored
constexpr uint16_t kRoundShielded = 0x0400;  // striker: the target's skill cancelled the damage
constexpr uint16_t kRoundSureHit = 0x0800;   // striker: its sure-hit skill fired
constexpr uint16_t kRoundLethal = 0x1000;    // striker
constexpr uint16_t kRoundPoison = 0x2000;    // target
constexpr uint16_t kRoundBackfire = 0x8000;  // striker: the damage fell on itself

// Outcomes of GetRoundHpOutcome.
constexpr int kHpChanges = 0;
constexpr int kHpRunsOut = 1;
constexpr int kHpUnchanged = 2;

void BuildBattleRoundTypes();

uint16_t GetRoundDescKind(int index);   // kRoundNone, or the mode
uint16_t GetRoundDescFlags(int index);  // 0 for an empty entry
uint16_t GetRoundKind(const AnimInstance* anim);
uint16_t GetRoundKindOtherSide(const AnimInstance* anim);
uint16_t GetRoundKindOpponentPrev(const AnimInstance* anim);
int GetRoundHpValue(int index);  // low byte; 0xFF for an unwritten or outside entry
int GetRoundHpOutcome(const AnimInstance* anim);
bool IsMissRoundKind(int kind);
bool SideHasAttackRound(int side);
bool IsSpecialWeaponItem(int item);
