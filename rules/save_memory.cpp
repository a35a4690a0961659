#include "rules/save_memory.h"

// NOT BUILT YET: save memory.
void ProbeSaveRam() {}
void InitSaveRamFirstTime() {}
// NOT BUILT YET: the heard-songs record.
void SetUnlockRecordBit(uint32_t*, int) {}
