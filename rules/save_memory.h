// Save memory: header, block table and verified writes.
#pragma once

#include <cstdint>

#include "engine/core/save_header.h"

void ProbeSaveRam();                                  // installs the save-memory routines
void InitSaveRamFirstTime();                          // formats save memory when it holds no valid header
bool ReadSaveHeader(SaveHeader* header);              // null: into a scratch record; true when valid
void WriteSaveHeader(SaveHeader* header);             // with a fresh checksum
void SetUnlockRecordBit(uint32_t* record, int song);  // marks a song heard; null: the saved record

int ProbeSaveHeader();     // reads and checks the save header into a scratch record; 0
int ProbeSaveHeaderAlt();  // the same
