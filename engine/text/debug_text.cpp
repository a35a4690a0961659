/*
 * Puts debug text on screen by three routes that share the font and one state record: tiles
 * written into a background map, one sprite per character, and a console on background 2.
 * InitDebugTextBg or InitDebugTextSprites must run first, since they queue the font and set the
 * tile numbers that the drawing adds to each character. DebugPuts fills the console's line ring,
 * and DebugConsoleStep draws it and scrolls. Numbers are formatted into a single buffer, which the
 * next number overwrites.
 */
#include "engine/text/debug_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/fast_routines.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint32_t kDebugFont = 0x08793580;  // 64 tiles for the codes 32..95
constexpr int kDebugFontBytes = 2048;
constexpr int kDefaultBgOffset = 0x5800;
constexpr int kDefaultSpriteOffset = 0x3000;
constexpr uint32_t kSpriteVram = kVramBase + 0x10000;
constexpr int kConsoleBg = 2;
constexpr int kPrintfBytes = 256;  // 255 characters and the terminator
constexpr int kCharacterWidth = 8;
constexpr int kUpKey = 0x40;
constexpr int kDownKey = 0x80;
constexpr int kHoldFlag = 0x02;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// One 8x8 sprite at the composition's position.
constexpr uint16_t kOneSprite[] = {1, 0, 0, 0};

struct DebugTextState {
  int bg;
  int vramOffset;
  int firstTile;  // of the font, from the background's tile base
  int spriteTile;
  int paletteBits;
  char lines[kDebugConsoleLines][kDebugLineBytes];  // a ring: line n at n mod 256
  int cursorColumn;
  // Counts on without wrapping, as firstShown does; ConsoleLine folds both into the ring.
  int cursorLine;
  int firstShown;
  char number[kDebugNumberDigits + 1];
};

DebugTextState gDebugText;

// Lower-case letters show with the capitals' tiles.
int CharacterTile(uint8_t c) { return c <= 96 ? c - 32 : c - 64; }

char* ConsoleLine(int line) { return gDebugText.lines[line & (kDebugConsoleLines - 1)]; }

// Needs the count because a console line that is full has no terminator.
void WriteChars(uint16_t* map, const char* text, int count) {
  for (int i = 0; i < count && text[i]; ++i) {
    map[i] = static_cast<uint16_t>(gDebugText.firstTile + CharacterTile(static_cast<uint8_t>(text[i])));
  }
}

void EndConsoleLine() {
  if (gDebugText.cursorColumn < kDebugLineBytes)
    ConsoleLine(gDebugText.cursorLine)[gDebugText.cursorColumn] = 0;
  ++gDebugText.cursorLine;
  gDebugText.cursorColumn = 0;
  // The console's 256 lines had no end: line 256 ran past the buffer. They
  // are a ring here, and the oldest line gives way.
  std::memset(ConsoleLine(gDebugText.cursorLine), 0, kDebugLineBytes);
}

// The buffer is right-aligned, so its tail is the number: 42 at width 3 gives a space and 42,
// while 1234 loses its 1.
const char* LastPlaces(int width) { return gDebugText.number + kDebugNumberDigits - std::clamp(width, 0, 8); }

}  // namespace

void InitDebugTextBg(int bg, int vramOffset) {
  SetBgTileBase(bg, 0);
  SetBgScreenSize(bg, 0);
  // 0 stands for the default here, whereas the sprite version takes 0 as a real offset and a
  // negative value as the default.
  if (vramOffset == 0) vramOffset = kDefaultBgOffset;
  QueueVramCopy(ConsoleAddress<const void>(kDebugFont), ConsoleAddress<void>(kVramBase + vramOffset),
                kDebugFontBytes);
  gPaletteBuffer[0] = 0;
  gPaletteBuffer[2] = 0x7FFF;
  RequestPaletteUpload();
  FillBgMap(BgMapBuffer(bg), 0);
  gDebugText.bg = bg;
  gDebugText.vramOffset = vramOffset;
  gDebugText.firstTile = BgTileIndexOfAddress(bg, vramOffset);
}

// The upload is for the background last given to InitDebugTextBg, so map must be that background's
// buffer.
void FormatDebugChars(uint16_t* map, const char* text) {
  WriteChars(map, text, static_cast<int>(std::strlen(text)));
  RequestOneBgMapUpload(gDebugText.bg);
}

