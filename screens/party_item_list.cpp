#include "screens/party_item_list.h"

#include <cstring>

#include "data/item_list_tables.h"
#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "engine/ui/decorations.h"
#include "link/link_arena.h"
#include "mapplay/menus/item_menus.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/core/not_built.h"
#include "rules/arena.h"
#include "rules/items.h"
#include "rules/unit_states.h"
#include "screens/prep_unit_list.h"

EWRAM_DATA PartyItemList gPartyItemList;
EWRAM_DATA uint16_t gHighlightColorRamp[kHighlightRampColors];

namespace {

constexpr uint32_t kItemNotKeptInArena = 0x80;
constexpr int kAllKindsFirst = 136;
constexpr int kAllKindsLast = 37;

void AppendEntry(int owner, int slot, uint16_t item) {
  PartyItemList& list = gPartyItemList;
  if (list.count >= kPartyItemListCapacity) return;
  list.entries[list.count++] = {static_cast<uint8_t>(owner), static_cast<uint8_t>(slot), item};
}

bool InTab(const PartyItemEntry& entry, const ItemListTab& tab) {
  const int type = ItemWeaponType(entry.item);
  return type >= tab.lowestType && type <= tab.highestType;
}

// Shell sort by kind, then by the whole value; equal values move as the
// gaps leave them.
void ShellSortEntries(PartyItemEntry* entries, int m) {
  int gap = 1;
  if (m >= 6) {
    gap = 4;
    while (gap < m / 3) gap = gap * 3 + 1;
  }
  for (;;) {
    for (int i = gap; i < m; ++i) {
      for (int j = i - gap; j >= 0; j -= gap) {
        PartyItemEntry& a = entries[j];
        PartyItemEntry& b = entries[j + gap];
        const int kindA = a.item & 0xFF;
        const int kindB = b.item & 0xFF;
        if (kindA < kindB) break;
        if (kindA > kindB || a.item > b.item) {
          const PartyItemEntry held = a;
          a = b;
          b = held;
        }
      }
    }
    if (gap <= 2) break;
    gap /= 3;
  }
}

// Not restricted outside the arena, or when not taking part.
bool IsArmedRuleApplied(const MapUnit* unit) { return IsLinkArenaMode() && !(unit->state & kUnitUndeployed); }

bool HoldsKeepableWeapon(const MapUnit* unit, int slot) { return IsKeepableWeapon(unit, unit->items[slot]); }

// Giving away slot `slot` in exchange for `incoming` would leave the unit
// without a weapon it may keep; `atMostOne` widens "exactly one" to the
// trade's "at most one".
bool WouldDisarm(const MapUnit* unit, int slot, int incoming, bool atMostOne) {
  if (!IsArmedRuleApplied(unit) || !HoldsKeepableWeapon(unit, slot)) return false;
  const int kept = CountKeepableWeapons(unit);
  if (atMostOne ? kept > 1 : kept != 1) return false;
  return !IsKeepableWeapon(unit, incoming);
}

}  // namespace

void BuildPartyItemList(const MapUnit* unit, int tab, int sources) {
  PartyItemList& list = gPartyItemList;
  list.count = 0;
  bool full = false;
  if (sources & kItemSourceParty) {
    for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
      const MapUnit* holder = UnitBySlot(id);
      if (!holder || !holder->character || (holder->state & (kUnitDead | kUnitGone)) || holder == unit)
        continue;
      for (int slot = 0; slot < kUnitItemSlots; ++slot) {
        if (!holder->items[slot]) continue;
        full |= list.count >= kPartyItemListCapacity;
        AppendEntry(UnitCharacterNumber(holder), slot, holder->items[slot]);
      }
    }
  }
  if (sources & kItemSourceConvoy) {
    const uint16_t* convoy = GetConvoyItems();
    for (int slot = 0; slot < kConvoySize && convoy[slot]; ++slot) {
      full |= list.count >= kPartyItemListCapacity;
      AppendEntry(0, slot, convoy[slot]);
    }
  }
  if (full) LogWarning("party item list: more than %d items; the rest left out", kPartyItemListCapacity);
  SortPartyItemListForTab(tab);
}

