#include "screens/support_viewer.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/event_interpreter.h"
#include "events/event_quotes.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "events/text/speech_bubble.h"
#include "flow/chapter_start.h"
#include "flow/screen_display.h"
#include "link/arena_frame.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/save_memory.h"
#include "rules/supports.h"
#include "rules/unit_table.h"
#include "screens/menu_scroll_bar.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"

SupportListEntry gSupportList[kSupportListCapacity];
int gSupportListCount;

namespace {

constexpr uint32_t kViewerNotListed = kUnitDead | kUnitGone;
constexpr int kViewerMostGameLevels = 5;  // the most support levels a unit holds
constexpr int kViewerRowColors[] = {1, 0, 4};
static_assert(std::size(kViewerRowColors) == 3);

// Sounds and songs.
constexpr int kViewerSoundListStep = 101;
constexpr int kViewerSoundPageTurn = 200;
constexpr int kViewerMenuSong = 9;
constexpr int kViewerGameLeaveSong = 52;
constexpr int kViewerSaveLeaveSong = 67;
constexpr int kViewerHalfVolume = 128;

// Texts.
constexpr int kViewerSaveListTitleMessage = 588;
constexpr int kViewerCompletionTitleMessage = 1423;
constexpr int kViewerCompletionLabelMessage = 1420;
constexpr int kViewerCompletionPercentMessage = 1424;
constexpr int kViewerPairHeaderMessage = 1421;
constexpr int kViewerRemainingMessage = 1422;
constexpr int kViewerNoPartnerGlyph = 20;
constexpr int kViewerLevelGlyphs[] = {27, 26, 25};  // levels 1, 2, 3

// Graphics in the ROM.
constexpr uint32_t kViewerListMap = 0x08AE94A0;
constexpr int kViewerListMapBase = 4608;
constexpr uint32_t kViewerPairMap = 0x08AE953C;
constexpr int kViewerPairMapBase = 4096;                 // bank 1, the secondary skin's colours
constexpr int kViewerIconBank = 14;                      // icon palettes in banks 14 and 15
constexpr uint32_t kViewerListSpriteTable = 0x08ADE154;  // per language
constexpr uint32_t kViewerListSpriteVram = 0x06013800;
constexpr uint32_t kViewerListSpritePalette = kPrepLabelSpritePalette;   // OBJ palette 2
constexpr uint32_t kViewerTitleSpriteTable = kArenaWindowGraphicsTable;  // per language
constexpr uint32_t kViewerTitleSpriteVram = kObjVramBase + 0x7800;
constexpr uint32_t kViewerTitleSpritePalette = kArenaWindowPalette;
constexpr uint32_t kViewerPairSpritePalette = kInterfaceSpritePalette;  // OBJ palette 2
constexpr uint32_t kViewerHeaderFontPalette = kFontPaletteRom;          // OBJ palette 14
constexpr int kViewerHeaderFontBank = 14;
// The header line's glyph columns take the two tile rows just below the
// title sprite's: both rows of a full-width line lie inside sprite memory.
constexpr uint32_t kViewerHeaderFontVram = kViewerTitleSpriteVram - 2 * kSpriteTileRowBytes;

// List layout.
constexpr int kViewerRowPixels = 16;
constexpr int kViewerListTop = 36;
constexpr int kViewerSpriteX = 24;
constexpr int kViewerColumnPixels = 64;
constexpr int kViewerSlowScroll = 4;
constexpr int kViewerFastScroll = 8;
constexpr int kViewerTextRows = 7;
constexpr int kViewerRingRows = 16;
constexpr int kViewerScrollBarX = 216;
constexpr int kViewerScrollBarY = 45;
constexpr int kViewerScrollBarVram = 0x5800;
constexpr int kViewerScrollBarPalette = 3;
// The bar's track in tiles, as in the other six-row lists: it ends, with its
// cap and down arrow, beside the list's last row.
constexpr int kViewerScrollBarTiles = 10;
constexpr int kViewerNameColumns = 6;
// The listed characters' map sprites are drawn in the colours of the
// player's army (the first of the map sprites' palettes): the list is of
// the player's characters in either mode.
constexpr int kViewerListClassPalette = 12;
// A name's place is ours: right of its class's map sprite (16 pixels from
// x 24 of its column), up to the next column's sprite.
constexpr int kViewerNameFirstColumn = (kViewerSpriteX + 16) / 8;
// A design choice: the hand pointing at a character stands 10 pixels into
// its figure's cell, over the figure's left part, as in the other lists of
// figures. A 64-pixel column does not hold the hand before the figure, the
// figure and a whole name: pointing from before the figure, the hand's box
// (kPointingHandReach pixels before its place) lay on the end of the name
// before it. From here its box begins the name-figure gap before the
// figure, where the name before it ends, and its tip ends, as it wobbles,
// where the name it points at begins: every name keeps its line wherever
// the hand is.
constexpr int kViewerHandX = kViewerSpriteX + 10;
static_assert(kViewerHandX - kPointingHandReach >= kViewerSpriteX - kNameFigureGap &&
                  kViewerHandX + kPointingHandClearance <= 8 * kViewerNameFirstColumn,
              "the hand stands between the name before its figure and the name after it");
// A name ends on a whole letter a gap clear of what stands after it: the
// next column's map sprite or, in the last column, the scroll bar, which
// stands as far right: a longer name is cut before the glyph that would
// pass its room, so that no letter stands half under them.
constexpr int kViewerNameRoom = kViewerColumnPixels - 16 - kNameFigureGap;
static_assert(kViewerScrollBarX -
                      (kViewerColumnPixels * (kSupportListColumns - 1) + 8 * kViewerNameFirstColumn) -
                      kNameFigureGap ==
                  kViewerNameRoom,
              "the last column's name ends as far from the scroll bar as the others from their sprites");

// Pair view layout.
constexpr int kViewerPairHandY = 24;
constexpr int kViewerPartnerSpriteX = 112;
constexpr int kViewerPartnerSpriteY = 22;
// A partner's row from tile column 16, right of its class's map sprite:
// the name in five columns, the affinity icon in the next two, then the
// level marks and the hand in what is left, from column 23.
constexpr int kViewerPartnerFirstColumn = 16;
constexpr int kViewerPartnerNameColumns = 5;
constexpr int kViewerPartnerIconColumns = 2;
constexpr int kViewerMarksFirstColumn =
    kViewerPartnerFirstColumn + kViewerPartnerNameColumns + kViewerPartnerIconColumns;
// The hand points at the level it chooses from the left, stepping 8 pixels
// a level. Its box (16 pixels, 4 more while it wobbles right, 1 more where
// a glide from the left comes to rest) is wider than the marks' 8-pixel
// pitch, and the row has no room to space the three marks that far apart
// after the name and the icon. So the chosen row's marks part round the
// hand: those below the chosen level stand left of it, from the hand's
// place after the icon, the chosen one and those above right of it, the
// chosen one just past its tip. The other rows, and every row while no
// hand is shown, keep the marks where the hand's first place leaves them.
constexpr int kViewerPairHandX = 8 * kViewerMarksFirstColumn + kPointingHandReach + 1;
constexpr int kViewerMarksAfterHandColumn = (kViewerPairHandX + kPointingHandClearance + 7) / 8;
static_assert(8 * kViewerMarksAfterHandColumn + 8 * 2 + 8 <= 240, "the third mark on the screen");
constexpr int kViewerPageTurnFrames = 10;
constexpr int kViewerPortraitTile = 512;
constexpr int kViewerPortraitPalette = 4;
// The header line shows as five 32 x 16 sprites, its first 160 pixels
// (name, pair count, what is left), across the bottom under the last
// partner row: the portrait, the partner rows and the title sprites keep
// every other band.
constexpr int kViewerHeaderSprites = 5;
constexpr int kViewerHeaderX = 8;
constexpr int kViewerHeaderY = 136;

TextLine gListLines[kViewerTextRows * kSupportListColumns];
// The row each ring row of lines was last drawn for, and the room each name
// was drawn in.
int16_t gListLineRows[kViewerTextRows];
int8_t gListNameRooms[kViewerTextRows * kSupportListColumns];
TextLine gCompletionLines[2];
TextLine gPartnerLines[kSupportPartnerSlots];
GlyphFont gHeaderFont;
TextLine gHeaderLine;

SupportListState* ListOf(Proc* proc) { return ProcUserArea<SupportListState>(proc); }
SupportPairState* PairOf(Proc* proc) { return ProcUserArea<SupportPairState>(proc); }

void ViewerSound(int id) { PlayInterfaceSound(id); }

// The character's support record, when it has partners; the count is
// capped at the entry's seven slots.
const CharacterSupports* SupportsOf(int character, int* count) {
  const CharacterSupports* supports = CharacterSupportsOf(CharacterSheetOf(character));
  *count = 0;
  if (supports == nullptr || supports->partnerCount == 0) return nullptr;
  *count = supports->partnerCount > kSupportPartnerSlots ? kSupportPartnerSlots : supports->partnerCount;
  return supports;
}

bool IsListedUnit(const MapUnit* unit) {
  return unit != nullptr && unit->character != nullptr && !(unit->state & kViewerNotListed);
}

// The class a partner shows in game mode: that of the first living unit of
// the partner's character, else the character's default class.
int PartnerClassInGame(int partner) {
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (IsListedUnit(unit) && UnitCharacterNumber(unit) == partner) return UnitClassNumber(unit);
  }
  const CharacterSheet* sheet = CharacterSheetOf(partner);
  return sheet != nullptr ? sheet->defaultClass : 0;
}

