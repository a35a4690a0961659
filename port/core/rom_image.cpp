#include "port/core/rom_image.h"

#include <cstring>

#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"

void WriteRomImage(const uint8_t* bytes, size_t size) {
  SetRomReadOnly(false);
  uint8_t* rom = ConsoleAddress(kRomBase);
  std::memcpy(rom, bytes, size);
  // Reading past the dump returns the halfword address halved, as the
  // console's bus does.
  for (uint32_t h = static_cast<uint32_t>(size) & ~1u; h < kRomRegionSize; h += 2) {
    const uint16_t value = static_cast<uint16_t>(h / 2);
    std::memcpy(rom + h, &value, sizeof value);
  }
  SetRomReadOnly(true);
  SetInstalledRomSize(size);
}
