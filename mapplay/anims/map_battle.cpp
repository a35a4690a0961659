/*
 * Plays a battle on the map: sets up the actors' sprites, walks the strike list and finishes with
 * quotes, fades, experience and popups. BeginMapBattleAnimation fills gMapAnimState, which the
 * steps share, and spawns a script in tree 3. That script reads one strike at a time, runs a
 * strike script as a blocking child and loops until the end marker sends it to the ending. Weapon
 * data, the HUD, popups and battle quotes go through the Services table, so they can be replaced
 * together. The actor count and the shown weapon must be set before SetupMapAnimActors.
 */
#include "mapplay/anims/map_battle.h"

#include "data/weapon_map_anim_table.h"
#include "engine/core/ewram_data.h"
#include "engine/core/main_loop.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/shadows.h"
#include "engine/sound/shortcuts.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "events/event_quotes.h"
#include "mapplay/anims/map_action_anims.h"
#include "mapplay/map_directions.h"
#include "mapplay/windows/map_battle_hud.h"
#include "mapplay/windows/map_popups.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/level_ups.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/traps.h"
#include "rules/unit_table.h"

EWRAM_DATA MapAnimState gMapAnimState;

// Filled by position, so the order must match the members of MapAnimServices.
const MapAnimServices kMapAnimDefaultServices = {
    GetWeaponMapAnimKind,  GetWeaponMapAnimScript, GetWeaponMapAnimHpFlag, GetWeaponMapAnimParamB,
    GetWeaponMapAnimFlash, StartMapBattleHud,      EndMapBattleHud,        StartMapExpBar,
    StartItemStolenPopup,  StartWeaponBrokePopup,  StartWeaponRankUpPopup, RunBattleQuote,
};
const MapAnimServices* gMapAnimServices = nullptr;

