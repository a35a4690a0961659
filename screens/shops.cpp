// The shop screen: the shopkeeper's script of lines and questions, the stock
// and sell lists, buying (to the unit or, with full hands, to the convoy) and
// selling.
#include "screens/shops.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/core/timed_procs.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/numbers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "mapplay/battle_map_main.h"
#include "mapplay/windows/side_windows.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/convoy.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/shop_helpers.h"

// Runs a shop as one process whose script alternates between keeper's lines and list input.
// OpenShop fills the ShopProc in the process's user area, the script builds the screen, and then
// each list routine runs every frame until it says a line or picks a label and stops itself; the
// next step reads the dialogue's answer. Steps that return 0 have started something the script
// must wait for, and those that return 1 let it run on. The visible list lives in the global
// gShopListState, which is set up again at each switch between stock and unit items, while the
// place in the stock is kept in the ShopProc.
static_assert(sizeof(ShopProc) <= kProcUserAreaSize, "the shop's state fits its process");

EWRAM_DATA ShopListState gShopListState;
// The cursor before the current frame's input, kept so that ShopListUpdate can tell a move from a
// standstill and play the sound once.
EWRAM_DATA int16_t gShopListPrevCursor;
// Global so that the text stays in place for as long as the dialogue box reads it.
EWRAM_DATA KeeperSpeech gShopSpeech;

