/*
 * Plays the map animations that read no strikes from the battle's list: a theft, two kinds of
 * summoning and a posed action with a flash over its target. The Begin functions fill
 * gMapAnimState, set up the actors and spawn a script in tree 3 whose steps work from that state.
 * Each of the four main scripts pauses game logic first and finishes by jumping to
 * kMapAnimEndScript, which resumes it, so a new script must keep that pairing. The flash is a
 * blocking child that borrows background 0 and the shared work buffer.
 */
#include "mapplay/anims/map_action_anims.h"

#include "engine/core/main_loop.h"
#include "engine/core/ram_layout.h"
#include "engine/core/timed_procs.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/shortcuts.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/anims/summoning.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"

namespace {

constexpr int kStealShownItem = 1;
constexpr int kSummonShownItem = 79;

void PauseLogic(Proc*) { PauseLogicProcs(); }

// Start routines of the one-sided animations: both sides set up, actor 0
// strikes actor 1.
void BeginActionMapAnim(int item, int mode, int actorCount, const ProcCommand* script) {
  // The shown item and the actor count have to be in place before SetupMapAnimActors: it looks up
  // the facing mode from weaponBefore and uses the count to decide whether the target gets a
  // sprite.
  gBattleActor.weaponBefore = static_cast<uint16_t>(item);
  gMapAnimState.mode = static_cast<uint8_t>(mode);
  gMapAnimState.actorCount = static_cast<uint8_t>(actorCount);
  gMapAnimState.striker = 0;
  gMapAnimState.struck = 1;
  SetupMapAnimActors(&gBattleActor, &gBattleTarget);
  gMapAnimState.hpBarsBusy = 0;
  ProcSpawn(script, 3);
}

// --- The pose of a dance ----------------------------------------------------

constexpr int kPoseClass = 77;
constexpr int kPoseClassSound = 725;
constexpr int kPoseClassSoundDelay = 9;
constexpr int kPoseSound = 726;
constexpr int kPoseSoundDelay = 12;
constexpr int kPoseAnimation = 5;

MapAnimActor& Striker() { return gMapAnimState.actors[gMapAnimState.striker]; }

// Runs when the delay ends, so the striker and the camera are read then, not when the pose starts.
// A unit at tile 10 with the camera at 64 pans from 10 * 16 - 64 = 96.
void PlayPoseSound(int32_t sound) {
  const MapUnit* unit = Striker().unit;
  const int x = unit ? unit->x * 16 - gMapScreenState.cameraX : 0;
  PlaySoundPanned(sound, x);
}

// --- The flash over the target's tile -----------------------------------------

constexpr uint32_t kFlashTilesRom = 0x087BCE74;
constexpr uint32_t kFlashPaletteRom = 0x087BDE94;
constexpr uint32_t kFlashSheetRom = 0x087BDC58;
// 0x2000 bytes hold 256 tiles of 32 bytes, which is why the sheet's entries and the empty fill
// count from tile 0x100.
constexpr uint32_t kActionFlashTilesVram = kVramBase + 0x2000;
constexpr int kActionFlashPaletteBank = 2;
constexpr int kFlashBg = 0;
constexpr int kFlashSheetWidth = 32;
constexpr int kFlashSheetEntries = 576;        // 18 rows of the sheet
constexpr uint16_t kFlashSheetAdded = 0x2100;  // palette 2, tile + 0x100
constexpr uint16_t kFlashMapFill = 0x100;
constexpr int kFlashFrameCount = 13;
constexpr int kFlashFramesPerRow = 5;
constexpr int kFlashBlock = 6;

struct TileFlashState {
  int16_t counter;
  int16_t weight;
};

uint16_t* FlashSheet() { return reinterpret_cast<uint16_t*>(SharedWorkBuffer()); }

void TileFlashSetup(Proc* proc) {
  if (IsInstalledRomRange(kFlashTilesRom, 4))
    Decompress(ConsoleAddress<const uint8_t>(kFlashTilesRom), ConsoleAddress<void>(kActionFlashTilesVram));
  if (IsInstalledRomRange(kFlashPaletteRom, 32))
    LoadPaletteData(ConsoleAddress<const uint8_t>(kFlashPaletteRom), kActionFlashPaletteBank * 32, 32);
  // The work buffer must stay untouched until TileFlashFrame has copied its last block. It is
  // zeroed first so that entries the sheet does not fill become plain 0x2100 after the addition.
  uint16_t* sheet = FlashSheet();
  FillU16(sheet, kFlashSheetEntries, 0);
  if (IsInstalledRomRange(kFlashSheetRom, 4))
    Decompress(ConsoleAddress<const uint8_t>(kFlashSheetRom), sheet);
  for (int n = 0; n < kFlashSheetEntries; ++n) sheet[n] = static_cast<uint16_t>(sheet[n] + kFlashSheetAdded);
  FillBgMap(BgMapBuffer(kFlashBg), kFlashMapFill);
  RequestBgMapUpload(1 << kFlashBg);
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  SetBlendFirstTargets(1, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 1, 1, 1, 1);
  TileFlashState* state = ProcUserArea<TileFlashState>(proc);
  state->counter = 0;
  state->weight = 16;
}

void TileFlashFrame(Proc* proc) {
  TileFlashState* state = ProcUserArea<TileFlashState>(proc);
  ++state->counter;
  // Each picture lasts two calls, except the first, which is drawn only at counter 1 because the
  // counter is raised before use. Counter 26 gives frame 13 and stops, leaving frame 12 on screen
  // for the script's sleep.
  const int frame = state->counter / 2;
  if (frame >= kFlashFrameCount) {
    ProcStopRoutine(proc);
    return;
  }
  // Five blocks lie side by side in the sheet: frame 7 gives column 6 * 2 = 12 and row 6 * 1 = 6,
  // so its copy starts at entry 6 * 32 + 12 = 204.
  const int column = kFlashBlock * (frame % kFlashFramesPerRow);
  const int row = kFlashBlock * (frame / kFlashFramesPerRow);
  uint16_t* map = BgMapBuffer(kFlashBg);
  for (int y = 0; y < kFlashBlock; ++y) {
    for (int x = 0; x < kFlashBlock; ++x)
      map[y * 32 + x] = FlashSheet()[(row + y) * kFlashSheetWidth + column + x];
  }
  RequestBgMapUpload(1 << kFlashBg);
}

void TileFlashFade(Proc* proc) {
  TileFlashState* state = ProcUserArea<TileFlashState>(proc);
  // The weight drops from 16 to 15 on the first call, and the call that reaches -1 ends the
  // routine, so 0 is still shown. The second weight stays at 16, so the map behind keeps its full
  // brightness.
  if (--state->weight < 0) {
    ProcStopRoutine(proc);
    return;
  }
  SetBlendEffect(kBlendAlpha, state->weight, 16, 0);
}

void TileFlashEnd(Proc*) {
  ClearBlendEffect();
  FillBgMap(BgMapBuffer(kFlashBg), 0);
  RequestBgMapUpload(1 << kFlashBg);
}

}  // namespace

