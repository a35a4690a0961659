#include "tests/harness/full_road_rom.h"

namespace full_road {

void PutFullRoadData(RulesRom&) {}

}  // namespace full_road
