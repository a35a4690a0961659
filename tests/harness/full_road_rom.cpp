#include "tests/harness/full_road_rom.h"

#include "tests/harness/full_road_data.h"
#include "tests/harness/main_road_rom.h"

namespace full_road {

void PutFullRoadContent(RulesRom& rom) {
  main_road::PutMainRoadContent(rom, FullRoadOpening());
  PutFullRoadData(rom);
  PutFullRoadPictures(rom);
}

}  // namespace full_road