const ProcCommand kMapAnimTargetTileFlash[] = {
    ProcCmdCall(TileFlashSetup),      ProcCmdSetRoutine(TileFlashFrame), ProcCmdSleep(25),
    ProcCmdSetRoutine(TileFlashFade), ProcCmdCall(TileFlashEnd),         ProcCmdEnd(),
};

void MapAnimSpecialPose(Proc*) {
  MapAnimActor& striker = Striker();
  if (UnitClassNumber(striker.unit) == kPoseClass) {
    StartDelayedCall(PlayPoseSound, kPoseClassSound, kPoseClassSoundDelay);
  } else {
    StartDelayedCall(PlayPoseSound, kPoseSound, kPoseSoundDelay);
  }
  MoveUnit* sprite = striker.sprite;
  // The delayed sound is already under way here, so an actor without a sprite is still heard.
  if (!sprite) return;
  MoveUnitSetAnimation(sprite, kPoseAnimation);
  if (sprite->sprite) {
    sprite->sprite->countdown = 0;
    sprite->sprite->speed = kSpriteAnimNormalSpeed;
  }
}

void StartMapAnimTargetTileFlash(Proc* parent) {
  if (!(gBattleConfig & kBattleNoRealBattle)) return;
  if (!ProcSpawnBlocking(kMapAnimTargetTileFlash, parent)) return;
  const MapUnit* target = UnitBySlot(gActionData.target);
  const int x = target ? target->x : 0;
  const int y = target ? target->y : 0;
  // The 48-pixel block is drawn at the map's top left corner, and the scroll moves it so that the
  // target's tile is its centre. With the target at x 5 and the camera at 32, the scroll is 32 -
  // 80 + 16 = -32: the block starts at screen x 32, one tile left of the target at 48.
  SetBgScroll(kFlashBg, gMapScreenState.cameraX - x * 16 + 16, gMapScreenState.cameraY - y * 16 + 16);
}

void MapAnimFreezeStriker(Proc*) {
  MoveUnit* sprite = Striker().sprite;
  if (!sprite || !sprite->sprite) return;
  sprite->sprite->countdown = 0;
  sprite->sprite->speed = 0;
}

const ProcCommand kMapAnimSpecialScript[] = {
    ProcCmdCall(PauseLogic),
    ProcCmdCall(CameraToFirstActor),
    ProcCmdSleep(2),
    ProcCmdSleep(20),
    ProcCmdCall(MapAnimSpecialPose),
    ProcCmdSleep(80),
    ProcCmdCall(StartMapAnimTargetTileFlash),
    ProcCmdSleep(10),
    ProcCmdCall(MapAnimFreezeStriker),
    ProcCmdSleep(20),
    ProcCmdJump(kMapAnimEndScript),
    ProcCmdEnd(),
};

