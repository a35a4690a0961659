/*
 * Decides which commands the active unit's map menu offers, carries out the chosen one, and leads
 * on to item lists and target selections or back again. Availability routines build the shared
 * candidate list and look at its count; since the next routine overwrites that list, the select
 * routines build it anew before starting a selection. Selection callbacks record action, target
 * and item slot in gActionData and answer with a result mask that closes the menu or selection.
 * Cancelling clears the range squares and the font before the earlier menu or list reopens. The
 * refresh commands pass their pseudo-item to the ring list through PendingNewItem.
 */
#include "mapplay/menus/unit_action_menu.h"

#include <algorithm>

#include "data/target_selection_defs.h"
#include "data/unit_action_menu_data.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/event_effects.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "mapplay/ai/unit_ai.h"
#include "mapplay/anims/koido.h"
#include "mapplay/camera_glide.h"
#include "mapplay/menus/item_discard.h"
#include "mapplay/menus/item_menus.h"
#include "mapplay/menus/map_menu.h"
#include "mapplay/menus/target_candidates.h"
#include "mapplay/menus/target_selection.h"
#include "mapplay/menus/trade_screen.h"
#include "mapplay/range_display.h"
#include "mapplay/windows/forecast_window.h"
#include "mapplay/windows/help_box.h"
#include "mapplay/windows/target_info_windows.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/arena.h"
#include "rules/battle_setup.h"
#include "rules/convoy.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/movement_ranges.h"
#include "rules/target_lists.h"
#include "rules/traps.h"
#include "rules/unit_actions.h"
#include "rules/unit_inventory.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/arena.h"
#include "screens/convoy.h"

namespace {

// Columns of the menu's left edge: the screen's left side while the cursor
// is on the right half, else the right side.
constexpr int kColumnLeft = kMenuFirstColumn;  // room for the hand left of the words
constexpr int kColumnRight = 22;
constexpr int kTilePixels = 16;

// The lowest screen y of the unit's tile when the camera comes back to it
// after a pick: the standard lower margin, 112, less the 16-pixel band of
// the help box.
constexpr int kLowestUnitAboveHelpBox = 112 - 16;

// Results.
constexpr MenuAction kEndMenu =
    kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm | kMenuActionClearLayers;         // 0x17
// kEndMenu without the clear-layers bit: the selection's start callbacks have already run when the
// menu applies this result, and a clear could wipe windows they drew.
constexpr MenuAction kToSelection = kMenuActionHandled | kMenuActionClose | kMenuActionSoundConfirm;  // 0x07
constexpr MenuAction kToSelectionEndFace = kToSelection | kMenuActionEndFace;                         // 0x27
constexpr MenuAction kBallistaToSelection =
    kMenuActionClose | kMenuActionSoundConfirm | kMenuActionEndFace;  // 0x26
// Without the close bit the menu stays open after the sound.
constexpr MenuAction kRefused = kMenuActionSoundCancel;               // 0x08
// Carries no close bit, because the callbacks returning it have already closed the selection
// themselves.
constexpr MenuAction kBackToMenu =
    kMenuActionHandled | kMenuActionSoundCancel | kMenuActionClearLayers;  // 0x19
constexpr MenuAction kBackFromList = kMenuActionHandled | kMenuActionClose | kMenuActionSoundCancel |
                                     kMenuActionClearLayers | kMenuActionEndFace;  // 0x3B
// Carries the close bit, because AttackTargetSelCancel leaves the closing of the selection to its
// caller.
constexpr MenuAction kBackToWeaponList =
    kMenuActionHandled | kMenuActionClose | kMenuActionSoundCancel;  // 0x0B

// State bits read here.
constexpr uint32_t kMovingAgain = kUnitDoneForTurn;  // 0x40: moving on after acting
// A unit riding a ballista attacks through the ballista command, so the plain attack is hidden
// from it.
constexpr uint32_t kNoAttack = kMovingAgain | kUnitOnBallista;
constexpr uint32_t kNoMount = kUnitCarrying | kUnitCarried | kUnitOnBallista;
constexpr uint32_t kNoRescue = kMovingAgain | kUnitCarrying | kUnitOnBallista;

// Attribute bits (character's | class's).
constexpr uint32_t kAttrSteal = 0x4;
constexpr uint32_t kAttrDance = 0x10;
constexpr uint32_t kAttrPlay = 0x20;
constexpr uint32_t kAttrBallista = 0x80;
constexpr uint32_t kAttrSummon = 0x8000000;

// Class numbers.
constexpr int kClassNoShops = 0x51;
constexpr int kClassSecondSummoner = 0x66;
constexpr int kClassLockpick = 0x33;

constexpr int kTerrainArena = 8;
constexpr int kStatusSilenced = 3;
constexpr int kFullInventory = 5;

// The refresh pseudo-items of the two refresh commands.
constexpr uint16_t kPlayPseudoItem = 205;
constexpr uint16_t kDancePseudoItem = 165;

// The second summon stops at this many units on the enemy side.
constexpr int kSecondSummonEnemyLimit = 40;

// The supply's owner by route.
constexpr int kSupplyOwnerRoute3 = 15;
constexpr int kSupplyOwner = 1;
constexpr int kSupplyOwnerRoute = 3;

// Help messages of greyed commands.
constexpr int kHelpStaffSealed = 2099;
constexpr int kHelpTalkSilenced = 2100;
constexpr int kHelpVisitSealed = 2094;
constexpr int kHelpStealFull = 2116;
constexpr int kHelpArenaSealed = 2101;
constexpr int kHelpArenaRefused = 2102;
constexpr int kHelpStealRefused = 2103;
constexpr int kHelpBallistaEmpty = 2106;

// The full ring around a ballista.
constexpr int kBallistaMinRange = 1;
constexpr int kBallistaMaxRange = 10;

constexpr int kRangeMapLayer = 2;

// Without an active unit every command but Wait is hidden.
MapUnit* Actor() { return ActiveUnit(); }
bool MovingAgain(const MapUnit* unit) { return unit->state & kMovingAgain; }
int ClassNumber(const MapUnit* unit) { return UnitClassNumber(unit); }
int LocationKindHere(const MapUnit* unit) { return GetTileEventKind(unit->x, unit->y); }
int CandidateCount() { return GetTargetCandidateCount(); }

// Bits 2 and 3 of the layers value hold the text background's number: 0x04 gives 1, 0x08 gives 2.
int TextLayerOf(const MenuProc* menu) { return (menu->layers >> 2) & 3; }

uint16_t* ItemLineMap(MenuProc* menu, const MenuItemProc* item) {
  return BgMapBuffer(TextLayerOf(menu)) + item->row * 32 + item->column;
}

void DrawItemLine(MenuProc* menu, MenuItemProc* item, int value, bool usable) {
  PrintItemEntry(&item->textLine, value, usable, ItemLineMap(menu, item));
  // The upload mask has one bit per background, so layer 1 becomes mask 2.
  RequestBgMapUpload(1 << TextLayerOf(menu));
}

void ClearRangeLayer() {
  FillBgMap(BgMapBuffer(kRangeMapLayer), 0);
  RequestBgMapUpload(1 << kRangeMapLayer);
}

// The greyed answer of a command: its help box at the hand, the menu stays.
MenuAction Refuse(MenuProc* menu, int helpId) {
  PinHandCursor(menu, helpId);
  return kRefused;
}

// The type is tested first so that items other than rings leave the shared candidate list alone;
// the target test rebuilds it.
bool ItemIsRingWithTargets(const MapUnit* unit, int item) {
  return ItemWeaponType(item) == kWeaponTypeRing && ItemHasUsableTargets(unit, item);
}

// A ring in the inventory, up to the first empty slot, that has targets.
bool HasUsableRing(const MapUnit* unit) {
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    if (!item) break;
    if (ItemIsRingWithTargets(unit, item)) return true;
  }
  return false;
}

