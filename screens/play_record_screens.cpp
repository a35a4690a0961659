#include "screens/play_record_screens.h"

#include "data/save_menu_data.h"
#include "engine/core/curves.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/rom_tables.h"
#include "flow/game_controller.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/play_records.h"

EWRAM_DATA PlayRecordScreenState gPlayRecordScreen;

namespace {

constexpr int kRecordScreenMusic = 64;
constexpr int kFlyInSound = 128;
constexpr int kValueWrittenSound = 118;
constexpr int kCountingSound = 116;

constexpr int kMenuFadeSpeed = 16;
constexpr int kEventFadeInSpeed = 4;
constexpr int kEventFadeOutSpeed = 8;

// Blend mode 1 (alpha) over the record backgrounds.
constexpr int kBlendFirstWeight = 6;
constexpr int kBlendSecondWeight = 16;

// Text-map places: the column of a value's last digit and its row.
constexpr int kCurrentColumn = 16;
constexpr int kBestColumn = 26;
constexpr int kClearsRow = 7;
constexpr int kDefeatedRow = 9;
constexpr int kPointsRow = 11;
constexpr int kUnitsRow = 13;
constexpr int kTurnsRow = 15;
constexpr int kTimeRow = 17;

constexpr int kClearsColor = 2;   // best clears + 1 after a clear
constexpr int kNewBestColor = 4;  // a value that has just become the best

constexpr int kKindDefeated = 0;
constexpr int kKindPoints = 1;
constexpr int kKindUnits = 2;
constexpr int kKindTurns = 3;
constexpr int kKindSeconds = 4;
constexpr int kFirstNewBestKind = kKindPoints;
constexpr int kLastNewBestKind = kKindSeconds;

// Above this many left to move, the defeated count moves two a frame.
constexpr uint32_t kFastMoveAbove = 100;
constexpr int kColonShownFrames = 30;

// Per kind: the row and the number of digit places.
struct ValuePlace {
  int row;
  int digits;
};
constexpr ValuePlace kValuePlaces[] = {
    {kDefeatedRow, 5}, {kPointsRow, 5}, {kUnitsRow, 3}, {kTurnsRow, 3}, {kTimeRow, 0},
};
static_assert(sizeof kValuePlaces / sizeof kValuePlaces[0] == kPlayRecordKinds);
constexpr int kClearsDigits = 3;

void PlayRecordSound(int song) {
  if (!SoundEffectsOff()) StartSong(song);
}

uint16_t* MapPlace(int column, int row) { return BgMapBuffer(0) + row * kMapBufferWidth + column; }

// Digits without leading zeros, the last digit always shown.
void DrawValue(int column, int row, int digits, int color, uint32_t value) {
  uint16_t* last = MapPlace(column, row);
  for (int place = 0; place < digits; ++place) PutSpecialGlyph(last - place, color, kNoSpecialGlyph);
  PrintNumber(last, color, static_cast<int>(value));
}

// Hours, minutes and seconds, two digits each, ending in the column.
void DrawTime(int column, int row, int color, uint32_t seconds, bool colons) {
  uint16_t* last = MapPlace(column, row);
  const uint32_t parts[] = {seconds % 60, seconds / 60 % 60, seconds / 3600 % 100};
  for (int part = 0; part < 3; ++part) {
    PutTwoDigitGlyphs(last - 3 * part, color, static_cast<int>(parts[part]));
    if (part < 2) PutSpecialGlyph(last - 3 * part - 2, color, colons ? kColonGlyph : kNoSpecialGlyph);
  }
}

uint32_t BestValue(int kind) {
  const PlayRecord* best = BestPlayRecordOfMode();
  switch (kind) {
    case kKindDefeated: return ReadPlayRecordField(best, kPlayDefeated);
    case kKindPoints: return ReadPlayRecordField(best, kPlayPoints);
    case kKindUnits: return ReadPlayRecordField(best, kPlayUnitsFielded);
    case kKindTurns: return ReadPlayRecordField(best, kPlayTurns);
    default: return ReadPlayRecordField(best, kPlaySeconds);
  }
}

void DrawKind(int kind, int column, int color, uint32_t value) {
  const ValuePlace& place = kValuePlaces[kind];
  if (kind == kKindSeconds) {
    DrawTime(column, place.row, color, value, true);
  } else {
    DrawValue(column, place.row, place.digits, color, value);
  }
}

void DrawDefeatedColumns() {
  DrawKind(kKindDefeated, kCurrentColumn, kTextColorNormal, gPlayRecordScreen.currentDefeated);
  DrawKind(kKindDefeated, kBestColumn, kTextColorNormal, gPlayRecordScreen.bestDefeated);
  RequestOneBgMapUpload(0);
}

bool ABPressed() { return (gKeyState->newPresses & (kKeyA | kKeyB)) != 0; }

// ---- The backgrounds, colours and labels from the ROM ----

// The backdrop is the one the ending's record roll shows: a picture on BG3
// with a frame on BG2 blended over it.
constexpr uint32_t kBackdropTiles = kSaveBackdropTilesRom;
constexpr uint32_t kBackdropColors = kSaveBackdropColorsRom;
constexpr int kBackdropColorOffset = 256;
constexpr int kBackdropColorBytes = 256;
constexpr uint32_t kBackdropMap = kSaveBackdropMapRom;
constexpr int kBackdropMapBase = kSaveBackdropMapBase;
constexpr uint32_t kFrameTiles = kSaveFrameTilesRom;
constexpr uint32_t kFrameTileOffset = kSaveFrameTileOffset;
constexpr uint32_t kFrameMap = kSaveFrameMapRom;
constexpr uint32_t kFrameColors = kSaveFrameColorsRom;
constexpr int kFrameColorOffset = 224;
constexpr int kFrameColorBytes = 32;
constexpr int kFrameMapBase = kSaveFrameMapBase;

// The language's own title on BG1: one compressed tile set and one
// compressed tile block per language.
constexpr uint32_t kTitleTileTable = 0x087AFAF0;
constexpr uint32_t kTitleMapTable = 0x087AFB04;
constexpr uint32_t kTitleColors = 0x090A25C8;  // BG palettes 2-3
constexpr int kTitleColorOffset = 64;
constexpr int kTitleColorBytes = 64;
// The title's tiles sit above the font's first 160 columns, more than the
// labels and the digits take, and end where the frame's tiles start.
constexpr uint32_t kTitleTileOffset = 0x3800;
constexpr int kTitleMapBase = 0x2000 | kTitleTileOffset / 32;  // palette 2

// Labels: a message id, then a column and a row for each language; the list
// ends at message 0.
constexpr uint32_t kLabelList = 0x080D8C98;
constexpr uint32_t kLabelEntryBytes = 24;
constexpr int kMaxLabels = 16;

constexpr uint32_t kBgTileAreaEnd = 0x10000;
constexpr uint32_t kMapBuffersStart = 0x6000;  // BG0-2 tiles end where the default maps begin

// The ROM pieces the set-up reads; each one missing from the ROM is logged once.
enum RecordScreenPiece {
  kPieceBackdropTiles,
  kPieceBackdropColors,
  kPieceBackdropMap,
  kPieceFrameTiles,
  kPieceFrameMap,
  kPieceFrameColors,
  kPieceTitleTiles,
  kPieceTitleMap,
  kPieceTitleColors,
  kPieceLabels,
  kPieceCount,
};
constexpr const char* kPieceNames[] = {
    "backdrop tiles", "backdrop colours", "backdrop map", "frame tiles",   "frame map",
    "frame colours",  "title tiles",      "title map",    "title colours", "labels",
};
static_assert(sizeof kPieceNames / sizeof kPieceNames[0] == kPieceCount);
bool gPieceReported[kPieceCount];

void ReportPiece(RecordScreenPiece piece, uint32_t address, const char* why) {
  if (gPieceReported[piece]) return;
  gPieceReported[piece] = true;
  LogWarning("play record screen: %s at 0x%08X %s; left out, further cases not logged", kPieceNames[piece],
             address, why);
}

// Whether the piece lies in the ROM; when not, it is left out.
bool PieceInRom(RecordScreenPiece piece, uint32_t address, uint32_t bytes) {
  if (IsRomRange(address, bytes)) return true;
  ReportPiece(piece, address, "are not in the ROM");
  return false;
}

// Compressed data whose header lies in the ROM and whose size fits the room.
bool DecompressPiece(RecordScreenPiece piece, uint32_t address, void* destination, uint32_t room) {
  if (!PieceInRom(piece, address, 4)) return false;
  const void* source = ConsoleAddress<const void>(address);
  if (CompressedDataSize(source) > room) {
    ReportPiece(piece, address, "are larger than their room");
    return false;
  }
  Decompress(source, destination);
  return true;
}

void LoadColors(RecordScreenPiece piece, uint32_t address, int offset, int bytes) {
  if (PieceInRom(piece, address, static_cast<uint32_t>(bytes)))
    LoadPaletteData(ConsoleAddress<const void>(address), offset, bytes);
}

uint32_t TileBlockBytes(const uint8_t* block) { return 2u + 2u * (block[0] + 1u) * (block[1] + 1u); }

// A tile block in the ROM, clipped to the 32 x 32 map.
void StampRomBlock(RecordScreenPiece piece, uint32_t address, int bg, int base) {
  if (!PieceInRom(piece, address, 2)) return;
  if (!PieceInRom(piece, address, TileBlockBytes(ConsoleAddress<const uint8_t>(address)))) return;
  StampTilemapBlock(BgMapBuffer(bg), ConsoleAddress<const void>(address), 0, 0, base);
}

// A compressed tile block, unpacked into the shared work buffer first.
void StampCompressedBlock(RecordScreenPiece piece, uint32_t address, int bg, int base) {
  uint8_t* work = SharedWorkBuffer();
  if (!DecompressPiece(piece, address, work, kSharedWorkBufferSize)) return;
  if (TileBlockBytes(work) > CompressedDataSize(ConsoleAddress<const void>(address))) {
    ReportPiece(piece, address, "are cut short");
    return;
  }
  StampTilemapBlock(BgMapBuffer(bg), work, 0, 0, base);
}

void* BgTiles(int bg, uint32_t offset) {
  return ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg)) + offset);
}

