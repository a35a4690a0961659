// "SALLYCURSOR": the deployment map of the preparations, its cursor, the
// formation swaps and the small map menu with its key legend.
#include <array>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "events/commands/control_commands.h"
#include "events/event_triggers.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "link/link_arena.h"
#include "mapplay/anims/promotion_start.h"
#include "mapplay/camera_glide.h"
#include "mapplay/map_fade.h"
#include "mapplay/menus/item_menus.h"
#include "mapplay/player_phase.h"
#include "mapplay/range_display.h"
#include "mapplay/unit_select.h"
#include "mapplay/windows/help_box.h"
#include "mapplay/windows/minimap.h"
#include "mapplay/windows/phase_display.h"
#include "mapplay/windows/side_windows.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/chapter_data.h"
#include "rules/deployment.h"
#include "rules/map_grids.h"
#include "rules/mapview/event_unit_movement.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/play_records.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/chapter_status.h"
#include "screens/kit/rom_address_table.h"
#include "screens/options_screen.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_unit_list.h"
#include "screens/preparations.h"
#include "screens/status_screen.h"
#include "screens/unit_list.h"

namespace {

constexpr int kSoundSwap = 97;
constexpr int kSoundPickUp = 105;

constexpr int kPrepCursorStyleFree = 0;
constexpr int kPrepCursorStyleLifted = 1;

constexpr int kShopTerrainA = 6;
constexpr int kShopTerrainB = 7;
// MarkFormationTiles writes this value into the range grid and JudgeSwapTarget looks for it there,
// so a swap can end only on a tile marked that way.
constexpr uint8_t kFormationTile = 1;

// Map-screen flag bit 3: cleared when a lifted unit is put back.
constexpr uint8_t kMapFlagLiftedView = 0x08;

// The map menu dims background banks 4-15 and sprite banks 8-15.
constexpr uint32_t kMapMenuDimMask = 0xFF00FFF0;
constexpr int kDimLevel = 192;
// Levels are out of 256, so the dim level of 192 leaves three quarters of the brightness.
constexpr int kFullLevel = 256;
constexpr int kDimFadeSpeed = 64;

constexpr int kFadeSpeedNormal = 16;

constexpr int kFixedTilePause = 60;

// The swap's target marker and its help text.
constexpr int kSwapMarkerAnimAllowed = 0;
constexpr int kSwapMarkerAnimRefused = 1;
constexpr int kSwapHelpMessage = 2132;

// The shops redraw their own sprite palette 2; the map's comes back from ROM.
constexpr int kPrepSpritePaletteBank = 2;

// The map menu.
constexpr int kMapMenuColumn = 10;
constexpr int kMapMenuRow = 2;
// The id does two jobs: it names the menu entry and is the mode stored in the process state.
// OpenMapMenu selects the entry by the mode, so a row's id must equal the mode its select routine
// sets.
struct MapMenuRow {
  uint8_t id;
  PrepMenuSelect select;
  uint16_t name;
  uint16_t help;
};

// The key legend below the map menu.
constexpr uint32_t kKeyLegendVram = 0x06017000;
// The sheet starts at 0x06017000, so 0x1000 bytes end at 0x06018000, where video memory stops. At
// 32 bytes a tile it begins at sprite tile 0x380, which puts the legend's tile 0x395 at the 22nd
// tile of the sheet.
constexpr int kKeyLegendGfxCapacity = 0x1000;
constexpr int kKeyLegendY = 140;
constexpr int kKeyLegendPalette = 2;
constexpr int kKeyLegendLayer = 4;
constexpr int kHintIconX = 170;
constexpr int kHintIconY = 140;
// The two legends are runs of ten tiles, 0x395-0x39E and 0x38B-0x394, each
// shown as two 32 x 8 pieces and a 16 x 8 one that ends the run: a third
// piece 32 wide would show two tiles past its run, the right legend's last
// piece the left legend's first two tiles (its words twice) and the left
// one's two tiles of the sheet beyond both. The pieces' widths are this
// screen's choice.
struct KeyLegendSprite {
  int16_t x;
  uint16_t tile;
  SpritePiece piece;
};
// A 32 x 8 piece covers four tiles, so x goes up by 32 and the tile by 4 within a run: 16, 48, 80
// with 0x395, 0x399, 0x39D. The last piece adds two tiles and ends at 0x39E.
constexpr KeyLegendSprite kKeyLegendSprites[] = {
    {16, 0x395, kPiece32x8},  {48, 0x399, kPiece32x8},  {80, 0x39D, kPiece16x8},
    {100, 0x38B, kPiece32x8}, {132, 0x38F, kPiece32x8}, {164, 0x393, kPiece16x8},
};
static_assert(std::size(kKeyLegendSprites) == 6);

SallyCursorState* StateOf(Proc* proc) { return ProcUserArea<SallyCursorState>(proc); }

bool Pressed(uint16_t key) { return (gKeyState->newPresses & key) != 0; }

bool UnderFog() { return gPlayState.fogVision != 0; }

// The grid is indexed row first and isn't range-checked here, so x and y must lie on the map. An
// id of 0 means an empty tile and gives null.
MapUnit* UnitAt(int x, int y) {
  const int id = gBattleMapGrids.UnitMap[y][x];
  return id ? UnitBySlot(id) : nullptr;
}

MapUnit* UnitUnderCursor() { return UnitAt(gMapScreenState.cursorX, gMapScreenState.cursorY); }

void DrawCursor(int style) {
  DrawMapCursorSprite(gMapScreenState.cursorShownX, gMapScreenState.cursorShownY, style);
}

// Copies the cursor tile into the play state, narrowed to a byte. PressA and the B key do this
// before they leave the free cursor.
void RememberCursor() {
  gPlayState.cursorX = static_cast<uint8_t>(gMapScreenState.cursorX);
  gPlayState.cursorY = static_cast<uint8_t>(gMapScreenState.cursorY);
}

// The screen is 240 x 160 pixels. The limits are inclusive and reach past the edges, so a 16-pixel
// tile that is partly scrolled off still counts as visible.
bool OnScreen(int x, int y) { return x >= -16 && x <= 240 && y >= -32 && y <= 160; }

void RefreshMapView() {
  // The unit and fog grids are rebuilt before the layer and the sprites are redrawn, so that both
  // show the current state.
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  RefreshUnitSprites();
}

void RedrawMap() {
  ReloadMapGraphics();
  RefreshMapView();
}

// --- Palette dimming under the map menu ---------------------------------------

void DimPalettesAtOnce() {
  // The snapshot has to hold the undimmed colours, so this must run after a redraw has loaded the
  // map's palettes and before they are darkened.
  SnapshotPalettesForFade();
  ApplyPaletteFade(kDimLevel, kDimLevel, kDimLevel, kMapMenuDimMask);
}

void StartDimFade(Proc* proc) {
  SnapshotPalettesForFade();
  StartPaletteChannelFade(kFullLevel, kFullLevel, kFullLevel, kDimLevel, kDimLevel, kDimLevel,
                          kMapMenuDimMask, kDimFadeSpeed, proc);
}

// Takes no snapshot, unlike the dimming routines: the palettes are dimmed at this point, and a
// snapshot of them would make the dark colours the new full level.
void StartBrightenFade(Proc* proc) {
  StartPaletteChannelFade(kDimLevel, kDimLevel, kDimLevel, kFullLevel, kFullLevel, kFullLevel,
                          kMapMenuDimMask, kDimFadeSpeed, proc);
}

// The script's repeat-while command calls this again as long as it returns 1, which holds the
// script until the fade is done. The other polling routines here work the same way.
int ChannelFadeRuns(Proc*) { return IsChannelFadeRunning() ? 1 : 0; }

// --- Key legend ---------------------------------------------------------------

void KeyLegendInit(Proc* proc) {
  // If the table has no data for the current language, the tiles are left as they are and the help
  // icon is still shown.
  if (const void* data =
          RomAddressTableData(kBannerGraphicsTable, TextLanguage(), 4, "preparations key legend"))
    DecompressBounded(data, ConsoleAddress<uint8_t>(kKeyLegendVram), kKeyLegendGfxCapacity);
  ShowHelpHintIcon(kHintIconX, kHintIconY, kKeyLegendPalette, proc);
}

void KeyLegendDraw(Proc*) {
  // Sprites are queued anew each frame. The palette goes into the top four bits of the tile word,
  // so tile 0x395 with palette 2 becomes 0x2395.
  for (const KeyLegendSprite& sprite : kKeyLegendSprites) {
    QueueSprite(kKeyLegendLayer, sprite.x, kKeyLegendY, SpritePieceList(sprite.piece, kFlipNone),
                sprite.tile | kKeyLegendPalette << 12);
  }
}

// The drawing routine doesn't stop itself, so the end command isn't reached that way. The legend
// goes when MapMenuEnded terminates the script.
const ProcCommand kPrepKeyLegendScript[] = {
    ProcCmdName("PrepKeyLegend"),
    ProcCmdCall(KeyLegendInit),
    ProcCmdSetRoutine(KeyLegendDraw),
    ProcCmdEnd(),
};

// --- The map menu -------------------------------------------------------------

void MapMenuView(Proc* sally) {
  StateOf(sally)->mode = kSallyModeView;
  // Closing the menu is what moves the main script on: MapMenuOpen then returns 0, and the map
  // brightens and the free cursor starts.
  ClosePrepMenu();
}

void MapMenuFormation(Proc* sally) {
  // The free cursor reads this mode later: PrepMapCursorDraw marks the deployment tiles and PressA
  // starts a swap instead of showing ranges.
  StateOf(sally)->mode = kSallyModeFormation;
  SelectNextUnitFromTile();
  DrawCursor(kPrepCursorStyleFree);
  ClosePrepMenu();
}

void MapMenuOptions(Proc* sally) {
  StateOf(sally)->mode = kSallyModeOptions;
  // The menu isn't closed here. It stays up while the screen fades out, and LeaveForOptions closes
  // it once the screen is black. Saving follows the same pattern.
  ProcGotoLabel(sally, kSallyLabelOptions);
}

void MapMenuSave(Proc* sally) {
  StateOf(sally)->mode = kSallyModeSave;
  ProcGotoLabel(sally, kSallyLabelSave);
}

constexpr MapMenuRow kMapMenuRows[] = {
    {static_cast<uint8_t>(kSallyModeView), MapMenuView, 1394, 1437},
    {static_cast<uint8_t>(kSallyModeFormation), MapMenuFormation, 1395, 1438},
    {static_cast<uint8_t>(kSallyModeOptions), MapMenuOptions, 1396, 1439},
    {static_cast<uint8_t>(kSallyModeSave), MapMenuSave, 1371, 1440},
};
static_assert(std::size(kMapMenuRows) == 4);

// Formation is greyed when EnforceChapterDeployLimit returns 0, the same test that keeps Start
// from beginning the chapter. Viewing the map and options are open in any case.
bool IsMapMenuRowGreyed(int id) {
  switch (id) {
    case kSallyModeFormation: return EnforceChapterDeployLimit() == 0;
    case kSallyModeSave: return !IsPrepSaveAllowed();
    default: return false;
  }
}

int MapMenuCancel(Proc* sally) {
  ProcGotoLabel(sally, kSallyLabelBackToMain);
  return 1;
}

// Returns 0 without a jump when the deploy count is 0, so the menu stays open; 1 reports that the
// key was acted on.
int MapMenuStart(Proc* sally) {
  if (EnforceChapterDeployLimit() == 0) return 0;
  ProcGotoLabel(sally, kSallyLabelBegin);
  return 1;
}

// Registered as the menu's end callback, so the icon and the legend go together with the menu
// whichever way it is closed.
void MapMenuEnded(Proc*) {
  HideHelpHintIcon();
  ProcTerminateAllByScript(kPrepKeyLegendScript);
}

void OpenMapMenu(Proc* sally) {
  LoadHelpBoxGfx(nullptr, -1);
  InitDefaultFont();
  // The cursor's side windows and any range display are removed first, since the menu can be
  // opened straight from the free cursor.
  EndMapSideWindows();
  EndRangeDisplay();
  StartPrepMenuList(sally);
  for (const MapMenuRow& row : kMapMenuRows)
    AddPrepMenuEntry(row.id, row.select, IsMapMenuRowGreyed(row.id), row.name, row.help);
  SetPrepMenuCancel(MapMenuCancel);
  SetPrepMenuStart(MapMenuStart);
  SetPrepMenuOnEnd(MapMenuEnded);
  // The mode remembers the last choice. After a formation the menu opens on entry 2, after a save
  // on entry 9.
  SelectPrepMenuEntry(StateOf(sally)->mode);
  PlacePrepMenu(kMapMenuColumn, kMapMenuRow);
  // The menu is only built and drawn at this point. It takes keys once the script reaches state 61
  // and calls ActivateMapMenu.
  ProcSpawn(kPrepKeyLegendScript, sally);
}

// --- Start-up -----------------------------------------------------------------

void PrepMapEnter(Proc* proc) {
  SallyCursorState* s = StateOf(proc);
  s->mode = kSallyModeView;
  s->marker = nullptr;
  s->markerAllowed = kSwapMarkerUnjudged;
  // Logic processes and map animations stay stopped while the script repeats
  // JoinFlaggedCharacters. PrepMapResume undoes both, so the two routines have to stay paired.
  PauseLogicProcs();
  LockMapAnimations();
  // Shifting the bit for background 0 left by one gives background 1, so just those two layers are
  // visible.
  ShowOnlyLayers(static_cast<uint16_t>(kDisplayBg0 | kDisplayBg0 << 1));
}

int JoinFlaggedCharacters(Proc* proc) { return JoinPostGameCharacters(proc); }

void PrepMapResume(Proc*) {
  ResumeLogicProcs();
  UnlockMapAnimations();
  ClearScreenFade();
}

void StartFormationStep(Proc*) { PrepMapStartFormation(); }
void PlayPrepMusicStep(Proc*) { PlayPrepMusic(); }

// The automatic promotion check in a small process of its own.
void PromotionPause(Proc*) {
  // PromotionResume makes the same link arena test. Both must agree, or the pause and the lock
  // would be left without their release, or released without having been taken.
  if (IsLinkArenaMode()) return;
  PauseLogicProcs();
  LockMapAnimations();
}

void PromotionRun(Proc* proc) { StartTraineePromotionCheck(proc); }

void PromotionResume(Proc*) {
  if (IsLinkArenaMode()) return;
  ResumeLogicProcs();
  UnlockMapAnimations();
}

// The check runs as a child of this small process. The scene's remains are cleared and the screen
// darkened before logic and map animations resume, so the map doesn't show in between.
const ProcCommand kPrepPromotionCheckScript[] = {
    ProcCmdName("PrepPromotionCheck"),
    ProcCmdCall(PromotionPause),
    ProcCmdCall(PromotionRun),
    ProcCmdYield(),
    ProcCmdCall(EndPromotionSceneToBlack),
    ProcCmdCall(PromotionResume),
    ProcCmdEnd(),
};

// The process is started with the number 3 in place of a parent, so it isn't a blocking child of
// "SALLYCURSOR". The main script polls PromotionCheckRuns for its end and does this three times in
// a row.
void StartPromotionCheck(Proc*) { ProcSpawn(kPrepPromotionCheckScript, 3); }
int PromotionCheckRuns(Proc*) { return ProcFindByScript(kPrepPromotionCheckScript) ? 1 : 0; }

// --- Main menu and fades ------------------------------------------------------

void StartMainMenu(Proc*) { StartAtMenu(); }
int MainMenuRuns(Proc*) { return FindAtMenu() ? 1 : 0; }
void PlaceCursorOnLeader(Proc*) { PlacePrepCursorOnLeader(); }

void FadeToBlack(Proc*) { StartFadeToBlackAtSpeed(kFadeSpeedNormal); }
void FadeFromBlack(Proc*) { StartFadeFromBlack(); }
void FastFadeToBlack(Proc*) { StartFastFadeToBlack(); }
void FastFadeFromBlack(Proc*) { StartFastFadeFromBlack(); }
int ScreenFadeRuns(Proc*) { return IsScreenFadeRunning() ? 1 : 0; }

void ShowMapUnderMenu(Proc* proc) {
  // Runs while the screen is black, which is why the palettes can be dimmed at once instead of
  // faded. The redraw comes first because the dimming takes its snapshot from the palettes loaded
  // here.
  RedrawMap();
  // Coming from the main menu, the choice starts afresh on the view entry. ReopenMapMenu differs
  // in this: it leaves the mode alone.
  StateOf(proc)->mode = kSallyModeView;
  OpenMapMenu(proc);
  DimPalettesAtOnce();
}

void DimAndWait(Proc* proc) { StartDimFade(proc); }
void OpenMapMenuStep(Proc* proc) { OpenMapMenu(proc); }
void ActivateMapMenu(Proc*) { ActivatePrepMenu(); }
int MapMenuOpen(Proc*) { return IsPrepMenuOpen() ? 1 : 0; }
void BrightenStep(Proc* proc) { StartBrightenFade(proc); }

// --- The free cursor ----------------------------------------------------------

int HelpBoxShown(Proc*) { return IsHelpMessageBoxShown() ? 1 : 0; }

void ShowCursorView(Proc*) {
  RefreshMapView();
  StartMapSideWindows();
}

// Holds the script until a running map fade is over, then stops itself so that PrepMapCursorInput
// takes over. The cursor is drawn on the last frame too, so it doesn't blink at the change.
void PrepMapCursorDraw(Proc* proc) {
  if (!IsMapFadeActive()) {
    if (StateOf(proc)->mode == kSallyModeFormation) {
      // The grid has to be filled before the display starts, since the marked tiles are what the
      // player sees as places to swap to.
      MarkFormationTiles();
      ShowRangesInMode(kRangeKindBlueInSlot10);
    }
    ProcStopRoutine(proc);
  }
  DrawCursor(kPrepCursorStyleFree);
}

// Makes the unit the active one, which the states behind the label rely on: SwapChooseStart reads
// its tile without a further check.
void LiftUnit(Proc* proc, MapUnit* unit, int label) {
  SetActiveUnit(unit);
  unit->state &= ~kUnitHidden;
  ProcGotoLabel(proc, label);
}

void PressA(Proc* proc) {
  MapUnit* unit = UnitUnderCursor();
  const bool formation = StateOf(proc)->mode == kSallyModeFormation;
  // An empty tile or a unit that is done leads to the shop or the map menu. A selectable unit goes
  // to the swap state in formation mode and to its ranges in view mode. Other kinds just show
  // their ranges.
  switch (UnitSelectKind(unit)) {
    case kSelectNone:
    case kSelectDone: {
      EndMapSideWindows();
      RememberCursor();
      const int terrain = gBattleMapGrids.TerrainMap[gMapScreenState.cursorY][gMapScreenState.cursorX];
      // Terrain alone decides whether to go to the shop state. Which shop opens, if one does, is
      // settled later by the location event in OpenPrepShopAtCursor.
      if (terrain == kShopTerrainA || terrain == kShopTerrainB) {
        PlayInterfaceSound(kSoundConfirm);
        ProcGotoLabel(proc, kSallyLabelShop);
      } else {
        ProcGotoLabel(proc, kSallyLabelMapMenu);
        PlayInterfaceSound(kSoundPickUp);
      }
      return;
    }
    case kSelectable: LiftUnit(proc, unit, formation ? kSallyLabelSwap : kSallyLabelSelected); return;
    case kSelectFixedInPrep:
      // A fixed unit can't be moved, so formation mode answers with the refusal sound and stays in
      // the free cursor. In view mode its ranges can still be looked at.
      if (formation) {
        PlayInterfaceSound(kSoundRefused);
        return;
      }
      LiftUnit(proc, unit, kSallyLabelSelected);
      return;
    default: LiftUnit(proc, unit, kSallyLabelSelected); return;
  }
}

void OpenStatus(Proc* proc, MapUnit* unit, int label) {
  EndMapSideWindows();
  SetStatusScreenUnitFilter(kStatusFilterMap);
  OpenUnitStatusScreen(unit, proc);
  // The label says where the script goes on once the status screen is closed: 5 for the free
  // cursor, 6 when a unit is lifted and must be handled by RelistLiftedUnit.
  ProcGotoLabel(proc, label);
}

// --- The lifted unit ----------------------------------------------------------

void ShowLiftedRanges(Proc* proc) {
  // The old display ends before the new one starts. This state is also entered again after the
  // status screen.
  EndRangeDisplay();
  EndMapSideWindows();
  ShowOtherUnitRanges(proc);
}

void SelectedUnitRoutine(Proc* proc) {
  MovePlayerCursorByKeys();
  MapUnit* active = ActiveUnit();
  // A and B do the same here: the unit can't be moved in this state, so both put it back and
  // return to the free cursor. This is tested first and wins over R and L pressed in the same
  // frame.
  if (Pressed(kKeyA | kKeyB)) {
    MoveUnitEndAll();
    // The unit is made visible before the sprites are refreshed below, so that the refresh
    // includes it.
    if (active) active->state &= ~kUnitHidden;
    gMapScreenState.flags &= static_cast<uint8_t>(~kMapFlagLiftedView);
    EndRangeDisplay();
    RefreshUnitAndFogMaps();
    RefreshUnitSprites();
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, kSallyLabelCursor);
    return;
  }
  if (Pressed(kKeyR)) {
    // The lifted unit isn't in the unit grid while it is up, so a lookup on its own tile would
    // find nothing. On the origin tile the active unit is taken instead.
    const bool onOrigin =
        gMapScreenState.cursorX == gMoveOrigin.x && gMapScreenState.cursorY == gMoveOrigin.y;
    MapUnit* unit = onOrigin ? active : UnitUnderCursor();
    if (unit && IsRegularClassUnit(unit)) {
      OpenStatus(proc, unit, kSallyLabelStatusLifted);
      return;
    }
  }
  // Brings the camera and the cursor back to the lifted unit's tile. It doesn't leave the state,
  // so the cursor is still drawn below.
  if (Pressed(kKeyL) && active) {
    StartCameraScrollTo(proc, gMoveOrigin.x, gMoveOrigin.y);
    SetCursorTile(gMoveOrigin.x, gMoveOrigin.y);
    PlayInterfaceSound(kSoundCancel);
  }
  DrawCursor(kPrepCursorStyleLifted);
}

