#include "screens/bonus_items.h"

#include <cstring>

#include "data/save_menu_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/icons.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/chapter_title.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/convoy.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "screens/extras_menu.h"
#include "screens/menu_scroll_bar.h"
#include "screens/save_menu_drawing.h"
#include "screens/shop_helpers.h"

BonusListEntry gBonusList[kBonusRecordCount];
uint32_t gBonusListLength;
BonusRecipient gBonusRecipients[kBonusMaxRecipients];
uint8_t gBonusRecipientCount;

namespace {

constexpr int kClaimedText = 2162;
constexpr int kRecipientFullText = 2163;
constexpr int kConvoyNameText = 746;
constexpr int kNoticeSuffixText = 2149;
constexpr int kItemNoticeSound = 90;
constexpr int kGoldNoticeSound = 185;
constexpr int kBonusFullInventory = 5;

constexpr int kVisibleRows = 5;
constexpr int kRowPixels = 16;
constexpr int kListX = 40;
constexpr int kListY = 56;
// The list's rows on background 2, which stands 40 pixels right: a row's
// label from map column 12 (x 136), the scroll bar at x 200 beside them.
constexpr int kBonusListScrollX = 40;
constexpr int kBonusLabelColumn = 12;
constexpr int kBonusScrollBarX = 200;
constexpr int kBonusLabelRoom =
    kBonusScrollBarX - (kBonusListScrollX + 8 * kBonusLabelColumn) - kNameFigureGap;
constexpr int kTextPairs = 6;
constexpr int kNoticeMinFrames = 31;
constexpr int kNoticeDrop = 4;
constexpr int kNoticeMaxFrames = 121;

constexpr uint16_t kBonusWindowLayers = 0x3F;  // four backgrounds, sprites, blending
constexpr uint16_t kBonusWindowBg2 = 0x04;

constexpr int kLordCharacterA = 1;
constexpr int kLordCharacterB = 15;

// The block as read and the copy written back: 16 records and a checksum.
uint8_t gBonusBlock[kBonusRecordBytes + 2];
uint8_t gBonusWriteBack[kBonusRecordBytes + 2];

struct BonusTextPair {
  TextLine name;
  TextLine label;
};
BonusTextPair gBonusText[kTextPairs];
TextLine gRecipientLines[kBonusMaxRecipients];
TextLine gNoticeLine;

BonusClaimState* ScreenOf(Proc* proc) { return ProcUserArea<BonusClaimState>(proc); }

bool KindOneListed() {
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&gPlayState);
  return (bytes[0x2B] & 1) != 0;
}

bool IsRecordClaimed(int record) { return (GetSaveExtraWord() >> record & 1) != 0; }

MapUnit* RecipientUnit(int index) {
  const int id = gBonusRecipients[index].unitId;
  return id == 0 ? nullptr : UnitBySlot(id);
}

bool IsRecipientFull(int index) {
  const MapUnit* unit = RecipientUnit(index);
  return unit ? UnitItemCount(unit) >= kBonusFullInventory : CountConvoyItems() >= kConvoySize;
}

// ---- Rows ----

