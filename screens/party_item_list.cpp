/*
 * Gathers the items of the party and the convoy into one shared list, gPartyItemList, and runs the
 * screen on which a unit picks from it. A build fills the list and sorts it for a tab: the tab's
 * entries come first and tabCount bounds them, and cursor, rows and input stay within that bound.
 * The screen is a process script that sets up, waits for input and jumps to a tab slide, a slot
 * choice for a convoy item or a trade with another holder. A convoy exchange changes the list
 * first and writes the convoy back from it.
 */
#include "screens/party_item_list.h"

#include <cstring>

#include "data/item_list_tables.h"
#include "engine/core/callback_procs.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_slots.h"
#include "link/link_arena.h"
#include "mapplay/menus/item_menus.h"
#include "mapplay/windows/map_popups.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/arena.h"
#include "rules/items.h"
#include "rules/mapview/map_camera.h"
#include "rules/unit_inventory.h"
#include "rules/unit_states.h"
#include "screens/kit/item_rows.h"
#include "screens/kit/item_tab_list.h"
#include "screens/kit/rom_address_table.h"
#include "screens/menu_scroll_bar.h"
#include "screens/notice_box.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_trade.h"
#include "screens/prep_unit_list.h"
#include "screens/prep_windows.h"
#include "screens/shop_helpers.h"

EWRAM_DATA PartyItemList gPartyItemList;
EWRAM_DATA uint16_t gHighlightColorRamp[kHighlightRampColors];

namespace {

constexpr uint32_t kItemNotKeptInArena = 0x80;
constexpr int kAllKindsFirst = 136;
constexpr int kAllKindsLast = 37;

void AppendEntry(int owner, int slot, uint16_t item) {
  PartyItemList& list = gPartyItemList;
  // A full list drops the entry without a sign; BuildPartyItemList makes the same test before its
  // calls so that it can log the loss.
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
  // The gaps come from the series 1, 4, 13, 40, where dividing by 3 leads back down to 1. With m =
  // 20, m / 3 is 6, so the gap grows from 4 to 13 and the passes run at 13, 4 and 1. Fewer than 6
  // entries get one plain insertion pass.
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
        // The low byte is the kind and decides first; the whole value breaks a tie. 0x0501 and
        // 0x0301 are both kind 1, so 0x0301 goes in front.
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
  // For a slot inside the inventory the slot's own weapon is counted, so kept is at least 1 here
  // and both forms go on with a count of 1. The swap then disarms the unit unless the incoming
  // item is itself keepable.
  if (atMostOne ? kept > 1 : kept != 1) return false;
  return !IsKeepableWeapon(unit, incoming);
}

}  // namespace

// Replaces the list with the items of the chosen sources, party before convoy, then sorts it for
// the tab. `unit` is left out of the party because its own items are what the others are exchanged
// for; with null nobody is left out. An entry's owner is the holder's character number, or 0 for
// the convoy, and its slot is the place in that holder's inventory or in the convoy.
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
        // Empty slots are skipped one by one, so items behind a gap are still found, while the
        // convoy loop below stops at its first empty place.
        if (!holder->items[slot]) continue;
        // Tested before the append, which would otherwise hide the overflow: a list that is
        // exactly full raises no warning until one more item comes.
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

// Puts the tab's entries in front, sorted, and the others behind them in the order they had.
// Nothing is dropped, because RebuildConvoyFromItemList needs the convoy items of the other tabs
// too. With entries A B C D of which B and D fit the tab, ordering becomes B D A C and tabCount 2.
void SortPartyItemListForTab(int tab) {
  PartyItemList& list = gPartyItemList;
  // A tab number outside the table takes the last tab, the same one ItemListTabOf falls back to.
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
  // Sorts the front part alone; the entries behind tabCount must not mix into it.
  ShellSortEntries(list.ordering, list.tabCount);
  std::memcpy(list.entries, list.ordering, sizeof(PartyItemEntry) * static_cast<size_t>(n));
}

// The tabs are tried in table order, so a type that fits two ranges belongs to the first. The last
// tab is not tested: it takes whatever the others leave.
int ItemListTabOf(int item) {
  const int type = ItemWeaponType(item);
  for (int tab = 0; tab < kItemListTabCount - 1; ++tab) {
    if (type >= kItemListTabTable[tab].lowestType && type <= kItemListTabTable[tab].highestType) return tab;
  }
  return kItemListTabCount - 1;
}

// Empties the convoy and refills it from the list's convoy entries, in list order and across all
// tabs. The list must hold the whole convoy when this runs: one built from the party alone would
// leave the convoy empty. An entry with item 0, as an exchange into an empty slot leaves behind,
// is passed over.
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

// Counts over all slots, so an empty one is also put to IsKeepableWeapon, as item 0.
int CountKeepableWeapons(const MapUnit* unit) {
  int count = 0;
  for (int slot = 0; slot < kUnitItemSlots; ++slot)
    count += IsKeepableWeapon(unit, unit->items[slot]) ? 1 : 0;
  return count;
}

