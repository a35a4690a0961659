#include "tests/harness/text_fields.h"

#include "link/arena_modes.h"
#include "link/arena_results.h"
#include "link/team_list.h"
#include "link/team_name_entry.h"
#include "screens/pick_units.h"
#include "screens/prep_items.h"
#include "screens/prep_trade.h"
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
