// The unit status pages: the figures with their colours and gauges, the
// panel's hit points, the play-record line, the battle figures kept as
// bytes, and where the help browser goes on each page.
#include "screens/status_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <string>

#include "data/status_help_items.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/glyph_cache.h"
#include "engine/ui/help_box.h"
#include "flow/game_options.h"
#include "game/game_entry.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/save/play_records.h"
#include "rules/save/save_memory.h"
#include "rules/supports.h"
#include "rules/unit_table.h"
#include "screens/status_screen.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save/faulty_save_ram.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Checks the status screen at three levels on a small made-up rom. Pure functions (gauges,
// colours, the play-record condition) are called with values and compared with figures worked out
// beforehand. Drawn pages are checked in gStatusPageText and the background map buffers, either
// against glyphs drawn into a local array or by reading the tiles back as text. The help browser
// runs as a process that is fed keys frame by frame. Drawing takes its unit and page from the
// shared gStatusScreen, so a test fills that in before DrawStatusScreenUnit, and RedrawStatusPage
// then repeats one page.
constexpr int kStatusPagesClass = 1;
constexpr int kStatusPagesRecordCharacter = 3;  // keeps a play record
constexpr int kStatusPagesPartner = 4;
constexpr int kStatusPagesSecondPartner = 6;
constexpr int kStatusPagesSupported = 5;  // has kStatusPagesPartner in its support list
constexpr int kStatusPagesItem = 1;

// Builds the same rom for each test: characters 1 to 8 of one class, one item, a test font and the
// help box graphics. Tests that need other texts or another font put them in and call
// rom_.Install() again before drawing.
class StatusPagesTest : public RulesTest {
 protected:
  // The base set-up comes first, then the global state the screens read is reset, so that a page,
  // flag or key left by an earlier test cannot carry over. The rom is filled last, because
  // Install() has to follow the puts.
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    InitKeyState(gKeyState);
    InstallGameHooks();
    gStatusScreen = {};
    gPlayState.flags = 0;
    std::memset(&gMapScreenState, 0, sizeof gMapScreenState);
    // Each character gets a plain sheet first. The record keeper and the supported character are
    // put again below with their extra fields.
    for (int c = 1; c <= 8; ++c) rom_.PutCharacter(c, Character(c, kStatusPagesClass));
    CharacterSheet recorded = Character(kStatusPagesRecordCharacter, kStatusPagesClass);
    recorded.affinity = 1;
    rom_.PutCharacter(kStatusPagesRecordCharacter, recorded);
    // The order of the partners matters: tests write points to unit->supports[0] and [1], which
    // belong to these two slots in turn.
    CharacterSupports supports{};
    supports.partners[0] = kStatusPagesPartner;
    supports.partners[1] = kStatusPagesSecondPartner;
    supports.partnerCount = 2;
    CharacterSheet supported = Character(kStatusPagesSupported, kStatusPagesClass);
    supported.supportList = rom_.AddSupportList(supports);
    rom_.PutCharacter(kStatusPagesSupported, supported);
    // Speed's cap is the odd one out at 21. Halved it gives 10 with a remainder, which lets the
    // carrying test see the rounding. There is no cap for luck here, as the tests expect 30 for
    // it.
    ClassSheet klass = Class(kStatusPagesClass);
    klass.maxPower = 20;
    klass.maxSkill = 20;
    klass.maxSpeed = 21;
    klass.maxDefense = 20;
    klass.maxResistance = 20;
    rom_.PutClass(kStatusPagesClass, klass);
    // Item 0 gets a blank sheet because 0 is what GiveItems writes to the empty slots.
    rom_.PutItem(0, ItemSheet{});
    rom_.PutItem(kStatusPagesItem, Item(kStatusPagesItem, 0, 0, 10, 0));
    PutTestFont(rom_.Builder());
    PutHelpBoxGraphics(rom_.Builder());
    ExtendRomPastTables(rom_.Builder());
    rom_.Install();
  }

  // Wipes the slot before filling it, so a loop can reuse slot 1 without keeping the state, items
  // or support points of the case before. The sheets are looked up in the rom, so it must be
  // installed by then. The pointer is to the live record, and tests change it further before
  // drawing.
  static MapUnit* Unit(int id, int character = 1) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(kStatusPagesClass);
    unit->maxHp = unit->hp = 20;
    return unit;
  }

  // Fills slots from 0 upwards with no gaps and zeroes the rest, so a smaller count also removes
  // older items. A filled slot holds 0x0A01: the item id 1 in the low byte and 10 in the high
  // byte.
  static void GiveItems(MapUnit* unit, int count) {
    for (int slot = 0; slot < kUnitItemSlots; ++slot) {
      unit->items[slot] = static_cast<uint16_t>(slot < count ? 0x0A00 | kStatusPagesItem : 0);
    }
  }

  // The entries a reference draw writes, for comparing glyphs and colours.
  static std::vector<uint16_t> Entries(const uint16_t* map, int count) {
    return std::vector<uint16_t>(map, map + count);
  }

  // Runs one frame of process tree 3 only, so a process under test must be spawned there. The keys
  // are fed before the tree runs. A call without an argument feeds no keys, which releases the
  // last one and lets the same key count as a new press later.
  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
  }
};