// A swap within one unit cannot change which weapons it holds, so it passes at once. Between two
// units both sides are tested, each with the other's item as the incoming one, and one refusal is
// enough.
bool CanTradeItems(const MapUnit* a, int slotA, const MapUnit* b, int slotB) {
  if (a == b) return true;
  if (WouldDisarm(a, slotA, b->items[slotB], true)) return false;
  return !WouldDisarm(b, slotB, a->items[slotA], true);
}

bool CanTakeItemIntoSlot(const MapUnit* unit, int slot, int incoming) {
  return !WouldDisarm(unit, slot, incoming, false);
}

// Like WouldDisarm but with nothing coming back: the unit's one keepable weapon stays, while other
// items and a second keepable weapon may go.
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

// The table covers a run of character numbers from kFirstArenaRuledCharacter on; characters
// outside that run are eligible without a look at it.
bool IsCharacterLinkArenaEligible(const MapUnit* unit) {
  const int index = UnitCharacterNumber(unit) - kFirstArenaRuledCharacter;
  if (index < 0 || index >= kArenaRuledCharacterCount) return true;
  return kLinkArenaEligibleCharacters[index] != 0;
}

void LoadHighlightColorRamp() {
  // The ramps lie one after another, one for each window colour, so colour 2 starts two ramp sizes
  // past kPointerBarColors.
  const uint32_t row =
      kPointerBarColors + sizeof gHighlightColorRamp * GetGameOption(OptionField::kWindowColor);
  std::memcpy(gHighlightColorRamp, ConsoleAddress<const void>(row), sizeof gHighlightColorRamp);
}

void FillConvoyWithAllKinds() {
  ClearConvoy();
  // Kinds 136 down to 37 make 100 items, added from the highest to the lowest.
  for (int kind = kAllKindsFirst; kind >= kAllKindsLast; --kind) AddToConvoy(static_cast<uint16_t>(kind));
}

int CountSetBits16(uint16_t mask) { return __builtin_popcount(mask); }

// Returns the bit itself and not its index, with n counted from 0. Each round clears the lowest
// set bit: for mask 0b10110 and n = 1, the first round drops 0b10 and the second returns 0b100. A
// negative n, or one past the last set bit, gives 0.
uint32_t NthSetBit(uint32_t mask, int n) {
  if (n < 0) return 0;
  for (; mask; mask &= mask - 1) {
    if (n-- == 0) return mask & -mask;
  }
  return 0;
}

// __builtin_ctz is undefined for 0, so an empty mask gives 0, the same answer as a mask with bit 0
// set.
int LowestSetBitIndex(uint32_t mask) { return mask ? __builtin_ctz(mask) : 0; }

// --- The party item list screen ------------------------------------------------

