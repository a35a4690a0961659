/*
 * Shows short messages over the map in three ways. A popup interprets a small command table twice,
 * first to measure its width, icon and song and then to draw, while its process script paces the
 * fade, the wait and the clean-up. A banner is built of sprites, and a second process fades it in
 * and out and then ends it. Notices are painted at once on the background, and their process just
 * waits and clears. Popup values pass through shared globals that are read when the window is
 * measured and drawn, some frames after the start call, so they must stay unchanged until then.
 */
#include "mapplay/windows/map_popups.h"

#include <array>

#include "engine/core/callback_procs.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/icons.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/numbers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/unit_table.h"

EWRAM_DATA int32_t PopupNumber;
// Also carries a weapon type for the rank-up popup, where it is added to the weapon icons' base
// instead of being looked up as an item.
EWRAM_DATA int PopupItem;
EWRAM_DATA MapUnit* PopupUnit;
// The popup process holds a pointer to this table rather than a copy, so its commands have to stay
// as they are until the window has been drawn.
EWRAM_DATA PopupCommand EventTextPopup[4];

namespace {

constexpr int kDefaultDuration = 96;
constexpr int kDefaultIconTile = 576;
// Counts background and sprite palettes together: 20 is 16 + 4, sprite palette 4.
constexpr int kDefaultIconPalette = 20;
constexpr int kDefaultRow = 8;
constexpr uint8_t kRowDefault = 255;
constexpr int kMaxPopupTiles = kScreenColumns - 2;  // the frame takes a column each side
constexpr int kIconSpriteLayer = 4;
constexpr int kSongFadeFrames = 16;
constexpr int kQuietVolume = 128;

// The popup's own font on background 0's tiles.
constexpr uint32_t kPopupFontOffset = 0x2000;
// Tied to the byte offset above: 0x2000 bytes at 32 bytes per tile is tile 0x100. Change both
// together.
constexpr int kPopupFontFirstTile = 0x100;

// Sign-extends before the cast, so a negative number such as -1 comes back unchanged when a reader
// casts the value to int.
constexpr uint64_t ValueOf(int n) { return static_cast<uint64_t>(static_cast<int64_t>(n)); }
constexpr PopupCommand Song(int id) { return {kPopupSong, ValueOf(id)}; }
constexpr PopupCommand Color(int color) { return {kPopupColor, ValueOf(color)}; }
constexpr PopupCommand Message(int id) { return {kPopupMessage, ValueOf(id)}; }
constexpr PopupCommand Gap(int pixels) { return {kPopupGap, ValueOf(pixels)}; }
constexpr PopupCommand Do(PopupKind kind) { return {kind, 0}; }

GlyphFont gPopupFont;

// Text drawn into a line stops where the next glyph would pass `limit`
// pixels, so a text wider than its window is cut rather than wrapping the
// line's 8-bit cursor over its start.
void DrawTextCut(TextLine* line, const char* text, int limit) {
  if (!text) return;
  // Bytes 0 and 1 end the text. The unsigned cast matters where char is signed: bytes from 0x80 up
  // would otherwise read as negative and end it early.
  while (static_cast<uint8_t>(*text) >= 2) {
    int width = 0;
    DecodeGlyph(text, &width);
    // Tested before drawing, so no glyph is cut in half. With a limit of 224 and the cursor at
    // 216, a glyph 8 wide still fits and one 9 wide ends the text.
    if (TextCursorX(line) + width > limit) return;
    text = DrawNextCharacter(line, text);
  }
}

// Moves the cursor but holds it at the limit, so that DrawTextCut afterwards finds no room and
// draws nothing more of any width.
void AdvanceCut(TextLine* line, int pixels, int limit) {
  const int x = TextCursorX(line) + pixels;
  SetTextCursorX(line, x < limit ? x : limit);
}

const char* UnitNameText(const MapUnit* unit) {
  // A null result counts as an empty name: measuring adds no width for it and drawing skips it.
  if (!unit || !unit->character) return nullptr;
  return GetMessageText(unit->character->nameTextId);
}

// The text a command of kinds 2..7 and 11 shows, or null.
const char* CommandText(const PopupCommand& command, char* number) {
  switch (command.kind) {
    case kPopupItemName: return ItemNameText(PopupItem);
    case kPopupItemArticle1: return ItemNameWithArticle(PopupItem, 1);
    case kPopupItemArticle0: return ItemNameWithArticle(PopupItem, 0);
    case kPopupUnitName: return UnitNameText(PopupUnit);
    case kPopupMessage: return GetMessageText(static_cast<int>(command.value));
    // The command's value holds the text's address itself here, not a message number.
    case kPopupString: return reinterpret_cast<const char*>(static_cast<uintptr_t>(command.value));
    // The digits are written into the caller's buffer, so the returned text lives only as long as
    // that buffer.
    case kPopupNumber: FormatNumber(PopupNumber, number); return number;
    default: return nullptr;
  }
}

// The second pass over the table. Its cursor has to move as MeasureMapPopup counted, or the icon
// sprite, placed from the measured offset, would no longer sit over the blank left for it.
void DrawMapPopupText(MapPopupProc* popup, TextLine* line, int limit) {
  char number[16];
  for (const PopupCommand* command = popup->definition;; ++command) {
    switch (command->kind) {
      case kPopupEnd: RequestBgMapUpload(3); return;
      case kPopupGap: AdvanceCut(line, static_cast<int8_t>(command->value), limit); break;
      case kPopupColor: SetTextColor(line, static_cast<int>(command->value)); break;
      case kPopupItemIcon:
      // Only leaves a 16 pixel blank; the icon itself is a sprite drawn by a process of its own.
      case kPopupWeaponTypeIcon: AdvanceCut(line, 16, limit); break;
      case kPopupItemName:
      case kPopupItemArticle1:
      case kPopupItemArticle0:
      case kPopupUnitName:
      case kPopupMessage:
      case kPopupString:
      case kPopupNumber: DrawTextCut(line, CommandText(*command, number), limit); break;
      default: break;
    }
  }
}

// The icon sprite proc's user area.
struct PopupIconSprite {
  int16_t x, y;
  uint16_t attribute;
};

void DrawPopupIconSprite(Proc* proc) {
  const PopupIconSprite* icon = ProcUserArea<PopupIconSprite>(proc);
  QueueSprite(kIconSpriteLayer, icon->x, icon->y, SpritePieceList(kPiece16x16, kFlipNone), icon->attribute);
}

// The popup proc's steps.
void ClearMapPopupWindow(Proc* proc) {
  const MapPopupProc* popup = ProcUserArea<MapPopupProc>(proc);
  if (popup->windowWidth == 0) return;  // ended before its window was painted
  // The map is 32 entries wide, so row 8, column 10 is entry 266.
  const int at = popup->windowY * 32 + popup->windowX;
  FillTileBlock(BgMapBuffer(0) + at, popup->windowWidth, popup->windowHeight, 0);
  FillTileBlock(BgMapBuffer(1) + at, popup->windowWidth, popup->windowHeight, 0);
  RequestBgMapUpload(3);
}

// Runs while the popup is spawned, before the start operation fills in its
// fields, so popups are always placed by the default rule.
void InitMapPopup(Proc* proc) {
  MapPopupProc* popup = ProcUserArea<MapPopupProc>(proc);
  // -1 and kRowDefault are marks for "choose the place", resolved in ShowMapPopupWindow; an icon
  // of -1 means the popup has none.
  popup->x = -1;
  popup->y = kRowDefault;
  popup->color = 0;
  popup->icon = -1;
  popup->iconX = 0;
  popup->song = 0;
  popup->windowX = popup->windowY = popup->windowWidth = popup->windowHeight = 0;
}

void PrepareMapPopup(Proc* proc) {
  SetUpGlyphFont(&gPopupFont, kVramBase + static_cast<uint32_t>(BgTileBaseOffset(0)) + kPopupFontOffset,
                 kPopupFontFirstTile, 0);
  SelectFont(&gPopupFont);
  ResetIconSlots();
  LoadWindowSkinSecondary();
  ClearBlendEffect();
  // Hardware windows can hide layers in parts of the screen, so they are switched off before the
  // popup is shown.
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  // This first measuring is done for what it stores: the next two script steps read the song
  // number it finds, before ShowMapPopupWindow measures again for the width.
  MeasureMapPopup(ProcUserArea<MapPopupProc>(proc));
  SelectFont(nullptr);
}

void LowerMusicForPopup(Proc* proc) {
  if (ProcUserArea<MapPopupProc>(proc)->song)
    StartMusicVolumeFade(kFullVolume, kQuietVolume, kSongFadeFrames, nullptr);
}

void PlayPopupSong(Proc* proc) {
  const int song = ProcUserArea<MapPopupProc>(proc)->song;
  // Only the song depends on the sound effect setting. The volume fades before and after it run
  // whenever the table names a song.
  if (song && !SoundEffectsOff()) StartSong(song);
}

void ShowMapPopupWindow(Proc* proc) {
  MapPopupProc* popup = ProcUserArea<MapPopupProc>(proc);
  SelectFont(&gPopupFont);
  // Measuring again also resets iconX to its offset from the text's start, so the centring added
  // below is applied to a fresh value.
  int width = MeasureMapPopup(popup);
  // Rounds up to whole tiles: 61 pixels need (61 + 7) / 8 = 8 tiles.
  int tiles = (width + 7) / 8;
  if (tiles > kMaxPopupTiles) {
    // A text wider than the screen would put the frame at a negative column
    // or past the right edge: the frame takes the whole screen and the text
    // is cut.
    static bool logged;
    if (!logged) LogWarning("map popup: text of %d pixels is cut to %d", width, 8 * kMaxPopupTiles);
    logged = true;
    tiles = kMaxPopupTiles;
    width = 8 * tiles;
  }
  // Centres the text tiles, then steps one column left for the frame's edge. On 30 columns, 8
  // tiles give (22 >> 1) - 1 = 10, and the frame takes columns 10 to 19.
  int column = popup->x == -1 ? ((kScreenColumns - tiles) >> 1) - 1 : popup->x;
  if (column + tiles + 2 > kScreenColumns) column = kScreenColumns - tiles - 2;
  if (column < 0) column = 0;
  const int row = popup->y == kRowDefault ? kDefaultRow : popup->y;
  PaintWindowFrame(column, row, tiles + 2, 4, popup->frameStyle);
  popup->windowX = static_cast<uint8_t>(column);
  popup->windowY = static_cast<uint8_t>(row);
  popup->windowWidth = static_cast<uint8_t>(tiles + 2);
  popup->windowHeight = 3;

  // Shares out the pixels gained by rounding up: 61 pixels in 8 tiles leave 3, so the text starts
  // 1 pixel in. The icon is shifted by the same amount to stay in its gap.
  const int centring = (8 * tiles - width) >> 1;
  popup->iconX = static_cast<int16_t>(popup->iconX + centring);
  TextLine line;
  InitTextLine(&line, tiles);
  SetTextCursorAndColor(&line, centring, popup->color);
  DrawMapPopupText(popup, &line, 8 * tiles);
  if (popup->icon >= 0) LoadIconToObjVram(popup->icon, popup->iconTile);
  PutTextLineOnMap(&line, BgMapBuffer(0) + (row + 1) * 32 + column + 1);
  SelectFont(nullptr);

  // The added 8 pixels step past the frame's left column and top row. The cast to 16 bits drops
  // the bit that marks sprite palettes: 20 << 12 is 0x14000, which becomes 0x4000, and with tile
  // 576 the attribute is 0x4240.
  if (popup->icon >= 0) {
    *ProcUserArea<PopupIconSprite>(ProcSpawn(kPopupIconSpriteScript, proc)) = {
        static_cast<int16_t>(column * 8 + 8 + popup->iconX), static_cast<int16_t>(row * 8 + 8),
        static_cast<uint16_t>((popup->iconPalette << 12) | popup->iconTile)};
  }
}

void WaitMapPopup(Proc* proc) {
  MapPopupProc* popup = ProcUserArea<MapPopupProc>(proc);
  // A negative duration waits for a new key press and a positive one counts down by frames. Zero
  // does neither, so such a popup stays until something else ends it.
  if (popup->duration < 0) {
    if (gKeyState->newPresses) ProcStopRoutine(proc);
  } else if (popup->duration > 0) {
    if (--popup->duration == 0) ProcStopRoutine(proc);
  }
}

void RestoreMusicAfterPopup(Proc* proc) {
  if (ProcUserArea<MapPopupProc>(proc)->song) {
    StartMusicVolumeFade(kQuietVolume, kFullVolume, kSongFadeFrames, nullptr);
  }
}

Proc* StartPopupWith(const PopupCommand* definition, Proc* parent) {
  return StartMapPopup(definition, kDefaultDuration, 0, parent);
}

bool IsPlayerUnit(const MapUnit* unit) { return unit && (unit->id & kSideMask) == kSidePlayer; }

}  // namespace

