// The ROM's own records hold 32-bit console addresses of further ROM data;
// native code follows them through this one widening step.
#pragma once

#include <cstdint>

#include "port/core/memory_map.h"

// The record at a 32-bit ROM address; null for address 0.
template <typename T = uint8_t>
inline const T* WidenRomAddress(uint32_t address) {
  return address ? ConsoleAddress<const T>(address) : nullptr;
}