void DrawBonusRow(int row) {
  uint16_t* map = BgMapBuffer(2) + 2 * (row % 16) * kMapBufferWidth;
  for (int r = 0; r < 2; ++r) std::memset(map + r * kMapBufferWidth, 0, 21 * sizeof(uint16_t));
  const uint8_t* record = BonusRecordOf(row);
  if (row > 31 || record == nullptr || (record[0] & kBonusStatusMask) == kBonusStatusEmpty) {
    RequestOneBgMapUpload(2);
    return;
  }
  BonusTextPair& text = gBonusText[row % kTextPairs];
  const int color = BonusRowColor(row);
  const int item = record[2];
  ClearTextLine(&text.name);
  SetTextCursorAndColor(&text.name, 0, color);
  // The name has its line of 7 tiles up to the uses' first place (their last
  // is column 10): a name as wide as its line reads whole, its last letter's
  // blank column before the uses, as the row's layout leaves no more.
  DrawTextWithin(&text.name, ItemNameText(item), NameRoomBeforeNumber(10 - 2, ItemMaxUses(item)));
  PutTextLineOnMap(&text.name, map + 2);
  if (record[1] != kBonusKindNoRecipient) {
    PrintNumberOrDashes(map + 10, color == 0 ? 2 : color, ItemMaxUses(item));
  }
  DrawIcon(map, ItemIconId(item), 4 << 12);
  char label[kBonusLabelBytes + 1];
  CopyBonusLabel(record, label);
  ClearTextLine(&text.label);
  SetTextCursorAndColor(&text.label, 0, color == 0 ? 3 : color);
  // A label as long as its record allows would run under the scroll bar
  // right of the list: it ends on a whole letter clear of the bar.
  DrawTextWithin(&text.label, label, kBonusLabelRoom);
  PutTextLineOnMap(&text.label, map + kBonusLabelColumn);
  RequestOneBgMapUpload(2);
}

// The list rows (BG2) lie over the list window's inside (BG1), which is
// opaque, and show only inside window 1, over the list area. A window
// painted over the list (the recipients, the claim notice) takes window 0,
// which wins over window 1, around it: the rows give way to it there and
// stay in view around it, so the list the player chose from still reads.
void SetWindow1(int left, int top, int right, int bottom) {
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl |= kDisplayWindow1;
  shadow.windowH[1] = static_cast<uint16_t>(left << 8 | right);
  shadow.windowV[1] = static_cast<uint16_t>(top << 8 | bottom);
  shadow.windowIn = static_cast<uint16_t>((shadow.windowIn & 0xFF) | kBonusWindowLayers << 8);
  shadow.windowOut = kBonusWindowLayers & ~kBonusWindowBg2;
}

void WindowAroundList() {
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindow0);
  SetWindow1(0, kListY, 240, kListY + kVisibleRows * kRowPixels);
}

void WindowAroundPopup(int column, int row, int width, int height) {
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl |= kDisplayWindow0;
  shadow.windowH[0] = static_cast<uint16_t>(8 * column << 8 | 8 * (column + width));
  shadow.windowV[0] = static_cast<uint16_t>(8 * row << 8 | 8 * (row + height));
  shadow.windowIn =
      static_cast<uint16_t>((shadow.windowIn & 0xFF00) | (kBonusWindowLayers & ~kBonusWindowBg2));
}

void RedrawBonusWindowFrame() {
  FillBgMap(BgMapBuffer(1), 0);
  PaintMenuFrame(BgMapBuffer(1), 3, 6, 24, 12, 0, 0);
  RequestOneBgMapUpload(1);
}

void PlaceListPointer(const BonusClaimState* screen) {
  PlaceMenuPointer(kListX, kListY + kRowPixels * screen->row - screen->scroll, 0, 0);
}

void SetListScroll(const BonusClaimState* screen) {
  SetBgScroll(2, -kBonusListScrollX, (screen->scroll + 200) % 256);
  MenuScrollBarSetRange(8, screen->scroll, static_cast<int>(gBonusListLength), kVisibleRows);
}

// ---- The list ----

