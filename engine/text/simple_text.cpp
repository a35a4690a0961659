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
  DrawOnSharedLine(map, color, width, (width * 8 - TextWidth(text) - 1) / 2, text);
  RequestOneBgMapUpload(0);
}

void DrawSimpleText(uint16_t* map, int color, const char* text) {
  DrawOnSharedLine(map, color, (TextWidth(text) + 7) / 8, 0, text);
}

void DrawCenteredTextAt(TextLine* line, int x, int y, const char* text, int width) {
  SetTextCursorX(line, width * 4 - (TextWidth(text) + 1) / 2);
  DrawTextString(line, text);
  PutTextLineOnMap(line, BgMapBuffer(0) + y * kMapBufferWidth + x);
}