// Commands run from left to right, and a colour holds until the next Color. The popup has a single
// icon field, so a table can show one icon at most.
const PopupCommand ItemGotPopup[] = {
    Song(90),           Color(0), Message(8), Color(2),    Do(kPopupItemArticle0), Gap(1),
    Do(kPopupItemIcon), Color(0), Gap(1),     Message(34), Do(kPopupEnd),
};
const PopupCommand ItemGotOtherPopup[] = {
    Song(92), Color(2),   Do(kPopupItemArticle1), Gap(1), Do(kPopupItemIcon), Gap(1),
    Color(0), Message(9), Do(kPopupEnd),
};
const PopupCommand GoldGotPopup[] = {
    Song(90), Color(0), Message(5), Color(2), Do(kPopupNumber), Gap(3), Color(0), Message(6), Do(kPopupEnd),
};
const PopupCommand GoldGotOtherPopup[] = {
    Song(92), Color(2), Do(kPopupNumber), Gap(3), Color(0), Message(7), Do(kPopupEnd),
};
const PopupCommand ItemStolenByPlayerPopup[] = {
    Song(90),           Color(0), Message(10), Color(2),    Do(kPopupItemArticle0), Gap(1),
    Do(kPopupItemIcon), Gap(1),   Color(0),    Message(34), Do(kPopupEnd),
};
const PopupCommand ItemStolenFromPlayerPopup[] = {
    Song(92), Color(2),    Do(kPopupItemArticle1), Gap(1), Do(kPopupItemIcon), Gap(1),
    Color(0), Message(11), Do(kPopupEnd),
};
const PopupCommand WeaponBrokePopup[] = {
    Song(92), Color(2),   Do(kPopupItemArticle1), Gap(1), Do(kPopupItemIcon), Gap(1),
    Color(0), Message(3), Do(kPopupEnd),
};
// Sets no colour, so the text keeps the line's starting colour, which InitMapPopup sets to 0.
const PopupCommand WeaponRankUpPopup[] = {
    Song(90), Message(1), Do(kPopupWeaponTypeIcon), Message(2), Do(kPopupEnd),
};
const PopupCommand CharacterArrivedPopup[] = {
    Song(90), Color(0), Message(14), Color(2),      Do(kPopupUnitName),
    Color(0), Gap(1),   Message(34), Do(kPopupEnd),
};
const PopupCommand VillageRaidPopup[] = {
    Song(92),
    Message(18),
    Do(kPopupEnd),
};

