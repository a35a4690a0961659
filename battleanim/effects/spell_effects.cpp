#include "battleanim/effects/spell_effects.h"

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_layers.h"
#include "data/spell_effect_starters.h"
#include "data/spell_effects_fire.h"
#include "data/spell_effects_weapons.h"
#include "port/core/log.h"

namespace {

// The transformation sequence writes -1 for a side whose unit falls.
constexpr int kTransformEffectIndex = -1;

enum MissingStarter {
  kFallenTransformation,
  kRefusedEffect,
  kOutsideTable,
  kNoStarter,
  kMissingStarterCauses
};

constexpr const char* kMissingStarterTexts[kMissingStarterCauses] = {
    "the fallen transformation's index",  // kFallenTransformation
    "a refused effect index",             // kRefusedEffect
    "an index outside the table",         // kOutsideTable
    "an entry without a starter",         // kNoStarter
};

// Why a side's index has no starter of its own; kMissingStarterCauses when
// it has one.
int MissingStarterCause(int index) {
  if (index == kTransformEffectIndex) return kFallenTransformation;
  if (index == kRefusedEffectIndex) return kRefusedEffect;
  if (index < 0 || index >= kEffectStarterCount) return kOutsideTable;
  const EffectStarterRow& row = kEffectStarterTable[index];
  if (!row.starter) return kNoStarter;
  return kMissingStarterCauses;
}

bool gMissingStarterLogged[kMissingStarterCauses];

}  // namespace

void BeginDummymagicEffect(AnimInstance* anim) { StartEfxMember(kDummymagicStarter, anim); }
void BeginFireEffect(AnimInstance* anim) { StartEfxMember(kFireStarter, anim); }
void BeginElfireEffect(AnimInstance* anim) { StartEfxMember(kElfireStarter, anim); }
void BeginNoEffect(AnimInstance*) {}

void StartSpellEffect(AnimInstance* anim) {
  const int index = gBattleAnimSetup.state.effectIndex[IsAnimOnRight(anim)];
  const int cause = MissingStarterCause(index);
  if (cause != kMissingStarterCauses) {
    // The strike must still land and the turn pass: the neutral effect.
    if (!gMissingStarterLogged[cause]) {
      gMissingStarterLogged[cause] = true;
      LogWarning("spell effect: %s (%d); the neutral effect plays (further cases are not logged)",
                 kMissingStarterTexts[cause], index);
    }
    BeginDummymagicEffect(anim);
    return;
  }
  kEffectStarterTable[index].starter(anim);
}
