/*
 * Plays the windows that announce weapon rank-ups, broken weapons and new weapon types once a
 * battle is over. BeginBattlePopups compares the two units, stores what is due in the proc's
 * BattlePopupState and spawns one of two scripts; with nothing due it ends the proc at once and
 * sets gBattlePopupsDone. The scripts alternate steps that draw a window with steps that count its
 * frames and clear it. The closing step sets the flag and restores the music volume, after which
 * the proc idles until EndBattlePopups ends it.
 */
#include "battleanim/battle_popups.h"

#include <algorithm>
#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_sound.h"
#include "battleanim/efx_display.h"
#include "engine/core/ram_layout.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/level_ups.h"

Proc* gBattlePopupProc;
uint32_t gBattlePopupsDone;

namespace {

constexpr int kPopupTree = 3;
constexpr int kOpeningPause = 17;
constexpr int kClosingPause = 17;
// These frame counts become the popup's limit. WaitPopup still returns while the counter equals
// the limit, so 96 holds the window for 96 calls and clears it on the 97th.
constexpr int kRankUpFrames = 96;
constexpr int kBrokeFrames = 108;
constexpr int kNewTypeFrames = 96;
constexpr int kNewTypeGap = 20;
constexpr int kRankUpSound = 90;
constexpr int kBrokeSound = 92;
constexpr int kPopupSoundVolume = 256;
constexpr int kPopupMusicVolume = 128;
constexpr int kNormalMusicVolume = 256;
constexpr int kWeaponTypes = 8;

// Window pictures of the ROM.
constexpr uint32_t kPopupFrameTilesRom = 0x08A453F0;
constexpr uint32_t kPopupPieceMapRom = 0x08EFFF6C;
constexpr uint32_t kPopupPaletteRom = 0x08A45570;
constexpr uint32_t kPopupTextBackgroundRom = 0x08A45490;
constexpr uint32_t kPopupFrameTilesVram = kEfxBgTilesAddress;  // tile 256
// Tile 264 at 32 bytes a tile is offset 0x2100, eight tiles after the frame's first one, so this
// address and kPopupTextFirstTile have to change together.
constexpr uint32_t kPopupTextVram = 0x06002100;
constexpr int kPopupTextFirstTile = 264;
constexpr int kPopupBg = 1;
constexpr int kPopupBgPalette = 1;
constexpr uint16_t kPopupMapAdded = 0x1100;  // palette bank 1, tile base 256
constexpr int kPieceMapColumns = 26;
constexpr int kPieceMapRows = 4;
constexpr int kPieceRightEdge = 24;  // its last two columns close the window
// The window must stay within the map's 32 columns: a text line of at most
// 28 tiles between the frame's two columns at each end.
constexpr int kMaxTextTiles = 32 - 4;
constexpr int kPopupTop = 48;

// Messages of the texts.
constexpr int kRankUpMessageA = 1;
constexpr int kRankUpMessageB = 2;
constexpr int kBrokeMessage = 6;
constexpr int kNewTypeMessage = 19;
constexpr int kRankUpGap = 16;
constexpr int kBrokeGap = 20;

// The icon: sprite tile 64, sprite palette bank 2.
constexpr int kPopupIconObjTile = 64;
constexpr int kPopupIconSpritePalette = kFirstSpritePalette + 2;
constexpr uint16_t kPopupIconOamBase = 0x2440;  // tile 64, priority 1, palette bank 2
constexpr int kPopupIconPriority = 150;
// Eight pixels below kPopupTop, which centres the 16-pixel icon in the 32 pixels of the four map
// rows.
constexpr int kPopupIconY = 56;
constexpr uint32_t kPopupIconSprite16x16 = 0x40000000;  // square, size 1

// The icon's one-sprite list and its script, in console memory.
struct PopupIconArea {
  uint32_t attributes;  // attributes 0 (low half) and 1 (high half)
  uint16_t attr2;
  int16_t x, y;
  // Brings the entry to 12 bytes, so that listEnd lies where the attributes of a second entry
  // would be read.
  uint16_t unused;
  uint32_t listEnd;
  uint32_t script[2];
};
// The area is written through a fixed console address, so these checks pin its size and keep it
// behind the animation buffers and inside EWRAM.
static_assert(sizeof(PopupIconArea) == kBattlePopupIconAnimBytes);
static_assert(kBattlePopupIconAnimAddress >= kBattleAnimBuffersAddress + sizeof(BattleAnimBuffers));
static_assert(kBattlePopupIconAnimAddress + kBattlePopupIconAnimBytes <= kEwramBase + kEwramSize);

GlyphFont gPopupFont;
TextLine gPopupTextLine;

enum class PopupGuard { kPicture, kCount };
bool gPopupGuardLogged[static_cast<int>(PopupGuard::kCount)];

BattlePopupState* StateOf(Proc* proc) { return ProcUserArea<BattlePopupState>(proc); }

// Rebuilds the icon's data in its fixed area and returns the script in it. There is one such area,
// so one popup icon can exist at a time. The sprite list comes first in the struct, which is why
// the area's own address serves as the list's address in the script word.
const uint32_t* BuildPopupIconScript() {
  PopupIconArea* area = ConsoleAddress<PopupIconArea>(kBattlePopupIconAnimAddress);
  area->attributes = kPopupIconSprite16x16;
  area->attr2 = 0;
  area->x = 0;
  area->y = 0;
  area->unused = 0;
  area->listEnd = kAnimSpriteListEnd;
  area->script[0] = (kBattlePopupIconAnimAddress & kAnimWordFrameListMask) | 1;  // one frame
  area->script[1] = kAnimWordEnd;
  return area->script;
}

// A picture of the ROM into `destination`; false (logged once) when the
// address does not lead to compressed data.
bool LoadPicture(uint32_t rom, void* destination, size_t capacity) {
  // Checked before decompressing, because the addresses are fixed and the user's ROM may hold
  // something else there. The one log flag covers all the pictures, so a second bad address stays
  // silent.
  if (RomCompressedSizeAt(rom) == 0) {
    bool& logged = gPopupGuardLogged[static_cast<int>(PopupGuard::kPicture)];
    if (!logged) {
      logged = true;
      LogWarning(
          "battle popup: the picture at 0x%08X is not compressed data of the ROM; it is left out "
          "(further cases are not logged)",
          rom);
    }
    return false;
  }
  DecompressBounded(ConsoleAddress<const void>(rom), destination, capacity);
  return true;
}

// Bounds the picture by the bytes left in the memory region. The result is dropped: if the picture
// is missing, the tiles stay as they were and the window is still built.
void LoadToVram(uint32_t rom, uint32_t vram) {
  void* destination = ConsoleAddress<void>(vram);
  LoadPicture(rom, destination, ConsoleBytesToRegionEnd(destination));
}

int MessageWidth(int id) { return TextWidth(GetMessageText(id)); }

// Writes the window into the top left corner of the map buffer; the background's scroll later
// moves it into place. A row is two left columns, `tiles` middle columns and the two closing ones.
// With 10 tiles, map columns 2-11 take piece columns 2-11, and columns 12-13 take piece columns
// 24-25. The piece map must already be in bgTileBuffer.
void DrawWindowFrame(int tiles) {
  const EfxResources& res = CurrentEfxResources();
  const uint16_t* pieces = reinterpret_cast<const uint16_t*>(res.bgTileBuffer);
  uint16_t* map = BgMapBuffer(kPopupBg);
  for (int row = 0; row < kPieceMapRows; ++row) {
    const uint16_t* from = pieces + row * kPieceMapColumns;
    uint16_t* to = map + row * 32;
    int column = 0;
    to[column++] = static_cast<uint16_t>(from[0] + kPopupMapAdded);
    to[column++] = static_cast<uint16_t>(from[1] + kPopupMapAdded);
    for (int n = 0; n < tiles; ++n) to[column++] = static_cast<uint16_t>(from[2 + n] + kPopupMapAdded);
    to[column++] = static_cast<uint16_t>(from[kPieceRightEdge] + kPopupMapAdded);
    to[column++] = static_cast<uint16_t>(from[kPieceRightEdge + 1] + kPopupMapAdded);
  }
}

// `value` is a weapon for the first two kinds and a weapon type otherwise. A rank-up shows the
// icon of the weapon's type, a broken weapon its own item icon; the two icon groups use different
// palettes, hence 1 or 0. The slots are reset first, before the new icon is loaded.
void ShowIcon(int kind, int value) {
  ResetIconSlots();
  switch (kind) {
    case kPopupWeaponRankUp:
      LoadIconPalette(1, kPopupIconSpritePalette);
      LoadIconToObjVram(kWeaponTypeIconBase + ItemWeaponType(value), kPopupIconObjTile);
      break;
    case kPopupWeaponBroke:
      LoadIconPalette(0, kPopupIconSpritePalette);
      LoadIconToObjVram(ItemIconId(value), kPopupIconObjTile);
      break;
    default:
      LoadIconPalette(1, kPopupIconSpritePalette);
      LoadIconToObjVram(kWeaponTypeIconBase + value, kPopupIconObjTile);
      break;
  }
}

// --- The procs' steps --------------------------------------------------------------

void PopupOpeningWait(Proc* proc) {
  // The counter is 0 here because StartPopupProc cleared the state. It is left at 17, which
  // ShowPopup overwrites.
  BattlePopupState* popup = StateOf(proc);
  if (++popup->counter >= kOpeningPause) ProcStopRoutine(proc);
}

// Shared by both scripts. The counter restart matters: the previous step leaves its own count
// behind, and the wait that follows would be cut short by it.
void ShowPopup(Proc* proc, int kind, int value, int sound, int frames) {
  DrawBattlePopupWindow(proc, kind, value);
  QueueEfxSound(sound, kPopupSoundVolume);
  BattlePopupState* popup = StateOf(proc);
  popup->counter = 0;
  popup->limit = static_cast<uint16_t>(frames);
}

// A popup's wait: until the counter passes the limit, then the window and
// its icon go. Only the last popup of "ekrPopup" starts the closing pause
// afresh.
void WaitPopup(Proc* proc, int32_t value, bool resetsCounter) {
  // `value` is the field the matching show step tested. At 0 no window was drawn, so the step ends
  // at once and leaves the background, the icon and the counter alone.
  BattlePopupState* popup = StateOf(proc);
  if (value != 0) {
    if (++popup->counter <= popup->limit) return;
    if (popup->iconAnim) DeleteAnim(popup->iconAnim);  // none when every instance was in use
    popup->iconAnim = nullptr;
    ClearEfxBgMap();
    if (resetsCounter) popup->counter = 0;
  }
  ProcStopRoutine(proc);
}

// Show and wait steps come in pairs on one field, which therefore must not change between them. A
// field of 0 makes both pass without a window.
void ShowLeftRankUp(Proc* proc) {
  if (const int32_t item = StateOf(proc)->leftRankUpItem)
    ShowPopup(proc, kPopupWeaponRankUp, item, kRankUpSound, kRankUpFrames);
  ProcStopRoutine(proc);
}
void WaitLeftRankUp(Proc* proc) { WaitPopup(proc, StateOf(proc)->leftRankUpItem, false); }
void ShowRightRankUp(Proc* proc) {
  if (const int32_t item = StateOf(proc)->rightRankUpItem)
    ShowPopup(proc, kPopupWeaponRankUp, item, kRankUpSound, kRankUpFrames);
  ProcStopRoutine(proc);
}
void WaitRightRankUp(Proc* proc) { WaitPopup(proc, StateOf(proc)->rightRankUpItem, false); }
void ShowLeftBroken(Proc* proc) {
  if (const int32_t item = StateOf(proc)->leftBrokenItem)
    ShowPopup(proc, kPopupWeaponBroke, item, kBrokeSound, kBrokeFrames);
  ProcStopRoutine(proc);
}
void WaitLeftBroken(Proc* proc) { WaitPopup(proc, StateOf(proc)->leftBrokenItem, false); }
void ShowRightBroken(Proc* proc) {
  if (const int32_t item = StateOf(proc)->rightBrokenItem)
    ShowPopup(proc, kPopupWeaponBroke, item, kBrokeSound, kBrokeFrames);
  ProcStopRoutine(proc);
}
void WaitRightBroken(Proc* proc) { WaitPopup(proc, StateOf(proc)->rightBrokenItem, true); }

// Kept: the pause counts on from where the last wait left the counter, so
// it lasts 17 frames only after a wait that reset it, and 1 frame otherwise.
void PopupClosing(Proc* proc) {
  BattlePopupState* popup = StateOf(proc);
  // After a rank-up as the last popup the counter stands at 97, so the first call already passes
  // this test. After a broken weapon on the right it starts from 0 and takes 17 calls.
  if (++popup->counter < kClosingPause) return;
  gBattlePopupsDone = 1;
  SetMusicPlayersVolume(kNormalMusicVolume);
  ProcStopRoutine(proc);
}

// The proc stays until EndBattlePopups ends it.
void PopupIdle(Proc*) {}

// "ekrPopup2": the new weapon types.
constexpr uint16_t kLabelFirstType = 0;
constexpr uint16_t kLabelSecondType = 1;
constexpr uint16_t kLabelClosing = 5;

// Weapon type 0 is valid, so -1 marks an empty slot. An empty slot jumps past the following wait
// instead of ending the step, because WaitNewType does not check the slot.
void ShowNewType(Proc* proc, int32_t type, uint16_t skipTo) {
  if (type == kPopupNoNewType) {
    ProcGotoLabel(proc, static_cast<int16_t>(skipTo));
    return;
  }
  ShowPopup(proc, kPopupNewWeaponType, type, kRankUpSound, kNewTypeFrames);
  ProcStopRoutine(proc);
}
// The one-sided scenes reuse the first two weapon fields of the state for the first and second new
// type.
void ShowFirstNewType(Proc* proc) { ShowNewType(proc, StateOf(proc)->leftRankUpItem, kLabelSecondType); }
void ShowSecondNewType(Proc* proc) { ShowNewType(proc, StateOf(proc)->leftBrokenItem, kLabelClosing); }
// The constant 1 stands in for the value, since weapon type 0 would otherwise be taken for no
// popup.
void WaitNewType(Proc* proc) { WaitPopup(proc, 1, true); }

}  // namespace

