/*
 * Runs the preparations' list menu and draws the header sprites, chapter title and backdrop around
 * it. The list lives in the work area of a single running proc, found by its script, so callers
 * pass no handle and calls without a list do nothing. A caller starts the list, adds entries,
 * places it, then activates it; each frame the proc moves the pointer and turns keys into
 * callbacks. The header is a second proc that composes its sprites afresh each frame from its own
 * state and the main menu's deployed count. Its title pieces stay empty until the title has been
 * drawn into sprite memory.
 */
#include "screens/prep_menu_list.h"

#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "flow/world_map.h"
#include "link/link_arena.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_sprites.h"
#include "screens/prep_main_menu.h"

namespace {

constexpr int kSoundMenuStep = 102;
constexpr int kSoundConfirm = 106;
constexpr int kSoundCancel = 107;
constexpr int kSoundRefused = 108;

// Names start two columns inside the window, so seven columns fill columns 2 to 8 and leave column
// 9 of the ten for the right frame edge. Widening one without the other would draw over the frame.
constexpr int kPrepMenuNameColumns = 7;
constexpr int kPrepMenuWindowColumns = 10;
constexpr int kPointerGfxOffset = 1536;
constexpr int kPointerPalette = 1;
constexpr int kPointerBarLength = 6;
constexpr int kPointerBarTile = 1024;
constexpr int kBackdropPaletteBank = 10;
// Equal to the three 32-pixel pieces the header shows; text past this width would have no sprite
// to appear in.
constexpr int kPrepTitleWidth = 96;
constexpr int kNodeTitleMessage = 384;  // the title on a node of kind 2
constexpr int kNodeKindWithoutTitle = 2;

// One row of the list. A null select behaves like a greyed entry when A is pressed, though the
// name keeps its normal colour.
struct PrepMenuEntry {
  PrepMenuSelect select;
  uint32_t helpId;  // 0: no help
  uint32_t nameId;
  uint8_t greyed;
  uint8_t id;
  TextLine name;
};

// Everything about the open menu, kept in the proc's work area and therefore gone once the proc
// ends. column and row are in tiles, and cursor indexes entries, so it has to stay below count.
struct PrepMenuList {
  uint8_t helpOpen;
  uint8_t cursor;
  uint8_t count;
  uint8_t state;
  int16_t column;
  int16_t row;
  PrepMenuAnswer onCancel;
  PrepMenuAnswer onStart;
  PrepMenuSelect onEnd;
  PrepMenuEntry entries[kPrepMenuCapacity];
};

void RunPrepMenu(Proc* proc);
void EndPrepMenu(Proc* proc);

const ProcCommand kPrepMenuListScript[] = {
    ProcCmdName("PrepMenu"),
    ProcCmdSetOnEnd(EndPrepMenu),
    ProcCmdSetRoutine(RunPrepMenu),
    ProcCmdEnd(),
};

PrepMenuList* ListOf(Proc* proc) { return ProcUserArea<PrepMenuList>(proc); }

// Null when no menu runs; the public functions below rely on this to turn into no-ops or return a
// default.
PrepMenuList* RunningList() {
  Proc* proc = ProcFindByScript(kPrepMenuListScript);
  return proc ? ListOf(proc) : nullptr;
}

// A menu started directly in a proc tree has the tree as its parent, which is not a proc.
// Callbacks then receive null.
Proc* MenuParent(Proc* proc) { return ProcIsTree(proc->parent) ? nullptr : proc->parent; }

void PlaySound(int id) {
  if (!SoundEffectsOff()) StartSong(id);
}

int PointerX(const PrepMenuList* list) { return list->column * 8 + 12; }
// Entries are two tile rows apart, hence 16 pixels a step. With row 3 and cursor 1 this gives 16 +
// 24 + 8 = 48, the top of the name DrawNames puts on tile row 3 + 1 + 2 = 6.
int PointerY(const PrepMenuList* list) { return list->cursor * 16 + list->row * 8 + 8; }

void DrawNames(PrepMenuList* list) {
  uint16_t* map = BgMapBuffer(0);
  for (int i = 0; i < list->count; ++i) {
    PrepMenuEntry& entry = list->entries[i];
    // The line keeps its earlier glyphs, so a redraw after a name or grey change has to wipe it
    // first.
    ClearTextLine(&entry.name);
    SetTextColor(&entry.name, entry.greyed ? 1 : 0);
    DrawTextString(&entry.name, GetMessageText(static_cast<int>(entry.nameId)));
    const int row = list->row + 1 + 2 * i;
    const int column = list->column + 2;
    // The row limit is 31 rather than 32 because a name is two tiles tall and its lower half needs
    // the next row. Names outside the map are skipped, which lets the menu be placed partly off
    // it.
    if (row >= 0 && row < 31 && column >= 0 && column < 32)
      PutTextLineOnMap(&entry.name, map + row * 32 + column);
  }
}

void ClearArea(const PrepMenuList* list) {
  // One row more than the frame PlacePrepMenu paints: three entries have a frame of 8 rows and
  // clear 9. The height comes from the current count, so the list must still exist.
  const int rows = list->count * 2 + 3;
  for (int bg = 0; bg < 2; ++bg) {
    uint16_t* map = BgMapBuffer(bg);
    for (int y = list->row; y < list->row + rows; ++y) {
      for (int x = list->column; x < list->column + kPrepMenuWindowColumns; ++x) {
        if (x >= 0 && x < 32 && y >= 0 && y < 32) map[y * 32 + x] = 0;
      }
    }
  }
  // Bits 0 and 1 stand for the two backgrounds cleared above, names and frame.
  RequestBgMapUpload(0x3);
}

void OpenHelpFor(PrepMenuList* list) {
  const PrepMenuEntry& entry = list->entries[list->cursor];
  if (entry.helpId) {
    PopUpHelpBox(PointerX(list), PointerY(list), static_cast<int>(entry.helpId));
    // Remembered so that RunPrepMenu gives B and R to the help box, and so that MoveCursor makes
    // the box follow the cursor.
    list->helpOpen = 1;
  } else if (list->helpOpen) {
    // Reached when the cursor moves, with help open, onto an entry that has none; otherwise the
    // previous entry's text would stay up.
    DismissHelpBox();
    list->helpOpen = 0;
  }
}

// The decision keys; true when one was acted on.
bool HandleDecision(Proc* proc, PrepMenuList* list, uint16_t keys) {
  PrepMenuEntry& entry = list->entries[list->cursor];
  // Keys are tried in the order R, A, B, Start and at most one acts per frame. R counts as handled
  // even on an entry without help, which also holds back cursor movement for that frame.
  if (keys & kKeyR) {
    if (entry.helpId) OpenHelpFor(list);
    return true;
  }
  if (keys & kKeyA) {
    if (entry.greyed || !entry.select) {
      PlaySound(kSoundRefused);
    } else {
      // Set before the callback runs, so a select that calls ActivatePrepMenu keeps the menu live.
      // Otherwise the menu takes no more input until someone activates it, which prevents a second
      // choice during a fade.
      list->state = kPrepMenuIdle;
      entry.select(MenuParent(proc));
      PlaySound(kSoundConfirm);
    }
    return true;
  }
  if ((keys & kKeyB) && list->onCancel) {
    // Unlike select, the callback answers whether it accepts. False leaves the state alone and the
    // menu stays usable; true makes it idle after the callback returns, overriding any state the
    // callback set. Without a callback B falls through to the Start test.
    if (list->onCancel(MenuParent(proc))) {
      list->state = kPrepMenuIdle;
      PlaySound(kSoundCancel);
    } else {
      PlaySound(kSoundRefused);
    }
    return true;
  }
  if ((keys & kKeyStart) && list->onStart) {
    if (list->onStart(MenuParent(proc))) {
      PlaySound(kSoundConfirm);
      list->state = kPrepMenuIdle;
    } else {
      PlaySound(kSoundRefused);
    }
    return true;
  }
  return false;
}

// Holding a direction stops at the end of the list; wrapping takes a fresh press. With four
// entries, a held Down rests on index 3, and pressing it again goes to 0. RunPrepMenu keeps empty
// lists away, since count - 1 would wrap to 255 here.
void MoveCursor(PrepMenuList* list) {
  const uint16_t repeated = gKeyState->repeated;
  const uint16_t fresh = gKeyState->newPresses;
  const int before = list->cursor;
  if (repeated & kKeyUp) {
    if (list->cursor > 0) {
      --list->cursor;
    } else if (fresh & kKeyUp) {
      list->cursor = static_cast<uint8_t>(list->count - 1);
    }
  }
  if (repeated & kKeyDown) {
    if (list->cursor < list->count - 1) {
      ++list->cursor;
    } else if (fresh & kKeyDown) {
      list->cursor = 0;
    }
  }
  // Also covers a one-entry list, where wrapping lands on the same entry and should make no sound.
  if (list->cursor == before) return;
  PlaySound(kSoundMenuStep);
  if (list->helpOpen) OpenHelpFor(list);
}

void RunPrepMenu(Proc* proc) {
  PrepMenuList* list = ListOf(proc);
  // Frozen swaps the moving pointer for a still hand, marking the chosen entry while something
  // else has control. Idle, by contrast, keeps the normal pointer but ignores keys.
  if (list->state == kPrepMenuFrozen) {
    HideMenuPointer();
    DrawStaticPointingHand(PointerX(list), PointerY(list));
    return;
  }
  PlaceMenuPointer(PointerX(list), PointerY(list), kPointerBarLength, kPointerBarTile);
  if (list->state != kPrepMenuActive || list->count == 0) return;
  const uint16_t keys = gKeyState->newPresses;
  // While help is open, A and Start do nothing and B closes the box instead of cancelling the
  // menu. Up and Down still work and take the box along.
  if (list->helpOpen) {
    if (keys & (kKeyB | kKeyR)) {
      DismissHelpBox();
      list->helpOpen = 0;
      return;
    }
  } else if (HandleDecision(proc, list, keys)) {
    return;
  }
  MoveCursor(list);
}

void EndPrepMenu(Proc* proc) {
  PrepMenuList* list = ListOf(proc);
  if (list->onEnd) list->onEnd(MenuParent(proc));
}

}  // namespace

