// The scrolling list or grid of the list screens.
#include "screens/kit/scroll_grid.h"

#include "engine/core/key_state.h"
#include "port/core/io_registers.h"

namespace {

int Columns(const ScrollGridDesc* desc) { return desc->cursor.columns > 0 ? desc->cursor.columns : 1; }

void DrawRow(const ScrollGridDesc* desc, Proc* screen, int row) {
  if (desc->drawRow) desc->drawRow(screen, row, ScrollGridTextLine(desc, row), ScrollGridTileRow(row));
}

// The scroll passed in is the one the view will rest at, which can differ from the current one.
// Without `hand` only the help box is moved.
void PlaceAt(const ScrollGridDesc* desc, Proc* screen, int cursor, int scroll, bool hand) {
  const int x = ListCursorHandX(&desc->cursor, cursor);
  const int y = ListCursorHandY(&desc->cursor, cursor, scroll);
  if (hand && desc->placeHand) desc->placeHand(screen, x, y);
  if (desc->moveHelp) desc->moveHelp(screen, x, y);
}

// The view's step towards the first row: 4 pixels, or the rest when closer.
void GlideTowardsFirstRow(ScrollGridState* state) {
  const int target = state->firstRow * kGridRowHeight;
  const int distance = target - state->scroll;
  if (distance > -kGridStep && distance < kGridStep) {
    state->scroll = static_cast<int16_t>(target);
  } else {
    state->scroll = static_cast<int16_t>(state->scroll + (distance > 0 ? kGridStep : -kGridStep));
  }
}

// The first row moves with the cursor, and the view glides towards it in
// the same frame.
ScrollGridResult SmoothFollow(const ScrollGridDesc* desc, ScrollGridState* state, Proc* screen, int count,
                              int previous) {
  // With the cursor still, the frame only carries the glide on, and kGridIdle comes back once the
  // view has reached the first row.
  if (state->cursor == previous) {
    GlideTowardsFirstRow(state);
    return state->scroll == state->firstRow * kGridRowHeight ? kGridIdle : kGridScrolling;
  }
  ScrollGridResult result = kGridMoved;
  // Cursor and count are compared with rows directly, so smooth follow works on lists with one
  // entry per row.
  if (count >= desc->visibleRows) {
    const int first = state->firstRow;
    // With one edge row and first row 3, moving from 4 to 3 gives 3 - 3 = 0, below 1, so row 2
    // becomes the first and is drawn before the view reaches it.
    if (state->cursor < previous && first > 0 && state->cursor - first < desc->edgeRows) {
      state->firstRow = static_cast<int16_t>(first - 1);
      DrawRow(desc, screen, state->firstRow);
      result = kGridScrollStart;
    } else if (state->cursor > previous && first + desc->visibleRows < count &&
               state->cursor - first >= desc->visibleRows - desc->edgeRows) {
      state->firstRow = static_cast<int16_t>(first + 1);
      DrawRow(desc, screen, state->firstRow + desc->visibleRows - 1);
      result = kGridScrollStart;
    }
  }
  GlideTowardsFirstRow(state);
  // The hand is placed for the end of the glide, so it needs no further placing while the view
  // catches up.
  PlaceAt(desc, screen, state->cursor, state->firstRow * kGridRowHeight, true);
  return result;
}

}  // namespace

// A list row is two tile rows high and the ring repeats after 16: row 17 uses tile row 2.
int ScrollGridTileRow(int row) { return 2 * (row % kGridTileRingRows); }

int ScrollGridTextLine(const ScrollGridDesc* desc, int row) {
  return desc->textRing ? row % desc->textRing : 0;
}

int ScrollGridRows(const ScrollGridDesc* desc, int count) {
  const int columns = Columns(desc);
  return count <= 0 ? 0 : (count - 1) / columns + 1;
}

// Scroll must be a multiple of 16. Direction starts at 0, so UpdateScrollGrid would take a partial
// row for a scroll under way and never advance it.
void InitScrollGrid(ScrollGridState* state, int cursor, int scroll) {
  *state = {};
  state->cursor = static_cast<int16_t>(cursor);
  state->scroll = static_cast<int16_t>(scroll);
  state->firstRow = static_cast<int16_t>(scroll / kGridRowHeight);
  state->step = kGridStep;
}

ScrollGridResult UpdateScrollGrid(const ScrollGridDesc* desc, ScrollGridState* state, Proc* screen, int count,
                                  const KeyState* keys) {
  // Smooth follow reads the keys on every frame, even while the view is still gliding. An empty
  // list keeps its cursor.
  if (desc->smoothFollow) {
    const int previous = state->cursor;
    if (count > 0) state->cursor = static_cast<int16_t>(StepListCursor(&desc->cursor, previous, count, keys));
    return SmoothFollow(desc, state, screen, count, previous);
  }
  // An offset that is not a whole row is itself the sign of a scroll under way. Both step sizes
  // divide 16, so the scroll lands exactly on a row: 4, 8, 12, 16.
  if (state->scroll % kGridRowHeight != 0) {
    state->scroll = static_cast<int16_t>(state->scroll + state->direction * state->step);
    if (state->scroll % kGridRowHeight == 0) state->direction = 0;
    return kGridScrolling;
  }
  const int previous = state->cursor;
  const int cursor = StepListCursor(&desc->cursor, previous, count, keys);
  if (cursor == previous) return kGridIdle;
  state->cursor = static_cast<int16_t>(cursor);

  const int columns = Columns(desc);
  const int row = cursor / columns;
  const int firstVisible = state->scroll / kGridRowHeight;
  const int shown = row - firstVisible;
  const int rows = ScrollGridRows(desc, count);
  int direction = 0;
  // With 6 visible rows of 10, one edge row and the view at the top, reaching row 5 passes the
  // limit of 4, so row 6 is drawn before its first pixels show. The cursor's direction is tested
  // too, so a sideways move to a lower index counts as upward.
  if (shown < desc->edgeRows && firstVisible > 0 && cursor < previous) {
    direction = -1;
    DrawRow(desc, screen, firstVisible - 1);
  } else if (shown > desc->visibleRows - 1 - desc->edgeRows && firstVisible + desc->visibleRows < rows &&
             cursor > previous) {
    direction = 1;
    DrawRow(desc, screen, firstVisible + desc->visibleRows);
  }
  if (direction == 0) {
    PlaceAt(desc, screen, cursor, state->scroll, true);
    return kGridMoved;
  }
  // The step is fixed when the scroll starts; pressing or releasing L during it changes nothing.
  state->step = static_cast<uint8_t>((keys->held & kKeyL) ? kGridFastStep : kGridStep);
  state->direction = static_cast<int8_t>(direction);
  state->scroll = static_cast<int16_t>(state->scroll + direction * state->step);
  // The help box goes where the row will rest. From 32, scrolling down gives 36 - 4 + 16 = 48, and
  // up gives 28 - 12 = 16. The hand is not placed on this frame.
  PlaceAt(desc, screen, cursor,
          state->scroll - state->scroll % kGridRowHeight + (direction > 0 ? kGridRowHeight : 0), false);
  return kGridScrollStart;
}
