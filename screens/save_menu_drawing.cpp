// The save-file menu's drawing: "savedraw" and "savedrawcursor", the wave
// background through the per-line scanline table, and the sparks.
#include "screens/save_menu_drawing.h"

#include <array>
#include <cstring>

#include "data/save_menu_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "events/chapter_title.h"
#include "port/core/io_registers.h"
#include "port/core/video_writes.h"
#include "rules/mapview/map_camera.h"
#include "screens/save_menu.h"

SparkRecord gSparks[kSparkCount];
static_assert(std::size(gSparks) == 20);

namespace {

constexpr int kScanlineVisibleLines = 160;
constexpr int kLastVisibleLine = 159;
constexpr int kScanlineLinesPerFrame = 228;
constexpr uint32_t kBg2HOffsetRegister = kIoBase + kRegBgOffset + 8;
constexpr int kWaveLineStep = 12;
constexpr int kWaveScale = 10923;
constexpr int kWaveShift = 23;
constexpr int kWaveWrap = 512;

// Sprite layers and tiles of the menu's pictures (their arrangement is
// ours). Sprites read their tiles in rows of 32 (two-dimensional mapping),
// so a sprite w tiles wide and h high takes a w x h block of the sheet;
// the blocks below do not overlap. The language's sheet fills tile rows
// 0-15, the entry labels rows 16-21, the title plate rows 22-25 and the
// slots' titles rows 26-31.
constexpr int kMenuLayer = 4;
constexpr int kSaveSparkLayer = 14;
// Tiles 11-15 of the first two rows hold the slot list's R-button hint,
// which the hint icon draws from there.
constexpr int kBigDigitTile = 0x000;            // ten 8 x 16
constexpr int kColonTile = 0x00A;               // 8 x 16, beside the large digits
constexpr int kResumeStaticMarkerTile = 0x010;  // 16 x 16
constexpr int kClockLabelTile = 0x014;          // 16 x 8
constexpr int kSmallColonTile = 0x017;
constexpr int kSparkTile = 0x018;       // two 8 x 8
constexpr int kSmallDigitTile = 0x036;  // ten 8 x 8
constexpr int kHandTile = 0x080;        // 16 x 16
// The prompt's window, 96 x 24: its upper two rows of tiles here, its last
// row in the sheet's last row, so that a label fits beside the window.
constexpr int kPromptWindowTile = 0x0C0;
constexpr int kPromptWindowLastRowTile = 0x1E0;
constexpr int kFrameTile = 0x180;   // 128 x 24
constexpr int kTopBarTile = 0x190;  // 128 x 24
// The labels, 112 x 16 each: 14 x 2 tiles, a name of a few words. The
// label sheet the main list loads (rows 16-21, up to the title plate)
// holds its six entries' labels, two side by side on each pair of rows;
// no more fit there. The extras list slides in beside the main list, so
// the extras' labels cannot share that sheet: they stand in the language's
// sheet with the picker's save and load labels (the picker loads no label
// sheet of its own), round the other pictures there, the post-game map's
// from tile 270; the chooser copies the chosen one's two rows to the top
// bar's label.
constexpr int kLabelTileColumns = 14;
constexpr int kLabelTileRows = 2;
constexpr int kMainListLabels = 6;
constexpr int kEntryLabelTile = 0x200;
constexpr int kSaveLabelTile = 0x040;
constexpr int kLoadLabelTile = 0x04E;
constexpr int kNoLabel = -1;
constexpr int kExtrasLabelTiles[] = {0x082, 0x090, 0x0CE, kNoLabel,
                                     0x10E, 0x142, 0x100};  // by the extra's bit
// The help boxes the slot view opens (the suspend warning, the leader's
// information, the extras' notices) take the label sheet's rows while they
// show, and leave them blank, while the top bar shows its label. So the
// bar reads its label from a copy in the language's sheet, which no help
// box takes, made whenever the bar's label changes: from the ROM's label
// sheet for a main entry's, else from the language's sheet as it stands
// (the picker's label; the chooser's extra, whose two rows of tiles go
// here rather than over the main list's first labels, as those rows are
// the help boxes').
constexpr int kBarLabelTile = 0x150;
constexpr int kLabelSheetBytes = 6 * 32 * 32;
int gBarLabelCopied = kNoLabel;  // the sheet tile the copy was made from
// The menu's sprite palettes come from the ROM (2-9) and the panels' title
// palettes (10-15); the hands take the sparks' palette.
constexpr int kHandPalette = 3;
constexpr int kChosenFramePalette = 1;  // the highlight turns its colour 1
constexpr int kFramePalette = 6;
constexpr int kResumeMarkerTile = 0x3140;
constexpr uint32_t kResumeMarkerAnim = 0x08AFA2B4;
constexpr uint32_t kHardPulseSelectedA = 0x08A99872;
constexpr uint32_t kHardPulseSelectedB = 0x08A99892;
constexpr uint32_t kHardPulseOtherA = 0x08A99972;
constexpr uint32_t kHardPulseOtherB = 0x08A99992;
constexpr int kHardPulseColours = 7;
constexpr int kFirstSlotObjectPalette = 10;
constexpr int kTitlePlateTile = 2752;
constexpr int kSlotTitleTiles[3] = {2880, 2944, 3008};  // counted from video RAM's start
constexpr int kFirstObjTile = 2048;                     // the sprites' first tile
constexpr int kResumeMarkerGroup = 3;                   // the affine group the marker shrinks by

constexpr uint32_t kMenuSheetVram = ObjTileAddress(0);

constexpr uint16_t kAttr0Wide = 0x4000;
constexpr uint16_t kAttr0Affine = 0x0100;
constexpr uint16_t kAttr1Size64x32 = 3 << 14;
constexpr uint16_t kAttr1Size32x16 = 2 << 14;
constexpr uint16_t kAttr1Size32x8 = 1 << 14;
constexpr uint16_t kAttr1Size16x16 = 1 << 14;
constexpr uint16_t kAttr1Size32x32 = 2 << 14;

// An entry's frame and the top bar: 128 x 24, four 32 x 16 pieces over four
// 32 x 8. The list's hands at x 26 and 182 point at its two ends, and its
// label (8 right and 8 lower) stands in its middle.
constexpr uint16_t kListFrame[] = {
    8,  kAttr0Wide,      kAttr1Size32x16 | 0,  0,  kAttr0Wide,      kAttr1Size32x16 | 32,
    4,  kAttr0Wide,      kAttr1Size32x16 | 64, 8,  kAttr0Wide,      kAttr1Size32x16 | 96,
    12, kAttr0Wide | 16, kAttr1Size32x8 | 0,   64, kAttr0Wide | 16, kAttr1Size32x8 | 32,
    68, kAttr0Wide | 16, kAttr1Size32x8 | 64,  72, kAttr0Wide | 16, kAttr1Size32x8 | 96,
    76,
};
// The prompt's window: 96 x 24, three 32 x 16 pieces over three 32 x 8,
// around its two words and the hand's two places, short of the clock. Its
// words stand on background 0: the window goes behind them (priority 1),
// still in front of the backdrop's backgrounds, so that a window picture
// filled inside cannot hide them. Its last row lies 288 tiles past its
// first (in the sheet's last row).
constexpr uint16_t kPromptWindowPriority = 1 << 10;
constexpr uint16_t kPromptWindow[] = {
    6,   kAttr0Wide,      kAttr1Size32x16 | 0,  0,   kAttr0Wide,      kAttr1Size32x16 | 32,
    4,   kAttr0Wide,      kAttr1Size32x16 | 64, 8,   kAttr0Wide | 16, kAttr1Size32x8 | 0,
    288, kAttr0Wide | 16, kAttr1Size32x8 | 32,  292, kAttr0Wide | 16, kAttr1Size32x8 | 64,
    296,
};
static_assert(kPromptWindowLastRowTile - kPromptWindowTile == 288);
// A label: 112 x 16, three 32 x 16 pieces and a 16 x 16 one.
constexpr uint16_t kLabel[] = {
    4,  kAttr0Wide, kAttr1Size32x16 | 0,  0, kAttr0Wide, kAttr1Size32x16 | 32,
    4,  kAttr0Wide, kAttr1Size32x16 | 64, 8, 0,          kAttr1Size16x16 | 96,
    12,
};
// The cursor's hands stand 16 below the place they are given, so that a
// hand given 12 above a list frame points at its middle, and one given 12
// above a slot's panel at the panel's.
constexpr int kCursorHandDrop = 16;
constexpr uint16_t kCursorHand[] = {1, kCursorHandDrop, kAttr1Size16x16, 0};
constexpr uint16_t kCursorHandMirrored[] = {1, kCursorHandDrop, kAttr1Size16x16 | 0x1000, 0};

// The resume marker alone, 16 x 16, shaped by its affine group while it
// shrinks.
constexpr uint16_t kShrinkingMarker[] = {1, kAttr0Affine, kAttr1Size16x16 | kResumeMarkerGroup << 9, 0};

// A slot panel: the chapter title plate, 160 x 32 (two 64 x 32 pieces and
// a 32 x 32 one of its first 20 tile columns), and 8 lower the slot's
// chapter title, 160 x 16 of the title image loaded for the slot (five
// 32 x 16 pieces). The title image is 256 pixels wide (two rows of 32
// tiles); the chapter's words lie in its first 160, which the chapter
// status shows whole over its three lines (pixels 0-63, 64-95 and 96-159).
// A panel shows those 160 from its x 28 to 188: so much and no more, as the
// pause mark of the suspended game's slot stands at the panel's x + 174,
// beside its right end; the chapter card's 232 pixels would run under it
// and past the picture's edge. In the slot action the acting panel's
// pieces carry the affine flag and its slot's affine group.
constexpr int kPanelPlatePieces = 3;
constexpr int kPanelTitlePieces = 5;
constexpr uint16_t PanelAttr0(bool affine) {
  return static_cast<uint16_t>(kAttr0Wide | (affine ? kAttr0Affine : 0));
}
constexpr uint16_t PanelSquareAttr0(bool affine) { return affine ? kAttr0Affine : 0; }
constexpr uint16_t PanelAttr1(uint16_t size, int group, bool affine, int x) {
  return static_cast<uint16_t>(size | (affine ? group << 9 : 0) | x);
}
constexpr std::array<uint16_t, 1 + 3 * kPanelPlatePieces> PanelFrameList(int group, bool affine) {
  return {kPanelPlatePieces,
          PanelAttr0(affine),
          PanelAttr1(kAttr1Size64x32, group, affine, 0),
          0,
          PanelAttr0(affine),
          PanelAttr1(kAttr1Size64x32, group, affine, 64),
          8,
          PanelSquareAttr0(affine),
          PanelAttr1(kAttr1Size32x32, group, affine, 128),
          16};
}
constexpr std::array<uint16_t, 1 + 3 * kPanelTitlePieces> PanelTitleList(int group, bool affine) {
  std::array<uint16_t, 1 + 3 * kPanelTitlePieces> list = {kPanelTitlePieces};
  for (int piece = 0; piece < kPanelTitlePieces; ++piece) {
    list[static_cast<size_t>(1 + 3 * piece)] = PanelAttr0(affine);
    list[static_cast<size_t>(2 + 3 * piece)] = PanelAttr1(kAttr1Size32x16, group, affine, 32 * piece);
    list[static_cast<size_t>(3 + 3 * piece)] = static_cast<uint16_t>(4 * piece);
  }
  return list;
}
constexpr std::array<uint16_t, 1 + 3 * kPanelPlatePieces> kPanelPlateLists[2][3] = {
    {PanelFrameList(0, false), PanelFrameList(1, false), PanelFrameList(2, false)},
    {PanelFrameList(0, true), PanelFrameList(1, true), PanelFrameList(2, true)},
};
constexpr std::array<uint16_t, 1 + 3 * kPanelTitlePieces> kPanelTitleLists[2][3] = {
    {PanelTitleList(0, false), PanelTitleList(1, false), PanelTitleList(2, false)},
    {PanelTitleList(0, true), PanelTitleList(1, true), PanelTitleList(2, true)},
};

struct SaveDrawState {
  uint8_t visible;
  uint16_t frame;
  Proc* cursorProc;
  uint8_t lastSlot;
  WaveCounters wave;
};

struct SaveCursorState {
  uint16_t frame;
  uint8_t smoothing;
  int16_t targetX, targetY;
  int16_t previousX, previousY;
  uint8_t handShown;
  uint8_t singleHand;
  int16_t sourceY;
  uint8_t sourceShown;
};

SaveDrawState* DrawStateOf(Proc* proc) { return ProcUserArea<SaveDrawState>(proc); }
SaveCursorState* CursorStateOf(Proc* proc) { return ProcUserArea<SaveCursorState>(proc); }

uint16_t Attr(int palette, int tile) { return static_cast<uint16_t>(palette << 12 | (tile & 0x3FF)); }

void Sprite(int layer, int x, int y, SpritePiece piece, int palette, int tile, int flips = kFlipNone) {
  QueueSprite(layer, x, y, SpritePieceList(piece, flips), Attr(palette, tile));
}

uint16_t BlendChannelwise(uint16_t a, uint16_t b, int w) {
  uint16_t out = 0;
  for (int shift = 0; shift < 15; shift += 5) {
    const int ca = a >> shift & 31;
    const int cb = b >> shift & 31;
    out = static_cast<uint16_t>(out | ((ca * w + cb * (16 - w)) / 16) << shift);
  }
  return out;
}

}  // namespace