// Leaves this weapon's targets in the shared list, or the earlier contents when the unit may not
// wield the item. Callers that need a certain list must build it again.
bool WeaponHasTargets(MapUnit* unit, int item) {
  if (!UnitMayWieldWeapon(unit, item)) return false;
  MakeTargetListForWeapon(unit, item);
  return CandidateCount() != 0;
}

// Gives 0 both for a ballista that is used up and for a tile without one.
int BallistaUsesHere(const MapUnit* unit) {
  const TrapEntry* entry = FindTrapOfKindAt(unit->x, unit->y, kTrapBallista);
  return entry ? GetBallistaUses(entry) : 0;
}

// Either a unit to refresh or a ring with targets is enough. The ring test runs second and
// replaces the dance list, so RefreshCommand cannot rely on what is left here.
uint8_t RefreshAvailability(MapUnit* unit) {
  if (MovingAgain(unit)) return kMenuItemHidden;
  MakeTargetListForDance(unit);
  if (CandidateCount()) return kMenuItemUsable;
  return HasUsableRing(unit) ? kMenuItemUsable : kMenuItemHidden;
}

// The armory, vendor and secret shop commands differ only in the event kind the unit's tile must
// have.
uint8_t ShopAvailability(int kind) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (ClassNumber(unit) == kClassNoShops || MovingAgain(unit)) return kMenuItemHidden;
  return LocationKindHere(unit) == kind ? kMenuItemUsable : kMenuItemHidden;
}

int SupplyOwnerCharacter() {
  return gPlayState.route == kSupplyOwnerRoute ? kSupplyOwnerRoute3 : kSupplyOwner;
}

// Gives 0 for a tile outside the map or without a unit, which matches neither supply owner. The
// bounds test is needed because SupplyAvailability asks for all four neighbours: at x = 0 the left
// one is -1.
int CharacterAt(int x, int y) {
  if (x < 0 || y < 0 || x >= gBattleMapGrids.width || y >= gBattleMapGrids.height) return 0;
  const int id = gBattleMapGrids.UnitMap[y][x];
  return id ? UnitCharacterNumber(UnitBySlot(id)) : 0;
}

// The attack command's lists: the ballista's while riding one, else the
// weapons'.
void OpenAttackList() {
  MapUnit* unit = Actor();
  // The list's lines draw item icons, so the icon slots and palettes are made ready before the
  // menu opens and draws them.
  ResetIconSlots();
  LoadIconPalettes(kIconPaletteBank);
  const bool ballista = unit->state & kUnitOnBallista;
  MenuProc* list = OpenMenuDefault(ballista ? &kBallistaListMenu : &kWeaponListMenu);
  HoldHandInWindow(list);
  if (ballista || ClassNumber(unit) != kClassNoShops) StartListFace(unit, kListFaceX, kListFaceY);
  StartListStatWindow(list, unit, kStatWindowColumn, kStatWindowRow);
}

// A weapon's reach in red: slot -1 every weapon the unit may wield, the
// ballista slot the ring of the ballista under the unit.
void ShowAttackRanges(MapUnit* unit, int slot) {
  // The range routines add to what the grid holds, so RangeMap starts from 0; otherwise the reach
  // of the weapon shown before would stay in it. MovementMap is reset to 0xFF so that no earlier
  // movement reach remains.
  FillMapGrid(gBattleMapGrids.MovementMap, 0xFF);
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  if (slot == kActionBallistaSlot) {
    const int ballista = GetBallistaItemAt(unit->x, unit->y);
    MapAddInBoundedRange(unit->x, unit->y, ItemMinRange(ballista), ItemMaxRange(ballista));
  } else {
    MapAddItemRange(unit, UnitSlotRangeMask(unit, slot));
  }
  ShowRangesInMode(kRangeKindAttack);
}

// A unit number of 0 means the candidate is a bare tile, such as a wall, and gives null.
MapUnit* CandidateUnit(const TargetCandidate* candidate) {
  return candidate->unitId ? UnitBySlot(candidate->unitId) : nullptr;
}

// Walls and breakable tiles are aimed at by their tile; their hit points
// ride in the candidate's extra byte.
void StoreTileTarget(const TargetCandidate* candidate) {
  gActionData.targetX = static_cast<uint8_t>(candidate->x);
  gActionData.targetY = static_cast<uint8_t>(candidate->y);
  gActionData.targetDetail = candidate->extra;
}

// The close every return to the action menu shares.
void CloseSelectionToMenu(Proc* selection) {
  CloseTargetSelection(selection);
  ClearRangeLayer();
  ResetFontTiles();
  EndRangeDisplay();
}

// --- Processes ---------------------------------------------------------------

void LockLogic(Proc*) { PauseLogicProcs(); }
void UnlockLogic(Proc*) { ResumeLogicProcs(); }

void ScrollToActiveUnit(Proc* proc) {
  const MapUnit* unit = Actor();
  if (unit) StartCameraScrollTo(proc, unit->x, unit->y);
}

void ReopenActionMenu(Proc*) { OpenActionMenu(); }
void ReopenAttackList(Proc*) { OpenAttackList(); }

// Holds the script until the forecast window is gone and the camera stands still, so the weapon
// list does not open over either.
int ForecastOrGlideRunning(Proc*) {
  return ProcFindByScript(kForecastWindowScript) || ProcFindByScript(kCameraGlideScript);
}

// Only a unit outside the standard margins moves the camera; a scroll still
// running towards somewhere else gives way. Coming back from a pick or a
// selection, the unit is brought up clear of the band the help box
// scrolls along: the lower margin less that band's height.
void ShowActiveUnit(Proc* proc) {
  const MapUnit* unit = Actor();
  int cameraX;
  int cameraY;
  // A false result means the tile already lies within the margins and the camera can stay.
  if (!unit || !CameraPositionForTile(unit->x, unit->y, &cameraX, &cameraY)) return;
  EndProcsOfScript(kCameraGlideScript);
  const int unitY = kTilePixels * unit->y;
  // Both values are map pixels. A unit at tile y 10 stands at 160; with a camera at 48 it would
  // show at 112, over the limit of 96, so the camera goes to 64. The map's lower limit can hold it
  // back, and the unit then stays lower on the screen.
  if (unitY - cameraY > kLowestUnitAboveHelpBox) {
    cameraY =
        std::max(0, std::min(unitY - kLowestUnitAboveHelpBox, static_cast<int>(gMapScreenState.cameraMaxY)));
  }
  const MapScreenState& s = gMapScreenState;
  // The adjustment can end at the camera's present position, at the map's lower edge for instance,
  // and then no glide is started.
  if (cameraX == s.cameraX && cameraY == s.cameraY) return;
  CameraGlideState glide{};
  glide.targetX = static_cast<int16_t>(cameraX);
  glide.targetY = static_cast<int16_t>(cameraY);
  glide.startX = s.cameraX;
  glide.startY = s.cameraY;
  glide.tileX = unit->x;
  glide.tileY = unit->y;
  StartCameraGlide(proc, glide);
}

