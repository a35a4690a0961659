/*
 * Plays what befalls units when their side's phase starts: statuses wearing off, healing terrain,
 * poison, the transformation tile and timed traps. Each of the five list scripts walks the shared
 * target candidate list with an index kept in its proc: take a candidate, scroll to it, show the
 * effect, apply it, go on. Showing and applying are separate steps so that a unit that is fallen
 * or hidden by fog can jump straight to the apply step and still be changed. Three scripts build
 * their list first; status expiry and timed traps walk the list as it stands when they start. The
 * cure glow is a script of its own, whose four children share one unit.
 */
#include "rules/phase_start_effects.h"

#include <cstring>

#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_player.h"
#include "engine/ui/window.h"
#include "events/event_triggers.h"
#include "mapplay/anims/trap_damage_anims.h"
#include "mapplay/anims/trap_map_effects.h"
#include "mapplay/menus/target_candidates.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/play_records.h"
#include "rules/traps.h"
#include "rules/unit_actions.h"
#include "rules/unit_table.h"

namespace {

// Stands in a candidate's extra value in place of a heal amount, so a real heal must stay below
// 255.
constexpr int kCure = 255;
constexpr int kHealItem = 108;
constexpr int kRecoverySound = 170;
constexpr uint32_t kUnitsNotListed = 0x1002C;  // dead, undeployed, carried, gone
constexpr uint32_t kUnitMayActAgain = 0x442;
constexpr int kStatusTransformed = 10;
constexpr int kTransformedClass = 52;
// Used both for the display and for the listed damage that DamageApply takes off; the two must
// agree or the HP shown would differ from the HP lost.
constexpr int kTransformDamage = 5;
constexpr int kPoisonDefeatCause = 4;
// Timed damage up to and including this value also poisons and gets the plain display; 6 and more
// gets the critical display and no poison.
constexpr int kTimedTrapPoisonLimit = 5;
constexpr int kEffectTileFlash = 4;
constexpr int kEffectMapChange = 6;
constexpr int kEffectColumn = 7;
// Markers 100 to 103 index kAtUnitMarkerTypes, so 100 picks type 3 and 103 picks type 1.
constexpr int kEffectAtUnitFirst = 100;
constexpr int kAtUnitMarkerTypes[] = {3, 2, 0, 1};

// The list scripts share these three labels, which lets them share StartList, TakeCandidate and
// the apply steps too.
constexpr int kLabelTake = 0;
constexpr int kLabelApply = 1;
constexpr int kStatusLabelEnd = 2;

// Kept in the user area of each list proc. Only the index is used by all the list scripts; the
// status serves the expiry steps.
struct PhaseListState {
  int16_t index;
  int16_t status;  // the status the expiry step cleared
};

PhaseListState* State(Proc* proc) { return ProcUserArea<PhaseListState>(proc); }
const TargetCandidate* Candidate(Proc* proc) { return GetTargetCandidate(State(proc)->index); }
MapUnit* CandidateUnit(Proc* proc) { return UnitBySlot(Candidate(proc)->unitId); }

// The side whose phase starts: its ids phase + 1 .. phase + 63.
template <typename F>
void ForEachListedUnit(F f) {
  const int phase = gPlayState.phase;
  for (int id = phase + 1; id < phase + 0x40; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (unit && unit->character && !(unit->state & kUnitsNotListed)) f(unit);
  }
}

// An empty list leaves for the end label at once, so no step asks for candidate 0 of nothing.
void StartList(Proc* proc) {
  State(proc)->index = 0;
  if (CountTargetCandidates() == 0) ProcGotoLabel(proc, kStatusLabelEnd);
}

bool IsShown(const MapUnit* unit) {
  if (unit->hp <= 0) return false;
  // The fog grid counts only while fog is on for the chapter; a cell of 0 is then unseen. The grid
  // is indexed by row first, y before x.
  return !(gPlayState.fogVision != 0 && gBattleMapGrids.FogMap[unit->y][unit->x] == 0);
}

// Label 0: the next candidate, or the end; hidden and fallen units are
// changed without being shown.
void TakeCandidate(Proc* proc) {
  // Must come before any use of the candidate, since the index is one past the last entry after
  // the final unit.
  if (State(proc)->index >= CountTargetCandidates()) {
    ProcGotoLabel(proc, kStatusLabelEnd);
    return;
  }
  MapUnit* unit = CandidateUnit(proc);
  // Set even for a unit that is not shown, because the apply step can start events for it as well.
  gActionData.subject = Candidate(proc)->unitId;
  if (!unit || !unit->character || !IsShown(unit)) ProcGotoLabel(proc, kLabelApply);
}

void ScrollToCandidate(Proc* proc) {
  const TargetCandidate* candidate = Candidate(proc);
  StartCameraScrollTo(proc, candidate->x, candidate->y);
}

void ShowSpriteAgain(Proc* proc) {
  MoveUnitEndAll();
  // The map unit still has its old HP here, as the apply step comes later, so the battle copy
  // tells whether the unit survives. A fallen one stays hidden.
  if (gBattleActor.unit.hp > 0) ShowUnitSprite(CandidateUnit(proc));
}

void NextCandidate(Proc* proc) { ++State(proc)->index; }

void StartRecovery(Proc* proc, MapUnit* unit) {
  SetActiveUnitPointer(unit);
  StartStatusRecoveryEffect(proc, unit);
  if (!SoundEffectsOff()) StartSong(kRecoverySound);
}

// HP lost to an effect; a unit that falls is removed and throws its
// passenger, and its fall may start the after-action events.
void ApplyDamage(Proc* proc, MapUnit* unit, int damage, bool runEvents) {
  AddUnitHp(unit, -damage);
  // Overkill is raised to 0: 3 HP less 5 damage must not stay at -2, or the test for zero below
  // would miss the fall.
  if (unit->hp < 0) unit->hp = 0;
  if (unit->hp != 0) return;
  // The carrying bit is read and the passenger thrown before KillUnit changes the carrier.
  if (unit->state & kUnitCarrying) StartThrowCarriedUnit(unit, proc);
  KillUnit(unit);
  // Poison and the transformation tile pass true here; timed traps pass false and leave the events
  // alone.
  if (runEvents && MiscEventPending()) RunMiscEvents();
  RefreshUnitSprites();
}

// The damage display of the transformation tile.
void TrapListDamageDisplay(MapUnit* unit, int amount) {
  SetupTrapDamageStrike(unit, amount, kStrikeBattleEnds);
  BeginTrapDamageAnimFromList();
}

// ---- Status expiry ----

constexpr bool IsRecoveryShown(int status) {
  // Kinds not named here, such as 5 or 12, are cleared without the glow.
  return status == 1 || status == 2 || status == 3 || status == 4 || status == 10 || status == 11 ||
         status == 13;
}

void StatusExpiryShow(Proc* proc) {
  MapUnit* unit = CandidateUnit(proc);
  const int status = UnitStatusKind(unit);
  // Kept before the status is cleared, because StatusExpiryApply can no longer read it from the
  // unit and still has to know whether it was stone.
  State(proc)->status = static_cast<int16_t>(status);
  ApplyUnitStatus(unit, 0);
  if (IsRecoveryShown(status)) StartRecovery(proc, unit);
}

void StatusExpiryApply(Proc* proc) {
  MapUnit* unit = CandidateUnit(proc);
  if (unit && unit->character) {
    // A unit that was not shown still holds its status.
    const int status = UnitStatusKind(unit) ? UnitStatusKind(unit) : State(proc)->status;
    // A unit freed from stone gets its action bits cleared so that it can act in this phase, then
    // the maps and sprites are redrawn to match.
    if (status == kStatusStoneA || status == kStatusStoneB) {
      unit->state &= ~kUnitMayActAgain;
      RefreshUnitAndFogMaps();
      RefreshUnitSprites();
    }
    // Repeats the clearing for a shown unit and does the real work for one that skipped
    // StatusExpiryShow.
    ApplyUnitStatus(unit, 0);
  }
  // Without this reset a later candidate that skips the show step and holds no status would
  // inherit this one's, and could be treated as stone.
  State(proc)->status = 0;
  NextCandidate(proc);
}

// ---- Terrain recovery ----

void TerrainRecoveryBuild(Proc* proc) {
  MakeTerrainRecoveryList();
  StartList(proc);
}

// Heals only the battle copy, for the display. The map unit gets the same amount from
// TerrainRecoveryApply, which hidden units reach as well.
void TerrainRecoveryShow(Proc* proc) {
  MapUnit* unit = CandidateUnit(proc);
  const int extra = Candidate(proc)->extra;
  if (extra == kCure) {
    StartRecovery(proc, unit);
    return;
  }
  HideUnitSprite(unit);
  BeginItemEffect(unit, -1);
  gBattleActor.weapon = kHealItem;
  gBattleActor.weaponBefore = kHealItem;
  int hp = gBattleActor.unit.hp + extra;
  // With 18 HP of 20 and a heal of 6, the display stops at 20; the apply step caps in the same
  // way.
  if (hp > gBattleActor.unit.maxHp) hp = gBattleActor.unit.maxHp;
  gBattleActor.unit.hp = static_cast<int8_t>(hp);
  // The cursor may run past the end of the list, so it is wrapped to a valid entry.
  uint32_t& strike = gStrikeList.entries[gStrikeList.cursor % kStrikeListSize];
  // Healing is stored as negative damage: from 18 to 20 HP gives -2, written as 0xFE into the
  // strike's eight damage bits while its other bits stay as they were.
  const int change = gBattleActor.hpBefore - hp;
  strike = (strike & ~(0xFFu << kStrikeDamageShift)) | static_cast<uint32_t>(change & 0xFF)
                                                           << kStrikeDamageShift;
  AppendEndStrike();
  StartBattleDisplay();
}

void TerrainRecoveryApply(Proc* proc) {
  MapUnit* unit = CandidateUnit(proc);
  if (unit && unit->character) {
    const int extra = Candidate(proc)->extra;
    if (extra == kCure) {
      ApplyUnitStatus(unit, 0);
    } else {
      // Worked out anew from the map unit instead of the battle copy, which was not filled for a
      // unit that was not shown.
      int hp = unit->hp + extra;
      if (hp > UnitMaxHp(unit)) hp = UnitMaxHp(unit);
      unit->hp = static_cast<int8_t>(hp);
    }
  }
  NextCandidate(proc);
}

// ---- Poison ----

void PoisonDamageBuild(Proc* proc) {
  MakePoisonDamageList();
  StartList(proc);
}

// Display only; the HP are taken off by DamageApply, with the same amount from the list.
void PoisonDamageShow(Proc* proc) {
  MapUnit* unit = CandidateUnit(proc);
  HideUnitSprite(unit);
  TrapDamageDisplay(unit, Candidate(proc)->extra);
}

// Shared by the poison and transformation scripts. The slot is checked again, since a unit may
// have gone since the list was built.
void DamageApply(Proc* proc) {
  MapUnit* unit = CandidateUnit(proc);
  if (unit && unit->character) ApplyDamage(proc, unit, Candidate(proc)->extra, true);
  NextCandidate(proc);
}

// ---- Transformation tile ----

void TransformTileBuild(Proc* proc) {
  MakeTransformTileList();
  StartList(proc);
}

void TransformTileShow(Proc* proc) {
  MapUnit* unit = CandidateUnit(proc);
  HideUnitSprite(unit);
  // The class changes before the strike is set up, so the damage display already works with the
  // new one. A unit that has the class already goes straight to the damage.
  if (UnitClassNumber(unit) != kTransformedClass) {
    unit->unitClass = ClassSheetOf(kTransformedClass);
    RefreshUnitAndFogMaps();
    RefreshUnitSprites();
    MoveUnitEndAll();
  }
  TrapListDamageDisplay(unit, kTransformDamage);
}

// ---- Timed traps ----

void TimedTrapStart(Proc* proc) { State(proc)->index = 0; }

// Label 0 of the timed traps: markers skip the visibility test and never
// scroll the camera for a map change.
void TimedTrapTake(Proc* proc) {
  if (State(proc)->index >= CountTargetCandidates()) {
    ProcGotoLabel(proc, kStatusLabelEnd);
    return;
  }
  const TargetCandidate* candidate = Candidate(proc);
  // Slot 0 marks an effect without a unit; its extra value is then an effect number, not damage.
  // Returning lets the script go on to TimedTrapShow, which plays it.
  if (candidate->unitId == 0) {
    if (candidate->extra != kEffectMapChange) StartCameraScrollTo(proc, candidate->x, candidate->y);
    return;
  }
  MapUnit* unit = CandidateUnit(proc);
  gActionData.subject = candidate->unitId;
  if (!unit || !unit->character || !IsShown(unit)) {
    ProcGotoLabel(proc, kLabelApply);
    return;
  }
  StartCameraScrollTo(proc, candidate->x, candidate->y);
}

void TimedTrapShow(Proc* proc) {
  const TargetCandidate* candidate = Candidate(proc);
  if (candidate->unitId == 0) {
    const int effect = candidate->extra;
    if (effect == kEffectTileFlash) StartMapEffectVariantA(proc, candidate->x, candidate->y);
    if (effect == kEffectMapChange) StartMapChangeEffect(proc, candidate->x, candidate->y);
    // The column effect takes no row.
    if (effect == kEffectColumn) StartMapEffectTimed(proc, candidate->x);
    if (effect >= kEffectAtUnitFirst && effect < kEffectAtUnitFirst + 4)
      StartMapEffectAtUnit(proc, candidate->x, candidate->y, kAtUnitMarkerTypes[effect - kEffectAtUnitFirst]);
    // A marker has nothing to apply, so it advances the index itself and returns to the take
    // label, passing over TimedTrapApply.
    NextCandidate(proc);
    ProcGotoLabel(proc, kLabelTake);
    return;
  }
  MapUnit* unit = CandidateUnit(proc);
  const int damage = candidate->extra;
  gActionData.targetDetail = static_cast<uint8_t>(damage);
  HideUnitSprite(unit);
  if (damage > kTimedTrapPoisonLimit)
    TrapCriticalDamageDisplay(unit, damage);
  else
    TrapDamageDisplay(unit, damage);
}

void TimedTrapApply(Proc* proc) {
  MapUnit* unit = CandidateUnit(proc);
  const int damage = Candidate(proc)->extra;
  if (unit && unit->character) {
    // Poison is set before the damage, while the unit is certain to be still on the map.
    if (damage <= kTimedTrapPoisonLimit) ApplyUnitStatus(unit, kStatusPoison);
    ApplyDamage(proc, unit, damage, false);
  }
  NextCandidate(proc);
}

// ---- The cure display ----

// The glow's graphics in the user's ROM.
constexpr uint32_t kGlowImage = 0x08A94868;    // compressed tiles
constexpr uint32_t kGlowPalette = 0x08A948F0;  // 16 colours
constexpr uint32_t kGlowTileMap = 0x08A94910;  // a 2 x 4 tile block
// The image must end before the sprite tiles begin; the capacity below is the room between the
// two.
constexpr uint32_t kGlowImageVram = kVramBase + 0x5000;
constexpr uint32_t kGlowImageCapacity = kObjVramBase - kGlowImageVram;  // the BG tile area left
constexpr int kGlowBgPalette = 3;
// Seven blocks of four rows fill 28 tile rows.
constexpr int kGlowBlocks = 7;  // stacked into a column the clock scrolls through
constexpr int kGlowBlockRows = 4;
constexpr int kGlowSpritePalette = 2;  // palette row 18
constexpr int kGlowSpriteColor = 15;
// The sprite is drawn for 65 frames, while the blend and the palette each run for 64. The parent
// script sleeps 66, so a change to any of these lengths must keep the sleep at least as long.
constexpr int kGlowSpriteFrames = 65;
constexpr int kGlowRampFrames = 16;
constexpr int kGlowHoldFrames = 32;
constexpr int kGlowGreyFrames = 32;
// Adds one to each of the three 5-bit colour channels, so a multiple from 0 to 31 is a grey from
// black to white (31 gives 0x7FFF).
constexpr uint16_t kGreyStep = 0x0421;
constexpr int kBlendFullWeight = 16;
constexpr int kGlowLayer = 4;

// The parent proc uses the unit, its children the frame; the children reach the unit through
// GlowUnit.
struct GlowState {
  MapUnit* unit;
  int16_t frame;
};

// The unit of the display being started; the script's first step keeps it
// before the children start and ask for it.
MapUnit* gGlowStartingUnit;

GlowState* Glow(Proc* proc) { return ProcUserArea<GlowState>(proc); }
void GlowStart(Proc* proc) { Glow(proc)->unit = gGlowStartingUnit; }
// The children share the unit their parent was started for.
MapUnit* GlowUnit(Proc* child) { return Glow(child->parent)->unit; }

// Map tiles are 16 pixels wide: tile 5 with the camera at 32 lies at screen x 48.
int TileScreenX(const MapUnit* unit) { return unit->x * 16 - gMapScreenState.cameraX; }
int TileScreenY(const MapUnit* unit) { return unit->y * 16 - gMapScreenState.cameraY; }

void ScrollGlowImage(Proc* proc) {
  // A background offset moves the picture the other way, so the negated x puts the column over the
  // unit, even if the camera moves. The low byte of the clock runs from 0 to 255 and starts over,
  // which keeps the column rolling.
  SetBgScroll(0, -TileScreenX(GlowUnit(proc)), static_cast<int>(ReadPlayFrameCounter() & 0xFF));
}

// The image, its colours and the column of blocks on BG0. Data that does
// not lie in the ROM (or would overrun video RAM) is left out.
void LoadGlowGraphics(Proc* proc) {
  // The header has to be readable before the unpacked size can be taken from it and compared with
  // the room left.
  if (IsRomRange(kGlowImage, 4)) {
    const void* image = ConsoleAddress<const uint8_t>(kGlowImage);
    if (CompressedDataSize(image) <= kGlowImageCapacity)
      Decompress(image, ConsoleAddress<void>(kGlowImageVram));
    else
      LogWarning("cure glow: image at 0x%08X does not fit, not loaded", kGlowImage);
  }
  if (IsRomRange(kGlowPalette, 2 * kColorsPerPalette))
    LoadPaletteData(ConsoleAddress<const uint8_t>(kGlowPalette), kGlowBgPalette * 2 * kColorsPerPalette,
                    2 * kColorsPerPalette);
  if (IsRomRange(kGlowTileMap, 2)) {
    const uint8_t* block = ConsoleAddress<const uint8_t>(kGlowTileMap);
    // The block starts with its width and height, each less one, then two bytes for each cell: 2 x
    // 4 tiles give 2 + 2 * 2 * 4 = 18 bytes. The first range check covers just these two header
    // bytes, the second the whole block.
    const uint32_t size = 2 + 2u * (block[0] + 1u) * (block[1] + 1u);
    if (IsRomRange(kGlowTileMap, size)) {
      // Added to each map entry: the tile number at which the image was loaded, and the palette
      // number from bit 12 up.
      const int added =
          BgTileIndexOfAddress(0, static_cast<int>(kGlowImageVram - kVramBase)) + (kGlowBgPalette << 12);
      for (int n = 0; n < kGlowBlocks; ++n)
        StampTilemapBlock(BgMapBuffer(0), block, 0, n * kGlowBlockRows, added);
    }
  }
  RequestBgMapUpload(1);
  // Places the column at once, so that it does not appear at an old scroll position before the
  // routine first runs.
  ScrollGlowImage(proc);
}

void GlowSpriteStart(Proc* proc) {
  // The standing map sprite is hidden because GlowSpriteStep draws its own copy in the glow's
  // palette.
  HideUnitSprite(GlowUnit(proc));
  SetBlendFirstTargets(1, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 0, 1);
  Glow(proc)->frame = 0;
}

void GlowSpriteStep(Proc* proc) {
  MapUnit* unit = GlowUnit(proc);
  // The counter is compared before it rises, so frames 0 to 64 draw and the next step brings the
  // map sprite back and ends.
  if (Glow(proc)->frame++ >= kGlowSpriteFrames) {
    ShowUnitSprite(unit);
    ProcTerminate(proc);
    return;
  }
  const int id = unit->unitClass ? unit->unitClass->mapSprite : -1;
  const int attributes = GetMapSpriteTile(id) + kMapSpriteVramTile + 0x800 + (kGlowSpritePalette << 12);
  // The anchor is the bottom centre of the unit's tile, 8 pixels right and 16 down from its
  // corner.
  PutClassSpriteClipped(UnitClassNumber(unit), kGlowLayer, TileScreenX(unit) + 8, TileScreenY(unit) + 16,
                        attributes, true);
}

// Frame f of the blend: the first weight rises 1..16, holds, then falls
// back to 0.
int GlowBlendWeight(int frame) {
  // Frame 0 gives 1 and frame 15 gives 16; frames 16 to 47 hold 16; frame 48 gives 15 and frame 63
  // gives 0.
  if (frame < kGlowRampFrames) return frame + 1;
  if (frame < kGlowRampFrames + kGlowHoldFrames) return kBlendFullWeight;
  return kBlendFullWeight - 1 - (frame - kGlowRampFrames - kGlowHoldFrames);
}

void GlowBlendStart(Proc* proc) { Glow(proc)->frame = 0; }

void GlowBlendStep(Proc* proc) {
  const int frame = Glow(proc)->frame++;
  // The end is tested first, so GlowBlendWeight is not asked for a frame past 63, where it would
  // turn negative.
  if (frame >= 2 * kGlowRampFrames + kGlowHoldFrames) {
    ProcTerminate(proc);
    return;
  }
  SetBlendEffect(kBlendAlpha, GlowBlendWeight(frame), kBlendFullWeight, 0);
}

uint16_t* GlowSpriteColors() { return gPaletteBuffer + (16 + kGlowSpritePalette) * kColorsPerPalette; }

void GlowPaletteStart(Proc* proc) {
  // The side's colours are copied to a spare row, so that changing one of them recolours this unit
  // alone and not the rest of its side.
  const int side = FactionMapPaletteIndex(GlowUnit(proc));
  std::memcpy(GlowSpriteColors(), gPaletteBuffer + (16 + side) * kColorsPerPalette,
              sizeof(uint16_t) * kColorsPerPalette);
  Glow(proc)->frame = 0;
}

void GlowPaletteStep(Proc* proc) {
  const int frame = Glow(proc)->frame++;
  if (frame >= 2 * kGlowGreyFrames) {
    ProcTerminate(proc);
    return;
  }
  // Rises from 0 to 31 over the first 32 frames and falls back from 31 to 0 over the next, so
  // frames 31 and 32 are both at the peak.
  const int level = frame < kGlowGreyFrames ? frame : 2 * kGlowGreyFrames - 1 - frame;
  GlowSpriteColors()[kGlowSpriteColor] = static_cast<uint16_t>(level * kGreyStep);
  RequestPaletteUpload();
}

// The scroll routine has no end of its own; the parent script has to end this child by name.
const ProcCommand kGlowGraphicsScript[] = {
    ProcCmdCall(LoadGlowGraphics),
    ProcCmdSetRoutine(ScrollGlowImage),
    ProcCmdEnd(),
};

const ProcCommand kGlowSpriteScript[] = {
    ProcCmdCall(GlowSpriteStart),
    ProcCmdSetRoutine(GlowSpriteStep),
    ProcCmdEnd(),
};

const ProcCommand kGlowBlendScript[] = {
    ProcCmdCall(GlowBlendStart),
    ProcCmdSetRoutine(GlowBlendStep),
    ProcCmdEnd(),
};

const ProcCommand kGlowPaletteScript[] = {
    ProcCmdCall(GlowPaletteStart),
    ProcCmdSetRoutine(GlowPaletteStep),
    ProcCmdEnd(),
};

// Takes the column off the background and undoes the blend targets set by GlowSpriteStart. It must
// run after the graphics child has ended.
void GlowCleanUp(Proc*) {
  ClearTextLayers();
  ClearBlendEffect();
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 0, 0);
  gDisplayRegisterShadow.windowIn = 0;
  gDisplayRegisterShadow.windowOut = 0;
}

