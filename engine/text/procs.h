// Text processes: the cycling colour of highlighted text and text drawn a
// few characters at a time.
#pragma once

#include "engine/text/font.h"

struct Proc;

void StartTextColorCycle(Proc* parent);  // null: root tree 3; one instance at a time
void EndTextColorCycle();
// Draws `perStep` characters every `delay` frames (all at once for delay 0);
// returns the position of the text's end.
const char* StartTimedText(TextLine* line, const char* text, int delay, int perStep);
int IsTimedTextBusy(const TextLine* line);
void EndTimedText();