// ---- Scanline table ----

void SetSaveBackgroundLineEffect(ScanlineTable* table) {
  ScanlineTablePointer() = table;
  table->mode[0] = 0;
  for (int c = 0; c < kScanlineChannels; ++c) table->pendingTarget[c] = table->activeTarget[c] = nullptr;
  table->mode[1] = table->mode[2] = 0;
  table->current = table->shown = table->activeThisFrame = table->enabled = 0;
  ClearHBlankHook();
  SetHBlankHookA(ScanlineHBlankHook);
}

void ClearSaveBackgroundLineEffect(Proc*) {
  ClearHBlankHook();
  ScanlineTable* table = SaveMenuScanlineTable();
  std::memset(table->lines, 0, sizeof table->lines);
  table->enabled = 0;
}

void RunScanlineHook(ScanlineTable* table, int line) {
  const int next = line == kScanlineLinesPerFrame - 1 ? 0 : line + 1;
  if (next >= kScanlineVisibleLines) {
    if (line != kLastVisibleLine) return;
    if (table->enabled) {
      table->activeThisFrame = 1;
      table->shown = table->current & 1;
      for (int c = 0; c < kScanlineChannels; ++c) table->activeTarget[c] = table->pendingTarget[c];
    } else {
      table->activeThisFrame = 0;
    }
    return;
  }
  if (!table->activeThisFrame) return;
  const uint16_t(&buffer)[kScanlineChannels][160] = table->lines[table->shown & 1];
  for (int c = 0; c < kScanlineChannels; ++c)
    if (table->activeTarget[c]) *table->activeTarget[c] = buffer[c][next];
}

