// The way out of a battle scene back to the map ("ekrBattleEnding"), the
// arena's and the promotion's opening and closing procs, and the choice of
// the battle song and the return to the map's song.
#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_scene_steps.h"
#include "battleanim/battle_sound.h"
#include "battleanim/battle_terrain.h"
#include "battleanim/battle_windows.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "battleanim/round_table.h"
#include "data/battle_scene_data.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "events/event_flags.h"
#include "flow/chapter_start.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"

namespace {

// EkrBattleEndingWaitMotions adds one before it compares, so with the counter starting at 0 the
// gauge goes on the 13th call.
constexpr int kGaugeEndFrame = 13;
constexpr int kSceneFadeFrames = 16;  // 17 frames: levels at 0/16 .. 16/16
// Background and sprite palettes together, 16 banks each, so a fade over this many banks darkens
// the whole screen.
constexpr int kAllBanks = 32;

// The arena's background in the user's ROM.
constexpr uint32_t kArenaBgTiles = 0x087DEBCC;
constexpr uint32_t kArenaBgTilesVram = kVramBase + 0x8000;  // BG3's tiles
// Upper bound for the decompression: it reaches from 0x8000 up to 0x10000, where the sprite tiles
// begin in the tiled modes.
constexpr size_t kArenaBgTilesRoom = 0x8000;
constexpr uint32_t kArenaBgMap = 0x087E1238;
constexpr int kArenaBgColumns = 46;
constexpr int kArenaBgRows = 20;
constexpr int kArenaBgPalette = 6;
constexpr int kArenaVisibleColumn = 8;
constexpr int kArenaVisibleRows = 22;
// Four banks of 16 colours. Loaded at kArenaBgPalette they fill banks 6 to 9.
constexpr int kArenaPaletteBytes = 4 * 32;

// Songs.
constexpr int kArenaSong = 57;
constexpr int kOneSidedSong = 35;
constexpr int kLaterSpecialSong = 85;
constexpr int kSongWeaponSong = 31;
constexpr int kRefreshSong = 32;
// Indexed by GetWeaponSongKind. The 0 is no song number: it makes PlayOrdinaryBattleSong choose by
// faction instead.
constexpr int kWeaponKindSongs[3] = {0, 33, 34};
constexpr int kEnemyFirstSong = 26;
constexpr int kPlayerFirstSong = 25;
constexpr int kSpecialCharacter = 190;
constexpr int kOwnSongCharacterA = 64;
constexpr int kOwnSongCharacterB = 108;
constexpr int kRefreshClass = 77;
constexpr int kFirstNonPlayerId = 64;

// Working state of the procs in this file, kept in each proc's user area and zeroed by whoever
// spawns it. The steps of one proc hand `counter` on to each other, so a step that counts needs it
// cleared beforehand. The targets belong to the ending's zoom, the frame fields to the arena's
// colour proc.
struct SceneProc {
  int16_t counter;
  int16_t total;
  int16_t targetX, targetY;
  int16_t targetX2, targetY2;
  int16_t frameTimer;
  int32_t frameIndex;
};

SceneProc* SceneOf(Proc* proc) { return ProcUserArea<SceneProc>(proc); }

bool IsSceneMuted() { return (gMapScreenState.flags & kMapFlagBit5) != 0; }

// Without a background there is no terrain palette to darken, and the special and dragon effects
// are excepted even when the set-up names one.
bool TerrainFadeApplies() {
  const uint8_t kind = GetActiveEfxValue();
  return gBattleAnimSetup.backgroundId != 0 && kind != kSideEfxSpecial && kind != kSideEfxDragon;
}

// The set-up stores the row plus one, so id 5 is row 4. Id 0, no background, comes out as -1.
int BackgroundRow() { return gBattleAnimSetup.backgroundId - 1; }

// Changes the palette buffer only; the caller requests the upload. A set number out of range or
// unreadable ROM data leaves the present colours in place.
void CopyArenaPaletteSet(int set) {
  if (set < 0 || set >= kArenaPaletteSetCount) return;
  const uint16_t* colours = RomData<uint16_t>(kArenaPaletteSets[set], kArenaPaletteBytes);
  if (!colours) return;
  std::memcpy(gPaletteBuffer + kArenaBgPalette * 16, colours, kArenaPaletteBytes);
}

// The copy has to be taken before the fade, which darkens the buffer in place. FadeFromSaved later
// works from this copy, so all colours the scene should open with must be loaded by now.
void SavePaletteAndBlackOut() {
  std::memcpy(gSavedPaletteBuffer, gPaletteBuffer, sizeof gSavedPaletteBuffer);
  FadePaletteToBlack(gPaletteBuffer, 0, kAllBanks, kSceneFullDark);
  RequestPaletteUpload();
}

// Starts from the saved colours on each call, so `level` is absolute: darkening the buffer again
// and again would add up and could never get lighter. Anything written to gPaletteBuffer since the
// save is lost.
void FadeFromSaved(int level) {
  std::memcpy(gPaletteBuffer, gSavedPaletteBuffer, sizeof gSavedPaletteBuffer);
  FadePaletteToBlack(gPaletteBuffer, 0, kAllBanks, level);
  RequestPaletteUpload();
}

// The search ends at a row with character -1 or at the table's end, and gives -1 for no song.
int BossSongOfCharacter(int character) {
  for (const BossSong& row : kBossSongTable) {
    if (row.character == -1) break;
    if (row.character == character) return row.song;
  }
  return -1;
}

// A song that plays whatever the mute bit says once the choice is made.
void PlaySceneSong(int song) {
  SetMusicPlayersVolume(kFullVolume);
  PushMusicAndPlay(song);
}

// 0 stands for a missing left unit or one without a character record, which keeps
// UnitCharacterNumber from being asked about either.
int LeftCharacter() {
  const BattleUnit* left = gBattleAnimSetup.leftUnit;
  return left && left->unit.character ? UnitCharacterNumber(&left->unit) : 0;
}

// The table song of a left boss that is not a player unit.
bool PlayBossSong(int character) {
  // False means nothing was started and the caller must choose another song. Besides a table row
  // this needs an animated left side and a unit found on the map with id 64 or higher.
  const int song = BossSongOfCharacter(character);
  if (song == -1 || !gBattleAnimSetup.sideAnimated[0]) return false;
  const MapUnit* unit = FindUnitByCharacter(character);
  if (!unit || unit->id < kFirstNonPlayerId) return false;
  PlayBattleSong(song, kFullVolume);
  return true;
}

void PlayOrdinaryBattleSong() {
  const BattleAnimSetup& setup = gBattleAnimSetup;
  // Decided before the strike list is looked at: a right unit of this class in an item effect or a
  // battle without real fighting has its own song.
  if (setup.rightUnit && UnitClassNumber(&setup.rightUnit->unit) == kRefreshClass &&
      (gBattleConfig & (kBattleItemEffect | kBattleNoRealBattle))) {
    PlayBattleSong(kRefreshSong, kFullVolume);
    return;
  }
  // The side that strikes first sets the song: its weapon decides, and if that has no song of its
  // own, its faction. An enemy striking first with a weapon of kind 0 gives song 26, any other
  // faction 25.
  const BattleUnit& first = (gStrikeList.entries[0] & kStrikeByTarget) ? gBattleTarget : gBattleActor;
  const int kind = GetWeaponSongKind(first.weaponBefore);
  int song = kWeaponKindSongs[kind];
  if (!song)
    song = FactionPaletteOf(first.unit.id) == kFactionPaletteEnemy ? kEnemyFirstSong : kPlayerFirstSong;
  PlayBattleSong(song, kFullVolume);
}

}  // namespace

