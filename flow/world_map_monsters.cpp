/*
 * Rolls roaming monster groups and runs three scripted processes: the monsters' appearance, their
 * clash with an army unit, and the mark for an encounter. StartGmapTimeMons rolls first and spawns
 * its process when at least one group came out; that process then idles until ReleaseGmapTimeMons
 * sets a flag in its user area. The roll uses two random streams, the game's generator for the
 * number of groups and a capture kept in the world-map state for places and classes. Monsters are
 * ordinary world-map units in slots from kTimeMonsFirstSlot on, so they outlive the process that
 * showed them and can be rebuilt from the recorded slots.
 */
#include "flow/world_map_monsters.h"

#include <array>

#include "data/world_map_tables.h"
#include "engine/core/curves.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/sprite_buffer.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "events/event_triggers.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_screen.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/mapview/move_unit.h"

namespace {

constexpr uint8_t kMonsTag = kWorldMapProcTag;
constexpr int kMonsFactorOne = 4096;
constexpr int kMonsLordSlot = 0;
constexpr int kRoute3 = 3;
constexpr int kNoSkirmishChapter = 56;
constexpr int kFirstMonsterChapter = 10;
constexpr int kClassChoices = kSkirmishGroupChoices;
constexpr int kAnimLayer = 7;

// The puffs the monsters appear in.
constexpr uint32_t kPuffAnimationRom = kWorldMapMarkerAnimationAddress;  // the marker's animation file
constexpr int kPuffAttributes = 0x3880;                                  // palette 3, priority 2, tile 0x80
constexpr int kPuffYOffset = 8;
constexpr int kPuffScreenWidth = 240;
constexpr int kPuffScreenHeight = 176;
constexpr int kAppearHoldFrames = 60;

// The clash and its result.
constexpr uint32_t kResultGraphicsTableRom = 0x090BF844;  // one ROM address per language
constexpr uint32_t kResultOffsetTableRom = 0x08412254;    // one signed 16-bit x offset per language
constexpr uint32_t kResultAnimationRom = 0x0913098C;
// The clash result and the encounter mark both unpack their tiles here, so whichever starts later
// replaces the other's graphics.
constexpr uint32_t kMonsEffectTilesVram = ObjTileAddress(0x180);
constexpr int kResultAttributes = 0x3980;  // palette 3, priority 2, tile 0x180
constexpr int kResultLift = 12;
constexpr int kResultScreenWidth = 240;
constexpr int kResultScreenHeight = 160;

// The encounter mark.
constexpr uint32_t kEncounterTilesRom = kBlockedMarkerGraphics;
constexpr uint32_t kEncounterAnimationRom = kBlockedMarkerAnimation;
constexpr int kMarkAttributes = 0x1180;  // palette 1, tile 0x180
constexpr int kMarkDoubleScale = 512;
constexpr int kMarkScale = 256;
constexpr int kMarkEaseKind = 5;
constexpr int kMarkAffineOne = 0x10000;  // an affine step of 256 at scale 256
constexpr int kSpriteAffine = 0x100;
constexpr int kSpriteDoubleSize = 0x200;
constexpr int kParkedX = 256;
constexpr int kParkedY = 176;

WorldMapState& State() { return GetWorldMapState(); }

void PlaySound(int sound) {
  if (!SoundEffectsOff()) StartSong(sound);
}

// The flag belongs to the caller, a static at the place of the call, so one kind of report does
// not silence another.
template <typename... Args>
void LogOnce(bool* logged, const char* format, Args... args) {
  if (*logged) return;
  *logged = true;
  LogWarning(format, args...);
}

// Route 3 has tables of its own; any other route value falls into the shared group.
int RouteGroup() { return gPlayState.route == kRoute3 ? kTimeMonsRoute3 : kTimeMonsRoutes12; }

// A sprite animation process the caller started and keeps a reference to;
// it may have ended since.
bool AnimLives(const Proc* proc, const ProcCommand* script) {
  // A process entry may be taken over by another process after its first owner ended, so being
  // live is not enough: the script it started with must match as well.
  return proc && ProcIsLive(proc) && !(proc->flags & kProcFlagEnded) && proc->scriptStart == script;
}

// --- Roll ---------------------------------------------------------------------------

// The weights for the roll, or false when none rolls; the percentage draws
// come from the game's generator and add groups.
bool PickWeights(uint8_t weights[kTimeMonsNodeCount], int* groups) {
  const int chapter = GetChapterOfCurrentNode();
  const uint8_t* row;
  // A negative chapter skips the percentage draws: the maximum number of groups is wanted and a
  // separate row supplies the weights.
  if (chapter < 0) {
    row = kTimeMonsWeightTable[RouteGroup()][kTimeMonsNoNodeRow];
    *groups = kTimeMonsGroupMax;
  } else {
    // Leaving here draws nothing, so these chapters do not move the game's generator.
    if (chapter < kFirstMonsterChapter || chapter == kNoSkirmishChapter) return false;
    const int stage = TimeMonsStageOfChapter(chapter);
    if (stage < 0) {
      static bool logged;
      LogOnce(
          &logged,
          "world-map monsters: chapter %d has no monster stage; none appear. Further cases are not logged",
          chapter);
      return false;
    }
    *groups = 0;
    // One draw per chance, whatever the earlier ones gave. With chances 50, 30 and 10 and draws
    // 20, 40 and 5, the first and third succeed and two groups are wanted.
    for (const uint8_t chance : kTimeMonsAppearanceTable[stage]) {
      if (RandomPercent() < chance) ++*groups;
    }
    if (*groups == 0) return false;
    row = kTimeMonsWeightTable[RouteGroup()][stage];
  }
  // The weights are copied because RollGroup sets entries to zero as it uses up locations, while
  // the table must stay as it is.
  for (int i = 0; i < kTimeMonsNodeCount; ++i) weights[i] = row[i];
  const int lordNode = State().units[kMonsLordSlot].node;
  // No group may be placed on the node where the lord stands.
  for (int i = 0; i < kTimeMonsNodeCount; ++i) {
    if (kTimeMonsNodeList[i] == lordNode) weights[i] = 0;
  }
  return true;
}

// One group from the monster capture, which is the game's generator while
// the roll runs; false when no weight is left.
bool RollGroup(uint8_t weights[kTimeMonsNodeCount], int index, TimeMonsGroup* group) {
  int total = 0;
  for (int i = 0; i < kTimeMonsNodeCount; ++i) total += weights[i];
  // Without this exit the search below would find no weight above zero to stop at and would run
  // off the end of the array.
  if (total == 0) {
    static bool logged;
    LogOnce(
        &logged,
        "world-map monsters: no location left for group %d; it is not placed. Further cases are not logged",
        index);
    return false;
  }
  // A weighted draw: each slot's weight is taken off until the rest fits inside one. With weights
  // 5, 0 and 10 a pick of 7 leaves 2 after slot 0, passes the empty slot 1 and stops at slot 2. A
  // pick below the total is what guarantees a stop.
  int pick = RandomBelow(total);
  int slot = 0;
  while (pick >= weights[slot]) pick -= weights[slot++];
  // The classes on offer belong to the chapter of the drawn node, not to the chapter the player is
  // in. The location is drawn before the class; swapping the two draws would change what a given
  // capture yields.
  const int node = kTimeMonsNodeList[slot];
  uint8_t classes[kClassChoices];
  GetChapterWorldMapBytes(GetNodeChapter(node), classes);
  const int choice = RandomBelow(kClassChoices);
  *group = {static_cast<uint8_t>(node), classes[choice], {0, 0}};
  // Stored by the group's index, which is also its offset from the first monster slot.
  State().monsterVariants[index] = static_cast<uint8_t>(choice);
  // Emptying the weight keeps two groups from sharing a location.
  weights[slot] = 0;
  return true;
}

// --- Appearance ---------------------------------------------------------------------

GmapTimeMons* TimeMonsOf(Proc* proc) { return ProcUserArea<GmapTimeMons>(proc); }

// Returns without effect until the release flag is set, then shows all groups in a single call and
// lets the script go on to its hold.
void TimeMonsAppear(Proc* proc) {
  GmapTimeMons* mons = TimeMonsOf(proc);
  if (!mons->release) return;
  PlaySound(kTimeMonsAppearSound);
  const WorldMapState& state = State();
  const void* puff = RomData(kPuffAnimationRom, 4);
  for (int i = 0; i < mons->count; ++i) {
    const TimeMonsGroup& group = mons->groups[i];
    const WorldMapNodeDef* def = GetWorldMapNodeDef(group.node);
    const int x = def->x - state.cameraX;
    const int y = def->y - state.cameraY + kPuffYOffset;
    mons->puffs[i] = nullptr;
    // The window decides about the puff alone; the unit below is placed even when its node is off
    // screen. The lower limit of 176 lets a puff start up to 16 lines beneath the 160-line screen.
    if (puff && x >= 0 && x < kPuffScreenWidth && y >= 0 && y < kPuffScreenHeight) {
      mons->puffs[i] = SpriteAnimStartProc(puff, x, y, kPuffAttributes, 0, kAnimLayer);
      // The script of a started puff is noted here so that AnimLives can later tell a puff from
      // another process in the same entry.
      if (mons->puffs[i]) mons->puffScript = mons->puffs[i]->scriptStart;
    }
    const int slot = kTimeMonsFirstSlot + i;
    // Placing comes first: showing a slot that holds no sprite is refused and logged.
    ShowWorldMapUnitAtNode(slot, group.classId, kTimeMonsPaletteType, group.node);
    ShowWorldMapUnit(slot);
  }
  ProcStopRoutine(proc);
}

// Gives 1, which repeats the wait, while one puff still lives. Puffs that were not started are
// null and count as finished.
int TimeMonsPuffsRun(Proc* proc) {
  GmapTimeMons* mons = TimeMonsOf(proc);
  for (int i = 0; i < mons->count; ++i) {
    if (AnimLives(mons->puffs[i], mons->puffScript)) return 1;
  }
  return 0;
}

// --- Clash --------------------------------------------------------------------------

struct ConfrontMove {
  int8_t dxA;  // the monster's shift
  int8_t dxB;  // the army unit's shift
  uint8_t frames;
  bool clash;  // with its sound
};
// Each shift starts from where the previous move ended. The monster's add up as -11, -8, -10, -7,
// -9 and the army unit mirrors them, so both finish 9 pixels farther out than they stood.
constexpr ConfrontMove kConfrontMoves[] = {
    {-11, 11, 16, false},  // back off
    {3, -3, 5, true},      // clash
    {-2, 2, 5, false},     // recoil
    {3, -3, 5, true},      // clash again
    {-2, 2, 5, false},     // recoil again
};
// The clash script holds five pairs of BeginConfrontMove and StepConfrontMove written out by hand;
// a change in the number of moves needs the same change there.
static_assert(std::size(kConfrontMoves) == 5);

GmapTmConfront* ConfrontOf(Proc* proc) { return ProcUserArea<GmapTmConfront>(proc); }

int ConfrontSlot(const GmapTmConfront* confront, int unit) {
  return unit == 0 ? confront->slotA : confront->slotB;
}

// Loads the next move and measures it from the units' present positions, so moves chain without
// drift. The remainder keeps the index inside the table.
void BeginConfrontMove(Proc* proc) {
  GmapTmConfront* confront = ConfrontOf(proc);
  const ConfrontMove& move = kConfrontMoves[confront->move++ % std::size(kConfrontMoves)];
  Proc* units = FindWorldMapUnitsProc();
  for (int u = 0; u < 2; ++u) {
    int x;
    int y;
    GetWorldMapUnitPosition(units, ConfrontSlot(confront, u), &x, &y);
    GmapTmConfrontUnit& unit = confront->units[u];
    const int dx = u == 0 ? move.dxA : move.dxB;
    // The end keeps the starting y and deltaY is 0: the shove is purely horizontal.
    unit = {static_cast<int16_t>(x), static_cast<int16_t>(y),  static_cast<int16_t>(x + dx),
            static_cast<int16_t>(y), static_cast<int16_t>(dx), 0};
  }
  confront->step = 0;
  confront->duration = move.frames;
  if (move.clash) PlaySound(kTimeMonsClashSound);
}

void StepConfrontMove(Proc* proc) {
  GmapTmConfront* confront = ConfrontOf(proc);
  Proc* units = FindWorldMapUnitsProc();
  ++confront->step;
  // The step is counted before this test, so a move of 5 frames takes five calls and the fifth
  // lands on the stored end instead of a rounded fraction. Midway, a shift of -11 at factor 2048
  // gives -5, since the division drops the half.
  const bool done = confront->step >= confront->duration;
  const int e = done ? kMonsFactorOne : PowerEaseOut12(confront->step, confront->duration, 1);
  for (int u = 0; u < 2; ++u) {
    const GmapTmConfrontUnit& unit = confront->units[u];
    const int x = done ? unit.endX : unit.startX + unit.deltaX * e / kMonsFactorOne;
    const int y = done ? unit.endY : unit.startY + unit.deltaY * e / kMonsFactorOne;
    SetWorldMapUnitPosition(units, ConfrontSlot(confront, u), x, y);
  }
  if (done) ProcStopRoutine(proc);
}

// Centres the result between the units' final positions. Ends at 100 and 130 with the camera at 20
// give 115 - 20 = 95, plus the language's own offset. The height comes from the army unit alone.
void ConfrontResult(Proc* proc) {
  GmapTmConfront* confront = ConfrontOf(proc);
  const int language = TextLanguage();
  if (const uint32_t graphics = RomAddressAt(kResultGraphicsTableRom + 4u * static_cast<uint32_t>(language)))
    DecompressRomData(graphics, kMonsEffectTilesVram);
  const int16_t* offset = RomData<int16_t>(kResultOffsetTableRom + 2u * static_cast<uint32_t>(language));
  const int ax = confront->units[0].endX;
  const int bx = confront->units[1].endX;
  const int x = (ax + bx) / 2 - State().cameraX + (offset ? *offset : 0);
  const int y = confront->units[1].endY - State().cameraY - kResultLift;
  confront->result = nullptr;
  const void* animation = RomData(kResultAnimationRom, 4);
  if (animation && x < kResultScreenWidth && y < kResultScreenHeight) {
    confront->result = SpriteAnimStartProc(animation, x, y, kResultAttributes, 0, kAnimLayer);
    if (confront->result) confront->resultScript = confront->result->scriptStart;
  }
  PlaySound(kTimeMonsResultSound);
}

// When no animation was started this gives 0 at once, and the clash process ends without a wait.
int ConfrontResultRuns(Proc* proc) {
  const GmapTmConfront* confront = ConfrontOf(proc);
  return AnimLives(confront->result, confront->resultScript) ? 1 : 0;
}

// --- Encounter mark ------------------------------------------------------------------

GmapSogu* SoguOf(Proc* proc) { return ProcUserArea<GmapSogu>(proc); }

// Hardware affine values say how far to step through the picture per screen pixel, so they are the
// inverse of the size: scale 512 gives 128, drawn twice as large, and 256 gives 256, drawn at its
// own size. The scale must not be zero.
void SetMarkScale(int scale) {
  const int step = kMarkAffineOne / scale;
  SetSpriteAffine(0, step, 0, 0, step);
}

void SoguInit(Proc* proc) {
  PlaySound(kTimeMonsMarkSound);
  SoguOf(proc)->counter = 0;
  SetMarkScale(kMarkDoubleScale);
}

// Registered as the end handler, so the animation is released however the process ends, including
// the ProcTerminate in SoguHold.
void SoguOnEnd(Proc* proc) {
  SpriteAnimFree(SoguOf(proc)->handle);
  SoguOf(proc)->handle = nullptr;
}

// Negative positions wrap into the sprite fields, x in 9 bits and y in 8: x = -10 becomes 502. The
// affine bits lie above the y field and can be combined with it. Off screen, the mark is still
// handed on, parked outside the visible area.
void DrawMark(GmapSogu* mark, int x, int y, bool onScreen, int bits) {
  if (!mark->handle) return;
  if (onScreen) {
    SpriteAnimDisplay(mark->handle, x & 0x1FF, (y & 0xFF) | bits);
  } else {
    SpriteAnimDisplay(mark->handle, kParkedX, kParkedY);
  }
}

void SoguZoom(Proc* proc) {
  GmapSogu* mark = SoguOf(proc);
  ++mark->counter;
  SetMarkScale(Interpolate(kMarkEaseKind, kMarkDoubleScale, kMarkScale, mark->counter, kGmapSoguZoomFrames));
  int cameraX;
  int cameraY;
  GetWorldMapDrawCamera(&cameraX, &cameraY);
  // A double-size sprite has its picture in the middle of a larger box, so both coordinates move
  // back by 8. SoguHold drops that flag and the shift with it.
  const int x = mark->x - cameraX - 8;
  const int y = mark->y - 8 - cameraY;
  DrawMark(mark, x, y, y >= -32 && y <= 191 && x >= -24 && x <= 279, kSpriteAffine | kSpriteDoubleSize);
  if (mark->counter >= kGmapSoguZoomFrames) ProcStopRoutine(proc);
}

// The counter runs on from the zoom's 8, so the mark holds for 32 more frames. The scale stays as
// the zoom's last step left it.
void SoguHold(Proc* proc) {
  GmapSogu* mark = SoguOf(proc);
  ++mark->counter;
  int cameraX;
  int cameraY;
  GetWorldMapDrawCamera(&cameraX, &cameraY);
  const int x = mark->x - cameraX;
  const int y = mark->y - cameraY;
  DrawMark(mark, x, y, y >= -32 && y <= 191 && x >= -32 && x <= 271, kSpriteAffine);
  if (mark->counter >= kGmapSoguFrames) ProcTerminate(proc);
}

}  // namespace