void StartPrepMenuList(Proc* parent) {
  // The other functions look the list up by script, so a second one running would make it unclear
  // which they reach.
  EndProcsOfScript(kPrepMenuListScript);
  Proc* proc = ProcSpawn(kPrepMenuListScript, parent);
  PrepMenuList* list = ListOf(proc);
  *list = {};
  StartMenuPointer(proc);
  LoadMenuPointerGfx(kPointerGfxOffset, kPointerPalette);
}

// Adds an entry, or updates it in place when the id is already listed, keeping its position.
// Nothing is drawn here; changes show after PlacePrepMenu or RedrawPrepMenu.
void AddPrepMenuEntry(int id, PrepMenuSelect select, bool greyed, int nameId, int helpId) {
  PrepMenuList* list = RunningList();
  if (!list) return;
  PrepMenuEntry* entry = nullptr;
  for (int i = 0; i < list->count; ++i) {
    if (list->entries[i].id == id) entry = &list->entries[i];
  }
  if (!entry) {
    if (list->count >= kPrepMenuCapacity) {
      LogWarning("preparations menu: entry %d left out; the list holds %d", id, kPrepMenuCapacity);
      return;
    }
    entry = &list->entries[list->count++];
    entry->id = static_cast<uint8_t>(id);
    // Done once per slot: an updated entry reuses its text line rather than setting up another.
    InitTextLine(&entry->name, kPrepMenuNameColumns);
  }
  entry->select = select;
  entry->greyed = greyed ? 1 : 0;
  entry->nameId = static_cast<uint32_t>(nameId);
  entry->helpId = static_cast<uint32_t>(helpId);
}

