// Save memory: header, block table and verified writes.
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

void ProbeSaveRam();                                  // installs the save-memory routines
void InitSaveRamFirstTime();                          // formats save memory when it holds no valid header
bool ReadSaveHeader(SaveHeader* header);              // null: into a scratch record; true when valid
void WriteSaveHeader(SaveHeader* header);             // with a fresh checksum
void SetUnlockRecordBit(uint32_t* record, int song);  // marks a song heard; null: the saved record

int ProbeSaveHeader();     // reads and checks the save header into a scratch record; 0
int ProbeSaveHeaderAlt();  // the same
