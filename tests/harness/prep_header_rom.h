// Pictures and words of our own for the preparations' main menu and Pick
// Units: the header's chapter labels, digits, half-chapter mark and rule,
// the shared legend sheet (Pick Units' key row, list key and Start legends,
// the header's Start and B legends), the arena team's header picture, their
// colours, the main menu's entry names and descriptions and the words around
// Pick Units' remaining count.
// Nothing of it comes from a game.
#pragma once

#include "tests/harness/rules_rom.h"

namespace prep_header_rom {

// What the legends and labels read.
constexpr const char* kKeyRow = "A  Pick  B  Back";
constexpr const char* kListKey = "List";
constexpr const char* kStartLegend = "Start";
constexpr const char* kLinkArenaStartLegend = "Team";
constexpr const char* kCancelLegend = "Leave";
constexpr const char* kLinkArenaHeading = "Arena";
// The link arena's leaving entry and Pick Units' description there.
constexpr const char* kLinkArenaLeave = "Back";
constexpr const char* kLinkArenaPickUnits = "Pick up to five";  // the arena team's header picture
constexpr const char* kChapterLabels[] = {"Chapter", "Side", "Tale", "Finale"};  // kinds 1 to 4

// Pick Units' count in text languages 1-3: the words before the remaining
// number and after it. Their own messages, so that the count does not read
// the guide's first category, which the road gives the message after the
// number in language 0; in the road's words, which every other screen of
// those languages reads (copied from language 0), so that the screen reads
// in one language with its legends and lists.
struct CountWords {
  int language;
  const char* before;
  const char* after;
};
constexpr CountWords kSplitCountWords[] = {
    {1, "Add", "more"},
    {2, "Add", "more"},
    {3, "Add", "more"},
};

// The sheets, their colours and the words. Before the ROM is installed.
void PutPrepHeaderPictures(RulesRom& rom);

}  // namespace prep_header_rom