namespace {

constexpr int kPartyListRowHeight = 16;
constexpr int kPartyListTop = 40;
constexpr int kPartyListHandX = 128;
// The hand's line on the sixth visible row: 40 + 5 * 16 = 120. Below it lies the seventh row,
// where the hand rests just for the last entry.
constexpr int kPartyListBottomEdge = 120;
constexpr int kPartyListVisibleRows = 7;
constexpr int kPartyListStepSound = 102;
constexpr int kPartyListTabSound = 103;
constexpr int kPartyListSlowScroll = 4;
constexpr int kPartyListFastScroll = 8;
constexpr int kPartyListSlotHandX = 16;
// The first line of the unit's item panel: PanelMap starts at tile row 9, and 9 * 8 = 72.
constexpr int kPartyListSlotHandTop = 72;
constexpr int kPartyListMarker = 0;
constexpr int kPartyListTitle = 1419;
constexpr int kPartyListOwnerConvoy = 1402;
constexpr int kPartyListOwnerNone = 1304;
constexpr int kPartyListScrollBarX = 225;
constexpr int kPartyListScrollBarY = 47;
// Sprite palette 2 holds the help hint's colours, 5 the help box's and 6 face
// slot 0's.
constexpr int kPartyListScrollBarPalette = 7;
// The unit's face, mirrored and at priority 3, from y -4 above its item
// panel, as the trade screen's left unit stands. The trade's portrait, 80
// lines tall, would reach the first row's line (from y 72), where the
// trade's window covers it; here nothing does, so the face takes the narrow
// variant, whose lower pieces are 8 lines tall: it ends on line 67. The name
// and the owner line, 48 pixels each, have no room beside it in the left
// half (x 0-23 and 104-119): they stand at its outer end on plates of the
// window's body, a tile in from the screen's edge as the trade's left name
// stands, which cover the portrait's left edge behind them, and their
// letters read on the plates. The owner line stands above the name; the
// list's seven rows fill its window down to y 151, and on background 0 at
// the seventh row's place it would stand over that row.
constexpr int kPartyListFaceX = 64;
constexpr int kPartyListFaceY = -4;
constexpr uint32_t kPartyListFaceBits = 0x205;  // narrow variant, mirrored, priority 3
constexpr int kPartyListNameRow = 6;
constexpr int kPartyListNameColumn = 1;
constexpr int kPartyListNameWidth = 48;
constexpr int kPartyListOwnerRow = 3;
constexpr int kPartyListOwnerColumn = 1;
constexpr int kPartyListPlateColumns = 6;
constexpr int kPartyListPlateRows = 2;
constexpr int kPartyListHintX = kItemTabHintX;
constexpr int kPartyListHintY = kItemTabHintY;
constexpr int kPartyListHintPalette = 2;
constexpr int kPartyListPanelVram = 0x4000;
constexpr int kPartyListPanelPalette = 3;
// Room for a full map of 32 by 32 entries of 2 bytes.
constexpr size_t kPartyListFrameMapCapacity = 0x800;
// Window 0: x 128..223, y 40..151, background 2 (the rows) only inside it.
constexpr uint16_t kPartyListWindowX = 128 << 8 | 224;
constexpr uint16_t kPartyListWindowY = 40 << 8 | 152;
constexpr uint16_t kPartyListWindowInsideAll = 0x003F;
// Bit 2 stands for background 2: 0x3F without 0x04 is 0x3B.
constexpr uint16_t kPartyListWindowOutsideNoBg2 = 0x003B;

// There is one row line more than the window shows, because between two row positions parts of
// eight rows are in view.
struct PartyItemListText {
  TextLine rows[kPartyListVisibleRows + 1];
  TextLine items[kUnitItemSlots];
  TextLine title;
  TextLine name;
  TextLine owner;
};
EWRAM_DATA PartyItemListText sListText;
// The items of the current tab alone, in entry order, as the row drawing takes them. It is a copy:
// a change to an entry's item must be made here too, or the rows show the old one.
EWRAM_DATA uint16_t sListTabItems[kPartyItemListCapacity];

PartyItemListProc* ListOf(Proc* proc) { return ProcUserArea<PartyItemListProc>(proc); }
int TabCount() { return gPartyItemList.tabCount; }
int Cursor(const PartyItemListProc* s) { return s->cursor[s->tab]; }
int Scroll(const PartyItemListProc* s) { return s->scroll[s->tab]; }
// Null when the tab is empty; callers take that as the sign that there is nothing to act on.
const PartyItemEntry* EntryAt(const PartyItemListProc* s) {
  const int c = Cursor(s);
  return c >= 0 && c < TabCount() ? &gPartyItemList.entries[c] : nullptr;
}
// Cursor 5 at scroll 32 stands at 16 * 5 - 32 + 40 = 88.
int HandY(const PartyItemListProc* s) { return kPartyListRowHeight * Cursor(s) - Scroll(s) + kPartyListTop; }

void PlayListSound(int id) { PlayInterfaceSound(id); }

uint16_t* RowsMap() { return BgMapBuffer(2) + 15; }
uint16_t* PanelMap() { return BgMapBuffer(0) + 9 * 32 + 1; }

void CopyTabItems() {
  for (int i = 0; i < TabCount(); ++i) sListTabItems[i] = gPartyItemList.entries[i].item;
}

void BuildList(const PartyItemListProc* s) {
  BuildPartyItemList(s->unit, s->tab, kItemSourceParty | kItemSourceConvoy);
  CopyTabItems();
}

void DrawRows(const PartyItemListProc* s) {
  const ItemTabRows rows = {sListTabItems, TabCount()};
  // The scroll is kept in pixels, the first row to draw is an index: 48 / 16 = 3.
  DrawItemTabListRows(sListText.rows, RowsMap(), Scroll(s) / kPartyListRowHeight, s->unit, &rows);
  RequestOneBgMapUpload(2);
}

void DrawUnitPanel(const PartyItemListProc* s) {
  DrawUnitItemRows(PanelMap(), sListText.items, s->unit, false);
  RequestOneBgMapUpload(0);
}

// Names the holder of the entry under the cursor, with one text colour for an empty tab, one for
// the convoy and one for a unit. An owner that cannot be found falls back to message 0.
void DrawItemOwnerLine(const PartyItemListProc* s) {
  TextLine* line = &sListText.owner;
  ClearTextLine(line);
  const PartyItemEntry* entry = EntryAt(s);
  if (!entry) {
    SetTextColor(line, 1);
    DrawTextString(line, GetMessageText(kPartyListOwnerNone));
  } else if (entry->owner == 0) {
    SetTextColor(line, 3);
    DrawTextString(line, GetMessageText(kPartyListOwnerConvoy));
  } else {
    const MapUnit* owner = FindUnitByCharacter(entry->owner);
    SetTextColor(line, 0);
    DrawTextString(line, GetMessageText(owner && owner->character ? owner->character->nameTextId : 0));
  }
  PutTextLineOnMap(line, BgMapBuffer(0) + kPartyListOwnerRow * 32 + kPartyListOwnerColumn);
  RequestOneBgMapUpload(0);
}

// A timed callback hands its routine the proc that started it: the list.
void DrawOwnerLineLater(Proc* list) { DrawItemOwnerLine(ListOf(list)); }

// Brings the current tab's stored cursor and scroll back inside a list that may have become
// shorter. An empty tab goes back to 0 for both, so the cursor is never negative.
void ClampTab(PartyItemListProc* s) {
  const int n = TabCount();
  int scroll = s->scroll[s->tab];
  int cursor = s->cursor[s->tab];
  if (n == 0) {
    cursor = 0;
    scroll = 0;
  } else if (cursor >= n) {
    cursor = n - 1;
  }
  // Keeps blank rows from showing below the last entry; 112 is seven rows of 16. With 9 entries
  // and scroll 48, 9 < 3 + 7, so the scroll becomes 144 - 112 = 32 and rows 2 to 8 fill the
  // window.
  if (n > 6 && n < scroll / kPartyListRowHeight + kPartyListVisibleRows)
    scroll = kPartyListRowHeight * n - 112;
  s->cursor[s->tab] = static_cast<int16_t>(cursor);
  s->scroll[s->tab] = static_cast<int16_t>(scroll);
}

// The rows at the tab's scroll, and the scroll bar with them.
void FollowScroll(const PartyItemListProc* s) {
  // RowsMap starts at the map's top line, so the vertical offset is 40 less than the scroll: at
  // scroll 0 the first row then stands at y 40.
  SetBgScroll(2, 0, Scroll(s) - kPartyListTop);
  MenuScrollBarSetRange(kItemTabScrollBarTiles, Scroll(s), TabCount(), kPartyListVisibleRows);
}

void PlacePointer(const PartyItemListProc* s) {
  FollowScroll(s);
  PlaceMenuPointer(kPartyListHandX, HandY(s), 0, 0);
}

// --- Frame decorations ------------------------------------------------------------

// Every frame: the marker colour's next step, the marker over the tab, and
// the scroll bar at the tab's scroll and entry count. A frame callback hands
// its routine the proc that started it: the list.
void PartyItemListFrame(Proc* list) {
  const PartyItemListProc* s = ListOf(list);
  DrawItemTabMarker(s->tab);
  MenuScrollBarSetRange(kItemTabScrollBarTiles, Scroll(s), TabCount(), kPartyListVisibleRows);
}

// --- Set-up ------------------------------------------------------------------------

void PartyItemListBegin(Proc* proc) {
  PartyItemListProc* s = ListOf(proc);
  MapUnit* unit = s->unit;
  *s = {};
  s->unit = unit;
  s->scrollStep = kPartyListSlowScroll;
  const int tab = GetRememberedItemTab();
  s->tab = static_cast<uint8_t>(tab >= 0 && tab < kItemTabCount ? tab : 0);
}

// Builds the whole screen, at the opening and again after a trade, so it relies on nothing left on
// the display. The list is built anew as well, since the trade may have moved items between the
// units.
void PartyItemListInit(Proc* proc) {
  PartyItemListProc* s = ListOf(proc);
  ConfigureBackgrounds(nullptr);
  // The default layout gives the backdrop (background 3) the battle map's
  // priority, 2 in a chapter of weather 7, which put it in front of this
  // screen's faces (priority 3): it stays behind everything.
  SetBgPriority(3, 3);
  for (int bg = 0; bg <= 2; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  InitDefaultFont();
  ResetIconSlots();
  LoadIconPalettes(4);
  LoadWindowSkinSecondary();
  // The frame around the list, over the window tiles where the convoy keeps
  // them: the frame's entries name them.
  LoadPrepWindowGraphics(kItemListWindowTilesVram, kItemListWindowPalette);
  uint8_t scratch[kPartyListFrameMapCapacity];
  CopyRomTileBlock(kItemListFrameMap, BgMapBuffer(1), kItemListFrameMapBase, scratch, sizeof scratch);
  // The plates go in after the frame's map, which is copied into the same background 1 buffer.
  PaintWindowBody(BgMapBuffer(1), kPartyListOwnerColumn, kPartyListOwnerRow, kPartyListPlateColumns,
                  kPartyListPlateRows, 0);
  PaintWindowBody(BgMapBuffer(1), kPartyListNameColumn, kPartyListNameRow, kPartyListPlateColumns,
                  kPartyListPlateRows, 0);
  for (TextLine& line : sListText.rows) InitTextLine(&line, 7);
  for (TextLine& line : sListText.items) InitTextLine(&line, 7);
  InitTextLine(&sListText.title, 6);
  InitTextLine(&sListText.name, 6);
  InitTextLine(&sListText.owner, 6);
  // The order matters: the cursor's placing needs the new tabCount and may move the scroll, and
  // the rows are drawn from that scroll.
  BuildList(s);
  PlacePartyItemListCursor(proc);
  DrawRows(s);
  DrawUnitPanel(s);
  ClearTextLine(&sListText.title);
  DrawTextString(&sListText.title, GetMessageText(kPartyListTitle));
  PutTextLineOnMap(&sListText.title, BgMapBuffer(0) + 1 * 32 + 17);
  TextLine* name = &sListText.name;
  ClearTextLine(name);
  const char* text = GetMessageText(s->unit && s->unit->character ? s->unit->character->nameTextId : 0);
  DrawTextInRoom(name, 0, kPartyListNameWidth, 0, text);
  PutTextLineOnMap(name, BgMapBuffer(0) + kPartyListNameRow * 32 + kPartyListNameColumn);
  if (s->unit)
    StartFaceNoAnim(0, UnitPortraitId(s->unit), kPartyListFaceX, kPartyListFaceY, kPartyListFaceBits);
  // The hand's tiles and colours, which the fade to black that brought the
  // list in left black.
  LoadMapSpriteGraphics();
  // R's help box, whose colours the same fade left black, as the convoy
  // screen loads it.
  LoadHelpBoxGfx(nullptr, -1);
  StartMenuPointer(proc);
  MenuCursorSpritesStart(proc);
  StartMenuScrollBarAt(proc, kPartyListScrollBarX, kPartyListScrollBarY, 512, kPartyListScrollBarPalette);
  LoadConvoyPanelGraphics(kPartyListPanelVram, kPartyListPanelPalette);
  FillTileStrip15x2(BgMapBuffer(0) + kItemListStripRow * 32 + kItemListStripColumn, kPartyListPanelVram,
                    kPartyListPanelPalette);
  LoadItemTabMarkerSprites();
  StartItemTabArrows(proc);
  ShowHelpHintIcon(kPartyListHintX, kPartyListHintY, kPartyListHintPalette, proc);
  StartFrameCallback(PartyItemListFrame, proc);
  // Window 0 over the list's rows, as on the convoy screen: background 2
  // shows only inside it, so that the rows sliding out and in on a tab
  // change pass under the frame, not over the face and the unit's items.
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl |= kDisplayWindow0;
  shadow.windowH[0] = kPartyListWindowX;
  shadow.windowV[0] = kPartyListWindowY;
  shadow.windowIn = kPartyListWindowInsideAll;
  shadow.windowOut = kPartyListWindowOutsideNoBg2;
  StartDefaultBackdrop();
  // PlacePartyItemListCursor placed the hand and set the scroll bar's range before either had been
  // started, so both are set again here.
  PlacePointer(s);
  DrawItemOwnerLine(s);
  RequestBgMapUpload(0x7);
}

// Takes down what PartyItemListInit put up, before the end and before a trade. EndChildProcs ends
// what runs under the list, so StartOwnerTrade must call this before it starts the trade on the
// same proc. The tab is stored for the next opening.
void LeavePartyItemList(Proc* proc) {
  SetRememberedItemTab(ListOf(proc)->tab);
  EndMenuScrollBar();
  EndScrollArrows();
  HideHelpHintIcon();
  EndChildProcs(proc);
  EndMenuPointer();
  EndMenuCursorSprites();
  EndFaceSlot(0);
  EndDefaultBackdrop();
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindow0);
}

// --- List input --------------------------------------------------------------------

void MoveHelpTo(const PartyItemListProc* s, int y) {
  if (s->help == kItemHelpOpen) {
    if (const PartyItemEntry* entry = EntryAt(s)) PopUpItemHelpBox(kPartyListHandX, y, entry->item);
  }
}

void SlidePartyItemListLeft(Proc* proc);
void SlidePartyItemListRight(Proc* proc);

// One frame of the list. While the scroll lies between two rows the glide goes on and keys are
// ignored; otherwise the keys are taken in the order help, A, B, tab change, cursor. A and B act
// on the list just while no help is open, but the tab and the cursor can change with the box open,
// and it follows them.
void PartyItemListInput(Proc* proc) {
  PartyItemListProc* s = ListOf(proc);
  const int n = TabCount();
  if (Scroll(s) % kPartyListRowHeight != 0) {
    // The rows glide under the hand, which stays where it points: the row
    // that comes under it is the new entry's (the convoy's list does the
    // same). Placed by the row it would follow, the hand dips and comes back.
    const int y = HandY(s);
    // With scroll 32 the cursor steps up to entry 2 and the key's own frame sets scroll 28. The
    // next frames see y 44, 48 and 52, all at most 55, and bring the scroll to 24, 20 and 16.
    // There it is a multiple of 16, and keys count again.
    if (y <= 55) s->scroll[s->tab] = static_cast<int16_t>(Scroll(s) - s->scrollStep);
    if (y > kPartyListBottomEdge) s->scroll[s->tab] = static_cast<int16_t>(Scroll(s) + s->scrollStep);
    FollowScroll(s);
    return;
  }
  const uint16_t keys = gKeyState->newPresses;
  if (s->help == kItemHelpOpen && (keys & (kKeyB | kKeyR))) {
    s->help = kItemHelpClosed;
    DismissHelpBox();
    return;
  }
  if (s->help != kItemHelpOpen) {
    if (keys & kKeyR) {
      if (n == 0) {
        PlayListSound(kSoundRefused);
      } else {
        s->help = kItemHelpOpen;
        MoveHelpTo(s, HandY(s));
      }
      return;
    }
    if (keys & kKeyA) {
      const PartyItemEntry* entry = EntryAt(s);
      if (!entry) {
        PlayListSound(kSoundRefused);
        return;
      }
      // Convoy items are exchanged on this screen, so a marker stays at the entry while the hand
      // goes to the unit's slots. An item of another unit opens the trade screen instead.
      if (entry->owner == 0) {
        MenuCursorSpritesSetPosition(kPartyListMarker, kPartyListHandX, HandY(s), 2);
        ProcGotoLabel(proc, kPartyItemListLabelSlotChoice);
      } else {
        ProcGotoLabel(proc, kPartyItemListLabelTrade);
      }
      PlayListSound(kSoundConfirm);
      return;
    }
    if (keys & kKeyB) {
      s->help = kItemHelpClosed;
      ProcGotoLabel(proc, kPartyItemListLabelLeave);
      PlayListSound(kSoundCancel);
      return;
    }
  }
  if (gKeyState->repeated & kKeyLeft) {
    NudgeScrollArrow(0);
    PlayListSound(kPartyListTabSound);
    ProcGotoLabel(proc, kPartyItemListLabelSlidePrevious);
    SlidePartyItemListLeft(proc);  // the slide's first frame at once
    return;
  }
  if (gKeyState->repeated & kKeyRight) {
    NudgeScrollArrow(1);
    PlayListSound(kPartyListTabSound);
    ProcGotoLabel(proc, kPartyItemListLabelSlideNext);
    SlidePartyItemListRight(proc);
    return;
  }
  // Holding L reads the held keys instead of the repeated ones, so the cursor moves again as soon
  // as a glide ends, and the glide takes two frames instead of four.
  const bool fast = (gKeyState->held & kKeyL) != 0;
  const uint16_t moving = fast ? gKeyState->held : gKeyState->repeated;
  // Either step must divide the row height of 16, or the scroll would miss the row edge on which
  // the glide stops. The step is kept in the state because the glide's later frames use it.
  s->scrollStep = static_cast<uint8_t>(fast ? kPartyListFastScroll : kPartyListSlowScroll);
  const int before = Cursor(s);
  int c = before;
  if ((moving & kKeyUp) && c > 0) --c;
  if ((moving & kKeyDown) && c < n - 1) ++c;
  // Also the way out for an empty tab: neither key can move the cursor there, so the entries are
  // not read below.
  if (c == before) return;
  const int oldOwner = gPartyItemList.entries[before].owner;
  s->cursor[s->tab] = static_cast<int16_t>(c);
  PlayListSound(kPartyListStepSound);
  if (gPartyItemList.entries[c].owner != oldOwner) DrawItemOwnerLine(s);
  // The cursor's line inside the window. At rest it is a multiple of 16: 0 is the first visible
  // row and 96 the seventh. On either one the list scrolls, unless that entry is the first or last
  // of the tab, so the hand keeps a row of view ahead of it.
  const int g = kPartyListRowHeight * c - Scroll(s);
  const ItemTabRows rows = {sListTabItems, n};
  if ((g <= 15 && c != 0) || (g >= 81 && c != n - 1)) {
    RefreshItemTabListIcons(RowsMap(), Scroll(s) / kPartyListRowHeight, &rows, PanelMap(), s->unit);
    RequestBgMapUpload(1 << 0 | 1 << 2);
  }
  if (g <= 15 && c != 0) {
    // The row about to come in is drawn before the first scroll step, with its index taken from
    // the old scroll: one above the first visible row here, one below the last in the other
    // branch.
    DrawItemTabListRow(sListText.rows, RowsMap(), Scroll(s) / kPartyListRowHeight - 1, s->unit, &rows);
    s->scroll[s->tab] = static_cast<int16_t>(Scroll(s) - s->scrollStep);
    // The hand's line once the glide is over: g + 40 + 16. From g = 0 the box goes straight to 56.
    // Downwards it is g + 40 - 16, so g = 96 gives 120.
    MoveHelpTo(s, g + 56);
    FollowScroll(s);
  } else if (g >= 81 && c != n - 1) {
    DrawItemTabListRow(sListText.rows, RowsMap(), Scroll(s) / kPartyListRowHeight + kPartyListVisibleRows,
                       s->unit, &rows);
    s->scroll[s->tab] = static_cast<int16_t>(Scroll(s) + s->scrollStep);
    MoveHelpTo(s, g + 24);
    FollowScroll(s);
  } else {
    MoveHelpTo(s, g + kPartyListTop);
    PlacePointer(s);
  }
}

// --- Tab slide -----------------------------------------------------------------------

void SwitchPartyItemListTab(Proc* proc) {
  PartyItemListProc* s = ListOf(proc);
  ResetIconSlots();
  BuildList(s);
  ClampTab(s);
  DrawRows(s);
  DrawUnitItemIcons(PanelMap(), s->unit);
  PlacePointer(s);
  StartTimedCallback(DrawOwnerLineLater, 2, proc);
  // An empty tab has no item to explain: the box is dismissed but marked suspended, not closed,
  // and it comes back on the next tab that has entries.
  if (s->help != kItemHelpClosed) {
    if (TabCount() > 0) {
      s->help = kItemHelpOpen;
      MoveHelpTo(s, HandY(s));
    } else {
      DismissHelpBox();
      s->help = kItemHelpSuspended;
    }
  }
}

// One frame of the slide, with direction -1 for the previous tab and 1 for the next. The tab and
// its rows change at kItemTabSwitchFrame; the frames after that bring the new rows in. The count
// returns to 0 at the end, ready for the next slide.
void SlideStep(Proc* proc, int direction) {
  PartyItemListProc* s = ListOf(proc);
  ++s->slideFrame;
  if (s->slideFrame == kItemTabSwitchFrame) {
    s->tab = static_cast<uint8_t>(NextItemTab(s->tab, direction));
    SwitchPartyItemListTab(proc);
  }
  // Must follow the switch: PlacePointer sets background 2's horizontal offset to 0, and the new
  // tab has its own scroll. The mask keeps nine bits, so an offset of -8 becomes 504.
  SetBgScroll(2, ItemTabSlideOffset(s->slideFrame, direction) & 0x1FF, Scroll(s) - kPartyListTop);
  if (s->slideFrame >= kItemTabSlideFrames) {
    s->slideFrame = 0;
    ProcGotoLabel(proc, kPartyItemListLabelPlace);
  }
}

void SlidePartyItemListLeft(Proc* proc) { SlideStep(proc, -1); }
void SlidePartyItemListRight(Proc* proc) { SlideStep(proc, 1); }

// --- Slot choice ----------------------------------------------------------------------

void PlaceSlotHand(const PartyItemListProc* s) {
  PlaceMenuPointer(kPartyListSlotHandX, kPartyListSlotHandTop + kPartyListRowHeight * s->slot, 0, 0);
}

// The hand starts on the first free slot, so that A takes the item without giving one back: with
// three items that is slot 3. A full inventory starts on its last slot.
void EnterPartyItemSlotChoice(Proc* proc) {
  PartyItemListProc* s = ListOf(proc);
  const int count = UnitItemCount(s->unit);
  s->slot = static_cast<uint8_t>(count >= kUnitItemSlots ? kUnitItemSlots - 1 : count);
  s->help = kItemHelpClosed;
  PlaceSlotHand(s);
}

void EndSlotChoice(Proc* proc) {
  MenuCursorSpritesDisable(kPartyListMarker);
  ProcGotoLabel(proc, kPartyItemListLabelPlace);
}

// One frame of the choice of the unit's slot for the marked convoy entry. A exchanges, or shows a
// notice and stays here when the arena rule forbids it; B returns to the list with nothing
// changed. With help open, B and R just close the box and A does nothing.
void PartyItemSlotInput(Proc* proc) {
  PartyItemListProc* s = ListOf(proc);
  const uint16_t keys = gKeyState->newPresses;
  const bool helpOpen = s->help == kItemHelpOpen;
  if (helpOpen && (keys & (kKeyB | kKeyR))) {
    s->help = kItemHelpClosed;
    DismissHelpBox();
    return;
  }
  if (!helpOpen) {
    // On the empty slot R opens nothing, and the frame goes on to the other keys.
    if ((keys & kKeyR) && s->unit->items[s->slot]) {
      s->help = kItemHelpOpen;
      PopUpItemHelpBox(kPartyListSlotHandX, kPartyListSlotHandTop + kPartyListRowHeight * s->slot,
                       s->unit->items[s->slot]);
      return;
    }
    if (keys & kKeyA) {
      const PartyItemEntry* entry = EntryAt(s);
      if (!entry) return;
      if (!CanTakeItemIntoSlot(s->unit, s->slot, entry->item)) {
        StartPrepNotice(-1, -1, kItemKeepsArmedNotice, proc);
        return;
      }
      MenuCursorSpritesDisable(kPartyListMarker);
      ExchangeWithConvoyEntry(proc);
      ProcGotoLabel(proc, kPartyItemListLabelPlace);
      return;
    }
    if (keys & kKeyB) {
      EndSlotChoice(proc);
      PlayListSound(kSoundCancel);
      return;
    }
  }
  const int count = UnitItemCount(s->unit);
  // With three items the hand may reach slots 0 to 3, but 0 to 2 while help is open, as the empty
  // slot has nothing to explain.
  const int highest = PartyItemSlotLimit(count, helpOpen);
  // No second slot to move to: the unit has no items, or it has one and help is open.
  if (count == 0 || highest <= 0) return;
  const uint16_t repeated = gKeyState->repeated;
  int slot = s->slot;
  // Going round from one end to the other takes a fresh press. A held key repeats up to the end
  // and stops there.
  if (repeated & kKeyUp) {
    if (slot > 0)
      --slot;
    else if (keys & kKeyUp)
      slot = highest;
  } else if (repeated & kKeyDown) {
    if (slot < highest)
      ++slot;
    else if (keys & kKeyDown)
      slot = 0;
  }
  if (slot == s->slot) return;
  s->slot = static_cast<uint8_t>(slot);
  PlayListSound(kPartyListStepSound);
  PlaceSlotHand(s);
  if (helpOpen && s->unit->items[slot])
    PopUpItemHelpBox(kPartyListSlotHandX, kPartyListSlotHandTop + kPartyListRowHeight * slot,
                     s->unit->items[slot]);
}

// --- Trade with the owner ---------------------------------------------------------------

void StartOwnerTrade(Proc* proc) {
  PartyItemListProc* s = ListOf(proc);
  const PartyItemEntry* entry = EntryAt(s);
  const int owner = entry ? entry->owner : 0;
  const int slot = entry ? entry->slot : 0;
  LeavePartyItemList(proc);
  MapUnit* holder = owner ? FindUnitByCharacter(owner) : nullptr;
  if (holder) StartPrepTradeAtSlot(s->unit, holder, slot, proc);
}

void ListFadeIn(Proc*) { StartBrightnessFadeIn(16); }
void ListFadeOut(Proc*) { StartBrightnessFadeOut(16); }
int ListFadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int ListFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }

}  // namespace

