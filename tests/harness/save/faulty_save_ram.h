// A save-memory backend for tests: the console's save image with faults
// injected on request, and a log of what was written.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "rules/save/save_memory.h"

struct SaveRamWrite {
  uint32_t address;
  int length;
};

struct SaveRamFaults {
  // Writes that touch [failFrom, failTo) store the complement of their bytes
  // there, for the next `failWrites` such writes.
  uint32_t failFrom = 0;
  uint32_t failTo = 0;
  int failWrites = 0;
  // After each of the next `flips` writes that cover it, the byte at
  // `flipAddress` is inverted.
  uint32_t flipAddress = 0;
  int flips = 0;
  // The next `tornWrites` writes stop after `tornAfter` bytes.
  int tornAfter = 0;
  int tornWrites = 0;
  // No save memory: writes go nowhere and reads see an open bus (0xFF).
  bool absent = false;

  int dirtyMarks = 0;
  std::vector<SaveRamWrite> writes;
};

class FaultySaveRam {
 public:
  static SaveRamFaults& Faults() {
    static SaveRamFaults faults;
    return faults;
  }

  // Fresh faults and log; ProbeSaveRam's test runs through this backend.
  static void Install(const SaveRamFaults& faults = {}) {
    Faults() = faults;
    static const SaveRamRoutines routines = {Read, Verify, Write};
    ProbeSaveRamWith(routines);
  }

  // New faults from here on, with a fresh log; save memory stays as probed.
  static void Inject(const SaveRamFaults& faults) { Faults() = faults; }

  // Forgets the writes and dirty marks so far (the probe's, say).
  static void ResetLog() {
    Faults().writes.clear();
    Faults().dirtyMarks = 0;
  }

 private:
  static uint8_t* Image(uint32_t address) { return ConsoleAddress<uint8_t>(address); }

  static void Read(uint32_t source, void* destination, int length) {
    if (Faults().absent) {
      std::memset(destination, 0xFF, static_cast<size_t>(length));
      return;
    }
    std::memcpy(destination, Image(source), static_cast<size_t>(length));
  }

  static uint32_t Verify(const void* source, uint32_t destination, int length) {
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    for (int i = 0; i < length; ++i) {
      const uint8_t saved = Faults().absent ? 0xFF : *Image(destination + static_cast<uint32_t>(i));
      if (saved != bytes[i]) return destination + static_cast<uint32_t>(i);
    }
    return 0;
  }

  static void Write(const void* source, uint32_t destination, int length) {
    SaveRamFaults& faults = Faults();
    faults.writes.push_back({destination, length});
    ++faults.dirtyMarks;
    MarkSaveRamDirty();
    if (faults.absent) return;
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    int count = length;
    if (faults.tornWrites > 0) {
      --faults.tornWrites;
      if (faults.tornAfter < count) count = faults.tornAfter;
    }
    const uint32_t end = destination + static_cast<uint32_t>(length);
    const bool failing = faults.failWrites > 0 && destination < faults.failTo && end > faults.failFrom;
    if (failing) --faults.failWrites;
    for (int i = 0; i < count; ++i) {
      const uint32_t address = destination + static_cast<uint32_t>(i);
      const bool inRange = address >= faults.failFrom && address < faults.failTo;
      *Image(address) = failing && inRange ? static_cast<uint8_t>(~bytes[i]) : bytes[i];
    }
    if (faults.flips > 0 && faults.flipAddress >= destination && faults.flipAddress < end) {
      --faults.flips;
      *Image(faults.flipAddress) ^= 0xFF;
    }
  }
};
