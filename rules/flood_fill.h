// Movement-cost flood fill: the least total terrain cost from a start cell to
// every cell of the battle map within a maximum, walking in four directions
// and never entering a cell held by a hostile unit. The caller loads the cost
// table, fills the working grid with 0xFF, sets the start cell to 0 and puts
// the start entry followed by a terminator at the head of queue A.
#pragma once

#include <cstdint>

#include "rules/map_grids.h"  // the battle map the fill reads

// Direction codes of a queue entry: how the cell was entered.
enum MoveFillDirection : uint8_t {
  kMoveFillLeft = 0,
  kMoveFillRight = 1,
  kMoveFillDown = 2,
  kMoveFillUp = 3,
  kMoveFillQueueEnd = 4,
  kMoveFillStart = 5,  // any value above 4: all four neighbours are tried
};

struct MoveFillQueueEntry {
  int8_t x;
  int8_t y;
  uint8_t direction;
  uint8_t cost;  // written for the record; the fill reads costs from the grid
};
static_assert(sizeof(MoveFillQueueEntry) == 4);

// The fill's parameters, set by the movement-range drivers.
struct MoveFillParams {
  MoveFillQueueEntry* readPosition;
  MoveFillQueueEntry* writePosition;
  uint8_t blockFlag;  // 1: cells of hostile units are not entered
  uint8_t limit;      // largest total cost stored
  uint8_t blockerId;  // its bit 7 decides who is hostile
  uint8_t ringValue;  // read by the border-ring painter, not by the fill
};
extern MoveFillParams gMoveFillParams;

void FillMoveMapFromQueue();                           // runs the fill from queue A to its end
void RelaxMoveMapCell(int direction, int dx, int dy);  // relaxes one neighbour of the entry being read
