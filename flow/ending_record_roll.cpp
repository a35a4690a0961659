#include "flow/ending_record_roll.h"

// NOT BUILT YET: the record roll.
void StartEndingRecordRoll(Proc*) {}