// Sixty frames is the least hold after the appearance; puffs that last longer extend it.
const ProcCommand kGmapTimeMonsScript[] = {
    ProcCmdName("Gmap Time Mons"),        ProcCmdSetTag(kMonsTag),
    ProcCmdSetRoutine(TimeMonsAppear),    ProcCmdSleep(kAppearHoldFrames),
    ProcCmdRepeatWhile(TimeMonsPuffsRun), ProcCmdEnd(),
};

const ProcCommand kGmapTmConfrontScript[] = {
    ProcCmdName("Gmap Tm Confront"),
    ProcCmdSetTag(kMonsTag),
    // The slots are stored once the start returns; the first move reads them.
    ProcCmdYield(),
    ProcCmdCall(BeginConfrontMove),
    ProcCmdSetRoutine(StepConfrontMove),
    ProcCmdCall(BeginConfrontMove),
    ProcCmdSetRoutine(StepConfrontMove),
    ProcCmdCall(BeginConfrontMove),
    ProcCmdSetRoutine(StepConfrontMove),
    ProcCmdCall(BeginConfrontMove),
    ProcCmdSetRoutine(StepConfrontMove),
    ProcCmdCall(BeginConfrontMove),
    ProcCmdSetRoutine(StepConfrontMove),
    ProcCmdCall(ConfrontResult),
    ProcCmdRepeatWhile(ConfrontResultRuns),
    ProcCmdEnd(),
};