// --- Music ------------------------------------------------------------------------

void PlayBattleSong(int song, int volume) {
  // Tests the mute bit itself, unlike PlaySceneSong, which counts on StartBattleMusic having
  // returned early for a muted scene.
  if (IsSceneMuted()) return;
  SetMusicPlayersVolume(volume);
  PushMusicAndPlay(song);
}

// The result must stay within 0..2, as it indexes kWeaponKindSongs: item index 81 gives kind 1 and
// so song 33, index 75 gives kind 2 and song 34.
int GetWeaponSongKind(int item) {
  if (!item) return 0;
  switch (ItemIndexOf(item)) {
    case 75:
    case 76:
    case 77:
    case 78:
    case 79:
    case 80:
    case 87:
    case 89:
    case 140: return 2;
    case 81:
    case 82:
    case 83: return 1;
    default: return 0;
  }
}

bool IsSongWeapon(int item) {
  const int index = ItemIndexOf(item);
  return index == 133 || index == 146;
}

int FindBossSong(const MapUnit* unit) { return unit ? BossSongOfCharacter(UnitCharacterNumber(unit)) : -1; }

// The first case that fits wins, so the order is the priority: arena, link battle, one-sided
// scene, special character, song weapon, boss, then the ordinary choice. gBattleMusicChanged
// records whether the scene was allowed to change the music, for RestoreMusicAfterBattle.
void StartBattleMusic() {
  if (IsSceneMuted()) {
    gBattleMusicChanged = 0;
    return;
  }
  gBattleMusicChanged = 1;
  const BattleAnimSetup& setup = gBattleAnimSetup;
  if (IsArenaBattleAnim()) {
    UseSevenSoundChannels();
    PlaySceneSong(kArenaSong);
    return;
  }
  if (gBattleAnimLinkMode) {
    PlaySceneSong(kArenaSong);
    return;
  }
  if (setup.state.distanceMode == kDistanceOneSided) {
    PlaySceneSong(kOneSidedSong);
    return;
  }
  const int left = LeftCharacter();
  if (left == kSpecialCharacter) {
    // Its own song once; every later battle the other one.
    if (IsPermanentFlag130Set()) {
      PlayBattleSong(kLaterSpecialSong, kFullVolume);
      return;
    }
    // The first time only marks the flag and goes on to PlayBossSong, so the character's own song
    // comes from the boss table. Later battles find the flag set and return above.
    SetPermanentFlag130();
  } else if (left != kOwnSongCharacterA && left != kOwnSongCharacterB) {
    // Asks for an animated left side and a right side that really attacks with such a weapon;
    // merely holding it is not enough. Characters 64 and 108 never get here, so this song can't
    // displace their boss song.
    if (setup.sideAnimated[0] && SideHasAttackRound(1) && setup.rightUnit &&
        IsSongWeapon(setup.rightUnit->weaponBefore)) {
      PlaySceneSong(kSongWeaponSong);
      return;
    }
  }
  if (PlayBossSong(left)) return;
  PlayOrdinaryBattleSong();
}

