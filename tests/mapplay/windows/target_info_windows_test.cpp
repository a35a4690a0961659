// The target info windows: which side of the screen they take, the name tab
// and its widening, the name and sprite offsets, the numbers they show, the
// carried unit's blinking marker, the compare windows' arrow, and the acting
// unit turning to each candidate.
#include "mapplay/windows/target_info_windows.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "data/target_selection_defs.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/ui/common.h"
#include "mapplay/menus/target_candidates.h"
#include "mapplay/menus/target_selection.h"
#include "mapplay/windows/help_box.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "tests/harness/map/ascii_chapter.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/ui/list_figures.h"

namespace {

constexpr uint32_t kTargetInfoWindowsGlyphTables[] = {0x08798340u, 0x0879B248u};
constexpr int kTabWidth = 10;
constexpr int kTabHeight = 3;
constexpr uint16_t kTabEntry = 0x1100;  // + index: what the tab block shows with its base

constexpr int kTargetInfoWindowsSword = 1;
constexpr int kTargetInfoWindowsLance = 2;
constexpr int kNoItemsText = 1418;
constexpr int kNarrowName = 0x800;  // 32 pixels
constexpr int kWideName = 0x801;    // 40 pixels

constexpr int kActorId = 1;
constexpr int kCandidateId = 2;

const ProcCommand kTargetInfoWindowsParentScript[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};

using ShowRoutine = void (*)(MapUnit*);
using StartRoutine = void (*)(Proc*);

class TargetInfoWindowsTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    // 20 x 12 tiles: wider than the screen.
    BuildChapter(std::vector<std::string>(12, std::string(20, '.')), {});
    PutFont();
    std::vector<uint8_t> tab = {kTabWidth - 1, kTabHeight - 1};
    // Tile blocks store their bottom row first; on the screen, row r
    // column c shows 0x100 + 10r + c.
    for (int stored = 0; stored < kTabHeight; ++stored) {
      for (int c = 0; c < kTabWidth; ++c) {
        const int entry = 0x100 + (kTabHeight - 1 - stored) * kTabWidth + c;
        tab.push_back(static_cast<uint8_t>(entry));
        tab.push_back(static_cast<uint8_t>(entry >> 8));
      }
    }
    rom_.PutBytes(kNameTabBlock, tab);
    rom_.SetText(kNoItemsText, "NONE");
    rom_.SetText(kNarrowName, "ABCD");
    rom_.SetText(kWideName, "ABCDE");
    rom_.PutItem(kTargetInfoWindowsSword, Item(kTargetInfoWindowsSword, kItemWeapon, 0, 40, 1));
    rom_.PutItem(kTargetInfoWindowsLance, Item(kTargetInfoWindowsLance, kItemWeapon, 1, 30, 1));
    for (int klass : {59, 102}) {
      ClassSheet sheet = Class(klass);
      rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
      rom_.PutClass(klass, sheet);
    }
    CharacterSheet named = Character(1, kFootClass);
    named.nameTextId = kNarrowName;
    rom_.PutCharacter(1, named);
    CharacterSheet wide = Character(2, kFootClass);
    wide.nameTextId = kWideName;
    rom_.PutCharacter(2, wide);
    rom_.Install();
    ProcSystemInit();
    ResetSpriteLists();
    MoveUnitClearSlots();
    BuildMoveUnitSpriteTable(nullptr);
    InitDefaultFont();
    GameOptions() = kOptionSoundEffectsOff;
    gMapScreenState.cameraX = gMapScreenState.cameraY = 0;
    parent_ = ProcSpawn(kTargetInfoWindowsParentScript, 3);
  }

  // Every printable character is 8 pixels wide with a dot in its second
  // row; digit d instead has its dot in row d + 2, so the numbers the
  // windows draw can be read back from video memory.
  void PutFont() {
    auto glyph = [this](int row) {
      std::vector<uint8_t> record(72, 0);
      record[5] = 8;
      record[8 + 4 * row] = 3;  // pixel 0
      return rom_.Builder().Add(record);
    };
    const uint32_t letterGlyph = glyph(1);
    uint32_t digitGlyphs[10];
    for (int d = 0; d < 10; ++d) digitGlyphs[d] = glyph(d + 2);
    for (uint32_t table : kTargetInfoWindowsGlyphTables) {
      for (int code = 0x20; code < 0x80; ++code) {
        const bool isDigit = code >= '0' && code <= '9';
        rom_.Builder().Put32(table + 4 * code, isDigit ? digitGlyphs[code - '0'] : letterGlyph);
      }
    }
  }

  // A unit on the map; the chapter's own records are reused.
  static MapUnit* PlaceUnit(int id, int character, int x, int y, int klass = kFootClass) {
    MapUnit* unit = UnitBySlot(id);
    WipeUnitRecord(unit);
    unit->character = CharacterSheetOf(character);
    unit->unitClass = ClassSheetOf(klass);
    unit->maxHp = unit->hp = 20;
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    return unit;
  }

  // A fresh process tree with the parent, and the candidate (character 2,
  // a sword in its first slot) at (x, 4).
  MapUnit* ArmedCandidateAfresh(int x) {
    ProcSystemInit();
    parent_ = ProcSpawn(kTargetInfoWindowsParentScript, 3);
    MapUnit* unit = PlaceUnit(kCandidateId, 2, x, 4);
    unit->items[0] = kTargetInfoWindowsSword;
    return unit;
  }

  static TargetInfoWindowProc* Window(Proc* proc = nullptr) {
    if (!proc) proc = ProcFindByScript(kTargetInfoWindowScript);
    return proc ? ProcUserArea<TargetInfoWindowProc>(proc) : nullptr;
  }

  static uint16_t Bg(int bg, int column, int row) { return BgMapBuffer(bg)[row * 32 + column]; }

  // The digit drawn in a column of a window line (the row of its dot), or
  // -1 when none is.
  static int DigitAt(const TextLine& line, int column) {
    const uint32_t address = CurrentFont()->vramBase +
                             static_cast<uint32_t>(64 * (line.firstColumn + line.width * line.half + column));
    for (int d = 0; d < 10; ++d) {
      const int row = d + 2;
      if (*ConsoleAddress<const uint32_t>(address + static_cast<uint32_t>(32 * (row / 8) + 4 * (row % 8))))
        return d;
    }
    return -1;
  }
  // Digits step 7 pixels to the left: the tens digit starts one pixel into
  // the column before the units.
  static int NumberAt(const TextLine& line, int unitsColumn) {
    const int tens = DigitAt(line, unitsColumn - 1);
    return (tens < 0 ? 0 : 10 * tens) + DigitAt(line, unitsColumn);
  }

  static std::vector<QueuedSprite> RunFrame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
    return QueuedInLayer(kTargetWindowSpriteLayer);
  }

  Proc* parent_ = nullptr;
};

