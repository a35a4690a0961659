// Window skins: tiles and palettes of the colour the window-colour option
// names at the moment a loader runs.
#include <array>
#include <cstdint>

#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/copy.h"
#include "engine/ui/window.h"
#include "port/core/memory_map.h"

namespace {

// Loads window tiles and palettes from ROM, choosing the addresses by the window-colour option.
// The option is read again on each load and nothing is remembered, so a changed option shows only
// after the loaders run again. Most tile loads unpack straight to their destination;
// LoadWindowSkinByIndex instead unpacks to a work buffer and queues the copy.
constexpr int kDefaultSkinBank = 1;
constexpr int kDefaultPaletteCBank = 6;

// One set of ROM addresses per window colour.
struct WindowSkinSet {
  // Palette A is loaded with the primary tiles and palette B with the secondary ones.
  uint32_t paletteA;
  uint32_t paletteB;
  uint32_t primaryTiles;
  uint32_t secondaryTiles;
  uint32_t paletteC;
};

// All four rows name the same secondary tiles, so windows using those differ between colours by
// palette alone; the primary tiles differ per row.
constexpr WindowSkinSet kWindowSkins[] = {
    {0x087D9DD4, kWindowColorPalettes[0], 0x087D9528, 0x087D8E34, 0x087D9DF4},  // 0
    {0x087DA6C8, kWindowColorPalettes[1], 0x087D9E14, 0x087D8E34, 0x087DA6E8},  // 1
    {0x087DAF88, kWindowColorPalettes[2], 0x087DA708, 0x087D8E34, 0x087DAFA8},  // 2
    {0x087DB804, kWindowColorPalettes[3], 0x087DAFC8, 0x087D8E34, 0x087DB824},  // 3
};
static_assert(std::size(kWindowSkins) == kWindowColorCount);

constexpr uint32_t kExtraWindowTiles = 0x087DB864;
constexpr uint32_t kExtraWindowPalette = 0x087DBAB8;

// The option indexes the table unchecked and must stay within 0 to 3.
const WindowSkinSet& CurrentSkin() { return kWindowSkins[WindowColorOption()]; }

const void* Rom(uint32_t address) { return ConsoleAddress<const void>(address); }

void* VramAt(int offset) { return ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(offset)); }

void LoadSkinPalette(uint32_t source, int bank, int defaultBank) {
  // Banks become byte offsets: bank -1 with default 6 loads at 6 * 32 = 192.
  LoadPaletteData(Rom(source), (bank < 0 ? defaultBank : bank) * kPaletteBytes, kPaletteBytes);
}

}  // namespace

int WindowColorOption() { return static_cast<int>(GetGameOption(OptionField::kWindowColor)); }

void LoadWindowSkinPrimary() {
  Decompress(Rom(CurrentSkin().primaryTiles), VramAt(0));
  LoadSkinPalette(CurrentSkin().paletteA, kDefaultSkinBank, kDefaultSkinBank);
}

void LoadWindowSkinSecondary() { LoadWindowSkinSecondaryAt(0, kDefaultSkinBank); }

void LoadWindowSkinSecondaryAt(int vramOffset, int bank) {
  Decompress(Rom(CurrentSkin().secondaryTiles), VramAt(vramOffset));
  LoadSkinPalette(CurrentSkin().paletteB, bank, kDefaultSkinBank);
}

void LoadWindowSkinByIndex(int color) {
  // Only a negative colour means the option; others wrap to the table, so 5 picks row 1.
  const WindowSkinSet& set = kWindowSkins[color < 0 ? WindowColorOption() : color & 3];
  // The queued copy waits in the shared work buffer for the vertical blank;
  // tiles that would not fit it are not loaded.
  const int size = static_cast<int>(CompressedDataSize(Rom(set.secondaryTiles)));
  // The size is that of the unpacked data, checked before anything is written to the buffer.
  // Skipping the tiles does not skip the palette below.
  if (size <= kSharedWorkBufferSize) {
    void* scratch = SharedWorkBuffer();
    Decompress(Rom(set.secondaryTiles), scratch);
    // The buffer must stay untouched until the queued copy has run, or the changed bytes reach
    // VRAM.
    QueueVramCopy(scratch, VramAt(0), size);
  }
  // Kept: the palette follows the option even when another colour's tiles were asked for.
  LoadSkinPalette(CurrentSkin().paletteB, kDefaultSkinBank, kDefaultSkinBank);
}

int LoadWindowPaletteA(int bank) {
  LoadSkinPalette(CurrentSkin().paletteA, bank, kDefaultSkinBank);
  return kPaletteBytes;
}

void LoadWindowPaletteB(int bank) { LoadSkinPalette(CurrentSkin().paletteB, bank, kDefaultSkinBank); }

void LoadWindowPaletteC(int bank) { LoadSkinPalette(CurrentSkin().paletteC, bank, kDefaultPaletteCBank); }

void LoadWindowTilesPrimary(void* destination) {
  Decompress(Rom(CurrentSkin().primaryTiles), destination ? destination : VramAt(0));
}

void LoadWindowTilesSecondary(void* destination) {
  Decompress(Rom(CurrentSkin().secondaryTiles), destination ? destination : VramAt(0));
}

// These graphics ignore the colour option, and neither a null destination nor a negative bank is
// replaced by a default. Bank 4 with bankCount 2 writes 64 bytes from palette offset 128.
void LoadExtraWindowGraphics(void* destination, int bank, int bankCount) {
  Decompress(Rom(kExtraWindowTiles), destination);
  LoadPaletteData(Rom(kExtraWindowPalette), bank * kPaletteBytes, bankCount * kPaletteBytes);
}
