/*
 * Checks how a list cursor answers to keys: one step per accepted key, what happens at the ends
 * under the three rules, refused entries, the fast stepping with L, and grids of several columns.
 * The tests build a descriptor and a key state and compare the index returned, so nothing is kept
 * between calls.
 */
#include "screens/kit/list_cursor.h"

#include <gtest/gtest.h>

#include "engine/core/key_state.h"
#include "port/core/io_registers.h"

namespace {

// Entries 1 and 3 are refused.
bool ListCursorTestSelectable(int index, void*) { return index != 1 && index != 3; }

// Builds the keys of a frame on which the cursor may act. The new press is set only when fresh,
// which is what separates a tap from a held key that repeats at the end of a list.
KeyState ListCursorKeysOf(uint16_t key, bool fresh) {
  KeyState keys{};
  keys.held = key;
  keys.repeated = key;  // a new press, or a repeat frame of a held key
  keys.newPresses = fresh ? key : 0;
  return keys;
}

TEST(ListCursorTest, EndsWrapOnAFreshPressOnlyNeverOrPastRefusedEntries) {
  struct Case {
    ListCursorEndRule rule;
    uint16_t key;
    int from;
    int held;   // after a held (repeating) key
    int fresh;  // after a new press
  };
  // Five entries.
  const Case cases[] = {
      {kCursorWrapOnPress, kKeyDown, 0, 1, 1}, {kCursorWrapOnPress, kKeyDown, 2, 3, 3},
      {kCursorWrapOnPress, kKeyDown, 4, 4, 0}, {kCursorWrapOnPress, kKeyUp, 0, 0, 4},
      {kCursorWrapOnPress, kKeyUp, 2, 1, 1},   {kCursorWrapOnPress, kKeyUp, 4, 3, 3},
      {kCursorStopAtEnds, kKeyDown, 0, 1, 1},  {kCursorStopAtEnds, kKeyDown, 2, 3, 3},
      {kCursorStopAtEnds, kKeyDown, 4, 4, 4},  {kCursorStopAtEnds, kKeyUp, 0, 0, 0},
      {kCursorStopAtEnds, kKeyUp, 2, 1, 1},    {kCursorStopAtEnds, kKeyUp, 4, 3, 3},
      {kCursorSkipRefused, kKeyDown, 0, 2, 2}, {kCursorSkipRefused, kKeyDown, 2, 4, 4},
      {kCursorSkipRefused, kKeyDown, 4, 4, 0}, {kCursorSkipRefused, kKeyUp, 0, 0, 4},
      {kCursorSkipRefused, kKeyUp, 2, 0, 0},   {kCursorSkipRefused, kKeyUp, 4, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rule " << int(c.rule) << (c.key == kKeyDown ? " down" : " up")
                                    << " from " << c.from);
    // The predicate is given under all three rules, but only kCursorSkipRefused heeds it: down
    // from 0 lands on the refused entry 1 under the other two and on 2 under that one.
    const ListCursorDesc desc = {1, c.rule, 0, 0, 0, 0, 16, ListCursorTestSelectable};
    const KeyState held = ListCursorKeysOf(c.key, false);
    const KeyState fresh = ListCursorKeysOf(c.key, true);
    EXPECT_EQ(StepListCursor(&desc, c.from, 5, &held), c.held);
    EXPECT_EQ(StepListCursor(&desc, c.from, 5, &fresh), c.fresh);
  }
}

TEST(ListCursorTest, WithNoOtherEntrySelectableTheCursorStays) {
  // Entry 2 alone is selectable, so the search finds no other place to go and has to give the
  // start back.
  const ListCursorDesc desc = {
      1, kCursorSkipRefused, 0, 0, 0, 0, 16, [](int index, void*) { return index == 2; }};
  const KeyState fresh = ListCursorKeysOf(kKeyDown, true);
  EXPECT_EQ(StepListCursor(&desc, 2, 5, &fresh), 2);
}

TEST(ListCursorTest, HeldKeysActEveryFrameWhileLIsHeldWhereTheScreenAllowsIt) {
  KeyState keys{};
  keys.held = kKeyDown | kKeyL;  // between repeats: nothing repeated, nothing new
  // The third field allows the fast stepping. Without it, or without L, a held key between repeats
  // does nothing.
  const ListCursorDesc fast = {1, kCursorStopAtEnds, 1, 0, 0, 0, 16, nullptr};
  const ListCursorDesc plain = {1, kCursorStopAtEnds, 0, 0, 0, 0, 16, nullptr};
  EXPECT_EQ(StepListCursor(&fast, 2, 5, &keys), 3);
  EXPECT_EQ(StepListCursor(&plain, 2, 5, &keys), 2);
  keys.held = kKeyDown;
  EXPECT_EQ(StepListCursor(&fast, 2, 5, &keys), 2);
}

TEST(ListCursorTest, AGridStepsByRowsAndWithinItsRowAndPlacesTheHand) {
  // Eight cells, three a row: rows {0 1 2} {3 4 5} {6 7}.
  const ListCursorDesc desc = {3, kCursorWrapOnPress, 0, 24, 4, 64, 16, nullptr};
  struct Case {
    uint16_t key;
    int from, to;
  };
  // Left and right wrap inside the row, even the short last one: left from 6 gives 7. Up from 2
  // gives 5 because the last row has no third cell, while up from 1 reaches 7.
  const Case cases[] = {
      {kKeyDown, 1, 4}, {kKeyUp, 4, 1}, {kKeyRight, 2, 0}, {kKeyLeft, 0, 2}, {kKeyLeft, 6, 7},
      {kKeyDown, 7, 1}, {kKeyUp, 2, 5}, {kKeyDown, 5, 2},  {kKeyUp, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
    const KeyState keys = ListCursorKeysOf(c.key, true);
    EXPECT_EQ(StepListCursor(&desc, c.from, 8, &keys), c.to);
  }
  // Cell 5 is column 2 of row 1, so x is 152; the 16 pixels scrolled bring y back to 4.
  EXPECT_EQ(ListCursorHandX(&desc, 5), 24 + 64 * 2);
  EXPECT_EQ(ListCursorHandY(&desc, 5, 16), 4 + 16 - 16);
}

}  // namespace