// The end handler is set first, so the window is cleared however the process ends. The sleep also
// separates InitMapPopup, which runs during the spawn, from PrepareMapPopup, which needs the
// definition StartMapPopup stores after the spawn returns.
const ProcCommand kMapPopupScript[] = {
    ProcCmdSetOnEnd(ClearMapPopupWindow),
    ProcCmdCall(InitMapPopup),
    ProcCmdSleep(10),
    ProcCmdCall(PrepareMapPopup),
    ProcCmdCall(LowerMusicForPopup),
    ProcCmdYield(),
    ProcCmdCall(PlayPopupSong),
    ProcCmdCall(ShowMapPopupWindow),
    ProcCmdSetRoutine(WaitMapPopup),
    ProcCmdCall(RestoreMusicAfterPopup),
    ProcCmdYield(),
    ProcCmdEnd(),
};

// The routine never stops itself, so the icon is queued until its process is ended; it is spawned
// under the popup.
const ProcCommand kPopupIconSpriteScript[] = {
    ProcCmdSetRoutine(DrawPopupIconSprite),
    ProcCmdEnd(),
};

// A tree is a root, not a running process that could be held up, so the popup is simply spawned in
// it. Any other parent goes through the blocking spawn, which also takes a null parent.
Proc* SpawnPopupUnder(const ProcCommand* script, Proc* parent) {
  if (parent && ProcIsTree(parent)) return ProcSpawn(script, parent);
  return ProcSpawnBlockingOrTree3(script, parent);
}