// Closing the selection lowers its lock on game logic, so the script holds one of its own until
// the list is open again. Lock and unlock must stay paired.
const ProcCommand kBackToWeaponListScript[] = {
    ProcCmdCall(LockLogic),
    ProcCmdCall(ScrollToActiveUnit),
    ProcCmdRepeatWhile(ForecastOrGlideRunning),
    ProcCmdCall(ReopenAttackList),
    ProcCmdCall(UnlockLogic),
    ProcCmdEnd(),
};

}  // namespace

// ShowActiveUnit may start no glide at all; the wait then finds none running and the menu opens
// without delay.
const ProcCommand kCameraThenActionMenuScript[] = {
    ProcCmdCall(LockLogic),        ProcCmdCall(ShowActiveUnit), ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdCall(ReopenActionMenu), ProcCmdCall(UnlockLogic),    ProcCmdEnd(),
};

void OpenActionMenu() {
  // The cursor's tile turned into screen pixels: cursor 20 with the camera at 160 gives 20 * 16 -
  // 160 = 160. From this the menu picks the side away from the cursor.
  const int screenX = gMapScreenState.cursorX * kTilePixels - gMapScreenState.cameraX;
  HoldHandInWindow(OpenMenuCompact(&kUnitActionMenu, screenX, kColumnLeft, kColumnRight));
}

// --- Availability --------------------------------------------------------------

uint8_t SeizeAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (MovingAgain(unit) || !IsRouteLord(unit)) return kMenuItemHidden;
  // The seize tile is known by the kLocationVisit event kind; the Visit command tests for
  // kLocationVillage instead.
  return LocationKindHere(unit) == kLocationVisit ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t AttackAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (unit->state & kNoAttack) return kMenuItemHidden;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    if (!item) break;
    // The first weapon with a target settles the answer. The weapon list asks the same question
    // again for each slot, so nothing needs to be remembered here.
    if (WeaponHasTargets(unit, item)) return kMenuItemUsable;
  }
  return kMenuItemHidden;
}

uint8_t BallistaAttackAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (!(unit->state & kUnitOnBallista)) return kMenuItemHidden;
  MakeTargetListForBallista(unit);
  if (!CandidateCount()) return kMenuItemHidden;
  // No target hides the command, while an empty ballista with targets in reach leaves it greyed,
  // and AttackSelect then explains why.
  return BallistaUsesHere(unit) ? kMenuItemUsable : kMenuItemGreyed;
}

uint8_t StaffAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (MovingAgain(unit)) return kMenuItemHidden;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = unit->items[slot];
    // The seal is looked at after a staff with targets is found, so a sealed unit without one sees
    // no command instead of a greyed one.
    if (item && ItemWeaponType(item) == kWeaponTypeStaff && ItemHasUsableTargets(unit, item))
      return IsUnitSealed(unit) ? kMenuItemGreyed : kMenuItemUsable;
  }
  return kMenuItemHidden;
}

uint8_t MountAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (!(UnitAbilities(unit) & kAttrBallista) || (unit->state & kNoMount)) return kMenuItemHidden;
  // Mounting and leaving test the same bit, so once it is set neither is offered for the rest of
  // the turn.
  if (gMapScreenState.doneThisTurn & kDoneBallista) return kMenuItemHidden;
  return FindTrapOfKindAt(unit->x, unit->y, kTrapBallista) ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t LeaveBallistaAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (!(unit->state & kUnitOnBallista) || (gMapScreenState.doneThisTurn & kDoneBallista))
    return kMenuItemHidden;
  return kMenuItemUsable;
}

uint8_t PlayAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (!(UnitAbilities(unit) & kAttrPlay)) return kMenuItemHidden;
  // A side effect of the availability check: the ring list later reads this for the name, stats
  // and help of its refresh row. It is written even when the command ends up hidden.
  gMapScreenState.PendingNewItem = kPlayPseudoItem;
  return RefreshAvailability(unit);
}

uint8_t DanceAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (!(UnitAbilities(unit) & kAttrDance)) return kMenuItemHidden;
  // Replaces the item the Play check may have stored, so with both commands the one asked last
  // decides what the ring list shows.
  gMapScreenState.PendingNewItem = kDancePseudoItem;
  return RefreshAvailability(unit);
}

uint8_t StealAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (!(UnitAbilities(unit) & kAttrSteal) || MovingAgain(unit)) return kMenuItemHidden;
  MakeTargetListForSteal(unit);
  if (!CandidateCount()) return kMenuItemHidden;
  // A stolen item needs a free slot, so a thief with all five filled sees the command greyed and
  // StealSelect gives the reason.
  return UnitItemCount(unit) == kFullInventory ? kMenuItemGreyed : kMenuItemUsable;
}

uint8_t SummonAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (!(UnitAbilities(unit) & kAttrSummon) || MovingAgain(unit)) return kMenuItemHidden;
  MakeTargetListForSummon(unit);
  if (!CandidateCount()) return kMenuItemHidden;
  const int character = UnitCharacterNumber(unit);
  int summoned = 0;
  // Finds which character this summoner calls. A summoner without a pair keeps 0 and the command
  // is hidden.
  for (const SummonPair& pair : SummonPairTable) {
    if (pair.summoner == character) {
      summoned = pair.summoned;
      break;
    }
  }
  if (!summoned) return kMenuItemHidden;
  // The first unit with the summoned character number decides: absent, it may be summoned again;
  // present, the command is hidden. When the player's side has no such unit, the command is
  // usable.
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* other = UnitBySlot(id);
    if (!other || UnitCharacterNumber(other) != summoned) continue;
    // Kept: asking repairs a fallen or absent phantom so that it can be
    // summoned again; the menu asks once per opening.
    if (other->state & kUnitsAbsentMask) {
      other->state &= ~kUnitsAbsentMask;
      return kMenuItemUsable;
    }
    return kMenuItemHidden;
  }
  return kMenuItemUsable;
}

uint8_t SecondSummonAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (ClassNumber(unit) != kClassSecondSummoner || MovingAgain(unit)) return kMenuItemHidden;
  int count = 0;
  for (int id = kFirstEnemyId; id <= kLastEnemyId; ++id) {
    const MapUnit* other = UnitBySlot(id);
    if (other && other->character) ++count;
  }
  // Slots with a character are counted, and the limit itself still passes: with 40 the command
  // shows, with 41 it is hidden.
  return count <= kSecondSummonEnemyLimit ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t UnlockAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (ClassNumber(unit) != kClassLockpick || MovingAgain(unit)) return kMenuItemHidden;
  MakeTargetListForUnlock(unit);
  return CandidateCount() ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t TalkAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (MovingAgain(unit)) return kMenuItemHidden;
  MakeTargetListForTalk(unit);
  if (!CandidateCount()) return kMenuItemHidden;
  // Silence greys the command instead of hiding it, and TalkSelect answers with the help text.
  return UnitStatusKind(unit) == kStatusSilenced ? kMenuItemGreyed : kMenuItemUsable;
}