namespace {

constexpr int kShopActionId = 23;
constexpr int kHalvingItemKind = 115;  // carried, it halves every price
constexpr int kConvoyCapacity = 100;
constexpr int kSoundPurchase = 185;
constexpr int kPurchaseSoundDelay = 8;

constexpr int kShopRowsShown = 5;
// One more than the rows shown: while the list glides, a sixth row is partly visible and needs a
// text line of its own.
constexpr int kShopRowLines = 6;
constexpr int kShopRowLineWidth = 20;
constexpr int kShopRowColumn = 7;
constexpr int kShopRowTiles = 22;       // icon, name, uses and price
constexpr int kShopPriceColumn = 17;    // right end of the price, from the row's start
constexpr int kShopSellDashX = 92;      // pixels into the name's text line
constexpr int kShopDashMessage = 1305;  // shown where an item cannot be sold
constexpr int kShopListX = 56;
constexpr int kShopListY = 72;
constexpr int kShopDisplayOffset = -72;
constexpr int kShopArrowX = 120;
constexpr int kShopArrowUpY = 64;
constexpr int kShopArrowDownY = 152;
// Palette bank 3 in the top four bits and tile 0x240 below, matching kMenuSpriteBank and
// kMenuSpriteTile; if either moves, this must follow.
constexpr int kShopArrowTile = 0x3240;

constexpr int kShopFaceX = 32;
constexpr int kShopFaceY = 8;
constexpr uint32_t kShopFaceBits = 3;

constexpr int kMenuSpriteTile = 0x240;  // object VRAM 0x06014800
constexpr int kMenuSpriteBank = 3;
constexpr int kShopFrameBase = 0x1000;
// Added to every map entry of the backdrop, it selects palette bank 14, the bank ShopSetup loads
// under kBackdropPalettesRomBank.
constexpr int kShopBackdropBase = 0xE000;
constexpr int kBackdropPalettesRomBank = 14;

// Jump targets inside kShopScript. The values only have to be distinct, as the script places the
// labels in its own order.
enum ShopLabel : uint16_t {
  kLabelChoose = 0,
  kLabelBuyPrompt = 1,
  kLabelBuyList = 2,
  kLabelBought = 3,
  kLabelSellPrompt = 4,
  kLabelSellList = 5,
  kLabelAnythingElse = 7,
  kLabelAfterSelling = 8,
  kLabelBuySelected = 9,
  kLabelSendToConvoy = 10,
  kLabelKeptAway = 11,
  kLabelLeave = 12,
  kLabelBrowse = 13,
};

EWRAM_DATA TextLine gShopRowLines[kShopRowLines];

ShopProc* ShopOf(Proc* proc) { return ProcUserArea<ShopProc>(proc); }

Proc* FindShop() { return ProcFindByScript(kShopScript); }

// True only when neither the preparations nor the world map is active. ShopEnterFade and
// ShopExitFade both ask it, so the answer has to be the same at both ends of a visit, or map
// animations would be locked and not unlocked.
bool OnBattleMap() {
  return (gMapScreenState.flags & kMapFlagPreparations) == 0 &&
         (GetWorldMapState().flags & kWorldMapActive) == 0;
}

bool UnitCarriesKind(const MapUnit* unit, int kind) {
  for (uint16_t item : unit->items) {
    // The low byte is the item's kind; the bits above are ignored, so a partly used item still
    // counts.
    if ((item & 0xFF) == kind) return true;
  }
  return false;
}

// The list's kinds, each made full; at most 20, and never past the ROM's end
// for a list that lies in the ROM.
void CopyStock(ShopProc* shop, const uint16_t* items) {
  // Zeroed first, so that a list shorter than kShopStockMax ends in a zero entry, which
  // ShopRecount takes as the end.
  std::memset(shop->stock, 0, sizeof shop->stock);
  const uint16_t* list = items ? items : kDefaultShopList;
  // The caller's list is read up to its zero or the stock's size; the built-in list is also
  // bounded by its own length and so needs no closing zero.
  const int limit = items ? kShopStockMax : static_cast<int>(std::size(kDefaultShopList));
  const auto address = reinterpret_cast<uintptr_t>(list);
  const bool inRom = address >= kRomBase && address < kRomBase + kRomRegionSize;
  for (int i = 0; i < limit; ++i) {
    // Checked before each two-byte read, because a ROM list without a closing zero would otherwise
    // be read past the ROM's end.
    if (inRom && !IsRomRange(static_cast<uint32_t>(address + 2 * static_cast<uintptr_t>(i)), 2)) break;
    if (list[i] == 0) break;
    shop->stock[i] = static_cast<uint16_t>(ItemWithFullUses(list[i]));
  }
}

// Both counts are cached copies, so this has to run after each change to the stock or the unit's
// items. The bound on the loop matters for a full stock of kShopStockMax entries, which has no
// zero after it. A shop without a unit counts 0 items.
void ShopRecount(ShopProc* shop) {
  int count = 0;
  while (count < kShopStockMax && shop->stock[count] != 0) ++count;
  shop->stockCount = static_cast<uint8_t>(count);
  shop->unitItemCount = static_cast<uint8_t>(shop->unit ? UnitItemCount(shop->unit) : 0);
}

int TypeOffset(const ShopProc* shop) { return kShopTypes[shop->shopType].messageOffset; }

int ShopFaceId(const ShopProc* shop) { return kShopTypes[shop->shopType].face; }

// --- Rows -------------------------------------------------------------------

uint16_t* RowMap(int row) { return BgMapBuffer(2) + ScrollGridTileRow(row) * 32 + kShopRowColumn; }

TextLine* RowLine(int row) { return &gShopRowLines[row % kShopRowLines]; }

// A price is kept whole, so a list may hold one of six or more digits
// where the entry's uses leave room for five. Then every row of the list
// stands its uses further left, a blank column before the widest price's
// first digit, so that the two never read as one number and the uses still
// stand in one column; the name ends before them.
int UsesColumnBefore(int widestPrice) {
  // PrintNumber's column is the last digit's. A widest price of 123456 starts at 17 - 5 = 12, so
  // the uses may stand no further right than column 10, with column 11 blank.
  const int priceFirstColumn = kShopPriceColumn - (CountDecimalDigits(widestPrice) - 1);
  return std::min(kItemEntryUsesColumn, priceFirstColumn - 2);
}

// Measures the whole stock and not only the five visible rows, so the uses column does not shift
// while the list scrolls.
int BuyListUsesColumn(const ShopProc* shop) {
  int widest = 0;
  for (int row = 0; row < shop->stockCount; ++row)
    widest = std::max(widest, ShopBuyPrice(shop, shop->stock[row]));
  return UsesColumnBefore(widest);
}

// Needs a unit; DrawShopSellRow checks for one first. Items that cannot be sold show dashes
// instead of a price and do not count towards the width.
int SellListUsesColumn(const ShopProc* shop) {
  int widest = 0;
  for (const uint16_t item : shop->unit->items) {
    if (item != 0 && IsItemSellable(item)) widest = std::max(widest, ShopSellOffer(item));
  }
  return UsesColumnBefore(widest);
}

void ClearRow(int row) {
  uint16_t* map = RowMap(row);
  for (int y = 0; y < 2; ++y) std::memset(map + 32 * y, 0, kShopRowTiles * sizeof(uint16_t));
}

// The rows' lines belong to the default font, but a row is drawn from the
// dialogue's choice callback and from the one-frame list procs while the
// keeper's box may be writing in the dialogue font: a row selects the
// default font for itself and gives the caller's back.
void DrawShopBuyRow(Proc* proc, int row) {
  ShopProc* shop = ShopOf(proc);
  // The grid and DrawShopBuyList may ask for rows past the end of a short stock. They are skipped
  // without being cleared, so whoever shortens or switches a list has to clear them.
  if (row < 0 || row >= shop->stockCount) return;
  GlyphFont* callerFont = SwapFont(nullptr);
  const int item = shop->stock[row];
  uint16_t* map = RowMap(row);
  // The map is reused as the list scrolls, so a shorter name or price would leave tiles of the row
  // drawn there before.
  ClearRow(row);
  ClearTextLine(RowLine(row));
  // Without a unit nobody's abilities can rule an item out, so browsing shows every item as
  // usable.
  const bool usable = shop->unit == nullptr || UnitMayUseItem(shop->unit, item);
  PrintItemEntryWithUsesAt(RowLine(row), item, usable, map, BuyListUsesColumn(shop));
  const int price = ShopBuyPrice(shop, item);
  // Colour 1 marks a price above the party's gold, 2 one it can pay; gold equal to the price is
  // enough, as in ShopBuyListInput.
  PrintNumber(map + kShopPriceColumn, GetPartyGold() < price ? 1 : 2, price);
  RequestOneBgMapUpload(2);
  SelectFont(callerFont);
}

void DrawShopSellRow(Proc* proc, int row) {
  ShopProc* shop = ShopOf(proc);
  if (shop->unit == nullptr || row < 0 || row >= kUnitItemSlots) return;
  const int item = shop->unit->items[row];
  // An empty slot returns before ClearRow, so a row whose item was sold vanishes only because
  // ShopSwitchToSellList clears all five rows first.
  if (item == 0) return;
  GlyphFont* callerFont = SwapFont(nullptr);
  uint16_t* map = RowMap(row);
  ClearRow(row);
  TextLine* line = RowLine(row);
  ClearTextLine(line);
  PrintItemEntryWithUsesAt(line, item, UnitMayUseItem(shop->unit, item), map, SellListUsesColumn(shop));
  if (IsItemSellable(item)) {
    PrintNumber(map + kShopPriceColumn, 2, ShopSellOffer(item));
  } else {
    // The dashes go into the same text line as the name, so the line is put on the map again, two
    // tiles in to leave the icon alone.
    DrawTextAt(line, kShopSellDashX, 2, GetMessageText(kShopDashMessage));
    PutTextLineOnMap(line, map + 2);
  }
  RequestOneBgMapUpload(2);
  SelectFont(callerFont);
}

void DrawShopBuyList(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  for (int row = shop->firstRow; row < shop->firstRow + kShopRowsShown; ++row) DrawShopBuyRow(proc, row);
}

void DrawShopSellList(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  if (shop->unit == nullptr) return;
  // Stops at the first empty slot, so the unit's items have to be packed from slot 0 for all of
  // them to show.
  for (int slot = 0; slot < kUnitItemSlots && shop->unit->items[slot] != 0; ++slot)
    DrawShopSellRow(proc, slot);
}

// --- The list state ---------------------------------------------------------

void ScrollGridDrawRow(Proc*, int row, int, int) {
  // The constant grid description cannot know which list is shown, so it calls here and the row
  // goes on to the drawing function that InitShopListState stored.
  if (gShopListState.rowCallback && gShopListState.user) gShopListState.rowCallback(gShopListState.user, row);
}

constexpr ScrollGridDesc kShopListDesc = {
    kShopRowsShown,
    1,
    kShopRowLines,
    1,
    {1, kCursorStopAtEnds, 0, kShopListX, kShopListY, 0, kGridRowHeight, nullptr},
    ScrollGridDrawRow,
    nullptr,
    nullptr,
};

// Switches the shared list to another source. The scroll starts exactly at the first row's resting
// place, so no glide plays on opening, and the previous cursor is set to the new one. The process
// is kept as the row callback's argument, so the list may only be updated while the shop is alive.
void InitShopListState(Proc* proc, int cursor, int firstRow, int count, void (*rowCallback)(Proc*, int)) {
  ShopListState& list = gShopListState;
  InitScrollGrid(&list.grid, cursor, firstRow * kGridRowHeight);
  list.count = static_cast<int16_t>(count);
  list.rowsShown = kShopRowsShown;
  list.rowHeight = kGridRowHeight;
  list.scrollStep = kGridStep;
  list.displayOffset = kShopDisplayOffset;
  list.rowCallback = rowCallback;
  list.user = proc;
  gShopListPrevCursor = static_cast<int16_t>(cursor);
}

bool IsShopListScrolling() {
  // At rest the scroll is the first row times the row height; any other value means a glide is
  // still under way.
  return gShopListState.grid.scroll != gShopListState.grid.firstRow * gShopListState.rowHeight;
}

// One frame of the list: the cursor (no wrap), the first row and the glide.
void ShopListUpdate() {
  ShopListState& list = gShopListState;
  // A list can have shrunk since its cursor was saved: after the fifth of five items is sold,
  // cursor 4 with a count of 4 becomes 3. An empty list gives 0. This comes before the previous
  // cursor is stored, so the correction makes no sound.
  if (list.grid.cursor > list.count - 1)
    list.grid.cursor = static_cast<int16_t>(list.count > 0 ? list.count - 1 : 0);
  gShopListPrevCursor = list.grid.cursor;
  UpdateScrollGrid(&kShopListDesc, &list.grid, list.user, list.count, gKeyState);
  if (list.grid.cursor != gShopListPrevCursor) PlayInterfaceSound(kSoundCursor);
}

// The stock resumes where it was left: its rows are drawn from its saved
// first row, not from the unit's list shown meanwhile.
void ShopSetBuyListState(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  shop->firstRow = shop->savedBuyFirstRow;
  InitShopListState(proc, shop->savedBuyCursor, shop->savedBuyFirstRow, shop->stockCount, DrawShopBuyRow);
}

// The unit's items fit in the five visible rows, so this list always begins at row 0 and needs no
// saved first row. A cursor beyond the new count is corrected by the next ShopListUpdate.
void ShopSetSellListState(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  InitShopListState(proc, shop->cursor, 0, shop->unitItemCount, DrawShopSellRow);
}

// --- List switches ------------------------------------------------------------

void ShowBuyListNextFrame(Proc*) {
  // Looked up afresh, since this runs in a process of its own a frame after the switch, when the
  // shop may already have ended.
  Proc* proc = FindShop();
  if (proc == nullptr) return;
  // The state comes before the drawing, because it restores shop->firstRow, from which
  // DrawShopBuyList takes its rows.
  ShopSetBuyListState(proc);
  DrawShopBuyList(proc);
}

void ShowSellListNextFrame(Proc*) {
  Proc* proc = FindShop();
  if (proc == nullptr) return;
  ShopSetSellListState(proc);
  DrawShopSellList(proc);
}

constexpr ProcCommand kShopShowBuyListScript[] = {
    ProcCmdYield(),
    ProcCmdCall(ShowBuyListNextFrame),
    ProcCmdEnd(),
};
constexpr ProcCommand kShopShowSellListScript[] = {
    ProcCmdYield(),
    ProcCmdCall(ShowSellListNextFrame),
    ProcCmdEnd(),
};

void SetListOffset(int scroll) { SetBgScroll(2, 0, scroll + kShopDisplayOffset); }

// Works over two frames. This one blanks the tile rows that the stock will use, moves the scroll
// there and requests the upload; the small process spawned at the end sets the list state and
// draws on the next. shownList changes at once, so a repeated call to ShopShowBuyList in between
// does nothing.
void ShopSwitchToBuyList(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  shop->shownList = kShopShowsStock;
  const int firstRow = shop->savedBuyFirstRow;
  for (int row = firstRow; row < firstRow + kShopRowsShown; ++row) ClearRow(row);
  SetListOffset(firstRow * kGridRowHeight);
  RequestOneBgMapUpload(2);
  ProcSpawn(kShopShowBuyListScript, 3);
}

void ShopSwitchToSellList(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  shop->shownList = kShopShowsUnitItems;
  // Clears all five rows, not just those with items, since the stock may have filled more rows
  // than the unit's items will.
  for (int row = 0; row < kShopRowsShown; ++row) ClearRow(row);
  SetListOffset(0);
  RequestOneBgMapUpload(2);
  ProcSpawn(kShopShowSellListScript, 3);
}

// --- The list arrows ------------------------------------------------------------

void DrawShopListArrows(Proc*) {
  const ShopListState& list = gShopListState;
  if (list.grid.firstRow != 0) DrawBlinkingScrollArrow(kShopArrowX, kShopArrowUpY, kShopArrowTile, true);
  // With seven items the lower arrow shows at first row 1 (1 + 5 < 7) and goes at 2, when the last
  // item is visible.
  if (list.grid.firstRow + kShopRowsShown < list.count) {
    DrawBlinkingScrollArrow(kShopArrowX, kShopArrowDownY, kShopArrowTile, false);
  }
}

constexpr ProcCommand kShopListArrowScript[] = {
    ProcCmdSetRoutine(DrawShopListArrows),
    ProcCmdEnd(),
};

// --- Speech -----------------------------------------------------------------------

void ShopSayId(Proc* proc, int messageId) { SayKeeperLine(&gShopSpeech, messageId, proc); }

// Says the line (base + the type's offset); the script waits for the box.
void ShopSay(Proc* proc, int base) { ShopSayId(proc, base + TypeOffset(ShopOf(proc))); }

// Returns 0 so that the script yields until the box opened by ShopSay has closed.
int ShopSayStep(int base, Proc* proc) {
  ShopSay(proc, base);
  return 0;
}

// --- Script steps --------------------------------------------------------------

constexpr ProcCommand kShopEnterFadeScript[] = {
    ProcCmdCall([](Proc*) { PauseLogicProcs(); }),
    ProcCmdYield(),
    ProcCmdCall([](Proc*) { FadeOutMusic(6); }),
    ProcCmdCall([](Proc* proc) { StartChildFadeToBlack(16, proc); }),
    ProcCmdYield(),
    ProcCmdCall([](Proc*) { LockMapAnimations(); }),
    ProcCmdEnd(),
};

// Returning 1 skips the wait where there is no battle map to fade out. Otherwise the child script
// blocks the shop until the screen is black, so ShopSetup never replaces the map's graphics in
// view.
int ShopEnterFade(Proc* proc) {
  if (!OnBattleMap()) return 1;
  ProcSpawnBlocking(kShopEnterFadeScript, proc);
  return 0;
}

constexpr ProcCommand kShopExitFadeScript[] = {
    ProcCmdCall([](Proc*) { ClearTalkAndFaces(); }),
    ProcCmdCall([](Proc*) { UnlockMapAnimations(); }),
    ProcCmdCall([](Proc*) { ReloadMapGraphics(); }),
    ProcCmdCall([](Proc*) { PlayPhaseMusic(); }),
    ProcCmdCall([](Proc* proc) { StartChildFadeFromBlack(16, proc); }),
    ProcCmdYield(),
    ProcCmdCall([](Proc*) { ResumeLogicProcs(); }),
    ProcCmdEnd(),
};

int ShopExitFade(Proc* proc) {
  if (!OnBattleMap()) {
    // The exit script clears the talk and the face itself; where it is not run, they have to be
    // cleared here.
    ClearTalkAndFaces();
    return 1;
  }
  ProcSpawnBlocking(kShopExitFadeScript, proc);
  return 0;
}

void HideMoveUnit(Proc* proc) { MoveUnitHide(ProcUserArea<MoveUnit>(proc)); }
void ShowMoveUnit(Proc* proc) { MoveUnitShow(ProcUserArea<MoveUnit>(proc)); }

// A tile block from the ROM, compressed or not, onto a background map.
void LoadShopTileBlock(uint32_t address, uint16_t* map, int base) {
  // A nonzero size means compressed data, which is unpacked into the shared work buffer before it
  // is copied to the map. Whatever that buffer held is lost. An address that fits neither case
  // leaves the map as it was.
  if (RomCompressedSizeAt(address) != 0) {
    uint8_t* work = SharedWorkBuffer();
    DecompressBounded(ConsoleAddress<const void>(address), work, kSharedWorkBufferSize);
    CopyTileBlockWithBase(map, work, base);
  } else if (const uint8_t* block = RomData(address, 2)) {
    CopyTileBlockWithBase(map, block, base);
  }
}

// Builds the whole screen, relying on the unit and stock that OpenShop has stored. ResetShopScreen
// has to precede the windows, the frame and the rows, because it turns the windows off and blanks
// the maps they are drawn on.
void ShopSetup(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  ChangeMusic(kShopTypes[shop->shopType].song, nullptr);
  ProcForEachWithScript(kMoveUnitScript, HideMoveUnit);
  ResetShopScreen();
  SetUpKeeperWindows(56, kKeeperAllLayers);
  // The rows lie over the list frame's opaque inside, the frame over the
  // keeper's face (priority 2, whose shoulders reach into the window's
  // corner) and the face over the backdrop; the dialogue and the gold on
  // background 0 over them all (before the rows at the same priority).
  SetBgPriority(0, 0);
  SetBgPriority(2, 0);
  SetBgPriority(1, 1);
  SetBgPriority(3, 3);
  SetupDialogueLines(0x200, 2, false);
  shop->cursor = 0;
  shop->firstRow = 0;
  shop->savedBuyCursor = 0;
  shop->savedBuyFirstRow = 0;
  shop->shownList = kShopShowsStock;
  shop->helpOpen = 0;
  LoadMenuSpriteGraphics(kMenuSpriteTile, kMenuSpriteBank);
  PutDialogueFace(ShopFaceId(shop), kShopFaceX, kShopFaceY, kShopFaceBits, kKeeperSpeaker);
  LoadShopTileBlock(kShopFrameMap, BgMapBuffer(1), kShopFrameBase);
  PaintWindowFrame(6, 8, 20, 12, 0);
  DrawGoldWindow(proc);
  // The lines have to be set up before DrawShopBuyList writes in them, and after ResetShopScreen
  // has started the default font afresh.
  for (TextLine& line : gShopRowLines) InitTextLine(&line, kShopRowLineWidth);
  DrawShopBuyList(proc);
  SetListOffset(0);
  // The backdrop is the scrolling backdrop's picture, 32 x 20 tiles: more
  // than one tile block, with room up to the end of the background memory.
  if (RomCompressedSizeAt(kBackdropTilesRom) != 0) {
    const int base = BgTileBaseOffset(3);
    DecompressBounded(ConsoleAddress<const void>(kBackdropTilesRom),
                      ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(base)),
                      static_cast<size_t>(kBgVramEnd - kVramBase - static_cast<uint32_t>(base)));
  }
  LoadShopTileBlock(kShopBackdropMap, BgMapBuffer(3), kShopBackdropBase);
  if (const void* palette = RomData(kBackdropPalettesRom, kPaletteBytes)) {
    LoadPaletteData(palette, kBackdropPalettesRomBank * kPaletteBytes, kPaletteBytes);
  }
  // One request for all four backgrounds, made after the last map is filled.
  RequestBgMapUpload(0xF);
}

