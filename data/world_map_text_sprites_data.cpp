#include "data/world_map_text_sprites_data.h"

#include <array>

namespace {

constexpr uint16_t kTextBoxWide = 0x4000;       // attribute 0: horizontal shape
constexpr uint16_t kTextBoxSize64x32 = 0xC000;  // attribute 1, with the wide shape
constexpr uint16_t kTextBoxSize32x32 = 0x8000;  // attribute 1, with the square shape
constexpr uint16_t kTextBoxY = 8;

}  // namespace

// Three 64 × 32 sprites and one 32 × 32 sprite over sprite tiles 0x200 on.
const uint16_t kWorldMapTextBoxSprites[] = {
    kWorldMapTextBoxSpriteCount,
    kTextBoxWide | kTextBoxY,
    kTextBoxSize64x32 | 8,
    0x200,
    kTextBoxWide | kTextBoxY,
    kTextBoxSize64x32 | 72,
    0x208,
    kTextBoxWide | kTextBoxY,
    kTextBoxSize64x32 | 136,
    0x210,
    kTextBoxY,
    kTextBoxSize32x32 | 200,
    0x218,
};
static_assert(std::size(kWorldMapTextBoxSprites) == 1 + 3 * kWorldMapTextBoxSpriteCount);