const ProcCommand kGmapSoguScript[] = {
    ProcCmdName("Gmap Sogu"),
    ProcCmdSetTag(kMonsTag),
    ProcCmdSetOnEnd(SoguOnEnd),
    ProcCmdCall(SoguInit),
    ProcCmdSetRoutine(SoguZoom),
    ProcCmdSetRoutine(SoguHold),
    ProcCmdEnd(),
};

// --- Roll ---------------------------------------------------------------------------

int TimeMonsStageOfChapter(int chapter) {
  // The stage is the position of the first match in the route's list, and so the row used in the
  // appearance and weight tables.
  const uint8_t* chapters = kTimeMonsStageChapters[RouteGroup()];
  for (int stage = 0; stage < kTimeMonsStageCount; ++stage) {
    if (chapters[stage] == chapter) return stage;
  }
  return -1;
}

int RollTimeMonsters(TimeMonsGroup groups[kTimeMonsGroupMax]) {
  uint8_t weights[kTimeMonsNodeCount];
  int wanted = 0;
  // Leaving before the swap means the monster capture does not advance when no group is wanted.
  if (!PickWeights(weights, &wanted)) return 0;
  // The locations and classes are fixed by the capture: a reloaded game
  // rolls the same monsters again.
  RandomState game;
  // The game's state is set aside while the monster capture drives the generator. Afterwards the
  // advanced capture is saved before the game's state returns; in the other order the capture
  // would be overwritten with the game's own state. Nothing but RollGroup may draw in between.
  CaptureRandomState(&game);
  RestoreRandomState(&State().monsterRandom);
  int count = 0;
  while (count < wanted && RollGroup(weights, count, &groups[count])) ++count;
  CaptureRandomState(&State().monsterRandom);
  RestoreRandomState(&game);
  return count;
}

