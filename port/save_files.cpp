#include "port/save_files.h"

// NOT BUILT YET: reading the save file.
void LoadSaveRamFile(uint8_t*, size_t) {}

// NOT BUILT YET: writing the save file.
void WriteSaveRamFile(const uint8_t*, size_t) {}