TEST_F(TargetInfoWindowsTest, WindowTakesTheSideAwayFromTheCandidate) {
  struct Case {
    const char* name;
    StartRoutine start;
    ShowRoutine show;
    int unitX;
    int cameraX;
    int column;
  };
  const Case cases[] = {
      {"items, unit on the left", StartTargetItemsWindow, ShowTargetItemsWindow, 3, 0, 17},
      {"items, unit at x 112", StartTargetItemsWindow, ShowTargetItemsWindow, 7, 0, 17},
      {"items, unit at x 120", StartTargetItemsWindow, ShowTargetItemsWindow, 15, 120, 0},
      {"wide items, unit on the left", StartTargetItemsWindow, ShowTargetItemsWindowWide, 3, 0, 14},
      {"wide items, unit on the right", StartTargetItemsWindow, ShowTargetItemsWindowWide, 12, 0, 0},
      {"HP, unit on the left", StartTargetLineWindow, ShowTargetHpWindow, 1, 0, 20},
      {"HP, unit on the right", StartTargetLineWindow, ShowTargetHpWindow, 9, 0, 0},
      {"HP, left once the camera moved", StartTargetLineWindow, ShowTargetHpWindow, 9, 32, 20},
      {"status, unit on the left", StartTargetTwoLineWindow, ShowTargetHpAndStatWindow, 2, 0, 20},
      {"resistance, unit on the right", StartTargetStatWindow, ShowTargetStatWindow, 14, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMapScreenState.cameraX = static_cast<int16_t>(c.cameraX);
    MapUnit* unit = ArmedCandidateAfresh(c.unitX);
    c.start(parent_);
    c.show(unit);
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Window()->column, c.column);
    EXPECT_EQ(Window()->unit, unit);
    EXPECT_EQ(Bg(1, c.column, 0), kTabEntry);
    // The other side holds nothing.
    const int other = c.column == 0 ? 29 : 0;
    EXPECT_EQ(Bg(1, other, 4), 0);
  }
}

