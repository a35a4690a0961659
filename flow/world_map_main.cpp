/*
 * Runs the world map as one process whose script moves between labels: set-up, a story event, the
 * wait for events, a monster check, then the free-cursor loop. From that loop come menus, walks,
 * sub-screens and node entry. Steps share two stores: the process's own area (child processes,
 * walk progress, entry mode) and the world-map state (nodes, unit slots, cursor, camera, flags).
 * Selecting a node leaves a path in the shared node graph, and the walk steps then consume it.
 * Before most sub-screens the helper processes are ended, so the set-up must run again before the
 * display is refreshed.
 */
#include "flow/world_map_main.h"

#include <algorithm>
#include <cstring>

#include "data/world_map_tables.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/ui/window.h"
#include "events/commands/control_commands.h"
#include "events/event_interpreter.h"
#include "events/text/dialogue_box.h"
#include "events/text/face_slots.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "flow/world_map_base_menu.h"
#include "flow/world_map_cursor.h"
#include "flow/world_map_entry_effects.h"
#include "flow/world_map_graph.h"
#include "flow/world_map_location_window.h"
#include "flow/world_map_lord_status.h"
#include "flow/world_map_menus.h"
#include "flow/world_map_minimap.h"
#include "flow/world_map_monsters.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_routes.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_sprite_text.h"
#include "flow/world_map_units.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "screens/guide.h"
#include "screens/options_screen.h"
#include "screens/save_menu.h"
#include "screens/unit_list.h"

namespace {

// The ROM's tables of world-map scripts, one per world-map event index.
constexpr uint32_t kStoryScriptTable = 0x08FAFC88;
// Like the story table, this holds one 4-byte script address per entry; WorldMapScript does the
// lookup for both.
constexpr uint32_t kArrivalScriptTable = 0x08FAFD74;

// Graphics of the set-up.
constexpr uint32_t kCursorTilesRom = 0x0912DB04;
constexpr uint32_t kBgPaletteRom = 0x0911A17C;
constexpr uint32_t kBgTilesRom = kWorldMapBgTilesRom;
constexpr uint32_t kCursorTilesVram = 0x06015300;
constexpr uint32_t kUnitTilesVram = 0x06011000;
constexpr uint32_t kMarkTilesVram = 0x06010280;
constexpr uint32_t kBgTilesVram = kWorldMapBgTilesVram;
// Distance in bytes from one tile row to the next in sprite memory. A graphic narrower than a full
// row must be copied row by row with this step.
constexpr int kSpriteTileRowStride = 0x400;  // 32 sprite tiles
constexpr int kTileBytes = 32;

// Support processes.
constexpr int kSupportTree = 5;
constexpr int kIconTileValue = 0;
constexpr int kNodeIconPalette = 3;
constexpr int kIconSecond = 10;
constexpr int kUnitTileBase = 640;
constexpr int kUnitSecond = 12;
constexpr int kCursorPalette = 4;

// Sounds and songs.
constexpr int kSelectSound = 106;
constexpr int kCursorMoveSound = 101;
constexpr int kPostGameSong = 8;
constexpr int kNoDestinationSong = 4;

// The free cursor.
constexpr int kCellPixels = 16;
// Limits of the pad-driven cursor, in 16-pixel cells. With the target at the cell's centre,
// columns 1 to 28 give x from 24 to 456, and rows 1 to 18 give y from 24 to 296.
constexpr int kCellMinX = 1;
constexpr int kCellMaxX = 28;
constexpr int kCellMinY = 1;
constexpr int kCellMaxY = 18;
// Runs of the cursor loop between the first step of a held direction and its repeat.
constexpr int kPadRepeatDelay = 10;
constexpr int kGlideFramesFast = 2;
constexpr int kGlideFrames = 4;
// Starting value of the nearest-node search; a node at this distance or beyond would not be
// picked.
constexpr int kNearestStart = 0x7800;
constexpr uint16_t kDirectionKeys = kKeyRight | kKeyLeft | kKeyUp | kKeyDown;

// Walks.
constexpr int kLordSlot = 0;
// Before a walk the camera centres on a point this many pixels above the lord's sprite position.
constexpr int kLordCameraLift = 14;
// Both pauses count down once per run of the walk routine, faster while A is held.
constexpr int kWalkStartPause = 20;
constexpr int kWalkStepPause = 8;
constexpr int kNodeDefaultPaletteType = -1;
constexpr int kStanding = 4;

// The flag bits cleared when a monster slot is emptied; the slot's other bits are kept.
constexpr uint8_t kMonsterSlotFlags = 0x3;

WorldMapState& State() { return GetWorldMapState(); }
WorldMapMainProc* MainOf(Proc* main) { return ProcUserArea<WorldMapMainProc>(main); }
// Only moves the script's position: the C++ step that calls it runs on to its own end, so callers
// return where nothing more may happen.
void Goto(Proc* main, int label) { ProcGotoLabel(main, static_cast<int16_t>(label)); }

bool PostGame() { return (gPlayState.flags & kPlayStatePostGame) != 0; }
bool FreeRoam() { return (State().flags & kWorldMapFreeRoam) != 0; }
int LordNode() { return State().units[kLordSlot].node; }
// Nodes outside the table (a lord's node from a damaged save) carry no
// state: neither shown nor marked.
bool NodeBits(int node, uint8_t bits) {
  // The range is tested before the array is read, so a node of -1 or one past the table simply
  // answers false.
  return node >= 0 && node < kWorldMapNodeCount && (State().nodeStates[node] & bits) != 0;
}
bool Marked(int node) { return NodeBits(node, kWorldMapNodeMarked); }
bool Shown(int node) { return NodeBits(node, kWorldMapNodeShown); }
// Decided by the node's definition, not by the saved state, so it doesn't change as nodes are
// marked or cleared. A node without a definition is not special.
bool Special(int node) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  return def != nullptr && def->kind[kMarkedColumn] == kWorldMapSpecialNodeKind;
}
void PlaySound(int sound) {
  if (!SoundEffectsOff()) StartSong(sound);
}
// Cursor coordinates carry 8 fraction bits: 0x1880 is 24.5 pixels and gives 24.
int PixelOf(int32_t coordinate) { return coordinate >> 8; }

void SetCamera(int x, int y) {
  State().cameraX = static_cast<int16_t>(x);
  State().cameraY = static_cast<int16_t>(y);
}

// A node without a definition falls back to node 0, so both outputs are always set. CursorOnNode
// differs: it leaves the cursor where it was.
void CameraOnNode(int node, int* x, int* y) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  if (def == nullptr) def = GetWorldMapNodeDef(0);
  CenterCameraOnWorldPoint(def->x, def->y, x, y);
}

// Map points are whole pixels, so they are shifted into the cursor's 8-bit fraction format.
void CursorOnNode(int node) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  if (def == nullptr) return;
  State().cursorX = def->x << 8;
  State().cursorY = def->y << 8;
}

// Process pointers kept in the user area can outlast their process. Testing the script as well as
// the live state rejects an entry that now belongs to another process; the result is null then.
Proc* LiveOf(Proc* proc, const ProcCommand* script) {
  return proc != nullptr && ProcIsLive(proc) && proc->scriptStart == script ? proc : nullptr;
}

// The node-icon marker off; the node it names stays.
void HideNodeMarker() {
  if (Proc* icons = ProcFindByScript(kWorldMapNodeIconsScript))
    ProcUserArea<WorldMapNodeIcons>(icons)->flags &= static_cast<uint8_t>(~kNodeIconsDrawMarker);
}