int DefaultClassOf(int character) {
  const CharacterSheet* sheet = CharacterSheetOf(character);
  return sheet != nullptr ? sheet->defaultClass : 0;
}

void BuildGameList() {
  for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!IsListedUnit(unit)) continue;
    int count;
    const CharacterSupports* supports = SupportsOf(UnitCharacterNumber(unit), &count);
    if (supports == nullptr || gSupportListCount >= kSupportListCapacity) continue;
    SupportListEntry& entry = gSupportList[gSupportListCount++];
    entry.character = static_cast<uint8_t>(UnitCharacterNumber(unit));
    entry.klass = static_cast<uint8_t>(UnitClassNumber(unit));
    for (int j = 0; j < count; ++j) {
      entry.levels[j] = static_cast<uint8_t>(GetSupportLevel(unit, j));
      entry.partnerClasses[j] = static_cast<uint8_t>(PartnerClassInGame(supports->partners[j]));
    }
  }
}

void BuildSaveList() {
  // Kept: the header is read as it stands, whatever its checksum; the
  // character ids stay within 1..255 however the bits are set.
  SaveHeader header{};
  ReadSaveHeader(&header);
  CopyToTempStringBuffer(GetMessageText(kViewerSaveListTitleMessage));
  for (int character = 1; character < 256; ++character) {
    if (!IsCharacterSeen(character, &header)) continue;
    int count;
    const CharacterSupports* supports = SupportsOf(character, &count);
    if (supports == nullptr) continue;
    SupportListEntry& entry = gSupportList[gSupportListCount++];
    entry.character = static_cast<uint8_t>(character);
    entry.klass = static_cast<uint8_t>(DefaultClassOf(character));
    uint8_t viewed[kSupportPartnerSlots] = {};
    GetSupportViewEntry(character, viewed, &header);
    for (int j = 0; j < count; ++j) {
      entry.levels[j] = viewed[j];
      entry.partnerClasses[j] = static_cast<uint8_t>(DefaultClassOf(supports->partners[j]));
      entry.partnerSeen[j] = IsCharacterSeen(supports->partners[j], &header) ? 1 : 0;
    }
  }
}

int PartnerOf(int character, int slot) {
  int count;
  const CharacterSupports* supports = SupportsOf(character, &count);
  return supports != nullptr && slot < count ? supports->partners[slot] : 0;
}

int PartnerCountOf(int character) {
  int count;
  SupportsOf(character, &count);
  return count;
}

// ---- List drawing ----

int ListRows() { return gSupportListCount <= 0 ? 0 : (gSupportListCount - 1) / kSupportListColumns + 1; }

// A listed class's map sprite is drawn while its row lies in the list's
// band.
constexpr int kViewerFigureLowestY = 82;
bool FigureShown(const SupportListState* list, int index) {
  const int y = kViewerRowPixels * (index / kSupportListColumns) - list->scroll;
  return index < gSupportListCount && y >= 0 && y <= kViewerFigureLowestY;
}

// A name ends clear of the next column's figure where it stands: every
// figure keeps to its 16 x 16 cell (a larger one drawn at half its size),
// since no 64-pixel column holds a figure twice the cell's width and a
// whole name, and a taller one would stand on the row above. The hand
// keeps within the gap before the figure (kViewerHandX). The last column's
// name ends clear of the scroll bar while the bar shows. Where nothing
// stands after it a name has its whole line.
int NameRoom(const SupportListState* list, int index) {
  int room = 8 * kViewerNameColumns;
  const int column = index % kSupportListColumns;
  if (column == kSupportListColumns - 1) {
    if (ListRows() > kSupportListVisibleRows) room = std::min(room, kViewerNameRoom);
    return room;
  }
  const int nameX = kViewerColumnPixels * column + 8 * kViewerNameFirstColumn;
  const int spriteX = kViewerColumnPixels * (column + 1) + kViewerSpriteX;
  if (FigureShown(list, index + 1)) {
    const MapFigureBox box = CellFigureBox(ClassListFigureKind(gSupportList[index + 1].klass), spriteX, 0);
    room = std::min(room, box.x - kNameFigureGap - nameX);
  }
  return room;
}

