// Text lines: strips of font columns drawn glyph by glyph and shown through a
// map buffer; measuring texts and drawing numbers into them. Every operation
// works on the current font.
#pragma once

#include <cstdint>

#include "engine/text/font.h"

constexpr int kDashMessage = 1303;
constexpr int kTextLineHeight = 16;  // pixels from one text line to the next

// An observer of the texts lines are drawn from, for tests that read what a
// line shows against the text it was given; the program never installs one.
// A whole text drawn at once (DrawTextString, DrawTextWithin) is told as it
// begins and ends; every glyph as it is drawn, with the character it comes
// from (null for a number's digit) and whether its pixels went into the
// line.
enum class TextDrawEvent : uint8_t { kBegins, kGlyph, kEnds };
struct TextDrawNote {
  TextDrawEvent event;
  const TextLine* line;
  const char* text;  // kBegins: the text; kGlyph: its character, null for a digit
  int x;             // the cursor: before the glyph, or where the text began or ended
  int room;          // kBegins: the pixels DrawTextWithin was given, -1: none
  bool drawn;        // kGlyph: its pixels went into the line
};
using TextDrawObserver = void (*)(const TextDrawNote& note);
extern TextDrawObserver gTextDrawObserver;

// One entry of an InitTextLines list, which a null line ends.
struct TextLineInit {
  TextLine* line;
  uint8_t width;
};

void InitTextLine(TextLine* line, int width);                // new columns, cleared
void InitDoubleBufferedTextLine(TextLine* line, int width);  // two halves, not cleared
void InitTextLines(const TextLineInit* list);                // as InitTextLine, until a null line
void InitFullWidthTextLine(TextLine* line);                  // sprite fonts: 32 columns and the row below
// Sprite fonts: a full-width line in a box whose frame pictures lie in the
// last tiles of each tile row (from tile 27): its glyphs are cut there.
void InitBoxedFullWidthTextLine(TextLine* line);
void ClearTextLine(TextLine* line);                             // cursor and colour 0, current half cleared
void ClearTextLineSpan(TextLine* line, int column, int count);  // columns of the current half
void FillTextLineBackground(TextLine* line);                    // sprite lines: colour 4
void ClearTextLineTiles(TextLine* line);                        // sprite lines: 0
void FillTextLine(TextLine* line, uint32_t value);              // 512 words from the line's start

int TextCursorX(const TextLine* line);
void SetTextCursorX(TextLine* line, int x);
void AdvanceTextCursor(TextLine* line, int n);
void SetTextColor(TextLine* line, int color);
int GetTextColor(const TextLine* line);
void SetTextCursorAndColor(TextLine* line, int x, int color);
int TextLineFirstTileEntry(const TextLine* line);  // (width x half + firstColumn) x 2

void PutTextLineOnMap(TextLine* line, uint16_t* map);  // tiles into two map rows; toggles a double buffer
void PutTextLineOnMapClipped(TextLine* line, uint16_t* map, int count);  // at most count columns
void ClearTextLineFromMap(const TextLine* line, uint16_t* map);

int DrawTextString(TextLine* line, const char* text);   // up to the first byte below 2, which it returns
int DrawTextOneByte(TextLine* line, const char* text);  // DrawTextString
int DrawTextAt(TextLine* line, int x, int color, const char* text);
// As DrawTextString, but only the glyphs whose ink fits whole within `room`
// pixels from the cursor and within the line: it stops before the first that
// would pass them, so that a text wider than its place ends on a whole
// letter. A glyph's blank last columns may pass the room.
void DrawTextWithin(TextLine* line, const char* text, int room);
// The pixels a name may take when it starts `columns` map columns before
// a figure (a number drawn from the glyph cache) on its row: it keeps
// kNameFigureGap of them blank, and the blank column the font ends a letter
// with, so that the name ends clear of the figure and the two read apart as
// two words. Its room is judged by ink (DrawTextWithin): that column is
// counted here, before the figure, where a space's width of blank parts them.
constexpr int kNameFigureGap = 4;
constexpr int kLetterBlankColumn = 1;
constexpr int NameRoomBeforeFigure(int columns) { return 8 * columns - kNameFigureGap - kLetterBlankColumn; }
void PutStringAt(TextLine* line, uint16_t* map, int color, int x, int width,
                 const char* text);  // null line: a new one
// A text placed in a room `room` pixels wide that starts `x` pixels into the
// line: centred when it fits; when it is wider, from the room's start and
// ending on its last whole letter within the room. Every text centred in a
// place is drawn through here, so that none wider than its place loses its
// first letters or runs on past the place.
void DrawTextInRoom(TextLine* line, int x, int room, int color, const char* text);
// DrawTextInRoom, then the line on the map (null line: a new one `width`
// columns wide), as PutStringAt.
void PutStringInRoom(TextLine* line, uint16_t* map, int color, int x, int room, int width, const char* text);
const char* DrawNextCharacter(TextLine* line, const char* text);  // one character; the position after it
const char* DecodeGlyph(const char* text, int* width);            // its width; the position after it
const char* DecodeGlyphOneByte(const char* text, int* width);     // DecodeGlyph
int TextWidth(const char* text);                                  // pixels up to the first byte below 2
int TextRunWidth(const char* text);                               // TextWidth
// Where a text stands in a room `room` pixels wide: (room - its width) / 2
// when it fits, 0 when it is wider. Never below 0: a negative offset in the
// 8-bit cursor would wrap round the line and lose the text's first letter.
int CenteringOffset(int room, const char* text);
const char* FindTextLineEnd(const char* text);  // the first byte 0 or 1
void MeasureMessage(int* width, int* height);   // the expanded message's lines
// The name later callers use for DrawNextCharacter.
inline const char* DrawTwoByteGlyph(TextLine* line, const char* text) {
  return DrawNextCharacter(line, text);
}

constexpr int kNumberDigitStep = 8;                 // pixels from a drawn number's digit to the next
void DrawNumberDigits(TextLine* line, int n);       // right to left from the cursor
void DrawNumberLeftAligned(TextLine* line, int n);  // starting at the cursor, 8 pixels a digit
// The name later callers use for DrawNumberLeftAligned.
inline void NumberTextWidth(TextLine* line, int n) { DrawNumberLeftAligned(line, n); }
void DrawNumberOrDashes(TextLine* line, int n);  // the dash text for 255 and -1
void DrawNumberAt(TextLine* line, int x, int color, int n);