void SetPrepMenuCancel(PrepMenuAnswer callback) {
  if (PrepMenuList* list = RunningList()) list->onCancel = callback;
}

void SetPrepMenuStart(PrepMenuAnswer callback) {
  if (PrepMenuList* list = RunningList()) list->onStart = callback;
}

void SetPrepMenuOnEnd(PrepMenuSelect callback) {
  if (PrepMenuList* list = RunningList()) list->onEnd = callback;
}

// Moves the cursor without sound or callback; an id that is not listed leaves it where it was.
void SelectPrepMenuEntry(int id) {
  PrepMenuList* list = RunningList();
  if (!list) return;
  for (int i = 0; i < list->count; ++i) {
    if (list->entries[i].id == id) list->cursor = static_cast<uint8_t>(i);
  }
}

// Returns 0 for a missing or empty list too, and 0 is also the Pick Units id, so callers that must
// tell these apart need CountPrepMenuEntries or IsPrepMenuOpen.
int GetPrepMenuEntry() {
  const PrepMenuList* list = RunningList();
  return list && list->count ? list->entries[list->cursor].id : 0;
}

int CountPrepMenuEntries() {
  const PrepMenuList* list = RunningList();
  return list ? list->count : 0;
}

int GetPrepMenuEntryAt(int index, bool* greyed) {
  const PrepMenuList* list = RunningList();
  if (!list || index < 0 || index >= list->count) return -1;
  if (greyed) *greyed = list->entries[index].greyed != 0;
  return list->entries[index].id;
}

