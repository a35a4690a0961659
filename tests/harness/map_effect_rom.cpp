#include "tests/harness/map_effect_rom.h"

#include "mapplay/anims/trap_map_effects.h"
#include "tests/harness/rom_builder.h"

namespace {

// An animation file whose animations 0 and 1 show an empty frame for one
// frame and end: the frame table at 4 (frame 0 at 20, no sprites), the
// animation list at 6 (both entries to the script at 12: {1, 0}, then the
// end command {0, 1}).
void PutEndingAnimation(RomBuilder& rom, uint32_t at) {
  const uint16_t words[] = {4, 6, 16, 6, 6, 0, 1, 0, 0, 1, 0, 0};
  for (uint32_t n = 0; n < sizeof words / sizeof words[0]; ++n) rom.Put16(at + 2 * n, words[n]);
}

}  // namespace

void PutEndingTrapEffectAnimations(RomBuilder& rom) {
  for (const TrapMarkerKind& kind : kTrapMarkerKinds) PutEndingAnimation(rom, kind.animation);
  PutEndingAnimation(rom, kMapEffectVariantAnimation);
  PutEndingAnimation(rom, kMapEffectTimedAnimation);
}