// Returns the width in pixels and, on the way, fills in the icon, its offset and the song, and
// loads the icon's palette. It runs twice for each popup, so it has to set these fields afresh and
// not add to them.
int MeasureMapPopup(MapPopupProc* popup) {
  char number[16];
  int width = 0;
  // A null definition skips the loop and measures 0. Otherwise the table has to close with
  // kPopupEnd, since nothing else stops the walk.
  for (const PopupCommand* command = popup->definition; command; ++command) {
    switch (command->kind) {
      case kPopupEnd: popup->textWidth = static_cast<uint16_t>(width); return width;
      case kPopupGap: width += static_cast<int>(command->value); break;
      case kPopupItemName:
      case kPopupItemArticle1:
      case kPopupItemArticle0:
      case kPopupUnitName:
      case kPopupMessage:
      case kPopupString: {
        const char* text = CommandText(*command, number);
        if (text) width += TextWidth(text);
        break;
      }
      case kPopupItemIcon:
        // The width so far is the icon's left edge, counted from the start of the text.
        popup->iconX = static_cast<int16_t>(width);
        popup->icon = static_cast<int16_t>(ItemIconId(PopupItem));
        LoadIconPalette(0, popup->iconPalette);
        width += 16;
        break;
      case kPopupWeaponTypeIcon:
        popup->iconX = static_cast<int16_t>(width);
        popup->icon = static_cast<int16_t>(PopupItem + kWeaponTypeIconBase);
        LoadIconPalette(1, popup->iconPalette);
        width += 16;
        break;
      // Digits are taken as 8 pixels wide each, so 125 adds 24 pixels.
      case kPopupNumber: width += 8 * FormatNumber(PopupNumber, number); break;
      case kPopupSong: popup->song = static_cast<uint16_t>(command->value); break;
      default: break;
    }
  }
  popup->textWidth = 0;
  return 0;
}

Proc* StartMapPopup(const PopupCommand* definition, int duration, int style, Proc* parent) {
  // InitMapPopup has already run when this returns, so the fields set below are not overwritten by
  // it. The ones it does not touch, such as the icon's tile and palette, must be set here.
  Proc* proc = SpawnPopupUnder(kMapPopupScript, parent);
  if (!proc) return nullptr;
  MapPopupProc* popup = ProcUserArea<MapPopupProc>(proc);
  popup->definition = definition;
  popup->duration = duration;
  popup->frameStyle = static_cast<uint8_t>(style);
  popup->iconTile = kDefaultIconTile;
  popup->iconPalette = kDefaultIconPalette;
  return proc;
}

void StartItemStolenPopup(int item, Proc* parent) {
  PopupItem = item;
  // The side of the active unit, taken as the one who steals, picks the wording and the song. With
  // no active unit the popup for a theft from the player is used.
  StartPopupWith(IsPlayerUnit(ActiveUnit()) ? ItemStolenByPlayerPopup : ItemStolenFromPlayerPopup, parent);
}

void StartWeaponBrokePopup(int item, Proc* parent) {
  PopupItem = item;
  StartPopupWith(WeaponBrokePopup, parent);
}

void StartWeaponRankUpPopup(int weaponType, Proc* parent) {
  PopupItem = weaponType;
  StartPopupWith(WeaponRankUpPopup, parent);
}

void StartCharacterNoticePopup(Proc* parent, int character) {
  // If no unit is found the popup still opens, with the name left out.
  PopupUnit = FindUnitByCharacter(character);
  StartPopupWith(CharacterArrivedPopup, parent);
}

void StartEventTextPopup(int message, int song, Proc* parent) {
  // Song 0 gives a silent popup: neither the fades nor the song start.
  EventTextPopup[0] = Song(song);
  EventTextPopup[1] = Color(0);
  EventTextPopup[2] = Message(message);
  EventTextPopup[3] = Do(kPopupEnd);
  StartPopupWith(EventTextPopup, parent);
}

// --- The banner ------------------------------------------------------------

