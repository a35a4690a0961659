#include "engine/text/line.h"

#include <algorithm>

#include "engine/text/messages.h"
#include "port/core/firmware.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

namespace {

constexpr uint32_t kFastFill = 0x01000000;
constexpr int kColumnWords = kBgColumnBytes / 4;
constexpr int kSpriteLineFillWords = 216;  // 27 tiles
constexpr int kFullLineFillWords = 512;
constexpr int kFullWidthColumns = 32;
constexpr uint32_t kBackgroundColor4 = 0x44444444;
constexpr int kDigitMoveBack = 15;  // a 7-pixel digit and the step back

// The console's word fill, stopped at the end of video RAM.
void FillWords(uint32_t* destination, uint32_t value, int words) {
  if (words <= 0) return;
  words = (words + 7) & ~7;
  while (words > 0 && !VramSpanFits(destination, static_cast<uint32_t>(words) * 4)) words -= 8;
  if (words > 0) BiosFastBlockCopy(&value, destination, kFastFill | static_cast<uint32_t>(words));
}

// The address of a column of the line's current half.
uint32_t* LineColumn(const TextLine* line, int column) {
  TextLine probe = *line;
  probe.firstColumn = static_cast<uint16_t>(probe.firstColumn + column);
  probe.cursorX = 0;
  return CurrentFont()->tileAddress(&probe);
}

// Tells the observer, when one is installed, what a text does.
void NoteText(TextDrawEvent event, const TextLine* line, const char* text, int room, bool drawn) {
  if (gTextDrawObserver) gTextDrawObserver({event, line, text, line->cursorX, room, drawn});
}

// A glyph's pixels went into the line: the renderer reported a write,
// which goes on to the video-write observer the glyph borrowed it from.
bool sGlyphWrote;
VideoWriteObserver sVideoObserver;
void NoteGlyphWrite(uintptr_t destination, uint32_t bytes, VideoWriter writer) {
  sGlyphWrote = true;
  if (sVideoObserver) sVideoObserver(destination, bytes, writer);
}

// `at`: the character of a text drawn (null: a number's digit).
void DrawCharacter(TextLine* line, uint8_t code, const char* at = nullptr) {
  const FontGlyph* glyph = FontGlyphFor(code);
  if (!glyph) return;
  if (!gTextDrawObserver) {
    CurrentFont()->drawGlyph(line, glyph);
    return;
  }
  // The renderer reports the glyph's write to the video-write observer,
  // which the glyph borrows while it draws.
  TextDrawNote note{TextDrawEvent::kGlyph, line, at, line->cursorX, -1, false};
  sVideoObserver = gVideoWriteObserver;
  gVideoWriteObserver = NoteGlyphWrite;
  sGlyphWrote = false;
  CurrentFont()->drawGlyph(line, glyph);
  gVideoWriteObserver = sVideoObserver;
  note.drawn = sGlyphWrote;
  gTextDrawObserver(note);
}

int CharacterWidth(uint8_t code) {
  const FontGlyph* glyph = FontGlyphFor(code);
  return glyph ? glyph->width : 0;
}

void StartLine(TextLine* line, int width, int columns, uint8_t doubleBuffered) {
  const int first = TakeFontColumns(columns);
  line->firstColumn = static_cast<uint16_t>(first < 0 ? CurrentFont()->nextFreeColumn : first);
  line->width = static_cast<uint8_t>(first < 0 ? 0 : width);
  line->doubleBuffered = doubleBuffered;
  line->half = 0;
  line->busy = 0;
}

void FillSpriteLine(TextLine* line, uint32_t value) {
  if (line->width == 0) return;
  VideoWriterScope writer(TextLineWriter(line));
  line->cursorX = 0;
  uint32_t* start = LineColumn(line, 0);
  FillWords(start, value, kSpriteLineFillWords);
  FillWords(start + kSpriteTileRowBytes / 4, value, kSpriteLineFillWords);
}

void PutColumnsOnMap(TextLine* line, uint16_t* map, int count) {
  if (line->width == 0) return;
  const int entry = TextLineFirstTileEntry(line) + CurrentFont()->tileBase;
  for (int i = 0; i < count; ++i) {
    map[i] = static_cast<uint16_t>(entry + 2 * i);
    map[i + 32] = static_cast<uint16_t>(entry + 2 * i + 1);
  }
  if (count > 0) NoteVideoWrite(map, static_cast<uint32_t>(2 * (32 + count)), TextLineWriter(line));
  if (line->doubleBuffered) line->half ^= 1;
}

int DigitCount(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// Draws the digits of n > 0 right to left; returns where the last glyph ended.
// A digit whose place lies left of the line's first pixel is left out: the
// byte cursor would wrap it to the line's far end, into the last column of a
// full-width line or, on a line without a width, into the tiles after it.
// The cursor moves on as before.
int DrawDigitsRightToLeft(TextLine* line, int n) {
  int end = line->cursorX;
  int x = line->cursorX;  // the digit's place, unwrapped
  for (; n > 0; n /= 10) {
    const auto digit = static_cast<uint8_t>('0' + n % 10);
    if (x >= 0) {
      DrawCharacter(line, digit);
    } else {
      AdvanceTextCursor(line, CharacterWidth(digit));
    }
    end = line->cursorX;
    x += CharacterWidth(digit) - kDigitMoveBack;
    line->cursorX = static_cast<uint8_t>(line->cursorX - kDigitMoveBack);
  }
  return end;
}

}  // namespace

TextDrawObserver gTextDrawObserver = nullptr;

void InitTextLine(TextLine* line, int width) {
  StartLine(line, width, width, 0);
  line->cursorX = 0;
  line->color = 0;
  VideoWriterScope writer(TextLineWriter(line));
  FillWords(LineColumn(line, 0), 0, line->width * kColumnWords);
}

void InitDoubleBufferedTextLine(TextLine* line, int width) { StartLine(line, width, 2 * width, 1); }

void InitTextLines(const TextLineInit* list) {
  for (; list->line; ++list) InitTextLine(list->line, list->width);
}

void InitFullWidthTextLine(TextLine* line) {
  StartLine(line, kFullWidthColumns, 2 * kFullWidthColumns, 0);
  line->cursorX = 0;
  line->color = 0;
}

void InitBoxedFullWidthTextLine(TextLine* line) {
  InitFullWidthTextLine(line);
  // The line keeps both whole tile rows (the next line starts a row pair
  // further); only the glyphs stop where the frame's tiles begin.
  if (line->width) line->width = kSpriteLineFillWords / (kSpriteColumnBytes / 4);
}

void ClearTextLine(TextLine* line) {
  line->cursorX = 0;
  line->color = 0;
  FillWords(LineColumn(line, 0), 0, line->width * kColumnWords);
}

void ClearTextLineSpan(TextLine* line, int column, int count) {
  VideoWriterScope writer(TextLineWriter(line));
  FillWords(LineColumn(line, column), 0, count * kColumnWords);
}

void FillTextLineBackground(TextLine* line) { FillSpriteLine(line, kBackgroundColor4); }

void ClearTextLineTiles(TextLine* line) { FillSpriteLine(line, 0); }

void FillTextLine(TextLine* line, uint32_t value) {
  line->cursorX = 0;
  VideoWriterScope writer(TextLineWriter(line));
  FillWords(LineColumn(line, 0), value, kFullLineFillWords);
}

int TextCursorX(const TextLine* line) { return line->cursorX; }

void SetTextCursorX(TextLine* line, int x) { line->cursorX = static_cast<uint8_t>(x); }

void AdvanceTextCursor(TextLine* line, int n) { line->cursorX = static_cast<uint8_t>(line->cursorX + n); }

void SetTextColor(TextLine* line, int color) { line->color = static_cast<uint8_t>(color); }

int GetTextColor(const TextLine* line) { return line->color; }

void SetTextCursorAndColor(TextLine* line, int x, int color) {
  SetTextCursorX(line, x);
  SetTextColor(line, color);
}

int TextLineFirstTileEntry(const TextLine* line) {
  return (line->width * line->half + line->firstColumn) * 2;
}

void PutTextLineOnMap(TextLine* line, uint16_t* map) { PutColumnsOnMap(line, map, line->width); }

void PutTextLineOnMapClipped(TextLine* line, uint16_t* map, int count) {
  PutColumnsOnMap(line, map, std::min(count, static_cast<int>(line->width)));
}

void ClearTextLineFromMap(const TextLine* line, uint16_t* map) {
  for (int i = 0; i < line->width; ++i) {
    map[i] = 0;
    map[i + 32] = 0;
  }
  if (line->width > 0)
    NoteVideoWrite(map, static_cast<uint32_t>(2 * (32 + line->width)), TextLineWriter(line));
}

namespace {

// Whether the glyph of `code`, `used` pixels into a room `room` wide, shows
// whole in it: by its advance, or by its ink (`byInk`), so that a last
// letter whose blank columns alone pass the room reads whole.
bool GlyphFitsRoom(uint8_t code, int used, int room, bool byInk) {
  const FontGlyph* glyph = FontGlyphFor(code);
  const int width = glyph ? glyph->width : 0;
  if (used + width <= room) return true;
  const int ink = byInk && glyph ? InkExtent(glyph) : 0;
  return ink > 0 && used + ink <= room;
}

// The glyphs of `text` that fit `room` pixels from the cursor and the
// line's end, judged by ink where the room reaches the line's end or the
// caller asks it (`byInk`), by advance otherwise.
void DrawGlyphsWithin(TextLine* line, const char* text, int room, bool byInk) {
  if (line->width) {
    const int rest = 8 * line->width - line->cursorX;
    byInk = byInk || room >= rest;
    room = std::min(room, rest);
  }
  int used = 0;
  NoteText(TextDrawEvent::kBegins, line, text, room, false);
  while (static_cast<unsigned char>(*text) >= 2) {
    int width = 0;
    DecodeGlyph(text, &width);
    if (!GlyphFitsRoom(static_cast<uint8_t>(*text), used, room, byInk)) break;
    text = DrawNextCharacter(line, text);
    used += width;
  }
  NoteText(TextDrawEvent::kEnds, line, text, -1, false);
}

}  // namespace

void DrawTextWithin(TextLine* line, const char* text, int room) {
  // No glyph past the line's end shows either: the room ends there too, so
  // that the cursor tells where the text shown ends. A text given the rest
  // of its line (its field) is judged by ink: a name that fits its field
  // reads whole though its last letter's blank column, which draws
  // nothing, lies past the line. A narrower room, which a caller keeps clear
  // of what follows on the line, is judged by advance, the blank column
  // within it.
  DrawGlyphsWithin(line, text, room, false);
}

int DrawTextString(TextLine* line, const char* text) {
  NoteText(TextDrawEvent::kBegins, line, text, -1, false);
  const char* p = text;
  for (; static_cast<uint8_t>(*p) >= 2; ++p) DrawCharacter(line, static_cast<uint8_t>(*p), p);
  NoteText(TextDrawEvent::kEnds, line, p, -1, false);
  return static_cast<uint8_t>(*p);
}

int DrawTextOneByte(TextLine* line, const char* text) { return DrawTextString(line, text); }

int DrawTextAt(TextLine* line, int x, int color, const char* text) {
  SetTextCursorAndColor(line, x, color);
  return DrawTextString(line, text);
}

namespace {

// The line to put a string through: `line`, or a new one `width` columns
// wide in `temporary`.
TextLine* StringLine(TextLine* line, TextLine* temporary, int width) {
  if (line) return line;
  InitTextLine(temporary, width);
  return temporary;
}

}  // namespace

void PutStringAt(TextLine* line, uint16_t* map, int color, int x, int width, const char* text) {
  TextLine temporary;
  line = StringLine(line, &temporary, width);
  DrawTextAt(line, x, color, text);
  PutTextLineOnMap(line, map);
}

void DrawTextInRoom(TextLine* line, int x, int room, int color, const char* text) {
  const int offset = CenteringOffset(room, text);
  SetTextCursorAndColor(line, x + offset, color);
  DrawTextWithin(line, text, room - offset);
}

void DrawTextInRoomByInk(TextLine* line, int x, int room, int color, const char* text) {
  const int offset = CenteringOffset(room, text);
  SetTextCursorAndColor(line, x + offset, color);
  DrawGlyphsWithin(line, text, room - offset, true);
}

void PutStringInRoom(TextLine* line, uint16_t* map, int color, int x, int room, int width, const char* text) {
  TextLine temporary;
  line = StringLine(line, &temporary, width);
  DrawTextInRoom(line, x, room, color, text);
  PutTextLineOnMap(line, map);
}

const char* DrawNextCharacter(TextLine* line, const char* text) {
  DrawCharacter(line, static_cast<uint8_t>(*text), text);
  return text + 1;
}

const char* DecodeGlyph(const char* text, int* width) {
  *width = CharacterWidth(static_cast<uint8_t>(*text));
  return text + 1;
}

const char* DecodeGlyphOneByte(const char* text, int* width) { return DecodeGlyph(text, width); }

int TextWidth(const char* text) {
  int width = 0;
  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p >= 2; ++p) width += CharacterWidth(*p);
  return width;
}

