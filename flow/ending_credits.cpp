#include "flow/ending_credits.h"

#include "rules/save/play_records.h"

// Event scripts choose the series of maps a play record follows.
void ResetPlayRecordMode0() { ResetPlayRecordForMode(0); }
void ResetPlayRecordMode1() { ResetPlayRecordForMode(1); }

// NOT BUILT YET: the ending's routines.
void StartEndingSlideshowA(Proc*) {}
void StartEndingSlideshowB(Proc*) {}
void BeginEndingCredits(Proc*) {}
