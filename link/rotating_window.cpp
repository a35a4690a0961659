/*
 * Shows or hides the picture by changing window 1's left and right bounds on every line. A proc
 * interpolates an angle and a scale on each frame, outlines the turned screen rectangle into one
 * of two span tables and publishes it. The HBlank hook writes the spans to the window register and
 * takes up the published table after the last visible line, so no frame mixes two outlines.
 * Opening and closing share the one pair of tables, so one transition runs at a time.
 */
#include "link/rotating_window.h"

#include <algorithm>

#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/ram_layout.h"
#include "engine/display/shadows.h"
#include "port/core/io_registers.h"

namespace {

constexpr int kRotatingWindowWidth = 240;
constexpr int kRotatingWindowCentreX = 120;
constexpr int kRotatingWindowCentreY = 80;
constexpr RotatingWindowSpan kRotatingWindowReset = {240, 0};
constexpr uint16_t kRotatingWindowBoundsH = 240;
constexpr uint16_t kRotatingWindowBoundsV = 160;
constexpr uint16_t kRotatingWindowInside = 0x3F00;  // window 1: every layer and the colour effects

// The two tables: one read by the hook while the other is drawn.
struct RotatingWindowTables {
  RotatingWindowSpan tables[2][kRotatingWindowLines];
  RotatingWindowSpan* drawn;  // the table being drawn
  RotatingWindowSpan* ready;  // the table drawn last; the hook takes it at the frame's end
  RotatingWindowSpan* hook;   // the table the hook reads in this frame
};
RotatingWindowTables gRotatingWindow;

RotatingWindowState* WindowOf(Proc* proc) { return ProcUserArea<RotatingWindowState>(proc); }

void ResetRotatingWindowTable(RotatingWindowSpan* table) {
  std::fill(table, table + kRotatingWindowLines, kRotatingWindowReset);
}

// One edge from its upper to its lower end, clipped to the screen's lines,
// x stepped in 16.16 and clamped to the screen.
void AddRotatedEdge(RotatingWindowSpan* table, int ax, int ay, int bx, int by) {
  if (ay > by) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  if (by < 0 || ay >= kRotatingWindowLines) return;
  const int32_t step = by != ay ? static_cast<int32_t>((bx - ax) * 65536 / (by - ay)) : 0;
  int32_t x = ax * 65536;
  int y = ay;
  if (y < 0) {
    x += step * -y;
    y = 0;
  }
  const int last = std::min(by, kRotatingWindowLines - 1);
  for (; y <= last; ++y, x += step) {
    const int at = std::clamp(x >> 16, 0, kRotatingWindowWidth);
    RotatingWindowSpan& span = table[y];
    // The reset span {240, 0} lets the first crossing set both bounds; later crossings can only
    // widen the span.
    span.left = static_cast<uint8_t>(std::min<int>(span.left, at));
    span.right = static_cast<uint8_t>(std::max<int>(span.right, at));
  }
}

void StartRotatingWindow(Proc* proc) {
  WindowOf(proc)->step = 0;
  gRotatingWindow.hook = gRotatingWindow.ready = gRotatingWindow.tables[0];
  gRotatingWindow.drawn = gRotatingWindow.tables[1];
  ResetRotatingWindowTable(gRotatingWindow.tables[0]);
  ResetRotatingWindowTable(gRotatingWindow.tables[1]);
  SetHBlankHookA(RotatedWindowScanlineHook);
}

void SetRotatingWindowBounds() {
  gDisplayRegisterShadow.windowH[1] = kRotatingWindowBoundsH;
  gDisplayRegisterShadow.windowV[1] = kRotatingWindowBoundsV;
}

// One frame: the next outline, or at the last step the end with the layers
// the transition leaves.
void StepRotatingWindow(Proc* proc, int curveAngle, int angleFrom, int angleTo, int curveScale, int scaleFrom,
                        int scaleTo, uint16_t finalLayers) {
  RotatingWindowState* w = WindowOf(proc);
  // Steps 0 to steps - 1 draw and the next call ends, so a count of 0 ends at once without
  // reaching Interpolate.
  if (w->step == w->steps) {
    ClearHBlankHook();
    uint16_t& control = gDisplayRegisterShadow.displayControl;
    control = static_cast<uint16_t>((control & 0x00FF) | finalLayers);
    SetRotatingWindowBounds();
    ProcTerminate(proc);  // at once: the end frame is this one
    return;
  }
  const int angle = Interpolate(curveAngle, angleFrom, angleTo, w->step, w->steps);
  const int scale = Interpolate(curveScale, scaleFrom, scaleTo, w->step, w->steps);
  DrawRotatedWindowTable(gRotatingWindow.drawn, angle, scale);
  // The hook may read the other table until the frame's last line, so that one is drawn into at
  // the next step, not now.
  gRotatingWindow.ready = gRotatingWindow.drawn;
  gRotatingWindow.drawn = gRotatingWindow.drawn == gRotatingWindow.tables[0] ? gRotatingWindow.tables[1]
                                                                             : gRotatingWindow.tables[0];
  ++w->step;
}

// Both directions run between the same angles and scales. 0x1F00 leaves the four backgrounds and
// the sprites on with the windows off; the closing's 0 leaves no layer on.
void StepWindowOpen(Proc* proc) { StepRotatingWindow(proc, 0, 160, 192, 1, 16, 272, 0x1F00); }
void StepWindowClose(Proc* proc) { StepRotatingWindow(proc, 4, 192, 160, 5, 272, 16, 0x0000); }

void ShowOnlyInsideWindow1() {
  SetRotatingWindowBounds();
  uint16_t& inside = gDisplayRegisterShadow.windowIn;
  inside = static_cast<uint16_t>((inside & 0x00FF) | kRotatingWindowInside);
  gDisplayRegisterShadow.windowOut = 0;
}

Proc* StartRotatingWindowProc(const ProcCommand* script, int steps, Proc* parent) {
  Proc* proc = ProcSpawnBlocking(script, parent);
  // StartRotatingWindow clears step but must leave steps alone, since the count is stored here,
  // outside the script.
  if (proc) WindowOf(proc)->steps = static_cast<uint16_t>(steps);
  return proc;
}

}  // namespace