void BonusClaimListInput(Proc* proc) {
  BonusClaimState* screen = ScreenOf(proc);
  if (screen->scrollStep != 0) {
    screen->scroll = static_cast<uint16_t>(screen->scroll + 4 * screen->scrollStep);
    if (screen->scroll % kRowPixels == 0) screen->scrollStep = 0;
    SetListScroll(screen);
    return;
  }
  const uint16_t pressed = gKeyState->newPresses;
  if ((pressed & kKeyA) && screen->row < gBonusListLength) {
    const uint8_t* record = BonusRecordOf(screen->row);
    if (!gBonusList[screen->row].claimable) {
      ShowModalHelpBox(kListX, kListY + kRowPixels * screen->row - screen->scroll, kClaimedText, proc);
      return;
    }
    switch (record[1]) {
      case kBonusKindItem:
      case kBonusKindGatedItem:
        PlayInterfaceSound(kSoundConfirm);
        ProcGotoLabel(proc, 1);
        return;
      case kBonusKindNoRecipient:
        ClaimBonusWithoutRecipient(screen);
        DrawBonusRow(screen->row);
        ProcGotoLabel(proc, 2);
        return;
      default: return;
    }
  }
  if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, 100);
    return;
  }
  const uint16_t moves = gKeyState->repeated;
  const int step = moves & kKeyUp ? -1 : moves & kKeyDown ? 1 : 0;
  const int target = screen->row + step;
  if (step == 0 || target < 0 || target >= static_cast<int>(gBonusListLength)) return;
  screen->row = static_cast<uint8_t>(target);
  PlayInterfaceSound(kSoundCursor);
  const int top = kRowPixels * target;
  if (target != 0 && top == screen->scroll) {
    screen->scrollStep = -1;
    DrawBonusRow(target - 1);
  } else if (top == screen->scroll + 64 && target != static_cast<int>(gBonusListLength) - 1) {
    screen->scrollStep = 1;
    DrawBonusRow(target + 1);
  } else {
    PlaceListPointer(screen);
  }
}

// ---- Recipients ----

// A full recipient stands in the greyed map sprite palette.
constexpr int kGreyMapSpritePalette = 15;
constexpr int kRecipientSpritePriority = 0x800;

// Each recipient's figure in its 16 x 16 cell before its name, a larger one
// whole at half its size there: the rows stand a cell apart inside the
// window, and at its own size a tall figure would stand on the row above's
// (the first on the window's frame) and a wide one reach past the frame.
void DrawRecipientSprites(Proc*) {
  for (int i = 0; i + 1 < gBonusRecipientCount; ++i) {
    const MapUnit* unit = RecipientUnit(i);
    if (!unit) continue;
    if (IsRecipientFull(i)) {
      const int grey = (kGreyMapSpritePalette - FactionMapPaletteIndex(unit)) << 12;
      PutUnitCellFigureGrey(4, 96, 48 + 16 * i, kRecipientSpritePriority + grey, unit);
    } else {
      PutUnitCellFigure(4, 96, 48 + 16 * i, unit);
    }
  }
  UpdateMapSpriteAnimFrame();
}

const ProcCommand kRecipientSpriteScript[] = {
    ProcCmdName("BonusRecipients"),
    ProcCmdSetRoutine(DrawRecipientSprites),
    ProcCmdEnd(),
};

void OpenRecipientWindow(Proc* proc) {
  BonusClaimState* screen = ScreenOf(proc);
  screen->recipient = 0;
  PaintMenuFrame(BgMapBuffer(1), 11, 5, 14, 2 * screen->rowsInPicker + 2, 0, 0);
  WindowAroundPopup(11, 5, 14, 2 * screen->rowsInPicker + 2);
  RequestOneBgMapUpload(1);
  uint16_t* map = BgMapBuffer(0);
  for (int i = 0; i < gBonusRecipientCount; ++i) {
    const MapUnit* unit = RecipientUnit(i);
    const bool full = IsRecipientFull(i);
    gBonusRecipients[i].usable = full ? 0 : 1;
    TextLine* line = &gRecipientLines[i];
    ClearTextLine(line);
    SetTextCursorAndColor(line, 0, full ? 1 : 0);
    DrawTextString(line,
                   unit ? GetMessageText(unit->character->nameTextId) : GetMessageText(kConvoyNameText));
    uint16_t* at = map + (6 + 2 * i) * kMapBufferWidth + 14;
    PutTextLineOnMap(line, at);
    PrintNumber(at + 8, full ? 1 : 2, unit ? UnitItemCount(unit) : CountConvoyItems());
  }
  RequestOneBgMapUpload(0);
  screen->pickerDrawProc = ProcSpawn(kRecipientSpriteScript, proc);
  // The list's row stays marked while the pointer chooses a recipient.
  MenuCursorSpritesSetPosition(0, kListX, kListY + kRowPixels * screen->row - screen->scroll, 0);
  PlaceMenuPointer(92, 48, 0, 0);
}

