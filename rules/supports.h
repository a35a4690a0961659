// Supports: bonds between pairs of characters that grow while they stand
// side by side, are raised a level at a time through a conversation, and
// give both units battle bonuses by their affinities.
#pragma once

#include <cstdint>

struct CharacterSheet;
struct MapUnit;

constexpr int kSupportLevelMax = 3;
constexpr int kSupportTotalLimit = 4;  // a total above this neither grows nor raises
constexpr int kAffinityIconBase = 121;

// Indexes of the bonus array; entry 0 is not used.
enum SupportBonus {
  kSupportAttack = 1,
  kSupportDefense,
  kSupportHit,
  kSupportAvoid,
  kSupportCritical,
  kSupportDodge,
  kSupportBonusCount
};

int SupportLevelOfPoints(int points);  // 0..3
// Fills out[1..6]; returns the bit set of the partner slots that contributed.
int ComputeSupportBonuses(const MapUnit* unit, int8_t out[kSupportBonusCount]);

// The pair data of the unit's character and its points.
int GetSupportPartnerCount(const MapUnit* unit);
int GetSupportPartner(const MapUnit* unit, int slot);                 // character number; 0 without data
int GetSupportSlotOf(const MapUnit* unit, int character);             // -1 when not listed
const MapUnit* GetSupportPartnerUnit(const MapUnit* unit, int slot);  // same side group
int GetInitialSupportPoints(const MapUnit* unit, int slot);           // 255 without data
int GetSupportLevel(const MapUnit* unit, int slot);
int GetTotalSupportLevels(const MapUnit* unit);
// The per-turn gain with the partner of a slot; 0 while supports are off,
// the slot's support is done, the unit's total is past the limit, or no
// unit of the army has the partner's character.
int GetSupportGrowthRate(const MapUnit* unit, int slot);
int SupportLevelCap(int level);  // the most points growth reaches at a level

bool CanRaiseSupportNow(const MapUnit* unit, int slot);
void RaiseSupportLevel(MapUnit* unit, int slot);
void GrowSupportsPerTurn();  // at the turn's start, after the counter increased

int GetAffinityIcon(const CharacterSheet* character);  // -1 for none
int GetAffinityIconOfCharacter(int character);
int GetSupportLevelGlyph(int level);  // font code of a level 0..3