namespace {

// Looked up again at every call, so a change of gMapAnimServices counts from the next call on.
const MapAnimServices& Services() { return gMapAnimServices ? *gMapAnimServices : kMapAnimDefaultServices; }

constexpr int kMapAnimTree = 3;
constexpr int kOneSidedItem = 79;
constexpr uint16_t kOneSidedConfig = kBattleItemEffect | kBattleNoRealBattle;

// Status kinds.
constexpr int kStatusKindMask = 0xF;
constexpr int kStatusKindHealing = 10;  // actor 0 in it turns damage into the striker's healing
constexpr int kStatusKindDarkA = 11;
constexpr int kStatusKindDarkB = 13;
constexpr int kDarkPalette = 15;

// The transformation: a unit of class 60 using item 170 shows as class 14.
constexpr int kShiftingClass = 60;
constexpr int kShiftedClass = 14;
constexpr int kShiftingItem = 170;
constexpr int kShiftPaletteBase = 8;
constexpr int kNoShiftAgainst[] = {81, 82, 83, 181};

// Draw order of the sorted actors: a unit lower on the screen over a higher one.
constexpr int kFirstActorLayer = 10;

constexpr int kSoundMiss = 200;
constexpr int kSoundNoDamage = 718;
constexpr int kSoundWallBreaks = 175;
constexpr int kSoundWallHolds = 176;
constexpr int kSoundHealing = 969;
constexpr int kSoundKill = 213;
constexpr int kSoundHit = 210;
constexpr int kSoundCritical = 216;
constexpr int kSoundPause = 160;

constexpr int kStepPixels = 16;  // one pixel in 1/16 pixel
constexpr int kPoisonWaitFrames = 100;

// Characters whose defeat lowers the game-lost flag before their quote.
constexpr int kLeadCharacterA = 1;
constexpr int kLeadCharacterB = 15;

// Slots 0 and 1 are the actor and the target, 2 and 3 the pincer partners. The mask wraps other
// indices: -1 would become slot 3, which is why StartFade turns negative numbers away first.
MapAnimActor& Actor(int i) { return gMapAnimState.actors[i & 3]; }

// An actor's sprite while it is still shown: a defeated actor's sprite ends
// with its fade, and an actor may have had no free slot at all.
MoveUnit* Sprite(int i) {
  MoveUnit* mu = Actor(i).sprite;
  // A live process is not proof enough, because its slot may have gone to another process since.
  // It must also run the moving-unit script, and its user area must be this very record; otherwise
  // the stored pointer counts as no sprite.
  if (!mu || !mu->proc || !ProcIsLive(mu->proc) || mu->proc->scriptStart != kMoveUnitScript) return nullptr;
  return ProcUserArea<MoveUnit>(mu->proc) == mu ? mu : nullptr;
}

bool IsWallTerrain(int terrain) { return terrain == kTerrainWall || terrain == kTerrainSnag; }

int StatusKind(const MapUnit* unit) { return unit ? unit->status & kStatusKindMask : 0; }

bool IsDarkStatus(const MapUnit* unit) {
  const int kind = StatusKind(unit);
  return kind == kStatusKindDarkA || kind == kStatusKindDarkB;
}

bool FirstStrikeHasPartners() { return (gStrikeList.entries[0] & kStrikePincer) != 0; }

int WeaponBefore(const BattleUnit* unit) { return unit ? unit->weaponBefore : 0; }

int FacingMode() { return Services().weaponFacing(WeaponBefore(Actor(0).battleUnit)); }

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void ChangeHp(MapAnimActor& actor, int change) {
  // Clamped as an int before it is narrowed: 5 HP less 8 would otherwise wrap to 253 instead of
  // stopping at 0.
  actor.hp = static_cast<uint8_t>(Clamp(actor.hp + change, 0, actor.maxHp));
}

void FreezeAnimation(MoveUnit* mu) {
  if (!mu->sprite) return;
  mu->sprite->countdown = 0;
  mu->sprite->speed = 0;
}

// A frozen moving-unit sprite for an actor; with every slot taken the actor
// goes on without one (its HP, HUD and ending still play).
MoveUnit* SpawnActorSprite(MapUnit* unit, const BattleUnit* standing, const MapUnit* colouring) {
  // Makes the warning appear once per run of the program, not once per battle.
  static bool loggedNoSlot;
  MoveUnit* mu = MoveUnitSpawnForUnit(unit);
  if (!mu) {
    if (!loggedNoSlot) LogWarning("map animation: no free moving-unit slot; an actor is not shown");
    loggedNoSlot = true;
    return nullptr;
  }
  FreezeAnimation(mu);
  // A wall's sprite is hidden, not left out, so its position still serves as the goal of a lunge.
  if (IsWallTerrain(standing->terrain)) MoveUnitHide(mu);
  if (IsDarkStatus(colouring)) MoveUnitSetPalette(mu, kDarkPalette);
  return mu;
}

void SetupSide(int i, BattleUnit* side) {
  MapAnimActor& actor = Actor(i);
  actor.unit = &side->unit;
  actor.battleUnit = side;
  actor.sprite = SpawnActorSprite(&side->unit, side, &side->unit);
}

void SetupPartner(int i, MapUnit* partner, BattleUnit* actorSide) {
  MapAnimActor& actor = Actor(i);
  actor.unit = partner;
  // Partners have no battle record of their own and borrow the actor's, so the wall test looks at
  // the actor's terrain while the colour follows the partner's status.
  actor.battleUnit = actorSide;
  actor.sprite = partner ? SpawnActorSprite(partner, actorSide, partner) : nullptr;
}

// The sprite positions of the actors that step: the striker, and with the
// pincer the two partners.
void StepTowardsStruck(int direction) {
  // Each axis moves one pixel on its own, and an axis on which both already agree stays still. A
  // striker at x 1280 with the struck actor at 1536 stands at 1344 after four lunge steps, and
  // four steps with direction -1 bring it back to 1280. The way back depends on the two not having
  // met, since equal positions no longer give a direction.
  const MapAnimState& s = gMapAnimState;
  const MoveUnit* struck = Sprite(s.struck);
  if (!struck) return;
  const auto step = [&](MoveUnit* mu) {
    if (!mu) return;
    if (mu->x != struck->x)
      mu->x = static_cast<int16_t>(mu->x + (mu->x < struck->x ? 1 : -1) * direction * kStepPixels);
    if (mu->y != struck->y)
      mu->y = static_cast<int16_t>(mu->y + (mu->y < struck->y ? 1 : -1) * direction * kStepPixels);
  };
  step(Sprite(s.striker));
  if (s.strikeAttributes & kStrikePincer) {
    step(Sprite(2));
    step(Sprite(3));
  }
}

void ScrollToActor(Proc* proc, int i) {
  const MapUnit* unit = Actor(i).unit;
  if (unit) StartCameraScrollTo(proc, unit->x, unit->y);
}

bool AtEndMarker() {
  const uint32_t* cursor = gMapAnimState.strikeCursor;
  // A list without its end marker ends with the strike list's last entry.
  if (!cursor || cursor >= gStrikeList.entries + kStrikeListSize) return true;
  return (*cursor & kStrikeListEnd) != 0;
}

void StartFade(int i) {
  if (i < 0) return;
  if (MoveUnit* mu = Sprite(i)) MoveUnitStartDeathFade(mu);
}

void PauseLogic(Proc*) { PauseLogicProcs(); }
void ResumeLogic(Proc*) { ResumeLogicProcs(); }
void InitFont(Proc*) { InitDefaultFont(); }
void StartHud(Proc* proc) { Services().startHud(proc); }
void EndHud(Proc*) { Services().endHud(); }
void StartExpBar(Proc* proc) { Services().startExpBar(proc); }
void Appearances(Proc*) { ApplyMapAnimAppearances(); }
void Arrange(Proc*) { ArrangeMapAnimActors(); }
int ParallelEventRunning(Proc*) { return IsParallelEventRunning() ? 1 : 0; }

bool WeaponBroke(const BattleUnit* unit) { return DidBattleUnitWeaponBreak(unit); }
bool RankUp(const BattleUnit* unit) { return HasWeaponRankUp(unit); }

constexpr ProcCommand kPoisonWaitScript[] = {
    ProcCmdSleep(kPoisonWaitFrames),
    ProcCmdEnd(),
};

}  // namespace

