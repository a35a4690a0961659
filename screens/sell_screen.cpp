// The sell screen: a list of the unit's items with the offer for the one
// under the hand, a sell/cancel prompt, and the party's gold.
#include "screens/sell_screen.h"

#include <cstring>

#include "engine/core/callback_procs.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/mapview/map_camera.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/kit/item_rows.h"
#include "screens/kit/list_cursor.h"
#include "screens/kit/yes_no_prompt.h"
#include "screens/notice_box.h"
#include "screens/prep_menu_list.h"
#include "screens/prep_windows.h"
#include "screens/shop_helpers.h"

namespace {

constexpr int kSellTitleMessage = 1402;
constexpr int kSellTitlePortrait = 171;
constexpr int kSellLabelItems = 1406;
constexpr int kSellLabelUses = 1405;
constexpr int kSellLabelPrice = 1407;
constexpr int kSellRefusedNotice = 2098;
constexpr int kSellTickerMessages[] = {1413, 1414};  // choosing, at the prompt
constexpr int kSoundSale = 185;

constexpr int kSellHandX = 16;
constexpr int kSellHandY = 72;
// The unit's face, faded (translucent, priority 2), stands at the lower left
// behind its item rows (from y 72, 16 pixels each), whose words read in
// front of it: the text layer is set before the face's priority.
constexpr int kSellFaceX = 68;
constexpr int kSellFaceY = 72;
constexpr uint32_t kSellFaceBits = 1283;
// The gold's band (y 128-143) holds, left to right, the gold indicator
// (x 144-175), up to six digits (999,999: x 176-223) and their icon
// (224-231), each clear of the next; the prompt's lines end above it (y 127).
constexpr int kSellGoldX = 144;
constexpr int kSellGoldY = 128;
constexpr int kSellGoldPalette = 10;
constexpr int kSellTickerPalette = 13;
constexpr int kSellTickerVram = 0x5000;
// The ticker's line shows as four 32 x 16 sprites in the title band, under
// the title and left of the portrait.
constexpr int kSellTickerX = 16;
constexpr int kSellTickerY = 32;
constexpr int kSellTickerPieces = 4;
constexpr int kSellTickerLayer = 4;
// The help hint under the indicator's band, right of the unit's item rows
// (to x 119), so that neither covers the other.
constexpr int kSellHintX = 120;
constexpr int kSellHintY = 144;
constexpr int kSellHintPalette = 8;
constexpr int kSellSlotMarker = 0;           // the menu cursor sprite marking the slot at the prompt
constexpr int kSellSlotMarkerAlternate = 2;  // its alternate graphics

// Background 0 places.
constexpr int kSellItemsColumn = 3;
constexpr int kSellItemsRow = 9;
// The offer is the price of the item under the hand. On the first item's
// row, where it stood, it read as that item's price whichever item the hand
// chose; on the hand's own row it would run under the prompt's box and its
// words (slots 1-3) or into the gold (slots 3 and 4). It stands apart from
// the rows instead, at the end of the keeper's line: right of the ticker
// (which ends at x 143) and below the keeper's portrait (rows 0-3), where
// the widest offer (255 uses of the dearest kind: seven digits, from column
// 21) keeps its room, and reads as the keeper's offer for what the hand
// points at ("Sell it for this?"). Its last digit stands over the gold's.
constexpr int kSellPriceColumn = 27;
constexpr int kSellPriceRow = 4;
// The gold's last digit, with its icon after it in the panel's last column.
constexpr int kSellGoldColumn = 27;
constexpr int kSellGoldRow = 16;
constexpr int kSellTitleColumn = 2;
constexpr int kSellTitleRow = 1;
// The labels' sprite-text line: five 32 x 16 pieces over the list from
// its left edge, in a sprite font placed where the map sprites' frames
// stand on the other screens.
constexpr int kSellLabelX = 8 * kSellItemsColumn;
constexpr int kSellLabelY = 56;
constexpr int kSellLabelPieces = 5;
constexpr int kSellLabelVram = 0x2000;
constexpr int kSellLabelPalette = 11;
constexpr int kSellLabelLayer = 4;
constexpr int kSellPortraitColumn = 22;
constexpr int kSellPortraitRow = 0;
constexpr int kSellPortraitTileBase = 0x200;
// Banks 4 and 5 hold the item icons' colours (the shop reset loads them);
// the image takes the free bank before them.
constexpr int kSellPortraitPalette = 3;

constexpr int kDashIcon = 20;
constexpr int kDashColor = 1;
constexpr int kSellGoldSign = 30;
constexpr int kGoldIconColor = 3;
constexpr int kOfferColor = 2;

// The prompt's box is drawn from the frame sprites, placed in face slot
// 3's room, which this screen leaves unused (slot 2's room holds the help
// box's and the notice's text lines, slot 1's the ticker and the gold
// indicator); priority 1 keeps the words on background 0 over it. Each word
// (a three-tile line) stands past the hand that points at it at every phase
// of its wobble, and the second hand's box starts after the first word's
// room: the box runs from x 136, clear of the item rows (to x 119), to the
// right edge it always had.
// A box of five tile rows from y 91, as the prompt was first placed, would
// end on y 130, its bottom row on the gold indicator and the gold's digits
// (from y 128). The box is placed five lines higher (y 86-125), its words a
// tile row higher with it (y 96-111) and their hands (from y 94) on their
// line, all within its frame and clear of the gold band.
constexpr int kSellFrameSpriteObjOffset = 0x7000;
constexpr int kSellFrameSpritePalette = 9;
constexpr int kSellPromptBoxY = 86;
constexpr int kSellPromptBoxRows = 4;  // and one: the box's tile rows
static_assert(kSellPromptBoxY + 8 * (kSellPromptBoxRows + 1) <= kSellGoldY,
              "the prompt box ends above the gold");
constexpr int kSellPromptWordRow = 12;
constexpr int kSellPromptWordColumns[2] = {19, 25};
constexpr int kSellPromptWordTiles = 3;
constexpr int kSellPromptHandX[2] = {HandXBeforeWord(kSellPromptWordColumns[0]),
                                     HandXBeforeWord(kSellPromptWordColumns[1])};
static_assert(HandClearOfWordBefore(kSellPromptHandX[1], kSellPromptWordColumns[0], kSellPromptWordTiles),
              "the second hand stands clear of the first word's room");
constexpr YesNoPromptDesc kSellPromptDesc = {
    136,
    kSellPromptBoxY,
    11,
    kSellPromptBoxRows,
    kSellFrameSpritePalette << 12 | 1 << 10 | kSellFrameSpriteObjOffset / 32,
    kSellPromptHandX[0],
    kSellPromptHandX[1],
    8 * kSellPromptWordRow - 1};

constexpr ListCursorDesc kSellCursorDesc = {1, kCursorWrapOnPress, 0, kSellHandX, kSellHandY, 0, 16, nullptr};

enum SellLabel : uint16_t {
  kSellLabelStart = 0,
  kSellLabelList = 1,
  kSellLabelPrompt = 2,
  kSellLabelLeave = 3,
};

struct SellScreenLines {
  TextLine items[kUnitItemSlots];
  TextLine title;
  GlyphFont labelFont;
  TextLine labels;
  TextLine words[2];
  char ticker[kDecodedMessageBytes];
};
EWRAM_DATA SellScreenLines gSellLines;

SellScreenProc* SellOf(Proc* proc) { return ProcUserArea<SellScreenProc>(proc); }

uint16_t* Bg0At(int column, int row) { return BgMapBuffer(0) + row * 32 + column; }

// The blend below the title band. The face is drawn translucent to show it
// faded behind its item rows, and a translucent sprite blends only with the
// second targets under it: with background 1 alone, which this screen leaves
// empty, the face showed whole over the rows' ground. What "faded" shows is
// this screen's choice: the face mixed evenly with what lies behind it, the
// backdrop on background 3 (or an empty background, or the backdrop
// colour), so the second targets are every layer that may lie under it.
constexpr uint16_t kSellListBlend = 0x0042 | 0x3E00;
constexpr int kSellFaceWeight = 8;
constexpr int kSellGroundWeight = 8;

constexpr LineHookTable MakeSellLineHook() {
  LineHookTable table{};
  table.count = 1;
  table.registers[0] = kRegBlendControl;
  // Entry n is written as line n - 1 ends; the register keeps the title
  // band's value from line 11 until line 51.
  for (int next = 0; next < kLineHookLines; ++next) {
    const int line = next == 0 ? kLineHookLines - 1 : next - 1;
    table.values[0][next] = line >= 11 && line < 51 ? 0x00C8 : kSellListBlend;
  }
  return table;
}

bool CanSell(int item) {
  return item != 0 && (ItemAttributes(item) & kItemUnsellable) == 0 && ShopSellOffer(item) != 0;
}

int SlotItem(const SellScreenProc* sell) { return sell->unit->items[sell->slot]; }

void RedrawSellPrice(const SellScreenProc* sell) {
  DrawSellPrice(Bg0At(kSellPriceColumn, kSellPriceRow), SlotItem(sell));
  RequestOneBgMapUpload(0);
}

void RedrawSellGold() {
  uint16_t* map = Bg0At(kSellGoldColumn - 5, kSellGoldRow);
  std::memset(map, 0, 7 * sizeof(uint16_t));
  std::memset(map + 32, 0, 7 * sizeof(uint16_t));
  PrintNumber(Bg0At(kSellGoldColumn, kSellGoldRow), kOfferColor, GetPartyGold());
  PutIcon(Bg0At(kSellGoldColumn + 1, kSellGoldRow), kGoldIconColor, kSellGoldSign);
  RequestOneBgMapUpload(0);
}

void RedrawSellTitle() {
  LoadFaceToBg(kSellTitlePortrait, Bg0At(kSellPortraitColumn, kSellPortraitRow), kSellPortraitTileBase,
               kSellPortraitPalette, 0);
  ClearTextLine(&gSellLines.title);
  DrawTextAt(&gSellLines.title, 0, 0, GetMessageText(kSellTitleMessage));
  PutTextLineOnMap(&gSellLines.title, Bg0At(kSellTitleColumn, kSellTitleRow));
  RequestOneBgMapUpload(0);
}

// The ticker blocks its parent while it types: a child that only waits
// stands in for the screen, so the list takes keys meanwhile.
constexpr ProcCommand kSellTickerHolderScript[] = {
    ProcCmdHalt(),
    ProcCmdEnd(),
};

void SellTickerStep(Proc*) {
  const uint16_t* piece = SpritePieceList(kPiece32x16, kFlipNone);
  const int tile = kSellTickerPalette << 12 | kSellTickerVram / 32;
  for (int n = 0; n < kSellTickerPieces; ++n)
    QueueSprite(kSellTickerLayer, kSellTickerX + 32 * n, kSellTickerY, piece, tile + 4 * n);
}

// The ticker's sprites start with the ticker, which clears its tiles: queued
// before it, they showed whatever the screen before had left there.
void StartSellTicker(Proc* proc, int index) {
  GetMessageTextInto(kSellTickerMessages[index], gSellLines.ticker);
  Proc* holder = ProcFindByScript(kSellTickerHolderScript);
  const bool first = holder == nullptr;
  if (first) holder = ProcSpawn(kSellTickerHolderScript, proc);
  StartScrollingTextTicker(kSellTickerVram, kSellTickerPalette, gSellLines.ticker, 1, 2, 1, holder);
  if (first) StartFrameCallback(SellTickerStep, proc);
}

void RedrawSellItems(const SellScreenProc* sell) {
  DrawUnitItemRows(Bg0At(kSellItemsColumn, kSellItemsRow), gSellLines.items, sell->unit, false);
  RequestOneBgMapUpload(0);
}

// The column labels are one sprite-text line above the list, drawn every
// frame.
void SellLabelsStep(Proc*) {
  const uint16_t* piece = SpritePieceList(kPiece32x16, kFlipNone);
  const int tile = kSellLabelPalette << 12 | (kSellLabelVram / 32 + gSellLines.labels.firstColumn);
  for (int n = 0; n < kSellLabelPieces; ++n)
    QueueSprite(kSellLabelLayer, kSellLabelX + 32 * n, kSellLabelY, piece, tile + 4 * n);
}

// The font's colours into a sprite bank.
void LoadSellFontColours(int bank) {
  if (IsRomRange(kFontPaletteRom, kPaletteBytes))
    LoadPaletteData(ConsoleAddress<const void>(kFontPaletteRom), (16 + bank) * kPaletteBytes, kPaletteBytes);
}

void DrawSellLabels(Proc* proc) {
  InitSpriteFont(&gSellLines.labelFont, kObjVramBase + kSellLabelVram, kSellLabelPalette);
  SelectGlyphSet(0);
  LoadSellFontColours(kSellLabelPalette);
  InitTextLine(&gSellLines.labels, 4 * kSellLabelPieces);
  DrawTextAt(&gSellLines.labels, 0, 0, GetMessageText(kSellLabelItems));
  DrawTextAt(&gSellLines.labels, 64, 0, GetMessageText(kSellLabelUses));
  DrawTextAt(&gSellLines.labels, 128, 3, GetMessageText(kSellLabelPrice));
  SelectFont(nullptr);
  StartFrameCallback(SellLabelsStep, proc);
}

void ResetSellScreenState(Proc* proc) {
  SellScreenProc* sell = SellOf(proc);
  sell->slot = 0;
  sell->help = 0;
  sell->choice = 1;
}

void SellScreenInit(Proc* proc) {
  SellScreenProc* sell = SellOf(proc);
  ResetShopScreen();
  // The text layer first, so that the rows read over the face; the
  // backdrop behind all.
  for (int bg = 0; bg < 4; ++bg) SetBgPriority(bg, bg);
  for (TextLine& line : gSellLines.items) InitTextLine(&line, 7);
  InitTextLine(&gSellLines.title, 10);
  for (TextLine& line : gSellLines.words) InitTextLine(&line, kSellPromptWordTiles);
  LoadPrepFrameSprites(kSellFrameSpriteObjOffset, kSellFrameSpritePalette);
  // The hand's sheet and colours (sprite banks 0 and 1), as the Items
  // screen's other children load them: its fade to black left them black.
  LoadMapSpriteGraphics();
  // The title band's blend darkens the backdrop on background 3.
  StartDefaultBackdrop();
  StartFaceNoAnim(0, UnitPortraitId(sell->unit), kSellFaceX, kSellFaceY, kSellFaceBits);
  RedrawSellTitle();
  DrawSellLabels(proc);
  RedrawSellItems(sell);
  RedrawSellGold();
  StartPrepGoldIndicator(proc, kSellGoldX, kSellGoldY, kSellGoldPalette);
  StartTextColorCycle(proc);
  StartMenuPointer(proc);
  MenuCursorSpritesStart(proc);
  ShowHelpHintIcon(kSellHintX, kSellHintY, kSellHintPalette, proc);
  // The weights of the face's mix; the title band's darkening keeps the
  // brightness the screen before left.
  SetBlendEffect(kBlendAlpha, kSellFaceWeight, kSellGroundWeight, gDisplayRegisterShadow.blendBrightness);
  InstallLineHook(&kSellScreenLineHook);
  RequestBgMapUpload(0xF);
}

void SellFadeIn(Proc*) { StartBrightnessFadeIn(16); }
void SellFadeOut(Proc*) { StartBrightnessFadeOut(16); }
int SellFadeInRunning(Proc*) { return IsBrightnessFadeInRunning() ? 1 : 0; }
int SellFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning() ? 1 : 0; }