TEST_F(TargetInfoWindowsTest, ItemWindowsListTheItemsOrSayThereAreNone) {
  struct Case {
    const char* name;
    std::vector<uint16_t> items;
    int frameRows;  // 2 x lines + 2
  };
  const Case cases[] = {
      {"no items: one line", {}, 4},
      {"one item", {kTargetInfoWindowsSword | 12 << 8}, 4},
      {"three items",
       {kTargetInfoWindowsSword | 12 << 8, kTargetInfoWindowsLance | 7 << 8,
        kTargetInfoWindowsSword | 40 << 8},
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    parent_ = ProcSpawn(kTargetInfoWindowsParentScript, 3);
    MapUnit* unit = PlaceUnit(kCandidateId, 2, 2, 4);
    for (size_t i = 0; i < c.items.size(); ++i) unit->items[i] = c.items[i];
    StartTargetItemsWindow(parent_);
    ShowTargetItemsWindow(unit);
    const int column = Window()->column;
    // The frame starts under the tab and ends after the lines.
    EXPECT_NE(Bg(1, column, 2 + c.frameRows - 1), 0);
    EXPECT_EQ(Bg(1, column, 2 + c.frameRows), 0);
    if (c.items.empty()) {
      EXPECT_STREQ(gMessageTextArea.decoded, "NONE");
      EXPECT_NE(Bg(0, column + 3, 3), 0);
      EXPECT_EQ(Bg(0, column + 11, 3), 0);  // no uses
      continue;
    }
    for (size_t i = 0; i < c.items.size(); ++i) {
      SCOPED_TRACE(i);
      const int row = 3 + 2 * static_cast<int>(i);
      EXPECT_NE(Bg(0, column + 1, row), 0);   // the icon
      EXPECT_NE(Bg(0, column + 3, row), 0);   // the name
      EXPECT_NE(Bg(0, column + 11, row), 0);  // the uses' units digit
    }
  }
}

TEST_F(TargetInfoWindowsTest, ResistanceWindowShowsTheStaffReplacingTheBarrier) {
  struct Case {
    int resistance;
    int barrier;
    int now;
    int after;
  };
  const Case cases[] = {{5, 0, 5, 12}, {5, 3, 8, 12}, {2, 7, 9, 9}, {13, 1, 14, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.resistance << " with barrier " << c.barrier);
    ProcSystemInit();
    parent_ = ProcSpawn(kTargetInfoWindowsParentScript, 3);
    MapUnit* unit = PlaceUnit(kCandidateId, 2, 2, 4);
    unit->resistance = static_cast<int8_t>(c.resistance);
    unit->status = static_cast<uint16_t>(c.barrier << 12);
    StartTargetStatWindow(parent_);
    ShowTargetStatWindow(unit);
    const TextLine& line = Window()->lines[0];
    EXPECT_EQ(NumberAt(line, 4), c.now);
    EXPECT_EQ(NumberAt(line, 7), c.after);
    EXPECT_EQ(c.after, UnitResistance(unit) - c.barrier + 7);
  }
}

TEST_F(TargetInfoWindowsTest, HpAndChanceWindowsShowTheirNumbers) {
  MapUnit* unit = PlaceUnit(kCandidateId, 2, 2, 4);
  unit->maxHp = 31;
  unit->hp = 17;
  unit->resistance = 6;
  StartTargetLineWindow(parent_);
  ShowTargetHpWindow(unit);
  EXPECT_EQ(NumberAt(Window()->lines[0], 4), 17);
  EXPECT_EQ(NumberAt(Window()->lines[0], 7), 31);

  ProcSystemInit();
  parent_ = ProcSpawn(kTargetInfoWindowsParentScript, 3);
  StartTargetStatTwoLineWindow(parent_);
  ShowTargetStatGainWindow(unit, 45);
  EXPECT_EQ(NumberAt(Window()->lines[0], 7), 6);
  EXPECT_EQ(NumberAt(Window()->lines[1], 7), 45);
  EXPECT_NE(Bg(0, Window()->column + 1, 5), 0);  // the second line, at row 5
}

TEST_F(TargetInfoWindowsTest, CarriedCandidateBlinksInItsCarriersColours) {
  struct Case {
    int carrier;
    int palette;
  };
  const Case cases[] = {{0x01, 12}, {0x45, 14}, {0x81, 13}, {0xC2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.carrier);
    ProcSystemInit();
    parent_ = ProcSpawn(kTargetInfoWindowsParentScript, 3);
    MapUnit* unit = PlaceUnit(kCandidateId, 1, 2, 4);  // a narrow name: sprite offset 12
    unit->state = kUnitCarried;
    unit->rescue = static_cast<uint8_t>(c.carrier);
    StartTargetLineWindow(parent_);
    ShowTargetHpWindow(unit);
    const int x = 8 * 20 + 12;
    for (uint32_t frame = 0; frame < 64; ++frame) {
      SCOPED_TRACE(frame);
      WritePlayFrameCounter(frame);
      const std::vector<QueuedSprite> sprites = RunFrame();
      if ((frame & 0x1C) > 19) {
        EXPECT_TRUE(sprites.empty());
        continue;
      }
      ASSERT_EQ(sprites.size(), 1u);
      EXPECT_EQ(sprites[0].x, x + 9);
      EXPECT_EQ(sprites[0].y, 15);
      EXPECT_EQ(sprites[0].tileBase, c.palette << 12 | 3);
      EXPECT_EQ(ListSize(sprites[0].list), 0);  // 8 x 8
    }
  }
}

TEST_F(TargetInfoWindowsTest, CompareArrowSitsBetweenTheWindowsFlippedOrNot) {
  struct Case {
    const char* name;
    StartRoutine start;
    int candidateX;
    int arrowX;
    int flips;
  };
  const Case cases[] = {
      {"flipped, windows on the right", StartTargetCompareWindows, 2, 192, kFlipV},
      {"flipped, windows on the left", StartTargetCompareWindows, 12, 32, kFlipV},
      {"unflipped, windows on the right", StartTargetCompareWindowsAlt, 6, 192, kFlipNone},
      {"unflipped, windows on the left", StartTargetCompareWindowsAlt, 8, 32, kFlipNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    parent_ = ProcSpawn(kTargetInfoWindowsParentScript, 3);
    MapUnit* actor = PlaceUnit(kActorId, 1, 5, 5);
    SetActiveUnitPointer(actor);
    MapUnit* candidate = PlaceUnit(kCandidateId, 2, c.candidateX, 5);
    candidate->state = kUnitCarried;  // keeps the sprites to the markers
    actor->state = kUnitCarried;
    c.start(parent_);
    ShowRescueCompareWindows(candidate);
    ASSERT_NE(CompareWindowA, nullptr);
    ASSERT_NE(CompareWindowB, nullptr);
    EXPECT_EQ(Window(CompareWindowA)->unit, actor);
    EXPECT_EQ(Window(CompareWindowB)->unit, candidate);
    EXPECT_EQ(Window(CompareWindowA)->row, 0);
    EXPECT_EQ(Window(CompareWindowB)->row, 6);
    WritePlayFrameCounter(28);  // markers hidden
    const std::vector<QueuedSprite> sprites = RunFrame();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].x, c.arrowX);
    EXPECT_EQ(sprites[0].y, 39);
    EXPECT_EQ(sprites[0].tileBase, 6);
    EXPECT_EQ(ListFlips(sprites[0].list), c.flips);
  }
}

