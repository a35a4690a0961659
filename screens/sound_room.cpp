#include "screens/sound_room.h"

#include <algorithm>
#include <cstring>

#include "data/sound_room_songs.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/sound/records.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/decorations.h"
#include "engine/ui/window.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_camera.h"
#include "rules/save/save_memory.h"
#include "screens/chapter_status.h"
#include "screens/extras_menu.h"
#include "screens/menu_scroll_bar.h"
#include "screens/status_pages.h"

uint8_t gSoundRoomPlaylist[kSoundRoomPlaylistSize];
uint8_t gSoundRoomMeters[2][kSoundRoomMeterHistory];

namespace {

constexpr int kSilenceSong = 0;
constexpr int kMenuSong = 67;
constexpr int kNoNameMessage = 1971;
constexpr int kHeardLabelMessage = 1420;
constexpr int kPercentLabelMessage = 1424;
constexpr int kRoomFadeSpeed = 4;

constexpr int kGridColumns = 4;
constexpr int kPointerX = 96;
constexpr int kPointerY = 64;
constexpr int kGridVisibleRows = 5;
constexpr int kGridCellsDrawn = 28;
constexpr int kGridRowPixels = 16;
constexpr int kGridMapRows = 16;
// The grid's first row stands at the window's top, 64 pixels down an
// unscrolled BG2: four grid rows below the map's top.
constexpr int kGridFirstMapRow = kPointerY / kGridRowPixels;
// Likewise each cell's number stands right of the pointer: the cells start
// ten tiles in, and the last ends before the scroll bar. A number's two
// digits take the cell's last two columns (they are put right-aligned at
// its last column): the pointer's hand, which reaches to its place as it
// wobbles, stops short of them.
constexpr int kGridFirstMapColumn = 10;
constexpr int kGridNumberLastColumn = 3;  // within the cell's four
constexpr int kSlowScroll = 4;
constexpr int kFastScroll = 8;
constexpr int kScrollBarX = 216;
constexpr int kScrollBarY = 72;
constexpr int kScrollBarVram = 0x5800;
constexpr int kScrollBarPalette = 3;

constexpr uint16_t kGridWindowLeft = 4;
constexpr uint16_t kGridWindowRight = 240;
constexpr uint16_t kGridWindowTop = 66;
constexpr uint16_t kGridWindowBottom = 144;
constexpr uint16_t kRoomWindowLayers = 0x3F;  // four backgrounds, sprites, blending
constexpr uint16_t kRoomWindowBg2 = 0x04;

constexpr int kPanelFrames = 8;
constexpr int kPanelOpenMax = 24;
constexpr int kNextSongFade = 120;
constexpr int kSongSwitchFrames = 32;

// The mixing buffers' samples, read round their length.
uint32_t gMeterReadPos;

// The percent and its labels, drawn on BG0 text lines.
TextLine gPercentLine;
TextLine gLabelLines[2];
constexpr int kPercentColumn = 22;
constexpr int kPercentRow = 5;

SoundRoomState* RoomOf(Proc* proc) { return ProcUserArea<SoundRoomState>(proc); }

void RoomSound(int id) { PlayInterfaceSound(id); }

const SoundRoomSong& SongAt(int position) { return kSoundRoomSongs[position]; }

bool IsHeard(const uint32_t* words, int song) {
  return song >= 0 && song < 256 && (words[song / 32] >> (song % 32) & 1) != 0;
}

void SetListed(SoundRoomState* room, int position) { room->listed[position / 32] |= 1u << (position % 32); }

int CountTests() {
  int tests = 0;
  for (int k = 0; k < kSoundRoomSongCount; ++k) tests += SongAt(k).unlockTest != nullptr;
  return tests;
}

// ---- Sprite-font lines ----

// The song name and the elapsed time are sprite-font lines: each line's
// tiles hold its text, shown by sprites of the player panel.
constexpr uint32_t kRoomSpriteFontOffset = 0x4000;
constexpr int kRoomSpriteFontPalette = 5;
constexpr int kRoomNameWidth = 176;  // pixels the name is centred in
// The five 32-pixel sprites end at x 196; a 16-pixel one there shows the
// line's last two columns.
constexpr int kRoomNameTailX = kSoundRoomNameX + 32 * kSoundRoomNameSprites;
constexpr int kRoomNameTailColumn = 4 * kSoundRoomNameSprites;
static_assert(32 * kSoundRoomNameSprites + 16 == kRoomNameWidth, "the sprites show the whole name line");
constexpr int kSecondsUnset = -1;

GlyphFont gRoomSpriteFont;
TextLine gNameLine;
TextLine gElapsedLine;
int gElapsedShown = kSecondsUnset;  // the seconds the time line holds

int SpriteTextTile(const TextLine& line, int column) {
  return kRoomSpriteFontPalette << 12 | (kRoomSpriteFontOffset / 32 + line.firstColumn + column);
}

void InitRoomSpriteFont() {
  InitSpriteFont(&gRoomSpriteFont, kObjVramBase + kRoomSpriteFontOffset, kRoomSpriteFontPalette);
  SelectGlyphSet(0);
  if (IsRomRange(kFontPaletteRom, kPaletteBytes)) {
    LoadPaletteData(ConsoleAddress<const void>(kFontPaletteRom),
                    (kFirstSpritePalette + kRoomSpriteFontPalette) * kPaletteBytes, kPaletteBytes);
  }
  InitFullWidthTextLine(&gNameLine);
  InitFullWidthTextLine(&gElapsedLine);
  FillTextLine(&gNameLine, 0);
  FillTextLine(&gElapsedLine, 0);
  gElapsedShown = kSecondsUnset;
  SelectFont(nullptr);
}

// ---- Drawing ----

void DrawHighlightedSongName(const SoundRoomState* room) {
  DrawSoundRoomSongName(IsSoundRoomPositionListed(room, room->cursor) ? room->cursor : -1);
}

// The heard line: its label, the percent and the percent sign, `shift`
// tiles right; what would pass the map's right edge is left out.
constexpr int kHeardLabelColumn = 12;
constexpr int kPercentSignColumn = 23;
constexpr int kHeardLabelWidth = 6;

void PutCompletionPercent(const SoundRoomState* room, int shift) {
  uint16_t* row = BgMapBuffer(0) + kPercentRow * kMapBufferWidth;
  for (int r = 0; r < 2; ++r) std::memset(row + r * kMapBufferWidth, 0, kMapBufferWidth * sizeof(uint16_t));
  if (kHeardLabelColumn + shift + kHeardLabelWidth <= kMapBufferWidth)
    PutTextLineOnMap(&gLabelLines[0], row + kHeardLabelColumn + shift);
  if (kPercentSignColumn + shift + kHeardLabelWidth <= kMapBufferWidth) {
    PutTextLineOnMap(&gLabelLines[1], row + kPercentSignColumn + shift);
    uint16_t* at = row + kPercentColumn + shift;
    PrintNumber(at, room->percent == 100 ? 4 : 2, room->percent);
  }
  RequestOneBgMapUpload(0);
}

// Cells on BG2: four a row, each 4 tiles by 2; rows wrap over the map.
// The places past the last cell are cleared: their map rows hold the rows
// 16 above, whose numbers would show beside the last cells.
void DrawSoundRoomGrid(const SoundRoomState* room) {
  uint16_t* map = BgMapBuffer(2);
  const int firstRow = room->scroll / kGridRowPixels - 1;
  for (int cell = 0; cell < kGridCellsDrawn; ++cell) {
    const int position = (firstRow < 0 ? 0 : firstRow) * kGridColumns + cell;
    const int row = (position / kGridColumns + kGridFirstMapRow) % kGridMapRows;
    uint16_t* at = map + 2 * row * kMapBufferWidth + kGridFirstMapColumn + 4 * (position % kGridColumns) +
                   kGridNumberLastColumn;
    const bool listed = position < room->cellCount && IsSoundRoomPositionListed(room, position);
    if (position >= room->cellCount || (!listed && SongAt(position).unlockTest != nullptr)) {
      PutSpecialGlyph(at - 1, 1, kNoSpecialGlyph);
      PutSpecialGlyph(at, 1, kNoSpecialGlyph);
      continue;
    }
    PutTwoDigitGlyphs(at, listed ? 0 : 1, position + 1);
  }
  RequestOneBgMapUpload(2);
}

void PlaceSoundRoomPointer(const SoundRoomState* room) {
  PlaceMenuPointer(kPointerX + 32 * (room->cursor % kGridColumns),
                   kPointerY + kGridRowPixels * (room->cursor / kGridColumns) - room->scroll, 0, 0);
}

void ScrollSoundRoomBar(const SoundRoomState* room) {
  MenuScrollBarSetRange(8, room->scroll, (room->cellCount + 3) / 4, kGridVisibleRows);
}

// ---- Playing ----

void PlaySoundRoomSong(SoundRoomState* room, int position, int fadeFrames) {
  room->playing = static_cast<int8_t>(position);
  room->elapsed = 1;
  StartMusicSwitchProc(SongAt(position).song, kFullVolume, kFullVolume, fadeFrames, nullptr);
}

void AdvancePlaylist(SoundRoomState* room) {
  int next = room->playlistPos + 1;
  if (next >= kSoundRoomPlaylistSize || gSoundRoomPlaylist[next] == kSoundRoomPlaylistEmpty) next = 0;
  room->playlistPos = static_cast<uint8_t>(next);
}

struct NextSongState {
  Proc* room;
};

void NextSongFadeOut(Proc* proc) { StartMusicSwitchProc(kSilenceSong, kFullVolume, 0, kNextSongFade, proc); }

void NextSongStart(Proc* proc) {
  if (IsMusicSwitchRunning()) return;
  SoundRoomState* room = RoomOf(ProcUserArea<NextSongState>(proc)->room);
  PlaySoundRoomSong(room, gSoundRoomPlaylist[room->playlistPos], 0);
  DrawSoundRoomSongName(room->playing);
  room->waitingNext = 0;
  ProcStopRoutine(proc);
}

void StartNextSong(Proc* roomProc) {
  SoundRoomState* room = RoomOf(roomProc);
  room->waitingNext = 1;
  Proc* next = ProcSpawn(kSoundRoomNextSongScript, roomProc);
  ProcUserArea<NextSongState>(next)->room = roomProc;
  AdvancePlaylist(room);
}

// ---- Grid input ----

void SoundRoomInput(Proc* proc) {
  SoundRoomState* room = RoomOf(proc);
  if (room->scrollDir != 0) {
    room->scroll = static_cast<uint16_t>(room->scroll + room->scrollDir * room->scrollSpeed);
    SetBgScroll(2, -4, room->scroll % 256);
    if (room->scroll % kGridRowPixels == 0) room->scrollDir = 0;
    ScrollSoundRoomBar(room);
    return;
  }

  room->scrollSpeed = kSlowScroll;
  uint16_t moves = gKeyState->repeated;
  if (gKeyState->held & kKeyL) {
    room->scrollSpeed = kFastScroll;
    moves = gKeyState->held;
  }
  int step = 0;
  const int column = room->cursor % kGridColumns;
  if ((moves & kKeyLeft) && column != 0) {
    step = -1;
  } else if ((moves & kKeyRight) && column != kGridColumns - 1) {
    step = 1;
  } else if (moves & kKeyDown) {
    step = kGridColumns;
  } else if (moves & kKeyUp) {
    step = -kGridColumns;
  }
  const int target = room->cursor + step;
  if (step != 0 && target >= 0 && target < room->cellCount) {
    room->cursor = static_cast<uint8_t>(target);
    DrawHighlightedSongName(room);
    const int y = kGridRowPixels * (room->cursor / kGridColumns) - room->scroll;
    const bool bottomInView = room->scroll / kGridRowPixels + kGridVisibleRows > (room->cellCount - 1) / 4;
    if (room->scroll != 0 && y <= 15) {
      room->scrollDir = -1;
      DrawSoundRoomGrid(room);
    } else if (bottomInView || y < 64) {
      PlaceSoundRoomPointer(room);
    } else {
      room->scrollDir = 1;
      DrawSoundRoomGrid(room);
    }
    if (room->scrollDir != 0) {
      room->scroll = static_cast<uint16_t>(room->scroll + room->scrollDir * room->scrollSpeed);
      SetBgScroll(2, -4, room->scroll % 256);
      ScrollSoundRoomBar(room);
    }
  }

  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyStart) {
    if (!IsMusicSwitchRunning()) {
      room->elapsed = 0;
      room->randomPlay = 0;
      StartMusicSwitchProc(kSilenceSong, kFullVolume, 0, 24, nullptr);
    }
  } else if (pressed & kKeyA) {
    if (!IsSoundRoomPositionListed(room, room->cursor)) {
      RoomSound(kSoundRefused);
    } else if (!IsMusicSwitchRunning()) {
      PlaySoundRoomSong(room, room->cursor, kSongSwitchFrames);
    }
  } else if (pressed & kKeySelect) {
    // With no song listed there is nothing to shuffle or step to.
    if (!IsMusicSwitchRunning() && NextListedSoundRoomPosition(room, 0, 1) >= 0) ProcGotoLabel(proc, 2);
  } else if (pressed & kKeyB) {
    ProcGotoLabel(proc, 3);
  }
}