// The four lunge steps and four return steps must stay equal in number, or the striker ends off
// its tile. No strike is read, so HP does not change and the striker and struck set by
// BeginActionMapAnim hold throughout.
const ProcCommand kMapAnimStealScript[] = {
    ProcCmdCall(PauseLogic),
    ProcCmdCall(CameraToSecondActor),
    ProcCmdSleep(2),
    ProcCmdCall(CameraToFirstActor),
    ProcCmdSleep(2),
    ProcCmdSleep(20),
    ProcCmdCall(MapAnimStrikerSwing),
    ProcCmdCall(MapAnimLungeStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimLungeStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimLungeStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimLungeStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimPauseSound),
    ProcCmdSleep(20),
    ProcCmdCall(MapAnimReturnStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimReturnStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimReturnStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimReturnStep),
    ProcCmdSleep(20),
    ProcCmdJump(kMapAnimEndScript),
    ProcCmdEnd(),
};

namespace {

// The second summon's four points, 4 tiles below, right, left and above the
// summoner; a point without a free tile skips to the next one's label.
constexpr int kSummonReach = 4;
// Each spawn step is handed the label of the following point, so these numbers must match the
// labels in kMapAnimSecondSummonScript. A summoner at 10, 8 tries around 10, 12, then 14, 8, then
// 6, 8, then 10, 4.
constexpr int kSummonLabelRight = 3;
constexpr int kSummonLabelLeft = 4;
constexpr int kSummonLabelAbove = 5;
constexpr int kSummonLabelRepeat = 6;

void SpawnBelow(Proc* proc) {
  const MapUnit& summoner = gBattleActor.unit;
  SpawnMonsterNearPoint(proc, summoner.x, summoner.y + kSummonReach, kSummonLabelRight);
}
void SpawnRight(Proc* proc) {
  const MapUnit& summoner = gBattleActor.unit;
  SpawnMonsterNearPoint(proc, summoner.x + kSummonReach, summoner.y, kSummonLabelLeft);
}
void SpawnLeft(Proc* proc) {
  const MapUnit& summoner = gBattleActor.unit;
  SpawnMonsterNearPoint(proc, summoner.x - kSummonReach, summoner.y, kSummonLabelAbove);
}
void SpawnAbove(Proc* proc) {
  const MapUnit& summoner = gBattleActor.unit;
  SpawnMonsterNearPoint(proc, summoner.x, summoner.y - kSummonReach, kSummonLabelRepeat);
}

}  // namespace

const ProcCommand kMapAnimSummonScript[] = {
    ProcCmdCall(PauseLogic), ProcCmdCall(SummonPhantom),     ProcCmdCall(WarpInPhantom),
    ProcCmdSleep(5),         ProcCmdJump(kMapAnimEndScript), ProcCmdEnd(),
};

const ProcCommand kMapAnimSecondSummonScript[] = {
    ProcCmdCall(PauseLogic),
    ProcCmdCall(StartSecondSummon),
    ProcCmdLabel(0),
    ProcCmdCall(SpawnBelow),
    ProcCmdSleep(5),
    ProcCmdCall(LoadRandomMonsterTemplate),
    ProcCmdCall(SpawnMonsterEffect),
    ProcCmdSleep(5),
    ProcCmdLabel(kSummonLabelRight),
    ProcCmdCall(SpawnRight),
    ProcCmdSleep(5),
    ProcCmdCall(LoadRandomMonsterTemplate),
    ProcCmdCall(SpawnMonsterEffect),
    ProcCmdSleep(5),
    ProcCmdLabel(kSummonLabelLeft),
    ProcCmdCall(SpawnLeft),
    ProcCmdSleep(5),
    ProcCmdCall(LoadRandomMonsterTemplate),
    ProcCmdCall(SpawnMonsterEffect),
    ProcCmdSleep(5),
    ProcCmdLabel(kSummonLabelAbove),
    ProcCmdCall(SpawnAbove),
    ProcCmdSleep(5),
    ProcCmdCall(LoadRandomMonsterTemplate),
    ProcCmdCall(SpawnMonsterEffect),
    ProcCmdSleep(5),
    ProcCmdLabel(kSummonLabelRepeat),
    ProcCmdCall(RepeatSecondSummon),
    ProcCmdLabel(kSummonLabelEnd),
    ProcCmdJump(kMapAnimEndScript),
    ProcCmdEnd(),
};

// Two actors give the target a sprite, which the lunge needs as its goal, and the steal mode makes
// the ending show the stolen item's popup.
void BeginStealMapAnim() { BeginActionMapAnim(kStealShownItem, kMapAnimSteal, 2, kMapAnimStealScript); }
void BeginSummonMapAnim() { BeginActionMapAnim(kSummonShownItem, kMapAnimOneSided, 1, kMapAnimSummonScript); }
void BeginSecondSummonMapAnim() {
  BeginActionMapAnim(kSummonShownItem, kMapAnimOneSided, 1, kMapAnimSecondSummonScript);
}
