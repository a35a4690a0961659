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

// A map switch in the middle of a chapter starts the task again while the
// chapter's own still runs; one task draws the units once.
const ProcCommand kMapTaskScript[] = {
    ProcCmdName("MAPTASK"),
    ProcCmdEndIfDuplicate(),
    ProcCmdSetTag(kMapAnimProcTag),
    ProcCmdSetRoutine(MapTaskFrame),
    ProcCmdEnd(),
};

void StartMapTask() { ProcSpawn(kMapTaskScript, kMapTaskTree); }