// ---- Random play ----

// The room's tile blocks on BG1: the player panel, the grid's frame, the
// meters' side pieces and, in random play, the player bar. They are read
// from the ROM when the room is set up and when the panel opens, and each
// frame the panel moves they are stamped again where its pieces stand: the
// panel still, under the others; the frame and the percent line moved right
// by `gridShift` tiles, the side pieces by `meterX`. The panel shares BG1,
// whose tiles are the room's own pictures, because BG3 belongs to the
// scrolling backdrop, whose map it fills once and never again.
constexpr uint32_t kRoomFrameMap = 0x08B03254;
constexpr uint32_t kPanelMap = 0x08B03334;
constexpr uint32_t kPlayerBarMap = 0x08B036B8;  // 24 x 3 tiles
constexpr uint32_t kSidePiecesMap = 0x08B03530;
// The bar's place is ours: from tile column 3, under the name line.
constexpr int kPlayerBarColumn = 3;
constexpr int kPlayerBarRowBelowPanel = 4;

const uint8_t* gPanelBlock;
const uint8_t* gRoomFrameBlock;
const uint8_t* gSidePiecesBlock;
const uint8_t* gPlayerBarBlock;

void ReadRoomBlocks() {
  gPanelBlock = ExtrasRomBlock(kPanelMap, "sound room panel");
  gRoomFrameBlock = ExtrasRomBlock(kRoomFrameMap, "sound room frame");
  gSidePiecesBlock = ExtrasRomBlock(kSidePiecesMap, "sound room side pieces");
}

