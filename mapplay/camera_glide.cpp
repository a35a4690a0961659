#include "mapplay/camera_glide.h"

#include "rules/map_screen_state.h"

namespace {

// NOT BUILT YET: the glide's easing; the camera goes straight to its target.
void JumpToTarget(Proc* proc) {
  const CameraGlideState* glide = ProcUserArea<CameraGlideState>(proc);
  gMapScreenState.cameraX = glide->targetX;
  gMapScreenState.cameraY = glide->targetY;
}

}  // namespace

const ProcCommand kCameraGlideScript[] = {
    ProcCmdName("GENS"),
    ProcCmdYield(),
    ProcCmdCall(JumpToTarget),
    ProcCmdEnd(),
};

Proc* StartCameraGlide(Proc* parent, const CameraGlideState& glide) {
  Proc* proc = parent ? ProcSpawnBlocking(kCameraGlideScript, parent) : ProcSpawn(kCameraGlideScript, 3);
  if (proc) *ProcUserArea<CameraGlideState>(proc) = glide;
  return proc;
}