// The status screen drew the map without the lifted unit: it stands on its
// tile for the redraw and is lifted again after.
void RelistLiftedUnit(Proc*) {
  MapUnit* unit = ActiveUnit();
  if (!unit) {
    ReloadMapGraphics();
    return;
  }
  // The grid entry and the hidden bit go in before the reload and are both reversed after it.
  // Leaving out either half of the reversal would leave the unit standing on the map while it is
  // also lifted.
  gBattleMapGrids.UnitMap[unit->y][unit->x] = unit->id;
  unit->state &= ~kUnitHidden;
  ReloadMapGraphics();
  gBattleMapGrids.UnitMap[unit->y][unit->x] = 0;
  unit->state |= kUnitHidden;
}

void ReloadMapStep(Proc*) { ReloadMapGraphics(); }

// --- Formation swap -----------------------------------------------------------

void EndSideWindowsStep(Proc*) { EndMapSideWindows(); }

// The marker above the tile the moved unit comes from.
void DrawSourceShadow(const SallyCursorState* s) {
  // Tiles are 16 pixels wide and the result is relative to the camera: tile 5 with the camera at
  // 32 gives 80 - 32 = 48.
  const int x = s->fromX * 16 - gMapScreenState.cameraX;
  const int y = s->fromY * 16 - gMapScreenState.cameraY;
  if (OnScreen(x, y)) DrawSwapShadow(x, y);
}

