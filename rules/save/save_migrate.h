// The start-up conversion of save memory written in the previous layout
// (version 0x40603) into the current one.
#pragma once

#include <cstdint>

#include "port/core/memory_map.h"

constexpr uint32_t kPreviousSaveVersion = 0x40603;

// The conversion reads the whole old image into the start of external work
// RAM; it runs before anything there is live.
constexpr uint32_t kSaveMigrateScratchAddress = kEwramBase;
constexpr int kSaveMigrateScratchSize = 0x8000;
inline uint8_t* SaveMigrateScratch() { return ConsoleAddress<uint8_t>(kSaveMigrateScratchAddress); }

// An old chapter byte in the current numbering (three chapters were added,
// at 5, 22 and 35).
int RenumberOldChapter(int8_t chapter);

void SaveMigrate();  // converts a previous-layout save memory once; any other is left alone