// A script from one of the ROM's world-map script tables; null for none.
const uint8_t* WorldMapScript(uint32_t table, int chapter) {
  // The chapter record is read below for its table index, so an unavailable chapter must stop
  // here. The static flag limits the warning to one per run of the program.
  if (!IsChapterAvailable(chapter)) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("world map: chapter %d has no record; no world-map script plays", chapter);
    }
    return nullptr;
  }
  const ChapterInfo* info = GetChapterInfo(chapter);
  // The index counts 4-byte entries: event 3 is read at table + 12. The length passed along lets
  // an entry beyond the ROM come back as null.
  const uint8_t* entry = RomData(table + 4u * info->worldMapEvent, 4);
  if (entry == nullptr) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("world map: script table 0x%08X entry %d is not in the ROM; no script plays", table,
                 info->worldMapEvent);
    }
    return nullptr;
  }
  // An entry of zero means the chapter has no script, and callers get the same null as for a
  // failed lookup.
  const uint32_t script = ReadUnaligned32(entry);
  return script != 0 ? RomData(script) : nullptr;
}

// The portrait windows and the entry beam that a scene uses.
void StartSceneSupport(Proc* main) {
  StartGmapPortraits(main);
  StartGmapMuEntry(nullptr);
}

// The event phase calls this on every pass, also in free roam where no scene was started, so each
// of these calls has to cope with nothing being there.
void EndSceneSupport() {
  HideAllGmapPortraits();
  HideWorldMapTextSprites();
  EndGmapPortraits();
  EndGmapMuEntry();
  EndAllGmapRm();
  EndGmapRmPans();
}

void FadeOutAllSound() {
  FadeOutMusic(1);
  FadeOutOtherSoundPlayers(1);
}

// --- Set-up.

void CopySpriteTileRows(uint32_t destination, int rows, int tilesPerRow) {
  // The source is tightly packed in the shared work buffer, while the destination rows lie a full
  // sprite-sheet row apart. With two tiles per row, row 3 is read at byte 192 and written at byte
  // 0xC00.
  const uint8_t* source = ConsoleAddress<const uint8_t>(kSharedWorkBufferAddress);
  for (int row = 0; row < rows; ++row) {
    std::memcpy(ConsoleAddress<uint8_t>(destination + row * kSpriteTileRowStride),
                source + row * tilesPerRow * kTileBytes, static_cast<size_t>(tilesPerRow) * kTileBytes);
  }
}

// Kept apart from the rest of the loading because ReloadWorldMapSpriteGraphics runs just this part
// again.
void LoadUnitSpriteGraphics() {
  LoadRomColors(kWorldMapSpriteColorsRom, 0x260, 32);
  DecompressRomData(kWorldMapUnitTilesRom, kUnitTilesVram);
  // The marks pass through the shared work buffer, since their rows must be spread out. If
  // decompression fails nothing is copied, so leftovers in the buffer don't reach sprite memory.
  if (DecompressRomData(kWorldMapMarkTilesRom, kSharedWorkBufferAddress))
    CopySpriteTileRows(kMarkTilesVram, kWorldMapMarkTileRows, kWorldMapMarkTilesPerRow);
}