// ---- Start ---------------------------------------------------------------------

void BeginMapBattleAnimation() {
  MapAnimState& s = gMapAnimState;
  s.hpBarsBusy = 0;
  // Either bit is enough. The script started here reads no strikes, so the cursor and the strike
  // script are left as they are.
  if (gBattleConfig & kOneSidedConfig) {
    gBattleActor.weaponBefore = kOneSidedItem;
    s.mode = kMapAnimOneSided;
    s.actorCount = 1;
    s.striker = 0;
    s.struck = 0;
    SetupMapAnimActors(&gBattleActor, &gBattleTarget);
    ProcSpawn(kMapAnimSpecialScript, kMapAnimTree);
    return;
  }
  s.mode = kMapAnimBattle;
  s.actorCount = static_cast<uint8_t>(Services().weaponKind(gBattleActor.weaponBefore));
  s.strikeCursor = gStrikeList.entries;
  // MapAnimNextStrike picks the script anew for each strike, but the event loop does not: there
  // this choice, made from the actor's weapon, serves for the target's strikes too.
  s.strikeScript = Services().weaponScript(gBattleActor.weaponBefore);
  SetupMapAnimActors(&gBattleActor, &gBattleTarget);
  ProcSpawn(IsEventRunning() ? kMapAnimEventBattleScript : kMapAnimBattleScript, kMapAnimTree);
}

// ---- Actors ------------------------------------------------------------------------