// Call after the last entry is added, since the frame's height follows the count: five entries
// give 12 rows. Entries added later would be drawn beyond the frame.
void PlacePrepMenu(int column, int row) {
  PrepMenuList* list = RunningList();
  if (!list) return;
  list->column = static_cast<int16_t>(column);
  list->row = static_cast<int16_t>(row);
  PaintWindowFrame(column, row, kPrepMenuWindowColumns, list->count * 2 + 2, 0);
  DrawNames(list);
  RequestBgMapUpload(0x3);
}

// Renews the names alone, for changed text or greying. The frame is not repainted, so a new
// position or count needs PlacePrepMenu.
void RedrawPrepMenu(int column, int row) {
  PrepMenuList* list = RunningList();
  if (!list) return;
  list->column = static_cast<int16_t>(column);
  list->row = static_cast<int16_t>(row);
  DrawNames(list);
  RequestBgMapUpload(0x1);
}

void ClearPrepMenuArea() {
  if (const PrepMenuList* list = RunningList()) ClearArea(list);
}

void ClosePrepMenu() {
  Proc* proc = ProcFindByScript(kPrepMenuListScript);
  if (!proc) return;
  // The area is cleared first because its position and size are stored in the proc about to end.
  ClearArea(ListOf(proc));
  ProcTerminate(proc);
}

bool IsPrepMenuOpen() { return ProcFindByScript(kPrepMenuListScript) != nullptr; }

void ActivatePrepMenu() {
  if (PrepMenuList* list = RunningList()) list->state = kPrepMenuActive;
}

void FreezePrepMenu() {
  if (PrepMenuList* list = RunningList()) list->state = kPrepMenuFrozen;
}

void IdlePrepMenu() {
  if (PrepMenuList* list = RunningList()) list->state = kPrepMenuIdle;
}

// --- Header label -------------------------------------------------------------------

