// Finding, checking and installing the user's ROM dump.
#pragma once

#include <cstddef>
#include <cstdint>

uint8_t* FindOrChooseRom(size_t* size, const char* reason);
int InstallRomImage(const uint8_t* bytes, size_t size);
const char* RomCheckMessage(int code);
void CacheRomCopy(const uint8_t* bytes, size_t size);
