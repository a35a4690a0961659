// A game of the main road saved on the world map at a base, so that the
// file menu's Continue leads a player to the world map's free cursor with
// the lord standing on a node with an armory and a vendor: slot 0, free
// roam, the lord on the base's node, the next chapter's node the story
// destination a road away; the road's three units carrying goods to sell,
// an empty convoy and a new game's options.
#pragma once

class SaveImageBuilder;

namespace road_base_save {

// The base: a node whose armory and vendor lists are not empty.
constexpr int kBaseNode = 5;
// The base's name, which the location window shows.
constexpr const char* kBaseName = "Market";
// The story destination, shown and marked, with chapter 3 played there.
constexpr int kDestinationNode = 3;

// Writes the game through `image` (the road's ROM installed) with `gold`
// (0: the preparations' gold of the main road), then clears the play
// state, the unit records, the convoy and the world map's record it used.
void PutGameAtTheBase(SaveImageBuilder& image, int gold = 0);

}  // namespace road_base_save