namespace {

constexpr uint32_t kBannerPalette = 0x090CF2A4;
constexpr uint32_t kBannerFrameTiles = 0x090CF104;
constexpr uint32_t kBannerTextOffset = 0x400;
constexpr int kBannerFrameLayer = 4;
constexpr int kBannerTextLayer = 0;
constexpr int kEventBannerVram = 0x5000;
constexpr int kEventBannerPalette = 9;
constexpr int kBannerFadeSteps = 16;
constexpr int kBannerHoldFrames = 100;
// Bit 10 of a sprite's first attribute, the semi-transparent mode. It lies above the 8 bits of y,
// so the two can be joined with an OR.
constexpr int16_t kBannerSemiTransparent = 0x400;

GlyphFont gBannerFont;

bool LoadRomPalette(uint32_t source, int spritePalette, const char* what) {
  if (!IsRomRange(source, kPaletteBytes)) {
    LogWarning("%s: colours at 0x%08X are outside the ROM", what, source);
    return false;
  }
  // Sprite palettes follow the 16 background ones, so sprite palette 9 is loaded as palette 25.
  // The mask wraps numbers past 15 back into the sprite half.
  LoadPaletteData(ConsoleAddress<const void>(source), (16 + (spritePalette & 15)) * kPaletteBytes,
                  kPaletteBytes);
  return true;
}

bool DecompressFromRom(uint32_t source, uint32_t destination, const char* what) {
  if (!IsRomRange(source, 4)) {
    LogWarning("%s: data at 0x%08X is outside the ROM", what, source);
    return false;
  }
  if (destination < kVramBase || destination >= kVramBase + kVramSize) {
    LogWarning("%s: 0x%08X is outside video memory", what, destination);
    return false;
  }
  Decompress(ConsoleAddress<const void>(source), ConsoleAddress<void>(destination));
  return true;
}

MapBannerProc* BannerOf(Proc* proc) { return ProcUserArea<MapBannerProc>(proc); }

// The blend bits ride above the 8 bits of y into the sprite's mode bits.
void QueueBannerPiece(int x, int y, int blend, SpritePiece piece, int attribute,
                      int layer = kBannerFrameLayer) {
  // The masks turn negative positions into the hardware's wrapped form: x -8 becomes 504 and y -8
  // becomes 248. Without the mask on y, its sign bits would spill into the mode bits.
  QueueSpriteUnclipped(layer, x & 0x1FF, (y & 0xFF) | blend, SpritePieceList(piece, kFlipNone), attribute);
}

void BannerDoNothing(Proc*) {}

// The fade proc's user area.
struct BannerFadeProc {
  Proc* banner;
  int32_t step;
};

void SetBannerBlendBits(Proc* fade, int16_t bits) {
  Proc* banner = ProcUserArea<BannerFadeProc>(fade)->banner;
  // The banner may have ended while the fade ran, and its process slot may since hold another
  // process. Checking the script as well keeps this from writing into a stranger's user area.
  if (banner && ProcIsLive(banner) && banner->scriptStart == kMapBannerScript)
    BannerOf(banner)->blendBits = bits;
}

void BeginBannerFade(Proc* proc, int first, int second) {
  ProcUserArea<BannerFadeProc>(proc)->step = 0;
  SetBlendEffect(1, first, second, 0);
  // No layer is a first target. The hardware treats semi-transparent sprites as one by themselves,
  // so the banner's pieces mix with what lies behind while the rest of the map looks the same.
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(1, 1, 1, 1, 1);
  SetBlendBackdropFirst(1);
  SetBlendBackdropSecond(1);
  SetBannerBlendBits(proc, kBannerSemiTransparent);
}

// The banner a fade being started works on: its first step runs while it is
// spawned, before the starter could fill in its fields.
Proc* gBannerForNewFade;

void BeginBannerFadeIn(Proc* proc) {
  ProcUserArea<BannerFadeProc>(proc)->banner = gBannerForNewFade;
  BeginBannerFade(proc, 0, 16);
}
void BeginBannerFadeOut(Proc* proc) { BeginBannerFade(proc, 16, 0); }

void BannerFadeInStep(Proc* proc) {
  BannerFadeProc* fade = ProcUserArea<BannerFadeProc>(proc);
  // Step 0 mixes 1 part banner with 15 parts background, and step 15 mixes 16 with 0. Blending is
  // then switched off and the sprites return to normal mode, which the fade-out sets again.
  const int s = fade->step++;
  SetBlendEffect(1, s + 1, 15 - s, 0);
  if (fade->step < kBannerFadeSteps) return;
  SetBlendEffect(0, 16, 0, 0);
  SetBannerBlendBits(proc, 0);
  ProcStopRoutine(proc);
}

void BannerFadeOutStep(Proc* proc) {
  BannerFadeProc* fade = ProcUserArea<BannerFadeProc>(proc);
  const int s = fade->step++;
  SetBlendEffect(1, 15 - s, s + 1, 0);
  if (fade->step < kBannerFadeSteps) return;
  Proc* banner = fade->banner;
  // By now the mix is 0 parts banner to 16 parts background, so the sprites vanish without a
  // visible jump.
  if (banner && ProcIsLive(banner) && banner->scriptStart == kMapBannerScript) ProcTerminate(banner);
  fade->banner = nullptr;
  ProcStopRoutine(proc);
}

void EndBannerFade(Proc*) { ClearBlendEffect(); }

}  // namespace

// The yield gives StartMapBanner time to fill in the fields before the first drawing. Nothing in
// this script ends the banner; the fade or another owner has to.
const ProcCommand kMapBannerScript[] = {
    ProcCmdYield(),
    ProcCmdSetOnEnd(BannerDoNothing),
    ProcCmdSetRoutine(DrawMapBannerSprites),
    ProcCmdEnd(),
};

// Sixteen steps in, a hold of 100 frames and sixteen steps out. The blend registers are cleared
// last, after the banner is gone.
const ProcCommand kBannerFadeScript[] = {
    ProcCmdCall(BeginBannerFadeIn),
    ProcCmdSetRoutine(BannerFadeInStep),
    ProcCmdSleep(kBannerHoldFrames),
    ProcCmdCall(BeginBannerFadeOut),
    ProcCmdSetRoutine(BannerFadeOutStep),
    ProcCmdCall(EndBannerFade),
    ProcCmdEnd(),
};