void PutCompletionPercent(const SoundRoomState* room, int shift);

// BG1 with its pieces where the panel puts them, and the bar at `barRow`
// (-1: none).
void StampRoomBlocks(const SoundRoomState* room, int barRow) {
  uint16_t* map = BgMapBuffer(1);
  FillBgMap(map, 0);
  if (gPanelBlock) StampTilemapBlock(map, gPanelBlock, 0, 0, 0);
  if (gRoomFrameBlock) StampTilemapBlock(map, gRoomFrameBlock, room->gridShift, 0, 0);
  if (gSidePiecesBlock) StampTilemapBlock(map, gSidePiecesBlock, room->meterX, 0, 0);
  if (barRow >= 0 && gPlayerBarBlock) StampTilemapBlock(map, gPlayerBarBlock, kPlayerBarColumn, barRow, 0);
  RequestOneBgMapUpload(1);
  PutCompletionPercent(room, room->gridShift);
  SetBgScroll(2, -4 - 8 * room->gridShift, room->scroll % 256);
  // The grid moves right with its frame; its window's left edge moves with
  // it, so that what passes the map's right edge does not come back in at
  // the left.
  const int left = kGridWindowLeft + 8 * room->gridShift;
  gDisplayRegisterShadow.windowH[0] =
      static_cast<uint16_t>((left < kGridWindowRight ? left : kGridWindowRight) << 8 | kGridWindowRight);
}