// Both rank-ups come before both broken weapons, left before right. The right broken weapon's wait
// must stay last, as it is the one that resets the counter for the closing pause.
const ProcCommand kEkrPopupScript[] = {
    ProcCmdName("ekrPopup"),
    ProcCmdSetRoutine(PopupOpeningWait),
    ProcCmdSetRoutine(ShowLeftRankUp),
    ProcCmdSetRoutine(WaitLeftRankUp),
    ProcCmdSetRoutine(ShowRightRankUp),
    ProcCmdSetRoutine(WaitRightRankUp),
    ProcCmdSetRoutine(ShowLeftBroken),
    ProcCmdSetRoutine(WaitLeftBroken),
    ProcCmdSetRoutine(ShowRightBroken),
    ProcCmdSetRoutine(WaitRightBroken),
    ProcCmdSetRoutine(PopupClosing),
    ProcCmdSetRoutine(PopupIdle),
    ProcCmdEnd(),
};

// The sleep separates the first window from the second. With one new type the script still sleeps
// 20 frames, then ShowSecondNewType jumps to the closing label.
const ProcCommand kEkrPopup2Script[] = {
    ProcCmdName("ekrPopup2"),
    ProcCmdSetRoutine(PopupOpeningWait),
    ProcCmdLabel(kLabelFirstType),
    ProcCmdSetRoutine(ShowFirstNewType),
    ProcCmdSetRoutine(WaitNewType),
    ProcCmdSleep(kNewTypeGap),
    ProcCmdLabel(kLabelSecondType),
    ProcCmdSetRoutine(ShowSecondNewType),
    ProcCmdSetRoutine(WaitNewType),
    ProcCmdLabel(kLabelClosing),
    ProcCmdSetRoutine(PopupClosing),
    ProcCmdSetRoutine(PopupIdle),
    ProcCmdEnd(),
};

