#include "mapplay/menus/item_menus.h"

#include <algorithm>

#include "data/item_menu_data.h"
#include "data/target_selection_defs.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/icons.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/event_triggers.h"
#include "events/text/face_slots.h"
#include "mapplay/camera_glide.h"
#include "mapplay/menus/item_discard.h"
#include "mapplay/menus/map_menu.h"
#include "mapplay/menus/target_candidates.h"
#include "mapplay/menus/target_selection.h"
#include "mapplay/menus/unit_action_menu.h"
#include "mapplay/range_display.h"
#include "mapplay/unit_select.h"
#include "mapplay/windows/help_box.h"
#include "mapplay/windows/target_info_windows.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/deployment.h"
#include "rules/item_effects.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/movement_ranges.h"
#include "rules/target_lists.h"
#include "rules/unit_actions.h"
#include "rules/unit_create.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"

namespace {

constexpr int kPromotionLevel = 10;
constexpr int kMaxStatusCounter = 7;
constexpr int kTorchVisionBonus = 4;

// The classes each promotion item accepts (ROM byte lists ending with 0).
struct PromotionClassList {
  uint8_t kind;
  uint32_t classes;
};
constexpr PromotionClassList kPromotionClassLists[] = {
    {100, 0x08FAA1F3},  //
    {101, 0x08FAA1FA},  //
    {102, 0x08FAA200},  //
    {103, 0x08FAA203},  //
    {104, 0x08FAA207},  //
    {136, 0x08FAA212},  //
    {138, 0x08FAA232},  //
    {151, 0x08FAA23A},  //
    {152, 0x08FAA240},  //
    {153, 0x08FAA242},  //
    {193, 0x08FAA23F},  //
};

// The route lords take the two lord promotions at any level.
constexpr int kLordCharacter = 1;
constexpr int kOtherLordCharacter = 15;
constexpr int kLordPromotion = 152;
constexpr int kOtherLordPromotion = 153;

uint32_t PromotionClassListOf(int kind) {
  for (const PromotionClassList& list : kPromotionClassLists) {
    if (list.kind == kind) return list.classes;
  }
  return 0;
}

bool IsPromotionKind(int kind) { return PromotionClassListOf(kind) != 0; }

bool ClassInRomList(uint32_t list, int klass) {
  for (uint32_t at = list; IsRomRange(at, 1); ++at) {
    const int entry = *ConsoleAddress<const uint8_t>(at);
    if (entry == 0) return false;
    if (entry == klass) return true;
  }
  return false;
}

// The target builders fill the shared candidate list; they leave the unit
// itself alone.
bool ListFindsTargets(void (*build)(MapUnit*), const MapUnit* unit) {
  build(const_cast<MapUnit*>(unit));
  return GetTargetCandidateCount() != 0;
}

bool DoorListFindsTargets(const MapUnit* unit, int terrain) {
  MakeTargetListForDoorKey(const_cast<MapUnit*>(unit), terrain);
  return GetTargetCandidateCount() != 0;
}

bool StandsOnChestWithEvent(const MapUnit* unit) {
  const BattleMapGrids& g = gBattleMapGrids;
  if (unit->x >= g.width || unit->y >= g.height) return false;
  return g.TerrainMap[unit->y][unit->x] == kTerrainChest && IsChestEventAt(unit->x, unit->y);
}

bool MapHasFog() { return gPlayState.fogVision != 0; }

// A booster is worth using when, with the caps applied, it raises anything.
bool BoosterChangesAStat(const MapUnit* unit, int item) {
  const ItemStatBonuses* bonus = ItemStatBonusList(item);
  if (!bonus) return false;
  MapUnit copy = *unit;
  auto add = [](int8_t& stat, int delta) { stat = static_cast<int8_t>(stat + delta); };
  add(copy.maxHp, bonus->hp);
  add(copy.power, bonus->power);
  add(copy.skill, bonus->skill);
  add(copy.speed, bonus->speed);
  add(copy.defense, bonus->defense);
  add(copy.resistance, bonus->resistance);
  add(copy.luck, bonus->luck);
  add(copy.moveBonus, bonus->movement);
  add(copy.conBonus, bonus->constitution);
  ClampUnitStats(&copy);
  return copy.maxHp != unit->maxHp || copy.power != unit->power || copy.skill != unit->skill ||
         copy.speed != unit->speed || copy.defense != unit->defense || copy.resistance != unit->resistance ||
         copy.luck != unit->luck || copy.moveBonus != unit->moveBonus || copy.conBonus != unit->conBonus;
}

int StatusCounter(const MapUnit* unit) { return unit->status >> 12 & 0xF; }
int StatusVisionBonus(const MapUnit* unit) { return unit->status >> 8 & 0xF; }

}  // namespace

bool PromotionItemUsable(const MapUnit* unit, int item) {
  const int kind = ItemIndexOf(item);
  const int character = UnitCharacterNumber(unit);
  const int klass = UnitClassNumber(unit);
  if ((character == kLordCharacter || character == kOtherLordCharacter) &&
      (kind == kLordPromotion || kind == kOtherLordPromotion) &&
      ClassInRomList(PromotionClassListOf(kind), klass)) {
    return true;
  }
  if (unit->level < kPromotionLevel) return false;
  const uint32_t list = PromotionClassListOf(kind);
  return list != 0 && ClassInRomList(list, klass);
}

