// A finished game of the main road in the save memory, so that the title's
// file menu offers the extras: slot 0 at chapter 2 with the road's two units
// armed with the arena's sword, the road's songs heard, a header marking a
// cleared game and the pair's first conversation viewed.
#pragma once

#include <cstdint>
#include <vector>

class SaveImageBuilder;

namespace road_cleared_save {

// Writes the game through `image` (the road's ROM installed), then clears
// the play state and the unit records it used.
void PutClearedGame(SaveImageBuilder& image);

// After the cleared game: a second game (slot 1, the road's two units)
// whose records let it take bonus items, and `count` items (up to 16, of
// the road's own kinds) waiting among the bonuses, each labelled "GIFT n".
void PutBonusItems(SaveImageBuilder& image, int count);

// The save memory's image of it, the main road's ROM installed first, with
// `gifts` bonus items (none: the cleared game alone).
std::vector<uint8_t> SaveImage(int gifts);

}  // namespace road_cleared_save