// The language's entry of a table of ROM addresses; 0 when the table is not there.
uint32_t LanguageEntry(RecordScreenPiece piece, uint32_t table) {
  const uint32_t entry = table + 4u * static_cast<uint32_t>(TextLanguage());
  return PieceInRom(piece, entry, 4) ? ConsoleWord(entry) : 0;
}

void LoadBackdropPieces() {
  const uint32_t bg3Base = static_cast<uint32_t>(BgTileBaseOffset(3));
  if (bg3Base < kBgTileAreaEnd)
    DecompressPiece(kPieceBackdropTiles, kBackdropTiles, BgTiles(3, 0), kBgTileAreaEnd - bg3Base);
  LoadColors(kPieceBackdropColors, kBackdropColors, kBackdropColorOffset, kBackdropColorBytes);
  StampRomBlock(kPieceBackdropMap, kBackdropMap, 3, kBackdropMapBase);

  DecompressPiece(kPieceFrameTiles, kFrameTiles, BgTiles(2, kFrameTileOffset),
                  kMapBuffersStart - kFrameTileOffset);
  StampCompressedBlock(kPieceFrameMap, kFrameMap, 2, kFrameMapBase);
  LoadColors(kPieceFrameColors, kFrameColors, kFrameColorOffset, kFrameColorBytes);
}

