// Copying a checked ROM dump into the console's ROM region.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Copies the dump to 0x08000000, fills the rest of the 32 MB region with the
// console's open-bus pattern, makes the region read-only and records the size.
// The caller has checked the dump (at most 32 MB).
void WriteRomImage(const uint8_t* bytes, size_t size);

// A stretch of a ROM image: `size` bytes at `offset` from the ROM's start.
struct RomPiece {
  size_t offset;
  const uint8_t* bytes;
  size_t size;
};

// The same for a ROM of `size` bytes given as pieces inside it, zeros
// wherever none lies. It costs what the pieces hold, not the region's size.
void WriteRomPieces(std::span<const RomPiece> pieces, size_t size);