void RestoreMusicAfterBattle() {
  // The saved song is resumed only if StartBattleMusic ran unmuted and this is no promotion;
  // otherwise its number is just committed.
  if (IsPromotionBattleAnim() || IsSceneMuted() || gBattleMusicChanged == 0) {
    CommitSavedSongId();
  } else {
    ResumeSavedSong();
  }
}

// --- "ekrBattleEnding" ----------------------------------------------------------------

void BeginBattleEnding() {
  Proc* proc = ProcSpawn(kEkrBattleEndingScript, kBattleSceneTree);
  *SceneOf(proc) = {};
}

void EkrBattleEndingDimTerrain(Proc* proc) {
  SceneProc* s = SceneOf(proc);
  // With no terrain to dim, the script continues at the motions label and the fade never runs.
  if (!TerrainFadeApplies()) {
    ProcGotoLabel(proc, kEkrBattleEndingMotionsLabel);
    ProcStopRoutine(proc);
    return;
  }
  const int level = Interpolate(kCurveLinear, 0, kSceneFullDark, s->counter, kSceneTerrainFadeFrames);
  // Reloaded at full colour on each call, because `level` counts from the undimmed palette and the
  // fade below overwrites it.
  LoadBattleTerrainPalette(BackgroundRow());
  FadePaletteToBlack(gPaletteBuffer, kSceneBgFirstBank, kSceneBgBanks, level);
  RequestPaletteUpload();
  s->counter = static_cast<int16_t>(s->counter + 1);
  // The counter runs from 0 to kSceneTerrainFadeFrames inclusive, one call more than the constant,
  // so the last call reaches full dark.
  if (s->counter <= kSceneTerrainFadeFrames) return;
  s->counter = 0;
  ProcStopRoutine(proc);
}