void CloseRecipientWindow(Proc* proc) {
  BonusClaimState* screen = ScreenOf(proc);
  if (screen->pickerDrawProc && ProcIsLive(screen->pickerDrawProc)) ProcTerminate(screen->pickerDrawProc);
  screen->pickerDrawProc = nullptr;
  for (int i = 0; i < gBonusRecipientCount; ++i)
    ClearTextLineFromMap(&gRecipientLines[i], BgMapBuffer(0) + (6 + 2 * i) * kMapBufferWidth + 14);
  FillBgMap(BgMapBuffer(0), 0);
  RequestOneBgMapUpload(0);
  RedrawBonusWindowFrame();
  WindowAroundList();
  MenuCursorSpritesDisable(0);
  PlaceListPointer(screen);
}

void RecipientInput(Proc* proc) {
  BonusClaimState* screen = ScreenOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyA) {
    if (GiveBonusToRecipient(screen)) {
      DrawBonusRow(screen->row);
      ProcGotoLabel(proc, 2);
    } else {
      ShowModalHelpBox(92, 48 + 16 * screen->recipient, kRecipientFullText, proc);
    }
    return;
  }
  if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    CloseRecipientWindow(proc);
    ProcGotoLabel(proc, 0);
    return;
  }
  const uint16_t moves = gKeyState->repeated;
  const int step = moves & kKeyUp ? -1 : moves & kKeyDown ? 1 : 0;
  const int target = screen->recipient + step;
  if (step == 0 || target < 0 || target >= screen->rowsInPicker) return;
  screen->recipient = static_cast<uint8_t>(target);
  PlayInterfaceSound(kSoundCursor);
  PlaceMenuPointer(92, 48 + 16 * target, 0, 0);
}

// ---- The claim notice ----

void ShowBonusClaimNotice(Proc* proc) {
  BonusClaimState* screen = ScreenOf(proc);
  if (screen->pickerDrawProc) CloseRecipientWindow(proc);
  SaveGame(GetLastSaveSlot());
  PlaceListPointer(screen);
  const uint8_t* record = BonusRecordOf(screen->row);
  const int item = record ? record[2] : 0;
  ClearTextLine(&gNoticeLine);
  SetTextCursorAndColor(&gNoticeLine, 0, 0);
  DrawTextString(&gNoticeLine, ItemNameText(item));
  DrawTextString(&gNoticeLine, GetMessageText(kNoticeSuffixText));
  const int width = (TextCursorX(&gNoticeLine) + 7) / 8;
  const int column = 15 - (width + 4) / 2;
  PaintMenuFrame(BgMapBuffer(1), column, 10, width + 4, 3, 0, 0);
  // The notice, shown for a moment, stands alone in the list area: its
  // frame would cut the rows above and below it through their letters,
  // and its line would read on with the rows' columns beside it.
  WindowAroundPopup(0, kListY / 8, 30, kVisibleRows * kRowPixels / 8);
  RequestOneBgMapUpload(1);
  uint16_t* map = BgMapBuffer(0) + 10 * kMapBufferWidth;
  DrawIcon(map + column + 1, ItemIconId(item), 4 << 12);
  PutTextLineOnMap(&gNoticeLine, map + column + 3);
  RequestOneBgMapUpload(0);
  // The line and its icon stand 4 lower, in the middle of their frame.
  SetBgScroll(0, 0, -kNoticeDrop);
  screen->noticeTimer = 0;
  const int kind = record ? record[1] : static_cast<int>(kBonusKindItem);
  PlayInterfaceSound(kind == kBonusKindNoRecipient ? kGoldNoticeSound : kItemNoticeSound);
}