// GlowStart has to come first, as the children read the unit from this proc in their own first
// steps.
const ProcCommand kStatusRecoveryEffectScript[] = {
    ProcCmdCall(GlowStart),
    ProcCmdStartChild(kGlowGraphicsScript),
    ProcCmdStartChild(kGlowSpriteScript),
    ProcCmdStartChild(kGlowBlendScript),
    ProcCmdStartChild(kGlowPaletteScript),
    ProcCmdSleep(66),
    ProcCmdEndAllOfScript(kGlowGraphicsScript),
    ProcCmdCall(GlowCleanUp),
    ProcCmdEnd(),
};

}  // namespace

// Has no build step, so the expiry list must be ready before this starts. No ShowSpriteAgain is
// needed either, because the glow brings back the sprite it hid.
const ProcCommand kStatusExpiryProcScript[] = {
    ProcCmdCall(StartList),
    ProcCmdLabel(kLabelTake),
    ProcCmdCall(TakeCandidate),
    ProcCmdCall(ScrollToCandidate),
    ProcCmdYield(),
    ProcCmdCall(StatusExpiryShow),
    ProcCmdYield(),
    ProcCmdLabel(kLabelApply),
    ProcCmdCall(StatusExpiryApply),
    ProcCmdGoto(kLabelTake),
    ProcCmdLabel(kStatusLabelEnd),
    ProcCmdEnd(),
};

