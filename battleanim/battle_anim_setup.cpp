/*
 * Decides how a battle is to be shown as an animated scene and whether it can be shown that way at
 * all. PrepareBattleAnimData takes the actor, the target, the battle flags and the map state, and
 * fills gBattleAnimSetup step by step: who stands on which side, distance, animations, palettes,
 * platforms, effects and gauge numbers. Later steps read what earlier ones stored, so their order
 * matters. The verdict comes last, from the finished set-up and the player's animation mode. The
 * lookups further down turn class lists, items and terrain into ids, and the small getters read
 * the stored result.
 */
#include "battleanim/battle_anim_setup.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_scene.h"
#include "battleanim/efx_framework.h"
#include "data/battle_anim_lists.h"
#include "data/spell_effects_weapons.h"
#include "data/weapon_map_anim_table.h"
#include "engine/core/ewram_data.h"
#include "engine/core/play_state.h"
#include "events/event_quotes.h"
#include "port/core/memory_map.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/rom_address.h"
#include "rules/unit_table.h"

// Shared by the functions below. The set-up steps skip a side that is not animated, so fields such
// as its animId and tile are not refreshed for the new battle; check sideAnimated before using
// them.
EWRAM_DATA BattleAnimSetup gBattleAnimSetup;

namespace {

constexpr int kUnanimatedWeaponType = 9;  // also the type of the items that are no weapon
constexpr int kRefreshEffectIndex = 15;
constexpr int kOneSidedEffectIndex = 1;
constexpr int kPromotionPlatform = 20;
constexpr int kPromotionBackground = 60;
constexpr int kNeutralTerrain = 48;  // link arena and promotion

// Classes and items the set-up singles out.
constexpr int kClassSpecialSequence = 101;
// Singled out on the left side, where AcceptsScene can let it through without an animation row of
// its own or the player's consent.
constexpr int kClassDragon = 102;
constexpr int kClassTransforming = 60;
constexpr int kClassRefreshSinger = 77;
constexpr int kClassUnanimatedFoe = 81;
constexpr int kItemDragonBypass = 166;
constexpr int kSecondPaletteAnim = 158;

// Weapon map kind: the target of a kind-1 item is not animated.
constexpr int kMapKindOneActor = 1;
// Stands for item effects and for an actor with no weapon, where there is no weapon to look a kind
// up by.
constexpr int kMapKindDefault = 2;

// Compared with the low four bits of the unit's status; the upper bits are masked off first.
constexpr int kStatusRefused = 4;
constexpr int kTerrainRefusedA = 27;
constexpr int kTerrainRefusedB = 51;

// Even in this mode one-sided, arena and event battles are still shown; see IsShownAsScene.
constexpr int kBattleAnimModeOff = 1;
// Besides showing the scene, this mode takes a background from the terrain; the others leave
// backgroundId at 0 unless a class change sets it.
constexpr int kBattleAnimModeWithTerrain = 3;

struct ListEntryView {
  int key;
  int animIdPlusOne;
};

// Walks a list in ROM form: entries up to key 0 or, for a list in console
// memory, to the end of its region.
template <typename Visit>
bool WalkAnimList(const uint8_t* list, Visit&& visit) {
  // A room of 0 means no known region end, so the walk is then bounded by the key 0 entry alone.
  // Otherwise whole entries are counted, and a list without a terminator still stops at the end of
  // its region.
  const size_t room = ConsoleBytesToRegionEnd(list);
  const size_t entries = room ? room / sizeof(BattleAnimListEntry) : SIZE_MAX;
  for (size_t i = 0; i < entries; ++i) {
    // The entry is copied out byte by byte, so the list needs no particular alignment.
    BattleAnimListEntry entry;
    std::memcpy(&entry, list + i * sizeof entry, sizeof entry);
    if (entry.key == 0) return false;
    // A visitor that returns true ends the walk and makes it report success; running out of
    // entries reports false.
    if (visit(static_cast<int>(i), ListEntryView{entry.key, entry.animIdPlusOne})) return true;
  }
  return false;
}

// Item index 0, no item, is given the unanimated type without asking the item data for it.
int ItemWeaponTypeOrNone(int item) {
  return ItemIndexOf(item) ? ItemWeaponType(item) : kUnanimatedWeaponType;
}

int ClassOf(const BattleUnit* unit) { return unit ? UnitClassNumber(&unit->unit) : 0; }

bool IsOneOf(int value, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == value) return true;
  }
  return false;
}

