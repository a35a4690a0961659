// A road unit whose status pages fill every place an icon can take, sixteen
// in all: the road's first character with five items, a rescue state and an
// affinity, a rank in each of the four weapon kinds the pages show a
// non-magic unit, and seven support partners (the most a character has),
// five of them at a support level (the most a unit reaches) and each with an
// affinity of its own. Added to the main road for one walk only, so that the
// road's own runs stay as they are. No data of any real cartridge is used.
#pragma once

struct MapUnit;
class RulesRom;

namespace road_unit_icons {

// The character whose unit fills every icon place: the road's first.
constexpr int kCharacter = 1;
// The three partners beyond the road's characters 2 to 5, by name.
constexpr const char* kNewPartnerNames[] = {"Elsa", "Fenn", "Gale"};
// The partners the ranks page names, in its order, and those it skips (no
// support level).
constexpr const char* kShownPartners[] = {"Brisa", "Dorn", "Delia", "Elsa", "Gale"};
constexpr const char* kSkippedPartners[] = {"Corvo", "Fenn"};

// In the ROM: the character's rescue state and affinity, its seven
// partners (the road's characters 2 to 5 and three more), each partner's
// affinity, and the affinities' and rescue states' icons.
void PutEveryIconPlace(RulesRom& rom);
// On the unit: five items, the four ranks and the support levels.
void FillEveryIconPlace(MapUnit& unit);

}  // namespace road_unit_icons