bool ItemHasUsableTargets(const MapUnit* unit, int item) {
  if ((ItemAttributes(item) & kItemStaff) && !UnitMayUseStaff(unit, item)) return false;
  const int kind = ItemIndexOf(item);
  if (IsPromotionKind(kind)) return PromotionItemUsable(unit, item);
  if (kind >= 91 && kind <= 99) return BoosterChangesAStat(unit, item);
  switch (kind) {
    case 75:
    case 76:
    case 77: return ListFindsTargets(MakeTargetListForAdjacentHeal, unit);
    case 78:
    case 79: return ListFindsTargets(MakeTargetListForRangedHeal, unit);
    case 80: return ListFindsTargets(MakeTargetListForStatusCure, unit);
    case 81: return ListFindsTargets(MakeTargetListForHostileStatusStaff, unit);
    case 82: return ListFindsTargets(MakeTargetListForHostileStaff, unit);
    case 83: return ListFindsTargets(MakeTargetListForHostileStaffAlt, unit);
    case kItemTeleportStaff: return ListFindsTargets(MakeTargetListForTeleportStaff, unit);
    case 85: return ListFindsTargets(MakeTargetListForRangedAllyStaff, unit);
    case kItemTorchStaff: return MapHasFog();
    case 87: return ListFindsTargets(MakeTargetListForRepairStaff, unit);
    case 88: return ListFindsTargets(MakeTargetListForUnlockStaff, unit);
    case 89: return ListFindsTargets(MakeTargetListForResistanceStaff, unit);
    case 105:
    case 121: return StandsOnChestWithEvent(unit);
    case 106: return DoorListFindsTargets(unit, kTerrainDoor);
    case 107:
      if (!(UnitAbilities(unit) & kAbilityThief)) return false;
      return StandsOnChestWithEvent(unit) || DoorListFindsTargets(unit, kTerrainDoor) ||
             DoorListFindsTargets(unit, kTerrainDoorOther);
    case 108:
    case 109:
    case 162: return unit->hp < unit->maxHp;
    case 110: return StatusCounter(unit) < kMaxStatusCounter;
    case 111: return UnitStatusKind(unit) == 1;
    case 112: return MapHasFog() && StatusVisionBonus(unit) != kTorchVisionBonus;
    case 122: return ListFindsTargets(MakeTargetListForOpenTiles, unit);
    case 123: return ListFindsTargets(MakeTargetListForEmptyTiles, unit);
    case 125:
    case 126:
    case 127:
    case 128: return ListFindsTargets(MakeTargetListForStatusItems, unit);
    case kItemDarkBooster: return !(unit->state & kUnitBoosted);
    case 140: return ListFindsTargets(FindHurtAllyForStaff, unit);
    case kItemLevelReduction: return unit->level >= kPromotionLevel;
    default: return false;
  }
}

bool IsItemUsableOutsideBattle(const MapUnit* unit, int item) {
  if (ItemAttributes(item) & kItemStaff) return false;
  const int kind = ItemIndexOf(item);
  if ((kind >= 91 && kind <= 99) || IsPromotionKind(kind) || kind == kItemDarkBooster ||
      kind == kItemLevelReduction) {
    return ItemHasUsableTargets(unit, item);
  }
  return false;
}

int UseGreyedHelpText(int item) {
  const int kind = ItemIndexOf(item);
  if (IsPromotionKind(kind)) {
    MapUnit atPromotionLevel = *ActiveUnit();
    atPromotionLevel.level = kPromotionLevel;
    return PromotionItemUsable(&atPromotionLevel, item) ? kHelpUseLevelTooLow : kHelpUseNotNow;
  }
  if ((kind >= 91 && kind <= 99) || (kind >= 108 && kind <= 112) || kind == kItemTorchStaff || kind == 162) {
    return kHelpUseNoEffect;
  }
  switch (kind) {
    case 105:
    case 121: return kHelpUseNoChest;
    case 106: return kHelpUseNoDoor;
    case 107:
      return (UnitAbilities(ActiveUnit()) & kAbilityThief) ? kHelpUseNothingToOpen : kHelpUseNeedsThief;
    case kItemLevelReduction: return kHelpUseLevelTooLowToLose;
    default: return kHelpUseNotNow;
  }
}

// The item list, its sub-menu and the discard question.
namespace {

constexpr int kFirstItemListId = 0x43;
constexpr uint32_t kItemUndiscardable = 0x10;
constexpr uint32_t kSubMenuFontVram = kVramBase + 0x4000;
constexpr int kSubMenuFontTile = 0x200;
constexpr int kSubMenuColumnOffset = 9;

constexpr int kHelpCannotEquip = 2095;
constexpr int kHelpCannotDiscard = 2097;

// The portrait and the stat window beside the lists.
constexpr uint32_t kListFaceBits = 2;
constexpr int kListFaceBlinkKind = 5;  // the eyes never blink
constexpr int kStatAreaRows = 13;
constexpr int kStatAreaColumnsFrame = 15;
constexpr int kStatAreaColumnsText = 14;

// The tiles of both menu layers under the sub-menu and the question.
constexpr int kSavedColumns = 9;
constexpr int kSavedRows = 19;
constexpr int kMenuLayers = 2;
struct SavedMenuTiles {
  int8_t column;
  int8_t row;
  uint16_t tiles[kMenuLayers][kSavedRows][kSavedColumns];
};
SavedMenuTiles gSavedMenuTiles;
GlyphFont gSubMenuFont;

MapUnit* ListUnit() { return ActiveUnit(); }
int ChosenSlot() { return gActionData.itemSlot; }
int ChosenItem() { return ListUnit()->items[ChosenSlot()]; }

template <typename Visit>
void ForEachSavedTile(Visit visit, int firstLayer = 0) {
  for (int layer = firstLayer; layer < kMenuLayers; ++layer) {
    uint16_t* map = BgMapBuffer(layer);
    for (int r = 0; r < kSavedRows; ++r) {
      const int row = gSavedMenuTiles.row + r;
      if (row < 0 || row >= kMapBufferWidth) continue;
      for (int c = 0; c < kSavedColumns; ++c) {
        const int column = gSavedMenuTiles.column + c;
        if (column < 0 || column >= kMapBufferWidth) continue;
        visit(map[row * kMapBufferWidth + column], gSavedMenuTiles.tiles[layer][r][c]);
      }
    }
  }
}

void SaveMenuTiles(int column, int row) {
  gSavedMenuTiles.column = static_cast<int8_t>(column);
  gSavedMenuTiles.row = static_cast<int8_t>(row);
  ForEachSavedTile([](uint16_t& map, uint16_t& saved) { saved = map; });
}

void RestoreMenuTiles() {
  ForEachSavedTile([](uint16_t& map, uint16_t& saved) { map = saved; });
}

// The saved tiles of the frame layer back; the text layer's entries there
// are taken off instead: they name font tiles given back since they were
// saved, which other lines take now.
void RestoreMenuFrameTiles() {
  ForEachSavedTile([](uint16_t& map, uint16_t&) { map = 0; });
  ForEachSavedTile([](uint16_t& map, uint16_t& saved) { map = saved; }, 1);
}

void UploadMenuLayers() { RequestBgMapUpload(1 << 0 | 1 << 1); }

void ClearStatArea() {
  ClearMapRect(BgMapBuffer(0), kStatWindowColumn, kStatWindowRow, kStatAreaColumnsText, kStatAreaRows);
  ClearMapRect(BgMapBuffer(1), kStatWindowColumn, kStatWindowRow, kStatAreaColumnsFrame, kStatAreaRows);
}

int TextLayerOf(const MenuProc* menu) { return menu->layers >> 2 & 3; }

bool IsWeapon(int item) { return (ItemAttributes(item) & kItemWeapon) != 0; }

// The rules of the action menu's trade command.
bool TradeCommandUsable(MapUnit* unit) {
  if (unit->state & kUnitDoneForTurn) return false;
  if (gMapScreenState.doneThisTurn & kDoneTrade) return false;
  if (UnitAbilities(unit) & kAbilityNoTrade) return false;
  MakeTargetListForTrade(unit);
  return GetTargetCandidateCount() != 0;
}

}  // namespace

