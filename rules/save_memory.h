// Save memory: header, block table and verified writes.
#pragma once

#include <cstdint>

void ProbeSaveRam();          // installs the save-memory routines
void InitSaveRamFirstTime();  // formats save memory when it holds no valid header

void SetUnlockRecordBit(uint32_t* record, int song);  // marks a song heard; null: the saved record
