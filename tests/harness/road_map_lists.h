// What the action menu's lists need on the road's chapter 2 map, for the
// screen explorer's rows only, so that the road's own runs stay as they
// are: a ring (a dancer's item that may be used on the unit next to her),
// the second character a dancer and the first a thief, the pictures of the
// flash over a ring's target and of the forecast's strike marks; and, once
// the map is in play, the ring in her items, the first character wounded
// (her heal staff finds him), his speed above the foe's and a stealable
// vulnerary in the first foe's items. No data of any real cartridge is
// used.
#pragma once

class RulesRom;

namespace road_map_lists {

constexpr int kRing = 125;  // an item kind the ring rules know, none of the road's
constexpr const char* kRingName = "Ring";
constexpr int kDancer = 2;  // the road's second character
constexpr int kThief = 1;   // the road's first
constexpr int kMark = 3;    // the foe next to the road, whose vulnerary the thief steals

// In the ROM: the ring and the two characters' abilities.
void PutMapLists(RulesRom& rom);
// On the map's units, once the chapter is in play.
void FillMapLists();

}  // namespace road_map_lists