// Paired with ShopResumeLogic at the script's end. The battle map's fade scripts hold a pause and
// a resume of their own, so pauses and resumes match on either path.
void ShopPauseLogic(Proc*) { PauseLogicProcs(); }

int ShopFadeIn(Proc* proc) {
  StartChildBankFadeFromBlackSpeed32(proc);
  return 0;
}

int ShopFadeOut(Proc* proc) {
  StartChildBankFadeToBlackSpeed32(proc);
  return 0;
}

// A shop without a unit jumps to browsing here, which keeps the selling steps, where the unit is
// used unchecked, out of its reach.
int ShopGreet(Proc* proc) {
  if (ShopOf(proc)->unit == nullptr) {
    ProcGotoLabel(proc, kLabelBrowse);
    return 1;
  }
  ShopSay(proc, kShopLineGreeting);
  return 0;
}

int ShopChooseBuyOrSell(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  switch (GetDialogueChoice()) {
    case 1: ProcGotoLabel(proc, kLabelBuyPrompt); return 1;
    case 2:
      if (shop->unitItemCount != 0) {
        ProcGotoLabel(proc, kLabelSellPrompt);
        return 1;
      }
      ShopSay(proc, kShopLineNothingToSell);
      // The jump is set while the line is still open: the 0 returned makes the script wait for the
      // box and then go on at the new label. The other steps that speak and jump work the same
      // way.
      ProcGotoLabel(proc, kLabelAnythingElse);
      return 0;
    // Any answer but 1 or 2 leaves the shop, a cancelled question included.
    default: ProcGotoLabel(proc, kLabelLeave); return 1;
  }
}