// First half of the set-up: clears what the previous screen left in the layers, faces, map sprites
// and moving units, before any map graphics are loaded.
void ResetWorldMapDisplay() {
  static const FaceSlotPlace kPlaces[kFaceSlotCount] = {
      {kWorldMapFacePlacements[0].tileOffset, kWorldMapFacePlacements[0].paletteBank},
      {kWorldMapFacePlacements[1].tileOffset, kWorldMapFacePlacements[1].paletteBank},
      {kWorldMapFacePlacements[2].tileOffset, kWorldMapFacePlacements[2].paletteBank},
      {kWorldMapFacePlacements[3].tileOffset, kWorldMapFacePlacements[3].paletteBank},
  };
  ConfigureBackgrounds(nullptr);
  HideAllLayers();
  for (int bg = 0; bg < kBgCount; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  // A lower number is drawn in front. Layers 2 and 3 share priority 3, where the hardware puts the
  // lower-numbered layer, 2, in front of 3.
  SetBgPriority(0, 0);
  SetBgPriority(1, 1);
  SetBgPriority(2, 3);
  SetBgPriority(3, 3);
  LoadWindowSkinPrimary();
  InitDefaultFont();
  // Faces still open use the old slot layout, so they end before the new tile offsets and palettes
  // are set.
  EndAllFaces();
  SetFaceSlotLayout(kPlaces);
  ResetMapSpriteCache();
  MoveUnitEndAll();
  ApplyMapSpritePalettes();
}

void LoadWorldMapGraphics() {
  SetBlendEffect(kBlendNone, 0, 0, 0);
  for (int bg = 0; bg < kBgCount; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  RequestBgMapUpload(0xF);
  // The menus' hand is the map interface sheet's first tile, with its
  // colours in sprite palettes 0 and 1, and the world map's own sprites
  // start past the sheet's 18 columns: the sheet comes with its colours,
  // not left to what the screen before (the file menu, a shop) put there.
  LoadMapSpriteGraphics();
  LoadRomColors(kMapUiPalettesAddress, 0x360, 16);
  // Same route as the marks: unpack into the work buffer, then lay out eight rows of two tiles.
  if (DecompressRomData(kCursorTilesRom, kSharedWorkBufferAddress))
    CopySpriteTileRows(kCursorTilesVram, 8, 2);
  LoadUnitSpriteGraphics();
  LoadRomColors(kBgPaletteRom, 0x1C0, 16);
  DecompressRomData(kBgTilesRom, kBgTilesVram);
  LoadWindowSkinSecondary();
  InitDefaultFont();
  ResetFontTiles();
  // The hardware windows are switched off in the register shadow. The two lines below only add
  // bits, so window bits set earlier stay as they were.
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  gDisplayRegisterShadow.windowIn |= 0x2020;
  gDisplayRegisterShadow.windowOut |= 0x3F;
  SetBackdropColor(0, 0, 0);
  SetBlendEffect(kBlendNone, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  InitGmapLineTables();
}

// Clears the undeployed bit on every player slot in use, whatever the last chapter left there. The
// set-up repeats this after each sub-screen.
void DeployPlayerUnits() {
  for (int slot = 1; slot < 64; ++slot) {
    MapUnit* unit = UnitInUse(slot);
    if (unit != nullptr) unit->state &= ~kUnitUndeployed;
  }
}

// Only clears the state; no sprite is removed here. The set-up calls it before the unit sprites
// are created, so emptied slots get none.
void EmptyMonsterSlots() {
  for (int slot = kWorldMapMonsterSlot; slot < kWorldMapMonsterSlot + kWorldMapMonsterCount; ++slot) {
    WorldMapUnitSlot& unit = State().units[slot];
    unit.id = 0;
    unit.flags &= static_cast<uint8_t>(~kMonsterSlotFlags);
  }
}

void CreateWorldMapUnitSprites(Proc* units) {
  for (int slot = 0; slot < kWorldMapUnitSlotCount; ++slot) {
    // A copy, so that the id and node used below stay as read, whatever the placing calls do to
    // the state.
    const WorldMapUnitSlot unit = State().units[slot];
    if (unit.id == 0) continue;
    // The same id field holds a class or a character depending on this flag, so the flag must be
    // tested before the id is used.
    if (unit.flags & kWorldMapUnitClassId) {
      PlaceWorldMapUnitByClass(units, slot, unit.id, kNodeDefaultPaletteType, unit.node);
    } else {
      PlaceWorldMapUnitByCharacter(units, slot, unit.id, kNodeDefaultPaletteType, unit.node);
    }
    PlaceWorldMapUnitAtNode(units, slot, unit.node);
    ShowWorldMapUnitSlot(units, slot);
  }
}

// Points the icon process at the lowest-numbered marked node and stops there. With no marked node,
// or no icon process, the marker keeps the node it had.
void MarkFirstStoryDestinationIcon() {
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    if (Marked(node)) {
      if (Proc* icons = ProcFindByScript(kWorldMapNodeIconsScript))
        ProcUserArea<WorldMapNodeIcons>(icons)->markedNode = static_cast<uint8_t>(node);
      return;
    }
  }
}

// --- Script steps.

void EndWorldMapMain(Proc* main);

// Zeroes the whole user area, so anything stored there before this step is lost.
void MarkWorldMapMainActive(Proc* main) {
  WorldMapMainProc* m = MainOf(main);
  *m = {};
  // No scroll is under way yet; the zero left by the line above would not carry the done bit.
  m->scrollState = kWorldMapScrollDone;
  State().flags |= kWorldMapActive;
  State().flags &= static_cast<uint8_t>(~kWorldMapRegionMapShown);
}

void SetupWorldMapMainStep(Proc* main) { SetupWorldMapMain(main); }
void FadeOutMusicAtOnce(Proc*) { FadeOutMusic(1); }

// Plays the next story scene, only while the map is neither in free roam nor post-game. The next
// node is derived from the lord's node, its chapter becomes the current chapter, and that chapter
// selects the script.
void StartWorldMapStoryEvent(Proc* main) {
  FadeOutMusic(4);
  if (FreeRoam() || PostGame()) return;
  WorldMapState& state = State();
  state.targetNode = state.units[kLordSlot].node;
  const int next = GetNextStoryNode(state.targetNode);
  if (next >= 0) {
    const int chapter = GetNodeChapter(next);
    if (chapter != kWorldMapNoChapter) {
      gPlayState.chapter = static_cast<uint8_t>(chapter);
      const uint8_t* script = WorldMapScript(kStoryScriptTable, chapter);
      // Without a script the destination marks are left alone and no scene support starts, but the
      // chapter chosen above stays selected.
      if (script == nullptr) return;
      ClearStoryDestinationMarks();
      HideNodeMarker();
      StartEvent(script, kEventKindWorldMap);
    }
  }
  StartSceneSupport(main);
}

// Runs as a routine until no event is running, then tidies up after the scene once. Stopping the
// routine lets the script go on to the monster check; a leave request jumps past that check
// instead.
void EndWorldMapEventPhase(Proc* main) {
  if (IsEventRunning()) return;
  WorldMapMainProc* m = MainOf(main);
  if (Proc* screen = LiveOf(m->screen, kGmapScreenScript)) {
    // An event may have ended while a route was still being drawn open, so the opening is brought
    // to its end here.
    if (Proc* routes = WorldMapScreenOf(screen)->routeProc) FinishRouteOpening(routes);
  }
  WorldMapState& state = State();
  // With request B the layers go dark at once. Otherwise the map stays in view and its blending is
  // reset from whatever the scene had set.
  if (state.flags & kWorldMapLeaveRequestB) {
    HideAllLayers();
  } else {
    SetBlendEffect(kBlendNone, 0, 0, 0);
    SetBlendFirstTargets(0, 0, 0, 0, 0);
    SetBlendSecondTargets(0, 0, 1, 0, 0);
    SetBlendBackdropFirst(0);
    SetBlendBackdropSecond(0);
  }
  EndSceneSupport();
  // Either request enters a chapter directly, without going through the free cursor. The lord's
  // own node becomes the target that EnterWorldMapNode reads.
  if (state.flags & (kWorldMapLeaveRequestA | kWorldMapLeaveRequestB)) {
    FadeOutAllSound();
    m->targetNode = static_cast<uint8_t>(LordNode());
    Goto(main, kWorldMapLabelEnterNow);
    return;
  }
  // No leave request: cursor and camera both start on the lord. If his node has no definition, the
  // cursor stays put and the camera goes to node 0.
  CursorOnNode(LordNode());
  int x;
  int y;
  CameraOnNode(LordNode(), &x, &y);
  SetCamera(x, y);
  ProcStopRoutine(main);
}

bool AnyLiveMonster() {
  for (int slot = kWorldMapMonsterSlot; slot < kWorldMapMonsterSlot + kWorldMapMonsterCount; ++slot) {
    if (State().units[slot].id != 0) return true;
  }
  return false;
}

void CheckWorldMapMonsters(Proc* main) {
  // Outside free roam the monster roll is made each time. In free roam it needs all monster slots
  // empty, and also the post-game or a lord on a special node. For example, during the story in
  // free roam, a lord on an ordinary node gets no roll even with no monster alive.
  const bool roll = !FreeRoam() || (!AnyLiveMonster() && (PostGame() || Special(LordNode())));
  if (roll) {
    int groups = 0;
    StartGmapTimeMons(nullptr, &groups);
    // New groups take the branch that releases them and waits. The placing below still runs,
    // because the jump only moves the script.
    if (groups > 0) Goto(main, kWorldMapLabelMonsters);
  }
  PlaceTimeMonsters();
}

// Must follow the monster check, which reads this flag to decide whether to roll.
void EnableWorldMapFreeRoam(Proc*) { State().flags |= kWorldMapFreeRoam; }

// The script passes this step on the monster branch and again at each return to the free cursor,
// so the taken bits are dropped from the entry mode once the fade has started.
void FadeInWorldMapIfRequested(Proc* main) {
  WorldMapMainProc* m = MainOf(main);
  if (!(m->entryMode & kWorldMapEntryFadeIn)) return;
  StartBrightnessFadeIn(4);
  m->entryMode &= ~kWorldMapEntryTaken;
}
// Steps used with the repeat command return 1 to be run again and 0 to let the script go on.
int IsFadeInRunningStep(Proc*) { return IsBrightnessFadeInRunning() ? 1 : 0; }
int IsFadeOutRunningStep(Proc*) { return IsBrightnessFadeOutRunning() ? 1 : 0; }
void StartFadeOutStep(Proc*) { StartBrightnessFadeOut(16); }

void ReleaseTimeMonsters(Proc*) { ReleaseGmapTimeMons(); }
int WaitTimeMonsters(Proc*) { return IsGmapTimeMonsActive() ? 1 : 0; }

void PlayWorldMapMusicStep(Proc*) { PlayWorldMapMusic(); }
void StartLocationWindowStep(Proc* main) { StartLocationWindow(main); }
void StartMinimapStep(Proc* main) { StartWorldMapMinimap(main); }
// Both windows leave before a menu, a walk or an entry. The free-cursor label starts them again,
// so each branch that ends them and stays on the map must return through that label.
void EndLocationAndMinimap(Proc*) {
  EndLocationWindow();
  EndWorldMapMinimap();
}
// Needed on each entry to the cursor loop, because a walk, a jump or a node entry hides the
// cursor.
void ShowWorldMapCursor(Proc*) { State().cursorShown = 1; }
void OpenFieldMenuStep(Proc* main) { OpenWorldMapFieldMenu(main); }
void OpenNodeMenuStep(Proc* main) { OpenWorldMapNodeMenu(main); }

int WaitWorldMapScroll(Proc*) { return (WorldMapScrollState() & kWorldMapScrollDone) ? 0 : 1; }

// --- Walks.

void GlideCameraToLordUnit(Proc* main) {
  // Resets the walk's progress, then brings the camera to the lord. The start is his sprite's
  // present position, not his node's, since the two can differ.
  WorldMapMainProc* m = MainOf(main);
  m->walkStep = 0;
  m->walkPause = 0;
  m->walkFlags |= kWorldMapWalkHurry;
  State().cursorShown = 0;
  int x;
  int y;
  GetWorldMapUnitSpritePosition(m->mapUnits, kLordSlot, &x, &y);
  int toX;
  int toY;
  CenterCameraOnWorldPoint(x, y - kLordCameraLift, &toX, &toY);
  const WorldMapState& state = State();
  const int d = WorldPointDistance(state.cameraX, state.cameraY, toX, toY, 2);
  // When the camera is already close it is set directly, and the script skips the wait step. That
  // step is what sets the starting pause, so here the first leg begins with no pause.
  if (d <= 7) {
    SetCamera(toX, toY);
    Goto(main, kWorldMapLabelWalkSteps);
    return;
  }
  // Scroll time grows with distance: below 64 it is 16, at 200 it is 50, and at 400 the quarter of
  // 100 is capped at 75. At 64 both branches give 16, so there is no jump in speed.
  StartWorldMapScroll(state.cameraX, state.cameraY, toX, toY, d < 64 ? 16 : std::min(d / 4, 75), 0);
}

// The pause is set only when the scroll is done, so the lord rests after the camera has arrived.
int WaitCameraGlideBeforeWalk(Proc* main) {
  if (!(WorldMapScrollState() & kWorldMapScrollDone)) return 1;
  MainOf(main)->walkPause = kWalkStartPause;
  return 0;
}

// Advances the walk by one leg at a time. It runs repeatedly, returns while the lord's sprite is
// moving, and uses walkStep as the index of the path entry he stands on.
void WalkLordAlongPath(Proc* main) {
  WorldMapMainProc* m = MainOf(main);
  Proc* units = m->mapUnits;
  if (IsWorldMapUnitMoving(units, kLordSlot)) return;
  const int length = GetNodePathLength();
  const int i = m->walkStep;
  if (i < length - 1) {
    const int next = GetNodePathEntry(i + 1);
    // Two entries left means the next node is the last. With a path of four, steps 0 and 1 look
    // for monsters on the way and step 2 takes this branch.
    if (length - i == 2) {
      // A marked ordinary destination is entered from the node before it: the last leg is not
      // walked, so the target node has to be recorded here.
      if (Marked(next) && !Special(next)) {
        m->targetNode = static_cast<uint8_t>(next);
        Goto(main, kWorldMapLabelEnter);
        return;
      }
    } else if (FindMonsterSlotAtNode(next) >= 0) {
      Goto(main, kWorldMapLabelEncounter);
      return;
    }
    if (m->walkPause > 0) {
      const bool hurry = (gKeyState->held & kKeyA) && (m->walkFlags & kWorldMapWalkHurry);
      // A pause of 8 lasts eight runs, or three with A held (5, 2, -1). The count can fall below
      // zero, so the tests use greater than zero.
      m->walkPause = static_cast<int8_t>(m->walkPause - (hurry ? 3 : 1));
    }
    if (m->walkPause > 0) return;
    SetWorldMapUnitCameraFollow(units, kLordSlot, true);
    WorldMapRouteMove move{};
    move.slot = kLordSlot;
    move.hurry = (m->walkFlags & kWorldMapWalkHurry) ? 1 : 0;
    move.footsteps = 1;
    move.startAnimation = -1;
    move.endAnimation = kStanding;
    move.fromNode = static_cast<int16_t>(GetNodePathEntry(i));
    move.toNode = static_cast<int16_t>(next);
    move.delay = 0;
    move.duration = -1;
    StartWorldMapUnitRouteMove(units, &move);
    m->walkPause = kWalkStepPause;
    // The step counts as taken when the leg starts. The moving test at the top keeps the next leg
    // from starting before this one has finished.
    m->walkStep = static_cast<int8_t>(i + 1);
    return;
  }
  m->walkFlags &= static_cast<uint8_t>(~kWorldMapWalkHurry);
  const int node = GetNodePathEntry(i);
  // At the path's end the node is stored first, because the steps behind the labels chosen below
  // look up the lord's node again.
  State().units[kLordSlot].node = static_cast<uint8_t>(node);
  SetWorldMapUnitCameraFollow(units, kLordSlot, false);
  // Arrival on a special node enters it, even with a monster there. An unmarked node with a
  // monster starts a fight, and anything else gives the cursor back.
  if (Special(node)) {
    Goto(main, kWorldMapLabelEnter);
  } else if (!Marked(node) && FindMonsterSlotAtNode(node) >= 0) {
    Goto(main, kWorldMapLabelFight);
  } else {
    State().cursorShown = 1;
    ProcStopRoutine(main);
  }
}

// --- Sub-screens.

void FastFadeToBlackStep(Proc* main) { StartChildFastFadeToBlack(main); }
void FastFadeFromBlackStep(Proc* main) { StartChildFastFadeFromBlack(main); }
void EndWorldMapHelperProcsStep(Proc*) { EndWorldMapHelperProcs(); }
void OpenUnitListFromWorldMap(Proc* main) { StartUnitListFromWorldMap(main); }
void OpenGuideFromWorldMap(Proc* main) {
  // Guide, options and status hold the tagged processes, so their script branches must end at the
  // held-screen label, which releases them. The unit list and the save picker hold nothing and use
  // the plain label.
  ProcHoldAllWithTag(kWorldMapProcTag);
  StartGuideScreenFromWorldMap(main);
}
void OpenOptionsFromWorldMap(Proc* main) {
  ProcHoldAllWithTag(kWorldMapProcTag);
  StartOptionsScreenFromWorldMap(main);
}
void OpenStatusFromWorldMap(Proc* main) {
  ProcHoldAllWithTag(kWorldMapProcTag);
  StartWorldMapLordStatus(main);
}
void ReleaseWorldMapProcs(Proc*) { ProcReleaseAllWithTag(kWorldMapProcTag); }
void SelectChapterStep(Proc*) { SelectChapterOfCurrentNode(); }
void StartSaveSlotPickerStep(Proc* main) { StartSaveSlotPicker(main); }
void StartArmoryMenu(Proc* main) { StartGmapBaseMenu(kGmapBaseArmory, main); }
void StartVendorMenu(Proc* main) { StartGmapBaseMenu(kGmapBaseVendor, main); }
void StartSecretShopMenu(Proc* main) { StartGmapBaseMenu(kGmapBaseSecretShop, main); }
void StartItemsMenu(Proc* main) { StartGmapBaseMenu(kGmapBaseItems, main); }

// Runs after the set-up has rebuilt the helper processes. It asks for every part to be redrawn and
// shows the layers last; the fade from black follows in the script.
void RefreshWorldMapDisplay(Proc* main) {
  WorldMapMainProc* m = MainOf(main);
  if (Proc* screen = LiveOf(m->screen, kGmapScreenScript)) {
    WorldMapScreenOf(screen)->redraw |= kWorldMapRedrawMap | kWorldMapRedrawWindow | kWorldMapRedrawPalette;
  }
  RequestWorldMapRouteRedraw();
  if (Proc* sprites = FindGmapUnitContainer()) GmapUnitRefreshGfx(sprites, -1);
  ShowAllLayers();
}

// --- Entering, monsters and leaving.

void EnterWorldMapNode(Proc* main) {
  WorldMapMainProc* m = MainOf(main);
  // The camera may still be following from a walk that jumped here before its last leg.
  SetWorldMapUnitCameraFollow(m->mapUnits, kLordSlot, false);
  int chapter;
  // On a special node the lord's own node gives the chapter and free roam goes on. Otherwise the
  // recorded target gives it, and free roam ends, so the next visit to the map can play a story
  // event.
  if (Special(LordNode())) {
    chapter = GetNodeChapter(LordNode());
  } else {
    chapter = GetNodeChapter(m->targetNode);
    State().flags &= static_cast<uint8_t>(~kWorldMapFreeRoam);
  }
  if (chapter == kWorldMapNoChapter) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("world map: node %d has no chapter; the play state's chapter stays", m->targetNode);
    }
  } else {
    gPlayState.chapter = static_cast<uint8_t>(chapter);
    // No script means no event and no scene support; the wait step then finds no event running and
    // goes straight on to leaving.
    if (const uint8_t* script = WorldMapScript(kArrivalScriptTable, chapter)) {
      StartEvent(script, kEventKindWorldMap);
      StartSceneSupport(main);
    }
  }
  State().cursorShown = 0;
  EndGmapTimeMons();
}

