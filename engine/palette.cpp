#include "engine/palette.h"

#include "engine/display.h"
#include "port/core/firmware.h"

// NOT BUILT YET: palette fades; only the buffer the vertical blank uploads
// and the plain palette load exist so far.
uint16_t gPaletteBuffer[kPaletteBufferColors];

void LoadPaletteData(const void* source, int byteOffset, int size) {
  uint16_t* destination = gPaletteBuffer + byteOffset / 2;
  if (size % 32 == 0) {
    BiosFastBlockCopy(source, destination, static_cast<uint32_t>(size / 4));
  } else {
    BiosBlockCopy(source, destination, static_cast<uint32_t>(size / 2));
  }
  RequestPaletteUpload();
}