void SetupMapAnimActors(BattleUnit* actor, BattleUnit* target) {
  const MapAnimState& s = gMapAnimState;
  // Taken from the list's first entry, since no strike has been read yet and strikeAttributes may
  // still belong to an earlier animation.
  const bool partners = FirstStrikeHasPartners();
  if (actor) SetupSide(0, actor);
  if (s.actorCount >= 2) {
    HideUnitSprite(target ? &target->unit : nullptr);
    if (target) SetupSide(1, target);
  } else {
    // A one-sided display still faces its target, and the transformation's
    // side test compares with actor 1: it is set to the target here rather
    // than left holding whatever unit the previous animation put there,
    // which would be stale. It has no sprite or HP window of its own.
    Actor(1).unit = target ? &target->unit : nullptr;
    Actor(1).battleUnit = target;
    Actor(1).sprite = nullptr;
  }
  if (partners && actor) {
    SetupPartner(2, gPincerPartners[0], actor);
    SetupPartner(3, gPincerPartners[1], actor);
  }
  if (partners) {
    for (MapUnit* partner : gPincerPartners) {
      if (partner) HideUnitSprite(partner);
    }
  }
  ArrangeMapAnimActors();
  // Shown HP exists for the two sides only, not for the partners in slots 2 and 3. A one-sided
  // display fills slot 0 alone, so nothing may rely on actor 1's HP there.
  for (int i = 0; i < s.actorCount && i < 2; ++i) {
    MapAnimActor& a = Actor(i);
    if (!a.battleUnit || !a.unit) continue;
    a.hp = a.battleUnit->hpBefore;
    a.maxHp = static_cast<uint8_t>(UnitMaxHp(a.unit));
  }
  ClearBlendEffect();
}

void ArrangeMapAnimActors() {
  const MapAnimState& s = gMapAnimState;
  const int mode = FacingMode();
  const bool partners = FirstStrikeHasPartners();
  const int count = s.actorCount == 2 && partners ? 4 : (s.actorCount < 4 ? s.actorCount : 4);
  int order[4] = {0, 1, 2, 3};
  // Puts the actors in order of rising y, then rising x, and numbers them down from 10. Actors 0
  // and 1 at 4, 6 and 4, 5 become order 1, 0, so the upper one gets 10 and the lower one 9. Pairs
  // with a null unit are not compared.
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const MapUnit* a = Actor(order[i]).unit;
      const MapUnit* b = Actor(order[j]).unit;
      if (!a || !b) continue;
      if (b->y < a->y || (b->y == a->y && b->x <= a->x)) {
        const int swap = order[i];
        order[i] = order[j];
        order[j] = swap;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    MoveUnit* mu = Sprite(order[i]);
    if (mu && mu->sprite) mu->sprite->drawList = static_cast<uint16_t>(kFirstActorLayer - i);
  }
  if (s.actorCount == 1) {
    FaceMapAnimActor(0, 1, mode);
  } else if (s.actorCount == 2) {
    if (partners) {
      FaceMapAnimActor(2, 1, mode);
      FaceMapAnimActor(3, 1, mode);
    }
    FaceMapAnimActor(1, 0, mode);
    FaceMapAnimActor(0, 1, mode);
  }
}

void FaceMapAnimActor(int actor, int other, int mode) {
  MoveUnit* mu = Sprite(actor);
  const MapUnit* self = Actor(actor).unit;
  if (!mu || !self) return;
  switch (mode) {
    case 0: {
      const MapUnit* towards = Actor(other).unit;
      if (towards) MoveUnitSetAnimation(mu, DirectionTowards(self->x, self->y, towards->x, towards->y));
      break;
    }
    case 1: MoveUnitSetFacingByClass(mu); break;
    // Faces the map's tile 0, 0, wherever the other actor stands.
    case 2: MoveUnitSetAnimation(mu, DirectionTowards(self->x, self->y, 0, 0)); break;
    default: break;
  }
}

void FaceMapAnimStrikerAgain() {
  const int striker = gMapAnimState.striker & 1;
  FaceMapAnimActor(striker, 1 - striker, FacingMode());
}

void ApplyMapAnimAppearances() {
  if (gMapAnimState.actorCount != 1) ApplyMapAnimTransformation(1);
  ApplyMapAnimTransformation(0);
}