int WaitArrivalEvent(Proc*) {
  if (IsEventRunning()) return 1;
  HideAllLayers();
  EndSceneSupport();
  return 0;
}

// Both ways to the fight label first find a monster on the lord's node, so the slot lookup below
// has a result.
void StartMonsterConfront(Proc* main) {
  WorldMapMainProc* m = MainOf(main);
  SetWorldMapUnitCameraFollow(m->mapUnits, kLordSlot, false);
  const int chapter = GetNodeChapter(LordNode());
  // A node without a chapter leaves the current one selected.
  if (chapter != kWorldMapNoChapter) gPlayState.chapter = static_cast<uint8_t>(chapter);
  State().cursorShown = 0;
  StartGmapTmConfront(kLordSlot, FindMonsterSlotAtNode(LordNode()), main);
}
int WaitMonsterConfront(Proc*) { return IsGmapTmConfrontActive() ? 1 : 0; }

void EndWorldMapScene(Proc*) {
  FadeOutMusic(4);
  HideAllLayers();
  HideAllGmapPortraits();
  HideWorldMapTextSprites();
  EndGmapPortraits();
}

// Runs after the fade-out, so the monster's sprite is removed out of sight.
void TakeMonsterEncounter(Proc* main) {
  WorldMapState& state = State();
  for (int slot = kWorldMapMonsterSlot; slot < kWorldMapMonsterSlot + kWorldMapMonsterCount; ++slot) {
    if (state.units[slot].id == 0 || state.units[slot].node != LordNode()) continue;
    // Stored relative to the first monster slot: the third monster slot gives 2. The loop doesn't
    // stop at a match, so if several monsters shared the node all would be removed and the last
    // one recorded.
    state.activeVariantSlot = static_cast<uint8_t>(slot - kWorldMapMonsterSlot);
    RemoveWorldMapUnitSlot(MainOf(main)->mapUnits, slot);
    state.units[slot].id = 0;
    state.units[slot].flags &= static_cast<uint8_t>(~kWorldMapUnitShown);
  }
}