void ScanlineHBlankHook() {
  ScanlineTable* table = ScanlineTablePointer();
  if (table) RunScanlineHook(table, Reg16(kRegLineCounter));
}

uint16_t* ScanlineWriteBuffer(int channel, int back) {
  ScanlineTable* table = ScanlineTablePointer();
  return table->lines[(table->current ^ back) & 1][channel];
}

void SwapScanlineBuffers() { ScanlineTablePointer()->current ^= 1; }
void SetScanlineTarget(int channel, uint16_t* target) {
  ScanlineTablePointer()->pendingTarget[channel] = target;
}
void ClearScanlineTarget(int channel) { ScanlineTablePointer()->pendingTarget[channel] = nullptr; }

// ---- Wave ----

int WaveLineOffset(int scrollX, int scrollY, int line) {
  const int base = scrollX / 8;
  const int phase = (scrollY / 8) % 256;
  const int sine = RomSineTable()[(phase + kWaveLineStep * line) % 256];
  const int value = static_cast<int>(static_cast<int64_t>(sine) * kWaveScale / (1 << kWaveShift)) + base;
  return ((value % kWaveWrap) + kWaveWrap) % kWaveWrap;
}

void StepSaveMenuWave(WaveCounters* counters) {
  counters->scrollX = static_cast<uint16_t>(counters->scrollX + 1);
  counters->scrollY = static_cast<uint16_t>(counters->scrollY + 2);
  ScanlineTable* table = ScanlineTablePointer();
  if (!table) return;
  table->pendingTarget[0] = ConsoleAddress<uint16_t>(kBg2HOffsetRegister);
  uint16_t* lines = ScanlineWriteBuffer(0, 1);
  for (int line = 0; line < kScanlineVisibleLines; ++line)
    lines[line] = static_cast<uint16_t>(WaveLineOffset(counters->scrollX, counters->scrollY, line));
  SetBgScroll(2, (counters->scrollX / 8) % kWaveWrap, (counters->scrollY / 8) % 256);
  SwapScanlineBuffers();
  table->enabled = 1;
}