// Resets only the working cursor. The place in the stock is in savedBuyCursor, so the buy list
// still reopens where it was left.
void ShopResetCursor(Proc* proc) { ShopOf(proc)->cursor = 0; }

// Gives 0 for a cursor outside the list shown, so callers need no range check before using it for
// the help box.
int ShopCurrentItem(const ShopProc* shop) {
  const int cursor = gShopListState.grid.cursor;
  if (shop->shownList == kShopShowsStock) return cursor < shop->stockCount ? shop->stock[cursor] : 0;
  return shop->unit && cursor < kUnitItemSlots ? shop->unit->items[cursor] : 0;
}

void PlayShopSound(int id) { PlayInterfaceSound(id); }

void PlayPurchaseSound(int32_t) { PlayInterfaceSound(kSoundPurchase); }

void ShopPurchaseSound() {
  if (!SoundEffectsOff()) StartDelayedCall(PlayPurchaseSound, 0, kPurchaseSoundDelay);
}

void ShopPayForItem(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  ShopPurchaseSound();
  gActionData.actionId = kShopActionId;
  // Uses savedBuyCursor because ShopListFrame updates it only while the stock is shown, whereas
  // shop->cursor also follows the unit's list and is reset between questions.
  SetPartyGold(GetPartyGold() - ShopBuyPrice(shop, shop->stock[shop->savedBuyCursor]));
  ShopRecount(shop);
  // All visible rows are redrawn, because less gold can change their colours: with 1000 gold, a
  // purchase at 600 turns a price of 500 from colour 2 to 1.
  DrawShopBuyList(proc);
  DrawGoldWindowAmount(BgMapBuffer(0) + kGoldAmountRow * 32 + kGoldAmountColumn);
}