const ProcCommand kTerrainRecoveryProcScript[] = {
    ProcCmdCall(TerrainRecoveryBuild),
    ProcCmdLabel(kLabelTake),
    ProcCmdCall(TakeCandidate),
    ProcCmdCall(ScrollToCandidate),
    ProcCmdYield(),
    ProcCmdCall(TerrainRecoveryShow),
    ProcCmdYield(),
    ProcCmdCall(ShowSpriteAgain),
    ProcCmdLabel(kLabelApply),
    ProcCmdCall(TerrainRecoveryApply),
    ProcCmdGoto(kLabelTake),
    ProcCmdLabel(kStatusLabelEnd),
    ProcCmdEnd(),
};

// A candidate that is not shown lands behind ShowSpriteAgain, so its sprite is left alone until
// the damage is applied.
const ProcCommand kPoisonDamageProcScript[] = {
    ProcCmdCall(PoisonDamageBuild),
    ProcCmdLabel(kLabelTake),
    ProcCmdCall(TakeCandidate),
    ProcCmdCall(ScrollToCandidate),
    ProcCmdYield(),
    ProcCmdCall(PoisonDamageShow),
    ProcCmdYield(),
    ProcCmdCall(ShowSpriteAgain),
    ProcCmdLabel(kLabelApply),
    ProcCmdCall(DamageApply),
    ProcCmdGoto(kLabelTake),
    ProcCmdLabel(kStatusLabelEnd),
    ProcCmdEnd(),
};