void DrawListRow(const SupportListState* list, int row) {
  uint16_t* map = BgMapBuffer(2) + 2 * (row % kViewerRingRows) * 32;
  gListLineRows[row % kViewerTextRows] = static_cast<int16_t>(row);
  for (int column = 0; column < kSupportListColumns; ++column) {
    const int slot = (row % kViewerTextRows) * kSupportListColumns + column;
    TextLine* line = &gListLines[slot];
    ClearTextLine(line);
    const int index = row * kSupportListColumns + column;
    if (index < gSupportListCount) {
      const CharacterSheet* sheet = CharacterSheetOf(gSupportList[index].character);
      SetTextColor(line, SupportRowColor(index, list->mode));
      const int room = NameRoom(list, index);
      gListNameRooms[slot] = static_cast<int8_t>(room);
      if (sheet != nullptr) DrawTextWithin(line, GetMessageText(sheet->nameTextId), room);
    }
    PutTextLineOnMap(line, map + 8 * column + kViewerNameFirstColumn);
  }
  RequestOneBgMapUpload(2);
}

// Every frame: a name whose room changed since it was drawn (a figure after
// it came into the band or left it) is drawn again in the room it has now,
// at rest and while the list scrolls: a row's figures stop being drawn as
// soon as it starts to leave the band, and the names beside them take the
// room they leave while the row still shows.
void RedrawNamesWhoseRoomChanged(const SupportListState* list) {
  const int first = list->scroll / kViewerRowPixels;
  for (int row = std::max(first, 0); row <= first + kSupportListVisibleRows && row < ListRows(); ++row) {
    if (gListLineRows[row % kViewerTextRows] != row) continue;
    for (int column = 0; column < kSupportListColumns; ++column) {
      const int index = row * kSupportListColumns + column;
      if (index >= gSupportListCount) break;
      if (gListNameRooms[(row % kViewerTextRows) * kSupportListColumns + column] != NameRoom(list, index)) {
        DrawListRow(list, row);
        break;
      }
    }
  }
}

// The completion line stands under the list's rows, on one text line: the
// title centred in its 128 pixels from column 2, the share of levels seen
// right of it from column 18. The rows' band reaches y 133 (the sixth
// visible row's map sprites and the hand beside them, a list of sixteen
// characters or more): a title at y 128 with the share under it would lie
// under them, and two lines below the band would not fit the screen.
constexpr int kCompletionRow = 17;
constexpr int kCompletionTitleColumn = 2;
constexpr int kCompletionShareColumn = 18;

void DrawCompletionLine() {
  const int percent = CountSupportViewedLevels();
  const bool complete = percent == 100;
  uint16_t* map = BgMapBuffer(0) + kCompletionRow * 32;
  for (TextLine& line : gCompletionLines) ClearTextLine(&line);
  const char* title = GetMessageText(kViewerCompletionTitleMessage);
  DrawTextInRoom(&gCompletionLines[0], 0, 128, 0, title);
  DrawTextAt(&gCompletionLines[1], 0, complete ? 4 : 0, GetMessageText(kViewerCompletionLabelMessage));
  DrawNumberAt(&gCompletionLines[1], 52, complete ? 4 : 2, percent);
  DrawTextAt(&gCompletionLines[1], 60, complete ? 4 : 0, GetMessageText(kViewerCompletionPercentMessage));
  PutTextLineOnMap(&gCompletionLines[0], map + kCompletionTitleColumn);
  PutTextLineOnMap(&gCompletionLines[1], map + kCompletionShareColumn);
  RequestOneBgMapUpload(0);
}

void PlaceListHand(const SupportListState* list, int top) {
  const int column = list->cursor % kSupportListColumns;
  const int row = list->cursor / kSupportListColumns;
  PlaceMenuPointer(kViewerColumnPixels * column + kViewerHandX, kViewerRowPixels * row - top + kViewerListTop,
                   0, 0);
}

// Only the six visible rows show their names. Background 2 keeps the rows
// scrolled past on its ring above and below them (scrolling draws only the
// row that comes into view), their text lines by then serving the rows
// drawn since: window 0 keeps the layer inside the rows' band, every other
// layer, the sprites and the blend showing inside and out.
constexpr int kViewerListBottom = kViewerListTop + kViewerRowPixels * kSupportListVisibleRows;
constexpr uint16_t kViewerAllLayers = 0x3F;
constexpr uint16_t kViewerAllButRows = 0x3B;

void KeepRowsInTheirBand() {
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.windowH[0] = 0 << 8 | kScreenWidth;
  d.windowV[0] = static_cast<uint16_t>(kViewerListTop << 8 | kViewerListBottom);
  d.windowIn = static_cast<uint16_t>((d.windowIn & 0xFF00) | kViewerAllLayers);
  d.windowOut = kViewerAllButRows;
  d.displayControl |= kDisplayWindow0;
}

void FollowScroll(const SupportListState* list) {
  SetBgScroll(2, 0, list->scroll - kViewerListTop);
  MenuScrollBarSetRange(kViewerScrollBarTiles, list->scroll, ListRows(), kSupportListVisibleRows);
}

// The classes' map sprites of the visible rows.
void DrawListSprites(Proc* proc) {
  const SupportListState* list = ListOf(proc->parent);
  for (int index = 0; index < gSupportListCount; ++index) {
    const int y = kViewerRowPixels * (index / kSupportListColumns) - list->scroll;
    if (y < 0 || y > 82) continue;
    PutClassCellFigure(4, kViewerColumnPixels * (index % kSupportListColumns) + kViewerSpriteX,
                       y + kViewerListTop, kViewerListClassPalette << 12, gSupportList[index].klass);
  }
  RedrawNamesWhoseRoomChanged(list);
  UpdateMapSpriteAnimFrame();
}

const ProcCommand kSupportListSpritesScript[] = {
    ProcCmdName("support list sprites"),
    ProcCmdSetRoutine(DrawListSprites),
    ProcCmdEnd(),
};

struct SupportTitleState {
  int16_t x, y;
  uint8_t palette;
};

void TitleStart(Proc* proc) {
  const SupportTitleState* title = ProcUserArea<SupportTitleState>(proc);
  DecompressRomData(RomAddressAt(kViewerTitleSpriteTable + 4u * TextLanguage()), kViewerTitleSpriteVram);
  LoadRomColors(kViewerTitleSpritePalette, (16 + title->palette) * 32, 16);
}

// The title's picture is unpacked into the last 2 KB of sprite memory: two
// rows of tiles, 32 to a row. The arena's dialog window takes the left half
// of the same picture; the two sprites take the right half, 64 x 16 each:
// columns 16-23 at the process's place, 24-31 at the screen's top left.
constexpr int kViewerTitleFirstColumn = 16;
constexpr int kViewerTitleCornerColumn = 24;
constexpr uint16_t kViewerTitleList[] = {2, 0x4000, 0x8000, 0, 0x4000, 0x8020, 4};  // two 32 x 16