namespace {

// Undoes StartPopupProc when the search found nothing, so that a caller polling IsBattlePopupDone
// goes on at once. The music volume has not been lowered yet at this point.
void StopWithoutPopups() {
  gBattlePopupsDone = 1;
  ProcTerminate(gBattlePopupProc);
  gBattlePopupProc = nullptr;
}

// Clearing the state means "no popup" for the four weapon fields; "ekrPopup2" needs its two type
// slots set to kPopupNoNewType afterwards. The proc pointer is overwritten, so an earlier popup
// proc has to be ended first.
BattlePopupState* StartPopupProc(const ProcCommand* script) {
  gBattlePopupProc = ProcSpawn(script, kPopupTree);
  gBattlePopupsDone = 0;
  BattlePopupState* popup = StateOf(gBattlePopupProc);
  std::memset(popup, 0, sizeof *popup);
  return popup;
}

// The weapon a popup names. Kept: a broken weapon's value is 0 once it
// broke, so both popups name the weapon the unit took into the battle.
int32_t PopupWeaponOf(const BattleUnit* unit) { return unit->weaponBefore; }

}  // namespace

void BeginBattlePopups() {
  const BattleUnit* left = gBattleAnimSetup.leftUnit;
  const BattleUnit* right = gBattleAnimSetup.rightUnit;
  if (BattleAnimDistanceMode() == kDistanceOneSided) {
    BattlePopupState* popup = StartPopupProc(kEkrPopup2Script);
    popup->leftRankUpItem = kPopupNoNewType;
    popup->leftBrokenItem = kPopupNoNewType;
    for (int type = 0; left && right && type < kWeaponTypes; ++type) {
      // A type is new when the left unit has experience in it and the right unit has none. If
      // types 1, 4 and 6 qualify, 1 goes to the first slot and 6 replaces 4 in the second, so 4 is
      // not announced. If either unit is null the loop does not run and no popup follows.
      if (right->unit.weaponExp[type] != 0 || left->unit.weaponExp[type] == 0) continue;
      if (popup->leftRankUpItem == kPopupNoNewType) {
        popup->leftRankUpItem = type;
      } else {
        popup->leftBrokenItem = type;  // so it ends as the highest other one
      }
    }
    if (popup->leftRankUpItem == kPopupNoNewType) return StopWithoutPopups();
  } else {
    BattlePopupState* popup = StartPopupProc(kEkrPopupScript);
    const BattleUnit* units[kBattleSides] = {left, right};
    int32_t* rankUp[kBattleSides] = {&popup->leftRankUpItem, &popup->rightRankUpItem};
    int32_t* broken[kBattleSides] = {&popup->leftBrokenItem, &popup->rightBrokenItem};
    for (int side = 0; side < kBattleSides; ++side) {
      const BattleUnit* unit = units[side];
      // Sides without the player's palette get no popup, and neither does a missing unit.
      if (!unit || gBattleAnimSetup.factionPalette[side] != kFactionPalettePlayer) continue;
      if (HasWeaponRankUp(unit)) *rankUp[side] = PopupWeaponOf(unit);
      if (DidBattleUnitWeaponBreak(unit)) *broken[side] = PopupWeaponOf(unit);
    }
    if (!popup->leftRankUpItem && !popup->leftBrokenItem && !popup->rightRankUpItem &&
        !popup->rightBrokenItem) {
      return StopWithoutPopups();
    }
  }
  // Reached only with at least one popup due; PopupClosing turns the music up again.
  SetMusicPlayersVolume(kPopupMusicVolume);
}

