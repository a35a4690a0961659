// The save-memory file and the quick-save slots.
#pragma once

#include <cstddef>
#include <cstdint>

void LoadSaveRamFile(uint8_t* destination, size_t length);
void WriteSaveRamFile(const uint8_t* source, size_t length);