void TitleFrame(Proc* proc) {
  const SupportTitleState* title = ProcUserArea<SupportTitleState>(proc);
  const int base = (kViewerTitleSpriteVram - kObjVramBase) / 32 + (title->palette << 12);
  QueueSprite(4, title->x, title->y, kViewerTitleList, base + kViewerTitleFirstColumn);
  QueueSprite(4, 4, 0, kViewerTitleList, base + kViewerTitleCornerColumn);
}

void StartTitleSprite(Proc* parent, int x, int y, int palette) {
  Proc* proc = ProcTrySpawn(kSupportTitleScript, parent);
  if (proc == nullptr) return;
  *ProcUserArea<SupportTitleState>(proc) = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                            static_cast<uint8_t>(palette)};
  // Loaded here, not from the script: a script's first call runs as the
  // process is spawned, before its place and palette are set.
  TitleStart(proc);
}

// ---- List process ----

void ListStart(Proc* proc) {
  SupportListState* list = ListOf(proc);
  BuildSupportList(proc);
  list->cursor = 0;
  list->scroll = 0;
  list->scrollDir = 0;
  list->scrollSpeed = kViewerSlowScroll;
  list->helpOpen = 0;
  list->returnIndex = -1;
}

void ListSetUp(Proc* proc) {
  SupportListState* list = ListOf(proc);
  ConfigureBackgrounds(nullptr);
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  ResetFontTiles();
  InitDefaultFont();
  ResetIconSlots();
  LoadIconPalettes(kViewerIconBank);
  LoadWindowSkinSecondary();
  // The map interface's sheet holds the hand the menu pointer points with.
  LoadMapSpriteGraphics();
  ResetMapSpriteCache();
  RestoreSupportListCursor(list, gSupportListCount);
  StartScrollingBackdropBanded(proc, nullptr, 8, 8, 0);
  ApplyMapSpritePalettes();
  for (int index = 0; index < gSupportListCount; ++index)
    GetMapSpriteTile(ClassMapSpriteId(gSupportList[index].klass));
  SyncMapSpriteAnimFrame();
  LoadRomTileBlock(kViewerListMap, 1, kViewerListMapBase);
  DecompressRomData(RomAddressAt(kViewerListSpriteTable + 4u * TextLanguage()), kViewerListSpriteVram);
  LoadRomColors(kViewerListSpritePalette, (16 + 2) * 32, 16);
  for (TextLine& line : gListLines) InitTextLine(&line, kViewerNameColumns);
  for (int16_t& row : gListLineRows) row = -1;
  // The title is centred in 128 pixels: its line holds all 16 tiles of them.
  InitTextLine(&gCompletionLines[0], 16);
  InitTextLine(&gCompletionLines[1], 12);
  DrawCompletionLine();
  StartMenuPointer(proc);
  if (gSupportListCount > 0) {
    PlaceListHand(list, list->scroll);
    ShowHelpHintIcon(192, 1, 9, proc);
  }
  StartTitleSprite(proc, 136, 9, 11);
  ProcSpawn(kSupportListSpritesScript, proc);
  StartMenuScrollBarAt(proc, kViewerScrollBarX, kViewerScrollBarY, kViewerScrollBarVram,
                       kViewerScrollBarPalette);
  for (int row = list->scroll / kViewerRowPixels; row <= list->scroll / kViewerRowPixels + 5; ++row)
    DrawListRow(list, row);
  FollowScroll(list);
  KeepRowsInTheirBand();
  StartTextColorCycle(proc);
  LoadHelpBoxGfx(nullptr, -1);
  RequestBgMapUpload(0x7);
}

void ListBlend(Proc*) {
  SetBlendEffect(kBlendAlpha, 14, 3, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
}

// One box, which glides to the new cell: a box started anew at each move
// would leave the one before open when R closes the last.
void MoveListHelp(const SupportListState* list, int top) {
  if (!list->helpOpen) return;
  const CharacterSheet* sheet = CharacterSheetOf(gSupportList[list->cursor].character);
  const int column = list->cursor % kSupportListColumns;
  const int row = list->cursor / kSupportListColumns;
  PopUpHelpBox(kViewerColumnPixels * column + kViewerHandX, kViewerRowPixels * row - top + kViewerListTop,
               sheet != nullptr ? sheet->descriptionTextId : 0);
}

void ListInput(Proc* proc) {
  SupportListState* list = ListOf(proc);
  if (list->scrollDir != 0) {
    list->scroll = static_cast<int16_t>(list->scroll + list->scrollDir * list->scrollSpeed);
    if (list->scroll % kViewerRowPixels == 0) list->scrollDir = 0;
    FollowScroll(list);
    return;
  }
  const uint16_t pressed = gKeyState->newPresses;
  const bool empty = gSupportListCount == 0;
  if (list->helpOpen && (pressed & (kKeyB | kKeyR))) {
    list->helpOpen = 0;
    DismissHelpBox();
    return;
  }
  if (pressed & kKeyB) {
    ViewerSound(kSoundCancel);
    ProcGotoLabel(proc, 3);
    return;
  }
  if (empty) return;
  if (pressed & kKeyR) {
    list->helpOpen = 1;
    MoveListHelp(list, list->scroll);
    return;
  }
  if ((pressed & kKeyA) && !list->helpOpen) {
    ViewerSound(kSoundConfirm);
    ProcGotoLabel(proc, 2);
    return;
  }
  const bool fast = (gKeyState->held & kKeyL) != 0;
  const uint16_t keys = fast ? gKeyState->held : gKeyState->repeated;
  list->scrollSpeed = fast ? kViewerFastScroll : kViewerSlowScroll;
  const int next = StepSupportListCursor(list->cursor, gSupportListCount, keys);
  if (next == list->cursor) return;
  list->cursor = static_cast<int16_t>(next);
  ViewerSound(kViewerSoundListStep);
  const int row = next / kSupportListColumns;
  const int first = list->scroll / kViewerRowPixels;
  const int d = kViewerRowPixels * (row - first);
  int target = list->scroll;
  if (d >= 80 && first + kSupportListVisibleRows < ListRows()) {
    DrawListRow(list, first + kSupportListVisibleRows);
    list->scrollDir = 1;
    target += kViewerRowPixels;
    SetMenuPointerX(kViewerColumnPixels * (next % kSupportListColumns) + kViewerHandX);
  } else if (d <= 0 && list->scroll > 0) {
    DrawListRow(list, first - 1);
    list->scrollDir = -1;
    target -= kViewerRowPixels;
    SetMenuPointerX(kViewerColumnPixels * (next % kSupportListColumns) + kViewerHandX);
  } else {
    PlaceListHand(list, list->scroll);
  }
  MoveListHelp(list, target);
}

void ListCleanUp(Proc* proc) {
  EndBubbleText();
  EndChildProcs(proc);
  EndDefaultBackdrop();
  EndFaceSlot(0);
  SetHBlankHookA(nullptr);
  ProcTerminateAllByScript(kSupportTitleScript);
  EndMenuPointer();
  EndMenuScrollBar();
  EndTextColorCycle();
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindow0);
}