void LoadTitle() {
  const uint32_t tiles = LanguageEntry(kPieceTitleTiles, kTitleTileTable);
  if (tiles)
    DecompressPiece(kPieceTitleTiles, tiles, BgTiles(1, kTitleTileOffset),
                    kFrameTileOffset - kTitleTileOffset);
  const uint32_t map = LanguageEntry(kPieceTitleMap, kTitleMapTable);
  if (map) StampCompressedBlock(kPieceTitleMap, map, 1, kTitleMapBase);
  LoadColors(kPieceTitleColors, kTitleColors, kTitleColorOffset, kTitleColorBytes);
}

void DrawLabels() {
  const uint32_t place = 4u + 4u * static_cast<uint32_t>(TextLanguage());
  for (int n = 0; n < kMaxLabels; ++n) {
    const uint32_t entry = kLabelList + kLabelEntryBytes * static_cast<uint32_t>(n);
    if (!PieceInRom(kPieceLabels, entry, kLabelEntryBytes)) return;
    const uint32_t message = ConsoleWord(entry);
    if (message == 0) return;
    // An id past one language's messages would index past the message table.
    if (message >= static_cast<uint32_t>(kMessagesPerLanguage)) {
      ReportPiece(kPieceLabels, entry, "name no message");
      continue;
    }
    const auto* halves = ConsoleAddress<const int16_t>(entry + place);
    const int column = halves[0];
    const int row = halves[1];
    // Two map rows per label; a place off the map shows nothing.
    if (column < 0 || column >= kMapBufferWidth || row < 0 || row >= kMapBufferWidth - 1) continue;
    const char* text = GetMessageText(static_cast<int>(message));
    int width = (TextWidth(text) + 7) / 8;
    if (width < 1) width = 1;
    if (width > kMapBufferWidth - column) width = kMapBufferWidth - column;
    PutStringAt(nullptr, MapPlace(column, row), kTextColorNormal, 0, width, text);
  }
}