Proc* StartMapBanner(int x, int y, int message, int vramOffset, int palette, Proc* parent) {
  Proc* proc = parent ? ProcSpawn(kMapBannerScript, parent) : ProcSpawn(kMapBannerScript, 3);
  const char* text = GetMessageText(message);
  // The frame's width is textWidth / 8 + 5 tiles: a text of 60 pixels gives 7 + 5 = 12 tiles, or
  // 96 pixels.
  const int textWidth = TextWidth(text);
  *BannerOf(proc) = {x, y, vramOffset, palette, message, textWidth / 8 + 5, 0};

  LoadRomPalette(kBannerPalette, palette, "StartMapBanner");
  LoadRomPalette(kFontPaletteRom, palette + 1, "StartMapBanner");
  const uint32_t tiles = kObjVramBase + static_cast<uint32_t>(vramOffset);
  DecompressFromRom(kBannerFrameTiles, tiles, "StartMapBanner");

  const uint32_t glyphs = tiles + kBannerTextOffset;
  if (glyphs < kVramBase + kVramSize) {
    InitSpriteFont(&gBannerFont, glyphs, palette + 2);
    SelectFont(&gBannerFont);
    TextLine line;
    InitFullWidthTextLine(&line);
    ClearTextLineTiles(&line);
    SelectGlyphSet(0);
    // The room between the frame's side tiles, 8 * (width - 2): for a text of 60 pixels it is 56 +
    // 24 = 80, and the text starts (80 - 60) / 2 = 10 pixels in.
    const int area = textWidth / 8 * 8 + 24;
    SetTextCursorAndColor(&line, (area - textWidth) / 2 > 0 ? (area - textWidth) / 2 : 0, 0);
    DrawTextCut(&line, GetMessageText(message), 8 * line.width);
    SelectFont(nullptr);
  }
  return proc;
}

void DrawMapBannerSprites(Proc* proc) {
  const MapBannerProc* b = BannerOf(proc);
  // A tile is 32 bytes, so offset 0x5000 is tile 0x280; with palette 9 the base attribute is
  // 0x9280. The piece offsets below count tiles from there.
  const int base = (b->palette << 12) | (b->vramOffset / 32);
  const int x = b->x;
  const int y = b->y;
  const int blend = b->blendBits;
  const int w = b->width;
  const int right = x + 8 * w;
  QueueBannerPiece(x, y, blend, kPiece16x8, base);
  QueueBannerPiece(right - 16, y, blend, kPiece16x8, base + 4);
  QueueBannerPiece(x, y + 24, blend, kPiece16x8, base + 13);
  QueueBannerPiece(right - 16, y + 24, blend, kPiece16x8, base + 17);
  QueueBannerPiece(x, y + 8, blend, kPiece8x8, base + 6);
  QueueBannerPiece(x, y + 16, blend, kPiece8x8, base + 11);
  QueueBannerPiece(right - 8, y + 8, blend, kPiece8x8, base + 10);
  QueueBannerPiece(right - 8, y + 16, blend, kPiece8x8, base + 12);
  int column = 2;
  for (; column < w - 2; column += 2) {
    QueueBannerPiece(x + 8 * column, y, blend, kPiece16x8, base + 2);
    QueueBannerPiece(x + 8 * column, y + 24, blend, kPiece16x8, base + 15);
  }
  for (; column < w - 1; ++column) QueueBannerPiece(x + 8 * column, y, blend, kPiece8x8, base + 2);
  for (int row = 8; row <= 16; row += 8) {
    // Fills columns 1 to w - 2 in pairs, with a single tile left over when w is odd. For w = 12
    // the pairs start at 1, 3, 5, 7 and 9 and need no single; for w = 13 a single fills column 11.
    int inside = 1;
    for (; inside < w - 2; inside += 2)
      QueueBannerPiece(x + 8 * inside, y + row, blend, kPiece16x8, base + 8);
    for (; inside < w - 1; ++inside) QueueBannerPiece(x + 8 * inside, y + row, blend, kPiece8x8, base + 8);
  }
  // The glyphs lie 0x400 bytes, or 32 tiles, after the frame's tiles and use the next palette. For
  // the event banner that is tile 0x2A0 with palette 10.
  const int text = ((b->palette + 1) << 12) + (b->vramOffset + static_cast<int>(kBannerTextOffset)) / 32;
  for (int i = 0; i < 3; ++i) {
    QueueBannerPiece(x + 8 + 32 * i, y + 8, blend, kPiece32x16, text + 4 * i, kBannerTextLayer);
  }
}

void StartEventBanner(int message, int x, int y, Proc* parent) {
  Proc* banner = StartMapBanner(x, y, message, kEventBannerVram, kEventBannerPalette, parent);
  // Set just around the spawn, because BeginBannerFadeIn reads it while the fade is being spawned.
  // The fade then blocks the parent and ends the banner itself.
  gBannerForNewFade = banner;
  SpawnPopupUnder(kBannerFadeScript, parent);
  gBannerForNewFade = nullptr;
}

// --- Supply screen pieces ----------------------------------------------------