void StartListFace(const MapUnit* unit, int x, int y) {
  const int portrait = UnitPortraitId(unit);
  if (portrait == 0) return;
  StartFace(0, portrait, x, y, kListFaceBits);
  SetFaceSlotBlinkKind(0, kListFaceBlinkKind);
}

// Under the list, so that it ends when the list closes; a window left from
// an earlier list would otherwise keep that list's unit.
void StartListStatWindow(MenuProc* list, MapUnit* unit, int column, int row) {
  EndItemStatWindow();
  StartItemStatWindow(list->proc, unit, column, row);
}

namespace {

// The lists open after a move, whose blue squares cycled their colours
// through background palette 4, the icons' own, over tiles the icons may
// have held: their icons start afresh in their colours, as the attack
// list's do.
void ResetListIcons() {
  ResetIconSlots();
  LoadIconPalettes(kIconPaletteBank);
}

MenuProc* OpenItemListMenu(MapUnit* unit) {
  ResetListIcons();
  MenuProc* list = OpenMenuDefault(&kItemListMenu);
  HoldHandInWindow(list);
  StartListFace(unit, kListFaceX, kListFaceY);
  StartListStatWindow(list, unit, kStatWindowColumn, kStatWindowRow);
  return list;
}

}  // namespace

void OpenItemList(MapUnit* unit) { OpenItemListMenu(unit); }

uint8_t ItemListSlotAvailability(const MenuItemDef* definition, int) {
  const int item = ListUnit()->items[definition->itemId - kFirstItemListId];
  if (item == 0) return kMenuItemHidden;
  return ItemHasUsableTargets(ListUnit(), item) ? kMenuItemUsable : kMenuItemGreyed;
}

namespace {

int ListSlotItem(const MenuItemProc* item) {
  return ListUnit()->items[item->definition->itemId - kFirstItemListId];
}

// A weapon the unit may wield, or another item that is no ring and has a
// use now.
bool ListSlotEnabled(int value) {
  MapUnit* unit = ListUnit();
  return IsWeapon(value) ? UnitMayWieldWeapon(unit, value)
                         : ItemWeaponType(value) != kWeaponTypeRing && ItemHasUsableTargets(unit, value);
}

uint16_t* ListSlotMap(const MenuProc* list, const MenuItemProc* item) {
  return BgMapBuffer(TextLayerOf(list)) + item->row * kMapBufferWidth + item->column;
}

// The sub-menu (and the discard question after it) opens over the item
// list's right part, its rows on the list's: a name as wide as its room,
// which runs a few pixels past the window's frame, would lose the far part
// of its last letter under the frame, and its hand points at its words from
// further left (its box from kPointingHandReach pixels before the hand's
// x), where it would lie on the name's last letters. While the window
// stands there, each name on its rows (the one above it too, whose lower
// half lies on its top frame row) ends on a whole letter before its
// frame, and the one on the hand's row before the hand's box, its wobble
// then keeping a gap from it at its far end; the names take their whole
// room again as the hand leaves their row or the window closes.
bool gNamesFitted = false;

MenuProc* ListOf(const MenuProc* window) {
  Proc* parent = window->proc->parent;
  if (!parent) return nullptr;
  MenuProc* list = MenuOfProc(parent);
  if (list->definition != &kItemListMenu || (list->flags & kMenuFlagClosing)) return nullptr;
  return list;
}

// The list's name again, within `room` pixels and on the map columns up to
// the window's frame, in the default font whose columns it was given.
void RedrawListName(MenuProc* list, MenuItemProc* item, int room, int columns) {
  const int value = ListSlotItem(item);
  GlyphFont* font = SwapFont(nullptr);
  RedrawItemEntryName(&item->textLine, value, ListSlotEnabled(value), ListSlotMap(list, item), room, columns);
  SelectFont(font);
  RequestBgMapUpload(1 << TextLayerOf(list));
}

// The list's names on the window's rows drawn again: fitted before the
// window's frame and before the hand on `handRow`, or with their whole room.
void RedrawNamesUnder(const MenuProc* window, bool fitted, int handRow) {
  MenuProc* list = ListOf(window);
  if (!list) return;
  for (int i = 0; i < list->itemCount; ++i) {
    MenuItemProc* item = list->items[i];
    // A name's line takes two rows: the one over the window's first row
    // stands under its frame with its lower half.
    if (item->row + 1 < window->y || item->row >= window->y + window->height) continue;
    const int nameColumn = item->column + kItemEntryNameColumn;
    int room = ItemEntryNameRoom();
    if (fitted) room = std::min(room, 8 * (window->x - nameColumn));
    if (fitted && item->row == handRow) {
      const int handX = 8 * (window->x + 1) - kPointingHandClearance;
      room = std::min(room, handX - kPointingHandReach - 8 * nameColumn);
    }
    RedrawListName(list, item, room, window->x - nameColumn);
    // The entry over the window's top frame row: what it shows from the
    // frame's column on (a name's end, the uses' figures) would stand there
    // with its lower half under the frame. It is under the window's width
    // as the entries inside are; the tiles saved from that row give it back
    // as the window closes.
    if (item->row + 1 == window->y)
      ClearMapRect(BgMapBuffer(TextLayerOf(list)), window->x, item->row, window->width, 1);
  }
}

void GiveBackNamesUnder(const MenuProc* window) {
  if (!gNamesFitted) return;
  gNamesFitted = false;
  RedrawNamesUnder(window, false, -1);
}

}  // namespace

