#include "rules/save_memory.h"

// NOT BUILT YET: save memory.
void ProbeSaveRam() {}
void InitSaveRamFirstTime() {}