int ComputePrepChapterLabel(int kind, int n, PrepHeaderSprite out[kPrepHeaderLabelSpriteMax]) {
  // n is twice the chapter number, an odd value marking a half chapter. For kind 1, n = 25 gives
  // the half mark at 220, the label at 156, then digits 1 and 2 at 204 and 212. Below 20 the tens
  // digit is blank, so n = 11 reads 5 and a half.
  if (kind <= 0 || kind > 4) return 0;
  constexpr int kLabelY = 8;
  const bool third = kind == 3;
  int labelX = third ? 164 : 160;
  if (kind == 4) {
    out[0] = {kPrepHeaderLabel, static_cast<uint8_t>(kind), static_cast<int16_t>(labelX), kLabelY};
    return 1;
  }
  int count = 0;
  if (n & 1) {
    out[count++] = {kPrepHeaderHalfMark, 0, static_cast<int16_t>(third ? 216 : 220), kLabelY};
    labelX -= 4;
  }
  out[count++] = {kPrepHeaderLabel, static_cast<uint8_t>(kind), static_cast<int16_t>(labelX), kLabelY};
  const auto tens = static_cast<uint8_t>(n < 20 ? kPrepHeaderBlankDigit : n / 20);
  const auto ones = static_cast<uint8_t>(n / 2 % 10);
  out[count++] = {kPrepHeaderDigit, tens, static_cast<int16_t>(labelX + (third ? 44 : 48)), kLabelY};
  out[count++] = {kPrepHeaderDigit, ones, static_cast<int16_t>(labelX + (third ? 52 : 56)), kLabelY};
  return count;
}

int PrepHeaderChapterKind(int chapter) {
  // The two ranges are tested before the story-node check, so chapters 36 to 55 keep kinds 2 and 3
  // whatever that check would say. Kind 0 yields no label; the others pick the label picture.
  if (chapter >= 36 && chapter <= 45) return 2;
  if (chapter >= 46 && chapter <= 55) return 3;
  if (IsStoryNodeOfChapter(chapter)) return 4;
  if (chapter == 21 || chapter == 22 || chapter == 34 || chapter == 35) return 0;
  return 1;
}

// --- Header sprites ----------------------------------------------------------------