void ApplyMapAnimTransformation(int i) {
  const MapAnimActor& self = Actor(i);
  const MapUnit* first = Actor(0).unit;
  const MapUnit* second = Actor(1).unit;
  const bool sidesDiffer = first && second && ((first->id ^ second->id) & kSideMask) != 0;
  const bool onWall = (Actor(0).battleUnit && IsWallTerrain(Actor(0).battleUnit->terrain)) ||
                      (Actor(1).battleUnit && IsWallTerrain(Actor(1).battleUnit->terrain));
  // The change is shown only between units of different sides or when either battle record stands
  // on a wall tile. The exclusive-or above leaves side bits set just where the two ids differ.
  if (!sidesDiffer && !onWall) return;
  MoveUnit* sprite = Sprite(i);
  if (!self.unit || !self.battleUnit || !sprite) return;
  if (UnitClassNumber(self.unit) != kShiftingClass) return;
  const int kind = StatusKind(self.unit);
  if (kind == kStatusSleep || kind == kStatusKindDarkA || kind == kStatusKindDarkB) return;
  const int against = WeaponBefore(Actor(1 - i).battleUnit);
  for (int item : kNoShiftAgainst) {
    if (against == item) return;
  }
  if (self.battleUnit->weaponBefore != kShiftingItem) return;
  // Bank 8 for actor 0 and 9 for actor 1, so both can be changed at once without sharing colours.
  MoveUnitSetPalette(sprite, kShiftPaletteBase + i);
  const uint16_t* colours = IsInstalledRomRange(kTransformationPalette, 32)
                                ? ConsoleAddress<const uint16_t>(kTransformationPalette)
                                : nullptr;
  MoveUnitChangeClass(sprite, kShiftedClass, colours);
}

// ---- Strikes ---------------------------------------------------------------------

void ReadNextStrike() {
  MapAnimState& s = gMapAnimState;
  // Reads without a check, so the callers test AtEndMarker first. Bits 19 to 23 become strikeInfo,
  // the low 16 bits the attributes, and the damage byte is taken as signed: 0xFB means -5.
  const uint32_t strike = *s.strikeCursor++;
  s.striker = (strike & kStrikeByTarget) ? 1 : 0;
  s.struck = static_cast<uint8_t>(1 - s.striker);
  if (s.actorCount == 1) s.striker = s.struck = 0;
  s.strikeAttributes = static_cast<uint16_t>(strike);
  s.strikeInfo = static_cast<uint8_t>(strike >> 19 & 0x1F);
  s.strikeDamage = static_cast<int8_t>(strike >> kStrikeDamageShift);
}

const ProcCommand* GetStrikeScript() {
  return gMapAnimState.strikeScript ? gMapAnimState.strikeScript : kMapAnimDefaultStrikeScript;
}

void RunStrikeScript(Proc* proc) { ProcSpawnBlocking(GetStrikeScript(), proc); }

void MapAnimNextStrike(Proc* proc) {
  MapAnimState& s = gMapAnimState;
  // The marker is tested before anything is played, so a list that opens with it goes straight to
  // the ending.
  if (AtEndMarker()) {
    ProcJumpToScript(proc, kMapAnimEndScript);
    return;
  }
  ReadNextStrike();
  s.strikeScript = Services().weaponScript(WeaponBefore(Actor(s.striker).battleUnit));
}

void MapAnimNextStrikeEvent(Proc* proc) {
  if (AtEndMarker()) {
    ProcGotoLabel(proc, 1);
    return;
  }
  ReadNextStrike();
}

void StartMapBattleQuote(Proc*) {
  if (gMapAnimState.actorCount != 2) return;
  Services().battleQuote(UnitCharacterNumber(Actor(0).unit), UnitCharacterNumber(Actor(1).unit));
}

