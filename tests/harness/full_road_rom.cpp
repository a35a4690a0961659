#include "tests/harness/full_road_rom.h"

#include "tests/harness/full_road_data.h"
#include "tests/harness/main_road_rom.h"

namespace full_road {

// Writing the full road costs a second (several under the sanitizers), and
// a hundred of the game suite's walks start from it: a process writes it
// once and copies it into each fresh ROM.
void PutFullRoadContent(RulesRom& rom) {
  const auto write = [](RulesRom& road) {
    main_road::PutMainRoadContent(road, FullRoadOpening());
    PutFullRoadData(road);
    PutFullRoadPictures(road);
  };
  if (!rom.Untouched()) {
    write(rom);
    return;
  }
  static const RulesRom written = [&] {
    RulesRom road;
    write(road);
    return road;
  }();
  rom = written;
}

}  // namespace full_road