void DrawItemListSlot(MenuProc* menu, MenuItemProc* item) {
  const int value = ListSlotItem(item);
  PrintItemEntry(&item->textLine, value, ListSlotEnabled(value), ListSlotMap(menu, item));
}

void ItemSubMenuSwitchIn(MenuProc* menu, MenuItemProc* command) {
  RedrawNamesUnder(menu, true, command->row);
  gNamesFitted = true;
}

void ItemSubMenuSwitchOut(MenuProc* menu, MenuItemProc*) {
  // A closing window's callers draw the list again or clear it.
  if (!(menu->flags & kMenuFlagClosing)) GiveBackNamesUnder(menu);
}

void ItemListSlotSwitchIn(MenuProc*, MenuItemProc* item) {
  DrawDiscardItemStats(item->definition->itemId - kFirstItemListId);
}

void ShowItemListSlotHelp(MenuProc* menu, MenuItemProc* item) {
  int x;
  int y;
  MenuCursorPixelPos(menu, &x, &y);
  PopUpItemHelpBox(x, y, ListUnit()->items[item->definition->itemId - kFirstItemListId]);
}

MenuAction ItemListSlotSelect(MenuProc* menu, MenuItemProc* item) {
  gActionData.itemSlot = static_cast<uint8_t>(item->definition->itemId - kFirstItemListId);
  SetUpGlyphFont(&gSubMenuFont, kSubMenuFontVram, kSubMenuFontTile, 0);
  SelectFont(&gSubMenuFont);
  const int column = item->column + kSubMenuColumnOffset;
  const int row = item->row - 1;
  gNamesFitted = false;
  // From the row above the window: the entry there gives up its part over
  // the window's columns while the window stands.
  SaveMenuTiles(column, row - 1);
  OpenMenuAtWithParent(&kItemSubMenu, PackMenuRect(column, row, kItemSubMenu.width, kItemSubMenu.height),
                       menu->proc);
  return kMenuActionSoundConfirm;
}

void SelectDefaultFont(MenuProc*) { SelectFont(nullptr); }

uint8_t ItemUseAvailability(const MenuItemDef*, int) {
  MapUnit* unit = ListUnit();
  const int item = ChosenItem();
  const int type = ItemWeaponType(item);
  if (ItemUseEffect(item) == 0 || type == kWeaponTypeStaff || type == kWeaponTypeRing) return kMenuItemHidden;
  if (IsWeapon(item) && !UnitMayWieldWeapon(unit, item)) return kMenuItemHidden;
  return ItemHasUsableTargets(unit, item) ? kMenuItemUsable : kMenuItemGreyed;
}

uint8_t ItemEquipAvailability(const MenuItemDef*, int) {
  const int item = ChosenItem();
  if (!IsWeapon(item)) return kMenuItemHidden;
  return UnitMayWieldWeapon(ListUnit(), item) ? kMenuItemUsable : kMenuItemGreyed;
}

uint8_t ItemTradeAvailability(const MenuItemDef*, int) {
  return TradeCommandUsable(ListUnit()) ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t ItemDiscardAvailability(const MenuItemDef*, int) {
  return (ItemAttributes(ChosenItem()) & kItemUndiscardable) ? kMenuItemGreyed : kMenuItemUsable;
}

MenuAction ItemUseSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) {
    PinHandCursor(menu, UseGreyedHelpText(ChosenItem()));
    return kMenuActionSoundCancel;
  }
  ClearTextLayers();
  StartItemUse(ListUnit(), ChosenItem());
  PlayInterfaceSound(kSoundConfirm);
  SelectFont(nullptr);
  ResetFontTiles();
  CloseAllMenus();
  return kMenuActionHandled | kMenuActionEndFace;
}

