#include "flow/chapter_start.h"

#include <cstring>

#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/ui/menu.h"
#include "events/event_flags.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "port/core/not_built.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/arena.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/chapter_data.h"
#include "rules/deployment.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/extra_map.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"

namespace {

constexpr int kFirstArmySlot = 65;
constexpr int kLastArmySlot = 191;
constexpr uint8_t kSkirmishFog = 3;
constexpr uint8_t kChapterEndKindBits = 0x0E;
constexpr uint32_t kLayersEnabled = 0x1F00;
// State bits a unit keeps into the next chapter: dead, 13-16, 20, 21, 25, 26.
constexpr uint32_t kNextChapterKeptState = 0x0631E004;
// Status kind and turns; the torch and barrier nibbles end with the chapter.
constexpr uint16_t kStatusKeptBits = 0x00FF;

// The map screen's state starts empty; the logic-lock byte belongs to the
// engine and survives.
void ClearMapScreenState() {
  const uint8_t lock = gMapScreenState.persistent;
  std::memset(&gMapScreenState, 0, sizeof(gMapScreenState));
  gMapScreenState.persistent = lock;
}

void SetUpFrame() {
  ConfigureBackgrounds(nullptr);
  InstallMainLoopRoutine(MainLoopFrame);
  InstallVBlankHandler(VBlankInterruptHandler);
  ClearMapScreenState();
}

// NOT BUILT YET: the map task "MAPTASK" in tree 4 does not exist, so it is
// not started beside the loop.
void StartBattleMapMain(Proc* controller) {
  NotBuilt("map task", "StartBattleMapMain");
  Proc* loop = ProcSpawn(kBattleMapMainScript, 2);
  ProcUserArea<BattleMapMainState>(loop)->controller = controller;
  ++controller->holdCount;
  StartMapTileAnimations();
}

// Everything black until the loop fades the map in.
void DarkenEverything() {
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendBackdropFirst(1);
  SetBlendEffect(kBlendDarken, 0, 0, 16);
}

void HideLayers() { gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kLayersEnabled); }

void RestoreUnitsOnMap() {
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
  HideLayers();
}

// Positions read back from save memory may name any cell: the grids have
// rows only for the map the chapter loaded.
bool OnLoadedMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height;
}

// The acting unit of a saved action stands as a moving sprite.
void LiftSavedSubject() {
  MapUnit* unit = UnitBySlot(gActionData.subject);
  if (!unit) return;
  SetActiveUnitPointer(unit);
  if (OnLoadedMap(unit->x, unit->y)) gBattleMapGrids.UnitMap[unit->y][unit->x] = 0;
  HideUnitSprite(unit);
  MoveUnitSpawnForUnit(unit);
  MoveUnitFaceDefault();
}

// NOT BUILT YET: the arena's aftermath screen that follows the jump.
void RestartArenaBout(Proc* loop) {
  NotBuilt("arena aftermath", "RestartArenaBout");
  MapUnit* unit = UnitBySlot(gActionData.subject);
  if (unit) {
    SetActiveUnitPointer(unit);
    PrepareArenaMatch(unit);
    SetupArenaBattle(unit);
    StartBattleDisplay();
  }
  HideLayers();
  RefreshUnitAndFogMaps();
  if (OnLoadedMap(gActionData.destinationX, gActionData.destinationY))
    gBattleMapGrids.UnitMap[gActionData.destinationY][gActionData.destinationX] = 0;
  RefreshUnitSprites();
  ProcGotoLabel(loop, kBattleMapMainResumeArena);
}

}  // namespace