namespace {

constexpr int kSupplyNoticeTexts[] = {1415, 1416, 1417};
constexpr int kSupplyTickerVram = 0x7800;
constexpr int kSupplyTickerPalette = 13;
constexpr int kSupplySpriteLayer = 4;
// The ticker's four pieces show the first 128 pixels of its line from x 48
// along the screen's top band. A row lower (y 16) the lower half of its
// letters would run under the convoy's tab strip (tile rows 3 and 4 from
// x 120) and the tab marker over it.
constexpr int kSupplyTickerX = 48;
constexpr int kSupplyTickerY = 0;
constexpr uint32_t kConvoyPanelPalette = 0x08ADF760;
constexpr uint32_t kConvoyPanelTiles = 0x08ADF408;
constexpr uint32_t kConvoyPanelTilesSecond = 0x08ADF5A0;

EWRAM_DATA char gSupplyNoticeText[kDecodedMessageBytes];

void SupplyNoticeFrame(Proc*) {
  // Must match the ticker's constants: 0xDFC0 is palette 13, priority 3 and tile 0x3C0, and 0x3C0
  // * 32 is 0x7800. Each further piece starts 4 tiles, or 32 pixels, later.
  static constexpr uint16_t kAttributes[] = {0xDFC0, 0xDFC4, 0xDFC8, 0xDFCC};
  for (int i = 0; i < 4; ++i) {
    QueueSprite(kSupplySpriteLayer, kSupplyTickerX + 32 * i, kSupplyTickerY,
                SpritePieceList(kPiece32x16, kFlipNone), kAttributes[i]);
  }
}

}  // namespace

void ShowSupplyNoticeText(int index, Proc* parent) {
  if (index < 0 || index >= static_cast<int>(std::size(kSupplyNoticeTexts))) {
    LogWarning("ShowSupplyNoticeText: no text %d", index);
    return;
  }
  if (!parent || ProcIsTree(parent)) {
    LogWarning("ShowSupplyNoticeText: the ticker needs a parent process");
    return;
  }
  StartFrameCallback(SupplyNoticeFrame, parent);
  // A static buffer, so the text handed to the ticker outlasts this call. The next notice
  // overwrites it.
  GetMessageTextInto(kSupplyNoticeTexts[index], gSupplyNoticeText);
  StartScrollingTextTicker(kSupplyTickerVram, kSupplyTickerPalette, gSupplyNoticeText, 1, 2, 3, parent);
}

void LoadConvoyPanelGraphics(int vramOffset, int palette) {
  // The palette number here runs over background and sprite palettes together, 0 to 31. A refused
  // palette is logged and the tiles are still loaded.
  if (IsRomRange(kConvoyPanelPalette, kPaletteBytes) && palette >= 0 && palette < 32) {
    LoadPaletteData(ConsoleAddress<const void>(kConvoyPanelPalette), palette * kPaletteBytes, kPaletteBytes);
  } else {
    LogWarning("LoadConvoyPanelGraphics: no colours for palette %d", palette);
  }
  const uint32_t at = kVramBase + static_cast<uint32_t>(vramOffset);
  DecompressFromRom(kConvoyPanelTiles, at, "LoadConvoyPanelGraphics");
  // The second block starts 0x200 bytes, or 16 tiles, after the first.
  DecompressFromRom(kConvoyPanelTilesSecond, at + 0x200, "LoadConvoyPanelGraphics");
}

// --- Notice windows ----------------------------------------------------------

namespace {

constexpr int kNoticeRow = 8;
constexpr int kNoticeTextRow = 9;
constexpr int kNoticeFrames = 240;
constexpr int kNoticeLineColumns = 20;
constexpr int kNoticeIconBank = 4;
constexpr uint16_t kNoticeIconAttribute = 0x4000;
constexpr int kDiscardedBefore = 23;
constexpr int kDiscardedAfter = 72;
constexpr int kSentBefore = 25;
constexpr int kSentAfter = 26;

void InitMapNotice(Proc* proc) { ProcUserArea<MapNoticeProc>(proc)->timer = kNoticeFrames; }

void MapNoticeStep(Proc* proc) {
  MapNoticeProc* notice = ProcUserArea<MapNoticeProc>(proc);
  // The timer is lowered before the test, so 240 lasts until the 241st step unless A or B is newly
  // pressed.
  if (--notice->timer < 0 || (gKeyState->newPresses & (kKeyA | kKeyB))) ProcStopRoutine(proc);
}

void ClearNoticeLayers(Proc*) { ClearTextLayers(); }

uint16_t* NoticeMap(int column) { return BgMapBuffer(0) + kNoticeTextRow * 32 + column; }

// A notice frame whose text would start left of the screen or reach past it
// takes the whole screen; the text is cut to what fits.
struct NoticeFrame {
  int column;
  int width;      // tiles
  int textLimit;  // pixels from the text's start
};

NoticeFrame FitNoticeFrame(int column, int width, int iconPixels) {
  if (column < 0 || column + width > kScreenColumns) {
    static bool logged;
    if (!logged)
      LogWarning("map notice: a frame of %d tiles at column %d is cut to the screen", width, column);
    logged = true;
    column = 0;
    width = kScreenColumns;
  }
  // Leaves out the two edge columns and the icon: a frame of 12 tiles with an icon has 80 - 16 =
  // 64 pixels for text.
  return {column, width, 8 * (width - 2) - iconPixels};
}

void PaintNotice(const NoticeFrame& frame, int icon, int iconColumn) {
  PaintWindowFrame(frame.column, kNoticeRow, frame.width, 4, 0);
  if (icon < 0) return;
  ResetIconSlots();
  LoadIconPalettes(kNoticeIconBank);
  DrawIcon(NoticeMap(iconColumn), icon, kNoticeIconAttribute);
}

Proc* StartMapNotice(Proc* parent) { return SpawnPopupUnder(kMapNoticeScript, parent); }

}  // namespace