uint8_t SupportAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (MovingAgain(unit)) return kMenuItemHidden;
  MakeTargetListForSupport(unit);
  if (!CandidateCount()) return kMenuItemHidden;
  // Talk takes precedence: a unit that has someone to talk to gets no Support command. This test
  // also replaces the support candidates, so SupportSelect has to build them again.
  MakeTargetListForTalk(unit);
  if (CandidateCount()) return kMenuItemHidden;
  return UnitStatusKind(unit) == kStatusSilenced ? kMenuItemGreyed : kMenuItemUsable;
}

uint8_t VisitAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (ClassNumber(unit) == kClassNoShops || MovingAgain(unit)) return kMenuItemHidden;
  // Both the terrain and the tile's event must fit: a matching terrain without a village event
  // hides the command, and so does the event on another terrain.
  switch (TerrainAt(unit->x, unit->y)) {
    case 3:
    case 5:
    case 55:
    case 56: break;
    default: return kMenuItemHidden;
  }
  if (LocationKindHere(unit) != kLocationVillage) return kMenuItemHidden;
  return IsUnitSealed(unit) ? kMenuItemGreyed : kMenuItemUsable;
}

uint8_t ChestAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  // A negative slot means the unit carries nothing that opens a chest.
  if (MovingAgain(unit) || FindUnlockItemSlot(unit, kTerrainChest) < 0) return kMenuItemHidden;
  if (TerrainAt(unit->x, unit->y) != kTerrainChest) return kMenuItemHidden;
  return LocationKindHere(unit) == kLocationChest ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t DoorAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (MovingAgain(unit) || FindUnlockItemSlot(unit, kTerrainDoor) < 0) return kMenuItemHidden;
  // The door stands on another tile than the unit, so it is sought through the candidate list; a
  // chest is tested on the unit's own tile.
  MakeTargetListForDoorKey(unit, kTerrainDoor);
  return CandidateCount() ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t ArmoryAvailability(const MenuItemDef*, int) { return ShopAvailability(kLocationArmory); }
uint8_t VendorAvailability(const MenuItemDef*, int) { return ShopAvailability(kLocationVendor); }
uint8_t SecretShopAvailability(const MenuItemDef*, int) { return ShopAvailability(kLocationSecretShop); }

uint8_t ArenaAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (ClassNumber(unit) == kClassNoShops || MovingAgain(unit)) return kMenuItemHidden;
  if (TerrainAt(unit->x, unit->y) != kTerrainArena) return kMenuItemHidden;
  // Greyed covers every reason for not fighting; ArenaSelect sorts out which message to show.
  return CanUnitFightInArena(unit) ? kMenuItemUsable : kMenuItemGreyed;
}

uint8_t RescueAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (unit->state & kNoRescue) return kMenuItemHidden;
  MakeTargetListForRescue(unit);
  return CandidateCount() ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t DropAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  // Tests two bits in one comparison: carrying must be set and moving-again clear. A carrier that
  // is moving on after acting has both and is refused.
  if ((unit->state & (kMovingAgain | kUnitCarrying)) != kUnitCarrying) return kMenuItemHidden;
  MakeTargetListForDrop(unit);
  return CandidateCount() ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t TakeAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  // Take and Give share one bit, so a hand-over in either direction closes both for the turn. The
  // carrying state then decides which of the two can show.
  if (MovingAgain(unit) || (gMapScreenState.doneThisTurn & kDoneTakeOrGive)) return kMenuItemHidden;
  if (unit->state & kUnitCarrying) return kMenuItemHidden;
  MakeTargetListForTake(unit);
  return CandidateCount() ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t GiveAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (MovingAgain(unit) || (gMapScreenState.doneThisTurn & kDoneTakeOrGive)) return kMenuItemHidden;
  if (!(unit->state & kUnitCarrying)) return kMenuItemHidden;
  MakeTargetListForGive(unit);
  return CandidateCount() ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t ItemsAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (MovingAgain(unit) || ClassNumber(unit) == kClassNoShops) return kMenuItemHidden;
  // Items are kept without gaps from slot 0, so an empty first slot means an empty inventory.
  return unit->items[0] ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t TradeAvailability(const MenuItemDef*, int) {
  MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (MovingAgain(unit) || (gMapScreenState.doneThisTurn & kDoneTrade)) return kMenuItemHidden;
  if (UnitAbilities(unit) & kAbilityNoTrade) return kMenuItemHidden;
  MakeTargetListForTrade(unit);
  return CandidateCount() ? kMenuItemUsable : kMenuItemHidden;
}

uint8_t SupplyAvailability(const MenuItemDef*, int) {
  const MapUnit* unit = Actor();
  if (!unit) return kMenuItemHidden;
  if (!CanAccessConvoy() || ClassNumber(unit) == kClassNoShops) return kMenuItemHidden;
  const int owner = SupplyOwnerCharacter();
  // The owner reaches the supply from any tile, other units from a tile next to the owner.
  // SupplyOwnerCharacter picks character 15 on route 3 and character 1 on the others.
  if (UnitCharacterNumber(unit) == owner) return kMenuItemUsable;
  // Left, up, right, down.
  static constexpr int8_t kSides[4][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
  for (const auto& side : kSides) {
    if (CharacterAt(unit->x + side[0], unit->y + side[1]) == owner) return kMenuItemUsable;
  }
  return kMenuItemHidden;
}

// --- Select routines -----------------------------------------------------------

MenuAction SeizeSelect(MenuProc*, MenuItemProc*) {
  gActionData.actionId = kUnitActionSeize;
  // Sets the done-for-turn bit at once; most other commands here just record their action.
  Actor()->state |= kMovingAgain;
  return kEndMenu;
}

MenuAction AttackSelect(MenuProc* menu, MenuItemProc* item) {
  // Of the attack checks above, the ballista's is the one that can answer greyed, which is why the
  // help text is about an empty ballista.
  if (item->availability == kMenuItemGreyed) return Refuse(menu, kHelpBallistaEmpty);
  OpenAttackList();
  return kEndMenu;
}

void AttackSwitchIn(MenuProc*, MenuItemProc*) {
  MapUnit* unit = Actor();
  if (!(unit->state & kUnitOnBallista)) {
    ShowAttackRanges(unit, -1);
    return;
  }
  FillMapGrid(gBattleMapGrids.MovementMap, 0xFF);
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  // While the command is only highlighted, the fixed ring from 1 to 10 is shown. The ballista list
  // that opens next shows the item's own range.
  MapAddInBoundedRange(unit->x, unit->y, kBallistaMinRange, kBallistaMaxRange);
  ShowRangesInMode(kRangeKindAttack);
}

// A display of red squares alone leaves them on background 2 when it ends
// (only the blue kinds clear it), as every other end of an attack display
// clears it first: so does leaving the command, or its squares would stay
// on the map after another command.
void AttackSwitchOut(MenuProc*, MenuItemProc*) {
  ClearRangeLayer();
  EndRangeDisplay();
}

// Every usable staff's reach, as the staff list paints a single one.
void StaffSwitchIn(MenuProc*, MenuItemProc*) {
  MapUnit* unit = Actor();
  FillMapGrid(gBattleMapGrids.MovementMap, 0xFF);
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  // Slot -1 asks for the unit's staves together rather than for a single slot.
  MapAddItemRange(unit, UnitMaxItemRange(unit, -1));
  ShowRangesInMode(kRangeKindMove | kRangeKindStaff);
}

// The staff display includes the move kind and so is not red alone; ending it is enough, where the
// attack command must clear the layer itself.
void StaffSwitchOut(MenuProc*, MenuItemProc*) { EndRangeDisplay(); }

MenuAction StaffSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) return Refuse(menu, kHelpStaffSealed);
  OpenStaffList(Actor());
  return kEndMenu;
}