// Turns the rules' "no value" mark into the gauge's own mark before narrowing to 16 bits.
int16_t ShownNumber(int value) {
  return value == kBattleNoValue ? kNoShownNumber : static_cast<int16_t>(value);
}

// Sets sides, units and actorSide together. A one-sided battle returns early with both sides
// animated, so the mapKind of 1 passed for it does not switch the target off.
void PlaceSides(int mapKind) {
  BattleAnimSetup& setup = gBattleAnimSetup;
  setup.sideAnimated[0] = setup.sideAnimated[1] = 1;
  if (gBattleConfig & kBattleOneSided) {
    setup.leftUnit = &gBattleActor;
    setup.rightUnit = &gBattleTarget;
    setup.actorSide = 0;
    return;
  }
  const int v = FactionPaletteOf(gBattleActor.unit.id);
  const int c = FactionPaletteOf(gBattleTarget.unit.id);
  // An enemy or fourth-side actor stands on the left, except when enemy meets enemy. An enemy
  // attacking a player unit gives left; an enemy attacking an enemy gives right, as for a player
  // actor.
  const bool enemyActor = (v == kFactionPaletteEnemy || v == kFactionPaletteFourth) &&
                          !(v == kFactionPaletteEnemy && c == kFactionPaletteEnemy);
  const bool actorLeft = gBattleAnimLinkMode || enemyActor;
  setup.actorSide = actorLeft ? 0 : 1;
  setup.leftUnit = actorLeft ? &gBattleActor : &gBattleTarget;
  setup.rightUnit = actorLeft ? &gBattleTarget : &gBattleActor;
  // The side opposite the actor is switched off: with actorSide 1, side 0 is not animated, and the
  // later loops pass over it.
  if (mapKind == kMapKindOneActor) setup.sideAnimated[1 - setup.actorSide] = 0;
}

// Needs the sides and their tiles to be set. The no-counter test comes first, so such a weapon
// gives the far view even when one side is not animated.
int ChooseDistance() {
  const BattleAnimSetup& setup = gBattleAnimSetup;
  // The weapons no one can answer are shown from afar.
  if (ItemAttributes(gBattleActor.weaponBefore) & kItemNoCounter) return kDistanceFar;
  // Must come before the subtraction, because tiles are stored for animated sides only.
  if (!setup.sideAnimated[0] || !setup.sideAnimated[1]) return kDistanceOneAnimated;
  // Steps along both axes are added: tiles (3,4) and (5,5) give 2 + 1 = 3, the middle distance,
  // while (3,4) and (5,6) give 4, the far one.
  const int d = std::abs(setup.state.tile[0].x - setup.state.tile[1].x) +
                std::abs(setup.state.tile[0].y - setup.state.tile[1].y);
  return d <= 1 ? kDistanceNear : d <= 3 ? kDistanceMiddle : kDistanceFar;
}

void SetPlatformsAndTerrains(int tileset) {
  BattleAnimSetup& setup = gBattleAnimSetup;
  for (int side = 0; side < kBattleSides; ++side) {
    setup.gauge.terrainId[side] = BattleAnimUnit(side)->terrain;
    // Marks the platform as absent first, so a side that is not animated ends without one unless a
    // later override supplies it.
    setup.state.platform[side] = kNoPlatform;
  }
  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    // Replaced before the lookup, so the platform comes from the neutral terrain too. The
    // assignment after the loop also covers a side the loop skipped.
    if (gBattleAnimLinkMode) setup.gauge.terrainId[side] = kNeutralTerrain;
    setup.state.platform[side] =
        static_cast<int16_t>(GetTerrainPlatform(setup.gauge.terrainId[side], tileset));
  }
  if (gBattleAnimLinkMode) setup.gauge.terrainId[0] = setup.gauge.terrainId[1] = kNeutralTerrain;
  // Placed after the terrain lookups so that the promotion's fixed platform and neutral terrain
  // win over them.
  if (gBattleConfig & kBattleClassChange) {
    setup.state.platform[0] = setup.state.platform[1] = kPromotionPlatform;
    setup.gauge.terrainId[0] = setup.gauge.terrainId[1] = kNeutralTerrain;
  }
  // The one-sided scene uses the right side's platform for both, whatever the left unit stands on.
  if (setup.state.distanceMode == kDistanceOneSided) setup.state.platform[0] = setup.state.platform[1];
}