void MapAnimStrikeImpact(Proc*) {
  const MapAnimState& s = gMapAnimState;
  const int striker = s.striker & 1;
  // A backfiring strike lands on the striker, so HP loss, marker, sound and flash all move to that
  // actor.
  const int struck = (s.strikeAttributes & kStrikeBackfire) ? striker : s.struck & 1;
  MapAnimActor& from = Actor(striker);
  MapAnimActor& to = Actor(struck);
  const int pan = (to.unit ? to.unit->x : 0) * 16 - gMapScreenState.cameraX;
  const bool miss = (s.strikeAttributes & kStrikeMiss) != 0;
  const int weapon = WeaponBefore(from.battleUnit);
  // Without the HP flag HP stays as it is and hpBarsBusy is not raised here, so WaitMapHpBars has
  // nothing new to wait for.
  if (!Services().weaponHpFlag(weapon)) {
    if (miss) StartMissMarker(to.unit);
    return;
  }
  // The default strike script stands in WaitMapHpBars until this is 0 again, so whatever runs the
  // bars has to clear it.
  gMapAnimState.hpBarsBusy = 1;
  const int damage = s.strikeDamage;
  // Tests actor 0 even when the target strikes. While it holds, the striker gains the damage and
  // the struck side loses nothing.
  const bool healing = StatusKind(Actor(0).unit) == kStatusKindHealing;
  if (healing) {
    ChangeHp(from, damage);
  } else {
    ChangeHp(to, -damage);
  }
  if (s.strikeAttributes & kStrikeDrain) ChangeHp(from, damage);
  // Negative damage has already changed HP above, -5 normally giving the struck side 5 back, and
  // ends here without sound or marker.
  if (damage < 0) return;
  if (miss) {
    PlaySoundPanned(kSoundMiss, pan);
    StartMissMarker(to.unit);
    return;
  }
  if (damage == 0) {
    // A petrifying strike with damage 0 is spared the sound and marker of a harmless hit.
    if (s.strikeAttributes & kStrikePetrify) return;
    PlaySoundPanned(kSoundNoDamage, pan);
    StartNoDamageMarker(to.unit);
    return;
  }
  const bool defeats = (s.strikeInfo & kStrikeInfoDefeats) != 0;
  if (to.battleUnit && IsWallTerrain(to.battleUnit->terrain)) {
    StartWallHitMarker(to.unit, defeats);
    PlaySoundPanned(defeats ? kSoundWallBreaks : kSoundWallHolds, pan);
  } else {
    PlaySoundPanned(healing ? kSoundHealing : defeats ? kSoundKill : kSoundHit, pan);
  }
  const int flash = Services().weaponFlash(weapon);
  // A critical adds its sound to the hit's and animates the striker as well; the struck actor's
  // flash then runs as a sequence.
  if (s.strikeAttributes & kStrikeCritical) {
    if (MoveUnit* mu = Sprite(struck)) MoveUnitStartFlashSequence(mu, flash);
    StartMapCriticalShake();
    PlaySoundPanned(kSoundCritical, pan);
    if (MoveUnit* mu = Sprite(striker)) MoveUnitQuarterSpeedThenFreeze(mu);
  } else if (MoveUnit* mu = Sprite(struck)) {
    MoveUnitStartFlash(mu, flash);
  }
}

void WaitMapHpBars(Proc* proc) {
  if (gMapAnimState.hpBarsBusy == 0) ProcStopRoutine(proc);
}

void MapAnimPoisonCheck(Proc* proc) {
  if (!(gMapAnimState.strikeAttributes & kStrikePoison)) return;
  StartPoisonMarker(Actor(gMapAnimState.struck).unit);
  // The child does nothing but sleep 100 frames; being blocking, it holds the battle's loop while
  // the marker is up.
  ProcSpawnBlocking(kPoisonWaitScript, proc);
}

// ---- Camera and poses ------------------------------------------------------------

void CameraToFirstActor(Proc* proc) { ScrollToActor(proc, 0); }

void CameraToSecondActor(Proc* proc) {
  if (gMapAnimState.actorCount != 1) ScrollToActor(proc, 1);
}

void CameraToStriker(Proc* proc) { ScrollToActor(proc, gMapAnimState.striker); }
void CameraToStruck(Proc* proc) { ScrollToActor(proc, gMapAnimState.struck); }

void CameraToEffectTile(Proc* proc) {
  MapAnimState& s = gMapAnimState;
  // The first two gains are read here as a map tile, x then y, and kept in the state so that later
  // steps can use the same tile.
  s.effectTileX = static_cast<uint8_t>(gBattleTarget.gains[0]);
  s.effectTileY = static_cast<uint8_t>(gBattleTarget.gains[1]);
  StartCameraScrollTo(proc, s.effectTileX, s.effectTileY);
}

void MapAnimStrikerSwing(Proc*) {
  if (MoveUnit* mu = Sprite(gMapAnimState.striker)) MoveUnitQuarterSpeedThenFreeze(mu);
}

void MapAnimStrikerUsePose(Proc*) {
  if (MoveUnit* mu = Sprite(gMapAnimState.striker)) MoveUnitSpinAway(mu);
}