void SwapChooseStart(Proc* proc) {
  SallyCursorState* s = StateOf(proc);
  MapUnit* unit = ActiveUnit();
  // Where the animation isn't in the ROM range the marker stays null. Choosing still works, and
  // the later uses for display skip it.
  s->marker = IsRomRange(kWarpMarkerAnimation, 4)
                  ? SpriteAnimCreate(ConsoleAddress<const void>(kWarpMarkerAnimation), 0)
                  : nullptr;
  if (s->marker) SpriteAnimSetAnimation(s->marker, kSwapMarkerAnimAllowed);
  // The value 2 matches neither verdict of JudgeSwapTarget, so the first frame is sure to set the
  // animation that fits the tile under the cursor.
  s->markerAllowed = kSwapMarkerUnjudged;
  // The starting tile is stored now because SwapStart needs it as the destination of the other
  // unit, and DrawSourceShadow draws there while the player chooses.
  s->fromX = unit->x;
  s->fromY = unit->y;
  ShowHelpMessageBox(proc, kSwapHelpMessage);
  StartCameraScrollTo(proc, unit->x, unit->y);
  PlayInterfaceSound(kSoundPickUp);
}

uint8_t JudgeSwapTarget() {
  const int x = gMapScreenState.cursorX;
  const int y = gMapScreenState.cursorY;
  // Only tiles marked by MarkFormationTiles qualify. A marked tile may be empty or hold a unit
  // that can be swapped, and the moved unit's own tile passes as well if it is marked.
  if (gBattleMapGrids.RangeMap[y][x] != kFormationTile) return kSwapMarkerRefused;
  if (UnitSelectKind(UnitAt(x, y)) == kSelectFixedInPrep) return kSwapMarkerRefused;
  return kSwapMarkerAllowed;
}