void OpenPlayerPanelStart(Proc* proc) {
  SoundRoomState* room = RoomOf(proc);
  room->panelFrame = 0;
  HideMenuPointer();
  ReadRoomBlocks();
  gPlayerBarBlock = ExtrasRomBlock(kPlayerBarMap, "sound room player bar");
}

void PlacePanelPieces(SoundRoomState* room) {
  room->panelY = static_cast<int8_t>(-room->panelOpen / 3);
  room->meterX = static_cast<int8_t>(-(room->panelOpen * 2 / 3));
  room->gridShift = static_cast<int8_t>(room->panelOpen);
  MenuScrollBarMove(kScrollBarX + 8 * room->gridShift, kScrollBarY);
  StampRoomBlocks(room, -1);
}

void PanelOpenStep(Proc* proc) {
  SoundRoomState* room = RoomOf(proc);
  ++room->panelFrame;
  room->panelOpen = static_cast<uint8_t>(3 * room->panelFrame * room->panelFrame / kPanelFrames);
  PlacePanelPieces(room);
  if (room->panelFrame >= kPanelFrames) {
    room->panelFrame = 0;
    ProcStopRoutine(proc);
  }
}

void PanelCloseStep(Proc* proc) {
  SoundRoomState* room = RoomOf(proc);
  ++room->panelFrame;
  const int left = kPanelFrames - room->panelFrame;
  room->panelOpen = static_cast<uint8_t>(3 * left * left / kPanelFrames);
  PlacePanelPieces(room);
  if (room->panelFrame >= kPanelFrames) {
    room->panelFrame = 0;
    MenuScrollBarMove(kScrollBarX, kScrollBarY);
    PlaceSoundRoomPointer(room);
    ProcStopRoutine(proc);
  }
}

void BarSlideInStep(Proc* proc) {
  SoundRoomState* room = RoomOf(proc);
  ++room->panelFrame;
  const int f = room->panelFrame;
  room->panelOpen = static_cast<uint8_t>(kPanelOpenMax - 3 * (kPanelFrames - f) * (kPanelFrames - f) / 8);
  room->panelY = static_cast<int8_t>(20 - room->panelOpen / 3);
  StampRoomBlocks(room, room->panelY + kPlayerBarRowBelowPanel);
  if (f >= kPanelFrames) {
    room->panelFrame = 0;
    ProcStopRoutine(proc);
  }
}

void BarSlideOutStep(Proc* proc) {
  SoundRoomState* room = RoomOf(proc);
  ++room->panelFrame;
  const int f = room->panelFrame;
  room->panelOpen = static_cast<uint8_t>(kPanelOpenMax - 3 * f * f / 8);
  room->panelY = static_cast<int8_t>(20 - room->panelOpen / 3);
  StampRoomBlocks(room, f >= kPanelFrames ? -1 : room->panelY + kPlayerBarRowBelowPanel);
  if (f >= kPanelFrames) {
    room->panelFrame = 0;
    room->randomPlay = 0;
    room->panelOpen = kPanelOpenMax;
    ProcStopRoutine(proc);
  }
}

void BuildShuffleStep(Proc* proc) { BuildShufflePlaylist(proc); }

void RandomPlayInput(Proc* proc) {
  SoundRoomState* room = RoomOf(proc);
  if (room->waitingNext) return;
  if (room->playing >= 0 && room->elapsed >= SongAt(room->playing).frames) {
    StartNextSong(proc);
    return;
  }
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & (kKeyRight | kKeyLeft)) {
    const int next = NextListedSoundRoomPosition(room, room->playing, pressed & kKeyRight ? 1 : -1);
    if (next >= 0 && !IsMusicSwitchRunning()) {
      PlaySoundRoomSong(room, next, kSongSwitchFrames);
      DrawSoundRoomSongName(next);
    }
  }
  if (pressed & (kKeySelect | kKeyStart)) {
    room->panelFrame = 0;
    ProcStopRoutine(proc);
  } else if (pressed & kKeyB) {
    ProcGotoLabel(proc, 3);
  }
}