void SetEffectIndexes(const int* shownWeapon) {
  BattleAnimSetup& setup = gBattleAnimSetup;
  if (setup.state.distanceMode == kDistanceOneSided) {
    setup.state.effectIndex[0] = setup.state.effectIndex[1] = kOneSidedEffectIndex;
    return;
  }
  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    setup.state.effectIndex[side] =
        static_cast<int16_t>(LookUpItemEffectIndex(ClassOf(BattleAnimUnit(side)), shownWeapon[side]));
  }
  // Applies when the right-hand unit is the singled-out class and its item is not one of the
  // special animated ones. It replaces the looked-up index, and the side adjustment below still
  // runs on the result.
  if ((gBattleConfig & kBattleItemEffect) && !IsAnimatedSpecialItem(ItemIndexOf(shownWeapon[1])) &&
      ClassOf(setup.rightUnit) == kClassRefreshSinger) {
    setup.state.effectIndex[1] = kRefreshEffectIndex;
  }
  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    setup.state.effectIndex[side] = static_cast<int16_t>(
        AdjustEffectIndexForSide(setup.state.effectIndex[side], side, shownWeapon[side]));
  }
}

// Two classes are shown as a large picture by a side sequence, on the left only.
void AssignLeftSequenceKind() {
  // Other classes write nothing, so PrepareBattleAnimData must call ClearSideEfxStates beforehand
  // or a kind from an earlier battle could remain.
  switch (ClassOf(gBattleAnimSetup.leftUnit)) {
    case kClassSpecialSequence: gSideEfxStates[0].kind = kSideEfxSpecial; break;
    case kClassDragon: gSideEfxStates[0].kind = kSideEfxDragon; break;
    default: break;
  }
}

void SetShownNumbers() {
  BattleAnimSetup& setup = gBattleAnimSetup;
  GaugeNumbers& gauge = setup.gauge;
  const bool oneSided = setup.state.distanceMode == kDistanceOneSided;
  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    const BattleUnit* unit = BattleAnimUnit(side);
    const BattleUnit* other = BattleAnimUnit(1 - side);
    const bool noDamageItem = ItemIndexOf(unit->weapon) == kNoDamageItem;
    gauge.hitChance[side] = ShownNumber(unit->battleHit);
    // The defence is the opponent's, and the result stops at zero: attack 12 against defence 15
    // shows 0, not -3.
    int damage = unit->attack - other->defense;
    if (damage < 0) damage = 0;
    // An attack without a value is tested on the raw number, since the subtraction above has
    // already turned the mark into an ordinary figure.
    gauge.damageValue[side] =
        unit->attack == kBattleNoValue || noDamageItem ? kNoShownNumber : static_cast<int16_t>(damage);
    gauge.critChance[side] = noDamageItem ? kNoShownNumber : ShownNumber(unit->battleCritical);
  }
  // Blanks the right side's numbers after the loop has filled them; the left side keeps its own.
  if (oneSided) gauge.hitChance[1] = gauge.damageValue[1] = gauge.critChance[1] = kNoShownNumber;
  gauge.triangleValue[0] = gauge.triangleValue[1] = 0;
  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    const BattleUnit* unit = BattleAnimUnit(side);
    const BattleUnit* other = BattleAnimUnit(1 - side);
    gauge.expBefore[side] = static_cast<int8_t>(unit->expBefore);  // 255 (gains none) reads as -1
    gauge.expGain[side] = unit->expGained;
    // The one-sided scene needs the experience figures above but skips the comparison of weapons,
    // leaving both triangle values at 0.
    if (oneSided) continue;
    gauge.triangleValue[side] = unit->triangleHitBonus;
    int icon = HasEffectivenessProtection(&unit->unit, &other->unit);
    // Tried only when the protection check gave zero, so protection takes precedence for the icon.
    if (!icon) icon = IsWeaponEffectiveAgainst(unit->weapon, &other->unit);
    gauge.weaponIconValue[side] = static_cast<int16_t>(icon);
  }
}