// The routine set at a label runs frame after frame until it jumps to another label; the script
// does not fall from one of these sections into the next. A trade ends with a jump to the set-up
// label, behind PartyItemListBegin, so tab, cursors and scrolls are kept. Leaving fades out before
// anything is taken down.
const ProcCommand kPartyItemListScript[] = {
    ProcCmdName("Party item list"),
    ProcCmdYield(),
    ProcCmdCall(PartyItemListBegin),

    ProcCmdLabel(kPartyItemListLabelSetUp),
    ProcCmdCall(PartyItemListInit),
    ProcCmdCall(ListFadeIn),
    ProcCmdRepeatWhile(ListFadeInRunning),

    ProcCmdLabel(kPartyItemListLabelPlace),
    ProcCmdCall(PlacePartyItemListCursor),

    ProcCmdLabel(kPartyItemListLabelInput),
    ProcCmdSetRoutine(PartyItemListInput),

    ProcCmdLabel(kPartyItemListLabelSlidePrevious),
    ProcCmdSetRoutine(SlidePartyItemListLeft),

    ProcCmdLabel(kPartyItemListLabelSlideNext),
    ProcCmdSetRoutine(SlidePartyItemListRight),

    ProcCmdLabel(kPartyItemListLabelTrade),
    ProcCmdCall(ListFadeOut),
    ProcCmdRepeatWhile(ListFadeOutRunning),
    ProcCmdCall(StartOwnerTrade),
    ProcCmdYield(),
    ProcCmdGoto(kPartyItemListLabelSetUp),

    ProcCmdLabel(kPartyItemListLabelSlotChoice),
    ProcCmdCall(EnterPartyItemSlotChoice),
    ProcCmdSetRoutine(PartyItemSlotInput),

    ProcCmdLabel(kPartyItemListLabelLeave),
    ProcCmdCall(ListFadeOut),
    ProcCmdRepeatWhile(ListFadeOutRunning),
    ProcCmdCall(LeavePartyItemList),
    ProcCmdEnd(),
};

