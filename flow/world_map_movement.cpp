/*
 * Keeps the world map's units and walks them about. A container process owns one mover process per
 * slot; a mover idles until a start function fills in its fields and sends its script to the route
 * or the point label, where a begin step prepares the walk and a step routine advances it until
 * arrival. StepWorldMapUnits then derives footsteps, facing and camera from how far the sprite
 * really moved. Slots are mirrored in the world-map state's unit records, which must change
 * together with the sprites. Scripted walks wrap this in a further process with a delay and
 * optional fades, and its end handler leaves the unit at its destination even when it is cut
 * short.
 */
#include "flow/world_map_movement.h"

#include "data/world_map_class_sprites.h"
#include "engine/core/curves.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_units.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"

namespace {

constexpr uint16_t kIdleLabel = 0;
constexpr uint16_t kRouteLabel = 1;
constexpr uint16_t kPointLabel = 2;
constexpr int kSeaClass = 80;
constexpr int kBaseClass = 0;  // GmapUnitChangeClass: back to the base class
constexpr int kLeadLayer = 8;  // slot 0's sprite layer; the others draw one below it
constexpr int kOtherLayer = 9;
constexpr int kCameraAboveSprite = 14;
constexpr int kDefaultSpeedDivisor = 5;  // distance * 4 / 5: 0.8 frames per pixel
// Passed to WorldPointDistance, this gives lengths in quarter pixels and key points in sixteenths.
// StepRouteMove divides by a fixed 16, so the two must change together.
constexpr int kDistanceShift = 4;
constexpr int kDirectionShift = 8;
constexpr int kDirectionMinLength = 36;  // 2.25 pixels at shift 8
constexpr int kFootstepPan = 120;
constexpr int kHurryFrames = 2;
constexpr int kAutoMuFadeFrames = 30;
constexpr int kLastSearchedUnitSlot = 191;

void ContainerOnEnd(Proc* proc);
void BeginRouteMove(Proc* proc);
void StepRouteMove(Proc* proc);
void BeginPointMove(Proc* proc);
void StepPointMove(Proc* proc);
void AutoMuOnEnd(Proc* proc);
void AutoMuWaitDelay(Proc* proc);
void AutoMuFadeIn(Proc* proc);
void AutoMuWaitFade(Proc* proc);
void AutoMuStartMove(Proc* proc);
void AutoMuWaitMove(Proc* proc);
void AutoMuFadeOut(Proc* proc);

// The keys of each slot's route move.
struct RouteKeys {
  // Points lie in x, y pairs, two entries for each time.
  int16_t count;
  int16_t times[kWorldMapMaxRouteKeys];
  int32_t points[kWorldMapMaxRouteKeys * 2];
};
// One set per slot lets several units walk at once. The keys must outlast BeginRouteMove because
// StepRouteMove reads them again on each step.
EWRAM_DATA RouteKeys gWorldMapRouteKeys[kWorldMapMoverCount];

// Every key eases through with the same parameters.
constexpr KeyframeParams kRouteKeyParams[] = {{4096, 2048, 4096, {}}};

// The nodes are filled for a route and the coordinates with the curve power for a point walk;
// AutoMuStateOf leaves the other group at zero.
struct AutoMuState {
  uint8_t mode;  // kAutoMuRoute or kAutoMuPoint
  uint8_t options;
  uint8_t slot;
  uint8_t curvePower;
  uint8_t hurry;
  int16_t fromNode;
  int16_t toNode;
  int16_t fromX;
  int16_t fromY;
  int16_t toX;
  int16_t toY;
  int16_t delay;
  int16_t duration;
};
constexpr uint8_t kAutoMuRoute = 0;
constexpr uint8_t kAutoMuPoint = 1;

// A mover keeps its slot while it moves; removing the slot mid-move leaves
// the keys of slot 0 to a walk that no longer shows.
RouteKeys& KeysOf(const WorldMapUnitMover* m) { return gWorldMapRouteKeys[m->slot >= 0 ? m->slot : 0]; }

WorldMapMuContainer* ContainerOf(Proc* proc) { return ProcUserArea<WorldMapMuContainer>(proc); }
WorldMapUnitMover* MoverOf(Proc* proc) { return ProcUserArea<WorldMapUnitMover>(proc); }
AutoMuState* AutoMuOf(Proc* proc) { return ProcUserArea<AutoMuState>(proc); }

WorldMapState& State() { return GetWorldMapState(); }

bool HoldingA() { return gKeyState && (gKeyState->held & kKeyA); }

void LogOnce(bool* logged, const char* what, int value) {
  if (*logged) return;
  *logged = true;
  LogWarning("world-map units: %s %d ignored; further cases are not logged", what, value);
}

// The container itself while it runs, else null. A reference kept across the
// end of the world map's processes (a sub-screen ends them) points at an
// ended entry, or at whatever process has taken it since.
Proc* RunningContainer(Proc* container) {
  return container && ProcIsLive(container) && container->scriptStart == kGmapMuScript ? container : nullptr;
}

// The mover of a slot 0..6 of a running container. The movers are the main
// process's children: while the world map's processes are ended together a
// container may outlive its movers for a moment, and a kept reference the
// container itself.
Proc* MoverProc(Proc* container, int slot) {
  // Also returns movers whose slot is empty. Code that needs a sprite goes through UnitMover,
  // which is stricter and reports the refusal.
  if (!RunningContainer(container) || slot < 0 || slot >= kWorldMapMoverCount) return nullptr;
  Proc* mover = ContainerOf(container)->movers[slot];
  return mover && ProcIsLive(mover) && mover->scriptStart == kGmapMuPrimScript ? mover : nullptr;
}

// The mover of a slot that must hold a sprite. Callers name only slots that
// hold a unit; any other is a fault of their data: nothing is done, and the
// first case is reported.
Proc* UnitMover(Proc* container, int slot) {
  Proc* mover = MoverProc(container, slot);
  if (mover && MoverOf(mover)->sprite >= 0) return mover;
  // A missing container and a bad slot have separate flags, so the first report of one does not
  // swallow the other.
  static bool logged;
  if (!RunningContainer(container)) {
    static bool loggedNoContainer;
    LogOnce(&loggedNoContainer, "no map-unit container runs; a request for slot", slot);
  } else {
    LogOnce(&logged, "a slot outside 0..6 or without a sprite,", slot);
  }
  return nullptr;
}

Proc* SpritesOf(Proc* mover) { return WorldMapMoverSprites(mover); }
GmapUnitSprite* SpriteOf(Proc* mover) { return GmapUnitOf(SpritesOf(mover), MoverOf(mover)->sprite); }

const WorldMapNodeDef* NodeOrLog(int node) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  static bool logged;
  if (!def) LogOnce(&logged, "a node outside 0..28,", node);
  return def;
}