const ProcCommand kTransformTileProcScript[] = {
    ProcCmdCall(TransformTileBuild),
    ProcCmdLabel(kLabelTake),
    ProcCmdCall(TakeCandidate),
    ProcCmdCall(ScrollToCandidate),
    ProcCmdYield(),
    ProcCmdCall(TransformTileShow),
    ProcCmdYield(),
    ProcCmdCall(ShowSpriteAgain),
    ProcCmdLabel(kLabelApply),
    ProcCmdCall(DamageApply),
    ProcCmdGoto(kLabelTake),
    ProcCmdLabel(kStatusLabelEnd),
    ProcCmdEnd(),
};

// The sleep sits behind the take label, so each pass waits, markers included. TimedTrapTake
// scrolls the camera itself, as that depends on the kind of entry.
const ProcCommand kTimedTrapProcScript[] = {
    ProcCmdCall(TimedTrapStart),
    ProcCmdLabel(kLabelTake),
    ProcCmdSleep(1),
    ProcCmdCall(TimedTrapTake),
    ProcCmdYield(),
    ProcCmdCall(TimedTrapShow),
    ProcCmdYield(),
    ProcCmdCall(ShowSpriteAgain),
    ProcCmdLabel(kLabelApply),
    ProcCmdCall(TimedTrapApply),
    ProcCmdGoto(kLabelTake),
    ProcCmdLabel(kStatusLabelEnd),
    ProcCmdEnd(),
};

