/*
 * Maps the console's memories at their fixed addresses, so that a console address cast to a
 * pointer works directly. MapConsoleMemory must succeed before the functions that clear or protect
 * memory run, since they work on the mapped regions. The range checks only compare addresses with
 * the region table or the installed ROM size and read no console memory.
 */
#include "port/core/memory_map.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"

const ConsoleRegion kConsoleRegions[kConsoleRegionCount] = {
    {"EWRAM", kEwramBase, kEwramSize},        // 0
    {"IWRAM", kIwramBase, 0x10000},           // 1
    {"I/O", kIoBase, kIoSize},                // 2
    {"palette", kPaletteBase, kPaletteSize},  // 3
    {"VRAM", kVramBase, kVramSize},           // 4
    {"OAM", kOamBase, kOamSize},              // 5
    {"ROM", kRomBase, kRomRegionSize},        // 6
    {"SRAM", kSaveRamBase, kSaveRamSize},     // 7
};

namespace {

bool gMapped = false;
void* gSoundDriverRecord = nullptr;
uint16_t gInterruptCheckFlag = 0;

// Rounds up to whole pages: with 4096-byte pages, 0x400 becomes 0x1000 and 0x18000 stays as it is.
size_t RoundToPages(size_t size) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (size + page - 1) / page * page;
}

}  // namespace

bool MapConsoleMemory() {
  if (gMapped) return true;
  for (const ConsoleRegion& region : kConsoleRegions) {
    void* wanted = ConsoleAddress<void>(region.address);
    const size_t length = RoundToPages(region.size);
    // The no-replace flag makes the kernel refuse a range already in use, where plain MAP_FIXED
    // would silently replace whatever the process has there.
    void* got = mmap(wanted, length, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got == MAP_FAILED) {
      LogWarning("cannot map the QVK %s at %p (%s)", region.name, wanted, std::strerror(errno));
      return false;
    }
    if (got != wanted) {
      // A kernel without the no-replace flag took the address as a hint.
      LogWarning("cannot map the QVK %s at %p (%s)", region.name, wanted, "address taken");
      // These pages landed where no console address reaches them, so they are given back.
      munmap(got, length);
      return false;
    }
  }
  // Set only once every region is in place; later calls then return early instead of colliding
  // with these mappings.
  gMapped = true;
  return true;
}

bool IsConsoleMemoryMapped() { return gMapped; }

void SetRomReadOnly(bool readOnly) {
  if (mprotect(ConsoleAddress<void>(kRomBase), kRomRegionSize,
               readOnly ? PROT_READ : PROT_READ | PROT_WRITE) != 0) {
    LogFatal("cannot change the protection of the QVK ROM (%s)", std::strerror(errno));
  }
}

// Leaves ROM and save RAM untouched, and clears only the used half of the mapped internal RAM.
void ClearConsoleMemory() {
  std::memset(ConsoleAddress<void>(kEwramBase), 0, kEwramSize);
  std::memset(ConsoleAddress<void>(kIwramBase), 0, kIwramUsedSize);
  std::memset(ConsoleAddress<void>(kIoBase), 0, kIoSize);
  std::memset(ConsoleAddress<void>(kPaletteBase), 0, kPaletteSize);
  std::memset(ConsoleAddress<void>(kVramBase), 0, kVramSize);
  std::memset(ConsoleAddress<void>(kOamBase), 0, kOamSize);
  gSoundDriverRecord = nullptr;
  gInterruptCheckFlag = 0;
  // Must follow the wipe of the I/O registers, whose zeros would read as every key held down.
  Reg16(kRegKeyInput) = kAllKeys;  // active low: no key pressed
}

void ClearRomRegion() {
  // Fresh anonymous pages read as zeros without writing 32 MB, and replace
  // whatever an installed ROM mapped there (dropping the pages of a private
  // file mapping would bring back the file's bytes, not zeros).
  if (mmap(ConsoleAddress<void>(kRomBase), kRomRegionSize, PROT_READ | PROT_WRITE,
           MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED) {
    LogFatal("cannot map the QVK ROM (%s)", std::strerror(errno));
  }
}

// For example, 0x0203FFF0 lies 16 bytes before the end of EWRAM and gives 16, while 0x02040000 is
// just past it and gives 0.
size_t ConsoleBytesToRegionEnd(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  for (const ConsoleRegion& region : kConsoleRegions) {
    if (at >= region.address && at < uintptr_t{region.address} + region.size) {
      return region.address + region.size - at;
    }
  }
  return 0;
}

void* SoundDriverRecordPointer() { return gSoundDriverRecord; }
void SetSoundDriverRecordPointer(void* record) { gSoundDriverRecord = record; }
uint16_t& InterruptCheckFlag() { return gInterruptCheckFlag; }

bool IsRomRange(uint32_t address, size_t size) {
  const size_t installed = InstalledRomSize();
  const size_t romSize = installed ? installed : kRomRegionSize;
  // The base test comes first because the unsigned subtraction would wrap for a lower address. An
  // end equal to the size still passes: with 0x100 bytes installed, offset 0xF0 may take 0x10
  // bytes but not 0x11.
  return address >= kRomBase && uint64_t{address} - kRomBase + size <= romSize;
}

bool IsInstalledRomRange(uint32_t address, size_t size) {
  return address >= kRomBase && uint64_t{address} - kRomBase + size <= InstalledRomSize();
}
