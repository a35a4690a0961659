// The console's memories, mapped into the process at their console addresses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct ConsoleRegion {
  const char* name;
  uint32_t address;
  uint32_t size;
};

constexpr int kConsoleRegionCount = 8;
extern const ConsoleRegion kConsoleRegions[kConsoleRegionCount];

constexpr uint32_t kEwramBase = 0x02000000;
constexpr uint32_t kEwramSize = 0x40000;
constexpr uint32_t kIwramBase = 0x03000000;
constexpr uint32_t kIwramUsedSize = 0x8000;  // mapped as 64 KB, only 32 KB in use
constexpr uint32_t kIoBase = 0x04000000;
constexpr uint32_t kIoSize = 0x400;
constexpr uint32_t kPaletteBase = 0x05000000;
constexpr uint32_t kPaletteSize = 0x400;
constexpr uint32_t kVramBase = 0x06000000;
constexpr uint32_t kVramSize = 0x18000;
constexpr uint32_t kVramEnd = kVramBase + kVramSize;
// Video RAM holds background tiles and maps in its first 64 KB and sprite
// tiles, 32 bytes each in 4-bit colour, after them.
constexpr uint32_t kBgVramSize = 0x10000;
constexpr uint32_t kBgVramEnd = kVramBase + kBgVramSize;
constexpr uint32_t kObjVramBase = kBgVramEnd;
constexpr uint32_t kObjTileBytes = 32;
constexpr uint32_t ObjTileAddress(uint32_t tile) { return kObjVramBase + kObjTileBytes * tile; }
constexpr uint32_t kOamBase = 0x07000000;
constexpr uint32_t kOamSize = 0x400;
constexpr uint32_t kRomBase = 0x08000000;
constexpr uint32_t kRomRegionSize = 0x2000000;
constexpr uint32_t kSaveRamBase = 0x0E000000;
constexpr uint32_t kSaveRamSize = 0x10000;

// Pointer to console memory at a console address.
template <typename T = uint8_t>
inline T* ConsoleAddress(uint32_t address) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

bool MapConsoleMemory();
bool IsConsoleMemoryMapped();
void SetRomReadOnly(bool readOnly);
void ClearConsoleMemory();
// The ROM region as it was mapped: all zeros and writable. The installed
// size is the caller's to reset.
void ClearRomRegion();

// Whether [address, address + size) lies in the installed ROM (the whole
// region while none is installed); data the ROM points at is followed only
// then.
bool IsRomRange(uint32_t address, size_t size);
// The same, but only within a ROM actually installed (nothing otherwise).
bool IsInstalledRomRange(uint32_t address, size_t size);

// The ROM data at `address` when its `size` bytes lie in the installed ROM,
// else null: the one way code follows a ROM address it did not make itself.
template <typename T = uint8_t>
inline const T* RomData(uint32_t address, size_t size = sizeof(T)) {
  return IsInstalledRomRange(address, size) ? ConsoleAddress<const T>(address) : nullptr;
}

// A 32-bit little-endian value at any alignment (records in the ROM).
inline uint32_t ReadUnaligned32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Bytes from `address` to the end of the console region holding it (the
// mapped size for work RAM), or 0 when the address is in none.
size_t ConsoleBytesToRegionEnd(const void* address);

// Two words the console firmware kept at the top of internal RAM; the port
// keeps them in its own data. Cleared by ClearConsoleMemory.
void* SoundDriverRecordPointer();
void SetSoundDriverRecordPointer(void* record);
uint16_t& InterruptCheckFlag();