void ListLeaveMusic(Proc* proc) {
  if (ListOf(proc)->mode == kSupportViewerGameMode) {
    StartMusicSwitchProc(kViewerGameLeaveSong, kFullVolume, kFullVolume, 24, nullptr);
  } else {
    StartMusicSwitchProc(kViewerSaveLeaveSong, kFullVolume, 192, 24, nullptr);
  }
}

void FadeFromBlackStep(Proc* proc) { StartChildFadeFromBlack(16, proc); }
void FadeToBlackStep(Proc* proc) { StartChildFadeToBlack(16, proc); }
void BrightnessOutStep(Proc*) { StartBrightnessFadeOut(8); }
void BrightnessInStep(Proc*) { StartBrightnessFadeIn(8); }
int BrightnessOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
int BrightnessInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int MusicSwitchRunning(Proc*) { return IsMusicSwitchRunning(); }
int MusicFadeRunning(Proc*) { return IsMusicVolumeFadeRunning(); }
int EventRunning(Proc*) { return IsEventRunning(); }
void OpenPairViewStep(Proc* proc) { StartSupportPairView(proc); }

// ---- Pair view ----

const SupportListEntry& EntryOf(const SupportPairState* pair) { return gSupportList[pair->index]; }
int CursorRow(const SupportPairState* pair) { return pair->cursor >> 2 & 7; }
int CursorColumn(const SupportPairState* pair) { return pair->cursor & 3; }
void SetCursor(SupportPairState* pair, int row, int column) {
  pair->cursor = static_cast<uint8_t>(row << 2 | column);
}
bool Selectable(const SupportPairState* pair, int row) {
  return (pair->available[row] & 1) != 0 && pair->levels[row] > 0;
}

bool PairHandShown(const SupportPairState* pair) {
  return pair->mode == kSupportViewerSaveMode && pair->viewableSum != 0;
}

// The tile column of a row's level mark (1 to 3), round the hand on the
// chosen row.
int MarkColumn(const SupportPairState* pair, int row, int level) {
  if (PairHandShown(pair) && row == CursorRow(pair) && level <= CursorColumn(pair))
    return kViewerMarksFirstColumn + level - 1;
  return kViewerMarksAfterHandColumn + level - 1;
}

// Every row's level marks, drawn again when the hand moves.
void DrawPairMarks(const SupportPairState* pair) {
  const SupportListEntry& entry = EntryOf(pair);
  for (int j = 0; j < pair->partnerCount; ++j) {
    uint16_t* row = BgMapBuffer(0) + (3 + 2 * j) * 32;
    for (int column = kViewerMarksFirstColumn; column < 30; ++column) {
      row[column] = 0;
      row[column + 32] = 0;
    }
    const int partner = PartnerOf(entry.character, j);
    const int most = CheckPairTable(entry.character, partner);
    for (int level = 1; level <= 3; ++level) {
      uint16_t* place = row + MarkColumn(pair, j, level);
      if (pair->available[j] == 0) {
        PutSpecialGlyph(place, 1, kViewerNoPartnerGlyph);
        continue;
      }
      const int glyph = level > most ? kViewerNoPartnerGlyph : kViewerLevelGlyphs[level - 1];
      const int color = pair->levels[j] >= most ? 4 : pair->levels[j] >= level ? 0 : 1;
      PutSpecialGlyph(place, color, glyph);
    }
  }
}

void PlacePairHand(const SupportPairState* pair) {
  if (!PairHandShown(pair)) {
    HideMenuPointer();
    return;
  }
  PlaceMenuPointer(kViewerPairHandX + 8 * CursorColumn(pair) + pair->slide,
                   kViewerPairHandY + 16 * CursorRow(pair), 0, 0);
  // The hand alone marks the chosen level (a D): the pointer's blinking
  // marker, four corners round the 16 pixels from the hand's x, would stand
  // on the hand's tip (to x + 2, and 4 more as it wobbles) at every level,
  // and the chosen mark, parted from the hand by the tip's clearance, ends
  // a pixel past the frame's right edge; the row has no column left to part
  // them further and keep the third mark on the screen.
  SetMenuPointerMarker(0);
}

void DrawPairView(Proc* proc) {
  SupportPairState* pair = PairOf(proc);
  const SupportListEntry& entry = EntryOf(pair);
  const CharacterSheet* sheet = CharacterSheetOf(entry.character);
  // Backgrounds 0-2 only: a page turn draws the view again over the
  // backdrop that keeps scrolling on background 3.
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  ResetFontTiles();
  InitDefaultFont();
  ResetIconSlots();
  LoadIconPalettes(kViewerIconBank);
  LoadRomTileBlock(kViewerPairMap, 1, kViewerPairMapBase);
  LoadRomColors(kViewerPairSpritePalette, (16 + 2) * 32, 16);
  if (sheet != nullptr)
    DrawFaceOnBg(BgMapBuffer(2) + 2 * 32 + 1, sheet->portraitId, kViewerPortraitTile, kViewerPortraitPalette);
  for (int j = 0; j < pair->partnerCount; ++j) {
    TextLine* line = &gPartnerLines[j];
    InitTextLine(line, kViewerPartnerNameColumns);
    uint16_t* map = BgMapBuffer(0) + (3 + 2 * j) * 32 + kViewerPartnerFirstColumn;
    const int partner = PartnerOf(entry.character, j);
    if (pair->available[j] != 0) {
      const CharacterSheet* partnerSheet = CharacterSheetOf(partner);
      SetTextColor(line, pair->available[j] == 2 ? 1 : 0);
      // The name in its five columns, as whole as the list shows it: its
      // last letter's blank column and the icon's own margin keep it apart
      // from the affinity icon right after them.
      if (partnerSheet != nullptr)
        DrawTextWithin(line, GetMessageText(partnerSheet->nameTextId), 8 * kViewerPartnerNameColumns);
      PutTextLineOnMap(line, map);
      DrawIcon(map + kViewerPartnerNameColumns, GetAffinityIconOfCharacter(partner), kViewerIconBank << 12);
    } else {
      // The dashes run across the name's and the icon's places.
      for (int k = 0; k < kViewerPartnerNameColumns + kViewerPartnerIconColumns; ++k)
        PutSpecialGlyph(map + k, 1, kViewerNoPartnerGlyph);
    }
  }
  DrawPairMarks(pair);
  // The header line, on sprite tiles.
  LoadRomColors(kViewerHeaderFontPalette, (16 + kViewerHeaderFontBank) * 32, 16);
  InitSpriteFont(&gHeaderFont, kViewerHeaderFontVram, kViewerHeaderFontBank);
  SelectGlyphSet(0);  // a sprite font starts without glyphs
  SelectFont(&gHeaderFont);
  InitFullWidthTextLine(&gHeaderLine);
  ClearTextLineTiles(&gHeaderLine);
  if (sheet != nullptr) {
    const char* name = GetMessageText(sheet->nameTextId);
    // Centred in its 40 pixels, the pair count's title 8 pixels after them:
    // a name whose ink fills the 40 reads whole, its last letter's blank
    // column lying in that gap.
    DrawTextInRoom(&gHeaderLine, 0, 40, 0, name);
  }
  DrawTextAt(&gHeaderLine, 48, 0, GetMessageText(kViewerPairHeaderMessage));
  DrawTextAt(&gHeaderLine, 96, pair->remaining == 0 ? 1 : 0, GetMessageText(kViewerRemainingMessage));
  // The count is drawn leftwards from 8 pixels a digit past x 96: over the
  // first columns of the text just drawn, which the text keeps blank for it.
  int digits = 1;
  for (int n = pair->remaining; n >= 10; n /= 10) ++digits;
  SetTextCursorAndColor(&gHeaderLine, 96 + 8 * digits, pair->remaining == 0 ? 1 : 2);
  DrawNumberDigits(&gHeaderLine, pair->remaining);
  SelectFont(nullptr);
  if (pair->mode == kSupportViewerSaveMode) {
    GameOptions() = (GameOptions() & ~0x60u) | 1u << 5;  // text speed 1 for the replays
  }
  StartMenuPointer(proc);
  PlacePairHand(pair);
  RequestBgMapUpload(0x7);
}

