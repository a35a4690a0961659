#include "port/core/rom_image.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "port/core/firmware.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

// Reading past the dump returns the halfword address halved, as the
// console's bus does. The halfwords wrap at 16 bits, so the pattern repeats
// every 128 KB.
constexpr size_t kOpenBusPeriod = 0x20000;
static_assert(kRomRegionSize % kOpenBusPeriod == 0);

void WriteOpenBus(uint8_t* rom, size_t from, size_t to) {
  for (size_t h = from; h < to; h += 2) {
    const uint16_t value = static_cast<uint16_t>(h / 2);
    std::memcpy(rom + h, &value, sizeof value);
  }
}

// One period of the pattern in a memory file, written once per process.
// Mapped privately over the region it reads as the pattern without the
// region being written; a page costs memory only once written itself.
int OpenBusFile() {
  static const int file = [] {
    const int fd = memfd_create("qvk-open-bus", MFD_CLOEXEC);
    if (fd < 0) return -1;
    void* period = MAP_FAILED;
    if (ftruncate(fd, kOpenBusPeriod) == 0) {
      period = mmap(nullptr, kOpenBusPeriod, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    }
    if (period == MAP_FAILED) {
      close(fd);
      return -1;
    }
    WriteOpenBus(static_cast<uint8_t*>(period), 0, kOpenBusPeriod);
    munmap(period, kOpenBusPeriod);
    return fd;
  }();
  return file;
}

// The pattern from `from` (even) to the end of the writable region: written
// up to the next page, mapped from there.
void FillOpenBus(size_t from) {
  uint8_t* rom = ConsoleAddress(kRomBase);
  const int file = OpenBusFile();
  if (file < 0) {
    WriteOpenBus(rom, from, kRomRegionSize);
    return;
  }
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t at = (from + page - 1) / page * page;
  WriteOpenBus(rom, from, at < kRomRegionSize ? at : kRomRegionSize);
  while (at < kRomRegionSize) {
    const size_t inPeriod = at % kOpenBusPeriod;
    const size_t length = kOpenBusPeriod - inPeriod;
    if (mmap(rom + at, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, file,
             static_cast<off_t>(inPeriod)) == MAP_FAILED) {
      LogFatal("cannot map the QVK ROM's open bus (%s)", std::strerror(errno));
    }
    at += length;
  }
}

}  // namespace

void WriteRomImage(const uint8_t* bytes, size_t size) {
  const RomPiece dump{0, bytes, size};
  WriteRomPieces({&dump, 1}, size);
}

void WriteRomPieces(std::span<const RomPiece> pieces, size_t size) {
  ClearRomRegion();
  uint8_t* rom = ConsoleAddress(kRomBase);
  for (const RomPiece& piece : pieces) std::memcpy(rom + piece.offset, piece.bytes, piece.size);
  FillOpenBus(size & ~size_t{1});
  SetRomReadOnly(true);
  SetInstalledRomSize(size);
  ForgetRomDataFaults();
}