namespace {

// The list opened again where the window over it stood, the font's
// columns given back before. The list and the stat window draw their text
// on the list's first frame, a frame later; until then no text entry of
// theirs stays on the map, or a row would show its uses (glyphs of their
// own) without its name, whose tiles the new lines take and clear, and the
// stat window its figures without their words. Their frames show at once:
// the saved ones, then the list's own at its new height, what a list
// shorter by a discarded item leaves below it cleared on both layers.
void ReopenListInPlace(bool clearStatArea) {
  RestoreMenuFrameTiles();
  if (clearStatArea) ClearStatArea();
  ClearMapRect(BgMapBuffer(0), kStatWindowColumn, kStatWindowRow, kStatAreaColumnsText, kStatAreaRows);
  MenuProc* list = OpenItemListMenu(ListUnit());
  constexpr int kMostListRows = 2 * kUnitItemSlots + 2;
  for (int layer = 0; layer < kMenuLayers; ++layer)
    ClearMapRect(BgMapBuffer(layer), list->x, list->y, list->width, kMostListRows);
  PaintMenuFrame(BgMapBuffer(list->layers & 3), list->x, list->y, list->width, list->height,
                 list->frameTileBase, list->definition->frameStyle);
  UploadMenuLayers();
}

// Back to the item list, as it was before the sub-menu opened.
void ReopenItemList() {
  SelectFont(nullptr);
  ResetFontTiles();
  CloseAllMenus();
  ReopenListInPlace(false);
}

MenuAction ReturnAfterDiscard() {
  SelectFont(nullptr);
  ResetFontTiles();
  CloseAllMenus();
  if (UnitItemCount(ListUnit()) != 0) {
    ReopenListInPlace(true);
    return kMenuActionHandled;
  }
  ClearTextLayers();
  EndFaceSlot(0);
  OpenActionMenu();
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundCancel | kMenuActionClearLayers;
}

}  // namespace

MenuAction ItemEquipSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) {
    PinHandCursor(menu, kHelpCannotEquip);
    return kMenuActionSoundCancel;
  }
  EquipInventorySlot(ListUnit(), ChosenSlot());
  ReopenItemList();
  return kMenuActionHandled;
}

MenuAction ItemTradeSelect(MenuProc*, MenuItemProc*) {
  gMapScreenState.TradePresetSlot = static_cast<uint8_t>(ChosenSlot());
  SelectFont(nullptr);
  ResetFontTiles();
  CloseAllMenus();
  EndFaceSlot(0);
  ClearTextLayers();
  MakeTargetListForTrade(ListUnit());
  StartTargetSelection(&TradeTargetSel);
  return kMenuActionHandled;
}

MenuAction ItemDiscardSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) {
    PinHandCursor(menu, kHelpCannotDiscard);
    return kMenuActionSoundCancel;
  }
  // The question takes the sub-menu's place under the item list; the
  // sub-menu closes on the next frame. Its end selects the default font
  // before the question draws, so the question's lines are taken from that
  // font too: taken from the sub-menu's, they would be drawn over the item
  // list's names.
  SelectFont(nullptr);
  GiveBackNamesUnder(menu);
  // The sub-menu's tiles go as it closes, and the question stands at its
  // column: three columns further right, its hand (its box from 12 pixels
  // left of the question's frame) would lie on the first letters of the
  // commands the sub-menu leaves there, or, with the list put back, on the
  // uses of the items on its rows. At the sub-menu's column its hand stands
  // where the sub-menu's did, and the name on its row ends before it.
  RestoreMenuTiles();
  UploadMenuLayers();
  const int column = menu->x;
  MenuProc* question = OpenMenuAtWithParent(
      &kDiscardQuestionMenu,
      PackMenuRect(column, menu->y, kDiscardQuestionMenu.width, kDiscardQuestionMenu.height),
      menu->proc->parent);
  question->current = 1;  // "no"
  return kMenuActionCloseNextFrame | kMenuActionSoundConfirm;
}

MenuAction DiscardYesSelect(MenuProc*, MenuItemProc*) {
  const int slot = ChosenSlot();
  TakeItemFromSlot(ListUnit(), slot);
  if (slot != 0) ClearMapRect(BgMapBuffer(0), 0, 0, kMapBufferWidth, kMapBufferWidth);
  return ReturnAfterDiscard();
}

MenuAction CloseItemSubMenu(MenuProc* menu, MenuItemProc*) {
  SelectFont(nullptr);
  GiveBackNamesUnder(menu);
  RestoreMenuTiles();
  UploadMenuLayers();
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundCancel;
}

// Item and staff uses, the staff list and the staff callbacks.
namespace {

constexpr int kFirstStaffListId = 0x3E;
constexpr uint16_t kGreenRange = 0x4;
constexpr uint16_t kWarpRange = 0x1;
constexpr int kRangeLayer = 2;

constexpr MenuAction kStaffChosen =
    kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm | kMenuActionClearLayers;

// A staff selection: its list, the help that goes with it, whether sound
// 106 follows the help, and its select override (null: the definition's).
struct StaffUse {
  uint8_t firstKind;
  uint8_t lastKind;
  void (*buildList)(MapUnit* subject);
  const TargetSelectionTemplate* selection;
  TargetAction selectOverride;
  uint16_t help;
  bool sound;
};

const StaffUse kStaffUses[] = {
    {75, 77, MakeTargetListForAdjacentHeal, &HealStaffTargetSel, nullptr, 2134, false},
    {78, 78, MakeTargetListForRangedHeal, &HealStaffTargetSel, nullptr, 2134, false},
    {80, 80, MakeTargetListForStatusCure, &CureStaffTargetSel, nullptr, 2137, false},
    {81, 81, MakeTargetListForHostileStatusStaff, &HostileStaffTargetSel, nullptr, 2141, false},
    {82, 82, MakeTargetListForHostileStaff, &HostileStaffTargetSel, nullptr, 2141, false},
    {83, 83, MakeTargetListForHostileStaffAlt, &HostileStaffTargetSel, nullptr, 2141, false},
    {84, 84, MakeTargetListForTeleportStaff, &StaffUnitTargetSel, TeleportUnitChosen, 2135, true},
    {85, 85, MakeTargetListForRangedAllyStaff, &StaffUnitTargetSel, StaffUnitChosen, 2136, false},
    {87, 87, MakeTargetListForRepairStaff, &RepairTargetSel, nullptr, 2138, true},
    {88, 88, MakeTargetListForUnlockStaff, &StaffTileTargetSel, StaffTileChosen, 2140, true},
    {89, 89, MakeTargetListForResistanceStaff, &BarrierStaffTargetSel, nullptr, 2139, false},
    {122, 122, MakeTargetListForOpenTiles, &StaffTileTargetSel, StaffTileChosen, 2143, true},
    {123, 123, MakeTargetListForEmptyTiles, &StaffTileTargetSel, StaffTileChosen, 2144, true},
    {125, 128, MakeTargetListForStatusItems, &StaffUnitTargetSel, StaffUnitChosen, 2145, false},
};

const StaffUse* StaffUseOf(int kind) {
  for (const StaffUse& use : kStaffUses) {
    if (kind >= use.firstKind && kind <= use.lastKind) return &use;
  }
  return nullptr;
}

void ClearRangeLayer() {
  ClearMapRect(BgMapBuffer(kRangeLayer), 0, 0, kMapBufferWidth, kMapBufferWidth);
  RequestBgMapUpload(1 << kRangeLayer);
}

// The staff is used at once on the chosen unit or tile.
void CommitStaffUse() {
  EndRangeDisplay();
  ClearRangeLayer();
  gActionData.actionId = kUnitActionUseItem;
}

void PaintSlotRange(MapUnit* unit, int slot) {
  FillMapGrid(gBattleMapGrids.MovementMap, 255);
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  MapAddItemRange(unit, UnitMaxItemRange(unit, slot));
}

}  // namespace