void StartMonsterEncounterEffect(Proc* main) {
  int x;
  int y;
  GetWorldMapUnitPosition(MainOf(main)->mapUnits, kLordSlot, &x, &y);
  StartGmapSogu(x, y);
  CursorOnNode(LordNode());
}
// The cursor was hidden when the walk began and comes back only when the effect is over.
int WaitMonsterEncounterEffect(Proc*) {
  if (IsGmapSoguActive()) return 1;
  State().cursorShown = 1;
  return 0;
}

void FadeOutWorldMapOnExit(Proc*) {
  HideAllLayers();
  SetBlendEffect(kBlendNone, 0, 0, 0);
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  FadeOutAllSound();
}

// Registered as the script's end handler. It is declared early so that the script steps can refer
// to it.
void EndWorldMapMain(Proc* main) {
  WorldMapMainProc* m = MainOf(main);
  // The stored pointers may be stale by now, so each is checked against its script before its
  // process is ended.
  ProcTerminate(LiveOf(m->cursor, kGmapCursorScript));
  ProcTerminate(LiveOf(m->screen, kGmapScreenScript));
  ProcTerminate(LiveOf(m->nodeIcons, kWorldMapNodeIconsScript));
  SetHBlankHookA(nullptr);
  SetHBlankHookB(nullptr);
  EndGmapLineTables();
  ResetDialogueBox();
  ResetMapSpriteCache();
  SetBlendEffect(kBlendDarken, 0, 0, 16);
  EndLocationWindow();
  EndWorldMapMinimap();
  // Leave requests must not survive, or the event phase of the next map would enter a chapter at
  // once. The free-roam flag is left as it is.
  State().flags &= static_cast<uint8_t>(~(kWorldMapActive | kWorldMapLeaveRequestA | kWorldMapLeaveRequestB));
}

// The talk's user area.
struct WorldMapTalk {
  // StartWorldMapTalk fills this by position, so the order of the fields must match its list.
  int32_t delay;
  int32_t kind;
  int32_t window;
  int32_t portrait;
  int32_t flags;
};

void StepWorldMapTalk(Proc* proc) {
  WorldMapTalk* talk = ProcUserArea<WorldMapTalk>(proc);
  // Tests before lowering: a delay of 3 waits three runs and acts on the fourth, and 0 acts on the
  // first.
  if (talk->delay-- > 0) return;
  if (talk->kind == kWorldMapTalkShow) ShowWorldMapPortrait(talk->window, talk->portrait, talk->flags);
  if (talk->kind == kWorldMapTalkHide) HideWorldMapPortrait(talk->window, talk->flags);
  ProcStopRoutine(proc);
}

const ProcCommand kWorldMapTalkScript[] = {
    ProcCmdSetRoutine(StepWorldMapTalk),
    ProcCmdEnd(),
};

}  // namespace