void BonusNoticeWait(Proc* proc) {
  BonusClaimState* screen = ScreenOf(proc);
  ++screen->noticeTimer;
  const bool keys = screen->noticeTimer >= kNoticeMinFrames && (gKeyState->newPresses & (kKeyA | kKeyB));
  if (keys || screen->noticeTimer >= kNoticeMaxFrames) ProcStopRoutine(proc);
}

void CloseBonusNotice(Proc*) {
  RedrawBonusWindowFrame();
  WindowAroundList();
  FillBgMap(BgMapBuffer(0), 0);
  SetBgScroll(0, 0, 0);
  RequestOneBgMapUpload(0);
}

// ---- Set-up and end ----

// Darkens the top of the backdrop and lowers the notice text a little.
void BonusClaimLineHook() {
  const int line = Reg16(kRegLineCounter);
  const int n = line + 1 >= 228 ? 0 : line + 1;
  if (n < 100 && n % 2 == 0) {
    Reg16(kRegBlendControl) = 0xC8;
    Reg16(kRegBlendBrightness) = static_cast<uint16_t>((1600 - 16 * n) / 4 / 25);
  }
  if (n >= 160) {
    Reg16(kRegBgOffset + 2) = static_cast<uint16_t>(GetBgScrollY(0));
  } else if (n >= 120) {
    Reg16(kRegBgOffset + 2) = 4;
  }
}

// The loaded game's title above the list: the title image 8 below the
// plate it stands on, coloured as the file menu colours a chosen slot's
// panel and shaped as its panels are.
constexpr int kHeaderPlateTile = 2752;
constexpr int kHeaderTitleTile = 2880;
constexpr int kHeaderFirstSpriteTile = static_cast<int>((kObjVramBase - kVramBase) / 32);
constexpr int kHeaderPalette = 8;  // the plate's; the title's is 9

void LoadBonusHeader() {
  LoadChapterTitlePlate(kHeaderPlateTile);
  LoadChapterTitleImage(kHeaderTitleTile, ChapterTitleIdForSave(&gPlayState));
  const int variant =
      SlotPanelPaletteVariant(gPlayState.flags, gPlayState.route, gPlayState.gameOptions, true);
  LoadChapterTitlePalette(variant + 1, 16 + kHeaderPalette);
  LoadChapterTitlePalette(variant, 16 + kHeaderPalette + 1);
}

void DrawBonusHeader(Proc*) {
  QueueSprite(4, 24, 8, SlotPanelPlateList(),
              kHeaderPalette << 12 | (kHeaderPlateTile - kHeaderFirstSpriteTile));
  QueueSprite(4, 24, 16, SlotPanelTitleList(),
              (kHeaderPalette + 1) << 12 | (kHeaderTitleTile - kHeaderFirstSpriteTile));
}

const ProcCommand kBonusHeaderScript[] = {
    ProcCmdName("BonusHeader"),
    ProcCmdSetRoutine(DrawBonusHeader),
    ProcCmdEnd(),
};

constexpr uint32_t kListWindowMap = kShopBackdropMap;
constexpr uint32_t kBonusBackdropVram = kVramBase + 0x8000;
constexpr uint32_t kBonusHelpVram = ObjTileAddress(0x180);
// After the map sprites' frames (tiles 128-383), the help box and the
// header's plate and title (tiles 704-895).
constexpr int kBonusScrollBarVram = 0x7000;
// The list window's colours are the file menu's window colours.
constexpr int kBonusWindowColors = 3;  // in kSaveMenuPalettes

