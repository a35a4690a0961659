// The cursor of a list or grid.
#include "screens/kit/list_cursor.h"

#include "engine/core/key_state.h"
#include "engine/ui/decorations.h"
#include "port/core/io_registers.h"

namespace {

constexpr uint16_t kCursorDirectionKeys = kKeyUp | kKeyDown | kKeyLeft | kKeyRight;

// The callback counts only under kCursorSkipRefused; under the other two rules the cursor can rest
// on a refused entry.
bool Selectable(const ListCursorDesc* desc, int index, void* context) {
  if (desc->endRule != kCursorSkipRefused || desc->isSelectable == nullptr) return true;
  return desc->isSelectable(index, context);
}

// One step of `delta` entries (1 or the row length), from `cursor`; the
// entry it lands on, or cursor when it may not move.
int StepOnce(const ListCursorDesc* desc, int cursor, int delta, int count, bool fresh, void* context) {
  int at = cursor;
  // At most count steps are tried, so a list whose other entries are all refused ends the loop and
  // leaves the cursor where it was.
  for (int tries = 0; tries < count; ++tries) {
    int next = at + delta;
    if (next < 0 || next >= count) {
      // A key that merely repeats stops here, and entries already skipped are given up: the
      // original cursor comes back.
      if (desc->endRule == kCursorStopAtEnds || !fresh) return cursor;
      // Wrapping keeps a grid's column where the last row has it.
      if (delta > 0) {
        // With 10 entries in rows of 4, Down from 7 gives 11, and 11 % 4 lands on 3, the top of
        // the same column.
        next = delta == 1 ? 0 : next % delta;
      } else if (delta == -1) {
        next = count - 1;
      } else {
        // With 10 entries in rows of 4, Up from 3 aims at 8 + 3 = 11, which the short last row
        // lacks, so one row is taken off and the cursor lands on 7.
        const int column = at % -delta;
        next = (count - 1) / -delta * -delta + column;
        if (next >= count) next += delta;
      }
    }
    if (next == cursor) return cursor;
    if (Selectable(desc, next, context)) return next;
    at = next;
  }
  return cursor;
}

}  // namespace

uint16_t ListCursorKeys(const ListCursorDesc* desc, const KeyState* keys) {
  if (desc->fastWithL && (keys->held & kKeyL)) return keys->held & kCursorDirectionKeys;
  return keys->repeated & kCursorDirectionKeys;
}

int StepListCursor(const ListCursorDesc* desc, int cursor, int count, const KeyState* keys, void* context) {
  // An empty list answers 0 whatever the cursor was, which also keeps the code below from working
  // with no entries.
  if (count <= 0) return 0;
  const uint16_t moving = ListCursorKeys(desc, keys);
  const int columns = desc->columns > 0 ? desc->columns : 1;
  int delta = 0;
  uint16_t key = 0;
  // One key is chosen per frame, in the order Up, Down, Left, Right, so a diagonal moves
  // vertically. Sideways keys do nothing in a plain list.
  if (moving & kKeyUp) {
    delta = -columns;
    key = kKeyUp;
  } else if (moving & kKeyDown) {
    delta = columns;
    key = kKeyDown;
  } else if (columns > 1 && (moving & kKeyLeft)) {
    delta = -1;
    key = kKeyLeft;
  } else if (columns > 1 && (moving & kKeyRight)) {
    delta = 1;
    key = kKeyRight;
  }
  if (delta == 0) return cursor;
  // Only the chosen key's own press counts, so a new press of another direction does not let a
  // held key wrap.
  const bool fresh = (keys->newPresses & key) != 0;
  // A sideways step stays in its row.
  if (delta == 1 || delta == -1) {
    // In a plain list a delta of 1 or -1 means Down or Up, which must go on to StepOnce instead.
    if (columns > 1) {
      const int rowStart = cursor - cursor % columns;
      int rowEnd = rowStart + columns;
      // With 10 entries in rows of 4 the last row is 8 to 9, so Right from 9 wraps to 8.
      if (rowEnd > count) rowEnd = count;
      int at = cursor;
      for (int tries = 0; tries < columns; ++tries) {
        int next = at + delta;
        if (next < rowStart || next >= rowEnd) {
          if (desc->endRule == kCursorStopAtEnds || !fresh) return cursor;
          next = delta > 0 ? rowStart : rowEnd - 1;
        }
        if (next == cursor) return cursor;
        if (Selectable(desc, next, context)) return next;
        at = next;
      }
      return cursor;
    }
  }
  return StepOnce(desc, cursor, delta, count, fresh, context);
}

int ListCursorHandX(const ListCursorDesc* desc, int cursor) {
  const int columns = desc->columns > 0 ? desc->columns : 1;
  return desc->handX + desc->columnStep * (cursor % columns);
}

int ListCursorHandY(const ListCursorDesc* desc, int cursor, int scrollY) {
  const int columns = desc->columns > 0 ? desc->columns : 1;
  return desc->handY + desc->rowStep * (cursor / columns) - scrollY;
}

void PlaceListCursorHand(const ListCursorDesc* desc, int cursor, int scrollY) {
  PlaceMenuPointer(ListCursorHandX(desc, cursor), ListCursorHandY(desc, cursor, scrollY), 0, 0);
}
