// The ending's logo sequence and credits.
#pragma once

struct Proc;

void ResetPlayRecordMode0();
void ResetPlayRecordMode1();
void StartEndingSlideshowA(Proc* parent);
void StartEndingSlideshowB(Proc* parent);
void BeginEndingCredits(Proc* parent);