void ClearSellPromptWords() {
  for (const int column : kSellPromptWordColumns)
    FillTileBlock(Bg0At(column, kSellPromptWordRow), kSellPromptWordTiles - 1, 1, 0);
  RequestOneBgMapUpload(0);
}

void SellScreenShowList(Proc* proc) {
  SellScreenProc* sell = SellOf(proc);
  ClearSellPromptWords();
  StartSellTicker(proc, 0);
  MenuCursorSpritesDisable(kSellSlotMarker);
  RedrawSellPrice(sell);
  PlaceMenuPointer(kSellHandX, kSellHandY + 16 * sell->slot, 0, 0);
}

void MoveSellCursor(Proc* proc) {
  SellScreenProc* sell = SellOf(proc);
  const int count = UnitItemCount(sell->unit);
  const int slot = StepListCursor(&kSellCursorDesc, sell->slot, count, gKeyState);
  if (slot == sell->slot) return;
  sell->slot = static_cast<uint8_t>(slot);
  PlayInterfaceSound(kSoundCursor);
  const int y = kSellHandY + 16 * slot;
  PlaceMenuPointer(kSellHandX, y, 0, 0);
  RedrawSellPrice(sell);
  if (sell->help == 1) PopUpItemHelpBox(kSellHandX, y, SlotItem(sell));
}