void MakeTerrainRecoveryList() {
  BeginTargetCandidates(0, 0);
  ForEachListedUnit([](MapUnit* unit) {
    const int terrain = TerrainAt(unit->x, unit->y);
    const int percent = TerrainHealPercent(terrain);
    // The heal is a share of maximum HP, rounded down: 10 percent of 35 gives 3.
    if (percent > 0 && unit->hp < UnitMaxHp(unit))
      AddTargetCandidate(unit->x, unit->y, unit->id, percent * UnitMaxHp(unit) / 100);
    // Tested apart from the heal, so one unit can be listed twice, first for HP and then for the
    // cure.
    if (TerrainCuresStatus(terrain) && UnitStatusKind(unit) != 0) {
      // A fresh stone status ends like a settled one.
      if (UnitStatusKind(unit) == kStatusStoneB) ApplyUnitStatus(unit, kStatusStoneA);
      AddTargetCandidate(unit->x, unit->y, unit->id, kCure);
    }
  });
}

// The damage of 1 to 3 is rolled once, while the list is built, so the defeat record, the display
// and the HP loss all use the same number.
void MakePoisonDamageList() {
  BeginTargetCandidates(0, 0);
  ForEachListedUnit([](MapUnit* unit) {
    if (UnitStatusKind(unit) == kStatusPoison)
      AddTargetCandidate(unit->x, unit->y, unit->id, RandomBelow(3) + 1);
  });
  // Needs the complete list, and the units' HP from before any of it is applied.
  RecordFatalListDamage(kPoisonDefeatCause);
}

