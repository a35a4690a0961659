// The ending's chapter record roll and final screen.
#pragma once

struct Proc;

void StartEndingRecordRoll(Proc* parent);   // blocking child
void StartEndingFinalScreen(Proc* parent);  // blocking child: the last picture of the ending