MenuAction MountSelect(MenuProc*, MenuItemProc*) {
  MapUnit* unit = Actor();
  gActionData.actionId = kUnitActionMountBallista;
  // The unit's state changes first. The map sprite is then ended and spawned again so that it is
  // built from the new state.
  MountBallista(unit);
  MoveUnitEndAll();
  MoveUnitSpawnForUnit(unit);
  return kEndMenu;
}

MenuAction LeaveBallistaSelect(MenuProc*, MenuItemProc*) {
  MapUnit* unit = Actor();
  gActionData.actionId = kUnitActionDismountBallista;
  // Mirrors MountSelect: the sprite is made anew after the unit has left the ballista.
  UnmountBallista(unit);
  MoveUnitEndAll();
  MoveUnitSpawnForUnit(unit);
  return kEndMenu;
}

MenuAction RefreshCommand(MenuProc*, MenuItemProc* item) {
  MapUnit* unit = Actor();
  MakeTargetListForDance(unit);
  // With a usable ring the command opens a list, whose row 0 is the plain refresh. Without one it
  // goes straight to choosing a target.
  if (HasUsableRing(unit)) {
    // The rings are item lines: after a move the range display has left
    // its blue ramp in the icons' palette, over tiles icons may have held.
    ResetIconSlots();
    LoadIconPalettes(kIconPaletteBank);
    MenuProc* list = OpenMenuDefault(&kRingListMenu);
    HoldHandInWindow(list);
    StartListFace(unit, kListFaceX, kListFaceY);
    StartListStatWindow(list, unit, kStatWindowColumn, kStatWindowRow);
    return kEndMenu;
  }
  if (item->availability == kMenuItemGreyed) return kRefused;
  // The ring test rebuilt the shared list for its own targets.
  MakeTargetListForDance(unit);
  StartTargetSelection(&RefreshTargetSel);
  return kToSelectionEndFace;
}

MenuAction StealSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) return Refuse(menu, kHelpStealFull);
  ClearTextLayers();
  // Other commands' checks have run since StealAvailability and left their own candidates in the
  // list.
  MakeTargetListForSteal(Actor());
  StartTargetSelection(&StealTargetSel);
  return kToSelection;
}

MenuAction SummonSelect(MenuProc*, MenuItemProc*) {
  MakeTargetListForSummon(Actor());
  StartTargetSelection(&SummonTargetSel);
  return kToSelection;
}

MenuAction SecondSummonSelect(MenuProc*, MenuItemProc*) {
  // This summon asks for no target, so recording the action is all it does.
  gActionData.actionId = kUnitActionSecondSummon;
  return kEndMenu;
}

MenuAction UnlockSelect(MenuProc*, MenuItemProc*) {
  MakeTargetListForUnlock(Actor());
  StartTargetSelection(&UnlockTargetSel);
  return kEndMenu;
}

MenuAction TalkSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) return Refuse(menu, kHelpTalkSilenced);
  MakeTargetListForTalk(Actor());
  StartTargetSelection(&TalkTargetSel);
  return kToSelection;
}

MenuAction SupportSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) return Refuse(menu, kHelpTalkSilenced);
  // The availability check finished by building the Talk list, so the support candidates must be
  // restored before the selection links them.
  MakeTargetListForSupport(Actor());
  StartTargetSelection(&SupportTargetSel);
  return kToSelection;
}

MenuAction VisitSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) return Refuse(menu, kHelpVisitSealed);
  gActionData.actionId = kUnitActionVisit;
  return kEndMenu;
}

MenuAction ChestSelect(MenuProc*, MenuItemProc*) {
  gActionData.actionId = kUnitActionChestKey;
  // The availability check has ruled out a negative slot, so the value fits the byte.
  gActionData.itemSlot = static_cast<uint8_t>(FindUnlockItemSlot(Actor(), kTerrainChest));
  return kEndMenu;
}

MenuAction DoorSelect(MenuProc*, MenuItemProc*) {
  const MapUnit* unit = Actor();
  gActionData.actionId = kUnitActionDoorKey;
  // The door action also records the acting unit, which the chest action does not.
  gActionData.subject = unit->id;
  gActionData.itemSlot = static_cast<uint8_t>(FindUnlockItemSlot(unit, kTerrainDoor));
  return kEndMenu;
}

MenuAction ShopSelect(MenuProc*, MenuItemProc*) {
  const MapUnit* unit = Actor();
  // The shop is opened by the tile's own event, so one routine serves each kind of shop and no
  // action is recorded here.
  RunTileEvent(unit->x, unit->y);
  return kEndMenu;
}

MenuAction ArenaSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed)
    return Refuse(menu, IsUnitSealed(Actor()) ? kHelpArenaSealed : kHelpArenaRefused);
  StartArena();
  return kEndMenu;
}

MenuAction RescueSelect(MenuProc*, MenuItemProc*) {
  MakeTargetListForRescue(Actor());
  StartTargetSelection(&RescueTargetSel);
  return kToSelection;
}

MenuAction DropSelect(MenuProc*, MenuItemProc*) {
  MakeTargetListForDrop(Actor());
  StartTargetSelection(&DropTargetSel);
  return kEndMenu;
}

MenuAction TakeSelect(MenuProc*, MenuItemProc*) {
  MakeTargetListForTake(Actor());
  StartTargetSelection(&TakeTargetSel);
  return kToSelection;
}

MenuAction GiveSelect(MenuProc*, MenuItemProc*) {
  MakeTargetListForGive(Actor());
  StartTargetSelection(&GiveTargetSel);
  return kToSelection;
}

MenuAction ItemsSelect(MenuProc*, MenuItemProc* item) {
  // The 0 result carries no flags, so a press on an unusable row makes no sound and leaves the
  // menu open.
  if (item->availability != kMenuItemUsable) return 0;
  OpenItemList(Actor());
  return kEndMenu;
}

MenuAction TradeSelect(MenuProc*, MenuItemProc*) {
  ClearTextLayers();
  MakeTargetListForTrade(Actor());
  StartTargetSelection(&TradeTargetSel);
  return kToSelection;
}

MenuAction SupplySelect(MenuProc*, MenuItemProc*) {
  // Visiting the supply is recorded under the same action as opening a trade.
  gActionData.actionId = kUnitActionTradeOpened;
  StartConvoyScreen(Actor());
  return kEndMenu;
}

