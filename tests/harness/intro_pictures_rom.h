// Pictures of our own drawing for what the new-game intro and a chapter
// start show before the map: the intro's seven pages (a line of words each), the wide backdrop picture (a
// dusk sky over hills) with its two palettes, the crest (a tile of nothing, then four diamonds), the title
// sequence's sprites and second picture, and a title image ("Chapter") for every title id with its
// colours; the road's chapters have titles of their own ("Chapter 2"). Nothing of it comes from a game.
#pragma once

#include "tests/harness/rom_builder.h"

namespace intro_pictures_rom {

// The title id of the road's chapter `chapter` (0 to kRoadTitledChapters - 1):
// its image reads "Chapter" and the chapter's number, so that two saves
// tell their chapters apart.
constexpr int kRoadTitledChapters = 4;
constexpr int RoadChapterTitleId(int chapter) { return 1 + chapter; }

void PutChapterIntroPictures(RomBuilder& rom);

// The new-game intro's pages of every language, each held `holdFrames`:
// a block of the page's tiles whose tile 0 is empty, as the intro fills the
// screen with it before a page shows.
void PutNewGameIntroPages(RomBuilder& rom, int holdFrames);

}  // namespace intro_pictures_rom