TEST_F(StatusPagesTest, FigureGaugesStandFortyOnePixelsForThirtyPoints) {
  struct Case {
    int base, total, cap;
    StatusGauge gauge;
  };
  // The gauge's numbers are the full width, the filled part and the bonus part, each points * 41 /
  // 30 rounded down. For 10, 15, 20 that is 820 / 30 = 27, 410 / 30 = 13, and 5 bonus points give
  // 205 / 30 = 6. In the third row the total 35 counts as 30, so the bonus is 2 points, or 82 / 30
  // = 2 pixels.
  const Case cases[] = {
      {10, 10, 20, {27, 13, 0}},  // no bonus
      {10, 15, 20, {27, 13, 6}},  // the bonus part starts where the filled part ends
      {28, 35, 30, {41, 38, 2}},  // the bonus stops at 30 points
      {30, 30, 30, {41, 41, 0}}, {0, 0, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + "/" + std::to_string(c.total) + "/" + std::to_string(c.cap));
    EXPECT_EQ(StatusFigureGauge(c.base, c.total, c.cap), c.gauge);
  }
  // Movement and constitution: the bonus part stops at 30 points.
  EXPECT_EQ(StatusBonusGauge(20, 5, 2), (StatusGauge{20, 6, 2}));
  // The first argument is a width in pixels and comes back unchanged, while the others are points.
  // Here 25 points give 1025 / 30 = 34 pixels, and of the 8 bonus points 5 are left up to 30,
  // which give 6.
  EXPECT_EQ(StatusBonusGauge(27, 25, 8), (StatusGauge{27, 34, 6}));
}