// Labels are found from the start up to the first end command, so the
// leaving label, which ends, comes last.
const ProcCommand kWorldMapMainScript[] = {
    ProcCmdSetOnEnd(EndWorldMapMain),
    ProcCmdCall(MarkWorldMapMainActive),
    ProcCmdCall(SetupWorldMapMainStep),
    ProcCmdCall(FadeOutMusicAtOnce),
    ProcCmdSleep(4),
    ProcCmdCall(StartWorldMapStoryEvent),
    ProcCmdSleep(1),

    ProcCmdLabel(kWorldMapLabelEvents),
    ProcCmdLabel(kWorldMapLabelEventsAlt),
    ProcCmdSetRoutine(EndWorldMapEventPhase),
    ProcCmdCall(CheckWorldMapMonsters),
    ProcCmdCall(EnableWorldMapFreeRoam),
    ProcCmdGoto(kWorldMapLabelFreeCursor),

    ProcCmdLabel(kWorldMapLabelMonsters),
    ProcCmdCall(FadeInWorldMapIfRequested),
    ProcCmdRepeatWhile(IsFadeInRunningStep),
    ProcCmdCall(ReleaseTimeMonsters),
    ProcCmdRepeatWhile(WaitTimeMonsters),
    ProcCmdCall(EnableWorldMapFreeRoam),

    ProcCmdLabel(kWorldMapLabelFreeCursor),
    ProcCmdSleep(1),
    ProcCmdCall(PlayWorldMapMusicStep),
    ProcCmdCall(FadeInWorldMapIfRequested),
    ProcCmdRepeatWhile(IsFadeInRunningStep),
    ProcCmdCall(StartLocationWindowStep),
    ProcCmdCall(StartMinimapStep),
    ProcCmdSleep(1),

    ProcCmdLabel(kWorldMapLabelCursorLoop),
    ProcCmdCall(ShowWorldMapCursor),
    ProcCmdSetRoutine(WorldMapFreeCursorLoop),

    ProcCmdLabel(kWorldMapLabelFieldMenu),
    ProcCmdCall(EndLocationAndMinimap),
    ProcCmdSleep(1),
    ProcCmdCall(OpenFieldMenuStep),
    ProcCmdGoto(kWorldMapLabelFreeCursor),

    ProcCmdLabel(kWorldMapLabelWalk),
    ProcCmdCall(EndLocationAndMinimap),
    ProcCmdSleep(1),
    ProcCmdCall(GlideCameraToLordUnit),
    ProcCmdRepeatWhile(WaitCameraGlideBeforeWalk),

    ProcCmdLabel(kWorldMapLabelWalkSteps),
    ProcCmdSetRoutine(WalkLordAlongPath),
    ProcCmdSleep(1),
    ProcCmdGoto(kWorldMapLabelFreeCursor),

    ProcCmdLabel(kWorldMapLabelJump),
    ProcCmdRepeatWhile(WaitWorldMapScroll),
    ProcCmdGoto(kWorldMapLabelCursorLoop),

    ProcCmdLabel(kWorldMapLabelUnitList),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(EndWorldMapHelperProcsStep),
    ProcCmdCall(OpenUnitListFromWorldMap),
    ProcCmdYield(),
    ProcCmdCall(SetupWorldMapMainStep),
    ProcCmdGoto(kWorldMapLabelAfterScreen),

    ProcCmdLabel(kWorldMapLabelGuide),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(EndWorldMapHelperProcsStep),
    ProcCmdCall(OpenGuideFromWorldMap),
    ProcCmdYield(),
    ProcCmdGoto(kWorldMapLabelAfterHeldScreen),

    ProcCmdLabel(kWorldMapLabelOptions),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(EndWorldMapHelperProcsStep),
    ProcCmdCall(OpenOptionsFromWorldMap),
    ProcCmdYield(),
    ProcCmdGoto(kWorldMapLabelAfterHeldScreen),

    ProcCmdLabel(kWorldMapLabelStatus),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(EndWorldMapHelperProcsStep),
    ProcCmdCall(OpenStatusFromWorldMap),
    ProcCmdYield(),
    ProcCmdGoto(kWorldMapLabelAfterHeldScreen),

    ProcCmdLabel(kWorldMapLabelSave),
    ProcCmdCall(FastFadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(SelectChapterStep),
    ProcCmdCall(EndWorldMapHelperProcsStep),
    ProcCmdCall(StartSaveSlotPickerStep),
    ProcCmdYield(),
    ProcCmdCall(SetupWorldMapMainStep),
    ProcCmdGoto(kWorldMapLabelAfterScreen),

    ProcCmdLabel(kWorldMapLabelEnter),
    ProcCmdCall(EndLocationAndMinimap),

    ProcCmdLabel(kWorldMapLabelEnterNow),
    ProcCmdCall(EnterWorldMapNode),
    ProcCmdRepeatWhile(WaitArrivalEvent),
    ProcCmdGoto(kWorldMapLabelLeave),

    ProcCmdLabel(kWorldMapLabelFight),
    ProcCmdCall(EndLocationAndMinimap),
    ProcCmdSleep(30),
    ProcCmdCall(StartMonsterConfront),
    ProcCmdRepeatWhile(WaitMonsterConfront),
    ProcCmdSleep(20),
    ProcCmdCall(EndWorldMapScene),
    ProcCmdCall(StartFadeOutStep),
    ProcCmdRepeatWhile(IsFadeOutRunningStep),
    ProcCmdCall(TakeMonsterEncounter),
    ProcCmdGoto(kWorldMapLabelLeave),

    ProcCmdLabel(kWorldMapLabelEncounter),
    ProcCmdCall(StartMonsterEncounterEffect),
    ProcCmdRepeatWhile(WaitMonsterEncounterEffect),
    ProcCmdSleep(8),
    ProcCmdGoto(kWorldMapLabelFreeCursor),

    ProcCmdLabel(kWorldMapLabelNodeMenu),
    ProcCmdCall(EndLocationAndMinimap),
    ProcCmdSleep(1),
    ProcCmdCall(OpenNodeMenuStep),
    ProcCmdSleep(6),
    ProcCmdGoto(kWorldMapLabelFreeCursor),

    ProcCmdLabel(kWorldMapLabelArmory),
    ProcCmdCall(StartFadeOutStep),
    ProcCmdRepeatWhile(IsFadeOutRunningStep),
    ProcCmdCall(EndWorldMapHelperProcsStep),
    ProcCmdCall(StartArmoryMenu),
    ProcCmdYield(),
    ProcCmdCall(SetupWorldMapMainStep),
    ProcCmdGoto(kWorldMapLabelAfterBase),

    ProcCmdLabel(kWorldMapLabelVendor),
    ProcCmdCall(StartFadeOutStep),
    ProcCmdRepeatWhile(IsFadeOutRunningStep),
    ProcCmdCall(EndWorldMapHelperProcsStep),
    ProcCmdCall(StartVendorMenu),
    ProcCmdYield(),
    ProcCmdCall(SetupWorldMapMainStep),
    ProcCmdGoto(kWorldMapLabelAfterBase),

    ProcCmdLabel(kWorldMapLabelSecretShop),
    ProcCmdCall(StartFadeOutStep),
    ProcCmdRepeatWhile(IsFadeOutRunningStep),
    ProcCmdCall(EndWorldMapHelperProcsStep),
    ProcCmdCall(StartSecretShopMenu),
    ProcCmdYield(),
    ProcCmdCall(SetupWorldMapMainStep),
    ProcCmdGoto(kWorldMapLabelAfterBase),

    ProcCmdLabel(kWorldMapLabelItems),
    ProcCmdCall(StartFadeOutStep),
    ProcCmdRepeatWhile(IsFadeOutRunningStep),
    ProcCmdCall(EndWorldMapHelperProcsStep),
    ProcCmdCall(StartItemsMenu),
    ProcCmdYield(),
    ProcCmdCall(SetupWorldMapMainStep),
    ProcCmdGoto(kWorldMapLabelAfterBase),

    ProcCmdLabel(kWorldMapLabelAfterBase),
    ProcCmdSleep(1),
    ProcCmdCall(RefreshWorldMapDisplay),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdGoto(kWorldMapLabelNodeMenu),

    ProcCmdLabel(kWorldMapLabelAfterScreen),
    ProcCmdSleep(1),
    ProcCmdCall(RefreshWorldMapDisplay),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdGoto(kWorldMapLabelFreeCursor),

    ProcCmdLabel(kWorldMapLabelAfterHeldScreen),
    ProcCmdCall(SetupWorldMapMainStep),
    ProcCmdCall(ReleaseWorldMapProcs),
    ProcCmdSleep(1),
    ProcCmdCall(RefreshWorldMapDisplay),
    ProcCmdCall(FastFadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdGoto(kWorldMapLabelFreeCursor),

    ProcCmdLabel(kWorldMapLabelLeave),
    ProcCmdSleep(16),
    ProcCmdCall(FadeOutWorldMapOnExit),
    ProcCmdEnd(),
};

WorldMapMainProc* WorldMapMainOf(Proc* main) { return MainOf(main); }

Proc* FindWorldMapMainProc() { return ProcFindByScript(kWorldMapMainScript); }

bool IsWorldMapMainActive() { return FindWorldMapMainProc() != nullptr; }

// Starts the map and chooses its entry mode. Post-game is tested first and wins when the free-roam
// flag is set as well.
void StartWorldMapFromGameCtrl(Proc*) {
  Proc* main = ProcSpawn(kWorldMapMainScript, 3);
  if (main == nullptr || !ProcIsLive(main)) return;
  WorldMapMainProc* m = MainOf(main);
  m->walkFlags = 0;
  if (PostGame()) {
    m->entryMode = kWorldMapEntryPostGame;
  } else if (FreeRoam()) {
    m->entryMode = kWorldMapEntryFreeRoam;
  } else {
    m->entryMode = kWorldMapEntryStory;
  }
}

// Stops the map from outside its script, together with fades, dialogue, faces and sprite
// animations. It may be called with no map running.
void EndWorldMapAndEvents() {
  EndBrightnessFadeIns();
  if (Proc* main = FindWorldMapMainProc()) ProcTerminate(main);
  ClearTalkAndFaces();
  SpriteAnimEndAllProcs();
  ConfigureBackgrounds(nullptr);
}

// Re-enters a running map at the event phase with a new entry mode, skipping the set-up and the
// story event. It does nothing when no map is running.
void JumpWorldMapMain(int mode) {
  Proc* main = FindWorldMapMainProc();
  if (main == nullptr) return;
  MainOf(main)->entryMode = mode;
  Goto(main, kWorldMapLabelEvents);
}

// Builds the whole display, both at the start and after a sub-screen. The stored process pointers
// are overwritten without ending the old processes, so a rebuild needs EndWorldMapHelperProcs
// beforehand.
void SetupWorldMapMain(Proc* main) {
  if (main == nullptr) return;
  WorldMapMainProc* m = MainOf(main);
  ResetWorldMapDisplay();
  LoadWorldMapGraphics();
  DeployPlayerUnits();
  // The screen comes first because the icons, the unit container and the cursor are all given it
  // at their start.
  m->screen = StartGmapScreen(kSupportTree);
  m->nodeIcons =
      StartWorldMapNodeIcons(kSupportTree, kIconTileValue, kNodeIconPalette, kIconSecond, m->screen);
  m->unitSprites = StartGmapUnitContainer(m->screen, kUnitTileBase, kUnitSecond);
  m->cursor = StartGmapCursor(kSupportTree, kWorldMapCursorTileValue, kCursorPalette, m->screen);
  m->mapUnits = StartGmapMu(main);
  WorldMapState& state = State();
  // The graph is derived from the saved state and must be current before destinations are looked
  // up.
  RebuildNodeGraphFromState(&state);
  StartWorldMapTextSprites(main);
  const int destination = FindCurrentWorldMapNode(&state);
  if (destination >= 0) {
    SetWorldMapNodeMarker(destination, true);
  } else {
    HideNodeMarker();
  }
  // Monsters last only within free roam: there they survive a trip to a sub-screen, elsewhere
  // their slots are emptied before any sprite is made.
  if (!FreeRoam()) EmptyMonsterSlots();
  CreateWorldMapUnitSprites(m->mapUnits);
  // Replaces the node set by the marker call above with the first marked one.
  if (FreeRoam()) MarkFirstStoryDestinationIcon();
  RequestWorldMapRouteRedraw();
  // Comes after the marker steps, since it overrides them: the post-game shows no story
  // destination.
  if (PostGame()) {
    ClearStoryDestinationMarks();
    HideNodeMarker();
  }
  m->cursorDelay = 0;
}

void EndWorldMapHelperProcs() {
  EndGmapLineTables();
  ProcTerminateAllWithTag(kWorldMapProcTag);
}

// With no current destination node 0 is used, and a node without a chapter leaves the selection
// unchanged. The end kind is set in either case.
void SelectChapterOfCurrentNode() {
  int node = FindCurrentWorldMapNode(&State());
  if (node < 0) node = 0;
  const int chapter = GetNodeChapter(node);
  if (chapter != kWorldMapNoChapter) gPlayState.chapter = static_cast<uint8_t>(chapter);
  SetChapterEndKind(1);
}

// Post-game comes before any destination. Otherwise the destination node picks the row and the
// route picks the column; no destination, or a node past the table, gives the default song.
int WorldMapSong() {
  if (PostGame()) return kPostGameSong;
  const int destination = FindCurrentWorldMapNode(&State());
  if (destination < 0) return kNoDestinationSong;
  if (destination >= kWorldMapSongNodeCount) {
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("world map: node %d has no song of its own; song %d plays", destination, kNoDestinationSong);
    }
    return kNoDestinationSong;
  }
  return kWorldMapSongTable[destination].song[WorldMapRouteColumn(gPlayState.route)];
}

void PlayWorldMapMusic() {
  const int song = WorldMapSong();
  // The free-cursor label calls this after every menu and walk, so the comparison keeps a song
  // already playing from being started again.
  if (song != GetPlayingSongId()) PushMusicAndPlay(song);
}

void StartWorldMapTalk(int delay, int kind, int window, int portrait, int, int, int flags) {
  Proc* main = FindWorldMapMainProc();
  // The talk hangs under the map's process when there is one and otherwise under a root tree. The
  // two unnamed parameters are ignored.
  Proc* proc = ProcSpawn(kWorldMapTalkScript, main != nullptr ? main : ProcTree(3));
  *ProcUserArea<WorldMapTalk>(proc) = {delay, kind, window, portrait, flags};
}

void ReloadWorldMapSpriteGraphics() { LoadUnitSpriteGraphics(); }

// --- The free cursor.

void WorldMapFreeCursorLoop(Proc* main) {
  WorldMapState& state = State();
  // Kept so the position can be put back after the pad step; the camera below also works from
  // these values.
  const int32_t startX = state.cursorX;
  const int32_t startY = state.cursorY;
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeySelect) state.flags ^= kWorldMapMinimapShown;
  const int node = FindNodeAtPoint(PixelOf(startX), PixelOf(startY), 0, 0);
  int jump = -1;
  if (node >= 0) {
    // A selection that is refused doesn't return, so the same press of A goes on and opens the
    // field menu further down.
    if ((pressed & kKeyA) && SelectWorldMapNode(main, node)) {
      PlaySound(kSelectSound);
      return;
    }
    if (pressed & kKeyL) jump = NextNodeForCursorJump(node);
  } else if (pressed & kKeyL) {
    // Off any node, L goes to the nearest shown node rather than the next in the jump order.
    jump = NearestShownNodeToPoint(PixelOf(startX), PixelOf(startY));
  }
  if (jump >= 0) {
    // The cursor moves to the node at once, hidden, while the camera scrolls after it. The loop's
    // label shows it again when the scroll is done.
    CursorOnNode(jump);
    int toX;
    int toY;
    CameraOnNode(jump, &toX, &toY);
    const int v = WorldPointDistance(state.cameraX, state.cameraY, toX, toY, 4);
    // Takes 6 to 10 depending on distance: a value of 1200 gives 1200 / 512 = 2, so 8.
    StartWorldMapScroll(state.cameraX, state.cameraY, toX, toY, 6 + std::min(v / 512, 4), 0);
    state.cursorShown = 0;
    Goto(main, kWorldMapLabelJump);
    return;
  }
  if (pressed & kKeyA) {
    Goto(main, kWorldMapLabelFieldMenu);
    return;
  }
  MoveWorldMapCursorByPad(main);
  state.cursorX = startX;
  state.cursorY = startY;
  const int px = PixelOf(startX);
  const int py = PixelOf(startY);
  // Keeps the cursor at least 32 pixels from the left edge of the view. With the cursor at 100 and
  // the camera at 80 the gap is 20, so the camera moves to 68; it stops at 0.
  if (px - state.cameraX <= 31) {
    state.cameraX = static_cast<int16_t>(std::max(0, px - 32));
  } else if (px - state.cameraX >= 209) {
    // The right side allows 208 pixels: cursor 300 with camera 80 moves the camera to 92. From 448
    // on, the camera rests at its maximum.
    state.cameraX = static_cast<int16_t>(px < 448 ? px - 208 : kWorldMapCameraMaxX);
  }
  // The same rule vertically, with a band from 32 to 128 pixels and the maximum from 288 on.
  if (py - state.cameraY <= 31) {
    state.cameraY = static_cast<int16_t>(std::max(0, py - 32));
  } else if (py - state.cameraY >= 129) {
    state.cameraY = static_cast<int16_t>(py < 288 ? py - 128 : kWorldMapCameraMaxY);
  }
}

