#include "events/event_presentation.h"

#include "battleanim/battle_anim.h"
#include "engine/display/palette.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_sprites.h"

namespace {

// Map-sprite colourings; a style nibble of 1..4 picks one of them for sprite
// palettes 12, 13 and 14 in turn (nibble 0 the lowest).
constexpr uint32_t kSideColouring[] = {
    kMapSpritePalettesRom,  // 1: sprite palette 12's standard
    0x087B1404,             // 2: sprite palette 13's standard
    0x087B1424,             // 3: sprite palette 14's standard
    0x087B14A4,             // 4: the greyed colouring
};
constexpr int kFirstRecolouredPalette = 12;
constexpr int kRecolouredPalettes = 3;

}  // namespace

void LoadEventUnitPalettes(uint16_t style) {
  if (IsBattleAnimActive()) return;
  ApplyMapSpritePalettes();
  for (int n = 0; n < kRecolouredPalettes; ++n) {
    const int value = style >> (4 * n) & 15;
    // A palette's own colouring, or a value outside 1..4, keeps the standard.
    if (value < 1 || value > 4 || value == n + 1) continue;
    const uint32_t source = kSideColouring[value - 1];
    if (!IsRomRange(source, kPaletteBytes)) continue;
    LoadPaletteData(ConsoleAddress<const void>(source), (16 + kFirstRecolouredPalette + n) * kPaletteBytes,
                    kPaletteBytes);
  }
}