// ---- The screens' steps ----

void SaveClockAndPause(Proc*) {
  SavePlayRecordClock();
  gPlayRecordScreen.savedClock = ReadPlayFrameCounter();
  PauseLogicProcs();
}

void FastFadeToBlack(Proc*) { StartFastFadeToBlack(); }
void FadeToBlack(Proc*) { StartFadeToBlack(); }
void FastFadeFromBlack(Proc*) { StartFastFadeFromBlack(); }
void LockAnimations(Proc*) { LockMapAnimations(); }
void UnlockAnimations(Proc*) { UnlockMapAnimations(); }
void ReloadMap(Proc*) { ReloadMapGraphics(); }
void Resume(Proc*) { ResumeLogicProcs(); }

void PrepareEventScreen(Proc*) {
  LockMapAnimations();
  MoveUnitEndAll();
  ChangeMusic(kRecordScreenMusic, nullptr);
}

void MenuFadeIn(Proc* proc) { StartChildBrightnessFadeIn(kMenuFadeSpeed, proc); }
void MenuFadeOut(Proc* proc) { StartChildBrightnessFadeOut(kMenuFadeSpeed, proc); }
void EventFadeIn(Proc* proc) { StartChildBrightnessFadeIn(kEventFadeInSpeed, proc); }
void EventFadeOut(Proc* proc) { StartChildBrightnessFadeOut(kEventFadeOutSpeed, proc); }

// The live time; the colons blink with the seconds of the running map.
void MenuScreenFrame(Proc* proc) {
  const uint32_t clock = ReadPlayFrameCounter();
  PlayRecord running = gCurrentPlayRecord;
  AccumulatePlayRecordAt(&running, clock);
  const bool colons = (clock - gPlayState.chapterStartPlayFrames) % kFramesPerSecond < kColonShownFrames;
  DrawTime(kCurrentColumn, kTimeRow, kTextColorNormal, ReadPlayRecordField(&running, kPlaySeconds), colons);
  RequestOneBgMapUpload(0);
  if (ABPressed()) ProcStopRoutine(proc);
}

