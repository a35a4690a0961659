#include "screens/chapter_status.h"

#include <algorithm>
#include <array>

#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/chapter_title.h"
#include "events/text/face_portraits.h"
#include "flow/game_controller.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "mapplay/windows/phase_display.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/play_records.h"
#include "rules/unit_table.h"
#include "screens/status_screen.h"
#include "screens/unit_list.h"

namespace {

// Units the panel does not show: those on special terrain objects and those
// the status screen keeps out.
constexpr uint32_t kChapterStatusUnshown = 0x80 | 0x200;
constexpr uint32_t kChapterStatusNotCounted = kUnitDead | kUnitUndeployed | kUnitGone;
constexpr int kChapterStatusPlayerGroup = 0;
constexpr int kChapterStatusEnemyGroup = 128;
constexpr int kChapterStatusHundred = 100;

// Chapters with a named boss character.
struct BossCharacter {
  uint8_t chapter;
  uint8_t character;
};
constexpr BossCharacter kChapterStatusBossCharacters[] = {
    {13, 81}, {15, 67}, {20, 65}, {28, 83}, {33, 65},
};
static_assert(std::size(kChapterStatusBossCharacters) == 5);

// Graphics in the ROM.
constexpr uint32_t kChapterStatusScreenPalettes =
    kWindowColorPalettes[0];  // three banks from background palette 2
constexpr uint32_t kChapterStatusScreenTiles = 0x08B0B408;
constexpr uint32_t kChapterStatusScreenTilesVram = 0x06005800;
constexpr uint32_t kChapterStatusScreenMap = 0x08B0B2E0;  // onto BG2
constexpr uint32_t kChapterStatusLabelGraphicsVram = kObjVramBase + 0x3000;
constexpr uint32_t kChapterStatusMarkerTiles = 0x08B0A658;
constexpr uint32_t kChapterStatusMarkerTilesVram = 0x06013300;
constexpr uint32_t kChapterStatusBackdropPalettes = kBackdropPalettesRom;  // background palettes 14 and 15
constexpr uint32_t kChapterStatusPanelFontPalette = kFontPaletteRom;       // sprite palette 10
constexpr uint32_t kChapterStatusPanelFontVram = kObjVramBase + 0x7800;
constexpr uint32_t kChapterStatusCardPaletteA = 0x08B0B2C0;       // sprite palette 4
constexpr uint32_t kChapterStatusCardPaletteB = 0x08B0B70C;       // sprite palette 7
constexpr uint32_t kChapterStatusCardGraphicsTable = 0x08A91204;  // per language
constexpr uint32_t kChapterStatusCardGraphicsVram = 0x06016800;
// The pulse's colour becomes colour 14 of the selection marker's own
// sprite palette (8, with the marker's colours), so that the marker is what
// pulses.
constexpr uint32_t kChapterStatusPulseColor = 0x08B0B76A;
constexpr int kChapterStatusMarkerPalette = 8;
constexpr int kChapterStatusPulsedColour = 14;
constexpr uint32_t kChapterStatusClearMarkList = 0x08A90FEC;  // a sprite list
constexpr uint32_t kChapterStatusHelpGraphicsVram = 0x06015000;
constexpr int kChapterStatusHelpGraphicsPalette = 6;

constexpr int kChapterStatusTitleCardTile = 2944;
constexpr int kChapterStatusTitleCardPaletteFlags = 128;
constexpr int kChapterStatusTitleCardPaletteBank = 19;
constexpr int kChapterStatusBackdropPaletteBank = 14;

// Texts.
constexpr int kChapterStatusSkirmishGoalMessage = 418;
constexpr int kChapterStatusDashMessage = 1303;
constexpr int kChapterStatusSeparatorMessage = 1307;
constexpr int kChapterStatusQuestionIcon = 20;
constexpr int kChapterStatusGoldIcon = 30;
constexpr int kChapterStatusGoalWidth = 96;
constexpr int kChapterStatusNameWidth = 48;
constexpr char kChapterStatusLineBreak = 1;

// Unit panel on the sprite-font line, in pixels.
constexpr int kChapterStatusDashX[] = {130, 162, 186};
constexpr int kChapterStatusLevelX = 138;
constexpr int kChapterStatusHpX = 170;
constexpr int kChapterStatusMaxHpX = 194;
constexpr int kChapterStatusSeparatorX = 179;
// The small portrait's tiles lie clear of the help box's graphics, which
// take 0x06015000 on (sprite tile 640, the tile the portrait would
// otherwise share with the first help line, whose words then stood in the
// portrait's place while the box was open): two tile rows higher, below
// the label and marker sheets and above the help box.
constexpr int kChapterStatusPortraitTile = 512;
constexpr int kChapterStatusPortraitPalette = 4;
// The small portrait stands above its level and HP, left of the title card
// and under the unit's map sprite: a 32 x 32 face of two 32 x 16 halves.
constexpr int kChapterStatusPortraitX = 120;
constexpr int kChapterStatusPortraitY = 78;
constexpr uint16_t kChapterStatusPortraitList[] = {2, 0x4000, 0x8000, 0, 0x4000 | 16, 0x8000, 4};
constexpr int kChapterStatusHiddenUnitPalette = 13;
constexpr int kChapterStatusPanelFontBank = 10;

// The screen's labels, 32 x 8 each, side by side on the first tile row of
// the language's label sheet (the marker's tiles follow them in that row
// and fill the rows below): the party's and the enemies' counts on their
// row, left of each number, and, on the map only, where A takes the camera,
// its label in the bottom-right corner under the panel. Each stands 6
// pixels into its text row, where the letters of that row begin. The
// enemies' label's box starts 6 pixels (a space) after the party's two
// digits' ink (to x 55) and ends before the enemies' first cell (from x
// 98), so that whatever word its sheet holds from its start reads apart
// from the party's count and covers no digit.
struct LabelSprite {
  int16_t x, y;
  uint8_t mapOnly;
};
constexpr LabelSprite kChapterStatusLabels[] = {{4, 130, 0}, {62, 130, 0}, {176, 146, 1}};
constexpr int kChapterStatusLabelBank = 9;

// The panel line shows as sprites: its first 48 pixels (the name's room)
// on the gold's row, right of the unit's figure, above the card, from x 186: a name of the room's whole width
// ends its ink at x 232 and keeps a space from the panel's edges at either side. Its pixels from 128 (level,
// HP, maximum HP) stand under the title-card pieces, HP and maximum a pixel right of their own x in 32 x 16
// pieces and the level 6 pixels left of its own in a 16 x 16 and an 8 x 16 piece (its digits take the line's
// pixels 130 to 145), which stand in the 24 pixels between the level's label and the HP's label; none covers
// the card, the counters on the left or the corner's clear count. The HP's
// label glyphs leave their pair's last five columns blank and the line's
// first digit inks its place's first column: that pixel parts them by a
// space.
struct PanelPiece {
  int16_t column;  // the line's first glyph column the sprite shows
  int16_t x, y;
  SpritePiece shape;
};
constexpr PanelPiece kChapterStatusPanelPieces[] = {
    {0, 186, 44, kPiece32x16},  {4, 218, 44, kPiece16x16},   {16, 122, 108, kPiece16x16},
    {18, 138, 108, kPiece8x16}, {20, 161, 108, kPiece32x16}, {24, 193, 108, kPiece32x16},
};
// The level's and HP's label glyphs stand on BG0 left of their figures, on
// the text row whose pixels the figures' sprites share (BG0 is scrolled 2
// right and 4 down: column c starts at pixel 8 c + 2, row r at 8 r + 4).
constexpr int kChapterStatusFigureLabelRow = 13;
constexpr int kChapterStatusLevelLabelColumn = 13;
constexpr int kChapterStatusHpLabelColumn = 18;

// Places on BG0 (row, column); BG0 is scrolled so that its picture stands
// 2 pixels right and 4 down.
constexpr int kChapterStatusBg0ShiftX = 2;
constexpr int kChapterStatusBg0ShiftY = 4;
constexpr int kChapterStatusGoalRow = 8;
constexpr int kChapterStatusGoalColumn = 1;
constexpr int kChapterStatusGoalWidthColumns = kChapterStatusGoalWidth / 8;
constexpr int kChapterStatusPlayerCountRow = 15;
constexpr int kChapterStatusPlayerCountColumn = 5;
// The enemies' two digits (or fog's two marks) take x 98-113, right of
// their label's box.
constexpr int kChapterStatusEnemyCountColumn = 12;
// The gold's line and the turn's: the top panel's line holds the gold,
// the turn has a line of its own under the goal. The unit's map figure
// stands with its foot cell at (136, 61), and a 16 x 32 or 32 x 32 figure
// rises 16 pixels over rows 45-60, x 128-159 for the widest: the top line
// with both the turn and six digits of gold reached x 161 and put the
// figure's head on the gold's last digits and icon. Three digits of turns
// need less room than six of gold, and the free line left of the level's
// label (x 22-105, rows 108-123, right of the counts' hand) holds them
// with their hand, where the gold would not fit: so the gold keeps the
// top line from its left end and ends by x 105, before the figure.
// The gold's word stands right of its help hand's box (x 0-19: the entry
// at x 14, the screen's left edge) and ends a space before the first
// digit's cell; up to six digits (999,999) take x 50-97 and the icon
// 98-105, ending the number at a fixed place (a short sum leaves a gap
// after the word).
constexpr int kChapterStatusGoldRow = 5;
constexpr int kChapterStatusGoldColumn = 11;
// The turn's number starts at x 58 and runs right: three digits (the
// count stops at 999) reach x 81. Its label's word stands right of the
// counts' hand's box (to x 21) and ends a space before the first digit's
// ink; the turn's hand is mirrored, pointing left at the third digit from
// the line's right, its box (x 83-102) ending before the level's label
// (from x 106). Ending the number at a fixed place instead would put a
// third digit over the label.
constexpr int kChapterStatusTurnRow = 13;
constexpr int kChapterStatusTurnFirstColumn = 7;
constexpr int kChapterStatusClockRow = 17;
// The play time's hours end at x 49, right of its label (which stands in
// line with the counts' label above): three digits of hours (the clock
// stops at 999:59:59) take x 26-49 and the seconds end at x 97, within the
// counts' panel.
constexpr int kChapterStatusClockColumn = 3;
constexpr int kChapterStatusClearCountRow = 0;
constexpr int kChapterStatusClearCountColumn = 28;

// Sprites of the title-card process.
constexpr int kChapterStatusMarkerY = 44;
constexpr int kChapterStatusMarkerStep = 56;
constexpr int kChapterStatusUnitSpriteX = 136;
constexpr int kChapterStatusUnitSpriteY = 61;
struct CardPiece {
  int16_t x, y;
};
// The pieces show the title image's first 160 pixels, 32 a piece, over the
// card's three lines; the image lies in two sprite tile rows, so the next
// 32 pixels start 4 tiles on.
constexpr CardPiece kChapterStatusCardPieces[] = {{160, 60}, {192, 60}, {180, 75}, {156, 91}, {188, 91}};
constexpr int kChapterStatusCardPieceTiles = 4;
static_assert(std::size(kChapterStatusCardPieces) == 5);
// The marker's two places frame the left and the right half of the top
// panel, where the gold and the goal stand (their help entries
// point there, and the screen has no other room for them): it is drawn
// behind the text layer (sprite priority 1; BG0's is 0), a ground the
// words stand on, so that it frames them and covers none of their letters.
// It stays in front of the panels' picture.
constexpr uint16_t kChapterStatusMarkerList[] = {1, 0x4000, 0xC000, 0};  // 64 x 32
constexpr int kChapterStatusMarkerPriority = 1 << 10;
constexpr uint16_t kChapterStatusCardPieceList[] = {1, 0x4000, 0x8000, 0};  // 32 x 16
constexpr int kChapterStatusMarkerTileBase = (kChapterStatusMarkerTilesVram - kObjVramBase) / 32 +
                                             (kChapterStatusMarkerPalette << 12) +
                                             kChapterStatusMarkerPriority;
// The card in the sprite palette its colours are loaded into.
constexpr int kChapterStatusCardTileBase =
    (kChapterStatusTitleCardTile * 32 - 0x10000) / 32 + ((kChapterStatusTitleCardPaletteBank - 16) << 12);
constexpr int kChapterStatusPortraitTileBase = kChapterStatusPortraitTile | kChapterStatusPortraitPalette
                                                                                << 12;
constexpr int kChapterStatusLabelTileBase =
    (kChapterStatusLabelGraphicsVram - kObjVramBase) / 32 + (kChapterStatusLabelBank << 12);
constexpr int kChapterStatusPanelTileBase =
    (kChapterStatusPanelFontVram - kObjVramBase) / 32 + (kChapterStatusPanelFontBank << 12);
constexpr int kChapterStatusClearMarkTileBase =
    (kChapterStatusCardGraphicsVram - kObjVramBase) / 32 + (7 << 12);

// The panel's lines and font.
GlyphFont gChapterStatusFont;
TextLine gPanelLine;
TextLine gGoalLines[2];
TextLine gTurnLine;

ChapterStatusState* StatusOf(Proc* proc) { return ProcUserArea<ChapterStatusState>(proc); }

uint16_t* Bg0At(int row, int column) { return BgMapBuffer(0) + row * 32 + column; }

bool IsCountingUnit(const MapUnit* unit) {
  return unit != nullptr && unit->character != nullptr && !(unit->state & kChapterStatusNotCounted);
}

bool HasBossAbility(const MapUnit* unit) {
  return unit != nullptr && unit->character != nullptr && (UnitAbilities(unit) & kAbilityBoss) != 0;
}

int CountBossFlaggedEnemies() {
  int count = 0;
  for (int id = kFirstEnemyId; id <= kLastEnemyId; ++id) count += HasBossAbility(UnitBySlot(id));
  return count;
}

MapUnit* ShownUnit(const ChapterStatusState* status) {
  return status->selection == kChapterStatusLeader ? status->leader : status->boss;
}

bool IsUnitShowable(const MapUnit* unit) {
  return unit != nullptr && unit->character != nullptr && !(unit->state & kChapterStatusUnshown);
}

// ---- Set-up and drawing ----

void SetUpChapterStatus(Proc* proc) {
  ChapterStatusState* status = StatusOf(proc);
  ConfigureBackgrounds(nullptr);
  SetBgPriority(0, 0);
  SetBgPriority(1, 1);
  SetBgPriority(2, 2);
  SetBgPriority(3, 2);
  InitDefaultFont();
  // The skin's tiles wait in the shared work buffer for the vertical blank;
  // the BG2 picture passes through that buffer too, so it is unpacked first.
  LoadRomTileBlock(kChapterStatusScreenMap, 2, 0);
  LoadWindowSkinByIndex(2);
  SetBgScroll(0, -kChapterStatusBg0ShiftX, -kChapterStatusBg0ShiftY);
  SetBgScroll(1, 0, -2);
  SetBgScroll(2, 0, -36);
  SetBgScroll(3, 0, 0);
  ClearTextLayers();

  LoadRomColors(kChapterStatusScreenPalettes, 2 * 32, 3 * 16);
  DecompressRomData(kChapterStatusScreenTiles, kChapterStatusScreenTilesVram);
  DecompressRomData(RomAddressAt(kChapterStatusLabelGraphicsTable + 4u * TextLanguage()),
                    kChapterStatusLabelGraphicsVram);
  LoadRomColors(kChapterStatusMarkerPalettes, (16 + 8) * 32, 2 * 16);
  DecompressRomData(kChapterStatusMarkerTiles, kChapterStatusMarkerTilesVram);
  ClearBlendEffect();
  RequestBgMapUpload(0xF);

  status->selection = kChapterStatusLeader;
  status->pulseSelection = kChapterStatusLeader;
  status->pulse = 0;
  status->unitChosen = 0;
  status->helpOpen = 0;
  status->portraitShown = 0;
  status->leaderGreyed = 0;
  status->leader = FindUnitByCharacter(GetPartyLeaderCharacter());
  status->playerCount = static_cast<uint8_t>(CountUnitsOfGroup(kChapterStatusPlayerGroup));
  status->clearCount = static_cast<uint8_t>(CountHeaderClearMarks());
  // Kept: a missing leader shows the dash panel; nothing is greyed then.
  if (status->leader != nullptr && (status->leader->state & kUnitActed)) {
    status->leader->state &= ~kUnitActed;
    status->leaderGreyed = 1;
  }
  status->boss = CountBossFlaggedEnemies() > 0 ? FindBossUnit() : nullptr;
  status->enemyCount = static_cast<uint8_t>(CountUnitsOfGroup(kChapterStatusEnemyGroup));

  // The shown units' figures unpack through the shared work buffer where the
  // window skin's tiles still wait for the vertical blank; a figure the map
  // has not loaded yet (the preparations start on a fresh sheet) would take
  // their place, and its pixels would fill every blank cell of the text
  // layers. The skin goes to video RAM first (the layers are off).
  RunVramTransferQueue();
  ApplyMapSpritePalettes();
  for (const MapUnit* unit : {status->leader, status->boss}) {
    if (unit != nullptr) GetMapSpriteTile(UnitMapSpriteId(unit));
  }
  SyncMapSpriteAnimFrame();

  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.windowH[0] = static_cast<uint16_t>(0 << 8 | 240);
  d.windowV[0] = static_cast<uint16_t>(40 << 8 | 72);
  d.windowIn = 0x3F;
  d.windowOut = 0x3D;  // BG1 hidden outside
  d.displayControl |= kDisplayWindow0;

  StartScrollingBackdrop(proc, nullptr, kChapterStatusBackdropPaletteBank);
  LoadRomColors(kChapterStatusBackdropPalettes, 14 * 32, 2 * 16);
  ShowHelpHintIcon(200, 18, 2, proc);
  ProcSpawn(kChapterStatusCardScript, proc);
  ShowOnlyLayers(0);
}

void DrawUnitPanel(ChapterStatusState* status) {
  const ChapterStatusView view = DescribeChapterStatus(status);
  SelectFont(&gChapterStatusFont);
  // The whole line, both tile rows: a sprite line's clear stops after 27
  // tiles, but the panel's last piece shows tiles 24-27.
  FillTextLine(&gPanelLine, 0);
  const MapUnit* unit = ShownUnit(status);
  status->portraitShown = 0;
  if (view.unitDashes) {
    for (int x : kChapterStatusDashX)
      DrawTextAt(&gPanelLine, x, 2, GetMessageText(kChapterStatusDashMessage));
    if (unit != nullptr) {
      for (int c = 0; c < 16; ++c) gPaletteBuffer[(16 + kChapterStatusHiddenUnitPalette) * 16 + c] = 0;
      RequestPaletteUpload();
    }
  } else {
    const char* name = GetMessageText(unit->character->nameTextId);
    DrawTextInRoom(&gPanelLine, 0, kChapterStatusNameWidth, 0, name);
    const int values[] = {view.level, view.hp, view.maxHp};
    const int places[] = {kChapterStatusLevelX, kChapterStatusHpX, kChapterStatusMaxHpX};
    for (int k = 0; k < 3; ++k) {
      if (values[k] < 0) {
        DrawTextAt(&gPanelLine, places[k] - 8, 2, GetMessageText(kChapterStatusDashMessage));
      } else {
        // The last digit at the place, the others leftwards: a number ends
        // where its dashes end.
        SetTextCursorAndColor(&gPanelLine, places[k], 2);
        DrawNumberDigits(&gPanelLine, values[k]);
      }
    }
    status->portraitShown = LoadMiniFaceToObj(UnitSmallPortraitId(unit), kChapterStatusPortraitTile,
                                              kChapterStatusPortraitPalette);
  }
  DrawTextAt(&gPanelLine, kChapterStatusSeparatorX, 0, GetMessageText(kChapterStatusSeparatorMessage));
  SelectFont(nullptr);
  SetBlendEffect(kBlendAlpha, 13, 3, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
}

// The goal's help entry stands at (36, 68): its hand's box runs from x 22
// to 41 (16 pixels to the entry's x + 1, wobbling 4 more) over rows 70-85,
// which meet the single line's rows (68-83) and each of two lines' (60-75,
// 76-91). The lines are centred in their 96 pixels from x 10, so any line
// wider than 32 pixels starts under that box, and the entry's other
// neighbour on these rows, the unit's entry at x 122, leaves no place for
// the lines right of the box either. The entry keeps its place while every
// line starts right of its box; otherwise it stands just left of the
// leftmost line, its box ending a pixel before the words.
// A line that starts before x 20 leaves the hand's 20 pixels no room on the
// screen left of it. Right of the lines the widest reach the small
// portrait's place (x 120, rows 78-109) with the hand's box on their rows,
// and on rows above them the help box, which opens below the hand, would
// cover them. The hand then stands at the screen's left edge just below
// the last line, pointing along its foot at the goal's first letters; its
// box (x 0-19) meets no words there, and the help box opens below it.
extern HelpItem gChapterStatusHelp[7];
constexpr int kGoalHelpItem = 3;
constexpr int kGoalHelpX = 36;
constexpr int kGoalHelpY = 68;
constexpr int kGoalEdgeHelpX = kPointingHandReach;
constexpr int kGoalEdgeHelpY = 84;  // one line; two end 8 pixels lower

void PlaceGoalHelp(int leftmostOffset, int lines) {
  constexpr int kGoalX = 8 * kChapterStatusGoalColumn + kChapterStatusBg0ShiftX;
  HelpItem& entry = gChapterStatusHelp[kGoalHelpItem];
  const int leftX = std::min(kGoalHelpX, kGoalX + std::max(leftmostOffset, 0) - kPointingHandClearance);
  if (leftX - kPointingHandReach >= 0) {
    entry.x = static_cast<uint8_t>(leftX);
    entry.y = kGoalHelpY;
  } else {
    entry.x = kGoalEdgeHelpX;
    entry.y = static_cast<uint8_t>(kGoalEdgeHelpY + 8 * (lines - 1));
  }
}

void DrawGoal(ChapterStatusState* status) {
  const ChapterInfo* chapter =
      IsChapterAvailable(gPlayState.chapter) ? GetChapterInfo(gPlayState.chapter) : nullptr;
  const int message = GetChapterNodeKind() == kSkirmishNode || chapter == nullptr
                          ? kChapterStatusSkirmishGoalMessage
                          : chapter->textField140;
  const char* text = GetMessageText(message);
  const char* second = ChapterGoalSecondLine(text);
  for (TextLine& line : gGoalLines) ClearTextLine(&line);
  const int firstOffset = CenteringOffset(kChapterStatusGoalWidth, text);
  const int secondOffset = second != nullptr ? CenteringOffset(kChapterStatusGoalWidth, second) : firstOffset;
  PlaceGoalHelp(std::min(firstOffset, secondOffset), second != nullptr ? 2 : 1);
  DrawTextInRoom(&gGoalLines[0], 0, kChapterStatusGoalWidth, 0, text);
  status->goalLines = second != nullptr ? 2 : 1;
  if (second != nullptr) {
    DrawTextInRoom(&gGoalLines[1], 0, kChapterStatusGoalWidth, 0, second);
    PutTextLineOnMap(&gGoalLines[0], Bg0At(kChapterStatusGoalRow - 1, kChapterStatusGoalColumn));
    PutTextLineOnMap(&gGoalLines[1], Bg0At(kChapterStatusGoalRow + 1, kChapterStatusGoalColumn));
  } else {
    PutTextLineOnMap(&gGoalLines[0], Bg0At(kChapterStatusGoalRow, kChapterStatusGoalColumn));
  }
}

void DrawChapterStatusPanel(Proc* proc) {
  ChapterStatusState* status = StatusOf(proc);
  const ChapterStatusView view = DescribeChapterStatus(status);
  InitTextLine(&gGoalLines[0], kChapterStatusGoalWidthColumns);
  InitTextLine(&gGoalLines[1], kChapterStatusGoalWidthColumns);
  InitTextLine(&gTurnLine, 4);
  LoadRomColors(kChapterStatusPanelFontPalette, (16 + kChapterStatusPanelFontBank) * 32, 16);
  InitSpriteFont(&gChapterStatusFont, kChapterStatusPanelFontVram, kChapterStatusPanelFontBank);
  SelectGlyphSet(0);  // a sprite font starts without glyphs
  InitFullWidthTextLine(&gPanelLine);
  SelectFont(nullptr);
  DrawUnitPanel(status);

  PrintNumber(Bg0At(kChapterStatusPlayerCountRow, kChapterStatusPlayerCountColumn + 1), kTextColorValue,
              status->playerCount);
  if (view.enemyCount < 0) {
    PutIcon(Bg0At(kChapterStatusPlayerCountRow, kChapterStatusEnemyCountColumn), 0,
            kChapterStatusQuestionIcon);
    PutIcon(Bg0At(kChapterStatusPlayerCountRow, kChapterStatusEnemyCountColumn + 1), 0,
            kChapterStatusQuestionIcon);
  } else {
    PrintNumber(Bg0At(kChapterStatusPlayerCountRow, kChapterStatusEnemyCountColumn + 1), kTextColorValue,
                view.enemyCount);
  }
  DrawGoal(status);
  if (status->clearCount != 0 && !(gPlayState.flags & kPlayStatePostGame)) {
    PrintNumber(Bg0At(kChapterStatusClearCountRow, kChapterStatusClearCountColumn), kTextColorValue,
                status->clearCount + 1);
  }
  const int turn = gPlayState.turn;
  const int turnLastColumn = kChapterStatusTurnFirstColumn + (turn >= 10) + (turn >= 100);
  PrintNumber(Bg0At(kChapterStatusTurnRow, turnLastColumn), kTextColorValue, turn);
  PrintNumber(Bg0At(kChapterStatusGoldRow, kChapterStatusGoldColumn), kTextColorValue, GetPartyGold());
  PutIcon(Bg0At(kChapterStatusGoldRow, kChapterStatusGoldColumn + 1), kTextColorLabel,
          kChapterStatusGoldIcon);
  PrintSpecialGlyphPair(Bg0At(kChapterStatusFigureLabelRow, kChapterStatusLevelLabelColumn), kTextColorLabel,
                        36, 37);
  PrintSpecialGlyphPair(Bg0At(kChapterStatusFigureLabelRow, kChapterStatusHpLabelColumn), kTextColorLabel, 34,
                        35);
  RequestBgMapUpload(0x3);
}

void ShowChapterStatusLayers(Proc*) { ShowOnlyLayers(kDisplayAllLayers); }

// ---- Input ----

// The help list; each entry names its neighbours by number (0 none).
// Each hand stands beside its words with its box (20 pixels across as it
// wobbles, 16 down from 2 below its y) clear of every word, figure and
// icon:
// - the gold's at the screen's left edge, its box (x 0-19) before the
//   gold's word;
// - the turn's mirrored, pointing left at the turn's third digit (ink to
//   x 81) from x 88, its box x 83-102 ending before the level's label
//   (from x 106): the counts' hand stands left of the turn's word on
//   that line (below);
// - the counts' on the line above their labels, as the unit list's
//   heading hand does, its finger over the party's label's first letters:
//   that label starts at x 4, with no room for the hand before it, and the
//   hand's box (rows 111-126) ends above the counts' panel;
// - the play time's mirrored, pointing left at the clock's seconds (ink to
//   x 97) from x 104, its box x 99-118 inside the panel: the frame's word
//   starts at x 4, and the counts' line above and the screen's edge below
//   leave no 16 rows for a hand over or under it;
// - the unit's left of the unit's map figure, pointing at it: the figure
//   stands where the entry would put the hand (x 136, rows 61-76, a
//   widest figure from x 128 and 16 rows higher) and the small portrait
//   under it (x 120-151 from row 78), so the hand's box ends a pixel
//   before the widest figure (x 108-127) and above the portrait (rows
//   62-77), under the top line (to row 59) and right of the goal's
//   widest line (ink to x 105). Right of the figure the title card
//   stands, above it the name's line: no other place keeps both whole.
// The links follow the places: the gold's entry is the top left, the
// turn's stands right of the counts' under the goal.
constexpr int kChapterStatusWidestFigureX = kChapterStatusUnitSpriteX - 8;  // a 32 x 32 figure's left
constexpr int kUnitHelpX = kChapterStatusWidestFigureX - kPointingHandClearance;
constexpr int kUnitHelpY = 60;
static_assert(kUnitHelpY + 2 + 16 <= kChapterStatusPortraitY, "the hand's box ends above the portrait");
struct ChapterStatusHelpRow {
  uint8_t x, y;
  uint16_t text;
  uint8_t up, down, left, right;
  uint8_t pointsLeft;
};
constexpr ChapterStatusHelpRow kChapterStatusHelpRows[] = {
    {88, 107, 1743, 4, 7, 5, 3, 1},
    {14, 43, 1744, 7, 4, 0, 3, 0},
    {kUnitHelpX, kUnitHelpY, 1745, 6, 6, 4, 0, 0},
    {kGoalHelpX, kGoalHelpY, 1747, 2, 5, 0, 3, 0},
    {16, 109, 1748, 4, 7, 0, 1, 0},
    {152, 127, 1746, 3, 3, 7, 0, 0},
    {104, 139, 1749, 5, 2, 0, 6, 1},
};
static_assert(std::size(kChapterStatusHelpRows) == 7);

extern HelpItem gChapterStatusHelp[7];
constexpr const HelpItem* HelpLink(int n) { return n == 0 ? nullptr : &gChapterStatusHelp[n - 1]; }
constexpr HelpItem HelpItemOf(const ChapterStatusHelpRow& r) {
  return {HelpLink(r.up), HelpLink(r.down), HelpLink(r.left), HelpLink(r.right), r.x, r.y,
          r.text,         nullptr,          nullptr,          r.pointsLeft};
}
// The goal's entry moves left of the goal's words when they start under it
// (above); the others keep their places.
HelpItem gChapterStatusHelp[7] = {
    HelpItemOf(kChapterStatusHelpRows[0]), HelpItemOf(kChapterStatusHelpRows[1]),
    HelpItemOf(kChapterStatusHelpRows[2]), HelpItemOf(kChapterStatusHelpRows[3]),
    HelpItemOf(kChapterStatusHelpRows[4]), HelpItemOf(kChapterStatusHelpRows[5]),
    HelpItemOf(kChapterStatusHelpRows[6]),
};

void ChapterStatusInput(Proc* proc) {
  ChapterStatusState* status = StatusOf(proc);
  status->helpOpen = 0;  // the browser, a blocking child, has ended
  const uint16_t pressed = gKeyState->newPresses;
  if (pressed & kKeyR) {
    status->helpOpen = 1;
    LoadHelpBoxGfx(ConsoleAddress<void>(kChapterStatusHelpGraphicsVram), kChapterStatusHelpGraphicsPalette);
    StartHelpItemBrowser(&gChapterStatusHelp[0], proc);
    // The browser takes its first step this frame; the opening R is spent.
    gKeyState->newPresses &= static_cast<uint16_t>(~kKeyR);
    return;
  }
  // A takes the panel's unit: it is remembered for the unit status, with
  // the confirming sound, and the screen closes. On the dash panel (no
  // unit, or one not to be shown) there is no unit to take, and A does
  // nothing at all, a design choice: a sound and a close there would be B's
  // close with the confirming sound, and would tell the player a unit was
  // taken when none was; B closes the screen.
  if (pressed & kKeyA) {
    MapUnit* unit = ShownUnit(status);
    if (IsUnitShowable(unit)) {
      SetStatusScreenLastUnit(unit->id);
      status->unitChosen = 1;
      PlayInterfaceSound(kSoundConfirm);
      ProcGotoLabel(proc, kChapterStatusCloseLabel);
    }
    return;
  }
  if (pressed & kKeyB) {
    PlayInterfaceSound(kSoundCancel);
    ProcGotoLabel(proc, kChapterStatusCloseLabel);
    return;
  }
  const uint16_t repeated = gKeyState->repeated;
  int selection = status->selection;
  if ((repeated & kKeyLeft) && selection == kChapterStatusBoss) selection = kChapterStatusLeader;
  if ((repeated & kKeyRight) && selection == kChapterStatusLeader) selection = kChapterStatusBoss;
  if (selection != status->selection) {
    status->selection = static_cast<uint8_t>(selection);
    PlayInterfaceSound(kSoundCursor);
    DrawUnitPanel(status);
  }
}

// ---- End ----

void EndChapterStatus(Proc* proc) {
  ChapterStatusState* status = StatusOf(proc);
  ProcTerminateAllByScript(kChapterStatusCardScript);
  HideHelpHintIcon();
  if (status->leaderGreyed && status->leader != nullptr) status->leader->state |= kUnitActed;
  status->leaderGreyed = 0;
}

void PauseLogicStep(Proc*) { PauseLogicProcs(); }
void ResumeLogicStep(Proc*) { ResumeLogicProcs(); }
void LockMapStep(Proc*) { LockMapAnimations(); }
void UnlockMapStep(Proc*) { UnlockMapAnimations(); }
void ReloadMapStep(Proc*) { ReloadMapGraphics(); }
void FastFadeOutStep(Proc* proc) { StartChildFastFadeToBlack(proc); }
void FastFadeInStep(Proc* proc) { StartChildFastFadeFromBlack(proc); }
void BankFadeOutBlockingStep(Proc* proc) { StartChildBankFadeToBlackSpeed64(proc); }
void BankFadeOutStep(Proc* proc) { StartBankFadeToBlackSpeed64(proc); }
void BankFadeInBlockingStep(Proc* proc) { StartChildBankFadeFromBlackSpeed64(proc); }
void EndBackdropStep(Proc*) { EndScrollingBackdrop(); }
void TurnCameraStep(Proc* proc) {
  if (StatusOf(proc)->unitChosen) ProcSpawnBlocking(kAdjustCameraFromStatusScript, proc);
}

// ---- Title card and sprites ----

void CardStart(Proc*) {
  // The window skin's tiles still wait in the shared work buffer, which the
  // map's sprite sheet passes through: they go to video RAM first (the
  // layers are off while the screen sets up).
  RunVramTransferQueue();
  LoadMapSpriteGraphics();
  LoadRomColors(kChapterStatusCardPaletteA, (16 + 4) * 32, 16);
  LoadRomColors(kChapterStatusCardPaletteB, (16 + 7) * 32, 16);
  DecompressRomData(RomAddressAt(kChapterStatusCardGraphicsTable + 4u * TextLanguage()),
                    kChapterStatusCardGraphicsVram);
  LoadChapterTitlePalette(kChapterStatusTitleCardPaletteFlags, kChapterStatusTitleCardPaletteBank);
  LoadChapterTitleImage(kChapterStatusTitleCardTile, GetSaveChapterTitleId(&gPlayState));
}

void PulseMarker(ChapterStatusState* status) {
  if (status->selection != status->pulseSelection) {
    status->pulseSelection = status->selection;
    status->pulse = 0;
  }
  const uint16_t* rom = RomColors(kChapterStatusPulseColor, 1);
  if (rom != nullptr) {
    gPaletteBuffer[(16 + kChapterStatusMarkerPalette) * 16 + kChapterStatusPulsedColour] =
        ChapterStatusPulseColor(*rom, status->pulse);
    RequestPaletteUpload();
  }
  ++status->pulse;
}

void CardFrame(Proc* proc) {
  Proc* screen = proc->parent;
  ChapterStatusState* status = StatusOf(screen);
  QueueSprite(4, status->selection * kChapterStatusMarkerStep, kChapterStatusMarkerY,
              kChapterStatusMarkerList, kChapterStatusMarkerTileBase);
  for (int k = 0; k < static_cast<int>(std::size(kChapterStatusCardPieces)); ++k) {
    QueueSprite(4, kChapterStatusCardPieces[k].x, kChapterStatusCardPieces[k].y, kChapterStatusCardPieceList,
                kChapterStatusCardTileBase + kChapterStatusCardPieceTiles * k);
  }
  for (int k = 0; k < static_cast<int>(std::size(kChapterStatusLabels)); ++k) {
    const LabelSprite& label = kChapterStatusLabels[k];
    if (label.mapOnly && status->fromPrep) continue;
    QueueSprite(4, label.x, label.y, SpritePieceList(kPiece32x8, kFlipNone),
                kChapterStatusLabelTileBase + 4 * k);
  }
  for (const PanelPiece& piece : kChapterStatusPanelPieces) {
    QueueSprite(4, piece.x, piece.y, SpritePieceList(piece.shape, kFlipNone),
                kChapterStatusPanelTileBase + piece.column);
  }
  DrawPlayTimeClock(Bg0At(kChapterStatusClockRow, kChapterStatusClockColumn), kTextColorValue,
                    ReadPlayFrameCounter(), 0);
  RequestOneBgMapUpload(0);
  const MapUnit* unit = ShownUnit(status);
  if (unit != nullptr && unit->character != nullptr)
    PutUnitSpriteAt(4, kChapterStatusUnitSpriteX, kChapterStatusUnitSpriteY, unit);
  if (status->portraitShown) {
    QueueSprite(4, kChapterStatusPortraitX, kChapterStatusPortraitY, kChapterStatusPortraitList,
                kChapterStatusPortraitTileBase);
  }
  UpdateMapSpriteAnimFrame();
  if (status->clearCount != 0 && !(gPlayState.flags & kPlayStatePostGame)) {
    const int language = TextLanguage();
    const int x = language == 2 ? 203 : language == 4 ? 199 : 201;
    const int y = language == 2 ? 3 : 4;
    const uint16_t* list = RomColors(kChapterStatusClearMarkList, 4);
    if (list != nullptr && list[0] > 0 && list[0] <= 8 &&
        RomColors(kChapterStatusClearMarkList, 1 + 3 * list[0]) != nullptr) {
      QueueSprite(4, x, y, list, kChapterStatusClearMarkTileBase);
    }
  }
  PulseMarker(status);
}

}  // namespace

const ProcCommand kChapterStatusCardScript[] = {
    ProcCmdName("chapter status card"),
    ProcCmdCall(CardStart),
    ProcCmdSetRoutine(CardFrame),
    ProcCmdEnd(),
};

const ProcCommand kChapterStatusScript[] = {
    ProcCmdName("chapter status"),
    ProcCmdCall(PauseLogicStep),
    ProcCmdCall(FastFadeOutStep),
    ProcCmdYield(),
    ProcCmdCall(LockMapStep),
    ProcCmdCall(SetUpChapterStatus),
    ProcCmdCall(DrawChapterStatusPanel),
    ProcCmdCall(ShowChapterStatusLayers),
    ProcCmdLabel(kChapterStatusInputLabel),
    ProcCmdSetRoutine(ChapterStatusInput),
    ProcCmdLabel(kChapterStatusCloseLabel),
    ProcCmdCall(BankFadeOutBlockingStep),
    ProcCmdYield(),
    ProcCmdCall(EndBackdropStep),
    ProcCmdCall(EndChapterStatus),
    ProcCmdCall(UnlockMapStep),
    ProcCmdCall(ReloadMapStep),
    ProcCmdCall(FastFadeInStep),
    ProcCmdYield(),
    ProcCmdCall(TurnCameraStep),
    ProcCmdYield(),
    ProcCmdCall(ResumeLogicStep),
    ProcCmdEnd(),
};

const ProcCommand kChapterStatusPrepScript[] = {
    ProcCmdName("chapter status"),
    ProcCmdYield(),
    ProcCmdCall(SetUpChapterStatus),
    ProcCmdCall(DrawChapterStatusPanel),
    ProcCmdYield(),
    ProcCmdCall(ShowChapterStatusLayers),
    ProcCmdCall(BankFadeInBlockingStep),
    ProcCmdYield(),
    ProcCmdLabel(kChapterStatusInputLabel),
    ProcCmdSetRoutine(ChapterStatusInput),
    ProcCmdLabel(kChapterStatusCloseLabel),
    ProcCmdCall(BankFadeOutStep),
    ProcCmdYield(),
    ProcCmdCall(EndBackdropStep),
    ProcCmdCall(EndChapterStatus),
    ProcCmdEnd(),
};

void StartChapterStatus(Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kChapterStatusScript, parent);
  if (proc != nullptr) StatusOf(proc)->fromPrep = 0;
}