TEST_F(TargetInfoWindowsTest, CompareWindowsPairAidWithConstitution) {
  MapUnit* actor = PlaceUnit(kActorId, 1, 5, 5);
  SetActiveUnitPointer(actor);
  MapUnit* candidate = PlaceUnit(kCandidateId, 2, 6, 5);
  MapUnit* carried = PlaceUnit(3, 1, 6, 5);
  candidate->rescue = 3;
  carried->rescue = kCandidateId;
  carried->state = kUnitCarried;
  carried->conBonus = 4;

  StartTargetCompareWindows(parent_);
  ShowTakeCompareWindows(candidate);
  EXPECT_EQ(Window(CompareWindowA)->unit, actor);
  EXPECT_EQ(Window(CompareWindowB)->unit, carried);
  EXPECT_EQ(NumberAt(Window(CompareWindowA)->lines[0], 7), UnitAid(actor));
  EXPECT_EQ(NumberAt(Window(CompareWindowB)->lines[0], 7), UnitConstitution(carried));
  EXPECT_EQ(UnitConstitution(carried), 9);

  ProcSystemInit();
  parent_ = ProcSpawn(kTargetInfoWindowsParentScript, 3);
  candidate->rescue = 0;
  actor->rescue = 3;
  carried->rescue = kActorId;
  StartTargetCompareWindowsAlt(parent_);
  ShowCompareWindowsAlt(candidate);
  EXPECT_EQ(Window(CompareWindowA)->unit, carried);
  EXPECT_EQ(Window(CompareWindowB)->unit, candidate);
  EXPECT_EQ(NumberAt(Window(CompareWindowA)->lines[0], 7), 9);
  EXPECT_EQ(NumberAt(Window(CompareWindowB)->lines[0], 7), UnitAid(candidate));
  EXPECT_EQ(Window(CompareWindowB)->row, 6);
}

