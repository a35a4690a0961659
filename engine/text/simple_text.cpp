// Simple one-line texts drawn through the shared text line of these helpers.
#include "engine/text/simple_text.h"

#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/line.h"

namespace {

TextLine gSharedTextLine;

void DrawOnSharedLine(uint16_t* map, int color, int width, int cursorX, const char* text) {
  InitTextLine(&gSharedTextLine, width);
  SetTextCursorX(&gSharedTextLine, cursorX);
  SetTextColor(&gSharedTextLine, color);
  DrawTextString(&gSharedTextLine, text);
  PutTextLineOnMap(&gSharedTextLine, map);
}

}  // namespace

void DrawCenteredSimpleText(uint16_t* map, int color, int width, const char* text) {
  // Centred on the line less its last pixel column (the halves round
  // towards the left); a text wider than the line starts at its left and
  // ends on its last whole letter there.
  DrawOnSharedLine(map, color, width, CenteringOffset(width * 8 - 1, text), text);
  RequestOneBgMapUpload(0);
}

void DrawSimpleText(uint16_t* map, int color, const char* text) {
  DrawOnSharedLine(map, color, (TextWidth(text) + 7) / 8, 0, text);
}

void DrawCenteredTextAt(TextLine* line, int x, int y, const char* text, int width) {
  DrawTextInRoom(line, 0, width * 8, GetTextColor(line), text);
  PutTextLineOnMap(line, BgMapBuffer(0) + y * kMapBufferWidth + x);
}
