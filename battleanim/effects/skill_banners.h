// The skill banners shown when a unit's skill fires, and the triangle attack
// that plays its partners' show before the first round.
#pragma once

#include <cstdint>

struct AnimInstance;
struct MapUnit;

// Both banners freeze all four battle animations and release them (bits
// 0x20 and 0x40 of roundState) when they are over; command 7 waits for that.
void BeginSkillType01Banner(AnimInstance* anim);
// statusOnEnd 1: the opponent's status colour turns to state 12 at the end.
void BeginSkillCommonBanner(AnimInstance* anim, int statusOnEnd);

// 1 lets the battle scene go on past the triangle attack.
extern uint32_t gTriangleAttackDone;
// Starts "ekrTriangle" on the animation; gTriangleAttackDone 0 until it ran.
void BeginTriangleAttack(AnimInstance* anim);

// A partner's values for one variant; a missing partner has 0 for both.
struct TrianglePartnerValues {
  int partnerClass;
  int partnerWeapon;
};
TrianglePartnerValues TrianglePegasusValues(const MapUnit* partner);
TrianglePartnerValues TriangleArmorValues(const MapUnit* partner);
// Class ids 9 to 12 play the armour variant, every other the pegasus one.
bool IsTriangleArmorClass(int classId);

// The variants' steps, at fixed frames of their main procs. `which` 0 is the
// first partner, 1 the second.
void StartTriPegasusSprite(AnimInstance* anim, int which, int partnerClass, int partnerWeapon);
void StartTriPegasusBg(AnimInstance* opponent, int which, int partnerClass, int partnerWeapon);
void StartTriArmorPair(AnimInstance* anim, int partnerClass1, int partnerClass2, int partnerWeapon1,
                       int partnerWeapon2);
void StartTriArmorCharge(AnimInstance* anim, int which, int partnerClass, int partnerWeapon);