void PairSprites(Proc* proc) {
  const SupportPairState* pair = PairOf(proc->parent);
  const int headerTiles = (kViewerHeaderFontVram - kObjVramBase) / 32 + (kViewerHeaderFontBank << 12);
  for (int k = 0; k < kViewerHeaderSprites; ++k) {
    QueueSprite(4, kViewerHeaderX + 32 * k + pair->slide, kViewerHeaderY,
                SpritePieceList(kPiece32x16, kFlipNone), headerTiles + 4 * k);
  }
  for (int j = 0; j < pair->partnerCount; ++j) {
    const int palette = pair->available[j] == 1 ? 12 : pair->available[j] == 2 ? 15 : 13;
    PutClassCellFigure(4, kViewerPartnerSpriteX + pair->slide, kViewerPartnerSpriteY + 16 * j, palette << 12,
                       pair->classes[j]);
  }
  UpdateMapSpriteAnimFrame();
}

const ProcCommand kSupportPairSpritesScript[] = {
    ProcCmdName("support pair sprites"),
    ProcCmdSetRoutine(PairSprites),
    ProcCmdEnd(),
};

void PairStart(Proc* proc) { BuildSupportPartnerList(PairOf(proc)); }

void PairSetUp(Proc* proc) {
  // The list's fade-out, or the replayed conversation's, left every colour
  // black: the hand's sheet and colours and the map sprites' colours are
  // loaded again before the fade-in takes the palettes it shows.
  LoadMapSpriteGraphics();
  ApplyMapSpritePalettes();
  // The frame of the pair map is drawn with the secondary skin's colours
  // (bank 1), which the fade took and a replayed conversation replaced with
  // the primary skin's; the replay also cleared the blend.
  ConfigureBackgrounds(nullptr);
  LoadWindowSkinSecondary();
  ListBlend(proc);
  DrawPairView(proc);
  StartTitleSprite(proc, 136, 9, 10);
  ProcTrySpawn(kSupportPairSpritesScript, proc);
  StartDefaultBackdrop();
}

void PairInput(Proc* proc) {
  SupportPairState* pair = PairOf(proc);
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  if (pressed & kKeyB) {
    ViewerSound(kSoundCancel);
    ProcGotoLabel(proc, 3);
    return;
  }
  if (repeated & kKeyR) {
    ProcGotoLabel(proc, 4);
    return;
  }
  if (repeated & kKeyL) {
    ProcGotoLabel(proc, 5);
    return;
  }
  if (pair->mode != kSupportViewerSaveMode) return;
  if (pressed & kKeyA) {
    if (pair->viewableSum == 0) {
      ViewerSound(kSoundRefused);
    } else {
      ViewerSound(kSoundConfirm);
      ProcGotoLabel(proc, 2);
    }
    return;
  }
  if (pair->viewableSum == 0) return;
  if (MoveSupportPairCursor(pair, repeated)) {
    DrawPairMarks(pair);
    RequestBgMapUpload(0x1);
    PlacePairHand(pair);
    ViewerSound(kViewerSoundListStep);
  }
}

void EndPairChildren(Proc* proc) {
  EndChildProcs(proc);
  EndDefaultBackdrop();
  EndFaceSlot(0);
  SupportPairState* pair = PairOf(proc);
  ListOf(pair->list)->returnIndex = pair->index;
}

// Replaying a conversation.
void PlayConversationMusic(Proc* proc) {
  SupportPairState* pair = PairOf(proc);
  const int character = EntryOf(pair).character;
  const int partner = PartnerOf(character, CursorRow(pair));
  pair->song = static_cast<uint16_t>(SupportConversationSong(character, partner, CursorColumn(pair) + 1));
  if (pair->song != 0) {
    StartMusicSwitchProc(pair->song, kFullVolume, kFullVolume, 16, nullptr);
  } else {
    StartMusicSwitchProc(kViewerMenuSong, kFullVolume, kViewerHalfVolume, 16, nullptr);
  }
}

void StartConversation(Proc* proc) {
  SupportPairState* pair = PairOf(proc);
  ConfigureBackgrounds(nullptr);
  ClearBlendEffect();
  ResetFontTiles();
  // The face slots, the default font, the icons, the primary window skin
  // and the map interface's sprites, as the map's dialogue has them.
  ResetMapUiGraphics();
  ResetMapSpriteCache();
  const int character = EntryOf(pair).character;
  StartSupportViewerConversation(character, PartnerOf(character, CursorRow(pair)), CursorColumn(pair) + 1);
}

void RestoreMenuSong(Proc* proc) {
  StartMusicSwitchProc(kViewerMenuSong, PairOf(proc)->song != 0 ? kFullVolume : kViewerHalfVolume,
                       kFullVolume, 16, nullptr);
}

// Page turns: out over ten frames, the next character, in over ten. The
// page's three layers (the names and marks, the frame, the portrait) are
// kept aside and drawn shifted by whole tiles, so that what slides off one
// side of the screen is gone rather than coming round again on the other,
// as a scrolled layer would. The portrait is the pair view's as much as the
// frame is: it goes with the page it belongs to, rather than standing while
// the page slides and changing to the next character's at the turn.
constexpr int kPageLayers = 3;
EWRAM_DATA uint16_t gPageAside[kPageLayers][kBgMapEntries];