const ProcCommand kWindowOpenScript[] = {
    ProcCmdCall(StartRotatingWindow),
    ProcCmdSetRoutine(StepWindowOpen),
    ProcCmdEnd(),
};

const ProcCommand kWindowCloseScript[] = {
    ProcCmdCall(StartRotatingWindow),
    ProcCmdSetRoutine(StepWindowClose),
    ProcCmdEnd(),
};

Proc* StartWindowOpen(int steps, Proc* parent) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  // 0x5F00 is window 1 with the four backgrounds and the sprites. The closing keeps whichever
  // layers are on and replaces the window bits alone.
  control = static_cast<uint16_t>((control & 0x00FF) | 0x5F00);
  ShowOnlyInsideWindow1();
  return StartRotatingWindowProc(kWindowOpenScript, steps, parent);
}

Proc* StartWindowOpenDefault(Proc* parent) { return StartWindowOpen(kRotatingWindowDefaultSteps, parent); }

Proc* StartWindowClose(int steps, Proc* parent) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  control = static_cast<uint16_t>((control & 0x1FFF) | 0x4000);
  ShowOnlyInsideWindow1();
  return StartRotatingWindowProc(kWindowCloseScript, steps, parent);
}

Proc* StartWindowCloseDefault(Proc* parent) { return StartWindowClose(kRotatingWindowDefaultSteps, parent); }

void WaitWindowOpen(Proc* proc) {
  if (!ProcFindByScript(kWindowOpenScript)) ProcStopRoutine(proc);
}

void WaitWindowClose(Proc* proc) {
  if (!ProcFindByScript(kWindowCloseScript)) ProcStopRoutine(proc);
}

void RotatedWindowScanlineHook() {
  int line = Reg16(kRegLineCounter) + 1;
  if (line >= kRotatingWindowLines) {
    line = 0;
    gRotatingWindow.hook = gRotatingWindow.ready;
  }
  const RotatingWindowSpan span = gRotatingWindow.hook[line];
  Reg16(kRegWindowH + 2) = static_cast<uint16_t>(span.left << 8 | span.right);
}

void DrawRotatedWindowTable(RotatingWindowSpan* table, int angle, int scale) {
  ResetRotatingWindowTable(table);
  const int16_t* sine = RomSineTable();
  const int32_t s = sine[angle];
  const int32_t c = sine[angle + kRomCosineOffset];
  const int corners[4][2] = {{0, 0}, {240, 0}, {240, 160}, {0, 160}};
  int turned[4][2];
  for (int i = 0; i < 4; ++i) {
    const int32_t x = corners[i][0] - kRotatingWindowCentreX;
    const int32_t y = corners[i][1] - kRotatingWindowCentreY;
    // The sine values have 12 fraction bits and the scale 8. With s = -4096, c = 0 and scale 256,
    // corner (0,0) is (-120,-80) from the centre and lands on (240,0), so the outline is the whole
    // screen. At scale 272 it lands on (247,-5), past the edge, and AddRotatedEdge clips it.
    turned[i][0] = (((x * s + y * c) >> 12) * scale >> 8) + kRotatingWindowCentreX;
    turned[i][1] = (((x * c - y * s) >> 12) * scale >> 8) + kRotatingWindowCentreY;
  }
  for (int i = 0; i < 4; ++i) {
    const int* a = turned[i];
    const int* b = turned[(i + 1) % 4];
    AddRotatedEdge(table, a[0], a[1], b[0], b[1]);
  }
}

const RotatingWindowSpan* RotatingWindowHookTable() { return gRotatingWindow.hook; }
