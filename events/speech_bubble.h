// The speech-bubble engine.
#pragma once

#include <cstdint>

struct Proc;
struct TextLine;

// A two-option choice drawn into a text line (message ids: the two words of
// def) with its pointer at (x + 16, y), as a blocking child of parent;
// preselected 1 or 2.
Proc* StartBubbleChoice(const uint32_t* def, TextLine* line, int x, int y, int color, int preselected,
                        Proc* parent);