void EkrBattleEndingLoadMap(Proc* proc) {
  LoadChapterTileset(gPlayState.chapter);
  // The new tileset brings bright colours with it; they are blacked out before the map is drawn,
  // and EkrBattleEndingShowMap lightens them from there.
  DarkenBattleBgPalettes(kSceneFullDark);
  RenderMapBg3();
  SetBgScroll(3, 0, 0);
  ProcStopRoutine(proc);
}

void EkrBattleEndingShowMap(Proc* proc) {
  SceneProc* s = SceneOf(proc);
  // Stops at kSceneMapDimLevel, not at full brightness. EkrBattleEndingMapSprites takes over the
  // same level as a blend.
  DarkenBattleBgPalettes(
      Interpolate(kCurveLinear, kSceneFullDark, kSceneMapDimLevel, s->counter, kSceneTerrainFadeFrames));
  s->counter = static_cast<int16_t>(s->counter + 1);
  if (s->counter <= kSceneTerrainFadeFrames) return;
  s->counter = 0;
  ProcStopRoutine(proc);
}

void EkrBattleEndingStartMotions(Proc* proc) {
  SceneProc* s = SceneOf(proc);
  const BattleAnimState& state = gBattleAnimSetup.state;
  s->counter = s->total = 0;
  // Midpoint of the two units in pixels, from which the zoom opens. Tiles are 16 pixels wide: for
  // x of 4 and 6 this is 10 * 8 + 8 = 88, the centre of tile 5.
  s->targetX = s->targetX2 = static_cast<int16_t>((state.tile[0].x + state.tile[1].x) * 8 + 8);
  s->targetY = s->targetY2 = static_cast<int16_t>((state.tile[0].y + state.tile[1].y) * 8 + 8);
  ClearAllAnims();
  StartEkrUnitKakudai(1);
  StartEkrBaseKaiten(1);
  StartEkrWindowAppear(1, kSceneSlideFrames);
  StartEkrBaseAppear(1, kSceneSlideFrames);
  ProcStopRoutine(proc);
}

void EkrBattleEndingWaitMotions(Proc* proc) {
  SceneProc* s = SceneOf(proc);
  s->counter = static_cast<int16_t>(s->counter + 1);
  // An equality test, so the counter must start below 13; EkrBattleEndingStartMotions zeroes it.
  if (s->counter != kGaugeEndFrame) return;
  EndEkrGauge();
  ProcStopRoutine(proc);
}

void EkrBattleEndingMapWindow(Proc* proc) {
  SetMapBgPriorities();
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl =
      static_cast<uint16_t>((shadow.displayControl & ~kDisplayWindowBits) | kDisplayWindow0);
  // An empty window puts the whole screen outside it, where layers show but sprites don't. Map
  // sprites thus stay hidden until the zoom widens the window over them.
  SetBattleWindow0(0, 0, 0, 0);
  // The colour-effect bits of both stay as they were.
  shadow.windowIn = static_cast<uint16_t>((shadow.windowIn & (0xFF00 | kWindowShowsEffect)) |
                                          kWindowShowsLayers | kWindowShowsSprites);
  shadow.windowOut =
      static_cast<uint16_t>((shadow.windowOut & (0xFF00 | kWindowShowsEffect)) | kWindowShowsLayers);
  ProcStopRoutine(proc);
}