// The shared frame of the three list inputs: true when the list may take A,
// B and R this frame.
bool ShopListFrame(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  const int before = gShopListState.grid.cursor;
  // The grid moves first; its cursor and first row are then copied to the ShopProc, so the hand,
  // the help box and the callers all work with this frame's position.
  ShopListUpdate();
  const ShopListState& list = gShopListState;
  SetBgScroll(2, 0, list.grid.scroll + list.displayOffset);
  shop->cursor = static_cast<uint8_t>(list.grid.cursor);
  shop->firstRow = static_cast<uint8_t>(list.grid.firstRow);
  // Only the stock's position is saved. The unit's list shares cursor and firstRow and would
  // otherwise overwrite the place to return to.
  if (shop->shownList == kShopShowsStock) {
    shop->savedBuyCursor = shop->cursor;
    shop->savedBuyFirstRow = shop->firstRow;
  }
  // The hand's line depends on the cursor's distance from the first visible row: cursor 6 with
  // first row 3 puts it three rows below kShopListY.
  const int handY = kShopListY + kGridRowHeight * (shop->cursor - shop->firstRow);
  DrawPointingHand(kShopListX, handY);
  // With the help box open, moving the cursor opens it again for the new item, so the text keeps
  // up with the hand.
  if (shop->helpOpen && list.grid.cursor != before)
    PopUpItemHelpBox(kShopListX, handY, ShopCurrentItem(shop));
  // Buttons are ignored during a glide, when the rows are not yet where the hand points.
  if (IsShopListScrolling()) return false;
  const uint16_t pressed = gKeyState->newPresses;
  // While help is open, B or R closes it and the press goes no further, so the B that closes the
  // box does not also leave the list. A does nothing until then.
  if (shop->helpOpen) {
    if (pressed & (kKeyB | kKeyR)) {
      DismissHelpBox();
      shop->helpOpen = 0;
    }
    return false;
  }
  // An empty list has nothing to choose or explain.
  if (list.count == 0) {
    if (pressed & kKeyB) return true;
    return false;
  }
  if (pressed & kKeyR) {
    PopUpItemHelpBox(kShopListX, handY, ShopCurrentItem(shop));
    shop->helpOpen = 1;
    return false;
  }
  return true;
}