// A node outside the table counts as land.
bool SeaNode(int node) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  return def && (def->flags & kWorldMapNodeFlagBit0);
}
// Both ends must be sea nodes for the change of class; a walk between sea and land keeps the
// unit's own look.
bool SeaRoute(const WorldMapUnitMover* m) { return SeaNode(m->fromNode) && SeaNode(m->toNode); }

// Takes sprite coordinates. Callers that start from a node or a world point add
// kWorldMapUnitYOffset themselves.
void SetSpritePosition(Proc* mover, int x, int y) {
  GmapUnitSetPosition(SpritesOf(mover), MoverOf(mover)->sprite, x, y);
}

// Aims 14 pixels above the sprite's position and stores the camera that CenterCameraOnWorldPoint
// works out.
void CenterCameraOnSprite(const GmapUnitSprite* sprite) {
  int x;
  int y;
  CenterCameraOnWorldPoint(sprite->x, sprite->y - kCameraAboveSprite, &x, &y);
  State().cameraX = static_cast<int16_t>(x);
  State().cameraY = static_cast<int16_t>(y);
}

// Changes the record alone; showing or hiding the sprite is a separate call that has to go with
// it.
void SetSlotVisible(int slot, bool on) {
  uint8_t& flags = State().units[slot].flags;
  flags = static_cast<uint8_t>(on ? flags | kWorldMapUnitShown : flags & ~kWorldMapUnitShown);
}

// Every slot with a sprite for a negative slot, else the one slot.
template <typename F>
void ForSlots(Proc* container, int slot, F&& act) {
  // A slot named outright is expected to hold a unit and is logged if it does not; the sweep over
  // all slots skips empty ones silently.
  if (slot >= 0) {
    if (Proc* mover = UnitMover(container, slot)) act(mover, slot);
    return;
  }
  for (int s = 0; s < kWorldMapMoverCount; ++s) {
    Proc* mover = MoverProc(container, s);
    if (mover && MoverOf(mover)->sprite >= 0) act(mover, s);
  }
}

// --- Moves ------------------------------------------------------------------

void StartMove(WorldMapUnitMover* m, bool hurry, bool footsteps, int delay, int startAnimation,
               int endAnimation) {
  // Hurry, pause and footsteps are cleared first so nothing carries over from the previous walk,
  // such as a pause that was never lifted. The camera flag is left as set, so following lasts from
  // walk to walk.
  m->flags =
      static_cast<uint8_t>((m->flags & ~(kMoverHurry | kMoverPaused | kMoverFootsteps)) | kMoverMoving |
                           kMoverTurns | (hurry ? kMoverHurry : 0) | (footsteps ? kMoverFootsteps : 0));
  m->delay = static_cast<int16_t>(delay);
  m->elapsed = 0;
  m->footstepCounter = 0;
  // A negative animation means the sprite keeps the one it has at that moment.
  m->startAnimation = static_cast<int8_t>(startAnimation);
  m->endAnimation = static_cast<int8_t>(endAnimation);
}

// Takes the sprite's present position as the starting point for measuring movement. The empty
// history keeps the last walk's direction out of this one.
void BeginMove(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  const GmapUnitSprite* sprite = SpriteOf(mover);
  if (m->startAnimation >= 0) GmapUnitSetAnim(SpritesOf(mover), m->sprite, m->startAnimation);
  m->elapsed = 0;
  m->lastX = sprite ? sprite->x : 0;
  m->lastY = sprite ? sprite->y : 0;
  m->historyLength = 0;
}

// Frames to step this frame; false while paused or waiting.
bool AdvanceMove(WorldMapUnitMover* m) {
  // A pause holds the start delay as well as the walk.
  if (m->flags & kMoverPaused) return false;
  if (m->delay > 0) {
    --m->delay;
    return false;
  }
  // With hurry allowed and A held the walk advances 3 steps a frame instead of 1, so 120 steps
  // take 40 frames.
  if ((m->flags & kMoverHurry) && HoldingA()) m->elapsed += kHurryFrames;
  m->elapsed += 1;
  return true;
}

// Shared end of both kinds of walk. Clearing the moving flag is what waiting code sees; stopping
// the routine lets the script run on to its jump back to the idle label.
void EndMove(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  GmapUnitSprite* sprite = SpriteOf(mover);
  if ((m->flags & kMoverTurns) && m->endAnimation >= 0)
    GmapUnitSetAnim(SpritesOf(mover), m->sprite, m->endAnimation);
  if ((m->flags & kMoverCameraFollows) && sprite) CenterCameraOnSprite(sprite);
  m->flags &= static_cast<uint8_t>(~kMoverMoving);
  ProcStopRoutine(mover);
}

// Used for a natural arrival and for a walk finished early, so both leave the same result: own
// class restored after a sea route, sprite exactly on the node, and the node written to the slot's
// record.
void ArriveAtNode(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  if (SeaRoute(m)) GmapUnitChangeClass(SpritesOf(mover), m->sprite, kBaseClass);
  if (const WorldMapNodeDef* def = GetWorldMapNodeDef(m->toNode))
    SetSpritePosition(mover, def->x, def->y + kWorldMapUnitYOffset);
  if (m->slot >= 0 && m->slot < kWorldMapMoverCount)
    State().units[m->slot].node = static_cast<uint8_t>(m->toNode);
}