void SellScreenItemInput(Proc* proc) {
  SellScreenProc* sell = SellOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  const int y = kSellHandY + 16 * sell->slot;
  if (sell->help == 1) {
    if (pressed & (kKeyB | kKeyR)) {
      DismissHelpBox();
      sell->help = 0;
      return;
    }
  } else if (pressed & kKeyR) {
    if (SlotItem(sell) != 0) {
      PopUpItemHelpBox(kSellHandX, y, SlotItem(sell));
      sell->help = 1;
    }
  } else if (pressed & kKeyA) {
    if (!CanSell(SlotItem(sell))) {
      StartPrepNotice(kSellHandX, y, kSellRefusedNotice, proc);
      return;
    }
    PlayInterfaceSound(kSoundConfirm);
    ProcGotoLabel(proc, kSellLabelPrompt);
    ProcStopRoutine(proc);
    return;
  } else if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, kSellLabelLeave);
    ProcStopRoutine(proc);
    return;
  }
  MoveSellCursor(proc);
}

void SellScreenShowPrompt(Proc* proc) {
  SellScreenProc* sell = SellOf(proc);
  sell->choice = 1;
  MenuCursorSpritesSetPosition(kSellSlotMarker, kSellHandX, kSellHandY + 16 * sell->slot,
                               kSellSlotMarkerAlternate);
  // The prompt draws its own hand on the choice.
  HideMenuPointer();
  for (int choice = 0; choice < 2; ++choice) {
    TextLine* line = &gSellLines.words[choice];
    ClearTextLine(line);
    DrawTextAt(line, 0, 0, GetMessageText(kYesNoPromptWords[choice]));
    PutTextLineOnMap(line, Bg0At(kSellPromptWordColumns[choice], kSellPromptWordRow));
  }
  RequestOneBgMapUpload(0);
  StartSellTicker(proc, 1);
}