void FreeMarker(SallyCursorState* s) {
  SpriteAnimFree(s->marker);
  // Clearing the pointer keeps later frames from drawing or freeing a marker that is gone.
  s->marker = nullptr;
}

void SwapChooseRoutine(Proc* proc) {
  SallyCursorState* s = StateOf(proc);
  MovePlayerCursorByKeys();
  // Judged after the cursor has moved and before the keys are read, so A applies to the tile the
  // cursor is on in this frame.
  const uint8_t allowed = JudgeSwapTarget();
  DrawSourceShadow(s);
  if (Pressed(kKeyA)) {
    if (allowed == kSwapMarkerAllowed) {
      FreeMarker(s);
      // Stopping the routine lets the script go on to the swap itself. B takes the other way out
      // and jumps to the cancel state, and both free the marker and end the help text.
      ProcStopRoutine(proc);
      EndHelpMessageBox();
    } else {
      PlayInterfaceSound(kSoundRefused);
    }
    return;
  }
  if (Pressed(kKeyB)) {
    FreeMarker(s);
    ProcGotoLabel(proc, kSallyLabelSwapCancelled);
    EndHelpMessageBox();
    PlayInterfaceSound(kSoundCancel);
    return;
  }
  // The animation is set only when the verdict changes, not on every frame, so moving between two
  // allowed tiles leaves it running.
  if (allowed != s->markerAllowed) {
    if (s->marker)
      SpriteAnimSetAnimation(s->marker,
                             allowed == kSwapMarkerAllowed ? kSwapMarkerAnimAllowed : kSwapMarkerAnimRefused);
    s->markerAllowed = allowed;
  }
  if (s->marker)
    SpriteAnimDisplay(s->marker, gMapScreenState.cursorShownX - gMapScreenState.cameraX,
                      gMapScreenState.cursorShownY - gMapScreenState.cameraY);
}

