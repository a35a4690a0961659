#include "rules/mapview/map_screen_state.h"

#include "engine/core/ewram_data.h"

EWRAM_DATA MapScreenState gMapScreenState;

namespace {

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 160;

}  // namespace

void SetCameraLimitsForMap(int width, int height) {
  gMapScreenState.cameraMaxX = static_cast<int16_t>(width * 16 - kScreenWidth);
  gMapScreenState.cameraMaxY = static_cast<int16_t>(height * 16 - kScreenHeight);
}
