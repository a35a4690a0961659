/*
 * Locates the program's own data sections through the linker's boundary symbols and lets a start
 * put them back to one remembered state. TakeGameDataSnapshot has to run before
 * RestoreGameDataAreas, which copies out of gSnapshot; HasGameDataSnapshot tells whether it has.
 * MachineStateAreas joins the same sections to the console's RAM regions as one list of live
 * memory.
 */
#include "port/core/data_areas.h"

#include <cstdlib>
#include <cstring>

#include "port/core/log.h"
#include "port/core/memory_map.h"

extern "C" {
// The linker supplies such a pair for a section whose name is a valid C identifier. Only the
// addresses carry meaning; __stop_ lies one past the last byte.
extern uint8_t __start_kvd_data[], __stop_kvd_data[];
extern uint8_t __start_kvd_bss[], __stop_kvd_bss[];
extern uint8_t __start_ewram_data[], __stop_ewram_data[];
extern uint8_t __start_kvd_state[], __stop_kvd_state[];
}

namespace {
uint8_t* gSnapshot = nullptr;
}

DataArea GameDataArea() { return {"kvd_data", __start_kvd_data, __stop_kvd_data}; }
DataArea GameBssArea() { return {"kvd_bss", __start_kvd_bss, __stop_kvd_bss}; }
DataArea EwramDataArea() { return {"ewram_data", __start_ewram_data, __stop_ewram_data}; }
DataArea HardwareStateArea() { return {"kvd_state", __start_kvd_state, __stop_kvd_state}; }

std::array<MachineArea, kMachineAreaCount> MachineStateAreas() {
  const DataArea data = GameDataArea();
  const DataArea bss = GameBssArea();
  const DataArea hardware = HardwareStateArea();
  const DataArea ewram = EwramDataArea();
  return {{
      {ConsoleAddress(kEwramBase), kEwramSize},
      {ConsoleAddress(kIwramBase), kIwramUsedSize},
      {ConsoleAddress(kIoBase), kIoSize},
      {ConsoleAddress(kPaletteBase), kPaletteSize},
      {ConsoleAddress(kVramBase), kVramSize},
      {ConsoleAddress(kOamBase), kOamSize},
      {data.begin, data.Size()},
      {bss.begin, bss.Size()},
      {hardware.begin, hardware.Size()},
      {ewram.begin, ewram.Size()},
  }};
}

void TakeGameDataSnapshot() {
  // A later call keeps the first copy, so values the game has changed since never become the
  // starting state.
  if (gSnapshot) return;
  const DataArea data = GameDataArea();
  const DataArea bss = GameBssArea();
  // The extra byte keeps the request above zero: malloc(0) may return null, which would pass for a
  // failed allocation.
  gSnapshot = static_cast<uint8_t*>(std::malloc(data.Size() + bss.Size() + 1));
  if (!gSnapshot) LogFatal("out of memory");
  std::memcpy(gSnapshot, data.begin, data.Size());
  std::memcpy(gSnapshot + data.Size(), bss.begin, bss.Size());
}

bool HasGameDataSnapshot() { return gSnapshot != nullptr; }

void RestoreGameDataAreas() {
  const DataArea data = GameDataArea();
  std::memcpy(data.begin, gSnapshot, data.Size());
  // What the program found in the ROM before the snapshot (its tables'
  // places, say) lives in zero-initialised globals too: they come back as
  // they were then, everything else as zero.
  const DataArea bss = GameBssArea();
  std::memcpy(bss.begin, gSnapshot + data.Size(), bss.Size());
  const DataArea ewram = EwramDataArea();
  std::memset(ewram.begin, 0, ewram.Size());
}