int TextRunWidth(const char* text) { return TextWidth(text); }

int CenteringOffset(int room, const char* text) { return std::max(0, (room - TextWidth(text)) / 2); }

const char* FindTextLineEnd(const char* text) {
  while (static_cast<uint8_t>(*text) >= 2) ++text;
  return text;
}

void MeasureMessage(int* width, int* height) {
  const char* text = ExpandMessageCodes();
  *width = 0;
  *height = 0;
  while (static_cast<uint8_t>(*text) >= 2) {
    *width = std::max(*width, TextWidth(text));
    *height += kTextLineHeight;
    text = FindTextLineEnd(text);
    if (*text == kTextEnd) break;
    ++text;
  }
}

void DrawNumberDigits(TextLine* line, int n) {
  if (n == 0) {
    DrawCharacter(line, '0');
    return;
  }
  DrawDigitsRightToLeft(line, n);
}

void DrawNumberLeftAligned(TextLine* line, int n) {
  if (n == 0) {
    DrawCharacter(line, '0');
    AdvanceTextCursor(line, kNumberDigitStep);
    return;
  }
  if (n < 0) return;
  const int digits = DigitCount(n);
  AdvanceTextCursor(line, kNumberDigitStep * (digits - 1));
  const int end = DrawDigitsRightToLeft(line, n);
  SetTextCursorX(line, end + kNumberDigitStep * digits - 7);
}

void DrawNumberOrDashes(TextLine* line, int n) {
  if (n == 255 || n == -1) {
    AdvanceTextCursor(line, -kNumberDigitStep);
    DrawTextString(line, GetMessageText(kDashMessage));
  } else {
    DrawNumberDigits(line, n);
  }
}

void DrawNumberAt(TextLine* line, int x, int color, int n) {
  SetTextCursorAndColor(line, x, color);
  DrawNumberOrDashes(line, n);
}
