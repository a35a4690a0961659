/*
 * Maps an effect index to the function that starts the effect and to a text name for it. A row's
 * position is its index, so inserting, removing or sorting rows would give later indices the wrong
 * effect, and a slot without an effect of its own still keeps its place. BeginNoEffect fills rows
 * 17, 24, 33, 35, 54, 56 and 57, with the index added to the name text so that the rows can be
 * told apart. Row 50 holds null in both fields, so the starter must be tested before it is called
 * and the name before it is printed.
 */
#include "data/spell_effect_starters.h"

#include <array>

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
    {BeginDummymagicEffect, "BeginDummymagicEffect"},      // 0
    {BeginTeonoEffect, "BeginTeonoEffect"},                // 1
    {BeginArrowEffect, "BeginArrowEffect"},                // 2
    {BeginTeyariEffectOf<3>, "BeginTeyariEffect3"},        // 3
    {BeginTeyariEffectOf<4>, "BeginTeyariEffect4"},        // 4
    {BeginTeyariEffectOf<5>, "BeginTeyariEffect5"},        // 5
    {BeginTeyariEffectOf<6>, "BeginTeyariEffect6"},        // 6
    {BeginTeyariEffectOf<7>, "BeginTeyariEffect7"},        // 7
    {BeginTeyariEffectOf<8>, "BeginTeyariEffect8"},        // 8
    {BeginTeyariEffectOf<9>, "BeginTeyariEffect9"},        // 9
    {BeginTeyariEffectOf<10>, "BeginTeyariEffect10"},      // 10
    {BeginTeyariEffectOf<11>, "BeginTeyariEffect11"},      // 11
    {BeginTeyariEffectOf<12>, "BeginTeyariEffect12"},      // 12
    {BeginTeyariEffectOf<13>, "BeginTeyariEffect13"},      // 13
    {BeginSongEffect, "BeginSongEffect"},                  // 14
    {BeginDanceEffect, "BeginDanceEffect"},                // 15
    {BeginShooterEffect, "BeginShooterEffect"},            // 16
    {BeginNoEffect, "BeginNoEffect17"},                    // 17
    {BeginHurtmutEffect, "BeginHurtmutEffect"},            // 18
    {BeginFirebreathEffect, "BeginFirebreathEffect"},      // 19
    {BeginIcebreathEffect, "BeginIcebreathEffect"},        // 20
    {BeginDarkbreathEffect, "BeginDarkbreathEffect"},      // 21
    {BeginFireEffect, "BeginFireEffect"},                  // 22
    {BeginElfireEffect, "BeginElfireEffect"},              // 23
    {BeginNoEffect, "BeginNoEffect24"},                    // 24
    {BeginThunderEffect, "BeginThunderEffect"},            // 25
    {BeginThunderstormEffect, "BeginThunderstormEffect"},  // 26
    {BeginFimbulvetrEffect, "BeginFimbulvetrEffect"},      // 27
    {BeginAlacaliburEffect, "BeginAlacaliburEffect"},      // 28
    {BeginMistyrainEffect, "BeginMistyrainEffect"},        // 29
    {BeginResireEffect, "BeginResireEffect"},              // 30
    {BeginLightningEffect, "BeginLightningEffect"},        // 31
    {BeginPurgeEffect, "BeginPurgeEffect"},                // 32
    {BeginNoEffect, "BeginNoEffect33"},                    // 33
    {BeginDevineEffect, "BeginDevineEffect"},              // 34
    {BeginNoEffect, "BeginNoEffect35"},                    // 35
    {BeginHazymoonEffect, "BeginHazymoonEffect"},          // 36
    {BeginFenrirEffect, "BeginFenrirEffect"},              // 37
    {BeginLiveEffect, "BeginLiveEffect"},                  // 38
    {BeginReliveEffect, "BeginReliveEffect"},              // 39
    {BeginRecoverEffect, "BeginRecoverEffect"},            // 40
    {BeginReblowEffect, "BeginReblowEffect"},              // 41
    {BeginReserveEffect, "BeginReserveEffect"},            // 42
    {BeginReserveAltEffect, "BeginReserveAltEffect"},      // 43
    {BeginRestEffect, "BeginRestEffect"},                  // 44
    {BeginSilenceEffect, "BeginSilenceEffect"},            // 45
    {BeginSleepEffect, "BeginSleepEffect"},                // 46
    {BeginHammarneEffect, "BeginHammarneEffect"},          // 47
    {BeginBerserkEffect, "BeginBerserkEffect"},            // 48
    {BeginMshieldEffect, "BeginMshieldEffect"},            // 49
    {nullptr, nullptr},                                    // 50: no starter
    {BeginShineEffect, "BeginShineEffect"},                // 51
    {BeginLunaEffect, "BeginLunaEffect"},                  // 52
    {BeginExcaliburEffect, "BeginExcaliburEffect"},        // 53
    {BeginNoEffect, "BeginNoEffect54"},                    // 54
    {BeginOuraEffect, "BeginOuraEffect"},                  // 55
    {BeginNoEffect, "BeginNoEffect56"},                    // 56
    {BeginNoEffect, "BeginNoEffect57"},                    // 57
    {BeginDanceparaEffectOf<1>, "BeginDancepara1Effect"},  // 58
    {BeginDanceparaEffectOf<2>, "BeginDancepara2Effect"},  // 59
    {BeginDanceparaEffectOf<3>, "BeginDancepara3Effect"},  // 60
    {BeginDanceparaEffectOf<4>, "BeginDancepara4Effect"},  // 61
    {BeginStoneEffect, "BeginStoneEffect"},                // 62
    // The boss effects.
    {BeginIvaldiEffect, "BeginIvaldiEffect"},                // 63
    {BeginMaohFlashEffect, "BeginMaohFlashEffect"},          // 64
    {BeginDarkGradoEffect, "BeginDarkGradoEffect"},          // 65
    {BeginCrimsonEyeEffect, "BeginCrimsonEyeEffect"},        // 66
    {BeginEvilEyeEffect, "BeginEvilEyeEffect"},              // 67
    {BeginDarkLongMonsEffect, "BeginDarkLongMonsEffect"},    // 68
    {BeginGorgonEffect, "BeginGorgonEffect"},                // 69
    {BeginNaglfarEffect, "BeginNaglfarEffect"},              // 70
    {BeginDrzDrakbreathEffect, "BeginDrzDrakbreathEffect"},  // 71
};
// The array takes its length from its rows, so this is what ties it to the index range: rows 0 to
// 71 make 72. It cannot notice two rows that have changed places, so check the index comments by
// hand after an edit. The template rows help with that: the argument of BeginTeyariEffectOf equals
// the row number from 3 to 13, and the argument of BeginDanceparaEffectOf is the row number less
// 57, so argument 4 stands at row 61. Their name texts repeat the argument and have to change with
// it.
static_assert(std::size(kEffectStarterTable) == kEffectStarterCount);