namespace {

struct WaveBackgroundState {
  WaveCounters wave;
};

void WaveBackgroundInit(Proc* proc) {
  ProcUserArea<WaveBackgroundState>(proc)->wave = {};
  SetSaveBackgroundLineEffect(SaveMenuScanlineTable());
}

void WaveBackgroundStep(Proc* proc) { StepSaveMenuWave(&ProcUserArea<WaveBackgroundState>(proc)->wave); }

const ProcCommand kWaveBackgroundScript[] = {
    ProcCmdSetOnEnd(ClearSaveBackgroundLineEffect),
    ProcCmdCall(WaveBackgroundInit),
    ProcCmdSetRoutine(WaveBackgroundStep),
    ProcCmdEnd(),
};

}  // namespace

void StartSaveMenuBackground() { ProcSpawn(kWaveBackgroundScript, 3); }

void EndSaveMenuBackground() {
  ProcTerminateAllByScript(kWaveBackgroundScript);
  ClearHBlankHook();
}

// ---- Graphics and palettes ----

namespace {

void* BgTileData(int bg, uint32_t offset) {
  return ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg)) + offset);
}

}  // namespace

void LoadSaveMenuGraphics() {
  for (const SaveMenuPaletteLoad& load : kSaveMenuPalettes)
    LoadPaletteData(ConsoleAddress<const void>(load.source), load.offset, load.bytes);
  // Two sprite banks the ROM's palettes leave to the screen before: the
  // leader box's label keeps bank 0, as the help box has it everywhere, so
  // it takes the colours it has on the map's screens; and the chosen row's
  // frame stands in bank 1, whose colour 1 alone the highlight turns: the
  // rest are the other rows' frame colours, so that it is the same frame lit.
  ReloadHelpLabelPalette();
  for (int c = 0; c < 16; ++c)
    gPaletteBuffer[16 * (16 + kChosenFramePalette) + c] = gPaletteBuffer[16 * (16 + kFramePalette) + c];
  Decompress(ConsoleAddress<const void>(kSaveBackdropTilesRom), BgTileData(3, 0));
  Decompress(ConsoleAddress<const void>(kSaveFrameTilesRom), BgTileData(2, kSaveFrameTileOffset));
  if (IsInstalledRomRange(kSaveBackdropMapRom, 2))
    CopyTileBlockWithBase(BgMapBuffer(3), ConsoleAddress<const uint8_t>(kSaveBackdropMapRom),
                          kSaveBackdropMapBase);
  uint8_t* work = SharedWorkBuffer();
  // A map the ROM lacks leaves a blank 1 by 1 block.
  work[0] = work[1] = work[2] = work[3] = 0;
  Decompress(ConsoleAddress<const void>(kSaveFrameMapRom), work);
  CopyTileBlockWithBase(BgMapBuffer(2), work, kSaveFrameMapBase);
  const uint32_t sheet = ConsoleAddress<const uint32_t>(kSaveMenuPanelLabelSheets)[TextLanguage()];
  if (IsInstalledRomRange(sheet, 4))
    Decompress(ConsoleAddress<const void>(sheet), ConsoleAddress<void>(kMenuSheetVram));
  gBarLabelCopied = kNoLabel;  // the sheet came anew
  RequestBgMapUpload(0xC);
  // The display was left dark by the menu's reset; the fade-in brings it up.
  ShowAllLayers();
}

