// The corner panels with each team's points, and the pop-ups that carry a
// team's new points from the unit that earned them into its panel, with the
// banner that follows a fight.
#include <algorithm>

#include "data/arena_effects_tables.h"
#include "engine/core/curves.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "link/arena_battle.h"
#include "link/arena_effects.h"
#include "link/link_arena_state.h"
#include "link/link_packets.h"
#include "port/core/memory_map.h"
#include "rules/unit_table.h"
#include "screens/kit/rom_address_table.h"

GlyphFont gArenaPopupFont;
TextLine gArenaPopupLine;                     // 32 pixels per team, the banner from 128 on
TextLine gArenaPopupCountLines[kArenaSlots];  // per team, put over its panel while counting

namespace {

constexpr int kPanelTextBg = 0;
constexpr int kPanelBg = 1;
constexpr int kPanelFirstPalette = 2;  // + team
constexpr int kPanelFirstTile = 0x140;
constexpr int kScorePanelWidth = 6;
constexpr int kScorePanelHeight = 4;
constexpr int kPanelScoreColumn = 4;
constexpr int kPanelScoreRow = 1;
constexpr int kPopupValueColor = 2;

constexpr int kPopupPalette = 9;
constexpr int kPopupLayer = 4;
constexpr int kPopupTeamPixels = 32;
constexpr int kPopupDigitsEnd = 24;  // the last digit's place within the team's part
constexpr int kPopupZoomFrames = 65;
constexpr int kPopupStretchFrames = 16;
constexpr int kPopupFlyFrames = 33;
constexpr int kPopupFlySteps = 48;
constexpr int kPopupCountFrames = 11;
constexpr int kPopupCountSteps = 10;
constexpr int kPopupPauseFrames = 21;
constexpr int kPopupHopStartX = 112;
constexpr int kPopupQuietShiftX = 12;
constexpr int kPopupCountSound = 128;
constexpr int kPopupCountColumns = 4;
constexpr int kScaleMin = 16;
constexpr int kScaleFull = 256;

constexpr int kBannerMessage = 1876;
constexpr int kBannerX = 88;
constexpr int kBannerY = 60;
constexpr int kBannerTextX = 128;
constexpr int kBannerTextWidth = 80;
constexpr int kBannerPieces = 3;
constexpr int kBannerZoomOutFrame = 64;
constexpr int kBannerZoomOutFrames = 16;

constexpr int kPopupAffineGroup = 0;
constexpr int kBannerAffineGroup = 1;
// One 32 x 16 affine sprite.
constexpr uint16_t kPopupShape[] = {1, 0x4000 | 0x0100, 0x8000 | kPopupAffineGroup << 9, 0};
constexpr uint16_t kBannerShape[] = {1, 0x4000 | 0x0100, 0x8000 | kBannerAffineGroup << 9, 0};

enum PopupPhase : uint8_t { kPopupZoom, kPopupFly, kPopupCount };

struct ArenaPopupState {
  int16_t x;
  int16_t y;
  int16_t startX;
  int16_t startY;
  int16_t targetX;
  int16_t targetY;
  int16_t frame;
  uint8_t team;
  uint8_t unit;
  uint8_t hop;
  uint8_t hopRight;  // the unit stands on the hop column
  uint32_t oldTotal;
  uint32_t newTotal;
  uint32_t shown;
};

struct ArenaBannerState {
  int16_t x;
  int16_t y;
  int16_t frame;
};

ArenaPopupState* PopupOf(Proc* proc) { return ProcUserArea<ArenaPopupState>(proc); }

// A blocking child of a proc; at the top of a tree (3 without one) it blocks nothing.
Proc* SpawnBlockingChild(const ProcCommand* script, Proc* parent) {
  if (parent && !ProcIsTree(parent)) {
    return ProcSpawnBlocking(script, parent);
  }
  return ProcSpawn(script, parent ? parent : ProcTree(3));
}

int OwnTeam() { return gLinkState ? gLinkState->ownId & 3 : 0; }

// The sprite tile of the popup line's column `column`.
int PopupLineTile(int column) {
  return ((gArenaPopupFont.vramBase - kObjVramBase) / kObjTileBytes + gArenaPopupLine.firstColumn + column) &
         0x3FF;
}

// The vertical stretch of an affine group: full width, 1 / (s / 256) high.
void SetStretch(int group, int s) {
  const int16_t* sine = RomData<int16_t>(kRomSineTableAddress, 2);
  const int16_t* cosine = RomData<int16_t>(kRomCosineTableAddress, 2);
  const int sin0 = sine ? *sine : 0;
  const int cos0 = cosine ? *cosine : 4096;
  SetSpriteAffine(group, (cos0 << 4) / kScaleFull, -(sin0 << 4) / kScaleFull, (sin0 << 4) / s,
                  (cos0 << 4) / s);
}

int StretchAt(int frame) { return Interpolate(1, kScaleMin, kScaleFull, frame, kPopupStretchFrames); }

// ---- Panels ----

// A panel names its team by its colours (bank 2 + team, the colours the
// arena gives the team on its other screens) and by its corner (slot 0, at
// the bottom left, the own team's); the language's panel picture names the
// figure it holds. No team name stands on it, a design choice: the panel is
// 48 pixels wide and its points' line fills its middle rows, where a name
// (which the standings give 72 pixels) has no room.
void DrawScorePanel(int slot, int team) {
  const ArenaPanelPlace place = kArenaPanelPlaces[slot];
  const int palette = kPanelFirstPalette + team;
  if (gLinkArena.teamUnits[team] == 0) {
    if (const void* grey = RomData(kArenaPanelGreyPalette, kPaletteBytes)) {
      LoadPaletteData(grey, palette * kPaletteBytes, kPaletteBytes);
    }
  }
  uint16_t* map = BgMapBuffer(kPanelBg);
  for (int row = 0; row < kScorePanelHeight; ++row) {
    for (int column = 0; column < kScorePanelWidth; ++column) {
      map[(place.row + row) * kMapBufferWidth + place.column + column] =
          static_cast<uint16_t>(palette << 12 | (kPanelFirstTile + row * kScorePanelWidth + column));
    }
  }
  PrintNumber(BgMapBuffer(kPanelTextBg) + (place.row + kPanelScoreRow) * kMapBufferWidth + place.column +
                  kPanelScoreColumn,
              kPopupValueColor, static_cast<int>(gLinkArena.teamScore[team]));
}

void SetUpScorePanels(Proc*) {
  if (const void* tiles =
          RomAddressTableData(kArenaPanelGraphicsTable, TextLanguage(), 4, "the arena's panels")) {
    Decompress(tiles, ConsoleAddress<void>(kArenaPanelGraphicsVram));
  }
  if (const void* colors = RomData(kArenaFramePalettes, 4 * kPaletteBytes)) {
    LoadPaletteData(colors, kPanelFirstPalette * kPaletteBytes, 4 * kPaletteBytes);
  }
  SelectFont(nullptr);
  ResetFontTiles();
  const int own = OwnTeam();
  for (int slot = 0; slot < kArenaSlots; ++slot) {
    const int team = ArenaSlotTeam(own, slot);
    if (team < kArenaSlots && IsLinkPlayerActive(team)) DrawScorePanel(slot, team);
  }
  RequestBgMapUpload(1 << kPanelTextBg | 1 << kPanelBg);
}

const ProcCommand kArenaScorePanelsScript[] = {
    ProcCmdCall(SetUpScorePanels),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// ---- Pop-ups ----

void DrawPopup(const ArenaPopupState* s) {
  QueueSprite(kPopupLayer, s->x, s->y, kPopupShape,
              kPopupPalette << 12 | PopupLineTile(s->team * kPopupTeamPixels / 8));
}

void SetUpPopup(Proc* proc) {
  ArenaPopupState* s = PopupOf(proc);
  const MapUnit* unit = UnitBySlot(s->unit);
  const int column = unit ? unit->x : 0;
  const int row = unit ? unit->y : 0;
  const int slot = ArenaTeamSlot(OwnTeam(), s->team) & 3;
  s->hopRight = column == kArenaHopColumn;
  if (s->hop) {
    s->x = static_cast<int16_t>(s->hopRight ? kPopupHopStartX : 16 * column - 16);
    s->y = static_cast<int16_t>(16 * row);
  } else {
    s->x = static_cast<int16_t>(16 * column + kArenaPopupStartOffsets[slot].x - kPopupQuietShiftX);
    s->y = static_cast<int16_t>(16 * row + kArenaPopupStartOffsets[slot].y);
  }
  s->targetX = static_cast<int16_t>(8 * kArenaPanelPlaces[slot].column + 8);
  s->targetY = static_cast<int16_t>(8 * kArenaPanelPlaces[slot].row + 8);
  SelectFont(&gArenaPopupFont);
  SetTextCursorAndColor(&gArenaPopupLine, kPopupTeamPixels * s->team + kPopupDigitsEnd, kPopupValueColor);
  DrawNumberDigits(&gArenaPopupLine, static_cast<int>(s->newTotal - s->oldTotal));
  SelectFont(nullptr);
  s->frame = 0;
}

void ZoomPopup(Proc* proc) {
  ArenaPopupState* s = PopupOf(proc);
  if (s->frame <= kPopupStretchFrames) SetStretch(kPopupAffineGroup, StretchAt(s->frame));
  const int hop = s->frame - kArenaHopFirstFrame;
  if (s->hop && hop >= 0 && hop < kArenaHopSteps) {
    s->x = static_cast<int16_t>(s->x + (s->hopRight ? kArenaHopOffsets[hop].x : -kArenaHopOffsets[hop].x));
    s->y = static_cast<int16_t>(s->y - kArenaHopOffsets[hop].y);
  }
  DrawPopup(s);
  if (++s->frame >= kPopupZoomFrames) {
    s->frame = 0;
    s->startX = s->x;
    s->startY = s->y;
    ProcStopRoutine(proc);
  }
}

// Whether the pop-up's sprite meets the field of its panel's total: the
// count's four columns from the panel's column 1, on its rows 1 and 2.
bool MeetsPanelTotal(const ArenaPopupState* s) {
  const ArenaPanelPlace place = kArenaPanelPlaces[ArenaTeamSlot(OwnTeam(), s->team) & 3];
  const int left = 8 * (place.column + 1);
  const int top = 8 * (place.row + 1);
  return s->x < left + 8 * kPopupCountColumns && s->x + kPopupTeamPixels > left && s->y < top + 16 &&
         s->y + 16 > top;
}

// A design choice: the flight ends where the gain meets the panel's total,
// and the count takes over there. Flown on to its target, the gain's
// digits stood over the old total's for the last frames of the flight, two
// numbers in one place.
void FlyPopup(Proc* proc) {
  ArenaPopupState* s = PopupOf(proc);
  s->x = static_cast<int16_t>(Interpolate(5, s->startX, s->targetX, s->frame, kPopupFlySteps));
  s->y = static_cast<int16_t>(Interpolate(5, s->startY, s->targetY, s->frame, kPopupFlySteps));
  if (MeetsPanelTotal(s)) {
    s->frame = 0;
    ProcStopRoutine(proc);
    return;
  }
  DrawPopup(s);
  if (++s->frame >= kPopupFlyFrames) {
    s->frame = 0;
    ProcStopRoutine(proc);
  }
}

void ShowCountValue(ArenaPopupState* s, uint32_t value) {
  const int slot = ArenaTeamSlot(OwnTeam(), s->team) & 3;
  const ArenaPanelPlace place = kArenaPanelPlaces[slot];
  TextLine* line = &gArenaPopupCountLines[s->team];
  ClearTextLine(line);
  SetTextCursorAndColor(line, 8 * (kPopupCountColumns - 1), kPopupValueColor);
  DrawNumberDigits(line, static_cast<int>(value));
  PutTextLineOnMap(line, BgMapBuffer(kPanelTextBg) + (place.row + 1) * kMapBufferWidth + place.column + 1);
  RequestOneBgMapUpload(kPanelTextBg);
  s->shown = value;
}

void StartCount(Proc* proc) {
  ArenaPopupState* s = PopupOf(proc);
  InitTextLine(&gArenaPopupCountLines[s->team], kPopupCountColumns);
  ShowCountValue(s, s->oldTotal);
  s->frame = 0;
}

void CountPopup(Proc* proc) {
  ArenaPopupState* s = PopupOf(proc);
  const uint32_t value =
      static_cast<uint32_t>(Interpolate(kCurveLinear, static_cast<int32_t>(s->oldTotal),
                                        static_cast<int32_t>(s->newTotal), s->frame, kPopupCountSteps));
  if (value != s->shown) {
    ShowCountValue(s, value);
    if (s->team == OwnTeam() && !SoundEffectsOff()) StartSong(kPopupCountSound);
  }
  if (++s->frame >= kPopupCountFrames) {
    gLinkArena.teamScore[s->team] = s->newTotal;
    ProcStopRoutine(proc);
  }
}

// Set up by its starter, which fills in the team first.
const ProcCommand kArenaPopupScript[] = {
    ProcCmdSetRoutine(ZoomPopup),  ProcCmdSetRoutine(FlyPopup),     ProcCmdCall(StartCount),
    ProcCmdSetRoutine(CountPopup), ProcCmdSleep(kPopupPauseFrames), ProcCmdEnd(),
};

// ---- Banner ----

void RunBanner(Proc* proc) {
  ArenaBannerState* s = ProcUserArea<ArenaBannerState>(proc);
  if (s->frame <= kPopupStretchFrames) SetStretch(kBannerAffineGroup, StretchAt(s->frame));
  const int out = s->frame - kBannerZoomOutFrame;
  if (out >= 0) {
    if (out > kBannerZoomOutFrames) {
      ProcStopRoutine(proc);
      return;
    }
    SetStretch(kBannerAffineGroup, Interpolate(4, kScaleFull, kScaleMin, out, kBannerZoomOutFrames));
  }
  for (int piece = 0; piece < kBannerPieces; ++piece) {
    QueueSprite(kPopupLayer, s->x + 32 * piece, s->y, kBannerShape,
                kPopupPalette << 12 | PopupLineTile(kBannerTextX / 8 + 4 * piece));
  }
  ++s->frame;
}

const ProcCommand kArenaBannerScript[] = {
    ProcCmdSetRoutine(RunBanner),
    ProcCmdEnd(),
};

void StartBanner(int x, int y, const char* text, Proc* parent) {
  if (text) {
    SelectFont(&gArenaPopupFont);
    DrawTextInRoom(&gArenaPopupLine, kBannerTextX, kBannerTextWidth, 0, text);
    SelectFont(nullptr);
  }
  Proc* proc = SpawnBlockingChild(kArenaBannerScript, parent);
  if (!proc) return;
  ArenaBannerState* s = ProcUserArea<ArenaBannerState>(proc);
  s->x = static_cast<int16_t>(x);
  s->y = static_cast<int16_t>(y);
  s->frame = 0;
}

}  // namespace

void SetUpArenaSpriteText() {
  if (const void* colors = RomData(kFontPaletteRom, kPaletteBytes)) {
    LoadPaletteData(colors, (kFirstSpritePalette + kPopupPalette) * kPaletteBytes, kPaletteBytes);
  }
  InitSpriteFont(&gArenaPopupFont, kArenaPopupFontVram, kPopupPalette);
  SelectGlyphSet(0);
  ResetFontTiles();
  InitFullWidthTextLine(&gArenaPopupLine);
  // The whole line, both tile rows: a sprite line's clear stops after 27
  // tiles, but the banner's third piece reads tiles 24-27, and what another
  // screen unpacked there (the arena's window picture shares this VRAM)
  // would show beside the banner's text.
  FillTextLine(&gArenaPopupLine, 0);
  SelectFont(nullptr);
}

void StartArenaScorePanels() {
  SetBgScroll(0, 0, 0);
  SetBgScroll(1, 0, 0);
  EndProcsOfScript(kArenaScorePanelsScript);  // one set of panels, drawn afresh
  ProcSpawn(kArenaScorePanelsScript, 3);
}

void EndArenaScorePanels() {
  EndProcsOfScript(kArenaScorePanelsScript);
  FillBgMap(BgMapBuffer(kPanelTextBg), 0);
  FillBgMap(BgMapBuffer(kPanelBg), 0);
  RequestBgMapUpload(1 << kPanelTextBg | 1 << kPanelBg);
}

bool AreArenaScorePanelsOn() { return ProcFindByScript(kArenaScorePanelsScript) != nullptr; }

ArenaScoreGain ComputeArenaScoreGain(uint32_t oldTotal, uint32_t gained) {
  const uint32_t total = std::min<uint32_t>(oldTotal + gained, kArenaScoreMax);
  return {total, total > oldTotal ? total - oldTotal : 0};
}

int ShowArenaScoreGains(int x, int y, const char* bannerText, bool withBanner, Proc* parent) {
  SetUpArenaSpriteText();
  const int own = OwnTeam();
  int started = 0;
  for (int k = 0; k < kArenaSlots; ++k) {
    const int team = ArenaTeamSlot(own, static_cast<uint8_t>(k));  // the inverse table's row, read as teams
    if (team < 0 || team >= kArenaSlots || !IsLinkPlayerActive(team)) continue;
    const ArenaPendingPoints& pending = gLinkArena.pendingPoints[team];
    if (pending.points == 0) continue;
    const uint32_t old = gLinkArena.teamScore[team];
    const ArenaScoreGain gain = ComputeArenaScoreGain(old, pending.points);
    Proc* proc = SpawnBlockingChild(kArenaPopupScript, parent);
    ArenaPopupState* s = PopupOf(proc);
    *s = {};
    s->team = static_cast<uint8_t>(team);
    s->unit = pending.unit;
    s->hop = withBanner ? 1 : 0;
    s->oldTotal = old;
    s->newTotal = gain.total;
    SetUpPopup(proc);
    ++started;
  }
  if (started == 0) return 0;
  if (withBanner) StartBanner(x, y, bannerText, parent);
  return 1;
}

int ShowScoreGainsWithBanner(Proc* parent) {
  StartArenaScorePanels();
  const int gained = ShowArenaScoreGains(kBannerX, kBannerY, GetMessageText(kBannerMessage), true, parent);
  if (!gained) EndArenaScorePanels();
  return gained;
}

int ShowScoreGainsQuiet(Proc* parent) {
  StartArenaScorePanels();
  return ShowArenaScoreGains(0, 0, nullptr, false, parent);
}

bool IsArenaScorePopupRunning() {
  return ProcFindByScript(kArenaPopupScript) != nullptr || ProcFindByScript(kArenaBannerScript) != nullptr;
}