void RedrawNameStep(Proc* proc) { DrawHighlightedSongName(RoomOf(proc)); }

// ---- Player panel and meters ----

const uint16_t* PieceList() { return SpritePieceList(kPiece8x8, kFlipNone); }

// The player's pieces come from the panel sheet the room loads (sprite tile
// 0x80, palette 10), the meters' segments from the meter tiles (sprite tile
// 0x300): their arrangement is ours. A segment n pixels long (1..8) is tile
// 0x300 + n.
constexpr int kPanelSheetTile = 0x80;
constexpr int kPlayerBarTile = kPanelSheetTile;         // 32 x 8
constexpr int kPlayerBarCapTile = kPanelSheetTile + 4;  // 8 x 8
constexpr int kPlayerMarkerTile = kPanelSheetTile + 5;  // 8 x 8
constexpr int kMeterFrameTile = kPanelSheetTile + 6;    // 8 x 8
constexpr int kPanelPiecesPalette = 10 << 12;
constexpr int kMeterSegmentTile = 0x300;

void DrawLevelBar(int x, int y, int value) {
  for (int segment = 0; segment * 8 < value; ++segment) {
    const int palette = segment < 2 ? 13 : segment < 4 ? 14 : 15;
    const int length = value - 8 * segment < 8 ? value - 8 * segment : 8;
    QueueSprite(4, x + 8 * segment, y, PieceList(), palette << 12 | (kMeterSegmentTile + length));
  }
}

void SoundRoomPlayerPanelUpdate(Proc* proc) {
  SoundRoomState* room = RoomOf(proc->parent);
  for (int i = 0; i < kSoundRoomNameSprites; ++i)
    QueueSprite(4, kSoundRoomNameX + 32 * i, 8 * room->panelY + 14, SpritePieceList(kPiece32x16, kFlipNone),
                SpriteTextTile(gNameLine, 4 * i));
  QueueSprite(4, kRoomNameTailX, 8 * room->panelY + 14, SpritePieceList(kPiece16x16, kFlipNone),
              SpriteTextTile(gNameLine, kRoomNameTailColumn));
  if (room->randomPlay && room->playing >= 0) {
    QueueSprite(4, 4, 100 - 8 * room->panelY, SpritePieceList(kPiece32x8, kFlipNone),
                kPanelPiecesPalette | kPlayerBarTile);
    QueueSprite(4, 124, 8 * room->panelY + 37, PieceList(), kPanelPiecesPalette | kPlayerBarCapTile);
    QueueSprite(4, SoundRoomMarkerX(room->elapsed, static_cast<int>(SongAt(room->playing).frames)),
                8 * room->panelY + 36, PieceList(), kPanelPiecesPalette | kPlayerMarkerTile);
    DrawElapsedTime(kSoundRoomElapsedX, 8 * room->panelY + 36, room->elapsed);
  }
  for (int i = 0; i < 3; ++i)
    QueueSprite(4, 17 + 8 * room->meterX, 88 + 16 * i, PieceList(), kPanelPiecesPalette | kMeterFrameTile);
  DrawLevelBar(15 + 8 * room->meterX, 64, gSoundRoomMeters[0][kSoundRoomMeterHistory - 1]);
  DrawLevelBar(15 + 8 * room->meterX, 72, gSoundRoomMeters[1][kSoundRoomMeterHistory - 1]);
}

void ElapsedTick(Proc* proc) {
  SoundRoomState* room = RoomOf(proc->parent);
  if (room->elapsed != 0) ++room->elapsed;
}

void VisualiserStep(Proc*) {
  const SoundArea* area = CurrentSoundArea();
  if (area == nullptr) return;
  uint8_t samples[2][kSoundRoomMeterSamples];
  for (int i = 0; i < kSoundRoomMeterSamples; ++i) {
    samples[0][i] = static_cast<uint8_t>(area->mixBufferA[gMeterReadPos]);
    samples[1][i] = static_cast<uint8_t>(area->mixBufferB[gMeterReadPos]);
    gMeterReadPos = (gMeterReadPos + 1) % kMixBufferSize;
  }
  for (int meter = 0; meter < 2; ++meter)
    PushMeterSample(meter, SoundMeterReading(samples[meter], kSoundRoomMeterSamples, meter));
}

const ProcCommand kPlayerPanelScript[] = {
    ProcCmdName("SoundRoomPanel"),
    ProcCmdSetRoutine(SoundRoomPlayerPanelUpdate),
    ProcCmdEnd(),
};
const ProcCommand kElapsedScript[] = {
    ProcCmdName("SoundRoomClock"),
    ProcCmdSetRoutine(ElapsedTick),
    ProcCmdEnd(),
};
const ProcCommand kVisualiserScript[] = {
    ProcCmdName("SoundRoomMeters"),
    ProcCmdSetRoutine(VisualiserStep),
    ProcCmdEnd(),
};

// ---- Set-up and leaving ----

