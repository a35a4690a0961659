// The standings that close every arena battle: the teams ordered by points
// (or by finishing order under rule 2), their bands revealed from the last
// rank up as the backdrop scrolls down, each with a row of sprites sliding in.
#include "data/arena_effects_tables.h"
#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "events/text/face_portraits.h"
#include "flow/screen_display.h"
#include "link/arena_effects.h"
#include "link/arena_frame.h"
#include "link/arena_practice.h"
#include "link/arena_shapes.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/link_packets.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_animations.h"
#include "screens/kit/rom_address_table.h"

GlyphFont gArenaStandingsFont;
TextLine gArenaStandingsLines[2];  // team names; the last name and the points

namespace {

constexpr int kBandBg = 2;
constexpr int kBackdropBg = 3;
constexpr int kStandingsBackdropPalette = 10;
constexpr int kBackdropPalettes = 4;
constexpr int kStandingsBandPalette = 2;
constexpr uint16_t kOwnBandBase = kStandingsBandPalette << 12 | 0x78;
constexpr uint16_t kOtherBandEntry = 1 << 12 | 0x34;
constexpr int kBandRows = 3;
// The plain band fills its three map rows whole and puts nothing on the row
// below: one entry more stands as a stray square at the left edge under it.
constexpr int kOtherBandEntries = kBandRows * kMapBufferWidth;
constexpr int kFirstFramePalette = kArenaTeamColorBank;
constexpr int kFramePalettes = 4;
constexpr int kStandingsObjPalette = 7;
constexpr int kStandingsFontPalette = 14;
constexpr int kStartScroll = 176;
constexpr int kStandingsBlendWeight = 8;
constexpr int kRowLayer = 5;
constexpr int kRowStartY = -38;
constexpr int kRowStartX = -80;
constexpr int kRowDelay = 40;
constexpr int kRowSlideFrames = 33;
constexpr int kRowSlideSteps = 32;
constexpr int kFaceFirstTile = 384;
constexpr int kFaceTilesPerTeam = 8;
constexpr int kStandingsFacePalette = 10;  // + team
constexpr int kNameColumnPixels = 72;
constexpr int kNamePieceX = 72;
// The row's emblem (its team-coloured piece, and the badge 12 pixels into
// it) slides in from the right and comes to rest where the name's 72-pixel
// column ends (144), not 32 pixels inside it, where it covered the end of
// any name longer than about five letters: a name fills its column and no
// further. The piece then ends at 176, clear of the face at 208.
constexpr int kEmblemRestX = kNamePieceX + kNameColumnPixels;
constexpr int kBadgeInEmblem = 12;
constexpr int kPointsFirstX = 152;
// The points stand on their team's line, the name's, at the band's top:
// 10 pixels higher, on a line of their own, they would stand above the
// band, nearer the rank above than their own, and the own team's outside
// its highlight.
constexpr int kPointsRowX = 0;
constexpr int kPointsRowY = -6;  // the name's piece's place
constexpr int kPointsStepX = 32;
constexpr int kStandingsValueColor = 2;
constexpr int kWinnerSong = 58;
constexpr int kStandingsSong = 59;
constexpr int kStandingsSound = 129;
constexpr int kMusicDelay = 16;
constexpr int kMusicSecondDelay = 210;
constexpr int kStandingsNumeralTile = 0x50;
constexpr int kRankNumeralStep = 4;
constexpr int kFadeOutSpeed = 1;

// Sprite tiles of the graphics the set-up loads.
constexpr int kFrameGraphicsTile = (kArenaSpriteGraphicsVram - kObjVramBase) / kObjTileBytes;
constexpr int kStandingsTileA = (kArenaStandingsGraphicsVramA - kObjVramBase) / kObjTileBytes;
constexpr int kStandingsTileB = (kArenaStandingsGraphicsVramB - kObjVramBase) / kObjTileBytes;
// The row's frame piece (32 x 16) on the second sheet. The second sheet
// starts 64 tiles after the first, so its first columns are team 3's badge
// (the first sheet's tile 64): the frame takes the next place in the badges'
// 9-column pitch, clear of that badge and of the rank numerals at 0x50.
constexpr int kFramePieceTile = kStandingsTileB + 9;

// Shapes: 32 x 16; the 72-pixel name as 32 + 32 + 8; 16 x 16; a 32 x 32 face
// of two 32 x 16 halves.
constexpr uint16_t kStandingsWideShape[] = {1, 0x4000, 0x8000, 0};
constexpr uint16_t kNameShape[] = {3, 0x4000, 0x8000, 0, 0x4000, 0x8000 | 32, 4, 0x8000, 64, 8};
constexpr uint16_t kSquareShape[] = {1, 0x0000, 0x4000, 0};
constexpr uint16_t kFaceShape[] = {2, 0x4000, 0x8000, 0, 0x4000 | 16, 0x8000, 4};

struct StandingsState {
  ArenaStandings standings;
  int16_t scroll;
  int8_t nextRank;  // the next rank to reveal, counting down; -1 when all are
  uint8_t ownRank;
};

struct StandingsRowState {
  int16_t x;
  int16_t y;
  int16_t delay;
  int16_t slide;
  uint8_t rank;
  uint8_t team;
  uint8_t hasFace;  // 0: the team's leader has no portrait
};

struct StandingsMusicState {
  uint8_t winner;
};

StandingsState* StateOf(Proc* proc) { return ProcUserArea<StandingsState>(proc); }

int OwnTeam() { return gLinkState ? gLinkState->ownId & 3 : 0; }

int LineTile(const TextLine* line, int column) {
  return ((gArenaStandingsFont.vramBase - kObjVramBase) / kObjTileBytes + line->firstColumn + column) & 0x3FF;
}

// ---- Set-up ----

void DecompressLanguageGraphics(uint32_t table, uint32_t vram) {
  if (const uint32_t data = ReadRomAddressTable(table, TextLanguage(), 4, "the arena's standings graphics")) {
    DecompressRomData(data, vram);
  }
}

void LoadColors(uint32_t rom, int palette, int count) {
  LoadRomColors(rom, palette * kPaletteBytes, 16 * count);
}

void DrawHeaderLines(const ArenaStandings& standings) {
  SelectFont(&gArenaStandingsFont);
  for (TextLine& line : gArenaStandingsLines) {
    InitFullWidthTextLine(&line);
    // Both tile rows whole: a sprite line's clear stops after 27 tiles,
    // and the last rank's points piece reads tiles 28-31.
    FillTextLine(&line, 0);
  }
  for (int team = 0; team < kArenaMaxTeams; ++team) {
    TextLine* line = &gArenaStandingsLines[team < 3 ? 0 : 1];
    const char* name = gLinkArena.teamNames[team];
    const int x = kNameColumnPixels * (team < 3 ? team : 0);
    DrawTextInRoom(line, x, kNameColumnPixels, 0, name);
  }
  for (int rank = 0; rank < standings.count; ++rank) {
    SetTextCursorAndColor(&gArenaStandingsLines[1], kPointsFirstX + kPointsStepX * rank,
                          kStandingsValueColor);
    DrawNumberDigits(&gArenaStandingsLines[1], static_cast<int>(standings.entries[rank].points));
  }
  SelectFont(nullptr);
}

void SetUpStandings(Proc* proc) {
  StandingsState* s = StateOf(proc);
  ClearAllLinkArenaBgs();
  ResetLinkArenaDisplay();
  DecompressLanguageGraphics(kArenaFrameGraphicsTable, kArenaSpriteGraphicsVram);
  DecompressLanguageGraphics(kArenaStandingsGraphicsTableA, kArenaStandingsGraphicsVramA);
  DecompressLanguageGraphics(kArenaStandingsGraphicsTableB, kArenaStandingsGraphicsVramB);
  LoadColors(kArenaFramePalettes, kFirstSpritePalette + kFirstFramePalette, kFramePalettes);
  LoadColors(kArenaStandingsObjPalette, kFirstSpritePalette + kStandingsObjPalette, 1);
  LoadColors(kArenaColorCycles[kArenaCycleStandings].romTable, kStandingsBandPalette,
             1);  // the backdrop's cycle colours
  LoadColors(kArenaStandingsBackdropPalettes, kStandingsBackdropPalette, kBackdropPalettes);
  DecompressRomData(kArenaStandingsBandTiles, kArenaStandingsBandTilesVram);
  DecompressRomData(kArenaStandingsBackdropTiles,
                    kVramBase + static_cast<uint32_t>(BgTileBaseOffset(kBackdropBg)));
  LoadRomTileBlock(kArenaStandingsBackdropMap, kBackdropBg, kStandingsBackdropPalette << 12);
  LoadColors(kFontPaletteRom, kFirstSpritePalette + kStandingsFontPalette, 1);
  InitSpriteFont(&gArenaStandingsFont, kArenaStandingsFontVram, kStandingsFontPalette);
  SelectGlyphSet(0);
  ResetFontTiles();
  SelectFont(nullptr);

  SortArenaStandings(&s->standings);
  s->ownRank = 0;
  for (int rank = 0; rank < s->standings.count; ++rank) {
    if (s->standings.entries[rank].team == OwnTeam()) s->ownRank = static_cast<uint8_t>(rank);
  }
  DrawHeaderLines(s->standings);
  RequestBgMapUpload(0xF);
}

// ---- Music ----

void StartStandingsSong(Proc* proc) {
  const bool winner = ProcUserArea<StandingsMusicState>(proc)->winner != 0;
  ChangeMusicWithFade(winner ? kWinnerSong : kStandingsSong, 0, nullptr);
  if (!SoundEffectsOff()) StartSong(kStandingsSound);
}

void StartSecondSong(Proc*) { ChangeMusicWithFade(kStandingsSong, 0, nullptr); }

const ProcCommand kStandingsMusicScript[] = {
    ProcCmdSleep(kMusicDelay),
    ProcCmdCall(StartStandingsSong),
    ProcCmdSleep(kMusicSecondDelay),
    ProcCmdCall(StartSecondSong),
    ProcCmdEnd(),
};

// Before the fade in: the bands' scroll, no windows, the 8/8 blend of BG2
// over BG3 and the music. The fades dim the palettes, so the blend holds
// through both and the music counts from the set-up.
void SetUpBlendAndMusic(Proc* proc) {
  StandingsState* s = StateOf(proc);
  s->scroll = kStartScroll;
  s->nextRank = static_cast<int8_t>(s->standings.count - 1);
  SetBgScroll(kBandBg, 0, s->scroll);
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  SetBlendEffect(kBlendAlpha, kStandingsBlendWeight, kStandingsBlendWeight, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  Proc* music = ProcSpawn(kStandingsMusicScript, proc);
  ProcUserArea<StandingsMusicState>(music)->winner = s->ownRank == 0 ? 1 : 0;
}

// ---- Rows ----

void DrawStandingsRow(Proc* proc) {
  StandingsRowState* r = ProcUserArea<StandingsRowState>(proc);
  Proc* screen = proc->parent;
  const bool scrolling = screen && !ProcIsTree(screen) && StateOf(screen)->scroll > 0;
  if (scrolling) ++r->y;
  if (r->delay > 0) {
    --r->delay;
  } else if (r->slide < kRowSlideFrames) {
    r->x = static_cast<int16_t>(Interpolate(4, kRowStartX, 0, r->slide, kRowSlideSteps));
    ++r->slide;
  }
  const int x = r->x;
  const int y = r->y;
  const int team = r->team;
  const TextLine* points = &gArenaStandingsLines[1];
  const TextLine* names = &gArenaStandingsLines[team < 3 ? 0 : 1];
  const int nameColumn = kNameColumnPixels / 8 * (team < 3 ? team : 0);
  QueueSprite(
      kRowLayer, x + kPointsRowX, y + kPointsRowY, kStandingsWideShape,
      kStandingsFontPalette << 12 | LineTile(points, (kPointsFirstX - 24 + kPointsStepX * r->rank) / 8));
  QueueSprite(kRowLayer, x + kNamePieceX, y - 6, kNameShape,
              kStandingsFontPalette << 12 | LineTile(names, nameColumn));
  QueueSprite(kRowLayer, x + 96, y + 8, kStandingsWideShape, kStandingsObjPalette << 12 | kFramePieceTile);
  QueueSprite(
      kRowLayer, x + 64, y + 8, kSquareShape,
      kStandingsObjPalette << 12 | (kStandingsTileA + kStandingsNumeralTile + kRankNumeralStep * r->rank));
  QueueSprite(kRowLayer, kEmblemRestX - x, y - 8, ArenaShapeList(kArenaShapeStandingsTeamPiece),
              (kArenaTeamColorBank + team) << 12 | kFrameGraphicsTile);
  QueueSprite(kRowLayer, kEmblemRestX + kBadgeInEmblem - x, y, kSquareShape,
              kStandingsObjPalette << 12 | (kStandingsTileA + kArenaTeamBadgeTiles[team]));
  if (r->hasFace) {
    QueueSprite(kRowLayer, 208 - x, y - 8, kFaceShape,
                (kStandingsFacePalette + team) << 12 | (kFaceFirstTile + kFaceTilesPerTeam * team));
  }
}

const ProcCommand kStandingsRowScript[] = {
    ProcCmdSetRoutine(DrawStandingsRow),
    ProcCmdEnd(),
};

void StartStandingsRow(Proc* parent, int rank, int team) {
  // Face 0 is no face: nothing is loaded, and the tiles left from before
  // are not shown in its place.
  const int face = gLinkArena.leaderPortrait[team];
  const bool hasFace = face > 0 && face < kFaceIdCount;
  if (hasFace)
    LoadMiniFaceToObj(face, kFaceFirstTile + kFaceTilesPerTeam * team, kStandingsFacePalette + team);
  Proc* proc = ProcSpawn(kStandingsRowScript, parent);
  StandingsRowState* r = ProcUserArea<StandingsRowState>(proc);
  r->hasFace = hasFace ? 1 : 0;
  r->x = kRowStartX;
  r->y = kRowStartY;
  r->delay = kRowDelay;
  r->slide = 0;
  r->rank = static_cast<uint8_t>(rank);
  r->team = static_cast<uint8_t>(team);
}

void DrawRankBand(int row, bool own) {
  uint16_t* map = BgMapBuffer(kBandBg);
  if (own) {
    if (const uint8_t* header = RomData(kArenaStandingsOwnBand, 2)) {
      const size_t size = 2 + 2u * (header[0] + 1u) * (header[1] + 1u);
      if (header[0] < kMapBufferWidth && row + header[1] < kMapBufferWidth &&
          RomData(kArenaStandingsOwnBand, size)) {
        CopyTileBlockWithBase(map + row * kMapBufferWidth, header, kOwnBandBase);
      }
    }
  } else {
    for (int i = 0; i < kOtherBandEntries && row * kMapBufferWidth + i < kMapBufferWidth * kMapBufferWidth;
         ++i) {
      map[row * kMapBufferWidth + i] = kOtherBandEntry;
    }
  }
  RequestOneBgMapUpload(kBandBg);
}

void RevealStep(Proc* proc) {
  StandingsState* s = StateOf(proc);
  --s->scroll;
  SetBgScroll(kBandBg, 0, s->scroll);
  StepArenaColorCycle(kArenaCycleStandings);
  if (s->nextRank >= 0 && (s->scroll >> 3) == ArenaStandingsRevealRow(s->standings.count, s->nextRank)) {
    const int rank = s->nextRank;
    const int team = s->standings.entries[rank].team;
    DrawRankBand(ArenaStandingsRevealRow(s->standings.count, rank) - kArenaRevealRowLead, team == OwnTeam());
    StartStandingsRow(proc, rank, team);
    --s->nextRank;
  }
  if (s->scroll <= 0) ProcStopRoutine(proc);
}

void WaitForA(Proc* proc) {
  StepArenaColorCycle(kArenaCycleStandings);
  if (!(gKeyState->newPresses & kKeyA)) return;
  if (const uint16_t* index = RomData<uint16_t>(kArenaStandingsMusicPlayerIndex, 2)) {
    if (MusicPlayer* player = GetMusicPlayer(*index)) MusicPlayerFadeOut(player, kFadeOutSpeed);
  }
  ProcStopRoutine(proc);
}

// The mode set the fade-busy flag before it faded to black; the backdrop's
// colours cycle from the end of the fade-in to the start of the fade-out.
void FadedIn(Proc*) { ClearArenaFadeBusy(); }

void FadeOut(Proc* proc) {
  SetArenaFadeBusy();
  StartChildBankFadeToBlackSpeed32(proc);
}

void RestartTileAnimations(Proc*) { StartMapTileAnimations(); }

}  // namespace

const ProcCommand kArenaStandingsScript[] = {
    ProcCmdCall(SetUpStandings),
    ProcCmdCall(SetUpBlendAndMusic),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(FadedIn),
    ProcCmdSetRoutine(RevealStep),
    ProcCmdSetRoutine(WaitForA),
    ProcCmdCall(FadeOut),
    ProcCmdYield(),
    ProcCmdCall(RestartTileAnimations),
    ProcCmdEnd(),
};

Proc* StartArenaStandings(Proc* parent) {
  if (parent && !ProcIsTree(parent)) return ProcSpawnBlocking(kArenaStandingsScript, parent);
  return ProcSpawn(kArenaStandingsScript, parent ? parent : ProcTree(3));
}

bool IsArenaStandingsTakingInput() {
  const Proc* proc = ProcFindByScript(kArenaStandingsScript);
  return proc && proc->holdCount == 0 && proc->routine == WaitForA;
}

int ArenaStandingsRevealRow(int teamCount, int rank) {
  if (teamCount < kArenaMinTeams || teamCount > kArenaMaxTeams || rank < 0 || rank >= teamCount) return -1;
  return kArenaStandingsBandRows[teamCount - kArenaMinTeams][rank] + kArenaRevealRowLead;
}

void SortArenaStandings(ArenaStandings* list) {
  if (!list) return;
  const int count = gLinkArena.teamCount < kArenaMaxTeams ? gLinkArena.teamCount : kArenaMaxTeams;
  list->count = static_cast<uint8_t>(count);
  const bool bySurvival = (gLinkArena.rulesByte & kArenaRuleBySurvival) != 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t team = bySurvival ? gLinkArena.placing[i] & 3 : static_cast<uint8_t>(i);
    list->entries[i] = {team, gLinkArena.teamScore[team]};
  }
  if (bySurvival) return;
  // Adjacent exchanges on strictly more points only: equal points keep the
  // lower team first.
  for (int pass = 0; pass + 1 < count; ++pass) {
    for (int i = 0; i + 1 < count - pass; ++i) {
      if (list->entries[i + 1].points > list->entries[i].points) {
        const ArenaStandingsEntry held = list->entries[i];
        list->entries[i] = list->entries[i + 1];
        list->entries[i + 1] = held;
      }
    }
  }
}