void MapAnimStrikerEndPose(Proc*) {
  if (MoveUnit* mu = Sprite(gMapAnimState.striker)) MoveUnitNormalSpeedThenFreeze(mu);
}

void MapAnimLungeStep(Proc*) { StepTowardsStruck(1); }
void MapAnimReturnStep(Proc*) { StepTowardsStruck(-1); }
void MapAnimPauseSound(Proc*) { PlayInterfaceSound(kSoundPause); }

// ---- Ending ----------------------------------------------------------------------

int DefeatedMapAnimActor() {
  // A fallen actor 0 is found first, so at most one actor gets the quote and the fade. Actor 1
  // counts only with two actors: a one-sided display does not set its HP, which may be left from
  // an earlier battle.
  if (Actor(0).hp == 0) return 0;
  if (gMapAnimState.actorCount == 2 && Actor(1).hp == 0) return 1;
  return -1;
}

void RunDefeatQuote(Proc*) {
  const int defeated = DefeatedMapAnimActor();
  if (defeated < 0) return;
  const int character = UnitCharacterNumber(Actor(defeated).unit);
  if ((character == kLeadCharacterA || character == kLeadCharacterB) && EventFlagIsSet(kFlagGameLost)) {
    LowerEventFlag(kFlagGameLost);
  }
  if (HasCharacterTableEvent(character)) {
    // endHud can run up to three times in one ending, here, in the end script and in
    // EndMapBattleAnim, so a replacement must accept being called when the HUD is already gone.
    Services().endHud();
    RunCharacterTableEvent(character);
  }
}

void StartDefeatedActorFade(Proc*) { StartFade(DefeatedMapAnimActor()); }

void ShowMapAnimStealPopup(Proc* proc) {
  if (gMapAnimState.mode != kMapAnimSteal) return;
  const BattleUnit* target = Actor(1).battleUnit;
  Services().itemStolenPopup(target ? target->weapon : 0, proc);
}

BattleUnit* MapBattlePopupUnit(bool (*shows)(const BattleUnit* unit)) {
  // The target is asked before the actor and only player units count, so at most one popup of a
  // kind appears, even if both sides qualify.
  if (IsPlayerId(gBattleTarget.unit.id) && shows(&gBattleTarget)) return &gBattleTarget;
  if (IsPlayerId(gBattleActor.unit.id) && shows(&gBattleActor)) return &gBattleActor;
  return nullptr;
}

void ShowWeaponBrokePopupAfterMapBattle(Proc* proc) {
  if (const BattleUnit* unit = MapBattlePopupUnit(WeaponBroke)) {
    Services().weaponBrokePopup(unit->weaponBefore, proc);
  }
}

void ShowWeaponRankUpPopupAfterMapBattle(Proc* proc) {
  if (const BattleUnit* unit = MapBattlePopupUnit(RankUp)) {
    Services().weaponRankUpPopup(unit->weaponType, proc);
  }
}

void EndMapBattleAnim(Proc*) {
  MoveUnitResetAnimSpeedAll();
  ResetFontTiles();
  Services().endHud();
  SetMapBgPriorities();
  LoadWindowSkinSecondary();
  LoadMapSpriteGraphics();
  // Outside an event the caller ends the moving sprites itself.
  if (IsEventRunning()) MoveUnitEndAll();
}

// Differs from EndMapBattleAnim in loading the primary window skin and in leaving the moving
// sprites alone even while an event runs, so they outlive the battle script.
void EndMapBattleAnimEvent(Proc*) {
  MoveUnitResetAnimSpeedAll();
  ResetFontTiles();
  Services().endHud();
  SetMapBgPriorities();
  LoadWindowSkinPrimary();
  LoadMapSpriteGraphics();
}

// ---- Scripts ---------------------------------------------------------------------