namespace {

constexpr uint32_t kPrepHeaderAnimRom = 0x08AE34EC;
constexpr int kPrepHeaderAnimX = 60;
constexpr int kPrepHeaderAnimY = 16;
constexpr int kPrepHeaderAnimTileBase = 0x9E40;
constexpr int kPrepHeaderAnimLayer = 13;
// The chapter title's three pieces stand inside the main menu's top frame
// (from its left edge tile at x 128 to its right one at x 232): at x 128,
// as first placed, a title as wide as its 96 pixels began on the frame's
// left edge. A tile further right the whole room lies within the frame.
constexpr int16_t kPrepTitleSpriteX[] = {136, 168, 200};
constexpr int16_t kPrepTitleSpriteY = 24;
constexpr int16_t kPrepLegendY = 140;
constexpr int16_t kPrepStartLegendX = 20;
constexpr int16_t kPrepCancelLegendX = 100;
constexpr int16_t kPrepFinalX = 116;
constexpr int16_t kPrepFinalYLinkArena = 32;
constexpr int16_t kPrepFinalY = 40;
constexpr int kPrepLegendBlinkBit = 4;     // frame counter bit 2
constexpr int kPrepTitlePieceColumns = 4;  // a 32-pixel piece of the title line
constexpr int kPrepSheetRowTiles = 32;
constexpr int kPrepLabelTilesPerKind = 8;
constexpr int kPrepLegendSheetTile = kPrepHeaderLegendObjOffset / static_cast<int>(kObjTileBytes);
constexpr int kPrepLabelSheetTile = kPrepHeaderLabelObjOffset / static_cast<int>(kObjTileBytes);
// The palette number sits in the top four bits of a sprite's tile word, so it can be OR-ed with
// the tile number.
constexpr int kPrepLegendPaletteBits = kPrepHeaderLegendPalette << 12;
constexpr int kPrepLabelPaletteBits = kPrepHeaderLabelPalette << 12;

// Two 32 x 16 pieces side by side (their tiles four apart in a sheet row),
// and four 32 x 8 pieces for the 128-pixel rule.
constexpr uint16_t kPrep64x16[] = {
    2, kSpriteShapeWide, 2 << kSpriteSizeShift, 0, kSpriteShapeWide, 2 << kSpriteSizeShift | 32, 4,
};
constexpr uint16_t kPrep128x8[] = {
    4,  kSpriteShapeWide, 1 << kSpriteSizeShift,      0, kSpriteShapeWide, 1 << kSpriteSizeShift | 32,
    4,  kSpriteShapeWide, 1 << kSpriteSizeShift | 64, 8, kSpriteShapeWide, 1 << kSpriteSizeShift | 96,
    12,
};
// The rule's four pieces use 16 consecutive tiles; starting past column 16 would run them into the
// next sheet row.
static_assert(kPrepLabelFinal % kPrepSheetRowTiles + 16 <= kPrepSheetRowTiles, "the rule fits its row");

void PrepHeaderStep(Proc* proc);
void PrepHeaderEnd(Proc* proc);

const ProcCommand kPrepHeaderScript[] = {
    ProcCmdSetOnEnd(PrepHeaderEnd),
    ProcCmdSetRoutine(PrepHeaderStep),
    ProcCmdEnd(),
};

PrepHeaderState* PrepHeaderOf(Proc* proc) { return ProcUserArea<PrepHeaderState>(proc); }

PrepHeaderState* RunningHeader() {
  Proc* proc = ProcFindByScript(kPrepHeaderScript);
  return proc ? PrepHeaderOf(proc) : nullptr;
}

struct PrepHeaderPicture {
  const uint16_t* list;  // null: nothing drawn
  int tiles;             // palette and first tile
};

// The title pieces show the sprite-font line of the chapter's title, 32
// pixels each; the rest come from the legend and label sheets.
PrepHeaderPicture PrepHeaderPictureOf(const PrepHeaderSprite& sprite) {
  const uint16_t* tall = SpritePieceList(kPiece8x16, kFlipNone);
  switch (sprite.shape) {
    // Labels lie eight tiles apart, starting with kind 1: kind 3 begins 16 tiles after the first.
    // Kind 0 never gets here, as it produces no label sprite.
    case kPrepHeaderLabel:
      return {kPrep64x16, kPrepLabelPaletteBits | (kPrepLabelSheetTile + kPrepLabelFirst +
                                                   kPrepLabelTilesPerKind * (sprite.glyph - 1))};
    case kPrepHeaderHalfMark:
      return {tall, kPrepLabelPaletteBits | (kPrepLabelSheetTile + kPrepLabelHalfMark)};
    case kPrepHeaderDigit:
      if (sprite.glyph == kPrepHeaderBlankDigit) return {nullptr, 0};
      return {tall, kPrepLabelPaletteBits | (kPrepLabelSheetTile + kPrepLabelDigits + sprite.glyph)};
    case kPrepHeaderTitle: {
      // Already includes the palette bits. The pieces split one line, so piece 2 starts eight
      // tiles in; before the title is drawn the value is negative and the piece is skipped.
      const int titleTiles = PrepChapterTitleTiles();
      if (titleTiles < 0) return {nullptr, 0};
      return {SpritePieceList(kPiece32x16, kFlipNone), titleTiles + kPrepTitlePieceColumns * sprite.glyph};
    }
    case kPrepHeaderStartLegend:
      return {SpritePieceList(kPiece32x16, kFlipNone),
              kPrepLegendPaletteBits | (kPrepLegendSheetTile + kPrepLegendStart)};
    case kPrepHeaderCancelLegend:
      return {SpritePieceList(kPiece32x16, kFlipNone),
              kPrepLegendPaletteBits | (kPrepLegendSheetTile + kPrepLegendCancel)};
    case kPrepHeaderFinal:
      return {kPrep128x8, kPrepLabelPaletteBits | (kPrepLabelSheetTile + kPrepLabelFinal)};
    default: return {nullptr, 0};
  }
}

void PrepHeaderStep(Proc* proc) {
  PrepHeaderState* s = PrepHeaderOf(proc);
  PrepHeaderSprite sprites[kPrepHeaderSpriteMax];
  Proc* menu = FindAtMenu();
  // Without the main menu the count is 0, which in the link arena hides the Start legend.
  const int deployed = menu ? AtMenuStateOf(menu)->deployedCount : 0;
  const int count = ComposePrepHeaderSprites(*s, IsLinkArenaMode(), deployed, sprites);
  for (int i = 0; i < count; ++i) {
    const PrepHeaderPicture picture = PrepHeaderPictureOf(sprites[i]);
    if (picture.list) QueueSprite(kPrepHeaderLayer, sprites[i].x, sprites[i].y, picture.list, picture.tiles);
  }
  ++s->frame;
}

void PrepHeaderEnd(Proc* proc) {
  PrepHeaderState* s = PrepHeaderOf(proc);
  // The animation is a separate proc that may already have ended, so it is checked before being
  // ended here.
  if (s->anim && ProcIsLive(s->anim)) SpriteAnimEndProc(s->anim);
  s->anim = nullptr;
}

// A blinking legend is hidden for frames 0 to 3 and shown for 4 to 7, repeating every eight
// frames.
bool PrepLegendShown(uint8_t steady, uint16_t frame) { return steady || (frame & kPrepLegendBlinkBit); }

}  // namespace