void LoadSlotTitleImages(const SaveMenuState* menu) {
  LoadChapterTitlePlate(kTitlePlateTile);
  for (int slot = 0; slot < 3; ++slot) LoadSlotTitleImage(menu, slot);
}

void LoadSlotTitleImage(const SaveMenuState* menu, int slot) {
  if (slot < 0 || slot >= 3) return;
  // One load of the panel's picture, wherever it is called from: the set-up
  // and the turn's thinnest frame load the same panel's title.
  VideoWriterScope writer("file menu slot title", static_cast<uintptr_t>(slot));
  LoadChapterTitleImage(kSlotTitleTiles[slot], menu->slotTitle[slot]);
}

const uint16_t* SlotPanelPlateList() { return kPanelPlateLists[0][0].data(); }
const uint16_t* SlotPanelTitleList() { return kPanelTitleLists[0][0].data(); }

int SlotPanelPaletteVariant(uint8_t flags, uint8_t route, uint32_t options, bool selected) {
  int v = flags & kPlayStateHard ? 4 : 0;
  if (options & kOptionDifficulty)
    v += route == 3 ? 0x40 : 0x20;
  else if (route == 1)
    v += 0x10;
  else if (route == 2)
    v += 0x20;
  else if (route == 3)
    v += 0x40;
  return v + (selected ? 0 : kTitlePlateGreyVariant);
}

void DrawSlotPanelPalettes(int selected) {
  for (int i = 0; i < 3; ++i) {
    const SaveSlotPanelInfo& info = gSaveSlotPanelInfo[i];
    const int v = SlotPanelPaletteVariant(info.flags, info.route, info.options, i == selected);
    LoadChapterTitlePalette(v + 1, 16 + kFirstSlotObjectPalette + 2 * i);
    LoadChapterTitlePalette(v, 16 + kFirstSlotObjectPalette + 2 * i + 1);
  }
  RequestPaletteUpload();
}

void PulseHardModePanels(int frame, int selected) {
  int w = (frame / 2) % 32;
  if (w > 16) w = 16 - (frame / 2) % 16;
  for (int i = 0; i < 3; ++i) {
    if (!(gSaveSlotPanelInfo[i].flags & kPlayStateHard)) continue;
    const bool lit = i == selected;
    const uint16_t* a = ConsoleAddress<const uint16_t>(lit ? kHardPulseSelectedA : kHardPulseOtherA);
    const uint16_t* b = ConsoleAddress<const uint16_t>(lit ? kHardPulseSelectedB : kHardPulseOtherB);
    uint16_t* colours = gPaletteBuffer + 16 * (16 + kFirstSlotObjectPalette + 2 * i) + 9;
    for (int c = 0; c < kHardPulseColours; ++c) colours[c] = BlendChannelwise(a[c], b[c], w);
  }
  RequestPaletteUpload();
}

void CycleHighlightColour(int frame, int selected) {
  const uint16_t colour = ConsoleAddress<const uint16_t>(kSaveMenuHighlightCycle)[(frame / 4) % 16];
  gPaletteBuffer[16 * (16 + kChosenFramePalette) + 1] = colour;
  // With no slot under the cursor no panel is lit: its palette would lie
  // past the sprite palettes.
  if (selected >= 0 && selected < 3)
    gPaletteBuffer[16 * (16 + kFirstSlotObjectPalette + 2 * selected) + 1] = colour;
  RequestPaletteUpload();
}

void DrawSavePlayTime(const SaveMenuState* menu) {
  uint32_t clock;
  if ((menu->chosenEntry & 0xFF) == kEntryResume)
    clock = menu->suspendClock;
  else if (menu->slot < 3)
    clock = menu->slotClock[menu->slot];
  else
    return;  // no slot, no clock
  uint16_t hours, minutes, seconds;
  SplitFramesToClock(clock, &hours, &minutes, &seconds);
  const int y = (178 - ((menu->viewSlide * 9533) / 65536 % 64)) & 0xFF;
  Sprite(kMenuLayer, 149, y - 14, kPiece16x8, 2, kClockLabelTile);
  // The hours end with their last digit at x 169: the large figures stand
  // 8 pixels apart, 169, the colon at 177, the minutes at 185 and 193.
  int x = 169;
  int h = hours;
  for (int digits = 0; digits < 3; ++digits) {
    Sprite(kMenuLayer, x, y - 8, kPiece8x16, 7, kBigDigitTile + h % 10);
    x -= 8;
    h /= 10;
    if (h == 0) break;
  }
  Sprite(kMenuLayer, 177, y - 7, kPiece8x16, 7, kColonTile);
  Sprite(kMenuLayer, 185, y - 8, kPiece8x16, 7, kBigDigitTile + minutes / 10);
  Sprite(kMenuLayer, 193, y - 8, kPiece8x16, 7, kBigDigitTile + minutes % 10);
  Sprite(kMenuLayer, 201, y + 1, kPiece8x8, 7, kSmallColonTile);
  Sprite(kMenuLayer, 209, y, kPiece8x8, 7, kSmallDigitTile + seconds / 10);
  Sprite(kMenuLayer, 217, y, kPiece8x8, 7, kSmallDigitTile + seconds % 10);
}

