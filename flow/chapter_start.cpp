#include "flow/chapter_start.h"

#include <algorithm>
#include <cstring>

#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/text/font.h"
#include "engine/ui/menu.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/arena.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/deployment.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/map_task.h"
#include "rules/mapview/move_unit.h"
#include "rules/mapview/weather.h"
#include "rules/save/extra_map.h"
#include "rules/traps.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/arena.h"

namespace {

constexpr int kFirstArmySlot = 65;
constexpr int kLastArmySlot = 191;
constexpr uint8_t kSkirmishFog = 3;
constexpr uint8_t kChapterEndKindBits = 0x0E;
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

// The map's frame: the default background layout, the game's main loop and
// its vertical-blank routine.
void InstallMapFrame() {
  ConfigureBackgrounds(nullptr);
  InstallMainLoopRoutine(MainLoopFrame);
  InstallVBlankHandler(VBlankInterruptHandler);
}

void SetUpFrame() {
  InstallMapFrame();
  ClearMapScreenState();
}

Proc* StartBattleMapMain(Proc* controller) {
  Proc* loop = ProcSpawn(kBattleMapMainScript, 2);
  ProcUserArea<BattleMapMainState>(loop)->controller = controller;
  ++controller->holdCount;
  StartMapTileAnimations();
  StartMapTask();
  return loop;
}

// Everything black until the loop fades the map in.
void DarkenEverything() {
  SetBlendFirstTargets(1, 1, 1, 1, 1);
  SetBlendBackdropFirst(1);
  SetBlendEffect(kBlendDarken, 0, 0, 16);
}

void HideLayers() { gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayAllLayers); }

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

// The acting unit of a saved action. Save memory may name an empty slot,
// whose unit has no character or class to stand or fight with: none then.
MapUnit* SavedSubject() {
  MapUnit* unit = UnitBySlot(gActionData.subject);
  return unit && unit->character && unit->unitClass ? unit : nullptr;
}

// A block's units stand on the map its game was played on. One of a
// damaged block that stands outside this map, and is not dead, sitting out,
// carried, gone or taken off the map (x 255, which the chapter itself
// leaves and the suspend form keeps), would index the map's grids from
// there: it sits the chapter out instead.
void SeatUnitsOffTheMap() {
  constexpr uint32_t kNotOnTheMap = kUnitDead | kUnitUndeployed | kUnitCarried | kUnitGone;
  constexpr uint8_t kTakenOffTheMapX = 255;
  for (int id = 1; id < 0x100; ++id) {
    MapUnit* unit = UnitInUse(id);
    if (!unit || (unit->state & kNotOnTheMap) || unit->x == kTakenOffTheMapX || OnLoadedMap(unit->x, unit->y))
      continue;
    LogWarning("suspend save: unit %d stands at (%d, %d), off the map; it sits the chapter out", id, unit->x,
               unit->y);
    unit->state |= kUnitUndeployed;
  }
}

// The acting unit of a saved action stands as a moving sprite.
void LiftSavedSubject() {
  MapUnit* unit = SavedSubject();
  // An empty subject leaves no unit active, not the one of an earlier game.
  SetActiveUnitPointer(unit);
  if (!unit) return;
  if (OnLoadedMap(unit->x, unit->y)) gBattleMapGrids.UnitMap[unit->y][unit->x] = 0;
  HideUnitSprite(unit);
  MoveUnitSpawnForUnit(unit);
  MoveUnitFaceDefault();
}

// The duel that was running when the game was suspended starts again, and
// the arena's aftermath screen takes it from there.
void RestartArenaBout(Proc* loop) {
  MapUnit* unit = SavedSubject();
  SetActiveUnitPointer(unit);
  if (unit) {
    PrepareArenaMatch(unit);
    SetupArenaBattle(unit);
    StartBattleDisplay();
  }
  HideLayers();
  RefreshUnitAndFogMaps();
  if (OnLoadedMap(gActionData.destinationX, gActionData.destinationY))
    gBattleMapGrids.UnitMap[gActionData.destinationY][gActionData.destinationX] = 0;
  RefreshUnitSprites();
  if (loop) ProcGotoLabel(loop, kBattleMapMainResumeArena);
  StartArenaResume();
}

void UnlockMapAnimationsStep(Proc*) { UnlockMapAnimations(); }