void SortPartyItemListForTab(int tab) {
  PartyItemList& list = gPartyItemList;
  const ItemListTab& range =
      kItemListTabTable[tab < 0 || tab >= kItemListTabCount ? kItemListTabCount - 1 : tab];
  const int n = list.count;
  int written = 0;
  for (int i = 0; i < n; ++i) {
    if (InTab(list.entries[i], range)) list.ordering[written++] = list.entries[i];
  }
  list.tabCount = static_cast<uint16_t>(written);
  for (int i = 0; i < n; ++i) {
    if (!InTab(list.entries[i], range)) list.ordering[written++] = list.entries[i];
  }
  ShellSortEntries(list.ordering, list.tabCount);
  std::memcpy(list.entries, list.ordering, sizeof(PartyItemEntry) * static_cast<size_t>(n));
}

int ItemListTabOf(int item) {
  const int type = ItemWeaponType(item);
  for (int tab = 0; tab < kItemListTabCount - 1; ++tab) {
    if (type >= kItemListTabTable[tab].lowestType && type <= kItemListTabTable[tab].highestType) return tab;
  }
  return kItemListTabCount - 1;
}

void RebuildConvoyFromItemList() {
  ClearConvoy();
  const PartyItemList& list = gPartyItemList;
  for (int i = 0; i < list.count; ++i) {
    if (list.entries[i].owner == 0 && list.entries[i].item != 0) AddToConvoy(list.entries[i].item);
  }
}

bool IsKeepableWeapon(const MapUnit* unit, int item) {
  return UnitMayWieldWeapon(unit, item) && !(ItemAttributes(item) & kItemNotKeptInArena);
}

int CountKeepableWeapons(const MapUnit* unit) {
  int count = 0;
  for (int slot = 0; slot < kUnitItemSlots; ++slot)
    count += IsKeepableWeapon(unit, unit->items[slot]) ? 1 : 0;
  return count;
}

bool CanTradeItems(const MapUnit* a, int slotA, const MapUnit* b, int slotB) {
  if (a == b) return true;
  if (WouldDisarm(a, slotA, b->items[slotB], true)) return false;
  return !WouldDisarm(b, slotB, a->items[slotA], true);
}

bool CanTakeItemIntoSlot(const MapUnit* unit, int slot, int incoming) {
  return !WouldDisarm(unit, slot, incoming, false);
}

bool CanGiveAwayItem(const MapUnit* unit, int slot) {
  if (!IsArmedRuleApplied(unit) || !HoldsKeepableWeapon(unit, slot)) return true;
  return CountKeepableWeapons(unit) != 1;
}

bool UnitHasPrepUsableItem(const MapUnit* unit) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    if (unit->items[slot] && IsItemUsableOutsideBattle(unit, unit->items[slot])) return true;
  }
  return false;
}

bool CanUnitFightInLinkArena(const MapUnit* unit) {
  if (UnitAbilities(unit) & kAbilityOutOfPreparations) return false;
  if (!CanUnitFightInArena(unit)) return false;
  return CountKeepableWeapons(unit) > 0;
}

bool IsCharacterLinkArenaEligible(const MapUnit* unit) {
  const int index = UnitCharacterNumber(unit) - kFirstArenaRuledCharacter;
  if (index < 0 || index >= kArenaRuledCharacterCount) return true;
  return kLinkArenaEligibleCharacters[index] != 0;
}

void LoadHighlightColorRamp() {
  const uint32_t row =
      kPointerBarColors + sizeof gHighlightColorRamp * GetGameOption(OptionField::kWindowColor);
  std::memcpy(gHighlightColorRamp, ConsoleAddress<const void>(row), sizeof gHighlightColorRamp);
}

void FillConvoyWithAllKinds() {
  ClearConvoy();
  for (int kind = kAllKindsFirst; kind >= kAllKindsLast; --kind) AddToConvoy(static_cast<uint16_t>(kind));
}

int CountSetBits16(uint16_t mask) { return __builtin_popcount(mask); }

uint32_t NthSetBit(uint32_t mask, int n) {
  if (n < 0) return 0;
  for (; mask; mask &= mask - 1) {
    if (n-- == 0) return mask & -mask;
  }
  return 0;
}

int LowestSetBitIndex(uint32_t mask) { return mask ? __builtin_ctz(mask) : 0; }

// NOT BUILT YET: the party item list screen; it records its start and ends
// at once.
Proc* StartPartyItemList(MapUnit* unit, Proc* parent) {
  NotBuilt("preparations screen", "StartPartyItemList",
           {unit ? UnitCharacterNumber(unit) : 0, parent != nullptr});
  return nullptr;
}