void StartChapter(Proc* controller) {
  SetUpFrame();
  ResetMapUiGraphics();
  ApplyMapSpritePalettes();
  ClearChapterEventFlags();
  ResetMapSpriteCache();
  ResetMenuOverrides();
  ClearTrapList();

  gPlayState.phase = kSideOther;
  gPlayState.turn = 0;
  const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter);
  if (GetChapterNodeKind() == kSkirmishNode) {
    // A skirmish rolls its fog anew, unless the formation is already made.
    if (!(gPlayState.flags & kPlayFlagFormationMade))
      gPlayState.fogVision = RandomPercent() & 1 ? kSkirmishFog : 0;
  } else {
    gPlayState.fogVision = chapter ? chapter->fogVision : 0;
  }
  gPlayState.weather = chapter ? chapter->weather : 0;

  SetMapBgPriorities();
  InitChapterMap(gPlayState.chapter);
  SetWallAndSnagHp();
  gPlayState.chapterStartPlayFrames = ReadPlayFrameCounter();
  gPlayState.supportGrowth = 0;
  gPlayState.enemiesDefeated = 0;
  gPlayState.eventPending[1] = 0;
  gPlayState.eventPending[0] &= kChapterEndKindBits;

  // A unit that sat the last chapter out sits out again until deployed.
  for (int id = 1; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit) continue;
    unit->state &= ~kUnitUndeployed;
    if (unit->state & kUnitKeptUndeployed) unit->state |= kUnitUndeployed;
  }
  HideAllPlayerUnits();
  LoadChapterTraps();

  if (controller) StartBattleMapMain(controller);
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
  DarkenEverything();
}

void ResumeChapterFromSuspend(Proc* controller) {
  if (gPlayState.chapter == kExtraMapChapter) LoadExtraMapBlock();
  SetUpFrame();
  SetCursorTile(gPlayState.cursorX, gPlayState.cursorY);
  ResetMapUiGraphicsAlt();
  ApplyMapSpritePalettes();
  ResetMapSpriteCache();
  InitChapterMap(gPlayState.chapter);
  gMapScreenState.resumed = 1;

  StartBattleMapMain(controller);
  Proc* loop = ProcFindByScript(kBattleMapMainScript);
  gMapScreenState.cameraX = static_cast<int16_t>(CameraCentreOnX(gPlayState.cursorX * 16));
  gMapScreenState.cameraY = static_cast<int16_t>(CameraCentreOnY(gPlayState.cursorY * 16));

  const int point = gActionData.suspendPoint;
  switch (point) {
    case kSuspendPointPlayerIdle:
    case kSuspendPointComputerAction:
    case kSuspendPointComputerForPlayer:
    case kSuspendPointPhaseChange:
      RestoreUnitsOnMap();
      ProcGotoLabel(loop, static_cast<int16_t>(BattleMapMainResumeLabel(point)));
      break;
    case kSuspendPointAfterAction:
      RestoreUnitsOnMap();
      ProcGotoLabel(loop, kBattleMapMainResumeAction);
      LiftSavedSubject();
      break;
    case kSuspendPointArena: RestartArenaBout(loop); break;
    default: break;
  }
  DarkenEverything();
}

// NOT BUILT YET: the chapter flow between chapters calls this; the reset
// itself is complete.
void ResetUnitsForNextChapter() {
  for (int id = 1; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (unit && UnitClassNumber(unit) == kTemporaryUnitClass) WipeUnitRecord(unit);
  }
  for (int id = kFirstArmySlot; id <= kLastArmySlot; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character) WipeUnitRecord(unit);
  }
  for (int id = 1; id <= kLastPlayerId; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit) continue;
    AssignUnitHp(unit, UnitMaxHp(unit));
    ApplyUnitStatus(unit, 0);
    unit->status &= kStatusKeptBits;
    uint32_t state = unit->state & ~kUnitKeptUndeployed;
    if (state & kUnitUndeployed) state |= kUnitKeptUndeployed;
    uint32_t kept = kNextChapterKeptState;
    // Lords come back to life for the next chapter.
    if (UnitAbilities(unit) & kAbilityLord) kept &= ~kUnitDead;
    unit->state = (state & kept) | kUnitHidden | kUnitUndeployed;
    unit->rescue = 0;
    unit->supportMarks = 0;
  }
  gPlayState.flags &= static_cast<uint8_t>(~kPlayFlagFormationMade);
}

// NOT BUILT YET: the new-game flow that fills the player's name.
char* GetTempStringBuffer() { return gPlayState.playerName; }

// NOT BUILT YET: the controller's wait for a game-control event.
void EndGameCtrlWait() { NotBuilt("game controller", "EndGameCtrlWait"); }

// NOT BUILT YET: redraws BG3 and the unit sprites.
void ReloadMapGraphics() { NotBuilt("game controller", "ReloadMapGraphics"); }

// NOT BUILT YET: the controller's own map switch; the chapter's map, grids
// and tile set are loaded again as a chapter start loads them.
void SwitchChapterMap() {
  NotBuilt("game controller", "SwitchChapterMap");
  InitChapterMap(gPlayState.chapter);
}
