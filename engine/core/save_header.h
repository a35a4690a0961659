// The save header at the start of save memory, and the save-memory routines
// the engine reaches through hooks: the text keeps its language in the
// header, the music marks the songs heard. The game owns save memory and
// installs the routines at start. Without them no header is valid, nothing
// is written and no song is marked.
#pragma once

#include <cstdint>

struct SaveHeader {
  char signature[8];  // "QVK-KVD" and its zero byte
  uint32_t version;
  uint16_t marker;
  uint8_t completionMarks;
  uint8_t endingAndLanguage;  // bit 0 ending seen, bits 1-5 language
  uint8_t reserved[4];
  uint8_t clearMarks[12];
  uint8_t supportsViewed[32];
  uint8_t charactersSeen[32];
  uint16_t checksum;
  uint8_t lastSlot;
  uint8_t suspendToggle;
};
static_assert(sizeof(SaveHeader) == 100);

struct SaveMemoryHooks {
  bool (*readHeader)(SaveHeader* header);                  // true when save memory holds a valid one
  void (*writeHeader)(SaveHeader* header);                 // with a fresh checksum
  void (*setUnlockRecordBit)(uint32_t* record, int song);  // null record: the saved one
};

extern SaveMemoryHooks gSaveMemoryHooks;