void BeginRouteMove(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  const WorldMapNodeDef* from = GetWorldMapNodeDef(m->fromNode);
  const WorldMapNodeDef* to = GetWorldMapNodeDef(m->toNode);
  if (m->total < 0) {
    m->total = from && to
                   ? WorldPointDistance(from->x, from->y, to->x, to->y, kDistanceShift) / kDefaultSpeedDivisor
                   : 0;
  }
  // The unit wears the sea class for the length of the crossing; ArriveAtNode undoes this by the
  // same SeaRoute test.
  if (SeaRoute(m)) GmapUnitChangeClass(SpritesOf(mover), m->sprite, kSeaClass);
  RouteKeys& keys = KeysOf(m);
  // The total must be settled before this, because the key times are scaled to it.
  keys.count = static_cast<int16_t>(
      RouteKeyframes(m->fromNode, m->toNode, m->total, kDistanceShift, keys.times, keys.points));
  // The sprite has to stand at the start before BeginMove notes its position; otherwise the jump
  // from its old place would count as the first step.
  if (from) SetSpritePosition(mover, from->x, from->y + kWorldMapUnitYOffset);
  BeginMove(mover);
}

void StepRouteMove(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  if (!AdvanceMove(m)) return;
  if (m->elapsed < m->total) {
    const RouteKeys& keys = KeysOf(m);
    // With no route between the nodes there are no keys: the unit waits at the start until the
    // time is up and then appears at the destination.
    if (keys.count > 0) {
      const KeyframeCurve curve{2, keys.count, keys.times, keys.points, nullptr, kRouteKeyParams};
      // The curve takes time in 4096ths of a frame and gives back positions in sixteenths of a
      // pixel.
      int32_t position[2];
      EvalKeyframeCurve(&curve, m->elapsed * 4096, position);
      SetSpritePosition(mover, position[0] / 16, position[1] / 16 + kWorldMapUnitYOffset);
    }
    StepWorldMapUnits(mover);
    return;
  }
  // Hurry can carry the elapsed time past the total, so the final position comes from the node and
  // not from the curve.
  ArriveAtNode(mover);
  EndMove(mover);
}

void BeginPointMove(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  // A negative total asks for the default pace: 100 pixels measure 400 quarter pixels, and 400 / 5
  // gives 80 frames. Here the size of the negative number does not matter, unlike in a route move.
  if (m->total < 0)
    m->total = WorldPointDistance(m->fromX, m->fromY, m->toX, m->toY, kDistanceShift) / kDefaultSpeedDivisor;
  BeginMove(mover);
}

void StepPointMove(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  if (!AdvanceMove(m)) return;
  if (m->elapsed < m->total) {
    // The factor runs up to 4096 as the whole way. From 40 to 100 with a factor of 1024 the offset
    // is 60 * 1024 / 4096 = 15, so x is 55.
    const int32_t f = PowerEaseInOut12(m->elapsed, m->total, m->curvePower);
    SetSpritePosition(mover, m->fromX + (m->toX - m->fromX) * f / 4096,
                      m->fromY + (m->toY - m->fromY) * f / 4096 + kWorldMapUnitYOffset);
    StepWorldMapUnits(mover);
    return;
  }
  SetSpritePosition(mover, m->toX, m->toY + kWorldMapUnitYOffset);
  EndMove(mover);
}

// --- Container ----------------------------------------------------------------

void ContainerOnEnd(Proc* proc) {
  for (Proc*& mover : ContainerOf(proc)->movers) {
    // The movers are the main process's children and may have ended with it.
    if (mover && ProcIsLive(mover) && mover->scriptStart == kGmapMuPrimScript) ProcTerminate(mover);
    mover = nullptr;
  }
}

// --- Gmap Auto Mu -----------------------------------------------------------------

Proc* AutoMuContainer() { return FindWorldMapUnitsProc(); }

void AutoMuWaitDelay(Proc* proc) {
  AutoMuState* a = AutoMuOf(proc);
  if (a->delay > 0) --a->delay;
  // A delay of 0 and a delay of 1 both pass on the first call.
  if (a->delay <= 0) ProcStopRoutine(proc);
}

void AutoMuFadeIn(Proc* proc) {
  const AutoMuState* a = AutoMuOf(proc);
  if (!(a->options & kGmapAutoMuFadeIn)) return;
  FadeInWorldMapUnit(AutoMuContainer(), a->slot, kAutoMuFadeFrames);
  ShowWorldMapUnit(a->slot);
}

// Looks for any unit's fade, not just this slot's. When the walk asked for no fade and none runs,
// it passes at once.
void AutoMuWaitFade(Proc* proc) {
  if (!IsWorldMapUnitFading()) ProcStopRoutine(proc);
}

void AutoMuStartMove(Proc* proc) {
  const AutoMuState* a = AutoMuOf(proc);
  // The move is started without a delay because AutoMuWaitDelay has already waited. Its start
  // animation of -1 leaves the sprite's animation alone, and it ends standing.
  const uint8_t footsteps = (a->options & kGmapAutoMuFootsteps) ? 1 : 0;
  if (a->mode == kAutoMuRoute) {
    const WorldMapRouteMove move{a->slot,     a->hurry,  footsteps, -1,         kGmapUnitStanding,
                                 a->fromNode, a->toNode, 0,         a->duration};
    StartWorldMapUnitRouteMove(AutoMuContainer(), &move);
  } else {
    const WorldMapPointMove move{a->slot,  a->curvePower, a->hurry, footsteps, -1, kGmapUnitStanding,
                                 a->fromX, a->fromY,      a->toX,   a->toY,    0,  a->duration};
    StartWorldMapUnitPointMove(AutoMuContainer(), &move);
  }
}

void AutoMuWaitMove(Proc* proc) {
  // A slot that lost its sprite counts as not moving, so removing the unit cannot leave this wait
  // hanging.
  if (!IsWorldMapUnitMoving(AutoMuContainer(), AutoMuOf(proc)->slot)) ProcStopRoutine(proc);
}

