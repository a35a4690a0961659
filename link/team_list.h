// The team list: the link arena's ten stored teams beside a column of
// actions (new, view, swap, delete, quit) or, for a practice battle, the
// battle's team entries. The lobby's mode byte chooses which.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct TeamListState {
  Proc* panel;  // the list panels
  Proc* hold;   // the second pointing hand
  uint8_t actionRows;
  uint8_t teamRows;
  uint8_t actionCursor;
  uint8_t teamCursor;
  uint8_t slide;  // step of a slide
  uint8_t top;    // first visible team row
  int16_t bg1Scroll;
  int8_t scrollAnimation;  // frames of a scroll still to go; the sign is the direction
  uint8_t available[5];    // per action row
  uint8_t action;          // the chosen TeamListAction
  uint8_t remembered;      // a swap's first row, or the practice entry being filled
  uint8_t ready;           // practice: every entry holds a team
  uint8_t dialogCursor;    // delete: 0 yes, 1 no
  uint8_t dialogRow;
  int16_t dialogHandX[2];  // delete: the hand's x at each answer
};

extern const ProcCommand kTeamListScript[];
enum TeamListLabel : uint16_t {
  kTeamListAtInit = 0,
  kTeamListAtSetUp = 1,
  kTeamListAtActions = 2,
  kTeamListAtTeams = 3,
  kTeamListAtViewUnits = 4,
  kTeamListAtSlideOut = 5,
  kTeamListAtSlideBack = 6,
  kTeamListAtDelete = 7,
  kTeamListAtReload = 8,
  kTeamListAtEnd = 9,
};

// Starts the team list as a blocking child; its result is in the arena's
// chosenTeamSlot (and practiceTeamSlots).
void StartTeamList(Proc* parent);

constexpr int kTeamListBg1ScrollBase = 216;
// The practice slide's values, then its end.
constexpr int kTeamListSlideSteps = 11;
extern const int8_t kTeamListSlideValues[kTeamListSlideSteps];