MenuAction WaitSelect(MenuProc*, MenuItemProc*) {
  gActionData.actionId = kUnitActionWait;
  return kEndMenu;
}

// --- Weapon and ballista lists ---------------------------------------------------

uint8_t WeaponListAvailability(const MenuItemDef*, int index) {
  // Rows match inventory slots one to one. Hiding the rows without targets leaves the numbering
  // alone, so item->index stays the slot number in the other callbacks.
  MapUnit* unit = Actor();
  const int item = unit->items[index];
  return item && WeaponHasTargets(unit, item) ? kMenuItemUsable : kMenuItemHidden;
}

void WeaponListDraw(MenuProc* menu, MenuItemProc* item) {
  const MapUnit* unit = Actor();
  const int value = unit->items[item->index];
  DrawItemLine(menu, item, value, UnitMayWieldWeapon(unit, value));
}

MenuAction WeaponListSelect(MenuProc*, MenuItemProc* item) {
  MapUnit* unit = Actor();
  // Equipping brings the chosen weapon to slot 0, which is why the slot recorded and the weapon
  // asked for targets below are both the first one, whichever row was picked.
  EquipInventorySlot(unit, item->index);
  // Must be set before the selection starts: StartTargetSelection calls the switch-in callback at
  // once, and AttackTargetSelSwitchIn reads the slot for the forecast.
  gActionData.itemSlot = 0;
  ClearTextLayers();
  MakeTargetListForWeapon(unit, unit->items[0]);
  StartTargetSelection(&AttackTargetSel);
  return kToSelectionEndFace;
}

void WeaponListSwitchIn(MenuProc*, MenuItemProc* item) {
  DrawDiscardItemStats(item->index);
  // Narrows the red squares to the highlighted weapon, where the Attack command showed all of them
  // together.
  ShowAttackRanges(Actor(), item->index);
}

void WeaponListHelp(MenuProc*, MenuItemProc* item) {
  const MapUnit* unit = Actor();
  // Shared by both lists. The ballista's row is told apart by its definition, since its item
  // belongs to the tile and not to an inventory slot.
  const int value = item->definition == kBallistaListMenu.items ? GetBallistaItemAt(unit->x, unit->y)
                                                                : unit->items[item->index];
  PopUpItemHelpBox(item->column * 8, item->row * 8, value);
}

uint8_t BallistaListAvailability(const MenuItemDef*, int) {
  // The ballista list has this one row, so an empty ballista is shown greyed rather than hidden.
  return BallistaUsesHere(Actor()) ? kMenuItemUsable : kMenuItemGreyed;
}

void BallistaListDraw(MenuProc* menu, MenuItemProc* item) {
  const MapUnit* unit = Actor();
  const int value = GetBallistaItemAt(unit->x, unit->y);
  DrawItemLine(menu, item, value, item->availability == kMenuItemUsable);
}

MenuAction BallistaListSelect(MenuProc*, MenuItemProc*) {
  ClearTextLayers();
  // The special slot tells AttackTargetSelSwitchIn to use the ballista's forecast, so it has to be
  // set before StartTargetSelection runs that callback.
  gActionData.itemSlot = kActionBallistaSlot;
  MakeTargetListForBallista(Actor());
  StartTargetSelection(&AttackTargetSel);
  return kBallistaToSelection;
}

// The ballista's item is shown as the stat window's pseudo-item; riding
// the ballista, the unit's display stats are the ballista's anyway.
void BallistaListSwitchIn(MenuProc*, MenuItemProc*) {
  MapUnit* unit = Actor();
  // Must come before the stat window is drawn, as the new-item row shows whatever is pending.
  gMapScreenState.PendingNewItem = static_cast<uint16_t>(GetBallistaItemAt(unit->x, unit->y));
  DrawDiscardItemStats(kDiscardNewItemRow);
  ShowAttackRanges(unit, kActionBallistaSlot);
}

// --- Ring list -------------------------------------------------------------------

uint8_t RingListRefreshAvailability(const MenuItemDef*, int) {
  // The row can be missing: a unit with a usable ring but nobody to refresh sees the rings alone.
  MakeTargetListForDance(Actor());
  return CandidateCount() ? kMenuItemUsable : kMenuItemHidden;
}

void RingListRefreshDraw(MenuProc* menu, MenuItemProc* item) {
  DrawTextString(&item->textLine, ItemNameText(gMapScreenState.PendingNewItem));
  // The name is drawn by itself, two cells in from the start of the line, without going through
  // PrintItemEntry.
  PutTextLineOnMap(&item->textLine, ItemLineMap(menu, item) + 2);
  RequestBgMapUpload(1 << TextLayerOf(menu));
}

MenuAction RingListRefreshSelect(MenuProc*, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) return kRefused;
  MakeTargetListForDance(Actor());
  StartTargetSelection(&RefreshTargetSel);
  return kToSelectionEndFace;
}

// Rows 1 to 5 stand for slots 0 to 4.
uint8_t RingListAvailability(const MenuItemDef*, int index) {
  const MapUnit* unit = Actor();
  const int item = unit->items[index - 1];
  return item && ItemIsRingWithTargets(unit, item) ? kMenuItemUsable : kMenuItemHidden;
}

void RingListDraw(MenuProc* menu, MenuItemProc* item) {
  DrawItemLine(menu, item, Actor()->items[item->index - 1], true);
}

MenuAction RingListSelect(MenuProc*, MenuItemProc* item) {
  MapUnit* unit = Actor();
  // Row 3 stands for slot 2, since row 0 is the refresh. StartItemUse takes over from here with
  // the same slot's item.
  gActionData.itemSlot = static_cast<uint8_t>(item->index - 1);
  StartItemUse(unit, unit->items[item->index - 1]);
  return kToSelection;
}

// Row 0, the refresh, shows the pseudo-item.
void RingListSwitchIn(MenuProc*, MenuItemProc* item) {
  DrawDiscardItemStats(item->index == 0 ? kDiscardNewItemRow : item->index - 1);
}

void RingListHelp(MenuProc*, MenuItemProc* item) {
  // The same shift by one as in the other ring callbacks, with row 0 taking the pending
  // pseudo-item.
  const int value = item->index == 0 ? gMapScreenState.PendingNewItem : Actor()->items[item->index - 1];
  PopUpItemHelpBox(item->column * 8, item->row * 8, value);
}

// --- Steal list ------------------------------------------------------------------

namespace {
// Reads the target StealTargetSelSelect recorded. The steal list's callbacks all depend on it, so
// the list must not open before it is set.
const MapUnit* StealTarget() { return UnitBySlot(gActionData.target); }
}  // namespace

uint8_t StealListAvailability(const MenuItemDef*, int index) {
  const int item = UnitItemAt(StealTarget(), index);
  if (!item) return kMenuItemHidden;
  // The target's other items stay visible but greyed, and StealListSelect explains the refusal.
  return IsItemWeaponType9(item) ? kMenuItemUsable : kMenuItemGreyed;
}

void StealListDraw(MenuProc* menu, MenuItemProc* item) {
  DrawItemLine(menu, item, UnitItemAt(StealTarget(), item->index), item->availability == kMenuItemUsable);
}

