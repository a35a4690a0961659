#include "mapplay/camera_glide.h"

#include <cstdlib>

#include "port/core/log.h"
#include "rules/mapview/map_screen_state.h"

uint8_t CameraScrollStepTable[kCameraScrollStepTableSize];

int BuildCameraScrollSteps(int distance) {
  CameraScrollStepTable[0] = 0;
  int speed = 1;
  int left = distance;
  for (int i = 1;; ++i) {
    if (speed < 16) ++speed;
    const int step = speed / 2;
    // Kept: a distance equal to a sum of steps ends on a 0 entry, so such a
    // scroll spends its first frame without moving.
    if (left - step < 0) {
      CameraScrollStepTable[i] = static_cast<uint8_t>(left);
      return i;
    }
    left -= step;
    CameraScrollStepTable[i] = static_cast<uint8_t>(step);
  }
}

namespace {

void StartScroll(Proc* proc) {
  CameraGlideState* glide = ProcUserArea<CameraGlideState>(proc);
  const int dx = std::abs(glide->targetX - glide->startX);
  const int dy = std::abs(glide->targetY - glide->startY);
  const int distance = dx > dy ? dx : dy;
  glide->xMajor = dx > dy ? 1 : 0;
  glide->distance = static_cast<int16_t>(distance);
  glide->remaining = glide->distance;
  if (distance == 0 || distance > kLongestCameraScroll) {
    // The starters never ask for either; no map is that large, and rather
    // than overrun the table the camera jumps.
    if (distance != 0) LogWarning("camera scroll of %d pixels is beyond the step table; jumping", distance);
    gMapScreenState.cameraX = glide->targetX;
    gMapScreenState.cameraY = glide->targetY;
    glide->remaining = 0;
    glide->stepIndex = 0;
    return;
  }
  glide->stepIndex = BuildCameraScrollSteps(distance);
}

void StepScroll(Proc* proc) {
  CameraGlideState* glide = ProcUserArea<CameraGlideState>(proc);
  MapScreenState& s = gMapScreenState;
  if (glide->stepIndex == 0) {
    glide->targetX = s.cameraX;
    glide->targetY = s.cameraY;
    ProcTerminate(proc);
    return;
  }
  glide->remaining = static_cast<int16_t>(glide->remaining - CameraScrollStepTable[glide->stepIndex--]);
  // Both axes follow the larger one's progress; division truncates toward 0.
  s.cameraX = static_cast<int16_t>(glide->targetX +
                                   (glide->startX - glide->targetX) * glide->remaining / glide->distance);
  s.cameraY = static_cast<int16_t>(glide->targetY +
                                   (glide->startY - glide->targetY) * glide->remaining / glide->distance);
}

}  // namespace

// The yield lets the starter fill the user area before the first frame reads it.
const ProcCommand kCameraGlideScript[] = {
    ProcCmdName("GENS"),           ProcCmdYield(), ProcCmdCall(StartScroll),
    ProcCmdSetRoutine(StepScroll), ProcCmdEnd(),
};

Proc* StartCameraGlide(Proc* parent, const CameraGlideState& glide) {
  Proc* proc = ProcSpawnBlockingOrTree3(kCameraGlideScript, parent);
  if (proc) *ProcUserArea<CameraGlideState>(proc) = glide;
  return proc;
}
