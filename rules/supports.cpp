#include "rules/supports.h"

#include "rules/map_screen_state.h"
#include "rules/unit_table.h"

namespace {

constexpr int kSupportReach = 3;
constexpr uint32_t kSupportAbsent = kUnitDead | kUnitUndeployed | kUnitCarried | kUnitGone;

// One row per affinity: attack, defence, hit, avoid, critical, dodge.
struct AffinityRow {
  uint8_t affinity;
  int8_t bonus[6];
};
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
  const int base = unit->id & kSideMask;
  for (int id = base + 1; id < base + 64; ++id) {
    const MapUnit* other = UnitBySlot(id);
    if (other && UnitCharacterNumber(other) == character) return other;
  }
  return nullptr;
}

// The partner's level with the character; 0 when its list does not name it.
int PartnerLevelWith(const MapUnit* partner, int character) {
  const CharacterSupports* supports = CharacterSupportsOf(partner->character);
  if (!supports) return 0;
  for (int slot = 0; slot < supports->partnerCount && slot < kSupportSlots; ++slot) {
    if (supports->partners[slot] == character) return SupportLevelOfPoints(partner->supports[slot]);
  }
  return 0;
}

int Distance(const MapUnit* a, const MapUnit* b) {
  const int dx = a->x - b->x;
  const int dy = a->y - b->y;
  return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
}

}  // namespace

int SupportLevelOfPoints(int points) {
  if (points > 240) return 3;
  if (points > 160) return 2;
  if (points > 80) return 1;
  return 0;
}

int ComputeSupportBonuses(const MapUnit* unit, int8_t out[kSupportBonusCount]) {
  int sums[kSupportBonusCount] = {};
  int contributed = 0;
  const CharacterSupports* supports = CharacterSupportsOf(unit->character);
  const int count = supports ? supports->partnerCount : 0;
  for (int slot = 0; slot < count && slot < kSupportSlots; ++slot) {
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
    if (partnerLevel && ownLevel) contributed |= 1 << (count - 1);
  }
  for (int i = kSupportAttack; i < kSupportBonusCount; ++i) out[i] = static_cast<int8_t>(sums[i] / 2);
  return contributed;
}
