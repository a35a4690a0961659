#include "flow/ending_record_roll.h"

#include "port/core/not_built.h"

// NOT BUILT YET: the record roll.
void StartEndingRecordRoll(Proc*) { NotBuilt("ending", "StartEndingRecordRoll"); }
// NOT BUILT YET: the final screen; it ends at once.
void StartEndingFinalScreen(Proc*) { NotBuilt("ending", "StartEndingFinalScreen"); }
