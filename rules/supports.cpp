/*
 * Turns the support points held in a unit into levels, grows them turn by turn, raises them past a
 * level's cap and derives battle bonuses from them. One slot index ties the data together: it
 * picks the partner and growth rate in the character's table, the unit's own points and its bit in
 * supportMarks. Partners are found by character number within the unit's side group. Growth stops
 * at a cap, and RaiseSupportLevel adds the point that crosses it while checking nothing but the
 * slot index, so CanRaiseSupportNow has to be asked first.
 */
#include "rules/supports.h"

#include "engine/core/play_state.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"

namespace {

// Counted in tiles as dx + dy, so a partner two across and one down is still in reach.
constexpr int kSupportReach = 3;
// Play-state flags that stop raises (bit 3) and growth too (bit 7).
constexpr uint8_t kFlagNoSupportRaise = 0x08;
constexpr uint8_t kFlagNoSupports = 0x80;
// Units that neither grow supports nor let a partner grow with them.
constexpr uint32_t kSupportGrowthAbsent = kUnitDead | kUnitUndeployed | kUnitGone;
// The most points at levels 0 to 3. The first three are the last value before the next level
// begins, so one more point changes the level.
constexpr int kLevelCaps[kSupportLevelMax + 1] = {80, 160, 240, 241};
constexpr uint8_t kLevelGlyphs[kSupportLevelMax + 1] = {20, 27, 26, 25};
// Carried units give no battle bonus, though kSupportGrowthAbsent lets them grow.
constexpr uint32_t kSupportAbsent = kUnitDead | kUnitUndeployed | kUnitCarried | kUnitGone;

// One row per affinity: attack, defence, hit, avoid, critical, dodge.
struct AffinityRow {
  uint8_t affinity;
  int8_t bonus[6];
};
// The row with affinity 0 must stay last: it ends the search in AffinityRowOf and supplies zero
// bonuses for an affinity that has no row.
constexpr AffinityRow kAffinityRows[] = {
    {1, {1, 0, 5, 5, 5, 0}}, {2, {0, 1, 0, 5, 5, 5}}, {3, {1, 0, 5, 0, 5, 5}}, {4, {0, 1, 5, 5, 0, 5}},
    {5, {0, 0, 5, 5, 5, 5}}, {6, {1, 1, 5, 0, 5, 0}}, {7, {1, 1, 0, 5, 0, 5}}, {0, {0, 0, 0, 0, 0, 0}},
};

const AffinityRow& AffinityRowOf(const MapUnit* unit) {
  const int affinity = unit->character ? unit->character->affinity : 0;
  const AffinityRow* row = kAffinityRows;
  while (row->affinity && row->affinity != affinity) ++row;
  return *row;
}

// The first unit of the unit's side group with the character.
const MapUnit* PartnerUnit(const MapUnit* unit, int character) {
  // The side bits of the id give the group's base; the search starts one above it.
  const int base = unit->id & kSideMask;
  for (int id = base + 1; id < base + kSideSize; ++id) {
    const MapUnit* other = UnitBySlot(id);
    if (other && UnitCharacterNumber(other) == character) return other;
  }
  return nullptr;
}

// The partner's level with the character; 0 when its list does not name it.
int PartnerLevelWith(const MapUnit* partner, int character) {
  // The two units keep separate points, so the partner's level has to be read from its own list
  // and may differ from the unit's.
  const CharacterSupports* supports = CharacterSupportsOf(partner->character);
  if (!supports) return 0;
  for (int slot = 0; slot < supports->partnerCount && slot < kSupportSlots; ++slot) {
    if (supports->partners[slot] == character) return SupportLevelOfPoints(partner->supports[slot]);
  }
  return 0;
}

// The slots in use, never more than the unit has bytes for.
int SlotCount(const CharacterSupports* supports) {
  if (!supports) return 0;
  return supports->partnerCount < kSupportSlots ? supports->partnerCount : kSupportSlots;
}

// Checks the array bound only, not how many partners the character has.
bool ValidSlot(int slot) { return slot >= 0 && slot < kSupportSlots; }

int Distance(const MapUnit* a, const MapUnit* b) {
  const int dx = a->x - b->x;
  const int dy = a->y - b->y;
  return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

}  // namespace

// The limits are exclusive: 80 points is still level 0 and 81 is level 1.
int SupportLevelOfPoints(int points) {
  if (points > 240) return 3;
  if (points > 160) return 2;
  if (points > 80) return 1;
  return 0;
}

// For each partner in reach, adds the partner's level times its affinity row and the unit's level
// times its own row, then halves the total. With both at level 2 and affinities 1 and 2, hit is
// (2*5 + 2*0) / 2 = 5 and avoid (2*5 + 2*5) / 2 = 10. Halving once at the end lets odd halves from
// two partners add up.
int ComputeSupportBonuses(const MapUnit* unit, int8_t out[kSupportBonusCount]) {
  int sums[kSupportBonusCount] = {};
  int contributed = 0;
  const CharacterSupports* supports = CharacterSupportsOf(unit->character);
  const int count = supports ? supports->partnerCount : 0;
  for (int slot = 0; slot < count && slot < kSupportSlots; ++slot) {
    // A contributing slot sets bit count - 1, and each later pass moves it down one. With three
    // partners, slot 0 sets 4, which ends as 1. The shift must come before the continues, or a
    // skipped partner would leave earlier bits misplaced.
    contributed >>= 1;
    const MapUnit* partner = PartnerUnit(unit, supports->partners[slot]);
    if (!partner) continue;
    // Link-arena battles count partners anywhere on the map.
    if (Distance(unit, partner) > kSupportReach && !(gMapScreenState.flags & kMapFlagLinkArena)) continue;
    if (partner->state & kSupportAbsent) continue;
    const int partnerLevel = PartnerLevelWith(partner, UnitCharacterNumber(unit));
    const int ownLevel = SupportLevelOfPoints(unit->supports[slot]);
    const AffinityRow& partnerRow = AffinityRowOf(partner);
    const AffinityRow& ownRow = AffinityRowOf(unit);
    for (int i = 0; i < 6; ++i) {
      sums[kSupportAttack + i] += partnerLevel * partnerRow.bonus[i] + ownLevel * ownRow.bonus[i];
    }
    // The sums take a level held by one side only, but the bit needs both sides above level 0.
    if (partnerLevel && ownLevel) contributed |= 1 << (count - 1);
  }
  // Entry 0 of out is not written.
  for (int i = kSupportAttack; i < kSupportBonusCount; ++i) out[i] = static_cast<int8_t>(sums[i] / 2);
  return contributed;
}

// The count is not limited to kSupportSlots, so a caller that uses it to index slots needs that
// bound as well.
int GetSupportPartnerCount(const MapUnit* unit) {
  if (!unit) return 0;
  const CharacterSupports* supports = CharacterSupportsOf(unit->character);
  return supports ? supports->partnerCount : 0;
}

int GetSupportPartner(const MapUnit* unit, int slot) {
  const CharacterSupports* supports = unit ? CharacterSupportsOf(unit->character) : nullptr;
  return supports && ValidSlot(slot) ? supports->partners[slot] : 0;
}

int GetSupportSlotOf(const MapUnit* unit, int character) {
  const CharacterSupports* supports = unit ? CharacterSupportsOf(unit->character) : nullptr;
  for (int slot = 0; slot < SlotCount(supports); ++slot) {
    if (supports->partners[slot] == character) return slot;
  }
  return -1;
}

const MapUnit* GetSupportPartnerUnit(const MapUnit* unit, int slot) {
  const int partner = GetSupportPartner(unit, slot);
  // 0 stands for no partner and must not be searched for as a character number.
  return partner ? PartnerUnit(unit, partner) : nullptr;
}

int GetInitialSupportPoints(const MapUnit* unit, int slot) {
  const CharacterSupports* supports = unit ? CharacterSupportsOf(unit->character) : nullptr;
  return supports && ValidSlot(slot) ? supports->initialPoints[slot] : 255;
}

int GetSupportLevel(const MapUnit* unit, int slot) {
  return ValidSlot(slot) ? SupportLevelOfPoints(unit->supports[slot]) : 0;
}

int GetTotalSupportLevels(const MapUnit* unit) {
  const CharacterSupports* supports = unit ? CharacterSupportsOf(unit->character) : nullptr;
  int total = 0;
  for (int slot = 0; slot < SlotCount(supports); ++slot) total += SupportLevelOfPoints(unit->supports[slot]);
  return total;
}

int SupportLevelCap(int level) {
  return kLevelCaps[level < 0 ? 0 : level > kSupportLevelMax ? kSupportLevelMax : level];
}

bool CanRaiseSupportNow(const MapUnit* unit, int slot) {
  if (gPlayState.flags & (kFlagNoSupportRaise | kFlagNoSupports)) return false;
  if (!ValidSlot(slot) || (unit->supportMarks & (1 << slot))) return false;
  // The total is tested before the raise, so a unit at exactly kSupportTotalLimit may still gain
  // one level.
  if (GetTotalSupportLevels(unit) > kSupportTotalLimit) return false;
  const MapUnit* partner = GetSupportPartnerUnit(unit, slot);
  if (partner && GetTotalSupportLevels(partner) > kSupportTotalLimit) return false;
  const int points = unit->supports[slot];
  // At 241 points the level is 3 and its cap is also 241, so the last test would pass without this
  // one.
  if (points == kLevelCaps[kSupportLevelMax]) return false;
  return points == SupportLevelCap(SupportLevelOfPoints(points));
}

void RaiseSupportLevel(MapUnit* unit, int slot) {
  if (!ValidSlot(slot)) return;
  // Moves a slot waiting at a cap into the next level, such as 80 to 81. The partner's points stay
  // as they are; below, only its mark is set.
  ++unit->supports[slot];
  ++gPlayState.supportGrowth;
  unit->supportMarks |= static_cast<uint8_t>(1 << slot);
  // The partner's unit marks its own slot of this character.
  const int base = unit->id & kSideMask;
  const int partnerCharacter = GetSupportPartner(unit, slot);
  for (int id = base + 1; id < base + kSideSize; ++id) {
    MapUnit* partner = UnitBySlot(id);
    if (!partner || UnitCharacterNumber(partner) != partnerCharacter) continue;
    const int back = GetSupportSlotOf(partner, UnitCharacterNumber(unit));
    if (back >= 0) partner->supportMarks |= static_cast<uint8_t>(1 << back);
    // Stops at the first match, the same unit PartnerUnit would find.
    break;
  }
}

void GrowSupportsPerTurn() {
  if (gPlayState.turn == 1 || (gPlayState.flags & kFlagNoSupports)) return;
  for (int id = 1; id < kSideOther; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character || (unit->state & kSupportGrowthAbsent)) continue;
    const CharacterSupports* supports = CharacterSupportsOf(unit->character);
    // One test before the slots is enough: growth never passes a cap, so the total cannot change
    // inside the loop.
    if (SlotCount(supports) == 0 || GetTotalSupportLevels(unit) > kSupportTotalLimit) continue;
    for (int slot = 0; slot < SlotCount(supports); ++slot) {
      const MapUnit* partner = PartnerUnit(unit, supports->partners[slot]);
      if (!partner || (partner->state & kSupportGrowthAbsent) || partner->id >= kSideOther) continue;
      if (GetTotalSupportLevels(partner) > kSupportTotalLimit) continue;
      const bool adjacent = Distance(unit, partner) == 1 && !((unit->state | partner->state) & kUnitCarried);
      // A pair sharing a tile grows only when this unit's rescue field names the partner.
      const bool carried = Distance(unit, partner) == 0 && unit->rescue == partner->id;
      if (!adjacent && !carried) continue;
      const int points = unit->supports[slot];
      // The room keeps growth from crossing a level: 78 points with a rate of 5 gain 2 and wait at
      // 80 for a raise.
      const int room = SupportLevelCap(SupportLevelOfPoints(points)) - points;
      const int growth = supports->growth[slot] < room ? supports->growth[slot] : room;
      if (growth <= 0) continue;
      unit->supports[slot] = static_cast<uint8_t>(points + growth);
      // Counts the points really added, after the cap.
      gPlayState.supportGrowth = static_cast<uint16_t>(gPlayState.supportGrowth + growth);
    }
  }
}

int GetSupportGrowthRate(const MapUnit* unit, int slot) {
  const CharacterSupports* supports = unit ? CharacterSupportsOf(unit->character) : nullptr;
  if (!supports || slot < 0 || slot >= SlotCount(supports)) return 0;
  if (gPlayState.flags & (kFlagNoSupportRaise | kFlagNoSupports)) return 0;
  if (unit->supportMarks & (1 << slot)) return 0;
  if (GetTotalSupportLevels(unit) > kSupportTotalLimit) return 0;
  if (!PartnerUnit(unit, supports->partners[slot])) return 0;
  // This is the table's rate, not cut to the room left below the cap.
  return supports->growth[slot];
}

int GetAffinityIcon(const CharacterSheet* character) {
  if (!character || character->affinity == 0) return -1;
  // Affinities start at 1, so the first icon is 122.
  return character->affinity + kAffinityIconBase;
}

int GetAffinityIconOfCharacter(int character) { return GetAffinityIcon(CharacterSheetOf(character)); }

int GetSupportLevelGlyph(int level) {
  return kLevelGlyphs[level < 0 ? 0 : level > kSupportLevelMax ? kSupportLevelMax : level];
}
