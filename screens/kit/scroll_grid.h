// The scrolling list or grid every list screen shares, one descriptor per
// screen: cells per row, visible rows, rows kept from the window's edges, a
// scroll of 4 pixels a frame (8 with L) during which no input is taken, or
// the shops' smooth follow; rows are drawn into rings of tile rows and text
// lines as they come into view.
#pragma once

#include <cstdint>

#include "screens/kit/list_cursor.h"

struct Proc;
struct KeyState;

constexpr int kGridRowHeight = 16;
constexpr int kGridStep = 4;
constexpr int kGridFastStep = 8;       // with L held
constexpr int kGridTileRingRows = 16;  // a 32-tile-row background holds 16 list rows

struct ScrollGridDesc {
  uint8_t visibleRows;
  uint8_t edgeRows;      // the cursor stays this many rows off each edge while more rows exist
  uint8_t textRing;      // text lines used in turn, e.g. 6 or 8
  uint8_t smoothFollow;  // the shops: the first row moves at once, the view glides after it
  ListCursorDesc cursor;
  // Callbacks; a null one is skipped.
  void (*drawRow)(Proc* screen, int row, int textLine, int tileRow);  // a row coming into view
  void (*placeHand)(Proc* screen, int x, int y);                      // at rest after a move
  void (*moveHelp)(Proc* screen, int x, int y);                       // help box follows the cursor
};

struct ScrollGridState {
  int16_t cursor;
  int16_t scroll;    // pixels; a multiple of 16 at rest
  int16_t firstRow;  // smooth follow: the row the view glides to
  int8_t direction;  // of the scroll under way: -1, 0, 1
  uint8_t step;
};

enum ScrollGridResult : uint8_t {
  kGridIdle,         // nothing changed
  kGridScrolling,    // a scroll went on; input was not read
  kGridMoved,        // the cursor moved and the hand was placed
  kGridScrollStart,  // the cursor moved to an edge row and the list started to scroll
};

int ScrollGridTileRow(int row);  // first tile row of the row's pair
int ScrollGridTextLine(const ScrollGridDesc* desc, int row);
int ScrollGridRows(const ScrollGridDesc* desc, int count);  // rows holding count cells

void InitScrollGrid(ScrollGridState* state, int cursor, int scroll);
// One frame: continue a scroll, or read the keys, move the cursor and start
// a scroll when it reaches an edge row.
ScrollGridResult UpdateScrollGrid(const ScrollGridDesc* desc, ScrollGridState* state, Proc* screen, int count,
                                  const KeyState* keys);