void StartItemUse(MapUnit* unit, int item) {
  ClearTextLayers();
  EndFaceSlot(0);
  const int kind = ItemIndexOf(item);
  if (const StaffUse* use = StaffUseOf(kind)) {
    use->buildList(unit);
    FillMapGrid(gBattleMapGrids.MovementMap, 255);
    Proc* selection = use->selectOverride ? StartTargetSelectionEx(use->selection, use->selectOverride)
                                          : StartTargetSelection(use->selection);
    ShowHelpMessageBox(selection, use->help);
    if (use->sound) PlayInterfaceSound(kSoundConfirm);
    return;
  }
  switch (kind) {
    case 79:
    case 140: CommitStaffUse(); return;
    case kItemTorchStaff:
      ProcSpawn(kTorchTilePickScript, 3);
      PlayInterfaceSound(kSoundConfirm);
      return;
    default: gActionData.actionId = kUnitActionUseItemNoTarget; return;
  }
}

MenuAction StaffUnitChosen(Proc*, TargetCandidate* candidate) {
  gActionData.target = candidate->unitId;
  CommitStaffUse();
  return kStaffChosen;
}

MenuAction StaffTileChosen(Proc*, TargetCandidate* candidate) {
  gActionData.targetX = static_cast<uint8_t>(candidate->x);
  gActionData.targetY = static_cast<uint8_t>(candidate->y);
  CommitStaffUse();
  return kStaffChosen;
}

MenuAction TeleportUnitChosen(Proc* selection, TargetCandidate* candidate) {
  CloseTargetSelection(selection);
  gActionData.target = candidate->unitId;
  ProcSpawn(kTeleportTilePickScript, 3);
  return kMenuActionSoundConfirm;
}

void OpenStaffList(MapUnit* unit) {
  ResetListIcons();
  MenuProc* list = OpenMenuDefault(&kStaffListMenu);
  HoldHandInWindow(list);
  StartListFace(unit, kListFaceX, kListFaceY);
  StartListStatWindow(list, unit, kStatWindowColumn, kStatWindowRow);
}

uint8_t StaffListSlotAvailability(const MenuItemDef* definition, int) {
  const int item = ListUnit()->items[definition->itemId - kFirstStaffListId];
  if (ItemWeaponType(item) != kWeaponTypeStaff || !ItemHasUsableTargets(ListUnit(), item))
    return kMenuItemHidden;
  return kMenuItemUsable;
}

void DrawStaffListSlot(MenuProc* menu, MenuItemProc* item) {
  MapUnit* unit = ListUnit();
  const int value = unit->items[item->definition->itemId - kFirstStaffListId];
  PrintItemEntry(&item->textLine, value, UnitMayUseStaff(unit, value),
                 BgMapBuffer(TextLayerOf(menu)) + item->row * kMapBufferWidth + item->column);
}

void StaffListSlotSwitchIn(MenuProc*, MenuItemProc* item) {
  const int slot = item->definition->itemId - kFirstStaffListId;
  DrawDiscardItemStats(slot);
  PaintSlotRange(ListUnit(), slot);
  ShowRangesInMode(kGreenRange);
}

void StaffListSlotSwitchOut(MenuProc*, MenuItemProc*) { EndRangeDisplay(); }

void ShowStaffListSlotHelp(MenuProc* menu, MenuItemProc* item) {
  int x;
  int y;
  MenuCursorPixelPos(menu, &x, &y);
  PopUpItemHelpBox(x, y, ListUnit()->items[item->definition->itemId - kFirstStaffListId]);
}

MenuAction StaffListSlotSelect(MenuProc*, MenuItemProc* item) {
  MapUnit* unit = ListUnit();
  EquipInventorySlot(unit, item->definition->itemId - kFirstStaffListId);
  gActionData.itemSlot = 0;
  ClearTextLayers();
  StartItemUse(unit, unit->items[0]);
  return kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm;
}