void EndRangesStep(Proc*) { EndRangeDisplay(); }

void SwapStart(Proc* proc) {
  SallyCursorState* s = StateOf(proc);
  MapUnit* unit = ActiveUnit();
  const int x = gMapScreenState.cursorX;
  const int y = gMapScreenState.cursorY;
  // The other unit is looked up before an arc starts, while the grid still shows who stands where.
  MapUnit* other = UnitAt(x, y);
  StartSwapArc(proc, unit, x, y);
  // A second arc runs only when someone else is on the target. With the unit from (3, 4) and
  // another on (6, 5), the first flies to (6, 5) and the second to (3, 4). Choosing the own tile
  // gives one arc of no distance.
  if (other && other != unit) StartSwapArc(proc, other, s->fromX, s->fromY);
  PlayInterfaceSound(kSoundSwap);
}

// Looks for the script and not for one process, so the wait lasts until both arcs of a swap are
// over.
int SwapArcRuns(Proc*) { return ProcFindByScript(kSwapArcScript) ? 1 : 0; }

void AfterSwap(Proc*) {
  if (UnderFog()) RenderMapBg2();
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

// The second half of the redraw, one yield after AfterSwap. Under fog the moved units change what
// is visible, so the layer is drawn again and a map fade started; PrepMapCursorDraw waits for that
// fade before it goes on.
void AfterSwapFog(Proc*) {
  if (!UnderFog()) return;
  RenderMapBg3();
  StartMapFade(0);
}

void BackToLiftedUnit(Proc* proc) {
  MapUnit* unit = ActiveUnit();
  // Without an active unit the cursor and the camera stay where they are.
  if (!unit) return;
  SetCursorTile(unit->x, unit->y);
  StartCameraScrollTo(proc, unit->x, unit->y);
}

// --- Options, saving, shops, chapter start ------------------------------------

void LeaveForOptions(Proc* proc) {
  // The script calls this when the screen is already black. The lock is released by UnlockStep
  // after the options screen, and the menu is closed only now so that it didn't vanish during the
  // fade.
  LockMapAnimations();
  ClosePrepMenu();
  StartOptionsFromPrep(proc);
}

void LeaveForSave(Proc* proc) {
  LockMapAnimations();
  ClosePrepMenu();
  StartPrepSave(proc);
}

void LeaveForChapterStatus(Proc* proc) {
  LockMapAnimations();
  ClosePrepMenu();
  StartChapterStatusFromPrep(proc);
}

void UnlockStep(Proc*) { UnlockMapAnimations(); }

// Releases the lock taken in LeaveForSave and restores the volume and end kind that StartPrepSave
// changed.
void BackFromSave(Proc*) {
  UnlockMapAnimations();
  EndPrepSave();
}

// Back from Options or Save: the menu opens on the entry just used.
void ReopenMapMenu(Proc* proc) {
  // The other screen may have overwritten the map's graphics, so they are loaded again first.
  // Dimming comes last, on the freshly loaded palettes, before the script fades the screen in.
  RedrawMap();
  OpenMapMenu(proc);
  DimPalettesAtOnce();
}

void OpenShopStep(Proc* proc) {
  // The range display is ended before the shop opens. If the location event names no vendor or
  // armory, nothing opens and the script simply fades back to the map.
  EndRangeDisplay();
  LockMapAnimations();
  OpenPrepShopAtCursor(proc);
}

void BackFromShop(Proc*) {
  UnlockMapAnimations();
  RedrawMap();
  // Restores the preparation music after the shop, with the same choice as at the start: nothing
  // in the link arena, the world map's song on the world map, else song 52.
  PlayPrepMusic();
  if (IsRomRange(kPageArrowPalette, kPaletteBytes))
    LoadPaletteData(ConsoleAddress<const void>(kPageArrowPalette),
                    (kFirstSpritePalette + kPrepSpritePaletteBank) * kPaletteBytes, kPaletteBytes);
}

void BeginChapterStep(Proc* proc) {
  ConfigureBackgrounds(nullptr);
  // Child processes of "SALLYCURSOR" are ended while the screen is black, one step before
  // FinishStep ends the process itself.
  EndChildProcs(proc);
  PrepEndHook();
}

void FinishStep(Proc*) {
  // Has to come first: the deployed units are brought up to date before their records are written
  // and the script is terminated.
  RefreshDeployedUnits();
  FinishPreparations();
}

// --- The fixed unit's tile (no state leads here) ------------------------------

MapUnit* FindUnitOutOfPreparations() {
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && (UnitAbilities(unit) & kAbilityOutOfPreparations)) return unit;
  }
  return nullptr;
}

