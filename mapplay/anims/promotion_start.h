// The start of a class change: a promotion item used on the map or from a
// menu screen, or the trainees' check. One process picks the unit and its
// classes and runs the class-change flow as its blocking child.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;

enum PromotionStartMode : uint8_t {
  kPromotionTraineeCheck = 0,
  kPromotionFromMenu = 1,
  kPromotionOnMap = 2,
};

enum PromotionStartState : uint8_t {
  kPromotionUndecided = 0,
  kPromotionRunning = 1,  // the class-change flow runs
  kPromotionDone = 2,
};

// The process's user area; the class-change flow reads and ends it.
struct PromotionStartProc {
  uint8_t state;        // PromotionStartState
  uint8_t mode;         // PromotionStartMode
  uint8_t character;    // modes 1 and 2
  uint8_t choice;       // 1: the flow offers the class's two promotions
  uint8_t forcedClass;  // the only promotion when choice is 0
  MapUnit* unit;        // modes 1 and 2
  int32_t itemSlot;     // -1 none
};

// First and second promoted class of each class, 0 none.
constexpr int kPromotionClassCount = 128;
extern const uint8_t PromotionTable[kPromotionClassCount][2];

extern const ProcCommand kPromotionStartScript[];

// The action's subject uses its promotion item on the map (blocking child).
void StartPromotionItemMapProc(Proc* parent);
// A menu screen's unit uses the item in `slot` (-1 none) (blocking child).
void StartPromotionFromItemMenu(Proc* menu, MapUnit* unit, int slot);
// A screen checks whether a trainee promotes (blocking child).
void StartTraineePromotionCheck(Proc* screen);
// Decides and starts the class change: 1 when it runs, 2 when nothing does.
int ChoosePromotion(Proc* proc);