bool IsBattlePopupDone() { return gBattlePopupsDone == 1; }

// Call it once IsBattlePopupDone is true: it removes neither a window still shown nor its icon,
// and does not restore the music volume. Calling it again does nothing.
void EndBattlePopups() {
  if (gBattlePopupProc) ProcTerminate(gBattlePopupProc);
  gBattlePopupProc = nullptr;
}

// Builds a whole window: frame tiles and piece map, font, frame, text, icon. The kind is switched
// on twice, first to measure the text and size the frame, then to draw it, so messages and gaps
// must match in both. With a null proc the icon is not recorded, and WaitPopup cannot delete it.
void DrawBattlePopupWindow(Proc* proc, int kind, int value) {
  const EfxResources& res = CurrentEfxResources();
  LoadToVram(kPopupFrameTilesRom, kPopupFrameTilesVram);
  const bool pieces = LoadPicture(kPopupPieceMapRom, res.bgTileBuffer, res.bgTileCapacity);
  // Without the piece map the buffer would still hold an earlier effect's data, which the frame
  // would show as tiles.
  if (!pieces) std::memset(res.bgTileBuffer, 0, 2 * kPieceMapColumns * kPieceMapRows);
  SetUpGlyphFont(&gPopupFont, kPopupTextVram, kPopupTextFirstTile, kPopupBgPalette);
  UseAltGlyphRenderer();
  if (const uint8_t* colours = RomData<uint8_t>(kPopupPaletteRom, kPaletteBytes))
    LoadPaletteData(colours, kPopupBgPalette * kPaletteBytes, kPaletteBytes);

  // Both in pixels; iconAt counts from the start of the text.
  int width;
  int iconAt;
  switch (kind) {
    case kPopupWeaponRankUp:
      // The icon fills the 16-pixel gap between the two messages. With messages of 40 and 60
      // pixels, iconAt is 40 and width 116.
      iconAt = MessageWidth(kRankUpMessageA);
      width = iconAt + MessageWidth(kRankUpMessageB) + kRankUpGap;
      break;
    case kPopupWeaponBroke: {
      const int name = TextWidth(ItemNameWithArticle(value, 1));
      width = name + MessageWidth(kBrokeMessage) + kBrokeGap;
      // The 20-pixel gap leaves 2 pixels on both sides of the 16-pixel icon.
      iconAt = name + 2;
      break;
    }
    default:
      width = MessageWidth(kNewTypeMessage) + 16;
      iconAt = width - 16;
      break;
  }
  // Mended: a text wider than the screen would have written the window
  // past the end of the map buffer; it is cut to the map's width.
  const int tiles = std::min((width + 7) / 8, kMaxTextTiles);
  DrawWindowFrame(tiles);

  TextLine* line = &gPopupTextLine;
  InitTextLine(line, tiles);
  // Spreads the rounding to whole tiles over both ends: a width of 116 takes 15 tiles, 120 pixels,
  // and starts at 2.
  const int cursorX = (tiles * 8 - width) / 2;
  SetTextCursorX(line, cursorX);
  // Loaded before any text is drawn, since it goes to the same tiles as the letters and would wipe
  // them out afterwards.
  LoadToVram(kPopupTextBackgroundRom, kPopupTextVram);
  switch (kind) {
    case kPopupWeaponRankUp:
      SetTextColor(line, 0);
      DrawTextString(line, GetMessageText(kRankUpMessageA));
      AdvanceTextCursor(line, kRankUpGap);
      DrawTextString(line, GetMessageText(kRankUpMessageB));
      break;
    case kPopupWeaponBroke:
      SetTextColor(line, 1);
      DrawTextString(line, ItemNameWithArticle(value, 1));
      AdvanceTextCursor(line, kBrokeGap);
      SetTextColor(line, 0);
      DrawTextString(line, GetMessageText(kBrokeMessage));
      break;
    default:
      SetTextColor(line, 0);
      DrawTextString(line, GetMessageText(kNewTypeMessage));
      break;
  }

  // Centres the window on the 240-pixel screen: the frame is tiles * 8 + 32 pixels wide, and 16
  // has been taken from both numbers. For 15 tiles this gives (224 - 136) / 2 = 44, with 152
  // pixels of window and 44 on the right.
  const int left = (224 - (tiles * 8 + 16)) / 2;
  // The scroll names the map point shown at the screen's corner, so a negative value moves the
  // window right and down.
  SetBgScroll(kPopupBg, -left, -kPopupTop);
  RequestBgMapUpload(1 << kPopupBg);

  ShowIcon(kind, value);
  AnimInstance* icon = CreateAnim(BuildPopupIconScript(), kPopupIconPriority);
  if (icon) {
    icon->oamBase = kPopupIconOamBase;
    // The 16 skips the two left frame columns. In the example above: 44 + 16 + 2 + 40 = 102.
    icon->x = static_cast<int16_t>(left + 16 + cursorX + iconAt);
    icon->y = kPopupIconY;
  }
  if (proc) StateOf(proc)->iconAnim = icon;

  RequestPaletteUpload();
  ClearBlendEffect();
  // With the window bits off, no hardware window left from the scene can clip the popup.
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
}