MenuAction StealListSelect(MenuProc* menu, MenuItemProc* item) {
  if (item->availability == kMenuItemGreyed) return Refuse(menu, kHelpStealRefused);
  // This slot belongs to the target's inventory, not to the acting unit's.
  gActionData.itemSlot = item->index;
  gActionData.actionId = kUnitActionSteal;
  return kEndMenu;
}

void StealListHelp(MenuProc*, MenuItemProc* item) {
  PopUpItemHelpBox(item->column * 8, item->row * 8, UnitItemAt(StealTarget(), item->index));
}

// --- Back to the action menu -------------------------------------------------------

MenuAction CancelToActionMenu(Proc* selection, TargetCandidate*) {
  CloseSelectionToMenu(selection);
  OpenActionMenu();
  // The menu opened just above is looked up so that the camera scroll can hang on its process;
  // without a menu there is no scroll.
  MenuProc* menu = FindMenu();
  if (menu) ScrollToActiveUnit(menu->proc);
  return kBackToMenu;
}

MenuAction CancelToActionMenuWithCamera(Proc* selection, TargetCandidate*) {
  CloseSelectionToMenu(selection);
  // The menu is opened by the script once the camera has arrived, not by this callback, so it
  // appears beside the unit's final screen position.
  ProcSpawn(kCameraThenActionMenuScript, 3);
  return kBackToMenu;
}

MenuAction CancelToActionMenuFromList(MenuProc*, MenuItemProc*) {
  ClearRangeLayer();
  // Reset before the action menu opens, so that its text is not drawn into tiles that are then
  // released. The list itself is closed by the returned mask.
  ResetFontTiles();
  OpenActionMenu();
  EndRangeDisplay();
  return kBackFromList;
}

// --- Target selection callbacks ------------------------------------------------------

void AttackTargetSelStart(Proc* selection) { OpenBattleForecast(selection); }

void AttackTargetSelEnd(Proc*) {
  ClearRangeLayer();
  EndRangeDisplay();
  CloseBattleForecast();
}

void AttackTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  FaceActorTowardTarget(candidate->x, candidate->y);
  MapUnit* unit = Actor();
  MapUnit* target = CandidateUnit(candidate);
  if (!target) {
    // Done before the wall's battle unit is set up: that call takes no argument, so the tile must
    // already be in gActionData.
    StoreTileTarget(candidate);
    SetupWallTargetBattleUnit();
  }
  if (gActionData.itemSlot == kActionBallistaSlot) {
    SetupBallistaBattleForecast(unit, target, unit->x, unit->y);
  } else {
    SetupBattleForecast(unit, target, -1, -1, gActionData.itemSlot);
  }
  // Sent last, after the battle figures for the new target are ready to be read.
  SignalForecastRefresh();
}

MenuAction AttackTargetSelSelect(Proc*, TargetCandidate* candidate) {
  // While an event runs, the press is ignored and the selection stays open; cancelling does the
  // same.
  if (IsEventRunning()) return 0;
  gActionData.actionId = kUnitActionAttack;
  // For a tile this records unit 0, and the tile's position and hit points are stored instead.
  gActionData.target = candidate->unitId;
  if (!candidate->unitId) StoreTileTarget(candidate);
  CloseBattleForecast();
  return kEndMenu;
}

MenuAction AttackTargetSelCancel(Proc*, TargetCandidate*) {
  if (IsEventRunning()) return 0;
  // The script waits for the forecast window to go, which happens after this callback returns and
  // its mask closes the selection.
  ProcSpawn(kBackToWeaponListScript, 3);
  return kBackToWeaponList;
}

MenuAction AttackTargetSelHelp(Proc* selection, TargetCandidate*) { return ShowForecastHelp(selection); }

MenuAction RefreshTargetSelSelect(Proc*, TargetCandidate* candidate) {
  gActionData.actionId = kUnitActionDance;
  gActionData.target = candidate->unitId;
  return kEndMenu;
}

MenuAction SummonTargetSelSelect(Proc*, TargetCandidate* candidate) {
  gActionData.actionId = kUnitActionSummon;
  gActionData.targetX = static_cast<uint8_t>(candidate->x);
  gActionData.targetY = static_cast<uint8_t>(candidate->y);
  return kEndMenu;
}

namespace {

// The steal list's header above the list: a frame from the ROM with the
// target's small portrait and its name centred beside it.
constexpr uint32_t kStealFrameBlock = 0x087B6F40;
constexpr int kStealFrameTileBase = 0x1000;  // palette 1, the window tiles
constexpr int kStealHeaderColumn = 14;
constexpr int kStealHeaderRow = 0;
constexpr int kStealPortraitColumn = kStealHeaderColumn + 1;
constexpr int kStealPortraitTile = 0x300;  // 0x06006000, clear of the fonts and the range squares
constexpr int kStealPortraitPalette = 2;
constexpr int kStealNameColumn = kStealHeaderColumn + 5;
constexpr int kStealNameRow = kStealHeaderRow + 1;
constexpr int kStealNamePixels = 56;

uint16_t* MapCell(int layer, int column, int row) {
  return BgMapBuffer(layer) + row * kMapBufferWidth + column;
}

// The block's header holds its width and height less one.
void CopyStealFrame() {
  // The two header bytes are tested before they are read, then the whole block. A header of 15 and
  // 3 would mean 16 * 4 = 64 entries of two bytes, or 130 bytes with the header.
  if (!IsRomRange(kStealFrameBlock, 2)) return;
  const uint8_t* block = ConsoleAddress<const uint8_t>(kStealFrameBlock);
  const uint32_t entries = (block[0] + 1u) * (block[1] + 1u);
  if (!IsRomRange(kStealFrameBlock, 2 + 2 * entries)) return;
  CopyTileBlockWithBase(MapCell(1, kStealHeaderColumn, kStealHeaderRow), block, kStealFrameTileBase);
}

void DrawStealHeader(const MapUnit* target) {
  // Without a target or its character there is no portrait or name to show, so not even the frame
  // is drawn.
  if (!target || !target->character) return;
  CopyStealFrame();
  LoadFaceToBg(UnitSmallPortraitId(target), MapCell(0, kStealPortraitColumn, kStealHeaderRow),
               kStealPortraitTile, kStealPortraitPalette, 0);
  const char* name = GetMessageText(target->character->nameTextId);
  // The name's room is 56 pixels, or seven tiles, beginning four columns right of the portrait's
  // first column and one row down.
  PutStringInRoom(nullptr, MapCell(0, kStealNameColumn, kStealNameRow), 0, 0, kStealNamePixels,
                  kStealNamePixels / 8, name);
  RequestBgMapUpload(1 << 0 | 1 << 1);
}

}  // namespace

MenuAction StealTargetSelSelect(Proc* selection, TargetCandidate* candidate) {
  // Recorded first, because the rows of the list opened below read their items from this target.
  gActionData.target = candidate->unitId;
  ResetIconSlots();
  LoadIconPalettes(kIconPaletteBank);
  HoldHandInWindow(OpenMenuDefault(&kStealListMenu));
  CloseTargetSelection(selection);
  // Drawn after the selection has closed, so that its end callback cannot disturb the header.
  DrawStealHeader(StealTarget());
  // The selection is already closed here, so the result asks for nothing more.
  return 0;
}

