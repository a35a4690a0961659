#include "flow/ending_credits.h"

// NOT BUILT YET: the ending's routines.
void ResetPlayRecordMode0() {}
void ResetPlayRecordMode1() {}
void StartEndingSlideshowA(Proc*) {}
void StartEndingSlideshowB(Proc*) {}
void BeginEndingCredits(Proc*) {}