// Reads the event flag, so it has to run before that flag is cleared. Modes 0 and 3 accept
// outright, mode 1 accepts the three exceptions, and other modes refuse.
bool IsShownAsScene() {
  const int mode = GetBattleAnimationMode();
  if (mode == 0 || mode == kBattleAnimModeWithTerrain) return true;
  if (mode != kBattleAnimModeOff) return false;
  return gBattleAnimSetup.state.distanceMode == kDistanceOneSided || gBattleAnimSetup.arenaBattle ||
         IsEventBattleAnim();
}

// Checks one direction; AcceptsScene calls it twice with the units exchanged, so it does not
// matter which side the transforming unit is on.
bool RefusesTransformingUnit(const BattleUnit* unit, const BattleUnit* other) {
  return ClassOf(unit) == kClassTransforming &&
         IsOneOf(ItemIndexOf(other->weaponBefore), {82, 83, 81, kNoDamageItem});
}

// A ROM's class list may name any id; only the catalogue's rows can play.
bool HasAnimationRow(int animId) { return animId < kBattleAnimEntryCount; }

// Gives the final answer from a completed set-up. The tests run from general refusals to the
// dragon's exception and then to the ordinary checks, so the exception cannot override missing
// tables, a ballista or a refused transforming unit.
bool AcceptsScene(int mapKind, bool show) {
  const BattleAnimSetup& setup = gBattleAnimSetup;
  if (!AreBattleAnimTablesFound()) return false;
  const BattleUnit* left = setup.leftUnit;
  const BattleUnit* right = setup.rightUnit;
  // The two state words are joined, so one unit on a ballista is enough to refuse. One-sided
  // scenes are exempt.
  if (setup.state.distanceMode != kDistanceOneSided &&
      ((left->unit.state | right->unit.state) & kUnitOnBallista)) {
    return false;
  }
  if (RefusesTransformingUnit(left, right) || RefusesTransformingUnit(right, left)) return false;
  // This branch returns before show is looked at, so the scene plays even when the player's mode
  // would refuse it, and status, platform and terrain are not tested. Holding the bypass item
  // sends the dragon through the ordinary checks instead.
  if (mapKind != kMapKindOneActor && ClassOf(left) == kClassDragon &&
      ItemIndexOf(left->weaponBefore) != kItemDragonBypass && ClassOf(right) != kClassSpecialSequence &&
      ClassOf(right) != kClassUnanimatedFoe) {
    // The dragon's own picture stands in for its animation; the other side
    // still needs one to play.
    for (int side = 0; side < kBattleSides; ++side) {
      if (setup.sideAnimated[side] && !HasAnimationRow(setup.animId[side])) return false;
    }
    return true;
  }
  if (!show) return false;
  // One failing animated side refuses the whole scene; a side that is not animated cannot cause a
  // refusal here.
  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    const int terrain = setup.gauge.terrainId[side];
    if ((BattleAnimUnit(side)->unit.status & 0xF) == kStatusRefused || !HasAnimationRow(setup.animId[side]) ||
        setup.state.effectIndex[side] == kRefusedEffectIndex || setup.state.platform[side] == kNoPlatform ||
        terrain == kTerrainRefusedA || terrain == kTerrainRefusedB) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Returns whether the scene is to be played. There is no early exit, so the set-up is filled in
// even when the answer is false.
bool PrepareBattleAnimData() {
  BattleAnimSetup& setup = gBattleAnimSetup;
  ClearSideEfxStates();
  setup.arenaBattle = (gBattleConfig & kBattleArena) ? 1 : 0;
  gBattleAnimLinkMode = (gMapScreenState.flags & kMapFlagLinkArena) ? 1 : 0;
  // For an ordinary battle this is provisional: ChooseDistance replaces it once the tiles are
  // known. The one-sided mode stays as set here.
  setup.state.distanceMode = (gBattleConfig & kBattleOneSided) ? kDistanceOneSided : kDistanceNear;

  int mapKind = kMapKindOneActor;  // the one-sided scene counts as one actor
  if (!(gBattleConfig & kBattleOneSided)) {
    mapKind = (gBattleConfig & kBattleItemEffect) || !gBattleActor.weapon
                  ? kMapKindDefault
                  : GetWeaponMapAnimKind(gBattleActor.weapon);
  }
  // Has to precede the loops below, which find their units through the sides and skip those not
  // animated.
  PlaceSides(mapKind);

  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    const MapUnit& unit = BattleAnimUnit(side)->unit;
    // Map position in pixels less the camera, back in tiles: x 10 with the camera at 40 gives (160
    // - 40) >> 4 = 7. Both sides shift by the same camera offset, so their distance stays that of
    // the map.
    setup.state.tile[side].x = static_cast<int16_t>((unit.x * 16 - gMapScreenState.cameraX) >> 4);
    setup.state.tile[side].y = static_cast<int16_t>((unit.y * 16 - gMapScreenState.cameraY) >> 4);
  }

  const bool oneSided = setup.state.distanceMode == kDistanceOneSided;
  if (!oneSided) setup.state.distanceMode = static_cast<int16_t>(ChooseDistance());
  // A side that is not animated keeps weapon 0, which counts as no item in the lookups below.
  int shownWeapon[kBattleSides] = {0, 0};
  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    const BattleUnit* unit = BattleAnimUnit(side);
    const uint8_t* list = ClassBattleAnimList(&unit->unit);
    int position = 0;
    shownWeapon[side] = oneSided ? unit->weapon : unit->weaponBefore;
    // A one-sided scene searches the class's list with the weapon held now. Other battles use the
    // weapon held before the fight, and a character's own list may replace the class's.
    setup.animId[side] = oneSided ? FindBattleAnimIdForItem(&unit->unit, list, shownWeapon[side], &position)
                                  : FindBattleAnimIdForUnit(&unit->unit, list, shownWeapon[side], &position);
    // The item search gives nothing for no weapon, and the scene would be
    // refused: a unit promoted while it holds no weapon would see the
    // screen go black and come back, its promotion never shown. It is shown
    // in its class's figure holding nothing, as the class choice shows it.
    if (oneSided && !shownWeapon[side] && setup.animId[side] == kNoBattleAnim)
      setup.animId[side] = FindUnarmedBattleAnimId(list);
  }

  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    const MapUnit& unit = BattleAnimUnit(side)->unit;
    setup.characterPalette[side] =
        static_cast<int16_t>(FindCharacterPaletteIndex(UnitCharacterNumber(&unit), UnitClassNumber(&unit)));
    // Depends on the animation id chosen in the loop above, so it cannot be moved ahead of it.
    setup.secondPalette[side] = GetWeaponSecondPalette(setup.animId[side], shownWeapon[side]);
  }

  const ChapterInfo* chapter = GetChapterInfo(gPlayState.chapter);
  const int tileset = chapter ? chapter->battleBackground : 0;
  SetPlatformsAndTerrains(tileset);

  setup.weatherTint = gPlayState.weather == 1 || gPlayState.weather == 2;
  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    const BattleUnit* unit = BattleAnimUnit(side);
    // A unit without a class gets size 0 instead of a read through a null pointer.
    setup.gauge.classSize[side] = unit->unit.unitClass ? unit->unit.unitClass->constitution : 0;
    setup.gauge.currentHp[side] = unit->hpBefore;
    setup.gauge.maxHp[side] = unit->unit.maxHp;
  }

  BuildBattleRoundTypes();
  SetEffectIndexes(shownWeapon);
  if (setup.state.distanceMode <= kDistanceFar) AssignLeftSequenceKind();

  setup.characterId[0] = setup.characterId[1] = 0;
  for (int side = 0; side < kBattleSides; ++side) {
    if (!setup.sideAnimated[side]) continue;
    const MapUnit& unit = BattleAnimUnit(side)->unit;
    setup.factionPalette[side] = static_cast<uint16_t>(FactionPaletteOf(unit.id));
    setup.characterId[side] = static_cast<uint8_t>(UnitCharacterNumber(&unit));
  }
  SetShownNumbers();

  // Link battles use the swap value 1 whatever the player's option says, and both sides share the
  // one value.
  const uint16_t swap =
      gBattleAnimLinkMode ? 1 : static_cast<uint16_t>(GetGameOption(OptionField::kAltBattlePalettes));
  setup.paletteSwap[0] = setup.paletteSwap[1] = swap;

  setup.backgroundId = 0;
  if (GetBattleAnimationMode() == kBattleAnimModeWithTerrain) {
    // One background serves the whole scene, so the left side's terrain decides unless that side
    // is not animated. The terrain used already includes the neutral replacements.
    const int side = setup.sideAnimated[0] ? 0 : 1;
    setup.backgroundId = static_cast<uint16_t>(GetTerrainBackground(setup.gauge.terrainId[side], tileset));
  }
  if (gBattleConfig & kBattleClassChange) setup.backgroundId = kPromotionBackground;

  // The answer is kept before the event flag is cleared, so the flag counts for this battle and
  // does not carry over to the next.
  const bool show = IsShownAsScene();
  ClearEventBattleAnimFlag();
  return AcceptsScene(mapKind, show);
}