// Only fades the unit; AutoMuOnEnd does the hiding once the script has waited for the fade.
void AutoMuFadeOut(Proc* proc) {
  const AutoMuState* a = AutoMuOf(proc);
  if (a->options & kGmapAutoMuFadeOutAndHide)
    FadeOutWorldMapUnit(AutoMuContainer(), a->slot, kAutoMuFadeFrames);
}

// Ending the walk early (an event skip) leaves the unit where the walk would
// have: on the target point, or standing on the destination node, also when
// the walk had not begun.
void AutoMuOnEnd(Proc* proc) {
  // This also runs after a walk that ended normally, where it repeats a position already reached.
  const AutoMuState* a = AutoMuOf(proc);
  Proc* container = AutoMuContainer();
  // The mover is stopped before the unit is placed; a walk still running would move the sprite
  // away again on its next step.
  if (IsWorldMapUnitMoving(container, a->slot)) FinishWorldMapUnitMoves(container, a->slot);
  EndGmapUnitFade();
  if (a->mode == kAutoMuPoint) {
    SetWorldMapUnitPosition(container, a->slot, a->toX, a->toY);
  } else {
    // The record is written here too, since a walk cut off before it began never reached
    // ArriveAtNode.
    State().units[a->slot].node = static_cast<uint8_t>(a->toNode);
    PlaceWorldMapUnitAtNode(container, a->slot, a->toNode & 0xFF);
  }
  if (a->options & kGmapAutoMuFadeOutAndHide) HideWorldMapUnit(a->slot);
}

// Only the upper bound is tested: the caller passes an unsigned byte, which cannot be negative.
bool ValidAutoMuSlot(int slot) {
  if (slot < kWorldMapMoverCount) return true;
  static bool logged;
  LogOnce(&logged, "a scripted walk for slot", slot);
  return false;
}

AutoMuState AutoMuStateOf(uint8_t mode, int options, uint8_t slot, uint8_t hurry, int16_t delay,
                          int16_t duration) {
  AutoMuState state{};
  state.mode = mode;
  state.options = static_cast<uint8_t>(options);
  state.slot = slot;
  state.hurry = hurry;
  state.delay = delay;
  state.duration = duration;
  return state;
}

Proc* StartAutoMu(const AutoMuState& state, Proc* parent) {
  if (!ValidAutoMuSlot(state.slot)) return nullptr;
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapAutoMuScript, parent);
  // The state is copied after the spawn, so the script yields once before AutoMuWaitDelay reads
  // it. Without that yield the first routine could see a user area not yet filled.
  if (proc) *AutoMuOf(proc) = state;
  return proc;
}

}  // namespace