void WaitForAB(Proc* proc) {
  if (ABPressed()) ProcStopRoutine(proc);
}

// The time spent on the event screen does not count.
void ResumeAndRestoreClock(Proc*) {
  ResumeLogicProcs();
  WritePlayFrameCounter(gPlayRecordScreen.savedClock);
}

void StartUpdate(Proc* proc) { ProcSpawnBlocking(kPlayRecordUpdate, proc); }

// ---- The flying digits ----

// A value in flight: up to eight 8 x 16 sprites, digits or the time's
// colons, whose glyphs are copied from the background font's columns.
constexpr uint32_t kFlightTileVram = ObjTileAddress(0x3C0);  // sprite tile 0x3C0
constexpr int kFlightTile = 0x3C0;
constexpr uint32_t kSpriteTileRowBytes = 1024;  // the lower halves lie one tile row below
constexpr uint32_t kSpriteTileBytes = 32;
constexpr int kFlightPalette = 3;  // a sprite palette holding the font's colours
constexpr int kFlightLayer = 13;
constexpr int kFlightPlaces = 8;
constexpr int kPlaceWidth = 8;
constexpr int kRowHeight = 8;
constexpr uint16_t kSpriteTall = 0x8000;  // with size 0: 8 x 16
constexpr int kBlankPlace = -1;

// A key of a flight path: its frame, how far along the way from the start
// to the end (4096: all of it) and how many pixels above the straight line.
struct FlightKey {
  int16_t frame;
  int16_t along;
  int16_t lift;
};
constexpr int kMaxFlightKeys = 6;

constexpr int kFlyFrames = 30;
constexpr int kNewBestFlyFrames = 44;

// The clears value comes in from the right edge in a low arc; a new best
// rises from its column and drops into the best one.
constexpr FlightKey kClearsFlight[] = {
    {0, 0, 0}, {7, 1300, 20}, {15, 2700, 28}, {22, 3700, 16}, {29, 4096, 0}};
constexpr FlightKey kNewBestFlight[] = {{0, 0, 0},      {8, 400, 14},   {17, 1500, 26},
                                        {26, 2800, 26}, {35, 3800, 12}, {43, 4096, 0}};
static_assert(sizeof kClearsFlight / sizeof kClearsFlight[0] == 5);
static_assert(sizeof kNewBestFlight / sizeof kNewBestFlight[0] == 6);
static_assert(kClearsFlight[4].frame == kFlyFrames - 1);
static_assert(kNewBestFlight[5].frame == kNewBestFlyFrames - 1);

constexpr int kFlightStartX = 240;  // just past the right edge

struct FlightState {
  int16_t frame;
  int16_t lastFrame;
  KeyframeCurve curve;
  int16_t keyTimes[kMaxFlightKeys];
  int32_t keyValues[2 * kMaxFlightKeys];  // x and y of each key
  uint16_t sprites[1 + 3 * kFlightPlaces];
};

// The glyphs of a value as the screen draws it, right-aligned in the eight
// places: digits without leading zeros, or the time as hh:mm:ss.
void ValueGlyphs(bool asTime, uint32_t value, int (&glyphs)[kFlightPlaces]) {
  for (int& glyph : glyphs) glyph = kBlankPlace;
  if (asTime) {
    const uint32_t parts[] = {value % 60, value / 60 % 60, value / 3600 % 100};
    for (int part = 0; part < 3; ++part) {
      const int last = kFlightPlaces - 1 - 3 * part;
      glyphs[last] = static_cast<int>(parts[part] % 10);
      glyphs[last - 1] = static_cast<int>(parts[part] / 10);
      if (part < 2) glyphs[last - 2] = kColonGlyph;
    }
    return;
  }
  int place = kFlightPlaces - 1;
  do {
    glyphs[place--] = static_cast<int>(value % 10);
    value /= 10;
  } while (value && place >= 0);
}