// Searches the list for the exact item, then for its weapon type. A null list, no match, or an
// item of the unanimated type outside the special range gives kNoBattleAnim. The position is
// written on a match only, so the caller must give it a starting value.
uint16_t FindBattleAnimIdForItem(const MapUnit*, const uint8_t* list, int item, int* position) {
  if (!list) return kNoBattleAnim;
  const int index = ItemIndexOf(item);
  const int type = ItemWeaponTypeOrNone(item);
  if (type == kUnanimatedWeaponType && !IsAnimatedSpecialItem(index)) return kNoBattleAnim;
  uint16_t found = kNoBattleAnim;
  auto take = [&](int at, ListEntryView entry) {
    // Lists store ids one higher than the catalogue row: a stored 38 means row 37.
    found = static_cast<uint16_t>(entry.animIdPlusOne - 1);
    if (position) *position = at;
    return true;
  };
  // The exact item wins over its weapon type wherever each stands.
  if (WalkAnimList(list, [&](int at, ListEntryView entry) {
        // Keys below kAnimListTypeKey are item numbers and those from it upward are weapon types,
        // so the two passes cannot mistake one for the other.
        return entry.key < kAnimListTypeKey && entry.key == index && take(at, entry);
      })) {
    return found;
  }
  WalkAnimList(list, [&](int at, ListEntryView entry) {
    return entry.key >= kAnimListTypeKey && entry.key == kAnimListTypeKey + type && take(at, entry);
  });
  return found;
}