void BonusClaimInit(Proc* proc) {
  BonusClaimState* screen = ScreenOf(proc);
  std::memset(screen, 0, sizeof *screen);
  screen->rowsInPicker = 2;
  ConfigureBackgrounds(nullptr);
  for (int bg = 0; bg < 4; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  // The rows over the list window's frame, the texts over both.
  SetBgPriority(0, 0);
  SetBgPriority(1, 2);
  SetBgPriority(2, 1);
  SetBgPriority(3, 3);
  LoadExtrasRomColors(kBackdropPalettesRom, 384, 64, "bonus backdrop colours");
  LoadExtrasRomColors(kSaveMenuPalettes[kBonusWindowColors].source, 448,
                      kSaveMenuPalettes[kBonusWindowColors].bytes, "bonus window colours");
  LoadExtrasRomTiles(kBackdropTilesRom, ConsoleAddress<void>(kBonusBackdropVram), 0x8000, "bonus backdrop");
  LoadExtrasRomBlock(kListWindowMap, BgMapBuffer(3), 0xC000, "bonus list window");
  ResetFontTiles();
  InitDefaultFont();
  LoadWindowSkinSecondary();
  ResetIconSlots();
  LoadIconPalettes(4);
  // The menu pointer's hand and the recipients' map sprites, in their
  // palettes.
  LoadMapSpriteGraphics();
  ApplyMapSpritePalettes();
  ResetMapSpriteCache();
  for (BonusTextPair& pair : gBonusText) {
    InitTextLine(&pair.name, 7);
    InitTextLine(&pair.label, 10);
  }
  for (TextLine& line : gRecipientLines) InitTextLine(&line, 6);
  InitTextLine(&gNoticeLine, 15);
  ProcSpawn(kBonusHeaderScript, proc);
  LoadBonusHeader();
  RedrawBonusWindowFrame();
  LoadBonusList();
  for (int row = 0; row < kTextPairs; ++row) DrawBonusRow(row);
  WindowAroundList();
  SetHBlankHookA(BonusClaimLineHook);
  SetBgScroll(2, -kBonusListScrollX, 200);
  StartMenuPointer(proc);
  PlaceListPointer(screen);
  StartTextColorCycle(proc);
  StartMenuScrollBarAt(proc, kBonusScrollBarX, 64, kBonusScrollBarVram, 3);
  MenuCursorSpritesStart(proc);
  SetListScroll(screen);
  BuildRecipientList(screen);
  LoadHelpBoxGfx(ConsoleAddress<void>(kBonusHelpVram), 5);
  RequestBgMapUpload(0xF);
}

void FadeIn(Proc*) { StartBrightnessFadeIn(8); }
void FadeOut(Proc*) { StartBrightnessFadeOut(8); }
int FadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }

void BonusClaimEnd(Proc* proc) {
  ClearHBlankHook();
  EndMenuPointer();
  EndMenuScrollBar();
  EndChildProcs(proc);
}

}  // namespace

const ProcCommand kBonusClaimScript[] = {
    ProcCmdName("BonusClaim"),
    ProcCmdYield(),
    ProcCmdCall(BonusClaimInit),
    ProcCmdCall(FadeIn),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(BonusClaimListInput),
    ProcCmdLabel(1),
    ProcCmdCall(OpenRecipientWindow),
    ProcCmdSetRoutine(RecipientInput),
    ProcCmdGoto(0),
    ProcCmdLabel(2),
    ProcCmdCall(ShowBonusClaimNotice),
    ProcCmdSetRoutine(BonusNoticeWait),
    ProcCmdCall(CloseBonusNotice),
    ProcCmdGoto(0),
    ProcCmdLabel(100),
    ProcCmdCall(FadeOut),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdCall(BonusClaimEnd),
    ProcCmdEnd(),
};

void StartBonusClaim(Proc* parent) { ProcSpawnBlocking(kBonusClaimScript, parent); }

