/*
 * Gathers the frame table checks of the separate effect data files into one static list, so that a
 * checker can walk all families through a single call. Each row only points at a family's array
 * and carries its length; the tables themselves stay in their own data files.
 */
#include "data/efx_frame_table_index.h"

#include <array>

#include "battleanim/efx_framework.h"
#include "data/class_change_data.h"
#include "data/hit_spark_tables.h"
#include "data/mini_efx_data.h"
#include "data/skill_banner_data.h"
#include "data/spell_effects_bosses_a.h"
#include "data/spell_effects_bosses_b.h"
#include "data/spell_effects_bosses_c.h"
#include "data/spell_effects_fire.h"
#include "data/spell_effects_staves.h"
#include "data/spell_effects_tomes.h"
#include "data/spell_effects_weapons.h"
#include "data/weapon_skill_efx_rows.h"

namespace {

// One row per family (its name, its check array and the array's size).
// The first row is empty so that the list exists before any family.
constexpr EfxFrameTableFamily kEfxFrameTableFamilies[] = {
    {"", nullptr, 0},
    {"hit sparks and HP bars", kHitSparkFrameTableChecks, kHitSparkFrameTableCheckCount},
    {"fire tomes", kFireFrameTableChecks, kFireFrameTableCheckCount},
    {"other tomes", kTomeFrameTableChecks, kTomeFrameTableCheckCount},
    {"weapons, songs and breaths", kWeaponFrameTableChecks, kWeaponFrameTableCheckCount},
    {"staves", kStaffFrameTableChecks, kStaffFrameTableCheckCount},
    {"special weapon and skill effects", kSpecialWeaponFrameTableChecks, kSpecialWeaponFrameTableCheckCount},
    {"skill banners and triangle attack", kSkillBannerFrameTableChecks, kSkillBannerFrameTableCheckCount},
    {"class change", kClasschgFrameTableChecks, kClasschgFrameTableCheckCount},
    {"menu spell effects", kMiniEfxFrameTableChecks, kMiniEfxFrameTableCheckCount},
    {"boss breath, eye and rock gyre", kBossCFrameTableChecks, kBossCFrameTableCheckCount},
    {"boss attacks DarkGrado", kBossAFrameTableChecks, kBossAFrameTableCheckCount},
    {"boss attacks Gorgon, DarkLongMons and CrimsonEye", kBossBFrameTableChecks, kBossBFrameTableCheckCount},
};

}  // namespace

// Hands out the whole list and writes its length through count, which must not be null. The length
// is 13 and includes the empty first row, whose null table pointer goes with a count of 0, so a
// loop bounded by that count does not touch it.
const EfxFrameTableFamily* EfxFrameTableFamilies(int* count) {
  *count = static_cast<int>(std::size(kEfxFrameTableFamilies));
  // The array has static storage, so the caller may keep the pointer and must not free it.
  return kEfxFrameTableFamilies;
}
