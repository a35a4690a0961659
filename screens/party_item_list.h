// The party item list (every item of the other player units and the convoy,
// with its owner), its tabs by weapon type and the convoy rewrite; the link
// arena's rules that keep a taking-part unit armed.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "rules/convoy.h"
#include "rules/unit_table.h"

struct MapUnit;

struct PartyItemEntry {
  uint8_t owner;  // character id of the holder, 0 for the convoy
  uint8_t slot;   // inventory slot 0..4 or convoy slot 0..99
  uint16_t item;
};
static_assert(sizeof(PartyItemEntry) == 4);

// Room for every player record's five items and a full convoy.
constexpr int kPartyItemListCapacity = kPlayerRecordCount * kUnitItemSlots + kConvoySize;
static_assert(kPartyItemListCapacity == 410);

struct PartyItemList {
  PartyItemEntry entries[kPartyItemListCapacity];
  uint16_t count;     // every entry built
  uint16_t tabCount;  // the entries of the current tab, which stand first
  PartyItemEntry ordering[kPartyItemListCapacity];
};

extern PartyItemList gPartyItemList;

// Sources of BuildPartyItemList.
constexpr int kItemSourceConvoy = 1;
constexpr int kItemSourceParty = 2;

// The party's items (other than `unit`'s), then the convoy's, ordered for the
// tab. The owner of a list entry is its character id.
void BuildPartyItemList(const MapUnit* unit, int tab, int sources);
// The tab's entries first, by kind then uses; the rest after them as they were.
void SortPartyItemListForTab(int tab);
int ItemListTabOf(int item);  // 0..7 by weapon type, else 8
// The convoy becomes the list's convoy entries in list order.
void RebuildConvoyFromItemList();

// A weapon the unit may wield and may keep as its weapon in the link arena.
bool IsKeepableWeapon(const MapUnit* unit, int item);
int CountKeepableWeapons(const MapUnit* unit);
// The link arena's trade rules; true when allowed (always outside the arena).
bool CanTradeItems(const MapUnit* a, int slotA, const MapUnit* b, int slotB);
bool CanTakeItemIntoSlot(const MapUnit* unit, int slot, int incoming);
bool CanGiveAwayItem(const MapUnit* unit, int slot);
constexpr int kItemKeepsArmedNotice = 2158;  // what the callers show on a refusal

bool UnitHasPrepUsableItem(const MapUnit* unit);
bool CanUnitFightInLinkArena(const MapUnit* unit);
bool IsCharacterLinkArenaEligible(const MapUnit* unit);

// The unit list's highlight colours: the window colour's row of the ROM's
// pointer-bar colours.
constexpr int kHighlightRampColors = 16;
extern uint16_t gHighlightColorRamp[kHighlightRampColors];
void LoadHighlightColorRamp();

// Item kinds 136 down to 37, no uses: a full convoy for testing.
void FillConvoyWithAllKinds();
int CountSetBits16(uint16_t mask);
// The value of the n-th set bit from bit 0 up (n = 0: the lowest), 0 when
// the mask has fewer set bits.
uint32_t NthSetBit(uint32_t mask, int n);
int LowestSetBitIndex(uint32_t mask);  // 0 when none

// --- The party item list screen ------------------------------------------------

enum PartyItemListLabel : uint16_t {
  kPartyItemListLabelSetUp = 0,
  kPartyItemListLabelPlace = 1,
  kPartyItemListLabelInput = 2,
  kPartyItemListLabelSlidePrevious = 3,
  kPartyItemListLabelSlideNext = 4,
  kPartyItemListLabelTrade = 6,
  kPartyItemListLabelSlotChoice = 7,
  kPartyItemListLabelLeave = 8,
};

// The list process's user area.
struct PartyItemListProc {
  MapUnit* unit;
  uint8_t slot;        // the unit's slot chosen for an exchange
  uint8_t scrollStep;  // 4, 8 while L is held
  uint8_t slideFrame;  // 0..8
  uint8_t tab;         // 0..8
  uint16_t help;       // closed, open, or closed because the tab was empty
  int16_t cursor[9];   // per tab
  int16_t scroll[9];   // per tab, pixels
};
static_assert(sizeof(PartyItemListProc) <= kProcUserAreaSize, "the party item list fits its proc");

extern const ProcCommand kPartyItemListScript[];

// The party item list for the unit, a blocking child of the parent.
Proc* StartPartyItemList(MapUnit* unit, Proc* parent);

// The current tab's cursor and scroll after a build: off the view's edges,
// within the tab, and no empty rows below the last entry; then the pointer.
void PlacePartyItemListCursor(Proc* list);
// The highest slot the exchange may choose.
int PartyItemSlotLimit(int itemCount, bool helpOpen);
// Takes the entry under the cursor into the unit's slot, giving the slot's
// former item to the convoy; the list is built again only when the slot was
// empty, so a filled slot's former item shows on the row until the next build.
void ExchangeWithConvoyEntry(Proc* list);
