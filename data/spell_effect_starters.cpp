#include "data/spell_effect_starters.h"

#include <iterator>

#include "battleanim/effects/tome_effects.h"

// Rows whose family is still to come name their starter and are not built:
// the dispatcher plays index 0 for them.
const EffectStarterRow kEffectStarterTable[] = {
    {BeginDummymagicEffect, "BeginDummymagicEffect", true},      // 0
    {nullptr, "BeginTeonoEffect", false},                        // 1
    {nullptr, "BeginArrowEffect", false},                        // 2
    {nullptr, "BeginTeyariEffect3", false},                      // 3
    {nullptr, "BeginTeyariEffect4", false},                      // 4
    {nullptr, "BeginTeyariEffect5", false},                      // 5
    {nullptr, "BeginTeyariEffect6", false},                      // 6
    {nullptr, "BeginTeyariEffect7", false},                      // 7
    {nullptr, "BeginTeyariEffect8", false},                      // 8
    {nullptr, "BeginTeyariEffect9", false},                      // 9
    {nullptr, "BeginTeyariEffect10", false},                     // 10
    {nullptr, "BeginTeyariEffect11", false},                     // 11
    {nullptr, "BeginTeyariEffect12", false},                     // 12
    {nullptr, "BeginTeyariEffect13", false},                     // 13
    {nullptr, "BeginSongEffect", false},                         // 14
    {nullptr, "BeginDanceEffect", false},                        // 15
    {nullptr, "BeginShooterEffect", false},                      // 16
    {BeginNoEffect, "BeginNoEffect17", true},                    // 17
    {nullptr, "BeginHurtmutEffect", false},                      // 18
    {nullptr, "BeginFirebreathEffect", false},                   // 19
    {nullptr, "BeginIcebreathEffect", false},                    // 20
    {nullptr, "BeginDarkbreathEffect", false},                   // 21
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
    {nullptr, "BeginLiveEffect", false},                         // 38
    {nullptr, "BeginReliveEffect", false},                       // 39
    {nullptr, "BeginRecoverEffect", false},                      // 40
    {nullptr, "BeginReblowEffect", false},                       // 41
    {nullptr, "BeginReserveEffect", false},                      // 42
    {nullptr, "BeginReserveAltEffect", false},                   // 43
    {nullptr, "BeginRestEffect", false},                         // 44
    {nullptr, "BeginSilenceEffect", false},                      // 45
    {nullptr, "BeginSleepEffect", false},                        // 46
    {nullptr, "BeginHammarneEffect", false},                     // 47
    {nullptr, "BeginBerserkEffect", false},                      // 48
    {nullptr, "BeginMshieldEffect", false},                      // 49
    {nullptr, nullptr, true},                                    // 50: no starter
    {BeginShineEffect, "BeginShineEffect", true},                // 51
    {BeginLunaEffect, "BeginLunaEffect", true},                  // 52
    {BeginExcaliburEffect, "BeginExcaliburEffect", true},        // 53
    {BeginNoEffect, "BeginNoEffect54", true},                    // 54
    {BeginOuraEffect, "BeginOuraEffect", true},                  // 55
    {BeginNoEffect, "BeginNoEffect56", true},                    // 56
    {BeginNoEffect, "BeginNoEffect57", true},                    // 57
    {nullptr, "BeginDancepara1Effect", false},                   // 58
    {nullptr, "BeginDancepara2Effect", false},                   // 59
    {nullptr, "BeginDancepara3Effect", false},                   // 60
    {nullptr, "BeginDancepara4Effect", false},                   // 61
    {BeginStoneEffect, "BeginStoneEffect", true},                // 62
    {nullptr, "BeginIvaldiEffect", false},                       // 63
    {nullptr, "BeginMaohFlashEffect", false},                    // 64
    {nullptr, "BeginDarkGradoEffect", false},                    // 65
    {nullptr, "BeginCrimsonEyeEffect", false},                   // 66
    {nullptr, "BeginEvilEyeEffect", false},                      // 67
    {nullptr, "BeginDarkLongMonsEffect", false},                 // 68
    {nullptr, "BeginGorgonEffect", false},                       // 69
    {nullptr, "BeginNaglfarEffect", false},                      // 70
    {nullptr, "BeginDrzDrakbreathEffect", false},                // 71
};
static_assert(std::size(kEffectStarterTable) == kEffectStarterCount);
