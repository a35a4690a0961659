#include "tests/harness/text_fields.h"

#include "engine/text/line.h"
#include "link/arena_modes.h"
#include "link/arena_results.h"
#include "link/team_list.h"
#include "link/team_name_entry.h"
#include "screens/guide.h"
#include "screens/pick_units.h"
#include "screens/prep_items.h"
#include "screens/prep_trade.h"
#include "screens/save_menu.h"
#include "screens/sound_room.h"
#include "screens/support_viewer.h"
#include "screens/unit_list.h"

namespace {

using F = TextField;

// The last map row of a list whose rows wrap in a 32-row map.
constexpr int kAnyRow = 31;

}  // namespace

// Which fields' words may be wider than the field (`wider`): a character's
// name (a translation's may run past the lists' five tiles), a team's name
// (a stored one fills 15 bytes), the dialogs' answers (their words are a
// translation's too).
const std::vector<TextField>& TextFieldsTable() {
  static const std::vector<TextField> kTable = [] {
    std::vector<TextField> table = {
        // Pick Units: two names a row, on background 2 at columns 16 and
        // 23, each in its own line of 5 tiles; the right name's figure
        // stands before it at x 168, so the left name has its line whole.
        {"Pick Units", kPickUnitsScript, "the left column's unit name", F::kMapCell, 2, 16, 0, kAnyRow, 0, 40,
         "its line of 5 tiles", 0, false, true},
        {"Pick Units", kPickUnitsScript, "the right column's unit name", F::kMapCell, 2, 23, 0, kAnyRow, 0,
         40, "its line of 5 tiles", 0, false, true},
        // The arena's rankings and a linked battle's result: a team's name
        // at x 4 of the row's line at column 6 of background 1 (rows 2 i),
        // up to its score right-aligned at x 84, as wide as its own digits.
        // A stored name may run to 15 bytes, wider than any room.
        {"the arena's rankings", kResultsScript, "a team's name", F::kMapCell, 1, 6, 0, 19, 4, 84,
         "up to its score right-aligned at x 84", 0, true, true},
        {"the arena's result", kBattleResultScript, "a team's name", F::kMapCell, 1, 6, 0, 19, 4, 84,
         "up to its score right-aligned at x 84", 0, true, true},
        // The team list's question: its first word at x 0 of the dialog
        // line at column 15 of background 0, the second at x 38.
        {"the team list", kTeamListScript, "the question's first word", F::kMapCell, 0, 15, 0, kAnyRow, 0, 38,
         "up to the second word at x 38", 0, false, true},
        // The name entry's question: the same line at column 11, row 12.
        {"the team name entry", kTeamNameEntryScript, "the question's first word", F::kMapCell, 0, 11, 12, 12,
         0, 38, "up to the second word at x 38", 0, false, true},
        // The trade: each unit's name centred in 48 pixels above its
        // window (the windows at tile columns 1 and 15 from row 8).
        {"the trade", kPrepTradeScript, "the left unit's name", F::kCentred, 0, 0, 0, 63, 0, 120,
         "the 48 pixels it is centred in", 6, false, true},
        {"the trade", kPrepTradeScript, "the right unit's name", F::kCentred, 0, 0, 0, 63, 120, 240,
         "the 48 pixels it is centred in", 6, false, true},
    };
    // The unit list, however it opens: the name at column 3 of background
    // 0 in its line of 5 tiles; the first column's figures after it stand
    // at x 64 at the soonest (the name's line begins at x 24).
    for (const ProcCommand* script : {kUnitListMapScript, kUnitListPrepScript, kUnitListWorldMapScript})
      table.push_back({"the unit list", script, "a unit's name", F::kMapCell, 0, 3, 0, kAnyRow, 0, 40,
                       "its line of 5 tiles", 0, false, true});
    // The Items screen's chosen unit: its name centred in 40 pixels at the
    // panel's column 4 of background 0, shown at y 40 (the line scroll
    // shows that layer 8 pixels low there), over the grid's lower left,
    // whose names' fields would otherwise take it in.
    table.push_back({"the Items screen", kPrepItemsScript, "the chosen unit's name", F::kCentred, 0, 0, 32,
                     48, 32, 72, "the 40 pixels it is centred in", 5, false, true});
    // Its class column (pages 0 and 1, in every mode): the class's name
    // from its heading's x (68 on the levels page, 64 on the first, and
    // never on the unit's name or its gap: from x 68 of a line from column
    // 8, where the supports pages' partners start their lines), up to the next
    // column's place: the level's two places under its heading at x 129,
    // from the tile at x 128 (the first page's weapon icon stands further,
    // at x 136). The Arms page (page 3): the equipped weapon's name two
    // tiles right of its icon at x 80 (a line from column 12), up to the
    // attack's places under its heading at x 135: two from x 136, three
    // (an attack of 100 and more) from x 128, where the field ends. Before a
    // figure a name keeps a word's gap (kNameFigureGap and the blank column
    // a letter ends with), so that the two read as two words and not as one
    // ("Sword120"): its field ends there. Class and weapon names may be a
    // translation's, wider than their fields.
    constexpr int kGapBeforeFigure = kNameFigureGap + kLetterBlankColumn;
    for (const ProcCommand* script :
         {kUnitListMapScript, kUnitListPrepScript, kUnitListWorldMapScript, kUnitListAnimationScript}) {
      table.push_back({"the unit list", script, "a unit's class", F::kMapCell, 0, 8, 0, kAnyRow, 68 - 64,
                       128 - 64 - kGapBeforeFigure, "up to a word's gap before the level's places from x 128",
                       0, false, true});
    }
    for (const ProcCommand* script : {kUnitListMapScript, kUnitListPrepScript, kUnitListWorldMapScript})
      table.push_back({"the unit list's Arms page", script, "the equipped weapon's name", F::kMapCell, 0, 12,
                       0, kAnyRow, 0, 128 - 96 - kGapBeforeFigure,
                       "up to a word's gap before the attack's places from x 128", 0, false, true});
    // The supports pages (pages 6 and up, in every mode but the animation
    // list's): up to three partners' names after the column's x, each in
    // its line of 5 tiles; the screen places the lines (a decision of its
    // own) from the column's tile (8), a tile apart: from columns 8, 14 and
    // 20 of background 0. Only the first is here: while a page slides in,
    // the Arms page's weapon names pass columns 14 and 20, whose rows would
    // judge them by a partner's field (the screen's own tests hold the
    // other two places to their lines).
    for (const ProcCommand* script : {kUnitListMapScript, kUnitListPrepScript, kUnitListWorldMapScript})
      table.push_back({"the unit list's supports pages", script, "a partner's name", F::kMapCell, 0, 8, 0,
                       kAnyRow, 0, 40, "its line of 5 tiles", 0, false, true});
    // The guide's topics: six rows of 16 pixels from y 40 (background 1's
    // tile rows 5 to 16), each topic in its line of 9 tiles. The screen
    // places the line (a decision of its own: the topics' hand at the
    // screen's edge) from column 2, the topic 4 pixels in, from x 20 to 92.
    for (const ProcCommand* script : {kGuideMapScript, kGuideWorldMapScript})
      table.push_back({"the guide", script, "a topic", F::kMapCell, 1, 2, 5, 15, 0, 4 + 72,
                       "its line of 9 tiles, from x 20 to 92", 0, false, true});
    // The file menu's prompt (background 0, the line above the clock, map
    // row 16), in its window from (44, 128): its first word after the hand
    // that points at it, up to the second word's hand. The layout puts that
    // hand 44 pixels past the first; the menu's decision puts it 48 past (at
    // x 100) and keeps two blank columns before it, so that a word of five
    // letters stands between the hands without touching either: the field
    // ends at x 98. Its line from column 8. The second word after that hand
    // up to the window's right border at x 132 (its frame's tiles 8
    // pixels), its line from column 14. The words are a translation's.
    for (const ProcCommand* script : {kTitleSaveMenuScript, kSaveSlotPickerScript}) {
      table.push_back({"the file menu's prompt", script, "the first word", F::kMapCell, 0, 8, 16, 16, 0,
                       98 - 64, "up to two blank columns before the second word's hand at x 100", 0, false,
                       true});
      table.push_back({"the file menu's prompt", script, "the second word", F::kMapCell, 0, 14, 16, 16, 0,
                       132 - 112, "up to the window's right border at x 132", 0, false, true});
    }
    // Pick Units' items panel: each item's name in its line of 7 tiles two
    // tiles right of its icon (background 0, from column 3, a row every two
    // tile rows from row 6), up to its uses' first place: the uses' two
    // places end the line. Item names may be a translation's.
    table.push_back({"Pick Units", kPickUnitsScript, "an item's name", F::kMapCell, 0, 3, 6, 14, 0, 56,
                     "up to the uses' first place (its line of 7 tiles)", 0, false, true});
    // The sound room: the song's name centred in its 176-pixel line of the
    // sprite font, shown as five 32-pixel sprites from x 36 at y 14 (the
    // panel moves them up to 64 pixels up while it opens and 160 down
    // while the random-play bar slides). Song names may be a translation's.
    // Found where the sprites show the line's first column.
    table.push_back({"the sound room", kSoundRoomScript, "the song's name", F::kCentred, 0, 0, -64, 174, 36,
                     36 + 176, "the 176 pixels it is centred in", 22, false, true});
    // The Items screen's grid and the support viewer's list: three to a
    // row, 64 pixels apart, each entry's figure at x 64 c + 24 and its
    // name after it. A name runs up to x 64 c + 80, 8 pixels before the
    // next column's figure, whose 16 x 16 cell holds it whatever its size
    // (the last column's as though a fourth stood after it). The Items
    // screen's four rows stand from y 4, the viewer's six from y 36.
    for (int c = 0; c < 3; ++c) {
      table.push_back({"the Items screen", kPrepItemsScript, "a unit's name", F::kPicture, 0, 0, 0, 64,
                       64 * c + 24, 64 * c + 80, "up to the next column's figure at x 64 c + 80", 0, false,
                       true});
      table.push_back({"the support viewer's list", kSupportListScript, "a character's name", F::kPicture, 0,
                       0, 28, 124, 64 * c + 24, 64 * c + 80, "up to the next column's figure at x 64 c + 80",
                       0, false, true});
    }
    return table;
  }();
  return kTable;
}
