#include "port/rom_loader.h"

#include "port/core/rom_image.h"

// NOT BUILT YET: the search, the chooser and the check; nothing is found.
uint8_t* FindOrChooseRom(size_t*, const char*) { return nullptr; }

// NOT BUILT YET: the size, title and digest check.
int InstallRomImage(const uint8_t* bytes, size_t size) {
  WriteRomImage(bytes, size);
  return 0;
}

// NOT BUILT YET: the table of check messages.
const char* RomCheckMessage(int) { return "?"; }

// NOT BUILT YET: the cached copy in the preference directory.
void CacheRomCopy(const uint8_t*, size_t) {}