constexpr ProcCommand kGmapMuScript[] = {
    ProcCmdName("Gmap MU"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(ContainerOnEnd),
    ProcCmdCall(CreateWorldMapUnitMovers),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// A mover rests in the halt under the idle label. The start functions jump to one of the other
// labels, and both branches come back to idle, so a mover is used again for walk after walk.
constexpr ProcCommand kGmapMuPrimScript[] = {
    ProcCmdName("Gmap MU prim"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdLabel(kIdleLabel),
    ProcCmdHalt(),
    ProcCmdLabel(kRouteLabel),
    ProcCmdCall(BeginRouteMove),
    ProcCmdSetRoutine(StepRouteMove),
    ProcCmdGoto(kIdleLabel),
    ProcCmdLabel(kPointLabel),
    ProcCmdCall(BeginPointMove),
    ProcCmdSetRoutine(StepPointMove),
    ProcCmdGoto(kIdleLabel),
    ProcCmdEnd(),
};

// The end handler is set before the first yield, so ending the process during its delay still puts
// the unit at its destination.
constexpr ProcCommand kGmapAutoMuScript[] = {
    ProcCmdName("Gmap Auto Mu"),        ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdSetOnEnd(AutoMuOnEnd),       ProcCmdYield(),
    ProcCmdSetRoutine(AutoMuWaitDelay), ProcCmdCall(AutoMuFadeIn),
    ProcCmdSetRoutine(AutoMuWaitFade),  ProcCmdCall(AutoMuStartMove),
    ProcCmdSetRoutine(AutoMuWaitMove),  ProcCmdCall(AutoMuFadeOut),
    ProcCmdSetRoutine(AutoMuWaitFade),  ProcCmdEnd(),
};

// --- Container ------------------------------------------------------------------

Proc* StartGmapMu(Proc* main) { return ProcSpawn(kGmapMuScript, main); }

void CreateWorldMapUnitMovers(Proc* container) {
  WorldMapMuContainer* c = ContainerOf(container);
  for (Proc*& mover : c->movers) {
    // The movers are spawned under the container's parent and not under the container. They do not
    // end as its children, which is why ContainerOnEnd terminates them by hand.
    mover = ProcSpawn(kGmapMuPrimScript, container->parent);
    WorldMapUnitMover* m = MoverOf(mover);
    *m = WorldMapUnitMover{};
    m->slot = kMoverNoSlot;
    // A sprite of -1 is the mark of an empty slot that the slot functions test.
    m->sprite = -1;
    m->startAnimation = -1;
    m->endAnimation = -1;
  }
}

Proc* FindWorldMapUnitsProc() { return ProcFindByScript(kGmapMuScript); }

WorldMapUnitMover* WorldMapUnitMoverOf(Proc* container, int slot) {
  Proc* mover = MoverProc(container, slot);
  return mover ? MoverOf(mover) : nullptr;
}

// The one unit-sprite container that runs: the main process keeps it, and
// only one world map runs at a time.
Proc* WorldMapMoverSprites(Proc*) { return FindGmapUnitContainer(); }

// --- Slot operations ----------------------------------------------------------

void PlaceWorldMapUnit(Proc* container, int slot, bool byClass, int id, int paletteType, int node) {
  // MoverProc is used because filling an empty slot is normal here; UnitMover would refuse it.
  Proc* mover = MoverProc(container, slot);
  if (!mover) {
    static bool logged;
    LogOnce(&logged, "placing a unit in slot", slot);
    return;
  }
  const WorldMapNodeDef* def = NodeOrLog(node);
  if (!def) return;
  int classId = id;
  if (!byClass) {
    const CharacterSheet* character = CharacterSheetOf(id);
    if (!character) {
      static bool logged;
      LogOnce(&logged, "placing character", id);
      return;
    }
    // A character is shown in the class of the first unit in slots 1 to 191 that carries its
    // number, so a changed class shows on the map. When no such unit exists the class on the
    // character's sheet is used.
    classId = 0;
    for (int unitSlot = 1; unitSlot <= kLastSearchedUnitSlot && !classId; ++unitSlot) {
      const MapUnit* unit = UnitInUse(unitSlot);
      if (unit && UnitCharacterNumber(unit) == id) classId = UnitClassNumber(unit);
    }
    if (!classId) classId = character->defaultClass;
  }
  // Every check that can refuse comes before the first change, so a refused placement leaves the
  // old unit and its record in place.
  if (classId < kWorldMapFirstSpriteClass || classId > kWorldMapLastSpriteClass) {
    static bool logged;
    LogOnce(&logged, "placing class", classId);
    return;
  }
  WorldMapUnitMover* m = MoverOf(mover);
  WorldMapUnitSlot& record = State().units[slot];
  Proc* sprites = SpritesOf(mover);
  // Replacing a unit also clears its shown flag, so the caller has to show the slot again
  // afterwards.
  if (m->sprite >= 0) {
    GmapUnitRemove(sprites, m->sprite);
    m->sprite = -1;
    record.id = 0;
    record.flags &= static_cast<uint8_t>(~kWorldMapUnitShown);
  }
  m->slot = static_cast<int8_t>(slot);
  // When no sprite can be made, the record below is still written. The slot then counts as empty
  // for moves and showing, though the state remembers its unit.
  const int sprite = GmapUnitCreate(sprites, classId, 0);
  m->sprite = static_cast<int8_t>(sprite >= 0 ? sprite : -1);
  if (sprite >= 0) {
    GmapUnitSetPosition(sprites, sprite, def->x, def->y + kWorldMapUnitYOffset);
    GmapUnitSetAnim(sprites, sprite, kGmapUnitStanding);
    GmapUnitRefreshGfx(sprites, sprite);
  }
  record.id = static_cast<int16_t>(id);
  record.flags = static_cast<uint8_t>(byClass ? record.flags | kWorldMapUnitClassId
                                              : record.flags & ~kWorldMapUnitClassId);
  record.node = static_cast<uint8_t>(node);
  // Events give their halfword arguments unsigned: 0xFFFF asks for the default.
  const int type = static_cast<int16_t>(paletteType);
  if (sprite >= 0)
    GmapUnitSetPaletteType(sprites, sprite, type < 0 ? DefaultWorldMapSlotPaletteType(slot) : type);
  m->historyLength = 0;
  m->mode = kMoverIdle;
  // Following the camera ends with a new placement, so it has to be switched on after this call.
  m->flags &= static_cast<uint8_t>(~(kMoverMoving | kMoverHurry | kMoverCameraFollows));
  if (sprite >= 0) GmapUnitSetLayer(sprites, sprite, slot == 0 ? kLeadLayer : kOtherLayer);
}

void PlaceWorldMapUnitByClass(Proc* container, int slot, int classId, int paletteType, int node) {
  PlaceWorldMapUnit(container, slot, true, classId, paletteType, node);
}

void PlaceWorldMapUnitByCharacter(Proc* container, int slot, int character, int paletteType, int node) {
  PlaceWorldMapUnit(container, slot, false, character, paletteType, node);
}

// An empty slot is left alone without a report. An id of 0 marks the record as empty, which
// PlaceTimeMonsters relies on.
void RemoveWorldMapUnitSlot(Proc* container, int slot) {
  Proc* mover = MoverProc(container, slot);
  if (!mover || MoverOf(mover)->sprite < 0) return;
  WorldMapUnitMover* m = MoverOf(mover);
  GmapUnitRemove(SpritesOf(mover), m->sprite);
  m->slot = kMoverNoSlot;
  m->sprite = -1;
  State().units[slot].id = 0;
  SetSlotVisible(slot, false);
}

// Sprite and record are switched together; a negative slot applies this to each slot that holds a
// sprite.
void ShowWorldMapUnitSlot(Proc* container, int slot) {
  ForSlots(container, slot, [](Proc* mover, int s) {
    GmapUnitSetVisible(SpritesOf(mover), MoverOf(mover)->sprite, true);
    SetSlotVisible(s, true);
  });
}

void HideWorldMapUnitSlot(Proc* container, int slot) {
  ForSlots(container, slot, [](Proc* mover, int s) {
    GmapUnitSetVisible(SpritesOf(mover), MoverOf(mover)->sprite, false);
    SetSlotVisible(s, false);
  });
}

// Takes a world point and adds the sprite offset. The last position moves along and the history is
// emptied, so this jump is not taken for a step that turns the unit or sounds a footstep.
void SetWorldMapUnitPosition(Proc* container, int slot, int x, int y) {
  Proc* mover = UnitMover(container, slot);
  if (!mover) return;
  WorldMapUnitMover* m = MoverOf(mover);
  SetSpritePosition(mover, x, y + kWorldMapUnitYOffset);
  m->lastX = static_cast<int16_t>(x);
  m->lastY = static_cast<int16_t>(y + kWorldMapUnitYOffset);
  m->historyLength = 0;
}

void PlaceWorldMapUnitAtNode(Proc* container, int slot, int node) {
  const WorldMapNodeDef* def = NodeOrLog(node);
  if (def) SetWorldMapUnitPosition(container, slot, def->x, def->y);
}

// Both results are set before the slot is looked up, so the caller has defined values even for an
// empty slot.
void GetWorldMapUnitSpritePosition(Proc* container, int slot, int* x, int* y) {
  *x = 0;
  *y = 0;
  if (Proc* mover = UnitMover(container, slot))
    GmapUnitGetPosition(SpritesOf(mover), MoverOf(mover)->sprite, x, y);
}

void GetWorldMapUnitPosition(Proc* container, int slot, int* x, int* y) {
  // The counterpart of SetWorldMapUnitPosition: a point read here and written back leaves the unit
  // in place. For an empty slot x is 0 and y is minus the offset.
  GetWorldMapUnitSpritePosition(container, slot, x, y);
  *y -= kWorldMapUnitYOffset;
}

// The moving flag stays set, so code waiting for the walk to end goes on waiting through the
// pause.
void PauseWorldMapUnit(Proc* container, int slot) {
  if (Proc* mover = UnitMover(container, slot)) MoverOf(mover)->flags |= kMoverPaused;
}

void ResumeWorldMapUnit(Proc* container, int slot) {
  if (Proc* mover = UnitMover(container, slot)) MoverOf(mover)->flags &= static_cast<uint8_t>(~kMoverPaused);
}

void SetWorldMapUnitTranslucent(Proc* container, int slot, bool on) {
  if (Proc* mover = UnitMover(container, slot))
    GmapUnitSetTranslucent(SpritesOf(mover), MoverOf(mover)->sprite, on);
}

// The camera does not jump at this call; it is centred at the next step that moves the sprite or
// when the walk ends.
void SetWorldMapUnitCameraFollow(Proc* container, int slot, bool on) {
  Proc* mover = UnitMover(container, slot);
  if (!mover) return;
  WorldMapUnitMover* m = MoverOf(mover);
  m->flags = static_cast<uint8_t>(on ? m->flags | kMoverCameraFollows : m->flags & ~kMoverCameraFollows);
}

// Unlike most slot functions it accepts an empty slot silently and answers false, so it can be
// polled. A negative slot asks whether anything moves.
bool IsWorldMapUnitMoving(Proc* container, int slot) {
  if (slot >= 0) {
    Proc* mover = MoverProc(container, slot);
    return mover && MoverOf(mover)->sprite >= 0 && (MoverOf(mover)->flags & kMoverMoving);
  }
  for (int s = 0; s < kWorldMapMoverCount; ++s) {
    if (IsWorldMapUnitMoving(container, s)) return true;
  }
  return false;
}

// Brings a walk to its end at once. The unit is left standing, whatever end animation the move
// named, and a mover that is not walking is left untouched.
void FinishWorldMapUnitMove(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  if (!(m->flags & kMoverMoving)) return;
  Proc* sprites = SpritesOf(mover);
  if (m->mode == kMoverPoint) {
    SetSpritePosition(mover, m->toX, m->toY + kWorldMapUnitYOffset);
    GmapUnitSetAnim(sprites, m->sprite, kGmapUnitStanding);
  } else if (m->mode == kMoverRoute) {
    ArriveAtNode(mover);
    GmapUnitSetAnim(sprites, m->sprite, kGmapUnitStanding);
  }
  const GmapUnitSprite* sprite = SpriteOf(mover);
  if ((m->flags & kMoverCameraFollows) && sprite) CenterCameraOnSprite(sprite);
  m->flags &= static_cast<uint8_t>(~kMoverMoving);
  // The jump to the idle label takes the script out of its step routine, so the finished walk does
  // not go on next frame.
  ProcGotoLabel(mover, kIdleLabel);
}

void FinishWorldMapUnitMoves(Proc* container, int slot) {
  if (slot >= 0) {
    if (Proc* mover = MoverProc(container, slot)) FinishWorldMapUnitMove(mover);
    return;
  }
  for (int s = 0; s < kWorldMapMoverCount; ++s) {
    if (Proc* mover = MoverProc(container, s)) FinishWorldMapUnitMove(mover);
  }
}

void FadeInWorldMapUnit(Proc* container, int slot, int frames) {
  if (Proc* mover = UnitMover(container, slot)) FadeInGmapUnit(MoverOf(mover)->sprite, frames, nullptr);
}

void FadeOutWorldMapUnit(Proc* container, int slot, int frames) {
  if (Proc* mover = UnitMover(container, slot)) FadeOutGmapUnit(MoverOf(mover)->sprite, frames, nullptr);
}

bool IsWorldMapUnitFading() { return FindGmapUnitFade() != nullptr; }

void SetWorldMapUnitBlink(Proc* container, int slot) {
  if (Proc* mover = UnitMover(container, slot))
    GmapUnitSetBlink(SpritesOf(mover), MoverOf(mover)->sprite, true);
}

void ClearWorldMapUnitBlink(Proc* container, int slot) {
  if (Proc* mover = UnitMover(container, slot))
    GmapUnitSetBlink(SpritesOf(mover), MoverOf(mover)->sprite, false);
}

void StartWorldMapUnitRouteMove(Proc* container, const WorldMapRouteMove* move) {
  Proc* mover = UnitMover(container, move->slot);
  if (!mover) return;
  WorldMapUnitMover* m = MoverOf(mover);
  m->fromNode = static_cast<int8_t>(move->fromNode);
  m->toNode = static_cast<int8_t>(move->toNode);
  // A negative duration is a multiple of the default time. Over 100 pixels the default is 80
  // frames, so -1 gives 80 and -2 gives 160. The length is the straight line between the nodes,
  // not the path along the bends.
  if (move->duration < 0) {
    const WorldMapNodeDef* from = GetWorldMapNodeDef(move->fromNode);
    const WorldMapNodeDef* to = GetWorldMapNodeDef(move->toNode);
    const int length =
        from && to ? WorldPointDistance(from->x, from->y, to->x, to->y, kDistanceShift) / kDefaultSpeedDivisor
                   : 0;
    m->total = length * -move->duration;
  } else {
    m->total = move->duration;
  }
  StartMove(m, move->hurry, move->footsteps, move->delay, move->startAnimation, move->endAnimation);
  m->mode = kMoverRoute;
  // The jump comes last because the begin step at the label reads the nodes, total and flags set
  // above.
  ProcGotoLabel(mover, kRouteLabel);
}

void StartWorldMapUnitPointMove(Proc* container, const WorldMapPointMove* move) {
  Proc* mover = UnitMover(container, move->slot);
  if (!mover) return;
  WorldMapUnitMover* m = MoverOf(mover);
  m->fromX = move->fromX;
  m->fromY = move->fromY;
  m->toX = move->toX;
  m->toY = move->toY;
  // A negative duration is kept as it is; BeginPointMove replaces it with the default pace.
  m->total = move->duration;
  m->curvePower = move->curvePower;
  StartMove(m, move->hurry, move->footsteps, move->delay, move->startAnimation, move->endAnimation);
  m->mode = kMoverPoint;
  ProcGotoLabel(mover, kPointLabel);
}

// --- Wrappers ---------------------------------------------------------------------

void ShowWorldMapUnitAtNode(int slot, int classId, int paletteType, int node) {
  PlaceWorldMapUnitByClass(FindWorldMapUnitsProc(), slot, classId, paletteType, node);
}

// Takes a character's number where the plain form takes a class; the class is then looked up by
// PlaceWorldMapUnit.
void ShowWorldMapUnitAtNodeAlt(int slot, int character, int paletteType, int node) {
  PlaceWorldMapUnitByCharacter(FindWorldMapUnitsProc(), slot, character, paletteType, node);
}

void RemoveWorldMapUnit(int slot) { RemoveWorldMapUnitSlot(FindWorldMapUnitsProc(), slot); }
void ShowWorldMapUnit(int slot) { ShowWorldMapUnitSlot(FindWorldMapUnitsProc(), slot); }
void HideWorldMapUnit(int slot) { HideWorldMapUnitSlot(FindWorldMapUnitsProc(), slot); }

void RefreshWorldMapUnit(int slot) {
  Proc* container = FindWorldMapUnitsProc();
  // A negative slot is passed to the sprite container as -1 instead of going through the slots.
  if (slot < 0) {
    GmapUnitRefreshGfx(FindGmapUnitContainer(), -1);
    return;
  }
  if (Proc* mover = UnitMover(container, slot)) GmapUnitRefreshGfx(SpritesOf(mover), MoverOf(mover)->sprite);
}

// --- Curves, direction and footsteps ------------------------------------------

uint16_t WorldPointDistance(int x1, int y1, int x2, int y2, int shift) {
  // The shift scales the square, so the result grows by the root of that factor: shift 4 gives
  // quarter pixels and shift 8 sixteenths. For 30 by 40 at shift 4, 2500 becomes 40000 and the
  // root is 200, or 50 * 4. At shift 8 the square must stay below 2 to the 24th, or it no longer
  // fits 32 bits.
  const int32_t dx = x2 - x1;
  const int32_t dy = y2 - y1;
  const uint32_t squared = static_cast<uint32_t>(dx * dx + dy * dy) << shift;
  return static_cast<uint16_t>(BiosSquareRoot(squared));
}

int RouteKeyframes(int from, int to, int total, int shift, int16_t times[kWorldMapMaxRouteKeys],
                   int32_t points[kWorldMapMaxRouteKeys * 2]) {
  const WorldMapRouteDef* route = nullptr;
  bool reversed = false;
  // A route is stored once and serves both directions; a match with the ends swapped is walked
  // backwards.
  for (int r = 0; r < kWorldMapRouteCount && !route; ++r) {
    const WorldMapRouteDef& def = kWorldMapRouteTable[r];
    if (def.nodeA == from && def.nodeB == to) {
      route = &def;
    } else if (def.nodeA == to && def.nodeB == from) {
      route = &def;
      reversed = true;
    }
  }
  if (!route) return 0;
  const WorldMapNodeDef& start = kWorldMapNodeTable[reversed ? route->nodeB : route->nodeA];
  const WorldMapNodeDef& end = kWorldMapNodeTable[reversed ? route->nodeA : route->nodeB];
  int bends = 0;
  // Stops two short of the maximum to leave room for the start and end keys.
  while (route->bends && route->bends[bends].position != kWorldMapRoutePointEnd &&
         bends < kWorldMapMaxRouteKeys - 2)
    ++bends;
  auto key = [&](int k, int32_t time, int x, int y) {
    times[k] = static_cast<int16_t>(time);
    points[2 * k] = x << shift;
    points[2 * k + 1] = y << shift;
  };
  key(0, 0, start.x, start.y);
  for (int k = 0; k < bends; ++k) {
    // Walked backwards, the bends come in reverse order with mirrored positions, which keeps the
    // key times rising. A bend a quarter of the way along lies at three quarters in reverse: with
    // a total of 80 its time is 60 instead of 20.
    const WorldMapRoutePoint& bend = route->bends[reversed ? bends - 1 - k : k];
    const int32_t along = reversed ? kWorldMapRouteLength - bend.position : bend.position;
    key(k + 1, total * along / kWorldMapRouteLength, bend.x, bend.y);
  }
  key(bends + 1, total, end.x, end.y);
  // A route without bends still gives two keys, so 0 can only mean that the nodes are not joined.
  return bends + 2;
}

// A full turn is 0x10000, with 0x4000 pointing down the screen and 0xC000 up. Up covers 0xB300 to
// 0xCCFF and down 0x3300 to 0x4CFF, about 18 degrees to either side; the unsigned wrap turns each
// range into one comparison. What remains is split into left and right, so diagonal walks face
// sideways.
int WorldMapDirectionOfAngle(uint16_t angle) {
  if (static_cast<uint16_t>(angle + 0x4D00) < 0x1A00) return kWorldMapWalkUp;
  if (static_cast<uint16_t>(angle - 0x4D00) > 0xE5FF) return kWorldMapWalkDown;
  if (!(static_cast<uint16_t>(angle - 0x4000) & 0x8000)) return kWorldMapWalkLeft;
  return kWorldMapWalkRight;
}

const WorldMapFootstepPattern* WorldMapFootstepPatternOfClass(int classId) {
  enum { A, B, C, D, E, F };
  const ClassSheet* sheet = ClassSheetOf(classId);
  int pattern = A;
  // A class without a sheet is treated as unmounted. The mounted ability is tested first, so the
  // number ranges of one branch do not apply to the other.
  if (!sheet || !(sheet->abilities & kAbilityMounted)) {
    if ((classId >= 9 && classId <= 12) || classId == 59 || classId == 60 || classId == 101 ||
        (classId >= 103 && classId <= 105)) {
      pattern = B;
    } else if (classId == kSeaClass) {
      pattern = C;
    }
  } else if (classId >= 31 && classId <= 36) {
    pattern = D;
  } else if (classId == 72 || classId == 73) {
    pattern = E;
  } else {
    pattern = F;
  }
  return &kWorldMapFootstepPatterns[pattern];
}

void PlayWorldMapFootstep(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  // The class shown counts, not the unit's own, so a unit on a sea route sounds like the sea
  // class.
  const WorldMapFootstepPattern* pattern =
      WorldMapFootstepPatternOfClass(GmapUnitGetShownClass(SpritesOf(mover), m->sprite));
  const int sound = pattern->sounds[m->footstepCounter % pattern->length];
  ++m->footstepCounter;
  // An entry of 0 is a silent beat, but the counter has already moved on, which keeps the rhythm.
  if (sound) QueueMoveStepSound(sound, pattern->offset, kFootstepPan);
}

void StepWorldMapUnits(Proc* mover) {
  WorldMapUnitMover* m = MoverOf(mover);
  GmapUnitSprite* sprite = SpriteOf(mover);
  if (!sprite) return;
  const int dx = sprite->x - m->lastX;
  const int dy = sprite->y - m->lastY;
  // A frame without movement is dropped entirely: it makes no footstep and does not dilute the
  // direction history.
  if (dx == 0 && dy == 0) return;
  // The history holds the last three movements; the oldest gives way to the new one.
  if (m->historyLength == 3) {
    for (int i = 0; i < 2; ++i) {
      m->history[i][0] = m->history[i + 1][0];
      m->history[i][1] = m->history[i + 1][1];
    }
    m->historyLength = 2;
  }
  m->history[m->historyLength][0] = static_cast<int8_t>(dx);
  m->history[m->historyLength][1] = static_cast<int8_t>(dy);
  ++m->historyLength;
  if (m->flags & kMoverFootsteps) {
    PlayWorldMapFootstep(mover);
    // A second beat while A is held keeps the footsteps closer to the faster walk.
    if ((m->flags & kMoverHurry) && HoldingA()) PlayWorldMapFootstep(mover);
  }
  int sumX = 0;
  int sumY = 0;
  bool longEnough = false;
  // Adds up movements from the oldest until they reach 2.25 pixels, since the angle of a one-pixel
  // step is too coarse. Three steps of one pixel to the right measure 16, 32 and 48 against 36, so
  // the third decides. If the sum stays short, the unit keeps its facing.
  for (int i = 0; i < m->historyLength && !longEnough; ++i) {
    sumX += m->history[i][0];
    sumY += m->history[i][1];
    longEnough = WorldPointDistance(0, 0, sumX, sumY, kDirectionShift) >= kDirectionMinLength;
  }
  if (longEnough && (m->flags & kMoverTurns)) {
    const int direction = WorldMapDirectionOfAngle(BiosArcTan2(sumX, sumY));
    Proc* sprites = SpritesOf(mover);
    // The animation is set only when the facing changes, and its graphics are refreshed along with
    // it.
    if (direction != sprite->animation) {
      GmapUnitSetAnim(sprites, m->sprite, direction);
      GmapUnitRefreshGfx(sprites, m->sprite);
    }
  }
  if (m->flags & kMoverCameraFollows) CenterCameraOnSprite(sprite);
  // These must be updated after the differences above were taken; the next step is measured from
  // here.
  m->lastX = sprite->x;
  m->lastY = sprite->y;
}

// --- Gmap Auto Mu -------------------------------------------------------------------

Proc* StartGmapAutoMuAlongRoute(const GmapAutoMuRouteRequest* request, int options, Proc* parent) {
  AutoMuState state =
      AutoMuStateOf(kAutoMuRoute, options, request->slot, request->hurry, request->delay, request->duration);
  // Only the low byte of each node number is kept.
  state.fromNode = static_cast<int16_t>(request->fromNode & 0xFF);
  state.toNode = static_cast<int16_t>(request->toNode & 0xFF);
  return StartAutoMu(state, parent);
}

Proc* StartGmapAutoMuToPoint(const GmapAutoMuPointRequest* request, int options, Proc* parent) {
  AutoMuState state =
      AutoMuStateOf(kAutoMuPoint, options, request->slot, request->hurry, request->delay, request->duration);
  state.curvePower = request->curvePower;
  state.fromX = request->fromX;
  state.fromY = request->fromY;
  state.toX = request->toX;
  state.toY = request->toY;
  return StartAutoMu(state, parent);
}

// A negative slot ends every scripted walk, while a given slot ends the first one found for it.
// Each end goes through AutoMuOnEnd, so the units land at their destinations instead of stopping
// midway.
void EndGmapAutoMu(int slot) {
  for (Proc* proc = ProcFindByScript(kGmapAutoMuScript); proc;
       proc = ProcFindNextByScript(kGmapAutoMuScript, proc)) {
    if (slot >= 0 && AutoMuOf(proc)->slot != slot) continue;
    ProcTerminate(proc);
    if (slot >= 0) return;
  }
}

// Stays true through the delay and the fades, when IsWorldMapUnitMoving is still or already false.
bool IsGmapAutoMuActive(int slot) {
  for (Proc* proc = ProcFindByScript(kGmapAutoMuScript); proc;
       proc = ProcFindNextByScript(kGmapAutoMuScript, proc)) {
    if (slot < 0 || AutoMuOf(proc)->slot == slot) return true;
  }
  return false;
}