// Looks straight for the unanimated type's entry, which FindBattleAnimIdForItem does not reach
// when there is no weapon because it returns before searching.
uint16_t FindUnarmedBattleAnimId(const uint8_t* list) {
  uint16_t found = kNoBattleAnim;
  if (!list) return found;
  WalkAnimList(list, [&](int, ListEntryView entry) {
    if (entry.key != kAnimListTypeKey + kUnanimatedWeaponType) return false;
    found = static_cast<uint16_t>(entry.animIdPlusOne - 1);
    return true;
  });
  return found;
}

// Chooses the list, then leaves the search to FindBattleAnimIdForItem. A nonzero list number on
// the character replaces the class's list entirely; there is no second search in the class's list
// if that one has no match.
uint16_t FindBattleAnimIdForUnit(const MapUnit* unit, const uint8_t* list, int item, int* position) {
  const CharacterSheet* character = unit ? unit->character : nullptr;
  if (character) {
    // The promoted ability counts whether it comes from the character or from the class, and a
    // unit without a class adds nothing.
    const uint32_t abilities = character->abilities | (unit->unitClass ? unit->unitClass->abilities : 0);
    const int number =
        abilities & kAbilityPromoted ? character->promotedBattleAnimList : character->battleAnimList;
    if (number) list = reinterpret_cast<const uint8_t*>(CharacterAnimList(number));
  }
  return FindBattleAnimIdForItem(unit, list, item, position);
}

const uint8_t* ClassBattleAnimList(const MapUnit* unit) {
  if (!unit || !unit->unitClass) return nullptr;
  // The size asked for covers a single entry, since the list's length is not known here;
  // WalkAnimList finds the end.
  return RomData(unit->unitClass->battleAnims, sizeof(BattleAnimListEntry));
}

// Zero means no second palette, which is the result for other animations and for other weapons.
uint32_t GetWeaponSecondPalette(int animId, int weapon) {
  // Kept: ids 201-203 pass the test too, though no animation has them.
  if (animId != kSecondPaletteAnim && (animId < 201 || animId > 203)) return 0;
  switch (ItemIndexOf(weapon)) {
    case 53: return kSecondPaletteItem53;
    case 54: return kSecondPaletteItem54;
    case 55: return kSecondPaletteItem55;
    default: return 0;
  }
}