const ProcCommand kMapAnimBattleScript[] = {
    ProcCmdCall(PauseLogic),
    ProcCmdCall(InitFont),
    ProcCmdSleep(1),
    ProcCmdCall(CameraToFirstActor),
    ProcCmdSleep(2),
    ProcCmdCall(StartMapBattleQuote),
    ProcCmdRepeatWhile(ParallelEventRunning),
    ProcCmdSleep(5),
    ProcCmdCall(Appearances),
    ProcCmdCall(Arrange),
    ProcCmdSleep(1),
    ProcCmdCall(StartHud),
    ProcCmdSleep(15),
    ProcCmdLabel(0),
    ProcCmdCall(MapAnimNextStrike),  // the end marker jumps to the ending
    ProcCmdYield(),
    ProcCmdCall(RunStrikeScript),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimPoisonCheck),
    ProcCmdSleep(1),
    ProcCmdSleep(5),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

// Chosen while an event runs. It has no camera moves, quotes, transformation, experience bar or
// popups of its own, and since it does not pass through kMapAnimEndScript it resumes game logic
// itself. Label 1 is where MapAnimNextStrikeEvent goes at the end marker.
const ProcCommand kMapAnimEventBattleScript[] = {
    ProcCmdCall(PauseLogic),
    ProcCmdCall(InitFont),
    ProcCmdSleep(1),
    ProcCmdSleep(5),
    ProcCmdCall(StartHud),
    ProcCmdSleep(15),
    ProcCmdLabel(0),
    ProcCmdCall(MapAnimNextStrikeEvent),
    ProcCmdYield(),
    ProcCmdCall(RunStrikeScript),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimPoisonCheck),
    ProcCmdSleep(1),
    ProcCmdSleep(5),
    ProcCmdGoto(0),
    ProcCmdLabel(1),
    ProcCmdCall(StartDefeatedActorFade),
    ProcCmdWaitWhileRunning(kMoveUnitFadeOutScript),
    ProcCmdCall(EndHud),
    ProcCmdSleep(1),
    ProcCmdCall(ResumeLogic),
    ProcCmdCall(EndMapBattleAnimEvent),
    ProcCmdEnd(),
};

// Used when the weapon has no script of its own. Four lunge steps move the striker up to 4 pixels
// along each axis and four return steps undo them, so the numbers must match. The impact comes
// after the camera's move to the struck actor, and the return waits for the HP bars.
const ProcCommand kMapAnimDefaultStrikeScript[] = {
    ProcCmdCall(MapAnimStrikerSwing),
    ProcCmdCall(MapAnimLungeStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimLungeStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimLungeStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimLungeStep),
    ProcCmdSleep(1),
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    ProcCmdCall(MapAnimStrikeImpact),
    ProcCmdSleep(8),
    ProcCmdSetRoutine(WaitMapHpBars),
    ProcCmdCall(MapAnimReturnStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimReturnStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimReturnStep),
    ProcCmdSleep(1),
    ProcCmdCall(MapAnimReturnStep),
    ProcCmdSleep(20),
    ProcCmdEnd(),
};

// Shared ending of the normal battle and the one-sided scripts, which jump here with logic paused;
// ResumeLogic near the end releases it. The quote runs first, while the defeated actor's sprite
// still stands, and the HUD stays until after the fade unless the quote has closed it. Steps that
// do not apply, such as the steal popup in a battle, check for themselves and do nothing.
const ProcCommand kMapAnimEndScript[] = {
    ProcCmdCall(RunDefeatQuote),
    ProcCmdRepeatWhile(ParallelEventRunning),
    ProcCmdCall(StartDefeatedActorFade),
    ProcCmdWaitWhileRunning(kMoveUnitFadeOutScript),
    ProcCmdCall(EndHud),
    ProcCmdSleep(1),
    // A popup call holds the process from the next stopping command on,
    // so it takes no frame of its own when it shows nothing.
    ProcCmdCall(ShowMapAnimStealPopup),
    ProcCmdYield(),
    ProcCmdCall(StartExpBar),
    ProcCmdYield(),  // the bar holds the process from here
    ProcCmdYield(),
    ProcCmdCall(ShowWeaponBrokePopupAfterMapBattle),
    ProcCmdSleep(8),
    ProcCmdCall(ShowWeaponRankUpPopupAfterMapBattle),
    ProcCmdYield(),
    ProcCmdCall(CameraToFirstActor),
    ProcCmdSleep(2),
    ProcCmdCall(ResumeLogic),
    ProcCmdCall(EndMapBattleAnim),
    ProcCmdEnd(),
};