// Copies each glyph's column into its place's sprite tiles and lists the
// sprites; the font's colours go to the flight's sprite palette.
void BuildFlightSprites(FlightState* f, bool asTime, uint32_t value) {
  int glyphs[kFlightPlaces];
  ValueGlyphs(asTime, value, glyphs);
  int count = 0;
  const GlyphFont* font = CurrentFont();
  for (int place = 0; place < kFlightPlaces; ++place) {
    if (glyphs[place] == kBlankPlace) continue;
    const int column = AllocSpecialGlyphTile(kTextColorNormal, glyphs[place]);
    if (column < 0) continue;
    const uint32_t source = font->vramBase + kBgColumnBytes * static_cast<uint32_t>(column);
    const uint32_t top = kFlightTileVram + kSpriteTileBytes * static_cast<uint32_t>(place);
    if (!VramSpanFits(ConsoleAddress<void>(source), kBgColumnBytes)) continue;
    CopyData(ConsoleAddress<const void>(source), ConsoleAddress<void>(top), kSpriteTileBytes);
    CopyData(ConsoleAddress<const void>(source + kSpriteTileBytes),
             ConsoleAddress<void>(top + kSpriteTileRowBytes), kSpriteTileBytes);
    uint16_t* entry = f->sprites + 1 + 3 * count++;
    entry[0] = kSpriteTall;
    entry[1] = static_cast<uint16_t>(kPlaceWidth * place);
    entry[2] = static_cast<uint16_t>(kFlightPalette << 12 | (kFlightTile + place));
  }
  f->sprites[0] = static_cast<uint16_t>(count);
  LoadPaletteData(gPaletteBuffer, (16 + kFlightPalette) * 32, 32);
}

void FlightFrame(Proc* proc) {
  FlightState* f = ProcUserArea<FlightState>(proc);
  int32_t at[2];
  EvalKeyframeCurve(&f->curve, f->frame * 4096, at);
  QueueSprite(kFlightLayer, at[0] >> 12, at[1] >> 12, f->sprites, 0);
  if (++f->frame > f->lastFrame) ProcStopRoutine(proc);
}

constexpr ProcCommand kPlayRecordFlight[] = {
    ProcCmdName("PlayRecordFlight"),
    ProcCmdSetRoutine(FlightFrame),
    ProcCmdEnd(),
};

// The pixel place of a value whose last digit is in `column` on `row`.
int PlaceX(int column) { return (column - (kFlightPlaces - 1)) * kPlaceWidth; }
int PlaceY(int row) { return row * kRowHeight; }

// Starts the flight as a blocking child, with the path's keys laid between
// the start and the end.
void StartFlight(Proc* parent, const FlightKey* keys, int keyCount, int fromX, int fromY, int toX, int toY,
                 bool asTime, uint32_t value) {
  Proc* proc = ProcSpawnBlocking(kPlayRecordFlight, parent);
  if (!proc) return;
  FlightState* f = ProcUserArea<FlightState>(proc);
  f->frame = 0;
  f->lastFrame = keys[keyCount - 1].frame;
  for (int k = 0; k < keyCount; ++k) {
    f->keyTimes[k] = keys[k].frame;
    f->keyValues[2 * k] = (fromX + (toX - fromX) * keys[k].along / 4096) * 4096;
    f->keyValues[2 * k + 1] = (fromY + (toY - fromY) * keys[k].along / 4096 - keys[k].lift) * 4096;
  }
  f->curve = {2, static_cast<int16_t>(keyCount), f->keyTimes, f->keyValues, nullptr, nullptr};
  BuildFlightSprites(f, asTime, value);
}

// ---- PlayRecordUpdate ----

void FlyInBestClears(Proc* proc) {
  PlayRecordSound(kFlyInSound);
  const int y = PlaceY(kClearsRow);
  StartFlight(proc, kClearsFlight, 5, kFlightStartX, y, PlaceX(kBestColumn), y, false,
              ReadPlayRecordField(BestPlayRecordOfMode(), kPlayClears));
}