// A says a line and B picks a label, and both stop the routine, or it would run again behind the
// keeper's box. If the item can be paid for, no label is chosen: the script falls through to
// ShopConfirmBuyAnswer once the price question is answered.
void ShopBuyListInput(Proc* proc) {
  if (!ShopListFrame(proc)) return;
  ShopProc* shop = ShopOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  if ((pressed & kKeyA) && gShopListState.count != 0) {
    const int price = ShopBuyPrice(shop, shop->stock[shop->cursor]);
    if (GetPartyGold() < price) {
      ShopSay(proc, kShopLineTooExpensive);
      ProcGotoLabel(proc, kLabelBuyPrompt);
    } else {
      // The number is set before the line is said, so that the price is ready when the text asks
      // for it.
      SetDialogueNumberArg(price);
      ShopSay(proc, kShopLinePriceQuestion);
    }
    ProcStopRoutine(proc);
  } else if (pressed & kKeyB) {
    PlayShopSound(kSoundCancel);
    ProcGotoLabel(proc, kLabelAnythingElse);
    ProcStopRoutine(proc);
  }
}

void ShopSellListInput(Proc* proc) {
  if (!ShopListFrame(proc)) return;
  ShopProc* shop = ShopOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  if ((pressed & kKeyA) && gShopListState.count != 0) {
    // Reached only with a unit, since ShopGreet sends the others to browsing, and with a cursor
    // that ShopListUpdate has kept below the item count.
    const int item = shop->unit->items[shop->cursor];
    if (!IsItemSellable(item)) {
      ShopSay(proc, kShopLineCannotSell);
      ProcGotoLabel(proc, kLabelSellPrompt);
    } else {
      SetDialogueNumberArg(ShopSellOffer(item));
      ShopSay(proc, kShopLinePriceQuestion);
    }
    ProcStopRoutine(proc);
  } else if (pressed & kKeyB) {
    PlayShopSound(kSoundCancel);
    ProcGotoLabel(proc, kLabelAfterSelling);
    ProcStopRoutine(proc);
  }
}

void ShopBrowseListInput(Proc* proc) {
  if (!ShopListFrame(proc)) return;
  // Nothing can be bought without a unit, so A leaves just as B does. For an empty stock
  // ShopListFrame lets only B through.
  if (gKeyState->newPresses & (kKeyA | kKeyB)) {
    PlayShopSound(kSoundCancel);
    ProcGotoLabel(proc, kLabelLeave);
    ProcStopRoutine(proc);
  }
}

void ShopConfirmBuyAnswer(Proc* proc) {
  // A yes needs no jump: the script's next command goes on to kLabelBuySelected. The convoy
  // question is answered the same way, with a yes running on to the capacity check.
  if (GetDialogueChoice() != 1) ProcGotoLabel(proc, kLabelBuyPrompt);
}