void ScrollToFixedTile(Proc* proc) {
  if (const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter))
    StartCameraScrollTo(proc, chapter->startX, chapter->startY);
}

void PlaceFixedUnit(Proc*) {
  const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter);
  MapUnit* unit = FindUnitOutOfPreparations();
  if (!chapter || !unit) return;
  unit->x = chapter->startX;
  unit->y = chapter->startY;
  unit->state &= ~(kUnitHidden | kUnitUndeployed);
}

void RemoveFixedUnit(Proc*) {
  if (MapUnit* unit = FindUnitOutOfPreparations()) unit->state |= kUnitHidden | kUnitUndeployed;
}

void RedrawFixedTile(Proc*) {
  if (UnderFog()) RenderMapBg2();
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

}  // namespace

// The set-up runs once: characters join, the formation is made, promotions are checked three
// times. The main menu follows, then the map under its menu. State 9 is the hub to which viewing,
// swapping, status and shop return, while options and saving return to the menu by state 62. The
// cursor and lifted-unit routines leave by jumping to a label and don't fall through to the next
// command; PrepMapCursorDraw and SwapChooseRoutine stop themselves to go on. State 55 ends in a
// halt because FinishStep terminates the script.
const ProcCommand kSallyCursorScript[] = {
    ProcCmdName("SALLYCURSOR"),
    ProcCmdSleep(16),
    ProcCmdCall(PrepMapEnter),
    ProcCmdRepeatWhile(JoinFlaggedCharacters),
    ProcCmdSleep(1),
    ProcCmdCall(PrepMapResume),
    ProcCmdCall(StartFormationStep),
    ProcCmdSleep(1),
    ProcCmdCall(PlayPrepMusicStep),
    ProcCmdSleep(8),
    ProcCmdCall(StartPromotionCheck),
    ProcCmdRepeatWhile(PromotionCheckRuns),
    ProcCmdCall(StartPromotionCheck),
    ProcCmdRepeatWhile(PromotionCheckRuns),
    ProcCmdCall(StartPromotionCheck),
    ProcCmdRepeatWhile(PromotionCheckRuns),

    ProcCmdLabel(kSallyLabelMainMenu),
    ProcCmdCall(StartMainMenu),
    ProcCmdRepeatWhile(MainMenuRuns),
    ProcCmdYield(),
    ProcCmdCall(PlaceCursorOnLeader),
    ProcCmdGoto(kSallyLabelMenuFromMain),

    ProcCmdLabel(kSallyLabelBackToMain),
    ProcCmdCall(FadeToBlack),
    ProcCmdRepeatWhile(ScreenFadeRuns),
    ProcCmdCall(StartMainMenu),
    ProcCmdRepeatWhile(MainMenuRuns),
    ProcCmdYield(),

    ProcCmdLabel(kSallyLabelMenuFromMain),
    ProcCmdCall(ShowMapUnderMenu),
    ProcCmdCall(FadeFromBlack),
    ProcCmdRepeatWhile(ScreenFadeRuns),
    ProcCmdGoto(kSallyLabelMenuInput),

    ProcCmdLabel(kSallyLabelMapMenu),
    ProcCmdCall(DimAndWait),
    ProcCmdRepeatWhile(ChannelFadeRuns),
    ProcCmdCall(OpenMapMenuStep),

    ProcCmdLabel(kSallyLabelMenuInput),
    ProcCmdCall(ActivateMapMenu),
    ProcCmdRepeatWhile(MapMenuOpen),
    ProcCmdCall(BrightenStep),
    ProcCmdRepeatWhile(ChannelFadeRuns),

    ProcCmdLabel(kSallyLabelCursor),
    ProcCmdRepeatWhile(HelpBoxShown),
    ProcCmdCall(ShowCursorView),
    ProcCmdSetRoutine(PrepMapCursorDraw),
    ProcCmdSetRoutine(PrepMapCursorInput),

    ProcCmdLabel(kSallyLabelSelected),
    ProcCmdCall(ShowLiftedRanges),
    ProcCmdSetRoutine(SelectedUnitRoutine),
    ProcCmdGoto(kSallyLabelCursor),

    ProcCmdLabel(kSallyLabelSwap),
    ProcCmdCall(EndSideWindowsStep),
    ProcCmdCall(SwapChooseStart),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdSetRoutine(SwapChooseRoutine),
    ProcCmdCall(EndRangesStep),
    ProcCmdCall(SwapStart),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdRepeatWhile(SwapArcRuns),
    ProcCmdCall(AfterSwap),
    ProcCmdYield(),
    ProcCmdCall(AfterSwapFog),
    ProcCmdGoto(kSallyLabelCursor),

    ProcCmdLabel(kSallyLabelSwapCancelled),
    ProcCmdCall(EndRangesStep),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdCall(BackToLiftedUnit),
    ProcCmdYield(),
    ProcCmdGoto(kSallyLabelCursor),

    ProcCmdLabel(kSallyLabelFromStatus),
    ProcCmdCall(ReloadMapStep),
    ProcCmdStartChildBlocking(kAdjustCameraFromStatusScript),
    ProcCmdGoto(kSallyLabelCursor),

    ProcCmdLabel(kSallyLabelStatusLifted),
    ProcCmdCall(RelistLiftedUnit),
    ProcCmdLabel(kSallyLabelReselect),
    ProcCmdGoto(kSallyLabelSelected),

    ProcCmdLabel(kSallyLabelOptions),
    ProcCmdCall(FastFadeToBlack),
    ProcCmdRepeatWhile(ScreenFadeRuns),
    ProcCmdCall(LeaveForOptions),
    ProcCmdYield(),
    ProcCmdCall(UnlockStep),
    ProcCmdGoto(kSallyLabelMenuBack),

    ProcCmdLabel(kSallyLabelChapterStatus),
    ProcCmdCall(FastFadeToBlack),
    ProcCmdRepeatWhile(ScreenFadeRuns),
    ProcCmdCall(LeaveForChapterStatus),
    ProcCmdYield(),
    ProcCmdCall(UnlockStep),
    ProcCmdGoto(kSallyLabelMenuBack),

    ProcCmdLabel(kSallyLabelSave),
    ProcCmdCall(FastFadeToBlack),
    ProcCmdRepeatWhile(ScreenFadeRuns),
    ProcCmdCall(LeaveForSave),
    ProcCmdYield(),
    ProcCmdCall(BackFromSave),
    ProcCmdGoto(kSallyLabelMenuBack),

    ProcCmdLabel(kSallyLabelMenuBack),
    ProcCmdCall(ReopenMapMenu),
    ProcCmdCall(FastFadeFromBlack),
    ProcCmdRepeatWhile(ScreenFadeRuns),
    ProcCmdGoto(kSallyLabelMenuInput),

    ProcCmdLabel(kSallyLabelReopenMenu),
    ProcCmdYield(),
    ProcCmdCall(OpenMapMenuStep),
    ProcCmdGoto(kSallyLabelMenuInput),

    ProcCmdLabel(kSallyLabelShop),
    ProcCmdCall(FadeToBlack),
    ProcCmdRepeatWhile(ScreenFadeRuns),
    ProcCmdCall(OpenShopStep),
    ProcCmdYield(),
    ProcCmdCall(BackFromShop),
    ProcCmdCall(FadeFromBlack),
    ProcCmdRepeatWhile(ScreenFadeRuns),
    ProcCmdGoto(kSallyLabelCursor),

    ProcCmdLabel(kSallyLabelPlaceFixed),
    ProcCmdCall(ScrollToFixedTile),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdCall(PlaceFixedUnit),
    ProcCmdGoto(kSallyLabelShowFixedTile),

    ProcCmdLabel(kSallyLabelRemoveFixed),
    ProcCmdCall(ScrollToFixedTile),
    ProcCmdWaitWhileRunning(kCameraGlideScript),
    ProcCmdCall(RemoveFixedUnit),

    ProcCmdLabel(kSallyLabelShowFixedTile),
    ProcCmdCall(RedrawFixedTile),
    ProcCmdSleep(kFixedTilePause),
    ProcCmdGoto(kSallyLabelMapMenu),

    ProcCmdLabel(kSallyLabelBegin),
    ProcCmdCall(FadeToBlack),
    ProcCmdRepeatWhile(ScreenFadeRuns),
    ProcCmdCall(BeginChapterStep),
    ProcCmdYield(),
    ProcCmdCall(FinishStep),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

Proc* FindSallyCursor() { return ProcFindByScript(kSallyCursorScript); }

SallyCursorState* SallyCursorStateOf(Proc* sally) { return StateOf(sally); }

void SendSallyCursorToMainMenu() {
  // Does nothing when the preparations aren't running.
  if (Proc* sally = FindSallyCursor()) ProcGotoLabel(sally, kSallyLabelBackToMain);
}

void PrepMapCursorInput(Proc* proc) {
  MovePlayerCursorByKeys();
  // While a map fade runs the cursor can move, but the other keys are ignored, so no state change
  // can cut into the fade.
  if (IsMapFadeActive()) {
    DrawCursor(kPrepCursorStyleFree);
    return;
  }
  // The order of the tests is the priority when several keys go down at once: L, R, B, A, Start.
  // Most branches return before the cursor is drawn at the end.
  if (Pressed(kKeyL)) {
    SelectNextUnitFromTile();
    PlayInterfaceSound(kSoundCancel);
    return;
  }
  if (Pressed(kKeyR)) {
    MapUnit* unit = UnitUnderCursor();
    // R on an empty tile or on a unit that fails the class test isn't used up; the tests for the
    // remaining keys still run.
    if (unit && IsRegularClassUnit(unit)) {
      MoveUnitEndAll();
      OpenStatus(proc, unit, kSallyLabelFromStatus);
      return;
    }
  }
  if (Pressed(kKeyB)) {
    EndMapSideWindows();
    RememberCursor();
    ProcGotoLabel(proc, kSallyLabelMapMenu);
    PlayInterfaceSound(kSoundPickUp);
    return;
  }
  if (Pressed(kKeyA)) {
    PressA(proc);
    return;
  }
  if (Pressed(kKeyStart)) {
    EndMapSideWindows();
    StartMinimapBlocking(proc);
    // Going back to the start of state 9 sets up the side windows and the map view again, since
    // the windows were ended before the minimap opened.
    ProcGotoLabel(proc, kSallyLabelCursor);
    return;
  }
  DrawCursor(kPrepCursorStyleFree);
}

void PrepMapStartFormation() {
  RestorePlayerUnitsAfterDeployment();
  // The flag keeps the player's own arrangement: entering again with it set skips the reordering
  // and leaves the units on the tiles they were swapped to. FinishPreparations clears it for the
  // next chapter.
  if (!(gPlayState.flags & kPlayFlagFormationMade)) {
    ReorderUnitsForFormation();
    AssignStartingPositions();
    gPlayState.flags |= kPlayFlagFormationMade;
  }
  gMapScreenState.cameraX = static_cast<int16_t>(CameraCentreOnX(0));
  gMapScreenState.cameraY = static_cast<int16_t>(CameraCentreOnY(0));
  // Set whether or not the formation was made now, and taken back by FinishPreparations.
  gMapScreenState.flags |= kMapFlagPreparations;
  RefreshUnitAndFogMaps();
  RenderMapBg3();
}

void PlacePrepCursorOnLeader() {
  int x = 0;
  int y = 0;
  // A leader the player left out of the chapter keeps a tile off the map:
  // the cursor then goes where a leader left out of the list would send it.
  const MapUnit* leader = FindUnitByCharacter(GetPartyLeaderCharacter());
  if (leader && (leader->state & kUnitUndeployed)) leader = nullptr;
  // With a deploy count of 0 the leader's tile isn't used even if the leader is found; the
  // chapter's unit list then supplies the position.
  if (leader && EnforceChapterDeployLimit() != 0) {
    x = leader->x;
    y = leader->y;
  } else if (const UnitDefinition* list = ChapterUnitGroup()) {
    // Entries for fixed units come first in the list. With two of them, index 2 is the first free
    // deployment tile.
    GetUnitDefinitionDestination(&list[CountFixedPrepUnits()], &x, &y, 0);
  }
  // Without a usable leader or a unit list the cursor goes to (0, 0).
  SetCursorTile(x, y);
  // The camera works in pixels and the cursor in tiles, hence the factor 16: tile 12 is at pixel
  // 192. The cursor is read back from the screen state, so SetCursorTile must come first.
  gMapScreenState.cameraX = static_cast<int16_t>(CameraCentreOnX(gMapScreenState.cursorX * 16));
  gMapScreenState.cameraY = static_cast<int16_t>(CameraCentreOnY(gMapScreenState.cursorY * 16));
}

void MarkFormationTiles() {
  // Both grids are wiped first so that ranges of a unit looked at earlier don't remain among the
  // formation tiles. Without a unit list they stay wiped and no tile is allowed for a swap.
  FillMapGrid(gBattleMapGrids.RangeMap, 0);
  FillMapGrid(gBattleMapGrids.MovementMap, 255);
  const UnitDefinition* list = ChapterUnitGroup();
  if (!list) return;
  const int count = CountChapterPlayerUnits();
  // Starts behind the fixed units, whose tiles must not be offered. With ten player units and two
  // fixed ones, entries 2 to 9 are marked, eight tiles at most.
  for (int i = CountFixedPrepUnits(); i < count; ++i) {
    int x = 0;
    int y = 0;
    GetUnitDefinitionDestination(&list[i], &x, &y, 0);
    // A destination may lie off the map, and writing it unchecked would go outside the grid. Such
    // an entry is passed over.
    if (x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height)
      gBattleMapGrids.RangeMap[y][x] = kFormationTile;
  }
}

const ProcCommand* PrepKeyLegendScript() { return kPrepKeyLegendScript; }
