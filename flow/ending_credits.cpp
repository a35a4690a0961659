#include "flow/ending_credits.h"

#include "port/core/not_built.h"
#include "rules/save/play_records.h"

// Event scripts choose the series of maps a play record follows.
void ResetPlayRecordMode0() { ResetPlayRecordForMode(0); }
void ResetPlayRecordMode1() { ResetPlayRecordForMode(1); }

// NOT BUILT YET: the ending's first slideshow.
void StartEndingSlideshowA(Proc*) { NotBuilt("ending", "StartEndingSlideshowA"); }
// NOT BUILT YET: the ending's second slideshow.
void StartEndingSlideshowB(Proc*) { NotBuilt("ending", "StartEndingSlideshowB"); }
// NOT BUILT YET: the ending's credits.
void BeginEndingCredits(Proc*) { NotBuilt("ending", "BeginEndingCredits"); }