// A free slot takes the item at once and skips the convoy steps by jumping to kLabelBought. With
// full hands the script either falls through to the convoy question or, where the convoy is out of
// reach, jumps to kLabelKeptAway after the line. No gold is taken in those two cases.
int ShopBuySelected(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  if (shop->unitItemCount < kUnitItemSlots) {
    GiveItemToUnit(shop->unit, shop->stock[shop->savedBuyCursor]);
    ShopPayForItem(proc);
    ProcGotoLabel(proc, kLabelBought);
    return 1;
  }
  if (CanAccessConvoy()) {
    ShopSay(proc, kShopLineSendToConvoy);
  } else {
    ShopSay(proc, kShopLineHandsFull);
    ProcGotoLabel(proc, kLabelKeptAway);
  }
  return 0;
}

void ShopConvoyAnswer(Proc* proc) {
  if (GetDialogueChoice() != 1) ProcGotoLabel(proc, kLabelKeptAway);
}

int ShopConvoyFullCheck(Proc* proc) {
  // Checked before anything is added or paid for, so a full convoy costs no gold. At 99 items the
  // purchase still goes through and fills it.
  if (CountConvoyItems() >= kConvoyCapacity) {
    ShopSay(proc, kShopLineConvoyFull);
    ProcGotoLabel(proc, kLabelAnythingElse);
    return 0;
  }
  ProcGotoLabel(proc, kLabelSendToConvoy);
  return 1;
}

void ShopSendToConvoy(Proc* proc) {
  ShopProc* shop = ShopOf(proc);
  AddToConvoy(shop->stock[shop->savedBuyCursor]);
  ShopPayForItem(proc);
}

int ShopSayKeptAway(Proc* proc) {
  // Both ways of ending a purchase with full hands arrive here: a refused offer, when the convoy
  // can be reached, and no convoy at all. The line is chosen by asking again.
  ShopSay(proc, CanAccessConvoy() ? kShopLineKeptAway : kShopLineNoConvoy);
  return 0;
}

void ShopSellSelected(Proc* proc) {
  if (GetDialogueChoice() != 1) {
    ProcGotoLabel(proc, kLabelSellPrompt);
    return;
  }
  ShopProc* shop = ShopOf(proc);
  ShopPurchaseSound();
  gActionData.actionId = kShopActionId;
  // The offer is read from the slot before TakeItemFromSlot empties it; in the other order it
  // would be worked out for another item or for none.
  SetPartyGold(GetPartyGold() + ShopSellOffer(shop->unit->items[shop->cursor]));
  TakeItemFromSlot(shop->unit, shop->cursor);
  // The recount comes before the list switch, whose delayed step takes the list's length from
  // unitItemCount.
  ShopRecount(shop);
  ShopSwitchToSellList(proc);
  DrawGoldWindowAmount(BgMapBuffer(0) + kGoldAmountRow * 32 + kGoldAmountColumn);
  // After the last item the script skips the line for a sale and the empty list, and asks what
  // else is wanted. Otherwise it sleeps two frames, which lets the delayed redraw finish before
  // the keeper speaks.
  if (shop->unitItemCount == 0) ProcGotoLabel(proc, kLabelAnythingElse);
}

int ShopSayFarewell(Proc* proc) {
  ShopSay(proc, ShopOf(proc)->unit ? kShopLineFarewell : kShopLineBrowseFarewell);
  return 0;
}

void ShopMusicFadeOut(Proc*) { FadeOutMusic(2); }

// Undoes what ShopSetup did outside the shop's own process: it ends the label and shows the moving
// units again. It runs after the fade, so neither change is seen.
void ShopLeaveCleanup(Proc*) {
  EndGoldWindow();
  ProcForEachWithScript(kMoveUnitScript, ShowMoveUnit);
}

void ShopResumeLogic(Proc*) { ResumeLogicProcs(); }

}  // namespace