// The room's own pictures, which its frame and panel maps show. Where they
// go is ours: background 1's tiles from 0x4000, clear of the window skin,
// the font's lines and the maps at 0x6000; the scrolling backdrop, set up
// after them, unpacks its own to background 3's tiles.
constexpr uint32_t kRoomPictureTiles = 0x08B03694;
constexpr uint32_t kRoomPictureVram = kVramBase + 0x4000;
constexpr uint32_t kRoomPictureRoom = 0x2000;
constexpr uint32_t kRoomMeterVram = ObjTileAddress(kMeterSegmentTile);
constexpr uint32_t kMeterTiles = 0x08B035C4;
constexpr uint32_t kMeterColors = 0x08B03634;
// Two sprite sheets of the language and two sets of colours the room loads
// beside its own. Where they go is ours: the sheets to sprite tiles 0x80
// and 0x180, clear of the sprite font (0x200), the scroll bar (0x2C0) and
// the meters (0x300); the colours to sprite palettes 8-9 and 10, clear of
// the font's (5) and the meters' (13-15).
constexpr uint32_t kRoomLabelSheets = kChapterStatusLabelGraphicsTable;
constexpr uint32_t kRoomPanelSheets = 0x08AEDB44;                    // a compressed sheet a language
constexpr uint32_t kRoomLabelColors = kChapterStatusMarkerPalettes;  // two palettes
constexpr uint32_t kRoomPanelColors = 0x08B05D1C;                    // one palette
constexpr uint32_t kRoomPanelSheetVram = ObjTileAddress(kPanelSheetTile);
constexpr uint32_t kRoomLabelSheetVram = ObjTileAddress(0x180);
constexpr uint32_t kRoomPanelSheetRoom = 0x2000;
constexpr uint32_t kRoomLabelSheetRoom = 0x1000;
constexpr int kRoomLabelPalette = 8;
constexpr int kRoomPanelPalette = 10;