// Looks at the side bits of the unit id only; values outside the three named sides count as the
// player's.
int FactionPaletteOf(int unitId) {
  switch (unitId & kSideMask) {
    case kSideEnemy: return kFactionPaletteEnemy;
    case kSideOther: return kFactionPaletteOther;
    case kSideFourth: return kFactionPaletteFourth;
    default: return kFactionPalettePlayer;
  }
}

// Returns the weapon's own effect unless it is the thrown mark, in which case the class number
// decides.
uint16_t LookUpItemEffectIndex(int classNumber, int weapon) {
  const uint16_t index = static_cast<uint16_t>(GetWeaponMapAnimEffect(weapon));
  // A thrown weapon takes the look of the class that throws it.
  if (index != kFirstThrownLook) return index;
  return static_cast<uint16_t>(ThrownLookForClass(classNumber));
}

int AdjustEffectIndexForSide(int index, int side, int weapon) {
  // The narrowing lets an index held as unsigned 65535 count as -1 too; either becomes effect 0.
  if (static_cast<int16_t>(index) == -1) return 0;
  // These four items keep their effect on the side that initiated the battle; on the other side
  // the index becomes 0.
  if (side != gBattleAnimSetup.initiatingSide && IsOneOf(ItemIndexOf(weapon), {84, 85, 86, 88})) return 0;
  return index;
}

bool IsAnimatedSpecialItem(int item) { return item >= 125 && item <= 128; }

int GetTerrainPlatform(int terrain, int tileset) {
  // Tilesets count from 1, so tileset 3 reads the table two strides after the first. Numbers
  // outside the range, including the 0 used when there is no chapter data, take the default table.
  const uint32_t table = tileset >= 1 && tileset <= kBattleTilesets
                             ? kTerrainPlatformTables + kTerrainTableStride * (tileset - 1)
                             : kDefaultTerrainPlatforms;
  const int8_t* value = RomData<int8_t>(table + static_cast<uint32_t>(terrain));
  // Table values are one higher than the platform number: 21 gives platform 20. An unreadable
  // entry gives kNoPlatform, which makes AcceptsScene refuse an ordinary scene.
  return value ? *value - 1 : kNoPlatform;
}

int GetTerrainBackground(int terrain, int tileset) {
  const uint32_t table = tileset >= 1 && tileset <= kBattleTilesets
                             ? kTerrainBackgroundTables + kTerrainTableStride * (tileset - 1)
                             : kDefaultTerrainBackgrounds;
  const uint8_t* value = RomData<uint8_t>(table + static_cast<uint32_t>(terrain));
  // Unlike platforms, background numbers are used as stored, and an unreadable entry falls back to
  // 0.
  return value ? *value : 0;
}

int GetInitialCameraSide() {
  const BattleAnimSetup& setup = gBattleAnimSetup;
  switch (setup.state.distanceMode) {
    case kDistanceMiddle: return setup.initiatingSide;
    case kDistanceFar:
      // The quote lookup depends on the order of the two characters, so both orders are tried and
      // the side whose character comes first in the matching pair gets the camera. The left side
      // is tried first.
      if (HasBattleQuote(setup.characterId[0], setup.characterId[1])) return 0;
      if (HasBattleQuote(setup.characterId[1], setup.characterId[0])) return 1;
      return setup.initiatingSide;
    default: return 1;
  }
}

// Set this before PrepareBattleAnimData, which reads it once and clears it; each event battle has
// to set it again.
void SetEventBattleAnimFlag() { gBattleAnimSetup.eventBattle = 1; }
void ClearEventBattleAnimFlag() { gBattleAnimSetup.eventBattle = 0; }
bool IsEventBattleAnim() { return gBattleAnimSetup.eventBattle != 0; }

// The mask keeps the index at 0 or 1 in this and the next two getters: side 3 reads side 1. The
// value may be kNoShownNumber, so test for that before calculating with it.
int GetBattleAnimHitChance(int side) { return gBattleAnimSetup.gauge.hitChance[side & 1]; }
int GetBattleAnimDamage(int side) { return gBattleAnimSetup.gauge.damageValue[side & 1]; }
int GetBattleAnimCritChance(int side) { return gBattleAnimSetup.gauge.critChance[side & 1]; }

bool IsArenaBattleAnim() { return gBattleAnimSetup.arenaBattle != 0; }