// --- Appearance ---------------------------------------------------------------------

void StartGmapTimeMons(Proc* parent, int* groups) {
  TimeMonsGroup rolled[kTimeMonsGroupMax] = {};
  const int count = RollTimeMonsters(rolled);
  // The number is reported before the spawn, so it tells what was rolled even if no process could
  // be started.
  if (groups) *groups = count;
  if (count == 0) return;
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapTimeMonsScript, parent);
  if (!proc) return;
  GmapTimeMons* mons = TimeMonsOf(proc);
  *mons = {};
  // Filling the user area after the spawn works because the process does nothing until its release
  // flag is set.
  for (int i = 0; i < count; ++i) mons->groups[i] = rolled[i];
  mons->count = static_cast<uint8_t>(count);
}

void ReleaseGmapTimeMons() {
  if (Proc* proc = ProcFindByScript(kGmapTimeMonsScript)) TimeMonsOf(proc)->release = 1;
}

bool IsGmapTimeMonsActive() { return ProcFindByScript(kGmapTimeMonsScript) != nullptr; }

// The units are removed even when the process has already finished by itself, as they stay on the
// map after it. Empty slots are passed over.
void EndGmapTimeMons() {
  ProcTerminateAllByScript(kGmapTimeMonsScript);
  for (int slot = kTimeMonsFirstSlot; slot < kTimeMonsFirstSlot + kTimeMonsGroupMax; ++slot)
    RemoveWorldMapUnit(slot);
}