// Each say step waits for its box; a routine that says a line stops itself
// after choosing where the script goes on.
const ProcCommand kShopScript[] = {
    ProcCmdCallOrYield(ShopEnterFade),
    ProcCmdYield(),
    ProcCmdCall(ShopPauseLogic),
    ProcCmdCall(ShopSetup),
    ProcCmdCall(ShopSetBuyListState),
    ProcCmdStartChild(kShopListArrowScript),
    ProcCmdCallOrYield(ShopFadeIn),
    ProcCmdYield(),
    ProcCmdCallOrYield(ShopGreet),

    ProcCmdLabel(kLabelChoose),
    ProcCmdYield(),
    ProcCmdCallOrYield(ShopChooseBuyOrSell),

    ProcCmdLabel(kLabelBuyPrompt),
    ProcCmdCallArgOrYield(ShopSayStep, kShopLineWhatToBuy),
    ProcCmdLabel(kLabelBuyList),
    ProcCmdCall(ShopSetBuyListState),
    ProcCmdYield(),
    ProcCmdSetRoutine(ShopBuyListInput),
    ProcCmdCall(ShopConfirmBuyAnswer),
    ProcCmdGoto(kLabelBuySelected),

    ProcCmdLabel(kLabelBought),
    ProcCmdCallArgOrYield(ShopSayStep, kShopLineBought),
    ProcCmdGoto(kLabelBuyList),

    ProcCmdLabel(kLabelSellPrompt),
    ProcCmdCallArgOrYield(ShopSayStep, kShopLineWhatToSell),
    ProcCmdLabel(kLabelSellList),
    ProcCmdCall(ShopSetSellListState),
    ProcCmdYield(),
    ProcCmdSetRoutine(ShopSellListInput),
    ProcCmdCall(ShopSellSelected),
    ProcCmdSleep(2),
    ProcCmdCallArgOrYield(ShopSayStep, kShopLineSold),
    ProcCmdGoto(kLabelSellList),

    ProcCmdLabel(kLabelAnythingElse),
    ProcCmdSleep(2),
    ProcCmdCall(ShopResetCursor),
    ProcCmdCallArgOrYield(ShopSayStep, kShopLineAnythingElse),
    ProcCmdGoto(kLabelChoose),

    ProcCmdLabel(kLabelAfterSelling),
    ProcCmdYield(),
    ProcCmdCallArgOrYield(ShopSayStep, kShopLineAfterSelling),
    ProcCmdGoto(kLabelChoose),

    ProcCmdLabel(kLabelBuySelected),
    ProcCmdCallOrYield(ShopBuySelected),
    ProcCmdCall(ShopConvoyAnswer),
    ProcCmdCallOrYield(ShopConvoyFullCheck),

    ProcCmdLabel(kLabelSendToConvoy),
    ProcCmdCall(ShopSendToConvoy),
    ProcCmdCallArgOrYield(ShopSayStep, kShopLineSentToConvoy),
    ProcCmdGoto(kLabelBought),

    ProcCmdLabel(kLabelKeptAway),
    ProcCmdCallOrYield(ShopSayKeptAway),
    ProcCmdGoto(kLabelAnythingElse),

    ProcCmdLabel(kLabelBrowse),
    ProcCmdCallArgOrYield(ShopSayStep, kShopLineBrowseGreeting),
    ProcCmdSetRoutine(ShopBrowseListInput),

    ProcCmdLabel(kLabelLeave),
    ProcCmdCallOrYield(ShopSayFarewell),
    ProcCmdYield(),
    ProcCmdCall(ShopMusicFadeOut),
    ProcCmdCallOrYield(ShopFadeOut),
    ProcCmdYield(),
    ProcCmdCall(ShopLeaveCleanup),
    ProcCmdEndAllOfScript(kShopListArrowScript),
    ProcCmdCallOrYield(ShopExitFade),
    ProcCmdYield(),
    ProcCmdCall(ShopResumeLogic),
    ProcCmdEnd(),
};

// The one source for the price shown, compared and paid. A worth of 1000 becomes 1500 during
// preparations, and 750 if the unit also carries the halving item. Each step rounds down: 25
// becomes 37, then 18.
int ShopBuyPrice(const ShopProc* shop, int item) {
  int price = ItemSaleWorth(item);
  if (gMapScreenState.flags & kMapFlagPreparations) price += price / 2;
  if (shop->unit != nullptr && UnitCarriesKind(shop->unit, kHalvingItemKind)) price /= 2;
  return price;
}

bool IsItemSellable(int item) {
  // An item without the attribute is still refused when its offer rounds down to nothing, so
  // nothing can be given away for 0 gold.
  return (ItemAttributes(item) & kItemUnsellable) == 0 && ShopSellOffer(item) != 0;
}

// The fields are filled in after the spawn, because they live in the new process. The type is
// limited to a known one since it indexes kShopTypes unchecked later, and the recount comes last
// because it needs both the unit and the copied stock. Returns null if no process could be
// started, and then no shop opens.
Proc* OpenShop(MapUnit* unit, const uint16_t* items, int shopType, Proc* parent) {
  EndMapSideWindows();
  Proc* proc = ProcSpawnBlockingOrTree3(kShopScript, parent);
  if (proc == nullptr) return nullptr;
  ShopProc* shop = ShopOf(proc);
  *shop = {};
  shop->shopType = static_cast<uint8_t>(shopType >= 0 && shopType < kShopTypeCount ? shopType : kShopArmory);
  shop->unit = unit;
  CopyStock(shop, items);
  ShopRecount(shop);
  return proc;
}

void OpenArmoryShop(MapUnit* unit, const uint16_t* items) { OpenShop(unit, items, kShopArmory, nullptr); }
void OpenVendorShop(MapUnit* unit, const uint16_t* items) { OpenShop(unit, items, kShopVendor, nullptr); }
void OpenSecretShop(MapUnit* unit, const uint16_t* items) { OpenShop(unit, items, kShopSecret, nullptr); }

Proc* OpenArmoryShopBlocking(MapUnit* unit, const uint16_t* items, Proc* parent) {
  return OpenShop(unit, items, kShopArmory, parent);
}
Proc* OpenVendorShopBlocking(MapUnit* unit, const uint16_t* items, Proc* parent) {
  return OpenShop(unit, items, kShopVendor, parent);
}
Proc* OpenSecretShopBlocking(MapUnit* unit, const uint16_t* items, Proc* parent) {
  return OpenShop(unit, items, kShopSecret, parent);
}
void OpenArmoryShopUnused(MapUnit* unit, const uint16_t* items) {
  OpenShop(unit, items, kShopArmory, nullptr);
}
// Null items make CopyStock use kDefaultShopList.
void OpenShopNoParent(MapUnit* unit, Proc* parent) { OpenShop(unit, nullptr, kShopArmory, parent); }

void ShopShowBuyList() {
  Proc* proc = FindShop();
  // Does nothing when no shop is open or the stock is already shown, so it can be called
  // repeatedly without blanking and redrawing the list each time.
  if (proc != nullptr && ShopOf(proc)->shownList != kShopShowsStock) ShopSwitchToBuyList(proc);
}

void ShopShowSellList() {
  Proc* proc = FindShop();
  // The same guard for the other direction; a unit without items gets an empty list.
  if (proc != nullptr && ShopOf(proc)->shownList == kShopShowsStock) ShopSwitchToSellList(proc);
}
