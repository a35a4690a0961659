// The save-memory file: the image of the cartridge's 64 KB save memory,
// loaded once at start and written whenever the game has changed it.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the file's first bytes (at most `length`) over `destination`; a
// missing or shorter file leaves the rest as it was.
void LoadSaveRamFile(uint8_t* destination, size_t length);
// False (logged) when the file could not be written whole.
bool WriteSaveRamFile(const uint8_t* source, size_t length);
// Writes save memory when the game changed it since the last write. A failed
// write keeps the dirty flag, so the next frame, restart or quit tries again.
void FlushSaveRamIfDirty();