void MakeTransformTileList() {
  BeginTargetCandidates(0, 0);
  ForEachListedUnit([](MapUnit* unit) {
    if (UnitStatusKind(unit) != kStatusTransformed) return;
    TrapEntry* entry = FindTrapOfKindAt(unit->x, unit->y, kTrapTimedObject);
    if (!entry) return;
    // A reference into the trap itself, like the counter, so the countdown carries over to later
    // phases. It moves only when a listed unit with this status stands on the tile.
    uint8_t& delay = entry->data[1];
    const uint8_t period = entry->data[2];
    uint8_t& counter = entry->data[3];
    // The counter restarts while the delay runs, so the tile first fires a
    // full period after it. A counter already past the period (from the
    // chapter data) fires at once rather than after wrapping round.
    if (delay > 1) {
      --delay;
      counter = 0;
      return;
    }
    // A delay of 1 counts as run out. With delay 3 and period 2, two calls bring the delay to 1,
    // the third sets the counter to 1, and the fourth reaches 2, fires and starts over at 0.
    delay = 0;
    if (++counter < period) return;
    counter = 0;
    AddTargetCandidate(unit->x, unit->y, unit->id, kTransformDamage);
  });
}

// Reads the extra value as damage, so it suits damage lists only. It must run before the damage is
// applied, as it compares with current HP.
void RecordFatalListDamage(int cause) {
  for (int n = 0; n < CountTargetCandidates(); ++n) {
    const TargetCandidate* candidate = GetTargetCandidate(n);
    if (candidate->unitId == 0) continue;  // an effect marker
    MapUnit* unit = UnitBySlot(candidate->unitId);
    // Damage equal to the HP left is fatal and is recorded; 4 damage against 5 HP is not.
    if (!unit || !unit->character || candidate->extra < UnitHp(unit)) continue;
    AddDefeatToCharacterRecord(UnitCharacterNumber(unit), 0, cause);
    RecordCharacterLoss(UnitCharacterNumber(unit));
  }
}

void StartStatusRecoveryEffect(Proc* parent, MapUnit* unit) {
  // GlowStart has to pick up the unit during the spawn, because the pointer is cleared straight
  // after it.
  gGlowStartingUnit = unit;
  ProcSpawnBlocking(kStatusRecoveryEffectScript, parent);
  gGlowStartingUnit = nullptr;
}
