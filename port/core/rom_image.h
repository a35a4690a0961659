// Copying a checked ROM dump into the console's ROM region.
#pragma once

#include <cstddef>
#include <cstdint>

// Copies the dump to 0x08000000, fills the rest of the 32 MB region with the
// console's open-bus pattern, makes the region read-only and records the size.
// The caller has checked the dump (at most 32 MB).
void WriteRomImage(const uint8_t* bytes, size_t size);