TEST_F(TargetInfoWindowsTest, NameAndSpriteOffsetsFollowTheNameAndClass) {
  struct Case {
    int character;  // 1: a 32-pixel name, 2: a 40-pixel one
    int klass;
    int nameOffset;
    int spriteOffset;
  };
  const Case cases[] = {
      {1, kFootClass, 8, 12}, {2, kFootClass, 0, 8}, {1, 59, 11, 9},
      {2, 59, 3, 5},          {1, 102, 14, 12},      {2, 102, 6, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << c.character << " class " << c.klass);
    ProcSystemInit();
    parent_ = ProcSpawn(kTargetInfoWindowsParentScript, 3);
    MapUnit* unit = PlaceUnit(kCandidateId, c.character, 2, 4, c.klass);
    unit->state = kUnitCarried;
    unit->rescue = 0x01;
    StartTargetLineWindow(parent_);
    ShowTargetHpWindow(unit);
    EXPECT_EQ(Window()->nameOffset, c.nameOffset);
    EXPECT_EQ(Window()->spriteOffset, c.spriteOffset);
    // The name sits in the tab's second row from column + 3.
    EXPECT_NE(Bg(0, 20 + 3, 1), 0);
    WritePlayFrameCounter(0);
    const std::vector<QueuedSprite> sprites = RunFrame();
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_EQ(sprites[0].x, 8 * 20 + c.spriteOffset + 9);
  }
}

