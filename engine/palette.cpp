#include "engine/palette.h"

// NOT BUILT YET: palette loading and fades; only the buffer the vertical
// blank uploads exists so far.
uint16_t gPaletteBuffer[kPaletteBufferColors];