// Decides what A on a node does and returns true once a label is chosen. False means nothing was
// selected, and the caller may use the press otherwise.
bool SelectWorldMapNode(Proc* main, int node) {
  WorldMapMainProc* m = MainOf(main);
  const int lord = LordNode();
  if (node == lord) {
    if (Marked(node) || Special(node)) {
      m->targetNode = static_cast<uint8_t>(node);
      Goto(main, kWorldMapLabelEnter);
    } else if (FindMonsterSlotAtNode(node) >= 0) {
      Goto(main, kWorldMapLabelFight);
    } else if (PostGame() || GetGameOption(OptionField::kDifficulty) ||
               FindCurrentWorldMapNode(&State()) != 2) {
      Goto(main, kWorldMapLabelNodeMenu);
    } else {
      return false;
    }
    return true;
  }
  bool enter;
  // A route clear of monsters is preferred; only without one is a route through them tried. The
  // search that succeeds leaves its path for the walk to follow.
  if (FindShortestNodePath(lord, node, kNodePathAvoidMonsters)) {
    // Length counts both ends, so 2 means a direct neighbour. A marked neighbour is entered
    // without a walk; on a route that has to cross monsters, special nodes are excepted and walked
    // to.
    enter = GetNodePathLength() == 2 && Marked(node);
  } else if (FindShortestNodePath(lord, node, kNodePathCrossMonsters)) {
    enter = GetNodePathLength() == 2 && !Special(node) && Marked(node);
  } else {
    return false;
  }
  if (enter) {
    m->targetNode = static_cast<uint8_t>(node);
    Goto(main, kWorldMapLabelEnter);
  } else {
    Goto(main, kWorldMapLabelWalk);
  }
  return true;
}