const ProcCommand kMapNoticeScript[] = {
    ProcCmdCall(InitMapNotice),
    ProcCmdSetRoutine(MapNoticeStep),
    ProcCmdCall(ClearNoticeLayers),
    ProcCmdEnd(),
};

Proc* StartMapNoticeWithIcon(Proc* parent, int icon, const char* text) {
  const int iconPixels = icon >= 0 ? 16 : 0;
  const int w = TextWidth(text) + iconPixels;
  // 216 is the 240 pixel screen less 24 pixels for edges and rounding. Text of 60 pixels with an
  // icon gives w = 76, so column 8 and 12 tiles; the 64 pixels left beside the icon hold the text.
  const NoticeFrame frame = FitNoticeFrame((216 - w) / 16, (w + 24) / 8, iconPixels);
  PaintNotice(frame, icon, frame.column + 1);
  const int textColumn = frame.column + 1 + (icon >= 0 ? 2 : 0);
  ResetFontTiles();
  TextLine line;
  InitTextLine(&line, (frame.textLimit + 7) / 8);
  DrawTextCut(&line, text, frame.textLimit);
  PutTextLineOnMap(&line, NoticeMap(textColumn));
  return StartMapNotice(parent);
}

Proc* ShowValueNoticeWindow(Proc* parent, int icon, const char* prefix, int number, const char* suffix) {
  // Counts the same gaps that are drawn below: 1 pixel before the text, 2 after the prefix and 2
  // before the suffix. A prefix of 30, two digits and a suffix of 20 come to 55 + 16 = 71 pixels,
  // which fit the 72 inside an 11 tile frame. Change the gaps in both places.
  int c = prefix ? TextWidth(prefix) + 3 : 1;
  if (suffix) c += TextWidth(suffix) + 2;
  const int numberWidth = 8 * CountDecimalDigits(number);
  const int iconPixels = icon >= 0 ? 16 : 0;
  c += iconPixels;
  const NoticeFrame frame = FitNoticeFrame((216 - c) / 16, (c + numberWidth + 24) / 8, iconPixels);
  PaintNotice(frame, icon, frame.column + 1);
  const int textColumn = frame.column + 1 + (icon >= 0 ? 2 : 0);
  ResetFontTiles();
  TextLine line;
  InitTextLine(&line, (frame.textLimit + 7) / 8);
  const int limit = frame.textLimit;
  AdvanceCut(&line, 1, limit);
  if (prefix) {
    SetTextColor(&line, 0);
    DrawTextCut(&line, prefix, limit);
    AdvanceCut(&line, 2, limit);
  }
  char digits[16];
  FormatNumber(number, digits);
  SetTextColor(&line, 2);
  DrawTextCut(&line, digits, limit);
  if (suffix) {
    AdvanceCut(&line, 2, limit);
    SetTextColor(&line, 0);
    DrawTextCut(&line, suffix, limit);
  }
  PutTextLineOnMap(&line, NoticeMap(textColumn));
  return StartMapNotice(parent);
}

Proc* ShowItemNoticeWindow(Proc* parent, int item, int messageBefore, int messageAfter) {
  // The line's 20 columns bound the text, so the frame always fits the screen.
  constexpr int kLimit = 8 * kNoticeLineColumns;
  ResetFontTiles();
  TextLine line;
  InitTextLine(&line, kNoticeLineColumns);
  // Form 1 is for a name that opens the line, form 0 for one that follows other text, as in the
  // popup tables.
  int article = 1;
  if (messageBefore) {
    SetTextColor(&line, 0);
    DrawTextCut(&line, GetMessageText(messageBefore), kLimit);
    AdvanceCut(&line, 2, kLimit);
    article = 0;
  }
  SetTextColor(&line, 2);
  DrawTextCut(&line, ItemNameWithArticle(item, article), kLimit);
  const int nameEnd = TextCursorX(&line);
  // Rounds the name's end up to a tile and adds 16 pixels for the icon. A name ending at 61
  // resumes at (61 + 23) & ~7 = 80, while the icon below goes to tile (61 + 7) / 8 = 8, covering
  // pixels 64 to 79.
  AdvanceCut(&line, ((nameEnd + 23) & ~7) - nameEnd, kLimit);
  SetTextColor(&line, 0);
  DrawTextCut(&line, GetMessageText(messageAfter), kLimit);
  // The text is drawn first because the frame is sized from the final cursor: 100 pixels give
  // column 7 and 15 tiles. Even the full 160 pixels end at column 26.
  const int cursor = TextCursorX(&line);
  const int column = (216 - cursor) / 16;
  PaintWindowFrame(column, kNoticeRow, (cursor + 24) / 8, 4, 0);
  PutTextLineOnMap(&line, NoticeMap(column + 1));
  ResetIconSlots();
  LoadIconPalettes(kNoticeIconBank);
  DrawIcon(NoticeMap(column + 1 + (nameEnd + 7) / 8), ItemIconId(item), kNoticeIconAttribute);
  return StartMapNotice(parent);
}

Proc* ShowItemDiscardedNotice(Proc* parent, int item) {
  return ShowItemNoticeWindow(parent, item, kDiscardedBefore, kDiscardedAfter);
}

Proc* ShowItemSentNotice(Proc* parent, int item) {
  return ShowItemNoticeWindow(parent, item, kSentBefore, kSentAfter);
}