// The battle scene locked the map's animations; they go on a frame after the
// map sprites are back.
const ProcCommand kMapAnimUnlockScript[] = {
    ProcCmdYield(),
    ProcCmdCall(UnlockMapAnimationsStep),
    ProcCmdEnd(),
};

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
  // A block's cursor lies on the map its game was played on; one from a
  // damaged block is brought onto this map, whose grids it indexes. It is
  // set again in any case: the first setting was measured against the map
  // loaded before this one.
  const int cursorX = std::min<int>(gPlayState.cursorX, std::max(gBattleMapGrids.width - 1, 0));
  const int cursorY = std::min<int>(gPlayState.cursorY, std::max(gBattleMapGrids.height - 1, 0));
  gPlayState.cursorX = static_cast<uint8_t>(cursorX);
  gPlayState.cursorY = static_cast<uint8_t>(cursorY);
  SetCursorTile(cursorX, cursorY);
  SeatUnitsOffTheMap();
  gMapScreenState.resumed = 1;

  // Without a controller the map is set up but nothing runs on it, as for a
  // chapter start.
  Proc* loop = controller ? StartBattleMapMain(controller) : nullptr;
  gMapScreenState.cameraX = static_cast<int16_t>(CameraCentreOnX(gPlayState.cursorX * 16));
  gMapScreenState.cameraY = static_cast<int16_t>(CameraCentreOnY(gPlayState.cursorY * 16));

  const int point = gActionData.suspendPoint;
  switch (point) {
    case kSuspendPointPlayerIdle:
    case kSuspendPointComputerAction:
    case kSuspendPointComputerForPlayer:
    case kSuspendPointPhaseChange:
      RestoreUnitsOnMap();
      if (loop) ProcGotoLabel(loop, static_cast<int16_t>(BattleMapMainResumeLabel(point)));
      break;
    case kSuspendPointAfterAction:
      RestoreUnitsOnMap();
      if (loop) ProcGotoLabel(loop, kBattleMapMainResumeAction);
      LiftSavedSubject();
      break;
    case kSuspendPointArena: RestartArenaBout(loop); break;
    default: break;
  }
  DarkenEverything();
}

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

char* GetTempStringBuffer() { return gPlayState.playerName; }

void CopyToTempStringBuffer(const char* text) {
  constexpr int kLongest = kPlayerNameBytes - 1;
  static bool warned = false;
  int length = 0;
  while (length < kLongest && text[length]) ++length;
  // The field after the name starts right behind its terminator, so a longer
  // text is cut rather than let run on.
  if (text[length] && !warned) {
    warned = true;
    LogWarning("name \"%.*s...\" is longer than %d characters; cut", kLongest, text, kLongest);
  }
  std::memcpy(gPlayState.playerName, text, static_cast<size_t>(length));
  gPlayState.playerName[length] = 0;
}

void EndGameCtrlWait() {
  Proc* loop = ProcFindByScript(kBattleMapMainScript);
  Proc* controller = loop ? ProcUserArea<BattleMapMainState>(loop)->controller : nullptr;
  if (!controller) {
    LogWarning("EndGameCtrlWait: no battle map linked to a controller is running");
    return;
  }
  // The map task and the tile animations carry the map-animation tag.
  ProcTerminateAllWithTag(kMapAnimProcTag);
  if (controller->holdCount) --controller->holdCount;
  ProcTerminate(loop);
}

void SwitchChapterMap() {
  InstallMapFrame();
  ResetMapUiGraphics();
  ApplyMapSpritePalettes();
  ResetMapSpriteCache();
  ClearTrapList();
  const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter);
  gPlayState.weather = chapter ? chapter->weather : 0;
  SetMapBgPriorities();
  InitChapterMap(gPlayState.chapter);
  SetWallAndSnagHp();
  LoadChapterTraps();
  EndMapTileAnimations();
  StartMapTileAnimations();
  StartMapTask();
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
  // The loop's map change brings BG3 and the units back once it has faded.
  const uint16_t shown = kDisplayBg0 | kDisplayBg0 << 1 | kDisplayBg2;
  const uint16_t hidden = kDisplayBg0 << 3 | kDisplaySprites;
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  control = static_cast<uint16_t>((control | shown) & ~hidden);
}

void ReloadMapGraphics() {
  ConfigureBackgrounds(nullptr);
  ResetMapUiGraphicsAlt();
  LoadChapterTileset(gPlayState.chapter);
  // The weather's particles keep the head of the sprite table.
  ReserveWeatherSprites(gPlayState.weather);
  RenderMapBg3();
  RefreshUnitSprites();
  ApplyMapSpritePalettes();
  SyncMapSpriteAnimFrame();
  ReloadFontPalette();
}

void RestoreMapDisplayAfterBattleAnim() {
  InstallMainLoopRoutine(MainLoopFrame);
  InstallVBlankHandler(VBlankInterruptHandler);
  ResetMapUiGraphicsAlt();
  ApplyMapSpritePalettes();
  ClearTextLayers();
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  ClearBlendEffect();
  QueueTileClear(0);
  FillBgMap(BgMapBuffer(2), 0);
  RequestOneBgMapUpload(2);
}

void RestoreMapUnitAfterBattleAnim() {
  LoadMapSpriteGraphics();
  MoveUnitSpawnForUnit(&gBattleActor.unit);
  MoveUnitFaceDefault();
  ProcSpawn(kMapAnimUnlockScript, 3);
}
