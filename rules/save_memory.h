// Save memory: header, block table and verified writes.
#pragma once

void ProbeSaveRam();          // installs the save-memory routines
void InitSaveRamFirstTime();  // formats save memory when it holds no valid header
