// Fonts and glyphs: the text language, the glyph fonts that hand out tile
// columns in video RAM, and the renderers that draw 2-bit glyphs into those
// columns through the 13 colour-expansion tables.
#pragma once

#include <cstdint>

#include "port/core/video_writes.h"

constexpr int kTextLanguageCount = 5;
constexpr int kGlyphTableEntries = 256;
constexpr int kSpecialGlyphTableEntries = 64;
constexpr int kGlyphRows = 16;
constexpr int kColorTableCount = 13;
// Text colours the windows use.
constexpr int kTextColorNormal = 0;
constexpr int kTextColorValue = 2;
constexpr int kTextColorLabel = 3;
constexpr int kMissingGlyph = 63;  // drawn and measured for a code without a glyph

// ROM text palettes of 16 colours each.
constexpr uint32_t kFontPaletteRom = 0x087B14C4;        // the main font's plain text
constexpr uint32_t kSecondFontPaletteRom = 0x087B14E4;  // the second font's
constexpr uint32_t kTalkTextPaletteRom = 0x087B1524;    // speech text in its usual colours

// A column is 8 pixels wide and 16 high: 64 bytes on a background, two
// 32-byte sprite tiles (the bottom one 1,024 bytes further) as sprites.
constexpr int kBgColumnBytes = 64;
constexpr int kSpriteColumnBytes = 32;
constexpr int kSpriteTileRowBytes = 1024;

// One glyph: 16 rows of 16 pixels at 2 bits, pixel k in bits 2k..2k+1.
struct FontGlyph {
  const FontGlyph* next;  // always null
  uint8_t byte;
  uint8_t width;  // advance in pixels
  uint32_t rows[kGlyphRows];
};

using GlyphTable = const FontGlyph* const*;  // kGlyphTableEntries pointers, null = no glyph

// A strip of columns of the current font with a pixel cursor and a colour.
struct TextLine {
  uint16_t firstColumn;
  uint8_t cursorX;  // wraps at 256
  uint8_t color;    // colour-expansion table 0..12
  uint8_t width;    // columns
  uint8_t doubleBuffered;
  uint8_t half;  // the half drawing goes to
  uint8_t busy;  // timed drawing runs on the line
};

using GlyphRenderer = void (*)(TextLine* line, const FontGlyph* glyph);
using TileAddressRoutine = uint32_t* (*)(const TextLine* line);

struct GlyphFont {
  uint32_t vramBase;  // console address of column 0
  GlyphTable glyphs;
  GlyphRenderer drawGlyph;
  TileAddressRoutine tileAddress;
  uint16_t tileBase;  // map entry of column 0's top tile (background fonts)
  uint16_t nextFreeColumn;
  uint16_t paletteIndex;  // 0..15 backgrounds, 16..31 sprites
  uint8_t language;
  uint16_t columnLimit;  // columns the font can hand out inside video RAM
};

extern GlyphFont gDefaultFont;

constexpr int kLanguageCount = 5;
int TextLanguage();                          // the current language 0..4
void SetLanguage(int language);              // stores it
GlyphFont* CurrentFont();                    // the font every text operation works on
void SelectFont(GlyphFont* font);            // null: the default font
GlyphFont* SwapFont(GlyphFont* font);        // selects it; returns the font selected before
const uint16_t* ColorExpansionTable(int n);  // 256 entries: four 2-bit pixels to four 4-bit ones

void InitDefaultFont();  // background font at 0x06001000, palette 0; becomes current
void SetUpGlyphFont(GlyphFont* font, uint32_t vramBase, int firstTile, int palette);  // background font
void InitSpriteFont(GlyphFont* font, uint32_t vramBase, int palette);  // no palette, no glyph table
void ReloadFontPalette();       // font palette, default renderer and main glyphs for the current font
void SelectGlyphSet(int flag);  // second glyph table when set, else the main one
void UseAltFontGlyphs();        // second glyph table with its palette
void UseAltGlyphRenderer();     // glyphs replace what lies under their set pixels
void ResetFontTiles();          // columns from 0 again; special glyph cache emptied
// Hands out `count` columns of the current font; -1 (with a warning) when they
// would pass its limit.
int TakeFontColumns(int count);

// Renderers and tile addresses.
void DrawGlyphDefault(TextLine* line, const FontGlyph* glyph);    // ORed into background columns
void DrawGlyphOverwrite(TextLine* line, const FontGlyph* glyph);  // replaces under set pixels
void DrawGlyphToSprite(TextLine* line, const FontGlyph* glyph);   // ORed into sprite columns
uint32_t* TextLineTileAddress(const TextLine* line);              // background column under the cursor
uint32_t* SpriteTextTileAddress(const TextLine* line);            // sprite column under the cursor
VideoWriter TextLineWriter(const TextLine* line);                 // the line as the load that draws it
void DrawGlyphRowsColored(const uint16_t* colorTable, uint32_t* destination, const uint32_t* rows,
                          int shift);  // ORs 16 glyph rows into up to three tile columns
void DrawGlyphRowsColoredNarrow(const uint16_t* colorTable, uint32_t* destination, const uint32_t* rows,
                                int shift);  // the same for 8 rows
const FontGlyph* FontGlyphFor(int code);     // the current font's glyph, entry 63 when missing
// The pixels from a glyph's left edge to the end of its ink (two bits a
// pixel in each row), within its advance: the advance also counts the blank
// the glyph keeps after its letter, and ink past the advance lies where the
// next glyph goes.
int InkExtent(const FontGlyph* glyph);
// Whether `bytes` from `at` lie in video RAM. Drawing skips what would pass
// its end: the console mirrored video memory, here nothing lies behind it.
bool VramSpanFits(const void* at, uint32_t bytes);