void EkrBattleEndingMapSprites(Proc* proc) {
  SceneProc* s = SceneOf(proc);
  // The wait for the motions leaves 13 in the counter, and the zoom counts on from whatever it
  // finds.
  s->counter = 0;
  s->total = kSceneZoomFrames;
  ResetMapSpriteCache();
  RestoreMapUnitAfterBattleAnim();
  RefreshUnitSprites();
  SyncMapSpriteAnimFrame();
  ApplyMapSpritePalettes();
  // Replaces the darkened palette by a darkening blend of the same strength on background 3. With
  // the effect off inside window 0 and on outside, the map can get its full colours back below and
  // still look dim until the window uncovers it.
  SetBlendEffect(kBlendDarken, 0, 0, kSceneMapDimLevel);
  SetBlendFirstTargets(0, 0, 0, 1, 0);
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.windowIn = static_cast<uint16_t>(shadow.windowIn & ~kWindowShowsEffect);
  shadow.windowOut = static_cast<uint16_t>(shadow.windowOut | kWindowShowsEffect);
  if (!IsArenaBattleAnim()) ApplyChapterMapPalette();
  if (gBattleAnimLinkMode) ReloadArenaSpriteTiles();
  ProcStopRoutine(proc);
}

void EkrBattleEndingZoom(Proc* proc) {
  SceneProc* s = SceneOf(proc);
  if (s->counter < kSceneZoomFrames) s->counter = static_cast<int16_t>(s->counter + 1);
  const int n = s->counter;
  // Each edge moves from the midpoint to its screen border. With targetX 88, halfway through, the
  // window spans 44 to 164; at the end it covers 0 to 240.
  SetBattleWindow0(Interpolate(kCurveLinear, s->targetX, 0, n, kSceneZoomFrames),
                   Interpolate(kCurveLinear, s->targetY, 0, n, kSceneZoomFrames),
                   Interpolate(kCurveLinear, s->targetX, 240, n, kSceneZoomFrames),
                   Interpolate(kCurveLinear, s->targetY, 160, n, kSceneZoomFrames));
  FillBgMap(BgMapBuffer(2), 0);
  RequestOneBgMapUpload(2);
  if (n < kSceneZoomFrames) return;
  s->counter = 0;
  SetBattleWindow0(0, 0, 240, 160);
  RequestPaletteUpload();
  ProcStopRoutine(proc);
}

void EkrBattleEndingFinish(Proc* proc) {
  EndBattleAnimDaemon();
  RestoreMapDisplayAfterBattleAnim();
  ProcTerminate(proc);
}

// --- Arena and promotion ---------------------------------------------------------------

bool IsPromotionBattleAnim() { return (gBattleConfig & kBattleClassChange) != 0; }

void StartPromotionBattleAnim() {
  StartBattleAnimDaemon();
  ClearAllAnims();
  gBattleCameraSide = GetInitialCameraSide();
  *SceneOf(ProcSpawn(kEkrHenseiInitScript, kBattleSceneTree)) = {};
  ClearHBlankHook();
}

void EndPromotionBattleAnim() {
  ClearAllAnims();
  *SceneOf(ProcSpawn(kEkrHenseiEndScript, kBattleSceneTree)) = {};
  // The closing runs under this main loop routine until EkrSceneEndFinish installs MainLoopFrame
  // again.
  InstallMainLoopRoutine(EkrBattleMainCallbackIntro);
}

void EkrTogiInitStart(Proc* proc) {
  SplitSpriteBuffer(0);
  gBattleCameraSide = gBattleAnimSetup.initiatingSide;
  InitBattleScreenBgs();
  LoadBattleAnimData();
  StartEkrGauge();
  StartEkrDispUP();
  StartEkrBattle();
  // Must come before the save below, or the arena would fade in without its background colours.
  CopyArenaPaletteSet(0);
  SavePaletteAndBlackOut();
  ProcStopRoutine(proc);
}

void EkrTogiInitBackground(Proc* proc) {
  if (const uint8_t* tiles = RomData<uint8_t>(kArenaBgTiles, 4)) {
    DecompressBounded(tiles, ConsoleAddress<uint8_t>(kArenaBgTilesVram), kArenaBgTilesRoom);
  }
  const EfxResources& res = CurrentEfxResources();
  if (const uint8_t* map = RomData<uint8_t>(kArenaBgMap, 4)) {
    // The effect tile buffer serves as scratch space here; the map is copied out of it at once,
    // with palette bank 6.
    DecompressBounded(map, res.bgTileBuffer, res.bgTileCapacity);
    CopyTilemapRectPitch(reinterpret_cast<const uint16_t*>(res.bgTileBuffer), kArenaBgColumns,
                         gSequenceBgBuffer, kSequenceBgColumns, kArenaBgColumns, kArenaBgRows,
                         kArenaBgPalette, 0);
  }
  SetBgScroll(3, 0, 0);
  // The picture is 46 columns wide and the background map 32, so columns 8 to 39 are shown.
  CopyTilemapRectPitch(gSequenceBgBuffer + kArenaVisibleColumn, kSequenceBgColumns, BgMapBuffer(3), 32, 32,
                       kArenaVisibleRows, -1, -1);
  RequestOneBgMapUpload(3);
  SceneProc* s = SceneOf(proc);
  s->counter = 0;
  s->total = kSceneFadeFrames;
  QueueEfxSound(kArenaCrowdSound, kBattleSoundVolume);
  ProcStopRoutine(proc);
}

