// Shop helpers shared by other screens.
#include "screens/shop_helpers.h"

#include <algorithm>

#include "engine/core/play_clock.h"
#include "engine/core/proc.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/convoy.h"
#include "rules/items.h"

namespace {

// Prepares the display for a keeper's screen and draws the pieces such screens share.
// ResetShopScreen comes first, because it blanks the background maps and turns the hardware
// windows off; SetUpKeeperWindows then turns them on again, and the gold and sprite helpers fill
// in the rest. The functions share the display register shadow and background 0's map, which holds
// the gold amount, while the gold label and the arrows are sprites that must be queued again for
// each frame. Graphics and palettes come from the ROM, and a failed lookup leaves what was there.
constexpr uint32_t kGoldLabelVram = 0x06014C00;
// Tile number and palette bank in one sprite attribute: the low ten bits, 0x260, times 32 bytes is
// 0x4C00, the offset of kGoldLabelVram in object VRAM, and the top four bits are
// kGoldLabelPaletteBank. The three constants must change together.
constexpr int kGoldLabelTileBase = 0x4260;
constexpr int kGoldLabelPaletteBank = 4;
// The label (48 x 16) stands left of the amount on its two tile rows
// (y 48-63): the amount takes up to six digits (999,999) right-aligned in
// x 176-223, so the label ends at x 171, below the dialogue's second line
// (to y 47) and above the list window (from y 64).
constexpr int kGoldLabelX = 124;
constexpr int kGoldLabelY = 48;
constexpr int kGoldLabelLayer = 4;
constexpr int kGoldSymbolColor = 3;
constexpr int kGoldSymbolGlyph = 30;
constexpr int kGoldSymbolColumn = 28;
constexpr int kGoldAmountColor = 2;
constexpr int kGoldAmountWidth = 6;
constexpr int kShopArrowLayer = 4;
constexpr int kArrowBlinkPeriod = 40;
constexpr int kIconPaletteBankFirst = 4;

// The label: a 48 x 16 picture, six tiles a row, in six 16 x 8 sprites
// (attribute 0 with the row's y, attribute 1 with the x, the tile).
constexpr uint16_t kGoldLabelRow0 = kSpriteShapeWide;
constexpr uint16_t kGoldLabelRow1 = kSpriteShapeWide | 8;
// The first value counts the sprites and three values follow for each. Tile offsets rise by two
// because a 16 x 8 sprite covers two tiles.
constexpr uint16_t kGoldLabelSprites[] = {6, kGoldLabelRow0, 0, 0, kGoldLabelRow0, 16, 2, kGoldLabelRow0, 32,
                                          4, kGoldLabelRow1, 0, 6, kGoldLabelRow1, 16, 8, kGoldLabelRow1, 32,
                                          10};

// The blinking arrow: one 16 x 8 sprite, flipped to point down.
constexpr uint16_t kArrowUp[] = {1, kSpriteShapeWide, 0, 0};
constexpr uint16_t kArrowDown[] = {1, kSpriteShapeWide, kSpriteVFlip, 0};

void GoldLabelStep(Proc*) {
  QueueSprite(kGoldLabelLayer, kGoldLabelX, kGoldLabelY, kGoldLabelSprites, kGoldLabelTileBase);
}

constexpr ProcCommand kGoldLabelScript[] = {
    ProcCmdSetRoutine(GoldLabelStep),
    ProcCmdEnd(),
};

// Object palettes follow the 16 background banks in the palette buffer, so object bank 4 is loaded
// as bank 20. The mask keeps the bank within 0-15.
void LoadObjPaletteFromRom(uint32_t source, int bank) {
  if (const void* data = RomData(source, kPaletteBytes)) {
    LoadPaletteData(data, (16 + (bank & 15)) * kPaletteBytes, kPaletteBytes);
  }
}

// The output is bounded by the space from the destination to the end of video memory, and a
// destination below object VRAM is refused, so a bad address cannot overwrite background tiles.
void DecompressToObjVram(uint32_t source, uint32_t destination) {
  const void* data = RomData(source, 4);
  const uint32_t end = kVramBase + kVramSize;
  if (data == nullptr || destination < kObjVramBase || destination >= end) return;
  DecompressBounded(data, ConsoleAddress<void>(destination), end - destination);
}

}  // namespace

void ResetShopScreen() {
  gDisplayRegisterShadow.displayControl = static_cast<uint16_t>(
      (gDisplayRegisterShadow.displayControl & ~kDisplayWindowBits) | kDisplayAllLayers);
  for (int bg = 0; bg < kBgCount; ++bg) {
    SetBgScroll(bg, 0, 0);
    FillBgMap(BgMapBuffer(bg), 0);
  }
  RequestBgMapUpload(0xF);
  InitDefaultFont();
  LoadWindowSkinSecondary();
  ResetIconSlots();
  LoadIconPalettes(kIconPaletteBankFirst);
  LoadHelpBoxGfx(nullptr, -1);
}