// ---- Sparks ----

void ResetSparks() {
  for (SparkRecord& spark : gSparks) spark = {};
}

void StepSparks(int frame) {
  int alive = 0;
  for (SparkRecord& spark : gSparks) {
    if (!spark.active) continue;
    spark.x += spark.vx;
    spark.y += spark.vy;
    if (frame % 4 == 0) {
      spark.vx = static_cast<int16_t>(spark.vx + spark.ax);
      spark.vy = static_cast<int16_t>(spark.vy + spark.ay);
    }
    const int px = spark.x / 12;
    const int py = spark.y / 12;
    if (px < -120 || px > 359 || py < -80 || py > 239) {
      spark.active = 0;
      continue;
    }
    ++alive;
    if (spark.x >= -192 && spark.x <= 2975)
      Sprite(kSaveSparkLayer, px & 0x1FF, py, kPiece8x8, 3, spark.y < 960 ? kSparkTile : kSparkTile + 1);
  }
  if (alive > 18) return;
  for (SparkRecord& spark : gSparks) {
    if (spark.active || NextSecondaryRandom() % 11 != 0) continue;
    const int r17 = static_cast<int>(NextSecondaryRandom() % 17);
    const int r31 = static_cast<int>(NextSecondaryRandom() % 31);
    spark.x = 12 * (30 * r17 + r31) - 2880;
    spark.y = 1920;
    spark.vx = static_cast<int16_t>(6 + NextSecondaryRandom() % 7);
    spark.vy = static_cast<int16_t>(-24 - static_cast<int>(NextSecondaryRandom() % 25));
    spark.ax = static_cast<int8_t>(1 + NextSecondaryRandom() % 3);
    spark.ay = 0;
    spark.active = 1;
  }
}

// ---- "savedraw" and "savedrawcursor" ----