bool LoadBonusList() {
  std::memset(gBonusList, 0, sizeof gBonusList);
  gBonusListLength = 0;
  std::memset(gBonusBlock, 0, sizeof gBonusBlock);
  if (!VerifySaveAuxRecord(gBonusBlock)) return false;
  std::memcpy(gBonusWriteBack, gBonusBlock, sizeof gBonusWriteBack);
  int length = 0;
  for (int k = 0; k < kBonusRecordCount; ++k) {
    const uint8_t* record = gBonusBlock + k * kBonusRecordSize;
    const int status = record[0] & kBonusStatusMask;
    if (status == kBonusStatusEmpty) continue;
    const int kind = record[1];
    // Kinds past the song bonuses are not the game's; they stay as they are.
    if (kind > kBonusKindSongB) continue;
    if (kind == kBonusKindGatedItem && !KindOneListed()) continue;
    if (kind <= kBonusKindNoRecipient) {
      gBonusList[length++] = {static_cast<uint8_t>(k), static_cast<uint8_t>(IsRecordClaimed(k) ? 0 : 1)};
    }
    if (status == kBonusStatusNew) {
      uint8_t& copy = gBonusWriteBack[k * kBonusRecordSize];
      copy = static_cast<uint8_t>((copy & ~kBonusStatusMask) | kBonusStatusSeen);
    }
  }
  gBonusListLength = static_cast<uint32_t>(length);
  WriteSaveAuxRecord(gBonusWriteBack);
  return length != 0;
}

const uint8_t* BonusRecordOf(int row) {
  if (row < 0 || row >= static_cast<int>(gBonusListLength)) return nullptr;
  return gBonusBlock + gBonusList[row].record * kBonusRecordSize;
}

void CopyBonusLabel(const uint8_t* record, char out[kBonusLabelBytes + 1]) {
  std::memcpy(out, record + 3, kBonusLabelBytes);
  out[kBonusLabelBytes] = 0;
}

int BonusRowColor(int row) {
  const uint8_t* record = BonusRecordOf(row);
  if (!record) return 0;
  if (!gBonusList[row].claimable) return 1;
  return (record[0] & kBonusStatusMask) == kBonusStatusNew ? 4 : 0;
}

void MarkBonusClaimed(int row) {
  if (row < 0 || row >= static_cast<int>(gBonusListLength)) return;
  SetSaveExtraWord(GetSaveExtraWord() | 1u << gBonusList[row].record);
  gBonusList[row].claimable = 0;
}

void BuildRecipientList(BonusClaimState* screen) {
  int count = 0;
  for (int id = 1; id < 64 && count < kBonusMaxRecipients - 1; ++id) {
    const MapUnit* unit = UnitInUse(id);
    if (unit == nullptr || (unit->state & (kUnitDead | kUnitGone)) != 0) continue;
    const int character = UnitCharacterNumber(unit);
    if (character != kLordCharacterA && character != kLordCharacterB) continue;
    gBonusRecipients[count++] = {static_cast<uint8_t>(id), 1};
    GetMapSpriteTile(UnitMapSpriteId(unit));
  }
  gBonusRecipients[count++] = {0, 1};
  gBonusRecipientCount = static_cast<uint8_t>(count);
  screen->rowsInPicker = static_cast<uint8_t>(count);
  SyncMapSpriteAnimFrame();
}

bool GiveBonusToRecipient(BonusClaimState* screen) {
  const uint8_t* record = BonusRecordOf(screen->row);
  if (record == nullptr || screen->recipient >= gBonusRecipientCount) return false;
  if (IsRecipientFull(screen->recipient)) return false;
  MarkBonusClaimed(screen->row);
  const int item = ItemWithFullUses(record[2]);
  if (MapUnit* unit = RecipientUnit(screen->recipient)) {
    GiveItemToUnit(unit, item);
  } else {
    AddToConvoy(static_cast<uint16_t>(item));
  }
  return true;
}

void ClaimBonusWithoutRecipient(BonusClaimState* screen) {
  const uint8_t* record = BonusRecordOf(screen->row);
  if (record == nullptr) return;
  if (record[2] == kBonusGoldItemSmall) AddPartyGold(3000);
  if (record[2] == kBonusGoldItemLarge) AddPartyGold(5000);
  MarkBonusClaimed(screen->row);
}