void DrawNextClears(Proc*) {
  const uint32_t clears = ReadPlayRecordField(BestPlayRecordOfMode(), kPlayClears);
  if (clears >= kPlayClearsMax) return;
  DrawValue(kBestColumn, kClearsRow, kClearsDigits, kClearsColor, clears + 1);
  RequestOneBgMapUpload(0);
  PlayRecordSound(kValueWrittenSound);
}

// One a frame, two while more than 100 are left to move.
void MoveDefeatedStep(Proc* proc) {
  PlayRecordScreenState& screen = gPlayRecordScreen;
  if (screen.bestDefeated >= screen.defeatedTarget) {
    ProcStopRoutine(proc);
    return;
  }
  const uint32_t left = screen.defeatedTarget - screen.bestDefeated;
  const uint32_t step = left > kFastMoveAbove ? 2 : 1;
  screen.bestDefeated += step;
  screen.currentDefeated = screen.currentDefeated > step ? screen.currentDefeated - step : 0;
  DrawDefeatedColumns();
  if (screen.bestDefeated >= screen.defeatedTarget) ProcStopRoutine(proc);
}

void StartDefeatedMove(Proc*) {
  gPlayRecordScreen.defeatedTarget = gPlayRecordScreen.bestDefeated + gPlayRecordScreen.currentDefeated;
  PlayRecordSound(kCountingSound);
}

void StopCountingSound(Proc*) { StopSong(kCountingSound); }

void FirstNewBestKind(Proc*) { gPlayRecordScreen.kind = kFirstNewBestKind; }

void NewBestOfKind(Proc* proc) {
  if (IsNewPlayRecord(gPlayRecordScreen.kind)) PlayRecordNewBest(proc, gPlayRecordScreen.kind);
}

constexpr uint16_t kNextKindLabel = 1;

void NextKind(Proc* proc) {
  if (++gPlayRecordScreen.kind <= kLastNewBestKind) ProcGotoLabel(proc, kNextKindLabel);
}

// ---- PlayRecordNewBest ----

struct NewBestState {
  int kind;
};

// The current value flies from its column to the best one.
void FlyNewBest(Proc* proc) {
  const int kind = ProcUserArea<NewBestState>(proc)->kind;
  PlayRecordSound(kFlyInSound);
  const int y = PlaceY(kValuePlaces[kind].row);
  StartFlight(proc, kNewBestFlight, 6, PlaceX(kCurrentColumn), y, PlaceX(kBestColumn), y,
              kind == kKindSeconds, GetCurrentPlayRecordValue(kind));
}

void WriteNewBest(Proc* proc) {
  const int kind = ProcUserArea<NewBestState>(proc)->kind;
  DrawKind(kind, kBestColumn, kNewBestColor, GetCurrentPlayRecordValue(kind));
  RequestOneBgMapUpload(0);
  PlayRecordSound(kValueWrittenSound);
}

constexpr ProcCommand kPlayRecordNewBest[] = {
    ProcCmdName("PlayRecordNewBest"),
    ProcCmdYield(),  // held while the digits fly
    ProcCmdCall(WriteNewBest),
    ProcCmdEnd(),
};

}  // namespace

