#include "tests/harness/convoy_screen_rom.h"

#include <utility>

#include "tests/harness/prep_item_screens_rom.h"

namespace convoy_screen_rom {
namespace {

// The screen's own words. The convoy's name (message 1402) and the notice of
// a refused exchange (2158) are the preparation screens' words, which the
// Items screen's commands and the other item screens read too.
constexpr std::pair<int, const char*> kConvoyTexts[] = {
    // The ticker over the menu and the lists: its words end before the tab
    // strip, which stands on its line from x 124 (the ticker's from x 48).
    {1415, "Give or take?"}, {1416, "What to give?"}, {1417, "What to take?"},
    {1408, "Give"},          {1409, "Take"},          {1432, "Give an item"},
    {1433, "Take an item"},  {1418, "No items"},      {1410, "Items"},  // over the convoy's count
};

}  // namespace

// The tab strip and its marker are the preparations' (the road writes them
// with the preparations' item screens), as the convoy shares them with the
// party item list.
void PutConvoyScreenPictures(RulesRom& rom) {
  prep_item_screens_rom::PutPrepItemScreenPictures(rom.Builder());
  for (const auto& [id, text] : kConvoyTexts) rom.SetText(id, text);
}

}  // namespace convoy_screen_rom