void SetUpKeeperWindows(int listLeft, uint16_t insideLayers) {
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.displayControl |= kDisplayWindow0 | kDisplayWindow1;
  // Each pair packs the start in the high byte and the end in the low byte: a listLeft of 56 gives
  // 0x38F0, x 56 to 240.
  d.windowH[0] = static_cast<uint16_t>(listLeft << 8 | 240);
  d.windowV[0] = 72 << 8 | 152;
  d.windowH[1] = 0 << 8 | 240;
  d.windowV[1] = 8 << 8 | 56;
  // Window 0's layers are the low byte and window 1's the high byte. 0x3B leaves out bit 2, the
  // list rows, and sets bit 5, which allows the blend; windowOut's 0x1B is the same without the
  // blend.
  d.windowIn = static_cast<uint16_t>((insideLayers & 0x3F) | 0x3B << 8);
  d.windowOut = 0x1B;
  SetBlendEffect(kBlendDarken, 0, 0, 8);
  SetBlendFirstTargets(0, 0, 0, 1, 0);
}

void DrawGoldWindow(Proc* parent) {
  DecompressToObjVram(kGoldLabelTiles, kGoldLabelVram);
  ProcSpawn(kGoldLabelScript, parent);
  LoadObjPaletteFromRom(kGoldLabelPalette, kGoldLabelPaletteBank);
  PutIcon(BgMapBuffer(0) + kGoldAmountRow * 32 + kGoldSymbolColumn, kGoldSymbolColor, kGoldSymbolGlyph);
  DrawGoldWindowAmount(BgMapBuffer(0) + kGoldAmountRow * 32 + kGoldAmountColumn);
}

// Only the sprite label goes. The digits and the gold sign are map entries and stay until
// background 0 is cleared.
void EndGoldWindow() { EndProcsOfScript(kGoldLabelScript); }

void DrawGoldWindowAmount(uint16_t* mapPosition) {
  // Selected, not set up again: setting it up would hand its columns out
  // from 0 while the screen's other lines still use them.
  SelectFont(nullptr);
  uint16_t* map = BgMapBuffer(0);
  const int index = static_cast<int>(mapPosition - map);
  if (index < 0 || index >= kBgMapEntries) return;
  // The cleared span ends at the last digit and never reaches into the map row before: index 219
  // (row 6, column 27) clears from 214. Without the clearing, a fall from 10000 to 9500 would
  // leave the old leading digit.
  const int first = std::max(index - (kGoldAmountWidth - 1), index - index % 32);
  for (int row = 0; row < 2; ++row) {
    for (int i = first; i <= index; ++i) {
      if (i + 32 * row < kBgMapEntries) map[i + 32 * row] = 0;
    }
  }
  PrintNumber(mapPosition, kGoldAmountColor, GetPartyGold());
  RequestOneBgMapUpload(0);
}

void LoadMenuSpriteGraphics(int tileIndex, int paletteBank) {
  DecompressToObjVram(kMenuSpriteSheet, ObjTileAddress(static_cast<uint32_t>(tileIndex & 1023)));
  LoadObjPaletteFromRom(kMenuSpritePalette, paletteBank);
}

void DrawBlinkingScrollArrow(int x, int y, int tileBase, bool up) {
  KVD_SPRITE_DRAWER();
  // Five pictures of eight frames each, two tiles apart: a counter of 83 gives 83 % 40 = 3 and
  // picture 0, while 39 gives picture 4 at tileBase + 8.
  const int frame = static_cast<int>(ReadPlayFrameCounter() % kArrowBlinkPeriod) / 8;
  QueueSprite(kShopArrowLayer, x, y, up ? kArrowUp : kArrowDown, tileBase + 2 * frame);
}

// The division drops the odd coin: a worth of 25 offers 12, and a worth of 1 offers 0, which
// IsItemSellable refuses.
int ShopSellOffer(int item) { return ItemSaleWorth(item) / 2; }

// The speech must outlive the box, since OpenDialogue is handed its text buffer and not a local
// copy. The last byte is forced to zero so that the text ends inside the buffer.
void SayKeeperLine(KeeperSpeech* speech, int messageId, Proc* parent) {
  constexpr int kKeeperDialogueX = 8;
  constexpr int kKeeperDialogueY = 2;
  speech->messageId = static_cast<int16_t>(messageId);
  ++speech->said;
  GetMessageTextInto(messageId, speech->text);
  speech->text[kDecodedMessageBytes - 1] = 0;
  SelectDialogueFont();
  ClearDialogueLines();
  OpenDialogue(kKeeperDialogueX, kKeeperDialogueY, speech->text, parent);
  SetDialogueTextColor(0);
  SetDialogueFlags(kDialogueClearInPlace | kDialogueNoSpeakerBoxes | kDialogueNoSkip);
  SetDialogueSpeakerSlot(kKeeperSpeaker);
}