// The teleport and torch tile picks.
namespace {

constexpr int kWarpHelp = 2131;
constexpr int kTorchHelp = 2142;
constexpr int kCursorStyleTorch = 1;
constexpr uint16_t kPickAcceptLabel = 1;
constexpr uint16_t kPickCancelLabel = 2;  // labels are found only before the script's end
constexpr uint16_t kPickDoneLabel = 3;

struct TilePickState {
  SpriteAnimHandle* marker;
};

TilePickState* PickOf(Proc* proc) { return ProcUserArea<TilePickState>(proc); }

void LockLogic(Proc*) { PauseLogicProcs(); }
void UnlockLogic(Proc*) { ResumeLogicProcs(); }

MapUnit* PickTarget() { return UnitBySlot(gActionData.target); }

void ScrollToActiveUnit(Proc* proc) {
  const MapUnit* unit = ActiveUnit();
  SetCursorTile(unit->x, unit->y);
  StartCameraScrollTo(proc, unit->x, unit->y);
}

void EndTilePick(Proc* proc) {
  EndRangeDisplay();
  SpriteAnimFree(PickOf(proc)->marker);
  PickOf(proc)->marker = nullptr;
}

// A on a valid tile chooses it; A elsewhere is refused; B cancels.
template <bool (*ValidTile)(int x, int y)>
bool StepTilePick(Proc* proc) {
  MovePlayerCursorByKeys();
  const uint16_t pressed = gKeyState->newPresses;
  const int x = gMapScreenState.cursorX;
  const int y = gMapScreenState.cursorY;
  if (pressed & kKeyA) {
    if (!ValidTile(x, y)) {
      PlayInterfaceSound(kSoundRefused);
      return false;
    }
    ProcStopRoutine(proc);
    gActionData.targetX = static_cast<uint8_t>(x);
    gActionData.targetY = static_cast<uint8_t>(y);
    CommitStaffUse();
    PlayInterfaceSound(kSoundConfirm);
    return true;
  }
  if (pressed & kKeyB) {
    ProcStopRoutine(proc);
    ClearRangeLayer();
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, kPickCancelLabel);
    return true;
  }
  return ValidTile(x, y);
}

bool WarpTileValid(int x, int y) { return gBattleMapGrids.MovementMap[y][x] != 255; }
bool TorchTileValid(int x, int y) { return gBattleMapGrids.RangeMap[y][x] != 0; }

void WarpPickShowHelp(Proc* proc) {
  PickOf(proc)->marker = nullptr;
  ShowHelpMessageBox(proc, kWarpHelp);
  const MapUnit* target = PickTarget();
  if (target) StartCameraScrollTo(proc, target->x, target->y);
}

void WarpPickMarkTiles(Proc* proc) {
  EndRangeDisplay();
  const MapUnit* target = PickTarget();
  if (target) BuildWarpDestinationArea(ActiveUnit(), target);
  gMapScreenState.flags &= ~kMapFlagCursorInRange;
  ShowRangesInMode(kWarpRange);
  if (target) SetCursorTile(target->x, target->y);
  if (IsRomRange(kWarpMarkerAnimation, 4)) {
    PickOf(proc)->marker = SpriteAnimCreate(ConsoleAddress<const void>(kWarpMarkerAnimation), 0);
  }
}

void WarpPickStep(Proc* proc) {
  const bool valid = StepTilePick<WarpTileValid>(proc);
  SpriteAnimHandle* marker = PickOf(proc)->marker;
  if (!marker || !proc->routine) return;
  SpriteAnimSetAnimation(marker, valid ? 1 : 0);
  SpriteAnimDisplay(marker, gMapScreenState.cursorShownX - gMapScreenState.cameraX,
                    gMapScreenState.cursorShownY - gMapScreenState.cameraY);
}

void TorchPickStart(Proc* proc) {
  PickOf(proc)->marker = nullptr;
  gMapScreenState.flags |= kMapFlagRangeSquares;
  ShowHelpMessageBox(proc, kTorchHelp);
  const MapUnit* unit = ActiveUnit();
  StartCameraScrollTo(proc, unit->x, unit->y);
}

void TorchPickStep(Proc* proc) {
  StepTilePick<TorchTileValid>(proc);
  if (proc->routine)
    DrawMapCursorSprite(gMapScreenState.cursorShownX, gMapScreenState.cursorShownY, kCursorStyleTorch);
}

void PickLeave(Proc*) {
  ResetFontTiles();
  EndRangeDisplay();
  EndHelpMessageBox();
}

void PickAccept(Proc* proc) {
  PickLeave(proc);
  ScrollToActiveUnit(proc);
}

void PickCancel(Proc* proc) {
  PickLeave(proc);
  const MapUnit* unit = ActiveUnit();
  SetCursorTile(unit->x, unit->y);
  ProcSpawn(kCameraThenActionMenuScript, 3);
}

}  // namespace

const ProcCommand kTeleportTilePickScript[] = {
    ProcCmdSetOnEnd(EndTilePick),
    ProcCmdCall(LockLogic),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdCall(WarpPickShowHelp),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdCall(WarpPickMarkTiles),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdSetRoutine(WarpPickStep),
    ProcCmdGoto(kPickAcceptLabel),
    ProcCmdLabel(kPickCancelLabel),
    ProcCmdCall(PickCancel),
    ProcCmdGoto(kPickDoneLabel),
    ProcCmdLabel(kPickAcceptLabel),
    ProcCmdCall(PickAccept),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdLabel(kPickDoneLabel),
    ProcCmdYield(),
    ProcCmdCall(UnlockLogic),
    ProcCmdEnd(),
};

const ProcCommand kTorchTilePickScript[] = {
    ProcCmdSetOnEnd(EndTilePick),     ProcCmdCall(LockLogic),
    ProcCmdCall(TorchPickStart),      ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdSetRoutine(TorchPickStep), ProcCmdGoto(kPickAcceptLabel),
    ProcCmdLabel(kPickCancelLabel),   ProcCmdCall(PickCancel),
    ProcCmdGoto(kPickDoneLabel),      ProcCmdLabel(kPickAcceptLabel),
    ProcCmdCall(PickAccept),          ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdLabel(kPickDoneLabel),     ProcCmdYield(),
    ProcCmdCall(UnlockLogic),         ProcCmdEnd(),
};

