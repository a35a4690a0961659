/*
 * Holds the one map screen state and derives the camera's right and bottom limits from the map's
 * size.
 */
#include "rules/mapview/map_screen_state.h"

#include "engine/core/ewram_data.h"
#include "port/core/io_registers.h"

EWRAM_DATA MapScreenState gMapScreenState;

namespace {}  // namespace

void SetCameraLimitsForMap(int width, int height) {
  gMapScreenState.cameraMaxX = static_cast<int16_t>(width * 16 - kScreenWidth);
  gMapScreenState.cameraMaxY = static_cast<int16_t>(height * 16 - kScreenHeight);
}