// The figures come from the record at the clock saved when the screen started.
void SetUpPlayRecordScreen(Proc*) {
  ConfigureBackgrounds(nullptr);
  for (int bg = 0; bg < kBgCount; ++bg) SetBgPriority(bg, bg);
  gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
  InitDefaultFont();
  ResetFontTiles();
  LoadBackdropPieces();
  LoadTitle();
  SetBlendEffect(kBlendAlpha, kBlendFirstWeight, kBlendSecondWeight, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  DrawLabels();
  DrawValue(kBestColumn, kClearsRow, kClearsDigits, kTextColorNormal,
            ReadPlayRecordField(BestPlayRecordOfMode(), kPlayClears));
  for (int kind = kKindPoints; kind < kPlayRecordKinds; ++kind) {
    DrawKind(kind, kCurrentColumn, kTextColorNormal, GetCurrentPlayRecordValue(kind));
    DrawKind(kind, kBestColumn, kTextColorNormal, BestValue(kind));
  }
  gPlayRecordScreen.currentDefeated = GetCurrentPlayRecordValue(kKindDefeated);
  gPlayRecordScreen.bestDefeated = BestValue(kKindDefeated);
  gPlayRecordScreen.defeatedTarget = gPlayRecordScreen.bestDefeated;
  DrawDefeatedColumns();
  RequestBgMapUpload(0xF);
}

void EndPlayRecordScreen(Proc*) {
  ClearBg0MapBuffer();
  FillBgMap(BgMapBuffer(1), 0);
  FillBgMap(BgMapBuffer(2), 0);
  RequestBgMapUpload(0x6);
  ClearBlendEffect();
}

const ProcCommand kPlayRecordMenuScreen[] = {
    ProcCmdName("PlayRecordMenuScreen"),
    ProcCmdCall(SaveClockAndPause),
    ProcCmdCall(FastFadeToBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdCall(LockAnimations),
    ProcCmdCall(SetUpPlayRecordScreen),
    ProcCmdCall(MenuFadeIn),
    ProcCmdYield(),
    ProcCmdSetRoutine(MenuScreenFrame),
    ProcCmdCall(MenuFadeOut),
    ProcCmdYield(),
    ProcCmdCall(EndPlayRecordScreen),
    ProcCmdCall(UnlockAnimations),
    ProcCmdCall(ReloadMap),
    ProcCmdCall(FastFadeFromBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdCall(Resume),
    ProcCmdEnd(),
};

const ProcCommand kPlayRecordEventScreen[] = {
    ProcCmdName("PlayRecordEventScreen"),
    ProcCmdCall(SaveClockAndPause),
    ProcCmdCall(FadeToBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdCall(PrepareEventScreen),
    ProcCmdCall(SetUpPlayRecordScreen),
    ProcCmdCall(EventFadeIn),
    ProcCmdYield(),
    ProcCmdSleep(30),
    ProcCmdCall(StartUpdate),
    ProcCmdYield(),
    ProcCmdSetRoutine(WaitForAB),
    ProcCmdCall(EventFadeOut),
    ProcCmdYield(),
    ProcCmdCall(EndPlayRecordScreen),
    ProcCmdCall(UnlockAnimations),
    ProcCmdCall(ResumeAndRestoreClock),
    ProcCmdEnd(),
};

const ProcCommand kPlayRecordUpdate[] = {
    ProcCmdName("PlayRecordUpdate"),
    ProcCmdCall(FlyInBestClears),
    ProcCmdYield(),
    ProcCmdCall(DrawNextClears),
    ProcCmdSleep(30),
    ProcCmdCall(StartDefeatedMove),
    ProcCmdSetRoutine(MoveDefeatedStep),
    ProcCmdSleep(2),
    ProcCmdCall(StopCountingSound),
    ProcCmdSleep(40),
    ProcCmdCall(FirstNewBestKind),
    ProcCmdLabel(kNextKindLabel),
    ProcCmdCall(NewBestOfKind),
    ProcCmdYield(),
    ProcCmdSleep(25),
    ProcCmdCall(NextKind),
    ProcCmdEnd(),
};

void PlayRecordNewBest(Proc* parent, int kind) {
  Proc* proc = ProcSpawnBlocking(kPlayRecordNewBest, parent);
  if (!proc) return;
  ProcUserArea<NewBestState>(proc)->kind = kind;
  FlyNewBest(proc);
}

void StartPlayRecordScreenChild(Proc* parent) { ProcSpawnBlocking(kPlayRecordMenuScreen, parent); }

void StartPlayRecordScreenFromEvent(Proc* parent) { ProcSpawnBlocking(kPlayRecordEventScreen, parent); }

void LoadRecordBackdrop() { LoadBackdropPieces(); }