void EkrSceneFadeIn(Proc* proc) {
  SceneProc* s = SceneOf(proc);
  // Runs from black to the saved colours in 17 calls; at counter 8 the darkness is half. The step
  // before must have zeroed the counter.
  FadeFromSaved(Interpolate(kCurveLinear, kSceneFullDark, 0, s->counter, kSceneFadeFrames));
  s->counter = static_cast<int16_t>(s->counter + 1);
  if (s->counter <= kSceneFadeFrames) return;
  ProcStopRoutine(proc);
}

void EkrTogiInitColor(Proc* proc) {
  // A separate proc keeps the arena colours changing after this opening proc has ended.
  gEkrTogiColorProc = ProcSpawn(kEkrTogiColorScript, kBattleSceneTree);
  *SceneOf(gEkrTogiColorProc) = {};
  ProcTerminate(proc);
}

void EkrTogiColorStep(Proc* proc) {
  SceneProc* s = SceneOf(proc);
  const uint16_t value = StepEfxFrameTable(&s->frameTimer, &s->frameIndex, kArenaColourFrames);
  // Values from kEfxFrameMarkers up are markers, not palette set numbers, and leave the colours as
  // they are.
  if (value >= kEfxFrameMarkers) return;
  CopyArenaPaletteSet(value);
  RequestPaletteUpload();
}

void EkrHenseiInitStart(Proc* proc) {
  SplitSpriteBuffer(0);
  InitBattleScreenBgs();
  LoadBattleAnimData();
  StartEkrGauge();
  StartEkrDispUP();
  StartEkrBattle();
  // Loaded before the save, so that the terrain's colours are part of what fades in.
  LoadBattleTerrain(BackgroundRow());
  SavePaletteAndBlackOut();
  ProcStopRoutine(proc);
}

void EkrHenseiInitPanels(Proc* proc) {
  HideEkrGaugeLeftPanel();
  HideUpperWindowLeft();
  SceneProc* s = SceneOf(proc);
  s->counter = 0;
  s->total = kSceneFadeFrames;
  ProcStopRoutine(proc);
}

void EkrSceneEndSave(Proc* proc) {
  // Taken afresh, because the colours may have changed since the opening saved them; the fade-out
  // would otherwise jump back to the old ones on its first frame.
  std::memcpy(gSavedPaletteBuffer, gPaletteBuffer, sizeof gSavedPaletteBuffer);
  SceneProc* s = SceneOf(proc);
  s->counter = 0;
  s->total = kSceneFadeFrames;
  ProcStopRoutine(proc);
}

void EkrSceneEndFadeOut(Proc* proc) {
  SceneProc* s = SceneOf(proc);
  FadeFromSaved(Interpolate(kCurveLinear, 0, kSceneFullDark, s->counter, kSceneFadeFrames));
  s->counter = static_cast<int16_t>(s->counter + 1);
  if (s->counter <= kSceneFadeFrames) return;
  ProcStopRoutine(proc);
}

void EkrSceneEndFinish(Proc* proc) {
  EndBattleAnimDaemon();
  EndEkrGauge();
  // Hands the main loop and the vertical blank back to the normal routines once the scene's daemon
  // and gauge are gone.
  InstallMainLoopRoutine(MainLoopFrame);
  InstallVBlankHandler(VBlankInterruptHandler);
  ProcTerminate(proc);
}
