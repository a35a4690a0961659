#include "rules/mapview/map_task.h"

#include "engine/core/play_state.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/weather.h"

namespace {

constexpr int kMapTaskTree = 4;
constexpr int kCloudWeather = 7;

void MapTaskFrame(Proc*) {
  MapSpriteDrawTask();
  MapScrollTask();
  // The cloud texture exists only under cloud weather; elsewhere its tiles
  // hold other sprites' pictures.
  if (WeatherKindInEffect(gPlayState.weather) == kCloudWeather) DrawCloudLayer();
}

}  // namespace

const ProcCommand kMapTaskScript[] = {
    ProcCmdName("MAPTASK"),
    ProcCmdSetTag(kMapAnimProcTag),
    ProcCmdSetRoutine(MapTaskFrame),
    ProcCmdEnd(),
};

Proc* StartMapTask() { return ProcSpawn(kMapTaskScript, kMapTaskTree); }
