/*
 * Draws the spark of a blow on the effect background and times it against the screen flash. Each
 * Start function finds the variant from the striker's previous round, picks the script of that
 * variant and spawns one proc; the proc's step counts frames in SparkState, starts the background
 * layers at set frames and then ends itself. The plain and piercing scripts share one step routine
 * and differ only in name, as the variant in the state selects the layer tables.
 */
#include "battleanim/effects/hit_sparks.h"

#include <array>

#include "battleanim/anim_instance.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_layers.h"
#include "battleanim/round_table.h"
#include "data/hit_spark_tables.h"
#include "engine/core/proc.h"

namespace {

constexpr int kSparkMainTree = 3;
constexpr int kCriticalSparkMainFrames = 17;
constexpr int kNormalSparkFlashFrame = 0;
constexpr int kNormalSparkFlashLength = 4;
constexpr int kNormalSparkLayerFrame = 3;
constexpr int kNormalSparkMainFrames = 23;

SparkVariant VariantOf(const AnimInstance* striker) {
  // The striker's round has already moved on, so its flags are one round back, at side + 2 *
  // (round - 1). Without a striker the flags are 0 and the spark is plain.
  const uint16_t flags =
      striker ? GetRoundDescFlags(IsAnimOnRight(striker) + 2 * (striker->round - 1)) : uint16_t{0};
  return flags & kRoundPierce ? kSparkPiercing : kSparkPlain;
}

// The main procs: what happens at which frame of the blow.
struct SparkState {
  int16_t timer;
  SparkVariant variant;
  AnimInstance* anim;  // critical: the target; normal: the striker
};

// The picture for the whole blow and its colours stepping through the
// palette frames; neither layer counts as a live effect layer.
void CriticalSparkStep(Proc* proc) {
  SparkState* spark = ProcUserArea<SparkState>(proc);
  if (spark->timer == 0) {
    StartEfxStaticBgLayer(kCriticalSparkBgLayers[spark->variant], spark->anim);
    StartEfxBgColLayer(kCriticalSparkPaletteLayers[spark->variant], spark->anim);
  }
  if (++spark->timer >= kCriticalSparkMainFrames) ProcTerminate(proc);
}

void NormalSparkStep(Proc* proc) {
  SparkState* spark = ProcUserArea<SparkState>(proc);
  if (spark->timer == kNormalSparkFlashFrame) StartFlashBgWhite(spark->anim, kNormalSparkFlashLength);
  // The layer starts three frames after the 4-frame flash was begun, so the spark comes up out of
  // the white. It is placed on the opponent, as the state holds the striker here.
  if (spark->timer == kNormalSparkLayerFrame) {
    StartEfxBgLayer(kNormalSparkBgLayers[spark->variant], GetOpponentAnim(spark->anim));
  }
  if (++spark->timer >= kNormalSparkMainFrames) ProcTerminate(proc);
}

const ProcCommand kCriticalSparkScript[] = {
    ProcCmdName("efxCriticalEffect"),
    ProcCmdSetRoutine(CriticalSparkStep),
    ProcCmdEnd(),
};
const ProcCommand kPierceCriticalSparkScript[] = {
    ProcCmdName("efxPierceCriticalEffect"),
    ProcCmdSetRoutine(CriticalSparkStep),
    ProcCmdEnd(),
};
const ProcCommand kNormalSparkScript[] = {
    ProcCmdName("efxNormalEffect"),
    ProcCmdSetRoutine(NormalSparkStep),
    ProcCmdEnd(),
};
const ProcCommand kPierceNormalSparkScript[] = {
    ProcCmdName("efxPierceNormalEffect"),
    ProcCmdSetRoutine(NormalSparkStep),
    ProcCmdEnd(),
};

void StartSpark(const ProcCommand* script, SparkVariant variant, AnimInstance* anim) {
  ResetEfxBgOffset();
  // The spawn may fail, and then the blow simply has no spark; the background offset has been
  // reset by that time all the same.
  Proc* proc = ProcTrySpawn(script, kSparkMainTree);
  if (!proc) return;
  *ProcUserArea<SparkState>(proc) = {0, variant, anim};
}

}  // namespace

const ProcCommand* const kCriticalSparkScripts[] = {kCriticalSparkScript, kPierceCriticalSparkScript};
// Checks the number of scripts but not their order, which must follow SparkVariant.
static_assert(std::size(kCriticalSparkScripts) == kSparkVariantCount);
const ProcCommand* const kNormalSparkScripts[] = {kNormalSparkScript, kPierceNormalSparkScript};
static_assert(std::size(kNormalSparkScripts) == kSparkVariantCount);

void StartCriticalHitEffect(AnimInstance* target) {
  const SparkVariant variant = VariantOf(GetOpponentAnim(target));
  StartSpark(kCriticalSparkScripts[variant], variant, target);
}

void StartNormalHitEffect(AnimInstance* striker) {
  const SparkVariant variant = VariantOf(striker);
  StartSpark(kNormalSparkScripts[variant], variant, striker);
}
