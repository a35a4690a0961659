// The pictures of the preparations' item screens, of the test ROMs' own
// drawing: the window tiles and the frame sprites, the Items screen's two
// background frames, the item lists' frame and the supply panel's strip.
// Frames are drawn in the window colours' body and dark entries, which no
// text ink shares, so text over them still reads, and the hand (pale) shows
// on their edges.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/harness/readable_font.h"
#include "tests/harness/rom_builder.h"

namespace prep_item_screens_rom {

// Colour entries of the window palette the pictures use.
constexpr int kBodyColor = 1;
constexpr int kDarkColor = 13;
// The frames' outlines and the boxes' corners and edges: dark, as the pale
// hand stands on a box's left edge and words lie beside the outlines.
constexpr int kEdgeColor = kDarkColor;

// The Items screen's frames on background 1, each an edge outline with a
// clear inside: the first a whole screen with the frame around the panels
// (tile rows 9 to 19, its top and bottom edges 4 pixels thin, so that its
// inside holds lines 76 to 155), the second, drawn over its top, nine rows
// with the frame around the grid.
constexpr uint32_t kItemsPanelFrame = 0x08AE4D0C;
constexpr uint32_t kItemsGridFrame = 0x08AE4DE4;
// The item lists' frame: an edge outline around the list window, tile
// columns 15 to 29 and rows 4 to 19.
constexpr uint32_t kItemListFrame = 0x08AE4E40;

// The window tiles (transparent, edge, body, dark), the frame sprites
// (the box's corners and edges in the edge colour, its fill the body colour, every
// other tile dark), the three frames above, and the supply panel's strip
// tiles in their own palette.
void PutPrepItemScreenPictures(RomBuilder& rom);

// The shop's sprites: the gold window's label (two rows of three 16 x 8
// sprites with a dark line along its top) and, in the shared menu sprite
// sheet, the list arrows (five frames of a 16 x 8 arrow, a solid band that
// narrows towards its point) in a colour of their own.
void PutShopSprites(RomBuilder& rom);

// The item lists' tabs labelled for a person to read: the supply panel's
// strip with a letter over each of the nine tabs (12 pixels apart from
// pixel 4 of the strip) in `ink`, and the marker over the chosen tab, a
// frame in the colour the marker's palette cycles through a magenta ramp.
void PutLabelledTabs(RomBuilder& rom, const char* const (&letters)[9], uint16_t ink);
// The strip's first 16 tiles (its upper row and the first of its lower), a
// picture in the sheet: its blank room lets the lists' frame behind it show.
std::vector<SheetPicture> TabStripPictures();

// The item lists' tab arrows beside the strip (the small scroll arrows):
// six frames of an arrow pointing left, each 8 x 16 from two tiles (the
// upper half's tiles first, then the lower half's), in the interface
// sprite palette's gold with a dark outline; the second arrow is the first
// mirrored.
void PutItemTabArrows(RomBuilder& rom);

// The four window colour palettes as ramps: entry i of palette c is
// (2 i, 8 c, 31 - i), entry 0 transparent black.
void PutWindowColourRamps(RomBuilder& rom);

}  // namespace prep_item_screens_rom