void DebugPrintf(uint16_t* map, const char* format, ...) {
  char text[kPrintfBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  FormatDebugChars(map, text);
}

void InitDebugTextSprites(int vramOffset, int palette) {
  if (vramOffset < 0) vramOffset = kDefaultSpriteOffset;
  gDebugText.spriteTile = vramOffset / 32;
  // The palette number sits in the top four bits, so palette 3 gives 0x3000.
  gDebugText.paletteBits = palette * 4096;
  QueueVramCopy(ConsoleAddress<const void>(kDebugFont), ConsoleAddress<void>(kSpriteVram + vramOffset),
                kDebugFontBytes);
  uint16_t* colors = gPaletteBuffer + (16 + palette) * 16;
  colors[0] = 0;
  colors[1] = 0x7C00;
  colors[2] = 0x7FFF;
  RequestPaletteUpload();
}

void DrawDebugSpriteText(int x, int y, const char* text) {
  for (; *text; ++text, x += kCharacterWidth) {
    DrawSpriteList(
        x, y, kOneSprite,
        CharacterTile(static_cast<uint8_t>(*text)) + gDebugText.spriteTile + gDebugText.paletteBits);
  }
}

void DrawDebugSpriteDecimal(int x, int y, int n, int width) {
  FormatDebugDecimal(n);
  DrawDebugSpriteText(x, y, LastPlaces(width));
}

void DrawDebugSpriteHex(int x, int y, int n, int width) {
  FormatDebugHex(n);
  DrawDebugSpriteText(x, y, LastPlaces(width));
}

void DebugSpritePrintf(int x, int y, const char* format, ...) {
  char text[kPrintfBytes];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  DrawDebugSpriteText(x, y, text);
}

const char* DebugNumberBuffer() { return gDebugText.number; }

void ClearDebugNumber() {
  std::memset(gDebugText.number, ' ', kDebugNumberDigits);
  gDebugText.number[kDebugNumberDigits] = 0;
}

// Fills digits from the right and stops when nothing is left; the test comes after the digit, so 0
// still shows one 0.
void FormatDebugDecimal(int n) {
  ClearDebugNumber();
  // Kept: a negative number gets no sign, and its digits come out below '0'.
  for (int place = kDebugNumberDigits - 1; place >= 0; --place) {
    gDebugText.number[place] = static_cast<char>('0' + n % 10);
    n /= 10;
    if (n == 0) break;
  }
}

void FormatDebugDecimalOrBlank(int n) {
  ClearDebugNumber();
  gDebugText.number[kDebugNumberDigits - 2] = ':';
  gDebugText.number[kDebugNumberDigits - 1] = ':';
  if (n == -1 || n == 255) return;
  // Clears the two marks again, so they stay only for -1 and 255.
  FormatDebugDecimal(n);
}

void FormatDebugHex(int n) {
  ClearDebugNumber();
  // Unsigned, so a negative number shows its two's complement digits.
  auto value = static_cast<uint32_t>(n);
  for (int place = kDebugNumberDigits - 1; place >= 0; --place) {
    gDebugText.number[place] = kHexDigits[value & 15];
    value >>= 4;
    if (value == 0) break;
  }
}

void ClearDebugText() {
  std::memset(gDebugText.lines, 0, sizeof gDebugText.lines);
  gDebugText.cursorColumn = 0;
  gDebugText.cursorLine = 0;
  gDebugText.firstShown = 0;
  FillBgMap(BgMapBuffer(kConsoleBg), 0);
  RequestOneBgMapUpload(kConsoleBg);
}

// A line of exactly the full width has already wrapped when its newline comes, so that newline
// adds an empty line.
void DebugPuts(const char* text) {
  for (; *text; ++text) {
    if (*text == '\n') {
      EndConsoleLine();
      continue;
    }
    ConsoleLine(gDebugText.cursorLine)[gDebugText.cursorColumn++] = *text;
    // The console wrapped at column 48 of its 32-byte lines, so the end of a
    // long line fell into the next one; a line wraps where it is full.
    if (gDebugText.cursorColumn == kDebugLineBytes) EndConsoleLine();
  }
  // Pulls a view that lags back to the newest lines; the cursor's own line stays just below it
  // until it ends.
  if (gDebugText.cursorLine - gDebugText.firstShown > kDebugShownLines) {
    gDebugText.firstShown = gDebugText.cursorLine - kDebugShownLines;
  }
}

void DebugPrintDecimal(int n, int width) {
  FormatDebugDecimal(n);
  DebugPuts(LastPlaces(width));
}

void DebugPrintHex(int n, int width) {
  FormatDebugHex(n);
  DebugPuts(LastPlaces(width));
}

void DrawDebugConsole() {
  uint16_t* map = BgMapBuffer(kConsoleBg);
  FillBgMap(map, 0);
  for (int row = 0; row < kDebugShownLines; ++row) {
    WriteChars(map + 32 * row, ConsoleLine(gDebugText.firstShown + row), kDebugLineBytes);
  }
  RequestOneBgMapUpload(kConsoleBg);
}

// Draws before it reads the keys, so a scroll shows at the next call. Returns 0, without drawing,
// while the hold flag is set.
int DebugConsoleStep(int keys, int flags) {
  if (flags & kHoldFlag) return 0;
  DrawDebugConsole();
  const int lines = gDebugText.cursorLine;
  // The cursor's own line takes the ring slot of the line 256 before it, so
  // the view stops one line short of that.
  if ((keys & kUpKey) && gDebugText.firstShown > std::max(0, lines - kDebugConsoleLines + 1)) {
    --gDebugText.firstShown;
  }
  if ((keys & kDownKey) && gDebugText.firstShown < std::max(0, lines - kDebugShownLines))
    ++gDebugText.firstShown;
  return 1;
}
