// Finding the user's ROM dump and keeping a copy of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "desktop/rom_check.h"

uint8_t* FindOrChooseRom(size_t* size, const char* reason);
void CacheRomCopy(const uint8_t* bytes, size_t size);