// Depends on nothing but its arguments and draws nothing. The fullest result is ten sprites: four
// for the label, three title pieces, two legends and the rule; out must have room for them. The
// link arena shows no label, title or cancel legend.
int ComposePrepHeaderSprites(const PrepHeaderState& state, bool linkArena, int deployedCount,
                             PrepHeaderSprite out[kPrepHeaderSpriteMax]) {
  int count = 0;
  if (linkArena) {
    if (deployedCount != 0) out[count++] = {kPrepHeaderStartLegend, 0, kPrepStartLegendX, kPrepLegendY};
    out[count++] = {kPrepHeaderFinal, 0, kPrepFinalX, kPrepFinalYLinkArena};
    return count;
  }
  count = ComputePrepChapterLabel(state.kind, state.number, out);
  for (int piece = 0; piece < 3; ++piece) {
    out[count++] = {kPrepHeaderTitle, static_cast<uint8_t>(piece), kPrepTitleSpriteX[piece],
                    kPrepTitleSpriteY};
  }
  if (PrepLegendShown(state.startSteady, state.frame))
    out[count++] = {kPrepHeaderStartLegend, 0, kPrepStartLegendX, kPrepLegendY};
  if (PrepLegendShown(state.cancelSteady, state.frame))
    out[count++] = {kPrepHeaderCancelLegend, 0, kPrepCancelLegendX, kPrepLegendY};
  out[count++] = {kPrepHeaderFinal, 0, kPrepFinalX, kPrepFinalY};
  return count;
}