int NextNodeForCursorJump(int node) {
  int position = -1;
  for (int i = 0; i < kWorldMapNodeCount; ++i) {
    if (GetNodeJumpOrderEntry(i) == node) {
      position = i;
      break;
    }
  }
  if (position < 0) return -1;
  // Goes around the order from the entry after this one, wrapping past the end by the remainder.
  // It stops one short of a full turn, so the node itself isn't offered; with no other node shown
  // the result is -1 and L does nothing.
  for (int k = 1; k < kWorldMapNodeCount; ++k) {
    const int candidate = GetNodeJumpOrderEntry((position + k) % kWorldMapNodeCount);
    if (candidate >= 0 && candidate < kWorldMapNodeCount && Shown(candidate)) return candidate;
  }
  return -1;
}

int NearestShownNodeToPoint(int x, int y) {
  int best = kNearestStart;
  int nearest = 0;
  // The strict comparison keeps the lower node number on a tie. With no node shown the answer is
  // 0, so the caller always gets a node to jump to.
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    if (!Shown(node)) continue;
    const WorldMapNodeDef& def = kWorldMapNodeTable[node];
    const int d = WorldPointDistance(x, y, def.x, def.y, 5);
    if (d < best) {
      best = d;
      nearest = node;
    }
  }
  return nearest;
}

void MoveWorldMapCursorByPad(Proc* main) {
  WorldMapMainProc* m = MainOf(main);
  const bool fast = (gKeyState->held & kKeyB) != 0;
  int frames;
  if (fast) {
    m->cursorDelay = 0;
    frames = kGlideFramesFast;
  } else {
    // While the delay runs, neither held keys nor new presses are read. A step from a new press
    // therefore pauses before the direction repeats.
    if (m->cursorDelay > 0) {
      --m->cursorDelay;
      return;
    }
    frames = kGlideFrames;
  }
  // A new step waits until the current glide has ended, so targets are worked out from a settled
  // position.
  if (IsWorldMapCursorGliding()) return;
  uint16_t keys;
  if (fast) {
    keys = gKeyState->held & kDirectionKeys;
    // Each fast run clears this again. It matters when B is let go with a direction still held:
    // the slow steps begin only after the delay.
    m->cursorDelay = kPadRepeatDelay;
  } else if ((keys = gKeyState->newPresses & kDirectionKeys) != 0) {
    m->cursorDelay = kPadRepeatDelay;
  } else {
    keys = gKeyState->held & kDirectionKeys;
    // Once the delay has run out with the direction still held, steps follow each other as fast as
    // the glides end.
    m->cursorDelay = 0;
  }
  if (keys == 0) return;
  const WorldMapState& state = State();
  // The cursor may rest on a node anywhere inside a cell. From pixel 100 the cell is 6, and a step
  // right aims at cell 7, whose centre is 120. The other axis snaps to its centre too.
  const int cellX = PixelOf(state.cursorX) / kCellPixels;
  const int cellY = PixelOf(state.cursorY) / kCellPixels;
  int x = cellX;
  int y = cellY;
  // Right wins over left and down over up, while the two axes combine, so diagonal steps are
  // possible.
  if (keys & kKeyRight) {
    ++x;
  } else if (keys & kKeyLeft) {
    --x;
  }
  if (keys & kKeyDown) {
    ++y;
  } else if (keys & kKeyUp) {
    --y;
  }
  x = std::clamp(x, kCellMinX, kCellMaxX);
  y = std::clamp(y, kCellMinY, kCellMaxY);
  // At the edge the clamp cancels the step, and then neither sound nor glide starts.
  if (x == cellX && y == cellY) return;
  PlaySound(kCursorMoveSound);
  const WorldMapPoint to = {static_cast<int16_t>(x * kCellPixels + kCellPixels / 2),
                            static_cast<int16_t>(y * kCellPixels + kCellPixels / 2)};
  StartWorldMapCursorGlide(nullptr, to, frames, 0, main);
}