// A unit drawn by a 32 x 32 figure (the full road's promoted class) in a
// window's name tab: its picture keeps to its 16 x 16 cell beside the name,
// shown at half its size through its affine group, rather than standing
// over the window's frame, the window above and the name's first letters.
TEST_F(TargetInfoWindowsTest, AWideFigureKeepsToItsCellInTheNameTab) {
  constexpr uint32_t kTable = 0x08200000;
  std::array<map_sprite_rom::Record, map_sprite_rom::kRecordCount> records = map_sprite_rom::ExampleRecords();
  for (int id = 0; id < map_sprite_rom::kRecordCount; ++id)
    records[static_cast<size_t>(id)].address =
        map_sprite_rom::AddPictures(rom_.Builder(), records[static_cast<size_t>(id)].sizeKind, id);
  map_sprite_rom::PutTable(rom_.Builder(), kTable, records);
  ClassSheet wide = Class(102);
  wide.mapSprite = list_figures::kWideSprite;
  rom_.AddClassMoveCosts(wide, FootCosts(), FootCosts(), FootCosts());
  rom_.PutClass(102, wide);
  rom_.Install();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kTable));
  ResetMapSpriteCache();
  MapUnit* unit = PlaceUnit(kCandidateId, 1, 2, 4, 102);
  StartTargetLineWindow(parent_);
  ShowTargetHpWindow(unit);
  const int x = 8 * Window()->column + Window()->spriteOffset;
  const int y = 8 * Window()->row + 8;  // the figure's cell
  const std::vector<QueuedSprite> sprites = RunFrame();
  ASSERT_EQ(sprites.size(), 1u);
  const QueuedSprite& figure = sprites[0];
  EXPECT_NE(figure.list[1] & 0x100, 0) << "drawn through an affine group";
  // The group stands in the sprite's second attribute: the list's, with the
  // place's bits above its x.
  const int group = (figure.x >> 9 | figure.list[2] >> 9) & 31;
  EXPECT_EQ(ShadowSpriteTable()[4 * group].affine, 512) << "half as wide";
  EXPECT_EQ(ShadowSpriteTable()[4 * group + 3].affine, 512) << "half as tall";
  // The 32 x 32 box centred on the cell: its half-size picture fills the cell.
  EXPECT_EQ(figure.x & 0x1FF, (x - 8) & 0x1FF);
  EXPECT_EQ(figure.y & 0xFF, (y - 8) & 0xFF);
  BuildMapSpriteTable(nullptr);
}

TEST_F(TargetInfoWindowsTest, WideWindowsStretchTheNameTab) {
  struct Case {
    const char* name;
    ShowRoutine show;
    int width;
    int column;
  };
  const Case cases[] = {
      {"items: 13 columns", ShowTargetItemsWindow, 13, 17},
      {"wide items: 16 columns", ShowTargetItemsWindowWide, 16, 14},
      {"HP: 10 columns, the tab as it is", ShowTargetHpWindow, 10, 20},
  };
  const uint16_t pattern[3][4] = {
      {0x1003, 0x1003, 0x1004, 0x1005},
      {0x100E, 0x100E, 0x1050, 0x1051},
      {0x100E, 0x1050, 0x1052, 0x1053},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = ArmedCandidateAfresh(2);
    StartTargetItemsWindow(parent_);
    c.show(unit);
    for (int r = 0; r < 3; ++r) {
      for (int col = 0; col < c.width; ++col) {
        SCOPED_TRACE(testing::Message() << "row " << r << " column " << col);
        uint16_t expected = static_cast<uint16_t>(kTabEntry + r * kTabWidth + col);
        if (c.width > 10 && col >= 7) {
          const int fromEnd = c.width - 1 - col;  // 0: the last column
          expected = pattern[r][fromEnd < 3 ? 3 - fromEnd : 0];
        }
        EXPECT_EQ(Bg(1, c.column + col, r), expected);
      }
    }
  }
}