void SellItemAtCursor(Proc* proc) {
  SellScreenProc* sell = SellOf(proc);
  AddPartyGold(ShopSellOffer(SlotItem(sell)));
  sell->unit->items[sell->slot] = 0;
  CompactInventory(sell->unit);
  PlayInterfaceSound(kSoundSale);
  RedrawSellGold();
  const int count = UnitItemCount(sell->unit);
  RedrawSellItems(sell);
  if (count == 0) {
    // The sold item's offer would stay under the fade-out: the empty slot
    // shows no price.
    RedrawSellPrice(sell);
    ClearSellPromptWords();
    ProcGotoLabel(proc, kSellLabelLeave);
    return;
  }
  if (sell->slot >= count) sell->slot = static_cast<uint8_t>(count - 1);
  ProcGotoLabel(proc, kSellLabelList);
}

void SellScreenConfirmInput(Proc* proc) {
  SellScreenProc* sell = SellOf(proc);
  YesNoPrompt prompt{sell->choice};
  const YesNoResult result = YesNoPromptInput(&prompt, gKeyState->newPresses, gKeyState->repeated);
  sell->choice = prompt.choice;
  DrawYesNoPrompt(&kSellPromptDesc, &prompt);
  if (result == kYesNoPending) return;
  ProcStopRoutine(proc);
  if (result == kYesNoYes) {
    SellItemAtCursor(proc);
    return;
  }
  PlayInterfaceSound(kSoundCancel);
  ProcGotoLabel(proc, kSellLabelList);
}

