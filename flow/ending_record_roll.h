// The ending's chapter record roll and final screen.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"

constexpr int kRecordRollLineCount = 20;

// The record roll's proc record.
struct EndingRecordRollState {
  int32_t recordIndex;  // the next chapter clear record to draw
  int32_t position;     // upward scroll in 1/64 pixel
  int32_t speed;
  uint8_t recordCount;
  uint8_t rowCounter;
  TextLine lines[kRecordRollLineCount];
};

// The final screen's proc record.
struct EndingFinalScreenState {
  int32_t frameCounter;  // counted while waiting; nothing reads it
};

extern const ProcCommand kEndingRecordRollScript[];
extern const ProcCommand kEndingFinalScreenScript[];

void StartEndingRecordRoll(Proc* parent);   // blocking child
void StartEndingFinalScreen(Proc* parent);  // blocking child: the last picture of the ending