TEST_F(TargetInfoWindowsTest, ActorFacesEachCandidate) {
  MapUnit* actor = PlaceUnit(kActorId, 1, 5, 5);
  SetActiveUnitPointer(actor);
  MoveUnit* mu = MoveUnitSpawnForUnit(actor);
  ASSERT_NE(mu, nullptr);
  struct Case {
    const char* name;
    int x;
    int y;
    int facing;  // 0 left, 1 right, 2 down, 3 up
  };
  const Case cases[] = {
      {"left", 4, 5, 0}, {"right", 6, 5, 1}, {"below", 5, 6, 2}, {"above", 5, 4, 3}, {"two right", 7, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceActorTowardTarget(c.x, c.y);
    EXPECT_EQ(mu->slot->script[0], 5 + c.facing);
    EXPECT_EQ(mu->slot->script[1], 4);
  }
}

// The selections of the commands and staves open their windows and help
// texts when they start and turn the user to the candidate. Each help text
// has its own width, so the box's column count tells which one it shows.
TEST_F(TargetInfoWindowsTest, SelectionsOpenTheirWindowsAndHints) {
  struct Case {
    const char* name;
    const TargetSelectionTemplate* definition;
    int windows;  // target info window processes
    int help;     // the help text; 0: none (the staves show theirs when used)
    bool onTile;  // the candidate is a tile
  };
  const Case cases[] = {
      {"refresh", &RefreshTargetSel, 1, 2130, false},
      {"steal", &StealTargetSel, 1, 2127, false},
      {"summon", &SummonTargetSel, 0, 2146, true},
      {"unlock", &UnlockTargetSel, 0, 2147, true},
      {"support", &SupportTargetSel, 1, 2129, false},
      {"talk", &TalkTargetSel, 1, 2129, false},
      {"trade", &TradeTargetSel, 1, 2126, false},
      {"give", &GiveTargetSel, 2, 2125, false},
      {"take", &TakeTargetSel, 2, 2124, false},
      {"drop", &DropTargetSel, 0, 2123, true},
      {"rescue", &RescueTargetSel, 2, 2122, false},
      {"hostile staff", &HostileStaffTargetSel, 1, 0, false},
      {"barrier staff", &BarrierStaffTargetSel, 1, 0, false},
      {"cure staff", &CureStaffTargetSel, 1, 0, false},
      {"heal staff", &HealStaffTargetSel, 1, 0, false},
      {"staff on a unit", &StaffUnitTargetSel, 1, 0, false},
      {"repair", &RepairTargetSel, 1, 0, false},
  };
  const int helpTexts[] = {2122, 2123, 2124, 2125, 2126, 2127, 2129, 2130, 2146, 2147};
  auto columnsOf = [&](int help) {
    for (size_t k = 0; k < std::size(helpTexts); ++k)
      if (helpTexts[k] == help) return static_cast<int>(k) + 2;  // 32 (k + 1) pixels
    return 0;
  };
  for (size_t k = 0; k < std::size(helpTexts); ++k) rom_.SetText(helpTexts[k], std::string(4 * (k + 1), 'H'));
  rom_.Install();
  InitKeyState(gKeyState);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    MoveUnitClearSlots();
    MapUnit* actor = PlaceUnit(kActorId, 1, 5, 5);
    MapUnit* candidate = PlaceUnit(kCandidateId, 2, 5, 4);
    MapUnit* carriedByActor = PlaceUnit(3, 1, 5, 5);
    MapUnit* carriedByCandidate = PlaceUnit(4, 1, 5, 4);
    actor->rescue = 3;
    carriedByActor->rescue = kActorId;
    candidate->rescue = 4;
    carriedByCandidate->rescue = kCandidateId;
    carriedByActor->state = carriedByCandidate->state = kUnitCarried;
    candidate->items[0] = kTargetInfoWindowsSword;
    SetActiveUnitPointer(actor);
    MoveUnit* mu = MoveUnitSpawnForUnit(actor);
    ASSERT_NE(mu, nullptr);
    BeginTargetCandidates(actor->x, actor->y);
    AddTargetCandidate(candidate->x, candidate->y, c.onTile ? 0 : kCandidateId, 0);

    Proc* selection = StartTargetSelection(c.definition);
    EXPECT_EQ(ProcCountByScript(kTargetInfoWindowScript), c.windows);
    if (c.windows == 1) {
      EXPECT_EQ(Window()->unit, candidate);
      EXPECT_EQ(mu->slot->script[0], 5 + 3);  // facing up, towards the candidate
    }
    if (c.windows == 2) {
      EXPECT_NE(Window(CompareWindowA)->unit, nullptr);
      EXPECT_NE(Window(CompareWindowB)->unit, nullptr);
      EXPECT_NE(Window(CompareWindowA)->unit, Window(CompareWindowB)->unit);
    }
    Proc* box = ProcFindByScript(kHelpMessageBoxScript);
    if (c.help == 0) {
      EXPECT_EQ(box, nullptr);
    } else {
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(ProcUserArea<HelpMessageBoxProc>(box)->columnCount, columnsOf(c.help));
    }
    CloseTargetSelection(selection);
    EXPECT_EQ(ProcCountByScript(kTargetInfoWindowScript), 0);
    EXPECT_FALSE(IsHelpMessageBoxShown());
  }
}

}  // namespace

