#include "engine/font.h"

// NOT BUILT YET: glyph drawing.
void DrawGlyphRowsColored(const uint16_t*, uint32_t*, const uint32_t*, int) {}
// NOT BUILT YET: text languages and the default font.
void SetLanguage(int) {}
void InitDefaultFont() {}