void EndSellScreen(Proc*) {
  EndDefaultBackdrop();
  EndFaceSlot(0);
  InstallLineHook(nullptr);
  EndPrepGoldIndicator();
  FillBgMap(BgMapBuffer(0), 0);
  RequestOneBgMapUpload(0);
}

}  // namespace

constexpr LineHookTable kSellScreenLineHook = MakeSellLineHook();

const ProcCommand kSellScreenScript[] = {
    ProcCmdName("Sell Screen"),
    ProcCmdYield(),
    ProcCmdLabel(kSellLabelStart),
    ProcCmdCall(ResetSellScreenState),
    ProcCmdCall(SellScreenInit),
    ProcCmdCall(SellFadeIn),
    ProcCmdRepeatWhile(SellFadeInRunning),

    ProcCmdLabel(kSellLabelList),
    ProcCmdCall(SellScreenShowList),
    ProcCmdSetRoutine(SellScreenItemInput),

    ProcCmdLabel(kSellLabelPrompt),
    ProcCmdCall(SellScreenShowPrompt),
    ProcCmdSetRoutine(SellScreenConfirmInput),
    ProcCmdGoto(kSellLabelList),

    ProcCmdLabel(kSellLabelLeave),
    ProcCmdCall(SellFadeOut),
    ProcCmdRepeatWhile(SellFadeOutRunning),
    ProcCmdCall(EndSellScreen),
    ProcCmdEnd(),
};

Proc* StartSellScreen(MapUnit* unit, Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kSellScreenScript, parent);
  if (proc != nullptr) SellOf(proc)->unit = unit;
  return proc;
}

void DrawSellPrice(uint16_t* map, int item) {
  // Up to seven digits and the gold sign.
  std::memset(map - 6, 0, 8 * sizeof(uint16_t));
  std::memset(map + 32 - 6, 0, 8 * sizeof(uint16_t));
  if (item == 0) return;
  if (!CanSell(item)) {
    PutIcon(map - 1, kDashColor, kDashIcon);
    PutIcon(map, kDashColor, kDashIcon);
  } else {
    PrintNumber(map, kOfferColor, ShopSellOffer(item));
  }
  PutIcon(map + 1, kGoldIconColor, kSellGoldSign);
}
