// Simple one-line texts drawn through a text line of their own; the centred
// one requests background 0's map upload.
#pragma once

#include <cstdint>

struct TextLine;

void DrawCenteredSimpleText(uint16_t* map, int color, int width, const char* text);
void DrawSimpleText(uint16_t* map, int color, const char* text);
void DrawCenteredTextAt(TextLine* line, int x, int y, const char* text,
                        int width);  // into background 0's map