Proc* StartPartyItemList(MapUnit* unit, Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kPartyItemListScript, parent);
  // Stored after the spawn; the script yields before PartyItemListBegin, which reads it. The
  // result is null when no process could be started.
  if (proc) ListOf(proc)->unit = unit;
  return proc;
}

void PlacePartyItemListCursor(Proc* list) {
  PartyItemListProc* s = ListOf(list);
  int c = Cursor(s);
  const int scroll = Scroll(s);
  if (c != 0 && kPartyListRowHeight * c - scroll <= 15) ++c;
  if (kPartyListRowHeight * c - scroll + kPartyListTop > kPartyListBottomEdge && c != TabCount() - 1) --c;
  s->cursor[s->tab] = static_cast<int16_t>(c);
  ClampTab(s);
  PlacePointer(s);
}

int PartyItemSlotLimit(int itemCount, bool helpOpen) {
  if (itemCount >= kUnitItemSlots) return kUnitItemSlots - 1;
  return helpOpen ? itemCount - 1 : itemCount;
}

// Swaps the item in the chosen slot with the convoy entry under the cursor. The caller has checked
// the arena rule and that the entry is the convoy's; here just the cursor's range is tested. The
// slot's old item is read before CompactInventory, which may shift the slots.
void ExchangeWithConvoyEntry(Proc* list) {
  PartyItemListProc* s = ListOf(list);
  const int c = Cursor(s);
  if (c < 0 || c >= TabCount()) return;
  PartyItemEntry& entry = gPartyItemList.entries[c];
  const uint16_t old = s->unit->items[s->slot];
  s->unit->items[s->slot] = entry.item;
  CompactInventory(s->unit);
  entry.item = old;
  sListTabItems[c] = old;
  // The convoy is written before BuildList, which reads it back. An empty slot gave the entry item
  // 0, so the list must be built again to lose that entry. Otherwise the old item keeps the
  // entry's row, even if it belongs to another tab, until the next build.
  RebuildConvoyFromItemList();
  if (old == 0) BuildList(s);
  ClampTab(s);
  // Resetting the icon slots affects both sides of the screen, so the unit's panel and the rows
  // are both drawn again.
  ResetIconSlots();
  DrawUnitPanel(s);
  DrawRows(s);
  StartTimedCallback(DrawOwnerLineLater, 1, list);
  PlayListSound(kSoundConfirm);
}
