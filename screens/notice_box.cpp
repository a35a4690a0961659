// The notice box, the view counter and the camera pan of the preparation
// screens.
#include "screens/notice_box.h"

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "rules/convoy.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"

namespace {

constexpr uint16_t kNoticeCloseKeys = kKeyA | kKeyB | kKeyUp | kKeyDown | kKeyLeft | kKeyRight;
constexpr uint16_t kPanStopKeys = kKeyA | kKeyB | kKeyStart;
constexpr int kPanSpeed = 2;
constexpr int kTileAlign = 16;

void PrepNoticeWait(Proc* proc) {
  if (!(gKeyState->newPresses & kNoticeCloseKeys)) return;
  DismissHelpBox();
  ProcStopRoutine(proc);
}

// A notice opened from a step is stepped again by the same frame's walk, so
// one yield would let it read the very press that opened it: two make the
// wait a whole frame wherever it starts.
constexpr ProcCommand kPrepNoticeScript[] = {
    ProcCmdYield(),
    ProcCmdYield(),
    ProcCmdSetRoutine(PrepNoticeWait),
    ProcCmdEnd(),
};

// Compared before it advances: a target of 0 shows the layers on the first
// frame.
void ViewCounterStep(Proc* proc) {
  ViewCounterState* s = ProcUserArea<ViewCounterState>(proc);
  if (s->counter == s->target) {
    gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
    ProcStopRoutine(proc);
  }
  ++s->counter;
}

constexpr ProcCommand kViewCounterScript[] = {
    ProcCmdName("ViewCounter"),
    ProcCmdSetRoutine(ViewCounterStep),
    ProcCmdEnd(),
};

void CameraPanStep(Proc* proc) {
  CameraPanState* s = ProcUserArea<CameraPanState>(proc);
  if (gKeyState->newPresses & kPanStopKeys) s->stopRequested = 1;
  if (s->stopRequested) {
    if (s->x % kTileAlign == 0 && s->y % kTileAlign == 0) {
      ProcGotoLabel(proc, 2);
      return;
    }
  }
  s->x += s->dx;
  s->y += s->dy;
  gMapScreenState.cameraX = static_cast<int16_t>(s->x);
  gMapScreenState.cameraY = static_cast<int16_t>(s->y);
  if (s->framesLeft > 0) --s->framesLeft;
  if (s->framesLeft == 0) ProcStopRoutine(proc);
}

constexpr ProcCommand kCameraPanScript[] = {
    ProcCmdSetRoutine(CameraPanStep),
    ProcCmdLabel(2),
    ProcCmdEnd(),
};

// The right pan starts from the map's corner; the others
// go on from where the camera stands.
Proc* StartCameraPan(int dx, int dy, int frames, bool fromOrigin, Proc* parent) {
  Proc* proc = ProcSpawn(kCameraPanScript, parent);
  CameraPanState* s = ProcUserArea<CameraPanState>(proc);
  *s = {};
  if (!fromOrigin) {
    s->x = gMapScreenState.cameraX;
    s->y = gMapScreenState.cameraY;
  }
  s->dx = dx;
  s->dy = dy;
  s->framesLeft = static_cast<uint16_t>(frames > 0 ? frames : 0);
  return proc;
}

int PanWidthFrames() { return gBattleMapGrids.width * 8 - 120; }
int PanHeightFrames() { return gBattleMapGrids.height * 8 - 80; }

}  // namespace

Proc* StartPrepNotice(int x, int y, int messageId, Proc* parent) {
  if (x < 0 && y < 0) {
    x = GetPointingHandX();
    y = GetPointingHandY();
  }
  PopUpHelpBox(x, y, messageId);
  return ProcSpawnBlocking(kPrepNoticeScript, parent);
}

Proc* StartViewCounter(int frames, Proc* parent) {
  Proc* proc = ProcSpawn(kViewCounterScript, parent);
  *ProcUserArea<ViewCounterState>(proc) = {0, static_cast<uint16_t>(frames)};
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayAllLayers);
  return proc;
}

Proc* StartCameraPanRight(Proc* parent) {
  return StartCameraPan(kPanSpeed, 0, PanWidthFrames(), true, parent);
}
Proc* StartCameraPanDown(Proc* parent) {
  return StartCameraPan(0, kPanSpeed, PanHeightFrames(), false, parent);
}
Proc* StartCameraPanLeft(Proc* parent) {
  return StartCameraPan(-kPanSpeed, 0, PanWidthFrames(), false, parent);
}
Proc* StartCameraPanUp(Proc* parent) {
  return StartCameraPan(0, -kPanSpeed, PanHeightFrames(), false, parent);
}

int CountConvoyItemsForPrep() { return CountConvoyItems(); }
int PrepHelperAnswerZeroA() { return 0; }
int PrepHelperAnswerZeroB() { return 0; }