void StartChapterStatusFromPrep(Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kChapterStatusPrepScript, parent);
  if (proc != nullptr) StatusOf(proc)->fromPrep = 1;
}

MapUnit* FindBossUnit() {
  for (const BossCharacter& boss : kChapterStatusBossCharacters) {
    if (boss.chapter != gPlayState.chapter) continue;
    if (MapUnit* unit = FindUnitByCharacter(boss.character)) return unit;
    break;
  }
  for (int id = kFirstEnemyId; id <= kLastEnemyId; ++id) {
    MapUnit* unit = UnitBySlot(id);
    if (HasBossAbility(unit)) return unit;
  }
  return nullptr;
}

int CountUnitsOfGroup(int base) {
  int count = 0;
  for (int id = base + 1; id <= base + kSideLastSlot; ++id) count += IsCountingUnit(UnitBySlot(id));
  return count;
}

ChapterStatusView DescribeChapterStatus(const ChapterStatusState* status) {
  ChapterStatusView view{};
  view.enemyCount = gPlayState.fogVision != 0 ? -1 : status->enemyCount;
  const MapUnit* unit = ShownUnit(status);
  view.unitDashes = !IsUnitShowable(unit);
  view.level = view.hp = view.maxHp = -1;
  if (!view.unitDashes) {
    auto shown = [](int value) { return value >= kChapterStatusHundred ? -1 : value; };
    view.level = shown(unit->level);
    view.hp = shown(static_cast<uint8_t>(unit->hp));
    view.maxHp = shown(static_cast<uint8_t>(unit->maxHp));
  }
  return view;
}

const char* ChapterGoalSecondLine(const char* text) {
  if (text == nullptr) return nullptr;
  for (const char* at = text; *at != 0; ++at) {
    if (*at == kChapterStatusLineBreak) return at + 1;
  }
  return nullptr;
}

int ChapterStatusPulseFactor(uint32_t counter) {
  const int v = static_cast<int>(counter / 2 % 32);
  return v <= 16 ? 16 - v : v - 16;
}

uint16_t ChapterStatusPulseColor(uint16_t color, uint32_t counter) {
  const int f = ChapterStatusPulseFactor(counter);
  const int red = (color & 0x1F) * f / 16;
  const int green = (color >> 5 & 0x1F) * f / 16;
  const int blue = (color >> 10 & 0x1F) * f / 16;
  return static_cast<uint16_t>(red | green << 5 | blue << 10);
}
