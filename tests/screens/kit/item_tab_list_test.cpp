/*
 * Checks the helpers of a tabbed item list: stepping between tabs, the slide from one tab's list
 * to the next, the reset of the list's state, and the help overlay's answers to keys. The first
 * two are plain calculations; the others change a state passed by pointer, so the tests look at
 * that state after the call as well as at the answer.
 */
#include "screens/kit/item_tab_list.h"

#include <gtest/gtest.h>

#include "port/core/io_registers.h"
#include "screens/kit/help_overlay.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

TEST(ItemTabListTest, TabsWrapAndTheSlideEasesOutAndIn) {
  // The tabs run from 0 to 8 and wrap at both ends.
  EXPECT_EQ(NextItemTab(0, -1), 8);
  EXPECT_EQ(NextItemTab(8, 1), 0);
  EXPECT_EQ(NextItemTab(3, 1), 4);
  // Towards the next tab the old list leaves to the left and the new one
  // comes in from the right: a positive horizontal offset moves the
  // background's picture left.
  const int next[] = {42, 72, 90, -96, -54, -24, -6, 0};
  // The same slide mirrored. Between frames 3 and 4 the sign flips, 90 to -96 in the table above,
  // as the old list gives way to the new one; the last frame ends at 0.
  const int previous[] = {-42, -72, -90, 96, 54, 24, 6, 0};
  for (int k = 1; k <= kItemTabSlideFrames; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ItemTabSlideOffset(k, 1), next[k - 1]);
    EXPECT_EQ(ItemTabSlideOffset(k, -1), previous[k - 1]);
  }
}

TEST(ItemTabListTest, AResetStateStartsEveryTabAtItsTop) {
  ItemTabListState state;
  state.cursor[4] = 9;
  state.helpState = kItemHelpOpen;
  // Tab 5 is chosen while the changed cursor belongs to tab 4, so the reset has to reach tabs
  // other than the chosen one.
  ResetItemTabListState(&state, 5);
  EXPECT_EQ(state.tab, 5);
  EXPECT_EQ(state.cursor[4], 0);
  EXPECT_EQ(state.helpState, kItemHelpClosed);
  // Tab 12 lies past the last tab, 8, and falls back to 0.
  ResetItemTabListState(&state, 12);
  EXPECT_EQ(state.tab, 0);
}

class ItemHelpOverlayTest : public InterfaceTest {};

TEST_F(ItemHelpOverlayTest, ROpensBOrRClosesAIsIgnoredAndAnEmptyListSuspends) {
  struct Case {
    const char* name;
    uint16_t state;
    uint16_t pressed;
    int item;
    HelpOverlayAnswer answer;
    uint16_t after;
  };
  const Case cases[] = {
      {"R opens on an entry", kHelpOverlayClosed, kKeyR, 0x0105, kHelpOverlayConsumed, kHelpOverlayOpen},
      {"R on an empty list is refused", kHelpOverlayClosed, kKeyR, 0, kHelpOverlayRefused,
       kHelpOverlayClosed},
      {"B closes", kHelpOverlayOpen, kKeyB, 0x0105, kHelpOverlayConsumed, kHelpOverlayClosed},
      {"R closes", kHelpOverlayOpen, kKeyR, 0x0105, kHelpOverlayConsumed, kHelpOverlayClosed},
      {"A is ignored while open", kHelpOverlayOpen, kKeyA, 0x0105, kHelpOverlayConsumed, kHelpOverlayOpen},
      {"directions pass while open", kHelpOverlayOpen, kKeyDown, 0x0105, kHelpOverlayPass, kHelpOverlayOpen},
      {"A passes while closed", kHelpOverlayClosed, kKeyA, 0x0105, kHelpOverlayPass, kHelpOverlayClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the call writes the new state through the pointer.
    uint16_t state = c.state;
    EXPECT_EQ(HelpOverlayInput(&state, c.pressed, 128, 40, c.item), c.answer);
    EXPECT_EQ(state, c.after);
  }

  // An open help is suspended when the list becomes empty (item 0) and comes back with the next
  // entry; a closed one stays closed.
  uint16_t state = kHelpOverlayOpen;
  HelpOverlayListChanged(&state, 128, 40, 0);
  EXPECT_EQ(state, kHelpOverlaySuspended);
  HelpOverlayListChanged(&state, 128, 40, 0x0105);
  EXPECT_EQ(state, kHelpOverlayOpen);
  state = kHelpOverlayClosed;
  HelpOverlayListChanged(&state, 128, 40, 0x0105);
  EXPECT_EQ(state, kHelpOverlayClosed);
}

}  // namespace
