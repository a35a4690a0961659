#include "battleanim/effects/skill_banners.h"

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the skill banners; the banner is only recorded, and it is
// over at once.
void BeginSkillType01Banner(AnimInstance* anim) {
  NotBuilt("battle effects", "BeginSkillType01Banner", {IsAnimOnRight(anim)});
  anim->roundState |= kActionStartedAndDone;
}

// NOT BUILT YET: the skill banners; as above.
void BeginSkillCommonBanner(AnimInstance* anim, int kind) {
  NotBuilt("battle effects", "BeginSkillCommonBanner", {IsAnimOnRight(anim), kind});
  anim->roundState |= kActionStartedAndDone;
}
