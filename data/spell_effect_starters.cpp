#include "data/spell_effect_starters.h"

#include <iterator>

#include "battleanim/effects/boss_effects_crimson_eye.h"
#include "battleanim/effects/boss_effects_darkgrado.h"
#include "battleanim/effects/boss_effects_gorgon.h"
#include "battleanim/effects/boss_effects_ivaldi.h"
#include "battleanim/effects/boss_effects_maohflash.h"
#include "battleanim/effects/boss_effects_naglfar.h"
#include "battleanim/effects/staff_effects.h"
#include "battleanim/effects/tome_effects.h"
#include "battleanim/effects/weapon_effects.h"

// Rows whose family is still to come name their starter and are not built:
// the dispatcher plays index 0 for them.
const EffectStarterRow kEffectStarterTable[] = {
    {BeginDummymagicEffect, "BeginDummymagicEffect", true},      // 0
    {BeginTeonoEffect, "BeginTeonoEffect", true},                // 1
    {BeginArrowEffect, "BeginArrowEffect", true},                // 2
    {BeginTeyariEffectOf<3>, "BeginTeyariEffect3", true},        // 3
    {BeginTeyariEffectOf<4>, "BeginTeyariEffect4", true},        // 4
    {BeginTeyariEffectOf<5>, "BeginTeyariEffect5", true},        // 5
    {BeginTeyariEffectOf<6>, "BeginTeyariEffect6", true},        // 6
    {BeginTeyariEffectOf<7>, "BeginTeyariEffect7", true},        // 7
    {BeginTeyariEffectOf<8>, "BeginTeyariEffect8", true},        // 8
    {BeginTeyariEffectOf<9>, "BeginTeyariEffect9", true},        // 9
    {BeginTeyariEffectOf<10>, "BeginTeyariEffect10", true},      // 10
    {BeginTeyariEffectOf<11>, "BeginTeyariEffect11", true},      // 11
    {BeginTeyariEffectOf<12>, "BeginTeyariEffect12", true},      // 12
    {BeginTeyariEffectOf<13>, "BeginTeyariEffect13", true},      // 13
    {BeginSongEffect, "BeginSongEffect", true},                  // 14
    {BeginDanceEffect, "BeginDanceEffect", true},                // 15
    {BeginShooterEffect, "BeginShooterEffect", true},            // 16
    {BeginNoEffect, "BeginNoEffect17", true},                    // 17
    {BeginHurtmutEffect, "BeginHurtmutEffect", true},            // 18
    {BeginFirebreathEffect, "BeginFirebreathEffect", true},      // 19
    {BeginIcebreathEffect, "BeginIcebreathEffect", true},        // 20
    {BeginDarkbreathEffect, "BeginDarkbreathEffect", true},      // 21
    {BeginFireEffect, "BeginFireEffect", true},                  // 22
    {BeginElfireEffect, "BeginElfireEffect", true},              // 23
    {BeginNoEffect, "BeginNoEffect24", true},                    // 24
    {BeginThunderEffect, "BeginThunderEffect", true},            // 25
    {BeginThunderstormEffect, "BeginThunderstormEffect", true},  // 26
    {BeginFimbulvetrEffect, "BeginFimbulvetrEffect", true},      // 27
    {BeginAlacaliburEffect, "BeginAlacaliburEffect", true},      // 28
    {BeginMistyrainEffect, "BeginMistyrainEffect", true},        // 29
    {BeginResireEffect, "BeginResireEffect", true},              // 30
    {BeginLightningEffect, "BeginLightningEffect", true},        // 31
    {BeginPurgeEffect, "BeginPurgeEffect", true},                // 32
    {BeginNoEffect, "BeginNoEffect33", true},                    // 33
    {BeginDevineEffect, "BeginDevineEffect", true},              // 34
    {BeginNoEffect, "BeginNoEffect35", true},                    // 35
    {BeginHazymoonEffect, "BeginHazymoonEffect", true},          // 36
    {BeginFenrirEffect, "BeginFenrirEffect", true},              // 37
    {BeginLiveEffect, "BeginLiveEffect", true},                  // 38
    {BeginReliveEffect, "BeginReliveEffect", true},              // 39
    {BeginRecoverEffect, "BeginRecoverEffect", true},            // 40
    {BeginReblowEffect, "BeginReblowEffect", true},              // 41
    {BeginReserveEffect, "BeginReserveEffect", true},            // 42
    {BeginReserveAltEffect, "BeginReserveAltEffect", true},      // 43
    {BeginRestEffect, "BeginRestEffect", true},                  // 44
    {BeginSilenceEffect, "BeginSilenceEffect", true},            // 45
    {BeginSleepEffect, "BeginSleepEffect", true},                // 46
    {BeginHammarneEffect, "BeginHammarneEffect", true},          // 47
    {BeginBerserkEffect, "BeginBerserkEffect", true},            // 48
    {BeginMshieldEffect, "BeginMshieldEffect", true},            // 49
    {nullptr, nullptr, true},                                    // 50: no starter
    {BeginShineEffect, "BeginShineEffect", true},                // 51
    {BeginLunaEffect, "BeginLunaEffect", true},                  // 52
    {BeginExcaliburEffect, "BeginExcaliburEffect", true},        // 53
    {BeginNoEffect, "BeginNoEffect54", true},                    // 54
    {BeginOuraEffect, "BeginOuraEffect", true},                  // 55
    {BeginNoEffect, "BeginNoEffect56", true},                    // 56
    {BeginNoEffect, "BeginNoEffect57", true},                    // 57
    {BeginDanceparaEffectOf<1>, "BeginDancepara1Effect", true},  // 58
    {BeginDanceparaEffectOf<2>, "BeginDancepara2Effect", true},  // 59
    {BeginDanceparaEffectOf<3>, "BeginDancepara3Effect", true},  // 60
    {BeginDanceparaEffectOf<4>, "BeginDancepara4Effect", true},  // 61
    {BeginStoneEffect, "BeginStoneEffect", true},                // 62
    // The boss effects.
    {BeginIvaldiEffect, "BeginIvaldiEffect", true},                // 63
    {BeginMaohFlashEffect, "BeginMaohFlashEffect", true},          // 64
    {BeginDarkGradoEffect, "BeginDarkGradoEffect", true},          // 65
    {BeginCrimsonEyeEffect, "BeginCrimsonEyeEffect", true},        // 66
    {BeginEvilEyeEffect, "BeginEvilEyeEffect", true},              // 67
    {BeginDarkLongMonsEffect, "BeginDarkLongMonsEffect", true},    // 68
    {BeginGorgonEffect, "BeginGorgonEffect", true},                // 69
    {BeginNaglfarEffect, "BeginNaglfarEffect", true},              // 70
    {BeginDrzDrakbreathEffect, "BeginDrzDrakbreathEffect", true},  // 71
};
static_assert(std::size(kEffectStarterTable) == kEffectStarterCount);