// The page's blend with what lies behind it, put back once the turn ends.
struct PageBlend {
  uint16_t control;
  uint8_t alpha[2];
  uint8_t brightness;
};
EWRAM_DATA PageBlend gPageBlend;

void KeepPageBlend() {
  const DisplayRegisterShadow& d = gDisplayRegisterShadow;
  gPageBlend = {d.blendControl, {d.blendAlpha[0], d.blendAlpha[1]}, d.blendBrightness};
}

void RestorePageBlend() {
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.blendControl = gPageBlend.control;
  d.blendAlpha[0] = gPageBlend.alpha[0];
  d.blendAlpha[1] = gPageBlend.alpha[1];
  d.blendBrightness = gPageBlend.brightness;
}

void KeepPageAside() {
  for (int bg = 0; bg < kPageLayers; ++bg)
    std::memcpy(gPageAside[bg], BgMapBuffer(bg), sizeof gPageAside[bg]);
}

void ShiftPage(int pixels) {
  const int tiles = pixels / 8;
  for (int bg = 0; bg < kPageLayers; ++bg) {
    uint16_t* map = BgMapBuffer(bg);
    for (int row = 0; row < 32; ++row) {
      for (int column = 0; column < 32; ++column) {
        const int from = column - tiles;
        map[row * 32 + column] = from >= 0 && from < 32 ? gPageAside[bg][row * 32 + from] : 0;
      }
    }
    RequestOneBgMapUpload(bg);
  }
}

int SlideOf(int n) { return 8 * (8 * (10 - n) * (10 - n) / 100); }
int BlendOf(int n) { return 16 * (10 - n) * (10 - n) / 100; }

void PageTurnStart(Proc* proc) {
  SupportPairState* pair = PairOf(proc);
  HideMenuPointer();
  KeepPageBlend();
  SetBlendFirstTargets(1, 1, 1, 0, 1);
  KeepPageAside();
  ViewerSound(kViewerSoundPageTurn);
  pair->frame = 0;
}

template <int Direction>
void PageOut(Proc* proc) {
  SupportPairState* pair = PairOf(proc);
  const int n = ++pair->frame;
  const int f = BlendOf(n);
  pair->slide = static_cast<int16_t>(Direction * (64 - SlideOf(n)));
  // The leaving page fades with its slide: nearly whole on the first frame
  // (from the list's blend), gone on the last.
  SetBlendEffect(kBlendAlpha, f, 16 - f, 0);
  ShiftPage(pair->slide);
  if (n < kViewerPageTurnFrames) return;
  pair->index = static_cast<uint8_t>(Direction < 0 ? NextSupportListIndex(pair->index)
                                                   : PreviousSupportListIndex(pair->index));
  BuildSupportPartnerList(pair);
  pair->slide = static_cast<int16_t>(-Direction * 64);
  DrawPairView(proc);
  KeepPageAside();
  ShiftPage(pair->slide);
  HideMenuPointer();
  pair->frame = 0;
  ProcStopRoutine(proc);
}

template <int Direction>
void PageIn(Proc* proc) {
  SupportPairState* pair = PairOf(proc);
  const int n = ++pair->frame;
  const int f = BlendOf(n);
  pair->slide = static_cast<int16_t>(-Direction * SlideOf(n));
  // The arriving page fades in: faint on the first frame, whole as it
  // settles, before its own blend comes back.
  SetBlendEffect(kBlendAlpha, 16 - f, f, 0);
  ShiftPage(pair->slide);
  if (n < kViewerPageTurnFrames) return;
  pair->slide = 0;
  ShiftPage(0);
  RestorePageBlend();
  PlacePairHand(pair);
  ProcStopRoutine(proc);
}

}  // namespace

// The title sprites of the list and the pair view.
const ProcCommand kSupportTitleScript[] = {
    ProcCmdName("support title"),
    ProcCmdSetRoutine(TitleFrame),
    ProcCmdEnd(),
};

const ProcCommand kSupportListScript[] = {
    ProcCmdName("support list"),
    ProcCmdYield(),
    ProcCmdCall(ListStart),
    ProcCmdYield(),
    ProcCmdLabel(0),
    ProcCmdCall(ListSetUp),
    ProcCmdRepeatWhile(MusicFadeRunning),
    ProcCmdCall(FadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdRepeatWhile(MusicSwitchRunning),
    ProcCmdLabel(kSupportListInputLabel),
    ProcCmdCall(ListBlend),
    ProcCmdSetRoutine(ListInput),
    ProcCmdGoto(kSupportListInputLabel),
    ProcCmdLabel(2),
    ProcCmdCall(BrightnessOutStep),
    ProcCmdRepeatWhile(BrightnessOutRunning),
    ProcCmdCall(ListCleanUp),
    ProcCmdCall(OpenPairViewStep),
    ProcCmdYield(),
    ProcCmdGoto(0),
    ProcCmdLabel(3),
    ProcCmdCall(ListLeaveMusic),
    ProcCmdCall(FadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(ListCleanUp),
    ProcCmdRepeatWhile(MusicFadeRunning),
    ProcCmdEnd(),
};

const ProcCommand kSupportPairScript[] = {
    ProcCmdName("support pair"),
    ProcCmdYield(),
    ProcCmdCall(PairStart),
    ProcCmdLabel(0),
    ProcCmdCall(PairSetUp),
    ProcCmdCall(BrightnessInStep),
    ProcCmdRepeatWhile(BrightnessInRunning),
    ProcCmdRepeatWhile(MusicSwitchRunning),
    ProcCmdLabel(kSupportPairInputLabel),
    ProcCmdSetRoutine(PairInput),
    ProcCmdGoto(kSupportPairInputLabel),
    ProcCmdLabel(2),
    ProcCmdCall(PlayConversationMusic),
    ProcCmdCall(BrightnessOutStep),
    ProcCmdRepeatWhile(BrightnessOutRunning),
    ProcCmdCall(EndPairChildren),
    ProcCmdYield(),
    ProcCmdRepeatWhile(MusicSwitchRunning),
    ProcCmdCall(StartConversation),
    ProcCmdYield(),
    ProcCmdRepeatWhile(EventRunning),
    ProcCmdCall(RestoreMenuSong),
    ProcCmdSleep(8),
    ProcCmdGoto(0),
    ProcCmdLabel(4),
    ProcCmdCall(PageTurnStart),
    ProcCmdSetRoutine(PageOut<-1>),
    ProcCmdSetRoutine(PageIn<-1>),
    ProcCmdGoto(kSupportPairInputLabel),
    ProcCmdLabel(5),
    ProcCmdCall(PageTurnStart),
    ProcCmdSetRoutine(PageOut<1>),
    ProcCmdSetRoutine(PageIn<1>),
    ProcCmdGoto(kSupportPairInputLabel),
    ProcCmdLabel(3),
    ProcCmdCall(BrightnessOutStep),
    ProcCmdRepeatWhile(BrightnessOutRunning),
    ProcCmdCall(EndPairChildren),
    ProcCmdEnd(),
};

void StartSupportViewerFromPrep(Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kSupportListScript, parent);
  if (proc != nullptr) ListOf(proc)->mode = kSupportViewerGameMode;
}

void StartSupportViewerFromSave(Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kSupportListScript, parent);
  if (proc != nullptr) ListOf(proc)->mode = kSupportViewerSaveMode;
}

