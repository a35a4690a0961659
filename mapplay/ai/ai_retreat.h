// The computer players' recovery and retreat, and the weapon a unit keeps
// equipped for the counter-attacks of the next phase.
#pragma once

#include <cstdint>

struct MapUnit;
struct Proc;

// AI status byte (MapUnit::aiFlags) bits of computer units.
constexpr uint8_t kAiRetreating = 0x1;
constexpr uint8_t kAiRetreatPartner = 0x2;
constexpr uint8_t kAiCarriesHealingStaff = 0x4;
constexpr uint8_t kAiUsesExitPoints = 0x8;
constexpr uint8_t kAiCarriesStaff87 = 0x10;

// AI word (MapUnit::aiWord): bits 0..2 the retreat level; bit 13 holds the
// unit to its tile.
constexpr uint16_t kAiWordRetreatLevel = 0x7;
constexpr uint16_t kAiWordStayOnTile = 0x2000;

// One exit point of a chapter; a list ends with a column of 0xFF.
struct AiExitPoint {
  uint8_t x;
  uint8_t y;
  uint8_t direction;  // 5: no walk-off
};
static_assert(sizeof(AiExitPoint) == 3);
constexpr uint8_t kAiExitListEnd = 0xFF;
constexpr uint8_t kAiExitNoWalkOff = 5;

// The exit points for a phase (0x80 enemy, 0x40 other army) in a chapter;
// null when there are none.
const AiExitPoint* AiExitPointsFor(int phase, int chapter);

// HP x 100 / maximum HP, truncated; a maximum of 0 does not trap.
int AiHpPercent(const MapUnit* unit);

void UpdateAiRetreatFlags();
bool CheckAiRetreat(MapUnit* unit);
void AiStageRecovery();  // decision stage 0
bool AiUseHealingItem();
bool AiRetreatToPoints();
bool AiFindRetreatTile(int* x, int* y);
void AiAfterExitMove();
void AiAfterRetreatMove();
bool AiPointAtAlly(int x, int y);
bool AiAttackUncounterable(int x, int y);

void AiEquipForCounter(Proc* proc);
bool AiMayReequip(const MapUnit* unit);
bool AiWeaponProfile(MapUnit* unit, uint16_t* profile);  // five values; false without items
void AiCounterThreat(const MapUnit* unit, int x, int y, int* ranged, int* melee, int* total);
void AiChooseCounterWeapon(MapUnit* unit, int ranged, int melee, const uint16_t* profile);
void AiEquipByProfile(MapUnit* unit, int mask, const uint16_t* profile);