namespace {

// The road's name tab, put with its map windows' frames, in the road's
// window skin: the HP window's tab (10 columns) and the item windows'
// widened ones (13 and 16) show the skin's edge or body in every cell of
// their three rows, so that the name and the unit's sprite in them stand
// inside the window and not on the bare map.
TEST_F(TargetInfoWindowsTest, TheRoadsNameTabHoldsTheNameAndTheSprite) {
  rom_.PutBytes(kNameTabBlock, std::vector<uint8_t>(2 + 2 * kTabWidth * kTabHeight, 0));
  map_interface_rom::PutSideWindowFrames(rom_.Builder());
  rom_.Install();
  const std::vector<uint8_t> skin = ReadableWindowSkinTiles();
  const auto inked = [&skin](uint16_t entry) {
    const size_t tile = entry & 0x3FFu;
    if (tile == 0 || 32 * (tile + 1) > skin.size()) return false;
    for (size_t at = 32 * tile; at < 32 * (tile + 1); ++at)
      if ((skin[at] & 0x0F) == 0 || (skin[at] & 0xF0) == 0) return false;
    return true;
  };
  struct Case {
    const char* name;
    StartRoutine start;
    ShowRoutine show;
    int width;
  };
  const Case cases[] = {
      {"HP", StartTargetLineWindow, ShowTargetHpWindow, 10},
      {"items", StartTargetItemsWindow, ShowTargetItemsWindow, 13},
      {"wide items", StartTargetItemsWindow, ShowTargetItemsWindowWide, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapUnit* unit = ArmedCandidateAfresh(1);
    c.start(parent_);
    c.show(unit);
    ASSERT_NE(Window(), nullptr);
    const int column = Window()->column;
    const int row = Window()->row;
    for (int r = row; r < row + kTabHeight; ++r)
      for (int x = column; x < column + c.width; ++x)
        EXPECT_TRUE(inked(Bg(1, x, r)))
            << "tab row " << r - row << ", column " << x - column << ": entry " << Bg(1, x, r);
  }
}

}  // namespace
