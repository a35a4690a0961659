// The battle map's camera glide "GENS".
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

extern const ProcCommand kCameraGlideScript[];

struct CameraGlideState {
  int16_t startX;  // camera pixels
  int16_t startY;
  int16_t targetX;
  int16_t targetY;
  int16_t tileX;  // the tile the glide brings into view
  int16_t tileY;
};

// Starts a glide of the map camera: a blocking child of the parent, or in
// tree 3 without one. Returns the process (null when it already ended).
Proc* StartCameraGlide(Proc* parent, const CameraGlideState& glide);
