// The rotating window transition: window 1 shows the picture only inside a
// turned rectangle that grows to the whole screen (opening) or shrinks to
// nothing (closing); its horizontal bounds change on every line. Complete,
// though no screen starts it.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

constexpr int kRotatingWindowLines = 160;
constexpr int kRotatingWindowDefaultSteps = 64;

// Window 1's horizontal bounds on one line; {240, 0} shows nothing.
struct RotatingWindowSpan {
  uint8_t left;
  uint8_t right;
};

struct RotatingWindowState {
  uint16_t step;
  uint16_t steps;
};

extern const ProcCommand kWindowOpenScript[];
extern const ProcCommand kWindowCloseScript[];

Proc* StartWindowOpen(int steps, Proc* parent);  // blocking child
Proc* StartWindowOpenDefault(Proc* parent);      // 64 steps
Proc* StartWindowClose(int steps, Proc* parent);
Proc* StartWindowCloseDefault(Proc* parent);
void WaitWindowOpen(Proc* proc);   // per-frame routine: ends when the opening has gone
void WaitWindowClose(Proc* proc);  // per-frame routine: ends when the closing has gone

void RotatedWindowScanlineHook();  // window 1's bounds for the coming line
// Every line reset, then the screen's four corners turned by the angle (sine
// table index) and scaled (256 = natural size) about its centre, outlined.
void DrawRotatedWindowTable(RotatingWindowSpan* table, int angle, int scale);
// The table the hook reads in this frame.
const RotatingWindowSpan* RotatingWindowHookTable();