void BuildSupportList(Proc* list) { BuildSupportListOfMode(ListOf(list)->mode); }

void BuildSupportListOfMode(int mode) {
  // The whole buffer, so no entry of an earlier, longer list shows through.
  std::memset(gSupportList, 0, sizeof gSupportList);
  gSupportListCount = 0;
  if (mode == kSupportViewerGameMode) {
    BuildGameList();
  } else {
    BuildSaveList();
  }
}

void StartSupportPairView(Proc* list) {
  Proc* proc = ProcSpawnBlocking(kSupportPairScript, list);
  if (proc == nullptr) return;
  SupportPairState* pair = PairOf(proc);
  *pair = {};
  pair->list = list;
  pair->mode = ListOf(list)->mode;
  pair->index = static_cast<uint8_t>(ListOf(list)->cursor);
}

int SupportRowState(int index, int mode) {
  const SupportListEntry& entry = gSupportList[index];
  const int count = PartnerCountOf(entry.character);
  int sum = 0;
  for (int j = 0; j < count; ++j) sum += entry.levels[j];
  if (mode == kSupportViewerGameMode) return sum == 0 ? 0 : sum == kViewerMostGameLevels ? 2 : 1;
  int most = 0;
  for (int j = 0; j < count; ++j) most += CheckPairTable(entry.character, PartnerOf(entry.character, j));
  return sum == most ? 2 : sum > 0 ? 1 : 0;
}

int SupportRowColor(int index, int mode) { return kViewerRowColors[SupportRowState(index, mode)]; }

int StepSupportListCursor(int index, int count, uint16_t keys) {
  if ((keys & kKeyLeft) && index % kSupportListColumns > 0) --index;
  if ((keys & kKeyRight) && index % kSupportListColumns < kSupportListColumns - 1 && index + 1 < count)
    ++index;
  if ((keys & kKeyUp) && index > kSupportListColumns - 1) index -= kSupportListColumns;
  if ((keys & kKeyDown) && index + kSupportListColumns < count) index += kSupportListColumns;
  return index;
}

void RestoreSupportListCursor(SupportListState* list, int count) {
  if (list->returnIndex < 0) return;
  list->cursor = list->returnIndex;
  list->returnIndex = -1;
  const int row = list->cursor / kSupportListColumns;
  const int lastRow = count <= 0 ? 0 : (count - 1) / kSupportListColumns;
  if (row <= list->scroll / kViewerRowPixels)
    list->scroll = static_cast<int16_t>(row >= 1 ? kViewerRowPixels * (row - 1) : 0);
  if (row >= list->scroll / kViewerRowPixels + kSupportListVisibleRows - 1) {
    list->scroll =
        static_cast<int16_t>(row != lastRow ? kViewerRowPixels * row - 64 : kViewerRowPixels * row - 80);
  }
}

int NextSupportListIndex(int index) { return index + 1 >= gSupportListCount ? 0 : index + 1; }

int PreviousSupportListIndex(int index) { return index <= 0 ? gSupportListCount - 1 : index - 1; }

void BuildSupportPartnerList(SupportPairState* pair) {
  const SupportListEntry& entry = EntryOf(pair);
  pair->slide = 0;
  pair->cursor = 0;
  pair->viewableSum = 0;
  const int count = PartnerCountOf(entry.character);
  pair->partnerCount = static_cast<uint8_t>(count);
  int levels = 0;
  int most = 0;
  for (int j = 0; j < kSupportPartnerSlots; ++j) {
    pair->available[j] = 0;
    pair->levels[j] = j < count ? entry.levels[j] : 0;
    pair->classes[j] = j < count ? entry.partnerClasses[j] : 0;
  }
  for (int j = 0; j < count; ++j) {
    const int partner = PartnerOf(entry.character, j);
    levels += entry.levels[j];
    most += CheckPairTable(entry.character, partner);
    if (pair->mode == kSupportViewerSaveMode) {
      pair->available[j] = entry.partnerSeen[j];
      if (entry.partnerSeen[j]) pair->viewableSum = static_cast<uint8_t>(pair->viewableSum + entry.levels[j]);
      continue;
    }
    for (int id = kFirstPlayerId; id <= kLastPlayerId; ++id) {
      const MapUnit* unit = UnitBySlot(id);
      if (unit == nullptr || unit->character == nullptr || UnitCharacterNumber(unit) != partner) continue;
      if (unit->state & kUnitGone) continue;
      pair->available[j] = (unit->state & kUnitDead) ? 2 : 1;
    }
  }
  if (pair->mode == kSupportViewerGameMode) {
    pair->remaining = static_cast<uint8_t>(kViewerMostGameLevels - levels);
  } else {
    pair->remaining = static_cast<uint8_t>(most - levels);
  }
  for (int row = 0; row < count; ++row) {
    if (Selectable(pair, row)) {
      SetCursor(pair, row, 0);
      break;
    }
  }
}

bool MoveSupportPairCursor(SupportPairState* pair, uint16_t keys) {
  const uint8_t before = pair->cursor;
  int row = CursorRow(pair);
  int column = CursorColumn(pair);
  if ((keys & kKeyLeft) && column > 0) --column;
  if ((keys & kKeyRight) && column < pair->levels[row] - 1) ++column;
  for (const int step : {-1, 1}) {
    if (!(keys & (step < 0 ? kKeyUp : kKeyDown))) continue;
    for (int r = row + step; r >= 0 && r < pair->partnerCount; r += step) {
      if (!Selectable(pair, r)) continue;
      row = r;
      if (column > pair->levels[r] - 1) column = pair->levels[r] - 1;
      break;
    }
  }
  SetCursor(pair, row, column);
  return pair->cursor != before;
}

void MarkAllSupportsViewed() {
  for (uint32_t at = SupportConversationTable(); IsRomRange(at, kSupportEntryBytes);
       at += kSupportEntryBytes) {
    const uint16_t* entry = ConsoleAddress<const uint16_t>(at);
    if (entry[0] == kQuoteTableEnd) break;
    SetCharacterSeenBit(entry[0], nullptr);
    SetCharacterSeenBit(entry[1], nullptr);
    RecordSupportViewed(entry[0], entry[1], CheckPairTable(entry[0], entry[1]));
  }
}
