#include "port/rom_loader.h"

// NOT BUILT YET: the search, the chooser and the check; nothing is found.
uint8_t* FindOrChooseRom(size_t*, const char*) { return nullptr; }

// NOT BUILT YET: the cached copy in the preference directory.
void CacheRomCopy(const uint8_t*, size_t) {}
