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

// A bubble on a message: x, y in tiles (the tail's anchor), width in tiles
// and height in 8-pixel rows (negative: measured), the text tiles' VRAM
// (0: the default), the palette (negative: the default), as a blocking
// child of parent or in tree 3.
void StartBubbleText(int x, int y, int width, int height, int messageId, uint32_t vram, int palette,
                     Proc* parent);
void SetBubbleTextAttr(int attributes);  // bits 10 and up of the bubble flags
bool IsBubbleRunning();