// The repair list of the unit chosen in the repair selection.
namespace {

constexpr int kFirstRepairListId = 0x1A;
// The repair list is two columns wider than the other lists and stands from
// the menus' first column too: its face stands two columns further right
// than theirs, and its stat window, which finds no room right of the list,
// under it (the list stands a row higher than the others to leave it room).
constexpr int kRepairFaceX = kListFaceX + 16;
constexpr int kRepairFaceY = 12;
constexpr int kRepairStatColumn = 16;
constexpr int kRepairStatRow = 12;

// Items no repair reaches: unbreakable ones and those that never wear.
constexpr uint32_t kItemNeverRepaired = kItemUnbreakable | kItemNeverWornA | kItemSpecialWeapon;
constexpr int kHelpRepairNever = 2117;
constexpr int kHelpRepairUnworn = 2104;
constexpr int kHelpRepairNotEquipment = 2105;

constexpr MenuAction kRepairChosen = kStaffChosen | kMenuActionEndFace;  // 0x37
constexpr MenuAction kRepairTargetChosen = kStaffChosen;                 // 0x17

MapUnit* RepairTarget() { return UnitBySlot(gActionData.target); }
int RepairSlotOf(const MenuItemDef* definition) { return definition->itemId - kFirstRepairListId; }
int RepairItemOf(const MenuItemDef* definition) {
  return UnitItemAt(RepairTarget(), RepairSlotOf(definition));
}

}  // namespace

uint8_t RepairListSlotAvailability(const MenuItemDef* definition, int) {
  const int item = RepairItemOf(definition);
  if (item == 0) return kMenuItemHidden;
  return IsItemWorn(item) ? kMenuItemUsable : kMenuItemGreyed;
}

void DrawRepairListSlot(MenuProc* menu, MenuItemProc* item) {
  DrawItemEntryWithUses(&item->textLine, RepairItemOf(item->definition),
                        item->availability == kMenuItemUsable,
                        BgMapBuffer(TextLayerOf(menu)) + item->row * kMapBufferWidth + item->column);
}

void RepairListSlotSwitchIn(MenuProc*, MenuItemProc* item) {
  DrawDiscardItemStats(RepairSlotOf(item->definition));
}

void ShowRepairListSlotHelp(MenuProc* menu, MenuItemProc* item) {
  int x;
  int y;
  MenuCursorPixelPos(menu, &x, &y);
  PopUpItemHelpBox(x, y, RepairItemOf(item->definition));
}

MenuAction RepairListSlotSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) {
    const int value = RepairItemOf(item->definition);
    const uint32_t attributes = ItemAttributes(value);
    if (attributes & kItemNeverRepaired) {
      PinHandCursor(menu, kHelpRepairNever);
    } else if (attributes & (kItemWeapon | kItemStaff)) {
      // Kept: worn equipment that still came out greyed answers without help.
      if (ItemUsesLeft(value) == ItemMaxUses(value)) PinHandCursor(menu, kHelpRepairUnworn);
    } else {
      PinHandCursor(menu, kHelpRepairNotEquipment);
    }
    return kMenuActionSoundCancel;
  }
  gActionData.targetDetail = static_cast<uint8_t>(RepairSlotOf(item->definition));
  CommitStaffUse();
  return kRepairChosen;
}

MenuAction RepairTargetSelSelect(Proc*, TargetCandidate* candidate) {
  ResetFontTiles();
  gActionData.target = candidate->unitId;
  MapUnit* target = RepairTarget();
  // The target's items are item lines, drawn after the staff's range.
  ResetListIcons();
  MenuProc* list = OpenMenuDefault(&kRepairListMenu);
  HoldHandInWindow(list);
  StartListStatWindow(list, target, kRepairStatColumn, kRepairStatRow);
  StartListFace(target, kRepairFaceX, kRepairFaceY);
  return kRepairTargetChosen;
}

// The staff and repair selections' windows (StartItemUse shows their help
// text): each change turns the user towards the candidate and fills the
// window for it.
namespace {

MapUnit* FaceStaffCandidate(const TargetCandidate* candidate) {
  FaceActorTowardTarget(candidate->x, candidate->y);
  return UnitBySlot(candidate->unitId);
}

}  // namespace

void HostileStaffTargetSelStart(Proc* proc) { StartTargetStatTwoLineWindow(proc); }
void HostileStaffTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  MapUnit* target = FaceStaffCandidate(candidate);
  ShowTargetStatGainWindow(target, ComputeOffensiveStaffHit(ActiveUnit(), target));
}
void BarrierStaffTargetSelStart(Proc* proc) { StartTargetStatWindow(proc); }
void BarrierStaffTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetStatWindow(FaceStaffCandidate(candidate));
}
void CureStaffTargetSelStart(Proc* proc) { StartTargetTwoLineWindow(proc); }
void CureStaffTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetHpAndStatWindow(FaceStaffCandidate(candidate));
}
void HealStaffTargetSelStart(Proc* proc) { StartTargetLineWindow(proc); }
void HealStaffTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetHpWindow(FaceStaffCandidate(candidate));
}
void StaffTargetSelEnd(Proc*) {
  EndHelpMessageBox();
  ClearTextLayers();
}
void StaffUnitTargetSelStart(Proc* proc) { StartTargetLineWindow(proc); }
void StaffUnitTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetHpWindow(FaceStaffCandidate(candidate));
}
void RepairTargetSelStart(Proc* proc) { StartTargetItemsWindow(proc); }
void RepairTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetItemsWindowWide(FaceStaffCandidate(candidate));
}
