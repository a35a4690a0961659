// The road's help box, as R shows it: the box's frame pieces a person
// reads as a box (a grey rim around the dark body the help text lines
// fill), and the words every help item of the road's screens points at: the
// map menu's and a unit's commands, the status pages', the unit list's and
// the chapter status's fields, the weapon layout's headings and the rank
// letters beside them.
#pragma once

#include <cstdint>

class RulesRom;

namespace road_help {

// The colours of the help palette (the readable font's text palette) the
// frame is drawn in: its rim and the body the text lines' background fills.
constexpr uint8_t kRimColor = 1;
constexpr uint8_t kBodyColor = 4;

// The help box's five graphics blocks of every language, and the help
// texts the road lacks (texts already set are kept).
void PutHelpBox(RulesRom& rom);

}  // namespace road_help