void SoundRoomInit(Proc* proc) {
  SoundRoomState* room = RoomOf(proc);
  std::memset(room, 0, sizeof *room);
  room->playing = -1;
  room->scrollSpeed = kSlowScroll;

  ConfigureBackgrounds(nullptr);
  for (int bg = 0; bg < 4; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  ResetFontTiles();
  InitDefaultFont();
  LoadWindowSkinSecondary();

  BuildSoundRoomList(room);
  InitTextLine(&gPercentLine, 3);
  for (TextLine& line : gLabelLines) InitTextLine(&line, 6);
  PutStringAt(&gLabelLines[0], BgMapBuffer(0) + kPercentRow * kMapBufferWidth + 12, 0, 0, 6,
              GetMessageText(kHeardLabelMessage));
  PutStringAt(&gLabelLines[1], BgMapBuffer(0) + kPercentRow * kMapBufferWidth + 23, 0, 0, 6,
              GetMessageText(kPercentLabelMessage));
  InitRoomSpriteFont();
  DrawHighlightedSongName(room);
  // The pointer's hand is the map interface's, at sprite tile 0: without it
  // the pointer would show whatever the file menu left there.
  LoadMapSpriteGraphics();
  StartMenuPointer(proc);
  PlaceSoundRoomPointer(room);
  DrawSoundRoomGrid(room);
  StartMenuScrollBarAt(proc, kScrollBarX, kScrollBarY, kScrollBarVram, kScrollBarPalette);
  ScrollSoundRoomBar(room);

  LoadExtrasRomTiles(kRoomPictureTiles, ConsoleAddress<void>(kRoomPictureVram), kRoomPictureRoom,
                     "sound room pictures");
  LoadExtrasRomColors(kStatusFacePaletteRom, 2 * 32, 32, "sound room window colours");
  LoadExtrasRomColors(kStatusCardPaletteRom, 3 * 32, 32, "sound room panel colours");
  ReadRoomBlocks();
  StampRoomBlocks(room, -1);
  LoadExtrasLanguageTiles(kRoomLabelSheets, ConsoleAddress<void>(kRoomLabelSheetVram), kRoomLabelSheetRoom,
                          "sound room labels");
  LoadExtrasLanguageTiles(kRoomPanelSheets, ConsoleAddress<void>(kRoomPanelSheetVram), kRoomPanelSheetRoom,
                          "sound room panel sheet");
  LoadExtrasRomColors(kRoomLabelColors, (kFirstSpritePalette + kRoomLabelPalette) * 32, 64,
                      "sound room label colours");
  LoadExtrasRomColors(kRoomPanelColors, (kFirstSpritePalette + kRoomPanelPalette) * 32, 32,
                      "sound room panel colours");
  LoadExtrasRomTiles(kMeterTiles, ConsoleAddress<void>(kRoomMeterVram), 0x1000, "sound room meters");
  LoadExtrasRomColors(kMeterColors, 0x200 + 13 * 32, 96, "sound room meter colours");

  SetBgScroll(2, -4, 0);
  // Window 0 keeps the grid inside its frame; outside it everything but the grid shows.
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl |= kDisplayWindow0;
  shadow.windowH[0] = kGridWindowLeft << 8 | kGridWindowRight;
  shadow.windowV[0] = kGridWindowTop << 8 | kGridWindowBottom;
  shadow.windowIn = kRoomWindowLayers;
  shadow.windowOut = kRoomWindowLayers & ~kRoomWindowBg2;
  SetBlendEffect(1, 15, 3, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  // The backdrop takes its default banks (14 and 15): bank 0 holds the
  // text colours of the grid and the heard line.
  StartScrollingBackdrop(proc, nullptr, -1);
  StartTextColorCycle(proc);
  ResetLevelMeters();
  ProcSpawn(kPlayerPanelScript, proc);
  ProcSpawn(kElapsedScript, proc);
  ProcSpawn(kVisualiserScript, proc);
  RequestBgMapUpload(0xF);
}

void FadeInStart(Proc*) { StartBrightnessFadeIn(kRoomFadeSpeed); }
void FadeOutStart(Proc*) { StartBrightnessFadeOut(kRoomFadeSpeed); }
int FadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
int FadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
int MusicSwitchRunning(Proc*) { return IsMusicSwitchRunning(); }

void SoundRoomLeave(Proc* proc) {
  if (IsMusicSwitchRunning()) return;
  StartMusicSwitchProc(kMenuSong, 0, 192, 24, nullptr);
  ProcStopRoutine(proc);
}

void SoundRoomEnd(Proc* proc) {
  EndScrollingBackdrop(nullptr);
  EndMenuPointer();
  EndMenuScrollBar();
  EndChildProcs(proc);
}

}  // namespace

const ProcCommand kSoundRoomNextSongScript[] = {
    ProcCmdName("SoundRoomNext"),
    ProcCmdCall(NextSongFadeOut),
    ProcCmdYield(),
    ProcCmdSetRoutine(NextSongStart),
    ProcCmdEnd(),
};

const ProcCommand kSoundRoomScript[] = {
    ProcCmdName("SoundRoom"),
    ProcCmdYield(),
    ProcCmdCall(SoundRoomInit),
    ProcCmdCall(FadeInStart),
    ProcCmdRepeatWhile(FadeInRunning),
    ProcCmdRepeatWhile(MusicSwitchRunning),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(SoundRoomInput),
    ProcCmdLabel(2),
    ProcCmdCall(OpenPlayerPanelStart),
    ProcCmdSetRoutine(PanelOpenStep),
    ProcCmdCall(BuildShuffleStep),
    ProcCmdSetRoutine(BarSlideInStep),
    ProcCmdSleep(16),
    ProcCmdSetRoutine(RandomPlayInput),
    ProcCmdSetRoutine(BarSlideOutStep),
    ProcCmdCall(RedrawNameStep),
    ProcCmdSetRoutine(PanelCloseStep),
    ProcCmdSleep(16),
    ProcCmdGoto(0),
    ProcCmdLabel(3),
    ProcCmdSetRoutine(SoundRoomLeave),
    ProcCmdCall(FadeOutStart),
    ProcCmdRepeatWhile(FadeOutRunning),
    ProcCmdCall(SoundRoomEnd),
    ProcCmdYield(),
    ProcCmdEnd(),
};

void StartSoundRoom(Proc* parent) { ProcSpawnBlocking(kSoundRoomScript, parent); }

int CountSoundRoomSongs() { return kSoundRoomSongCount; }

bool IsSoundRoomPositionListed(const SoundRoomState* room, int position) {
  if (position < 0 || position >= kSoundRoomSongCount) return false;
  return (room->listed[position / 32] >> (position % 32) & 1) != 0;
}

void BuildSoundRoomList(SoundRoomState* room) {
  std::memset(room->listed, 0, sizeof room->listed);
  room->percent = 0;
  uint32_t words[9];
  if (ReadUnlockRecord(words)) {
    int count = 0;
    for (int k = 0; k < kSoundRoomSongCount; ++k) {
      if (SongAt(k).unlockTest == nullptr && IsHeard(words, SongAt(k).song)) {
        SetListed(room, k);
        ++count;
      }
    }
    const int withoutTest = kSoundRoomSongCount - CountTests();
    room->percent = static_cast<uint8_t>(withoutTest > 0 ? count * 100 / withoutTest : 0);
    for (int k = 0; k < kSoundRoomSongCount; ++k) {
      if (SongAt(k).unlockTest == nullptr) continue;
      if (IsHeard(words, SongAt(k).song) || SongAt(k).unlockTest(room)) {
        SetListed(room, k);
        room->unlockedByTest = 1;
      }
    }
  }
  int last = -1;
  for (int k = 0; k < kSoundRoomSongCount; ++k) {
    if (SongAt(k).unlockTest == nullptr || IsSoundRoomPositionListed(room, k)) last = k;
  }
  room->cellCount = static_cast<uint8_t>(last + 1);
}

int NextListedSoundRoomPosition(const SoundRoomState* room, int from, int direction) {
  int position = from;
  for (int tries = 0; tries < kSoundRoomPlaylistSize; ++tries) {
    position = (position + direction + kSoundRoomPlaylistSize) % kSoundRoomPlaylistSize;
    if (IsSoundRoomPositionListed(room, position)) return position;
  }
  return -1;
}

bool ShuffleSoundRoomPlaylist(SoundRoomState* room) {
  std::memset(gSoundRoomPlaylist, kSoundRoomPlaylistEmpty, sizeof gSoundRoomPlaylist);
  const uint32_t clock = ReadPlayFrameCounter();
  int n = 0;
  for (int i = 0; i < kSoundRoomPlaylistSize; ++i) {
    const int position = static_cast<int>((clock + static_cast<uint32_t>(i)) % kSoundRoomPlaylistSize);
    if (IsSoundRoomPositionListed(room, position)) gSoundRoomPlaylist[n++] = static_cast<uint8_t>(position);
  }
  if (n == 0) return false;
  // Unsigned, so that a clock past 2^31 (only a damaged save holds one)
  // neither overflows nor gives negative places; every real clock gives
  // the same order as signed arithmetic would.
  uint32_t x = clock + 123;
  for (int round = 0; round < 256; ++round) {
    x = (13 * x + 1) % 32768;
    const int a = static_cast<int>(x / 256) % n;
    x = (13 * x + 1) % 32768;
    const int b = static_cast<int>(x / 256) % n;
    if (a != b) {
      const uint8_t held = gSoundRoomPlaylist[a];
      gSoundRoomPlaylist[a] = gSoundRoomPlaylist[b];
      gSoundRoomPlaylist[b] = held;
    }
  }
  room->playlistPos = 0;
  if (IsSoundRoomPositionListed(room, room->cursor)) {
    for (int i = 0; i < kSoundRoomPlaylistSize; ++i) {
      if (gSoundRoomPlaylist[i] == room->cursor) {
        room->playlistPos = static_cast<uint8_t>(i);
        break;
      }
    }
  }
  room->randomPlay = 1;
  return true;
}

void BuildShufflePlaylist(Proc* room) {
  SoundRoomState* state = RoomOf(room);
  if (!ShuffleSoundRoomPlaylist(state)) return;
  // Until its first song starts (the one playing fades out first) the
  // panel shows the playing song's time and marker: it names that song
  // too, not the highlighted cell, which may be one not heard. With none
  // played yet it shows the name of no song.
  DrawSoundRoomSongName(state->playing);
  StartNextSong(room);
}

int SoundMeterReading(const uint8_t* samples, int count, int buffer) {
  int low = 255, high = 0;
  for (int i = 0; i < count; ++i) {
    const int s = samples[i];
    const int value = buffer == 0 ? (s / 2 ^ 0x40) : static_cast<uint8_t>((s / 2 ^ 0xBF) - 15);
    if (value < low) low = value;
    if (value > high) high = value;
  }
  if (count == 0) return 0;
  const int spread = high - low;
  return (spread < 63 ? spread : 63) * 3 / 4;
}

void PushMeterSample(int meter, int value) {
  uint8_t* history = gSoundRoomMeters[meter];
  std::memmove(history, history + 1, kSoundRoomMeterHistory - 1);
  history[kSoundRoomMeterHistory - 1] = static_cast<uint8_t>(value);
}

void ResetLevelMeters() {
  std::memset(gSoundRoomMeters, 0, sizeof gSoundRoomMeters);
  gMeterReadPos = 0;
}

int SoundRoomMarkerX(int elapsed, int length) { return 124 + elapsed * 66 / (length + 120); }

void DrawSoundRoomSongName(int position) {
  SelectFont(&gRoomSpriteFont);
  FillTextLine(&gNameLine, 0);
  const bool named = position >= 0 && position < kSoundRoomSongCount;
  const char* text = GetMessageText(named ? static_cast<int>(SongAt(position).nameId) : kNoNameMessage);
  // Centred in its 176 pixels, all of which the panel shows; one wider than
  // they are starts at their left and ends on its last whole letter within
  // them (an offset below 0 would wrap the cursor round the line).
  const int offset = std::max(0, CenteringOffset(kRoomNameWidth, text));
  SetTextCursorAndColor(&gNameLine, offset, 0);
  DrawTextWithin(&gNameLine, text, kRoomNameWidth - offset);
  SelectFont(nullptr);
}

void FormatElapsedTime(int frames, char* text) {
  const int minutes = frames / 3600 % 10;
  const int seconds = frames / 60 % 60;
  text[0] = static_cast<char>('0' + minutes);
  text[1] = ':';
  text[2] = static_cast<char>('0' + seconds / 10);
  text[3] = static_cast<char>('0' + seconds % 10);
  text[4] = '\0';
}

void DrawElapsedTime(int x, int y, int frames) {
  const int shown = frames / 60;
  if (shown != gElapsedShown) {
    gElapsedShown = shown;
    char text[kElapsedTimeChars];
    FormatElapsedTime(frames, text);
    SelectFont(&gRoomSpriteFont);
    FillTextLine(&gElapsedLine, 0);
    DrawTextString(&gElapsedLine, text);
    SelectFont(nullptr);
  }
  QueueSprite(4, x, y, SpritePieceList(kPiece32x16, kFlipNone), SpriteTextTile(gElapsedLine, 0));
}