namespace {

constexpr int8_t kHandBob[8] = {0, 1, 2, 3, 3, 2, 1, 0};
constexpr int kHandPairWidth = 156;
constexpr int kListHandX = 26;
constexpr int kSingleHandX = 4;
constexpr int kSourceHandX = 6;

void CursorStep(Proc* proc) {
  SaveCursorState* c = CursorStateOf(proc);
  const SaveDrawState* draw = DrawStateOf(proc->parent);
  ++c->frame;
  if (draw->visible && c->handShown) {
    int x = c->targetX;
    int y = c->targetY;
    if (c->targetX != c->previousX || c->targetY != c->previousY) {
      if (c->smoothing == 0) {
        x = (c->previousX + c->targetX) / 2;
        y = (c->previousY + c->targetY) / 2;
        c->smoothing = 1;
      } else {
        c->previousX = c->targetX;
        c->previousY = c->targetY;
        c->smoothing = 0;
      }
    }
    y += kHandBob[(c->frame / 8) % 8];
    const uint16_t hand = Attr(kHandPalette, kHandTile);
    if (c->singleHand) {
      QueueSprite(kMenuLayer, kSingleHandX, y, kCursorHand, hand);
    } else {
      QueueSprite(kMenuLayer, x, y, kCursorHand, hand);
      QueueSprite(kMenuLayer, x + kHandPairWidth, y, kCursorHandMirrored, hand);
    }
  }
  if (draw->visible && c->sourceShown)
    QueueSprite(kMenuLayer, kSourceHandX, c->sourceY, kCursorHand, Attr(kHandPalette, kHandTile));
  c->handShown = 0;
  c->sourceShown = 0;
}

const ProcCommand kSaveDrawCursorScript[] = {
    ProcCmdName("savedrawcursor"),
    ProcCmdSetRoutine(CursorStep),
    ProcCmdEnd(),
};

void SetMenuHandTarget(Proc* cursorProc, int x, int y, bool single) {
  SaveCursorState* c = CursorStateOf(cursorProc);
  c->targetX = static_cast<int16_t>(x);
  c->targetY = static_cast<int16_t>(y);
  c->singleHand = single;
  c->handShown = 1;
}

int ListTop(int count) { return count < 6 ? 68 - count * 25 / 2 : 2; }

// The sheet tile of an entry's label and of an extra's (kNoLabel: a bit
// that names none).
int EntryLabelTile(int entry) {
  if (entry == kEntrySave) return kSaveLabelTile;
  if (entry == kEntryLoad) return kLoadLabelTile;
  const int index = EntryBitIndex(entry);
  if (index >= kMainListLabels) return kNoLabel;
  return kEntryLabelTile + 64 * (index / 2) + kLabelTileColumns * (index % 2);
}
int ExtrasLabelTile(int extra) {
  const int index = EntryBitIndex(extra);
  return index < static_cast<int>(std::size(kExtrasLabelTiles)) ? kExtrasLabelTiles[index] : kNoLabel;
}

void DrawLabel(int x, int y, int tile) {
  if (tile != kNoLabel) QueueSprite(kMenuLayer, x, y, kLabel, Attr(4, tile));
}

void DrawMainList(Proc* drawProc, const SaveMenuState* menu) {
  const int s = menu->viewSlide + menu->extrasListOffset;
  if (s >= kSlideWidth) return;
  const int y0 = ListTop(menu->entryCount);
  for (int k = 0; k < menu->entryCount; ++k) {
    const int entry = NthEntryBit(menu->entryBits, k);
    const int y = y0 + 25 * k;
    QueueSprite(kMenuLayer, (48 - s) & 0x1FF, y, kListFrame,
                Attr(k == menu->cursor ? kChosenFramePalette : kFramePalette, kFrameTile));
    DrawLabel((56 - s) & 0x1FF, y + 8, EntryLabelTile(entry));
  }
  if (menu->screenState == kSaveMenuLabelMainList)
    SetMenuHandTarget(DrawStateOf(drawProc)->cursorProc, kListHandX, y0 + 25 * menu->cursor - 12, false);
}

void DrawExtrasList(Proc* drawProc, const SaveMenuState* menu) {
  const int offset = menu->extrasListOffset;
  if (offset < 1 || offset > 439) return;
  const int count = menu->extrasCount;
  const int step = count == 7 ? 21 : 25;
  const int y0 = count == 7 || 12 * count > 60 ? 2 : 68 - 12 * count;
  for (int k = 0; k < count; ++k) {
    const int extra = NthEntryBit(menu->extrasBits, k);
    const int y = y0 + step * k;
    QueueSprite(kMenuLayer, (268 - offset) & 0x1FF, y, kListFrame,
                Attr(k == menu->extrasCursor ? kChosenFramePalette : kFramePalette, kFrameTile));
    DrawLabel((276 - offset) & 0x1FF, y + 8, ExtrasLabelTile(extra));
  }
  if (menu->screenState == kSaveMenuLabelExtrasList)
    SetMenuHandTarget(DrawStateOf(drawProc)->cursorProc, kListHandX, y0 + step * menu->extrasCursor - 12,
                      false);
}

void CopyBarLabel(int label) {
  if (label == gBarLabelCopied) return;
  const uint8_t* source = nullptr;
  if (label >= kEntryLabelTile) {
    const uint32_t sheet = ConsoleAddress<const uint32_t>(kSaveMenuEntryLabelSheets)[TextLanguage()];
    if (!IsInstalledRomRange(sheet, 4)) return;
    uint8_t* work = SharedWorkBuffer();
    std::memset(work, 0, kLabelSheetBytes);
    DecompressBounded(ConsoleAddress<const void>(sheet), work, kSharedWorkBufferSize);
    source = work + 32 * (label - kEntryLabelTile);
  } else if (label != kNoLabel) {
    source = ConsoleAddress<const uint8_t>(ObjTileAddress(label));
  } else {
    return;
  }
  // Row by row, as the sheet's rows lie 32 tiles apart.
  uint8_t* bar = ConsoleAddress<uint8_t>(ObjTileAddress(kBarLabelTile));
  for (int row = 0; row < kLabelTileRows; ++row)
    CopyTileRowsFast(source + 32 * 32 * row, bar + 32 * 32 * row, kLabelTileColumns, 1);
  gBarLabelCopied = label;
}

void DrawSlotView(Proc* menuProc, const SaveMenuState* menu) {
  if (menu->viewSlide == 0) return;
  DrawSavePlayTime(menu);
  const int barY = (208 + 12 * menu->viewSlide * 9533 / (1 << 19)) % 256;
  QueueSprite(kMenuLayer, 48, barY, kListFrame, Attr(2, kTopBarTile));
  // While the extras show, the bar names the extra chosen.
  const int label = menu->extrasListOffset != 0 ? ExtrasLabelTile(menu->extrasChoice)
                                                : EntryLabelTile(menu->chosenEntry & 0xFF);
  CopyBarLabel(label);
  if (label != kNoLabel) DrawLabel(56, barY + 8, kBarLabelTile);
  const int x = (248 - menu->viewSlide) & 0x1FF;
  for (int slot = 0; slot < 3; ++slot) {
    const bool affine = menu->screenState == kSaveMenuLabelSlotAction && slot == menu->slot;
    const int y = 32 + 32 * slot;
    QueueSprite(kMenuLayer, x, y, kPanelPlateLists[affine][slot].data(),
                Attr(kFirstSlotObjectPalette + 2 * slot, kTitlePlateTile - kFirstObjTile));
    QueueSprite(kMenuLayer, x, y + 8, kPanelTitleLists[affine][slot].data(),
                Attr(kFirstSlotObjectPalette + 2 * slot + 1, kSlotTitleTiles[slot] - kFirstObjTile));
  }
  if (menu->suspendSlot < 3) {
    const int markerY = 30 + 32 * menu->suspendSlot;
    if (menu->resumeState == kResumeOffered) {
      const bool resume = (menu->chosenEntry & 0xFF) == kEntryResume;
      if (menu->resumeMarker)
        SpriteAnimDisplay(menu->resumeMarker, resume ? 436 - menu->viewSlide : 320,
                          48 + 32 * menu->suspendSlot);
      if (!resume)
        Sprite(kMenuLayer, (422 - menu->viewSlide) & 0x1FF, markerY, kPiece16x16, 5, kResumeStaticMarkerTile);
    } else {
      SaveMenuState* writable = SaveMenuStateOf(menuProc);
      if (writable->resumeMarker) {
        SpriteAnimFree(writable->resumeMarker);
        writable->resumeMarker = nullptr;
      }
      // Dropped: it shrinks by its affine group until the menu lets it go.
      QueueSprite(kMenuLayer, 202, markerY, kShrinkingMarker, Attr(5, kResumeStaticMarkerTile));
    }
  }
}

void DrawSlotCursor(Proc* drawProc, const SaveMenuState* menu) {
  const int state = menu->screenState;
  if (state != kSaveMenuLabelSlotList && state != kSaveMenuLabelSlotAction) return;
  if (menu->prompt) {
    QueueSprite(kMenuLayer, kPromptWindowX, kPromptWindowY, kPromptWindow,
                Attr(2, kPromptWindowTile) | kPromptWindowPriority);
    Sprite(kMenuLayer, kPromptHandX[(menu->prompt - 1) % 2], kPromptHandY, kPiece16x16, kHandPalette,
           kHandTile);
  }
  Proc* cursor = DrawStateOf(drawProc)->cursorProc;
  if (menu->slot < 3) SetMenuHandTarget(cursor, kSingleHandX, 20 + 32 * menu->slot, true);
  if (menu->copySource < 3) {
    SaveCursorState* c = CursorStateOf(cursor);
    c->sourceY = static_cast<int16_t>(32 + 32 * menu->copySource);
    c->sourceShown = 1;
  }
}

void UpdatePanelPalettes(SaveDrawState* draw, SaveMenuState* menu) {
  if (menu->slot != draw->lastSlot) {
    DrawSlotPanelPalettes(menu->slot);
    draw->lastSlot = menu->slot;
  }
  PulseHardModePanels(draw->frame, menu->slot);
  if (menu->suspendSlot != kNoSlot && menu->resumeState != kResumeOffered) {
    if (menu->resumeState > 15)
      SetSpriteAffine(kResumeMarkerGroup, 65536 / menu->resumeState, 0, 0, 65536 / menu->resumeState);
    else
      menu->suspendSlot = kNoSlot;
    menu->resumeState = static_cast<uint16_t>(menu->resumeState - 16);
  }
  CycleHighlightColour(draw->frame, menu->slot);
  ++draw->frame;
}

void SaveDrawInit(Proc* proc) {
  SaveDrawState* draw = DrawStateOf(proc);
  SaveMenuState* menu = SaveMenuStateOf(proc->parent);
  *draw = {};
  draw->visible = 1;
  for (int group = 0; group < 4; ++group) SetSpriteAffine(group, 256, 0, 0, 256);
  draw->cursorProc = ProcSpawn(kSaveDrawCursorScript, proc);
  *CursorStateOf(draw->cursorProc) = {};
  menu->resumeMarker = nullptr;
  if (menu->suspendSlot != kNoSlot) {
    SpriteAnimHandle* marker = SpriteAnimCreate(ConsoleAddress<const void>(kResumeMarkerAnim), kMenuLayer);
    if (marker) {
      marker->tileBase = kResumeMarkerTile;
      SpriteAnimSetAnimation(marker, 0);
    }
    menu->resumeMarker = marker;
  }
  draw->lastSlot = menu->slot;
  SetSaveBackgroundLineEffect(SaveMenuScanlineTable());
  ResetSparks();
}

void SaveDrawStep(Proc* proc) {
  SaveDrawState* draw = DrawStateOf(proc);
  SaveMenuState* menu = SaveMenuStateOf(proc->parent);
  if (draw->visible) {
    DrawMainList(proc, menu);
    DrawExtrasList(proc, menu);
    DrawSlotView(proc->parent, menu);
    DrawSlotCursor(proc, menu);
    UpdatePanelPalettes(draw, menu);
  }
  StepSaveMenuWave(&draw->wave);
  StepSparks(draw->frame);
}

}  // namespace

const ProcCommand kSaveDrawScript[] = {
    ProcCmdName("savedraw"),
    ProcCmdSetTag(kSaveDrawTag),
    ProcCmdSetOnEnd(ClearSaveBackgroundLineEffect),
    ProcCmdCall(SaveDrawInit),
    ProcCmdSetRoutine(SaveDrawStep),
    ProcCmdEnd(),
};

Proc* StartSaveDraw(Proc* menu) { return ProcSpawn(kSaveDrawScript, menu); }

void SetSaveDrawVisible(bool visible) {
  Proc* proc = ProcFindByScript(kSaveDrawScript);
  if (proc) DrawStateOf(proc)->visible = visible;
}