MenuAction UnlockTargetSelSelect(Proc*, TargetCandidate* candidate) {
  gActionData.targetX = static_cast<uint8_t>(candidate->x);
  gActionData.targetY = static_cast<uint8_t>(candidate->y);
  gActionData.actionId = kUnitActionPickLock;
  return kEndMenu;
}

MenuAction TalkTargetSelSelect(Proc*, TargetCandidate* candidate) {
  gActionData.actionId = kUnitActionTalk;
  gActionData.target = candidate->unitId;
  return kEndMenu;
}

MenuAction SupportTargetSelSelect(Proc*, TargetCandidate* candidate) {
  gActionData.actionId = kUnitActionSupport;
  gActionData.target = candidate->unitId;
  return kEndMenu;
}

MenuAction TradeTargetSelSelect(Proc*, TargetCandidate* candidate) {
  // Stands for a trade that was merely opened. An exchange on the trade screen overwrites it with
  // kTradeActionId.
  gActionData.actionId = kUnitActionTradeOpened;
  OpenTradeScreen(Actor(), CandidateUnit(candidate));
  return kEndMenu;
}

MenuAction RescueTargetSelSelect(Proc*, TargetCandidate* candidate) {
  gActionData.actionId = kUnitActionRescue;
  gActionData.target = candidate->unitId;
  return kEndMenu;
}

MenuAction RescueTargetSelHelp(Proc*, TargetCandidate*) { return 0; }

MenuAction DropTargetSelSelect(Proc*, TargetCandidate* candidate) {
  gActionData.actionId = kUnitActionDrop;
  // The target is the carried unit, while the coordinates name the tile it is set down on.
  gActionData.target = Actor()->rescue;
  gActionData.targetX = static_cast<uint8_t>(candidate->x);
  gActionData.targetY = static_cast<uint8_t>(candidate->y);
  return kEndMenu;
}

namespace {

// The step from one unit's tile to the neighbouring tile of the other.
int StepBetween(const MapUnit* from, const MapUnit* to) {
  if (to->x != from->x) return to->x > from->x ? kStepRight : kStepLeft;
  return to->y > from->y ? kStepDown : kStepUp;
}

// The carried unit slides one tile from the giver to the taker and changes
// hands.
void HandOverCarried(MapUnit* giver, MapUnit* taker) {
  // Brings the carried unit to the giver's position first, so that the slide starts from there.
  SyncRescuedPosition(giver);
  EndHelpMessageBox();
  // Looked up and set sliding while the giver still holds it; the transfer at the end changes who
  // carries the unit.
  MapUnit* carried = UnitBySlot(giver->rescue);
  StartKoidoDetached(carried, StepBetween(giver, taker));
  TransferRescuedUnit(giver, taker);
}

}  // namespace

MenuAction TakeTargetSelSelect(Proc*, TargetCandidate* candidate) {
  MapUnit* target = CandidateUnit(candidate);
  gActionData.actionId = kUnitActionTake;
  gActionData.target = candidate->unitId;
  // The target gives and the acting unit receives; GiveTargetSelSelect passes the two the other
  // way round.
  HandOverCarried(target, Actor());
  return kEndMenu;
}

MenuAction GiveTargetSelSelect(Proc*, TargetCandidate* candidate) {
  MapUnit* target = CandidateUnit(candidate);
  gActionData.actionId = kUnitActionGive;
  gActionData.target = candidate->unitId;
  HandOverCarried(Actor(), target);
  return kEndMenu;
}

// The command selections' windows and hints: each start opens its window
// and help text; each change turns the unit towards the candidate and fills
// the window for it.
namespace {

constexpr int kHelpRescue = 2122;
constexpr int kHelpDrop = 2123;
constexpr int kHelpTake = 2124;
constexpr int kHelpGive = 2125;
constexpr int kHelpTrade = 2126;
constexpr int kHelpSteal = 2127;
constexpr int kHelpTalkOrSupport = 2129;
constexpr int kHelpRefresh = 2130;
constexpr int kHelpSummon = 2146;
constexpr int kHelpUnlock = 2147;

// Turns the acting unit on each cursor step and hands back the unit to describe, which is null for
// a candidate that is a bare tile.
MapUnit* FaceCandidate(const TargetCandidate* candidate) {
  FaceActorTowardTarget(candidate->x, candidate->y);
  return CandidateUnit(candidate);
}

}  // namespace

// The line window is opened here and filled by the switch-in callback, which StartTargetSelection
// calls right after the start callbacks.
void RefreshTargetSelStart(Proc* proc) {
  StartTargetLineWindow(proc);
  ShowHelpMessageBox(proc, kHelpRefresh);
}
void RefreshTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetHpWindow(FaceCandidate(candidate));
}
void StealTargetSelStart(Proc* proc) {
  StartTargetItemsWindow(proc);
  ShowHelpMessageBox(proc, kHelpSteal);
}
void StealTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetItemsWindowAlt(FaceCandidate(candidate));
}
// Summoning aims at a tile, so there is no unit to describe and the hint is enough.
void SummonTargetSelStart(Proc* proc) { ShowHelpMessageBox(proc, kHelpSummon); }
void UnlockTargetSelStart(Proc* proc) { ShowHelpMessageBox(proc, kHelpUnlock); }
void SupportTargetSelStart(Proc* proc) {
  StartTargetLineWindow(proc);
  ShowHelpMessageBox(proc, kHelpTalkOrSupport);
}
void SupportTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetHpWindow(FaceCandidate(candidate));
}
void TalkTargetSelStart(Proc* proc) {
  StartTargetLineWindow(proc);
  ShowHelpMessageBox(proc, kHelpTalkOrSupport);
}
void TalkTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetHpWindow(FaceCandidate(candidate));
}
void TradeTargetSelStart(Proc* proc) {
  StartTargetItemsWindow(proc);
  ShowHelpMessageBox(proc, kHelpTrade);
}
// Called for every candidate the cursor reaches, so the item window follows the cursor without
// being opened again.
void TradeTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTargetItemsWindow(FaceCandidate(candidate));
}
void GiveTargetSelStart(Proc* proc) {
  StartTargetCompareWindowsAlt(proc);
  ShowHelpMessageBox(proc, kHelpGive);
}
// Giving has its own pair of compare windows, and this must match the kind GiveTargetSelStart
// opened.
void GiveTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowCompareWindowsAlt(FaceCandidate(candidate));
}
// Shares its windows with the rescue selection; the switch-in callbacks decide how the two units
// are compared.
void TakeTargetSelStart(Proc* proc) {
  StartTargetCompareWindows(proc);
  ShowHelpMessageBox(proc, kHelpTake);
}
void TakeTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowTakeCompareWindows(FaceCandidate(candidate));
}
// A drop aims at a tile, so it opens no unit window, just the hint.
void DropTargetSelStart(Proc* proc) { ShowHelpMessageBox(proc, kHelpDrop); }
void RescueTargetSelStart(Proc* proc) {
  StartTargetCompareWindows(proc);
  ShowHelpMessageBox(proc, kHelpRescue);
}
void RescueTargetSelSwitchIn(Proc*, TargetCandidate* candidate) {
  ShowRescueCompareWindows(FaceCandidate(candidate));
}