TEST_F(StatusPagesTest, FiguresShowTheirCapInColour4AndHalveWhileCarrying) {
  struct Case {
    const char* name;
    StatusFigure figure;
    int value;
    uint32_t state;
    int base, total, cap, color;
  };
  // Carrying halves skill and speed together with their caps, so a unit at its cap stays in the
  // cap's colour: 20 of 20 becomes 10 of 10. Speed 15 becomes 7 and its cap 21 becomes 10, both
  // rounded down. Defence keeps 15 of 20 under the same state.
  const Case cases[] = {
      {"power at the class's cap", kStatusPower, 20, 0, 20, 20, 20, kStatusColorMax},
      {"power below it", kStatusPower, 19, 0, 19, 19, 20, kStatusColorValue},
      {"luck 30 whatever the class", kStatusLuck, 30, 0, 30, 30, 30, kStatusColorMax},
      {"skill halved with its cap", kStatusSkill, 20, kUnitCarrying, 10, 10, 10, kStatusColorMax},
      {"speed halves towards zero", kStatusSpeed, 15, kUnitCarrying, 7, 7, 10, kStatusColorValue},
      {"defence is not halved", kStatusDefense, 15, kUnitCarrying, 15, 15, 20, kStatusColorValue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Unit(1);
    unit->state = c.state;
    // The six fields share one value, so a row of the table needs to name only the figure it asks
    // for.
    unit->power = unit->skill = unit->speed = unit->luck = unit->defense = unit->resistance =
        static_cast<int8_t>(c.value);
    const StatusFigureValues v = StatusFigureOf(unit, c.figure);
    EXPECT_EQ(v.base, c.base);
    EXPECT_EQ(v.total, c.total);
    EXPECT_EQ(v.cap, c.cap);
    EXPECT_EQ(v.color, c.color);
    // The gauge is worked out from the halved numbers, not from the unit's own: speed 7 of 10
    // gives a width of 13 pixels with 9 filled.
    EXPECT_EQ(v.gauge, StatusFigureGauge(c.base, c.total, c.cap));
  }
}

TEST_F(StatusPagesTest, WeaponRanksColourTheTopRankAndEmptyItsGauge) {
  struct Case {
    int exp;
    int color;
    int filled;  // of 34 pixels
  };
  // The gauge measures progress within one rank and starts again at the next: full at 30, empty at
  // 31, full at 70, and likewise 250 against 181. From 251 on there is no further rank to fill
  // towards, so the gauge stays empty and the colour changes instead.
  const Case cases[] = {
      {0, kStatusColorValue, 0},    {1, kStatusColorValue, 0},   {30, kStatusColorValue, 34},
      {31, kStatusColorValue, 0},   {70, kStatusColorValue, 34}, {181, kStatusColorValue, 0},
      {250, kStatusColorValue, 34}, {251, kStatusColorMax, 0},   {255, kStatusColorMax, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exp);
    EXPECT_EQ(StatusRankColor(c.exp), c.color);
    EXPECT_EQ(StatusRankGauge(c.exp), (StatusGauge{34, c.filled, 0}));
  }
}

// The screen's text columns and special glyphs come from the default font,
// whose columns run on into the panel frame's tiles at 0x06004400 (column
// 0xD0). A unit whose figures use every digit in both colours, with full
// items and supports, paged through as the slides redraw the pages, must
// keep the font's columns short of that frame: past it the glyphs' pixels
// replace the frame's at the top of the screen.
TEST_F(StatusPagesTest, EveryPageKeepsTheFontsColumnsShortOfThePanelFrame) {
  constexpr uint32_t kPanelFrameTiles = kVramBase + 0x4400;
  MapUnit* unit = Unit(1, kStatusPagesSupported);
  unit->level = 19;
  unit->exp = 87;
  unit->maxHp = 65;
  unit->hp = 43;
  unit->power = 20;  // the class's cap: colour 4
  unit->skill = 13;
  unit->speed = 21;  // the class's cap
  unit->luck = 26;
  unit->defense = 17;
  unit->resistance = 20;  // the class's cap
  unit->supports[0] = 241;
  unit->supports[1] = 161;
  // Gives eight different values from 9 to 226. They fit a byte and stay below 251, so none of the
  // kinds is at the top rank.
  for (int kind = 0; kind < 8; ++kind) unit->weaponExp[kind] = static_cast<uint8_t>(31 * kind + 9);
  GiveItems(unit, kUnitItemSlots);
  gStatusScreen.unit = unit;
  gStatusScreen.page = kStatusPageStatistics;
  // A font column takes 64 bytes, two 8x8 tiles of 32 bytes, so this is the address just past the
  // last column in use. It may equal the frame's address but not pass it, hence EXPECT_LE.
  const auto columnsEnd = [] {
    const GlyphFont* font = CurrentFont();
    return font->vramBase + 64u * font->nextFreeColumn;
  };
  DrawStatusScreenUnit(nullptr);
  EXPECT_LE(columnsEnd(), kPanelFrameTiles) << "opening on the statistics";
  // Each page is redrawn twice, coming from different neighbours, and the test does not reset the
  // font in between. Columns that a redraw took without giving back would add up and show here.
  const int pages[] = {kStatusPageItems, kStatusPageRanks, kStatusPageStatistics,
                       kStatusPageRanks, kStatusPageItems, kStatusPageStatistics};
  for (const int page : pages) {
    gStatusScreen.page = static_cast<uint8_t>(page);
    RedrawStatusPage(page);
    EXPECT_LE(columnsEnd(), kPanelFrameTiles) << "page " << page;
  }
}

// The carried unit's name after the rescue label, from x 24 of its line:
// a name as wide as a name may be (48 pixels, the widest the trade and
// item screens centre) reads whole; a wider one (the widest joiner's)
// reads its first letters, its last whole letter within those 48.
TEST_F(StatusPagesTest, TheRescuePartnersNameReadsWholeToFortyEightPixels) {
  PutReadableFont(rom_.Builder());
  CharacterSheet carried = Character(2, kStatusPagesClass);
  carried.nameTextId = 0x700;
  rom_.PutCharacter(2, carried);
  // 48 pixels is the widest name that must read whole, and 56 is one glyph of 8 pixels more, the
  // first width that has to be cut.
  for (const int pixels : {48, 56}) {
    SCOPED_TRACE(pixels);
    const std::string name = ReadableWidened("Brisa", pixels);
    rom_.SetText(0x700, name);
    rom_.Install();
    // The default font is set up again after Install(), so that drawing uses the readable font
    // just put in the rom.
    InitDefaultFont();
    MapUnit* unit = Unit(1);
    unit->state |= kUnitCarrying;
    unit->rescue = 2;
    // Fills the slot that unit->rescue names. It must be in place before the draw, which takes the
    // carried unit's name from there.
    Unit(2, 2);
    gStatusScreen.unit = unit;
    gStatusScreen.page = kStatusPageStatistics;
    DrawStatusScreenUnit(nullptr);
    const int base = BgTileBaseOffset(0);
    std::string row;
    // Reads letters back from the tiles the map entries point to. The entries count from the
    // background's tile base, so the tile memory starts there and its length is what remains of
    // the 64 KB.
    for (const ReadTextLine& line :
         ReadMapText(gStatusPageText, kStatusPageBufferRows, ConsoleAddress<const uint8_t>(kVramBase + base),
                     0x10000 - static_cast<size_t>(base)))
      if (line.row == 7) row = line.text;
    const std::string shown = ReadableTextWithin(name, 48);
    // Must hold before the next line: with a row shorter than the name, the unsigned subtraction
    // would wrap and substr would throw instead of reporting a plain failure.
    ASSERT_GE(row.size(), shown.size()) << row;
    EXPECT_EQ(row.substr(row.size() - shown.size()), shown) << row;
  }
}

// The left panel's two-letter labels stand in columns 3-4 and the level's
// and hit points' two places in columns 5-6, the experience's glyph in
// column 3 and its places under the level's: each label reads apart from
// its figure, and each line reads whole on its own row.
TEST_F(StatusPagesTest, ThePanelsLabelsReadApartFromTheirTwoPlaceFigures) {
  PutReadableFont(rom_.Builder());
  rom_.Install();
  InitDefaultFont();
  MapUnit* unit = Unit(1);
  unit->level = 10;
  unit->exp = 42;
  unit->hp = 18;
  unit->maxHp = 18;
  gStatusScreen.unit = unit;
  gStatusScreen.page = kStatusPageStatistics;
  DrawStatusScreenUnit(nullptr);
  const int base = BgTileBaseOffset(0);
  std::map<int, std::string> rows;
  for (const ReadTextLine& line :
       ReadMapText(BgMapBuffer(0), 20, ConsoleAddress<const uint8_t>(kVramBase + base),
                   0x10000 - static_cast<size_t>(base)))
    rows[line.row] = line.text;
  // The page from column 12 reads on after the panel's lines.
  EXPECT_EQ(rows[14].rfind("LV 10 ", 0), 0u) << rows[14];
  // rfind with position 0 can match only at the start of the string, so a result of 0 means the
  // row begins with this text. Whatever the page prints further right on the same row is ignored.
  EXPECT_EQ(OneSpaced(rows[16]).rfind("E 42", 0), 0u) << rows[16];
  EXPECT_EQ(rows[18].rfind("HP 18/18", 0), 0u) << rows[18];
}

TEST_F(StatusPagesTest, SupportsAtTotalFiveShowEveryNameAndLetterInColour4) {
  EXPECT_EQ(StatusSupportNameColor(5), kStatusColorMax);
  EXPECT_EQ(StatusSupportNameColor(4), kStatusColorPlain);
  for (int level = 1; level <= 3; ++level) EXPECT_EQ(StatusSupportLetterColor(level, 5), kStatusColorMax);
  // Below a total of 5 the letter's own level decides: level 3 keeps colour 4, while level 2 falls
  // back to the value colour.
  EXPECT_EQ(StatusSupportLetterColor(3, 4), kStatusColorMax);
  EXPECT_EQ(StatusSupportLetterColor(2, 4), kStatusColorValue);
}

TEST_F(StatusPagesTest, SupportRowsSkipLevel0AndColourTheirLettersOnThePage) {
  struct Row {
    int level;
    int color;
  };
  struct Case {
    const char* name;
    int points[2];
    std::vector<Row> rows;  // from row 6, every other row
  };
  // The points stand for levels: 241 is level 3, 161 level 2 and 81 level 1. The totals are
  // therefore 3 + 2 = 5 and 3 + 1 = 4. In the last case slot 0 has no level, so slot 1's letter
  // moves up to the first row.
  const Case cases[] = {
      {"total 5: every letter in colour 4", {241, 161}, {{3, kStatusColorMax}, {2, kStatusColorMax}}},
      {"total 4: only level 3 in colour 4", {241, 81}, {{3, kStatusColorMax}, {1, kStatusColorValue}}},
      {"a level 0 slot takes no row", {0, 161}, {{2, kStatusColorValue}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Unit(1, kStatusPagesSupported);
    unit->supports[0] = static_cast<uint8_t>(c.points[0]);
    unit->supports[1] = static_cast<uint8_t>(c.points[1]);
    gStatusScreen.unit = unit;
    gStatusScreen.page = kStatusPageRanks;
    DrawStatusScreenUnit(nullptr);
    for (int i = 0; i < 2; ++i) {
      // Rows are 32 entries wide, so this is column 13 of row 6 or 8, and letter[32] is the lower
      // half of the same glyph.
      const uint16_t* letter = gStatusPageText + (6 + 2 * i) * 32 + 13;
      // Stays zero for a row the case does not list, so the page must be blank there. In the last
      // case this also shows that the second letter drawn by the case before has been cleared.
      uint16_t reference[64] = {};
      if (i < static_cast<int>(c.rows.size())) {
        PutSpecialGlyph(reference, c.rows[i].color, GetSupportLevelGlyph(c.rows[i].level));
        // Guards the comparison below: if the glyph drew nothing, a blank page would match a blank
        // reference.
        EXPECT_NE(reference[0], 0) << "row " << i;
      }
      EXPECT_EQ(letter[0], reference[0]) << "row " << i;
      EXPECT_EQ(letter[32], reference[32]) << "row " << i;
    }
  }
}

TEST_F(StatusPagesTest, ThePlayRecordLineNeedsAllFiveConditions) {
  struct Case {
    const char* name;
    int character;
    int id;
    uint8_t mapFlags;
    uint8_t playFlags;
    bool option12;
    bool shown;
  };
  // The first row meets all the conditions and each later row breaks exactly one, so a failure
  // names the condition at fault. The last id, 0x41, is 65.
  const Case cases[] = {
      {"a recorded player unit", kStatusPagesRecordCharacter, 2, 0, 0, false, true},
      {"a character without a record", 1, 2, 0, 0, false, false},
      {"the link arena", kStatusPagesRecordCharacter, 2, kMapFlagLinkArena, 0, false, false},
      {"play-state flag bit 3", kStatusPagesRecordCharacter, 2, 0, 0x08, false, false},
      {"play-state flag bit 7", kStatusPagesRecordCharacter, 2, 0, 0x80, false, false},
      {"options bit 12", kStatusPagesRecordCharacter, 2, 0, 0, true, false},
      {"an id of 64 or more", kStatusPagesRecordCharacter, 0x41, 0, 0, false, false},
  };
  // Options bit 12 reads as set until the game was completed once.
  FaultySaveRam::Install();
  InitSaveRamFirstTime();
  // Has to follow the initialisation of the save memory. Without a recorded clear, bit 12 would
  // read as set and the first row, which expects the line to be shown, would fail.
  RecordGameClearInHeader();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Unit(c.id, c.character);
    gMapScreenState.flags = c.mapFlags;
    gPlayState.flags = c.playFlags;
    GameOptions() = c.option12 ? 1u << 12 : 0;
    EXPECT_EQ(StatusShowsPlayRecord(unit), c.shown);
  }
}

TEST_F(StatusPagesTest, HitPointsOfAHundredShowTwoDashGlyphs) {
  struct Case {
    int hp;
    int maxHp;
  };
  // 99 is the last value printed as digits. The last pair mixes the two forms, which shows that
  // current and maximum hit points are judged separately.
  for (const Case c : {Case{99, 99}, Case{100, 120}, Case{99, 100}}) {
    SCOPED_TRACE(std::to_string(c.hp) + "/" + std::to_string(c.maxHp));
    MapUnit* unit = Unit(1);
    unit->hp = static_cast<int8_t>(c.hp);
    unit->maxHp = static_cast<int8_t>(c.maxHp);
    gStatusScreen.unit = unit;
    DrawStatusScreenUnit(nullptr);
    // The same glyphs drawn where the panel puts them, in a map of its own.
    uint16_t reference[32 * 2] = {};
    const uint16_t* row = BgMapBuffer(0) + 18 * 32;
    // Each column is that of the ones digit, with the tens one to its left. PrintNumber is given
    // the ones column, but the pair of dashes starts at the tens column, hence column - 1 there
    // and in the comparison.
    const int places[2][2] = {{c.hp, 6}, {c.maxHp, 9}};
    for (const auto& place : places) {
      const int value = place[0];
      const int column = place[1];
      std::memset(reference, 0, sizeof reference);
      if (value >= 100) {
        PrintSpecialGlyphPair(reference + column - 1, kStatusColorValue, kDashGlyph, kDashGlyph);
      } else {
        PrintNumber(reference + column, kStatusColorValue, value);
      }
      EXPECT_EQ(Entries(row + column - 1, 2), Entries(reference + column - 1, 2)) << value;
    }
  }
}

// A status shows its name from x 22 of its line (columns 9-16) and its
// turns left in the second digit set at column 16: the line put on the
// page leaves the digit in place. The names fill their room, four glyphs
// of 8 pixels up to the digit's column.
TEST_F(StatusPagesTest, AStatusShowsItsTurnsLeftAfterItsName) {
  struct Case {
    const char* name;
    int kind, turns;
  };
  const Case cases[] = {
      {"poison, the five turns every status starts with", kStatusPoison, 5},
      {"silence, its last turn", kStatusSilence, 1},
  };
  for (const Case& c : cases) rom_.SetText(StatusNameTextId(c.kind), "WWWW");
  rom_.Install();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Unit(1);
    SetUnitStatus(unit, c.kind, c.turns);
    gStatusScreen.unit = unit;
    gStatusScreen.page = kStatusPageStatistics;
    DrawStatusScreenUnit(nullptr);
    uint16_t reference[64] = {};  // two tile rows: a glyph takes both
    PutNumberGlyphsSet2(reference + 16, kStatusColorValue, c.turns);
    ASSERT_NE(reference[16], 0);
    const uint16_t* row = gStatusPageText + 11 * 32;
    EXPECT_EQ(row[16], reference[16]) << "the turns left";
    // The line starts at column 9, so x 22 falls in column 9 + 2 = 11. Four glyphs of 8 pixels end
    // at x 53, in column 9 + 6 = 15, just short of the digit.
    for (int column = 11; column <= 15; ++column)
      EXPECT_NE(row[column], 0) << "the name at column " << column;
  }
}

TEST_F(StatusPagesTest, AttackHitAndAvoidAreShownAsTheirLowByte) {
  MapUnit* unit = Unit(1);
  gStatusScreen.unit = unit;
  gStatusScreen.page = kStatusPageItems;
  DrawStatusScreenUnit(nullptr);
  struct Case {
    int value;
    int shown;  // -1: dashes
  };
  // 300 is 0x12C, whose low byte 0x2C is 44. For -1 the low byte is 255, and the page shows
  // dashes.
  for (const Case c : {Case{-1, -1}, Case{300, 44}, Case{37, 37}}) {
    SCOPED_TRACE(c.value);
    // Set after the full draw and followed by a redraw of the page alone, which has to print these
    // values as they stand.
    gBattleActor.attack = gBattleActor.hit = gBattleActor.avoid = static_cast<int16_t>(c.value);
    RedrawStatusPage(kStatusPageItems);
    uint16_t reference[32 * 2] = {};
    PrintNumberOrDashes(reference + 8, kStatusColorValue, c.shown);
    EXPECT_EQ(Entries(gStatusPageText + 13 * 32 + 7, 2), Entries(reference + 7, 2)) << "attack";
    EXPECT_EQ(Entries(gStatusPageText + 15 * 32 + 7, 2), Entries(reference + 7, 2)) << "hit";
    // Cleared because avoid shares row 15 with hit but stands at the page's right end; its
    // reference starts from an empty row.
    std::memset(reference, 0, sizeof reference);
    constexpr int kRight = kStatusItemsRightEndColumn;
    PrintNumberOrDashes(reference + kRight, kStatusColorValue, c.shown);
    EXPECT_EQ(Entries(gStatusPageText + 15 * 32 + kRight - 1, 2), Entries(reference + kRight - 1, 2))
        << "avoid";
  }
}

TEST_F(StatusPagesTest, TheHelpBrowserFollowsEachPagesLinks) {
  const HelpItem* p0 = kStatusHelpPage0;
  const HelpItem* p1 = kStatusHelpPage1;
  const HelpItem* p2 = kStatusHelpPage2;
  struct Case {
    const char* name;
    const HelpItem* from;
    uint16_t key;
    int items;
    int supportPoints;  // 81: one support level
    const HelpItem* to;
  };
  // The target depends on the unit as well as on the link. Right from the name leads to item row
  // 4: with five items it stays there, with two it climbs to item 2, and with none the browser
  // keeps the name. Supports without a level are passed over on the way down, but a sideways move
  // to them is refused.
  const Case cases[] = {
      {"down from item 3 of three reaches attack", &p1[kStatusHelpItem3], kKeyDown, 3, 0,
       &p1[kStatusHelpAttack]},
      {"up from attack passes the empty rows", &p1[kStatusHelpAttack], kKeyUp, 3, 0, &p1[kStatusHelpItem3]},
      {"up from range passes the empty rows", &p1[kStatusHelpRange], kKeyUp, 2, 0, &p1[kStatusHelpItem2]},
      {"sideways onto an empty row goes up to the last item", &p1[kStatusHelpName], kKeyRight, 2, 0,
       &p1[kStatusHelpItem2]},
      {"sideways onto a filled row stays there", &p1[kStatusHelpName], kKeyRight, 5, 0,
       &p1[kStatusHelpItem4]},
      {"a unit without items keeps the name", &p1[kStatusHelpName], kKeyRight, 0, 0, &p1[kStatusHelpName]},
      {"supports at total 0 from above go on down", &p2[kStatusHelpRank2], kKeyDown, 1, 0,
       &p2[kStatusHelpName]},
      {"supports at total 0 from rank 4 go on down", &p2[kStatusHelpRank4], kKeyDown, 1, 0,
       &p2[kStatusHelpName]},
      {"supports at total 0 from the name: stays", &p2[kStatusHelpName], kKeyRight, 1, 0,
       &p2[kStatusHelpName]},
      {"supports at total 0 from the class: stays", &p2[kStatusHelpClass], kKeyRight, 1, 0,
       &p2[kStatusHelpClass]},
      {"supports at total 0 from the experience: stays", &p2[kStatusHelpExperience], kKeyRight, 1, 0,
       &p2[kStatusHelpExperience]},
      {"supports at total 0 from the hit points: stays", &p2[kStatusHelpHitPoints], kKeyRight, 1, 0,
       &p2[kStatusHelpHitPoints]},
      {"supports with a level are reached from above", &p2[kStatusHelpRank2], kKeyDown, 1, 81,
       &p2[kStatusHelpSupports]},
      {"supports with a level are reached from the side", &p2[kStatusHelpHitPoints], kKeyRight, 1, 81,
       &p2[kStatusHelpSupports]},
      {"down from supports wraps to the name", &p2[kStatusHelpSupports], kKeyDown, 1, 81,
       &p2[kStatusHelpName]},
      {"panel: down from the level to the experience below it", &p0[kStatusHelpLevel], kKeyDown, 1, 0,
       &p0[kStatusHelpExperience]},
      {"panel: up from the experience to the level", &p1[kStatusHelpExperience], kKeyUp, 1, 0,
       &p1[kStatusHelpLevel]},
      {"panel: down from the experience to the hit points", &p2[kStatusHelpExperience], kKeyDown, 1, 0,
       &p2[kStatusHelpHitPoints]},
      {"panel: up from the hit points to the experience", &p0[kStatusHelpHitPoints], kKeyUp, 1, 0,
       &p0[kStatusHelpExperience]},
      {"panel: right from the level to the page, as from every other line", &p1[kStatusHelpLevel], kKeyRight,
       1, 0, &p1[kStatusHelpAttack]},
      {"panel: right from the level on the statistics", &p0[kStatusHelpLevel], kKeyRight, 1, 0,
       &p0[kStatusHelpResistance]},
      {"panel: left from the experience goes nowhere", &p0[kStatusHelpExperience], kKeyLeft, 1, 0,
       &p0[kStatusHelpExperience]},
      {"supports at total 0 from the level: stays", &p2[kStatusHelpLevel], kKeyRight, 1, 0,
       &p2[kStatusHelpLevel]},
      {"statistics: right from power", &p0[kStatusHelpPower], kKeyRight, 1, 0, &p0[kStatusHelpMovement]},
      {"statistics: left from resistance", &p0[kStatusHelpResistance], kKeyLeft, 1, 0, &p0[kStatusHelpClass]},
      {"statistics: down from status goes nowhere", &p0[kStatusHelpStatus], kKeyDown, 1, 0,
       &p0[kStatusHelpStatus]},
  };
  // A parent that only waits, so that the browser has an owner which the loop can end after each
  // case.
  constexpr static ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  LoadHelpBoxGfx(nullptr, -1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = Unit(1, kStatusPagesSupported);
    GiveItems(unit, c.items);
    unit->supports[0] = static_cast<uint8_t>(c.supportPoints);
    gStatusScreen.unit = unit;
    Proc* parent = ProcSpawn(kParent, 3);
    Proc* browser = StartHelpItemBrowser(c.from, parent);
    // Two frames without keys let the browser start on its first item, so the key in the third
    // frame arrives as a fresh press.
    Frame();
    Frame();
    Frame(c.key);
    EXPECT_EQ(ProcUserArea<HelpBrowserState>(browser)->current, c.to);
    // Ends this case's processes before the next one spawns its own. The frame without keys after
    // RemoveHelpBox() also releases the key, which the next case may press again.
    ProcTerminate(parent);
    RemoveHelpBox();
    Frame();
  }
}

TEST_F(StatusPagesTest, APageSlidesIntoItsAreaAndColumnsOutsideAreLeftOut) {
  // Page column c of row r holds 100 r + c + 1 (text) and its negation (frames).
  for (int r = 0; r < kStatusPageBufferRows; ++r) {
    for (int c = 0; c < 32; ++c) {
      // The value tells its row and column, and the added 1 keeps it from being 0, so a 0 on the
      // screen can only mean a cleared cell.
      gStatusPageText[r * 32 + c] = static_cast<uint16_t>(100 * r + c + 1);
      gStatusPageFrames[r * 32 + c] = static_cast<uint16_t>(-(100 * r + c + 1));
    }
  }
  struct Case {
    int shift;
    int firstScreenColumn;  // where page column 0, or the first one shown, lands
    int firstPageColumn;
    int shownColumns;
  };
  // The page is 18 columns wide and starts at screen column 12; the area ends at column 30. A
  // shift of -4 pushes page columns 0 to 3 out on the left, leaving 14 from column 4 on. A shift
  // of 13 starts at column 25, which leaves 25 to 30, six columns.
  const Case cases[] = {{0, 12, 0, 18}, {-4, 12, 4, 14}, {13, 25, 0, 6}, {-14, 12, 14, 4}, {1, 13, 0, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shift);
    // A filler the page never holds here marks cells the copy must not touch, as distinct from
    // those it clears to 0.
    FillBgMap(BgMapBuffer(0), 0x7777);
    FillBgMap(BgMapBuffer(2), 0x7777);
    CopyStatusPageToScreen(c.shift);
    for (int row = 0; row < 21; ++row) {
      for (int column = 0; column < 32; ++column) {
        const uint16_t text = BgMapBuffer(0)[row * 32 + column];
        const uint16_t frame = BgMapBuffer(2)[row * 32 + column];
        const bool inArea = column >= 12 && column < 31 && row >= 2 && row < 21;
        const int pageColumn = column - c.firstScreenColumn + c.firstPageColumn;
        // The area is one row and one column larger than the page: row 20 never shows any of it,
        // and at shift 0 column 30 does not either. Those cells must still be cleared, or a slide
        // would leave traces of its last position.
        const bool shown = inArea && row < 20 && column >= c.firstScreenColumn &&
                           column < c.firstScreenColumn + c.shownColumns;
        if (shown) {
          ASSERT_EQ(text, 100 * (row - 2) + pageColumn + 1) << row << "," << column;
          ASSERT_EQ(frame, static_cast<uint16_t>(-(100 * (row - 2) + pageColumn + 1)))
              << row << "," << column;
        } else {
          ASSERT_EQ(text, inArea ? 0 : 0x7777) << row << "," << column;
          ASSERT_EQ(frame, inArea ? 0 : 0x7777) << row << "," << column;
        }
      }
    }
  }
}

TEST_F(StatusPagesTest, EachPageStartsItsHelpAtItsFirstEntry) {
  EXPECT_EQ(StatusPageFirstHelpItem(0), &kStatusHelpPage0[kStatusHelpPower]);
  EXPECT_EQ(StatusPageFirstHelpItem(1), &kStatusHelpPage1[kStatusHelpItem1]);
  EXPECT_EQ(StatusPageFirstHelpItem(2), &kStatusHelpPage2[kStatusHelpRank1]);
  // A page number past the three pages gets the entry of page 0.
  EXPECT_EQ(StatusPageFirstHelpItem(3), &kStatusHelpPage0[kStatusHelpPower]);
}

}  // namespace
