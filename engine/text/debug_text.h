// Debug text: a fixed-width 8x8 font of 64 characters shown on a background
// or as sprites, a scrolling console of 256 lines, and number formatting
// into an 8-character buffer.
#pragma once

#include <cstdint>

constexpr int kDebugConsoleLines = 256;
constexpr int kDebugLineBytes = 32;
constexpr int kDebugShownLines = 20;
constexpr int kDebugNumberDigits = 8;

void InitDebugTextBg(int bg, int vramOffset);            // 0: offset 0x5800
void FormatDebugChars(uint16_t* map, const char* text);  // map entries; upload requested
void DebugPrintf(uint16_t* map, const char* format, ...) __attribute__((format(printf, 2, 3)));

void InitDebugTextSprites(int vramOffset, int palette);       // negative: offset 0x3000
void DrawDebugSpriteText(int x, int y, const char* text);     // 8 pixels a character
void DrawDebugSpriteDecimal(int x, int y, int n, int width);  // the last `width` places
void DrawDebugSpriteHex(int x, int y, int n, int width);
void DebugSpritePrintf(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));

const char* DebugNumberBuffer();        // the 8 places and a terminator
void ClearDebugNumber();                // spaces
void FormatDebugDecimal(int n);         // right-aligned, no sign
void FormatDebugDecimalOrBlank(int n);  // "::" for -1 and 255
void FormatDebugHex(int n);             // right-aligned, unsigned

void ClearDebugText();             // console emptied; background 2 cleared
void DebugPuts(const char* text);  // at the cursor; line feeds and full lines move on
void DebugPrintDecimal(int n, int width);
void DebugPrintHex(int n, int width);
void DrawDebugConsole();                    // 20 lines into background 2
int DebugConsoleStep(int keys, int flags);  // draws and scrolls; 0 while flags bit 1 is set
