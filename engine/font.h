// Fonts, glyphs and text lines.
#pragma once

#include <cstdint>

void DrawGlyphRowsColored(const uint16_t* colorTable, uint32_t* destination, const uint32_t* rows,
                          int shift);  // ORs 16 glyph rows into up to three tile columns
void SetLanguage(int language);        // the text language 0..4
void InitDefaultFont();                // the default font becomes current