void StartPrepHeaderSprites(Proc* parent) {
  EndPrepHeaderSprites();
  Proc* proc = ProcSpawn(kPrepHeaderScript, parent);
  PrepHeaderState* s = PrepHeaderOf(proc);
  *s = {};
  s->startSteady = 1;
  s->cancelSteady = 1;
  const bool linkArena = IsLinkArenaMode();
  // In the link arena kind and number stay 0, as its header has no chapter label.
  if (!linkArena) {
    const int chapter = gPlayState.chapter;
    s->kind = static_cast<uint8_t>(PrepHeaderChapterKind(chapter));
    if (const ChapterInfo* info = GetChapterInfo(chapter)) s->number = info->chapterNumber;
  }
  SyncMapSpriteAnimFrame();
  // If the animation data cannot be had, anim stays null and the remaining header sprites still
  // appear.
  if (const void* file = RomData<void>(kPrepHeaderAnimRom, 4)) {
    s->anim = SpriteAnimStartProc(file, kPrepHeaderAnimX, kPrepHeaderAnimY, kPrepHeaderAnimTileBase,
                                  linkArena ? 1 : 0, kPrepHeaderAnimLayer);
  }
}

void EndPrepHeaderSprites() {
  if (Proc* proc = ProcFindByScript(kPrepHeaderScript)) ProcTerminate(proc);
}

// Clears the steady flag, so the legend follows the frame counter from the next step; starting the
// header again makes it steady.
void BlinkPrepStartLegend() {
  if (PrepHeaderState* s = RunningHeader()) s->startSteady = 0;
}

void BlinkPrepCancelLegend() {
  if (PrepHeaderState* s = RunningHeader()) s->cancelSteady = 0;
}

const PrepHeaderState* GetPrepHeaderState() { return RunningHeader(); }

// --- Items screen line scroll ----------------------------------------------------------

void PrepItemsHBlankScroll() {
  const int line = Reg16(kRegLineCounter) & 0xFF;
  uint16_t& offset = Reg16(kRegBgOffset + 2);
  if (line == 71) {
    offset = 252;
  } else if (line >= 160) {
    offset = 248;
  }
}

// --- Chapter title ---------------------------------------------------------------------

EWRAM_DATA static GlyphFont sPrepTitleFont;
// The tile and palette of the title line's first column; -1 before a title is drawn.
static int32_t sPrepTitleTiles = -1;

// Draws into sprite memory with its own font and records where the pieces can find it. Drawing
// again at another offset or palette moves the header's title along, since the position is read
// each frame.
void DrawPrepChapterTitle(int objVramOffset, int paletteBank) {
  InitSpriteFont(&sPrepTitleFont, kObjVramBase + static_cast<uint32_t>(objVramOffset), paletteBank);
  SelectGlyphSet(0);  // a sprite font starts without glyphs
  LoadPaletteData(ConsoleAddress<const void>(kFontPaletteRom),
                  (kFirstSpritePalette + paletteBank) * kPaletteBytes, kPaletteBytes);
  TextLine line;
  InitFullWidthTextLine(&line);
  FillTextLine(&line, 0);
  int message = 0;
  if (GetChapterNodeKind() == kNodeKindWithoutTitle) {
    message = kNodeTitleMessage;
  } else if (const ChapterInfo* info = GetChapterInfo(gPlayState.chapter)) {
    message = info->titleTextId;
  }
  const char* text = GetMessageText(message);
  DrawTextInRoom(&line, 0, kPrepTitleWidth, 0, text);
  // Bytes become tiles at 32 each: offset 4096 with palette 2 and first column 0 gives 8192 + 128
  // = 8320.
  sPrepTitleTiles = (paletteBank & 15) << 12 | (objVramOffset / 32 + line.firstColumn);
  // Later text would otherwise go on being drawn with the title's sprite font.
  SelectFont(nullptr);
}

int PrepChapterTitleTiles() { return sPrepTitleTiles; }

// --- Backdrop --------------------------------------------------------------------------

void StartDefaultBackdrop() {
  // Ending a running backdrop first keeps repeated calls from stacking two. The new one hangs from
  // tree 3 rather than from the calling screen, so it lasts until EndDefaultBackdrop or another
  // end call.
  EndScrollingBackdrop();
  StartScrollingBackdrop(ProcTree(3), nullptr, kBackdropPaletteBank);
}

void EndDefaultBackdrop() { EndScrollingBackdrop(); }