void PlaceTimeMonsters() {
  Proc* units = FindWorldMapUnitsProc();
  if (!units) return;
  const WorldMapState& state = State();
  for (int slot = kTimeMonsFirstSlot; slot < kTimeMonsFirstSlot + kTimeMonsGroupMax; ++slot) {
    // A copy keeps these values steady while PlaceWorldMapUnit rewrites the same record.
    const WorldMapUnitSlot recorded = state.units[slot];
    if (recorded.id == 0) continue;
    // The flag says whether the recorded id is a class or a character, and -1 asks for the slot's
    // default palette.
    PlaceWorldMapUnit(units, slot, (recorded.flags & kWorldMapUnitClassId) != 0, recorded.id, -1,
                      recorded.node);
    // Placing it at the node again also resets the mover's last position, which PlaceWorldMapUnit
    // leaves alone.
    PlaceWorldMapUnitAtNode(units, slot, recorded.node);
    ShowWorldMapUnitSlot(units, slot);
  }
}

// --- Clash --------------------------------------------------------------------------

void StartGmapTmConfront(int armySlot, int monsterSlot, Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapTmConfrontScript, parent);
  if (!proc) return;
  GmapTmConfront* confront = ConfrontOf(proc);
  *confront = {};
  // The arguments come army first, but the monster becomes slot A and so takes the first shift of
  // each move.
  confront->slotA = static_cast<uint8_t>(monsterSlot);
  confront->slotB = static_cast<uint8_t>(armySlot);
}

void EndGmapTmConfront() { ProcTerminateAllByScript(kGmapTmConfrontScript); }

bool IsGmapTmConfrontActive() { return ProcFindByScript(kGmapTmConfrontScript) != nullptr; }

// --- Encounter mark ------------------------------------------------------------------

void StartGmapSogu(int x, int y) {
  DecompressRomData(kEncounterTilesRom, kMonsEffectTilesVram);
  Proc* proc = ProcSpawn(kGmapSoguScript, 3);
  GmapSogu* mark = SoguOf(proc);
  mark->x = static_cast<int16_t>(x + 8);
  mark->y = static_cast<int16_t>(y - 8);
  mark->handle = nullptr;
  // Without the animation file the handle stays null: the process still runs its 40 frames but
  // draws nothing.
  if (const void* file = RomData(kEncounterAnimationRom, 4)) {
    mark->handle = SpriteAnimCreate(file, kAnimLayer);
    if (mark->handle) {
      mark->handle->tileBase = kMarkAttributes;
      SpriteAnimSetAnimation(mark->handle, 0);
    }
  }
}

bool IsGmapSoguActive() { return ProcFindByScript(kGmapSoguScript) != nullptr; }
