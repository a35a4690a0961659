// A promotion item used in the preparations, played headless by injected
// keys on the shared preparations round: unit B, a level-10 fighter of a
// class with two promotions, carries a promotion item with two uses. From
// the main menu: Items, B, Use, the item, yes. The class change runs from
// the item-use screen: its choice screen slides the preview in for the
// first class; Down highlights the second, the preview slides out, is
// rebuilt for it and slides in; A chooses it and A confirms. The promotion
// display plays, the item loses one use, the request ends with result 2,
// and the item-use screen takes over again; B three times leads back to the
// main menu. The screens' labels, the sounds, and after every change B's class
// and items, the request's and the flow's state and the preview's state and
// class equal the pinned log.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "data/class_change_tables.h"
#include "engine/display/screen_effects.h"
#include "engine/sound/music_control.h"
#include "engine/ui/window.h"
#include "mapplay/anims/promotion_start.h"
#include "port/core/io_registers.h"
#include "rules/mapview/map_sprites.h"
#include "screens/class_change.h"
#include "screens/class_change_menu.h"
#include "screens/prep_item_use.h"
#include "screens/prep_items.h"
#include "screens/prep_unit_list.h"
#include "screens/prep_windows.h"
#include "tests/harness/encoders.h"
#include "tests/harness/golden.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/preparations_round.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kClassChangeE2eChapter = 12;
constexpr int kClassChangeE2eUnit = 2;  // unit B, of character 2
constexpr int kClassChangeE2eFrom = 5;  // promotes to 7 or 53
constexpr int kClassChangeE2eFirst = 7;
constexpr int kClassChangeE2eSecond = 53;
constexpr int kClassChangeE2eItem = 100;
constexpr int kClassChangeE2eItemUses = 2;
// The classes the item accepts, where the game reads them.
constexpr uint32_t kClassChangeE2eItemClasses = 0x08FAA1F3;
constexpr int kClassChangeE2eSounds[] = {52, 104, 106, 107};
// The classes' map sprite, one of the example table's 16 x 16 sprites, and
// where the table stands.
constexpr int kClassChangeE2eMapSprite = 1;
constexpr uint32_t kClassChangeE2eMapSpriteTable = 0x08300000;

// The item-use screen's pictures, of the test's own drawing: the frame
// sprites its boxes are drawn from (14 tiles: an outline in colour 1 around
// a fill in colour 2, each piece its part of it) and the gauges' colours,
// set in the window colour's palette where the readable skin leaves them
// black, none of them an ink colour of the readable font.
constexpr uint16_t kClassChangeE2eBoxFill = Rgb(4, 8, 20);
constexpr uint16_t kClassChangeE2eGaugeColors[][2] = {
    {3, Rgb(7, 3, 11)}, {4, Rgb(13, 5, 9)}, {5, Rgb(3, 17, 5)}, {14, Rgb(11, 9, 3)}};

void PutClassChangeE2eItemUsePictures(RulesRom& rom) {
  // The pieces by tile: corners 0, 3, 10, 13; edges 1, 4, 9, 11; fill 5.
  const auto piece = [](int tile) {
    const bool top = tile <= 3, bottom = tile >= 10;
    const bool left = tile == 0 || tile == 4 || tile == 10;
    const bool right = tile == 3 || tile == 9 || tile == 13;
    std::vector<uint8_t> bytes(32);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool edge = (top && y == 0) || (bottom && y == 7) || (left && x == 0) || (right && x == 7);
        const int color = edge ? 1 : 2;
        bytes[static_cast<size_t>(y * 4 + x / 2)] |= static_cast<uint8_t>(color << (4 * (x % 2)));
      }
    }
    return bytes;
  };
  std::vector<uint8_t> sheet;
  for (int tile = 0; tile < 14; ++tile) {
    const std::vector<uint8_t> bytes = piece(tile);
    sheet.insert(sheet.end(), bytes.begin(), bytes.end());
  }
  rom.PutBytes(kPrepFrameSpriteTiles, EncodeLz77(sheet));
  const auto color = [&rom](uint32_t palette, int index, uint16_t value) {
    rom.PutBytes(palette + 2u * static_cast<uint32_t>(index),
                 std::vector<uint8_t>{static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)});
  };
  color(kPrepFrameSpritePalette, 2, kClassChangeE2eBoxFill);
  for (const auto& [index, value] : kClassChangeE2eGaugeColors) color(kWindowColorPalettes[0], index, value);
  map_interface_rom::PutMapInterfaceSheet(rom.Builder());
  map_interface_rom::PutArmyColors(rom.Builder());
  // Pictures for the classes' sprite alone: the Items screen's units keep
  // to their names.
  std::array<map_sprite_rom::Record, map_sprite_rom::kRecordCount> records = map_sprite_rom::ExampleRecords();
  records[kClassChangeE2eMapSprite].address =
      map_sprite_rom::AddPictures(rom.Builder(), 0, kClassChangeE2eMapSprite);
  map_sprite_rom::PutTable(rom.Builder(), kClassChangeE2eMapSpriteTable, records);
}

class ClassChangeEndToEndTest : public PreparationsRoundTest {
 protected:
  void SetUp() override {
    PreparationsRoundTest::SetUp();
    const int classes[] = {kClassChangeE2eFrom, kClassChangeE2eFirst, kClassChangeE2eSecond};
    const char* names[] = {"Recruit", "Guard", "Ranger"};
    for (int i = 0; i < 3; ++i) {
      ClassSheet sheet = Class(classes[i]);
      sheet.mapSprite = kClassChangeE2eMapSprite;
      sheet.nameTextId = static_cast<uint16_t>(0x500 + i);
      sheet.descriptionTextId = static_cast<uint16_t>(0x510 + i);
      rom_.AddClassMoveCosts(sheet, FootCosts(), FootCosts(), FootCosts());
      rom_.PutClass(classes[i], sheet);
      rom_.SetText(0x500 + i, names[i]);
      rom_.SetText(0x510 + i, std::string("About ") + names[i]);
    }
    rom_.SetText(73, "Yes");
    rom_.SetText(74, "No");
    // The choice screen's description window: one tile of the window skin's
    // body colour, and a plain block of it over rows 13 to 19.
    PutCompressed(rom_.Builder(), kClassWindowTilesRom, std::vector<uint8_t>(32, 0x11));
    std::vector<uint8_t> window = {29, 19};
    window.resize(window.size() + 2 * 30 * 7, 0);
    rom_.Builder().PutBytes(kClassWindowBlockRom, window);
    // The item is named and tells its use, so that the item-use screen's
    // row and description read.
    ItemSheet item = Item(kClassChangeE2eItem, 0, 9, kClassChangeE2eItemUses, 100);
    item.nameTextId = 0x520;
    item.useTextId = 0x521;
    rom_.PutItem(kClassChangeE2eItem, item);
    rom_.SetText(0x520, "Seal");
    rom_.SetText(0x521,
                 "Changes\x01"
                 "the class");
    rom_.PutBytes(kClassChangeE2eItemClasses, std::vector<uint8_t>{kClassChangeE2eFrom, 0});
    AddSilentSongs(rom_.Builder(), {kClassChangeE2eSounds[1]});
    std::vector<std::vector<int>> items(kRoundUnits, std::vector<int>{kRoundWeapon});
    items[kClassChangeE2eUnit - 1] = {kRoundWeapon, kClassChangeE2eItem};
    BuildPreparationsRound(kClassChangeE2eChapter, items);
    ReadScreens();
    PutClassChangeE2eItemUsePictures(rom_);
    BootPreparationsRound();
    // The game finds the table at start-up; the round's boot leaves that out.
    BuildMapSpriteTable(ConsoleAddress<const uint8_t>(kClassChangeE2eMapSpriteTable));
    driver_.WatchSounds({kClassChangeE2eSounds[1]});
    driver_.WatchScript(kPrepItemsScript, "Items");
    driver_.WatchScript(kPrepItemUseScript, "item use");
    driver_.WatchScript(kPromotionStartScript, "promotion request");
    driver_.WatchScript(kClassChangeFlowScript, "ccramify flow");
    driver_.WatchScript(kClassChoiceScreenScript, "ccramify choice");
  }

  static MapUnit* UnitB() { return FindUnitByCharacter(kClassChangeE2eUnit); }

  // Whether anything but the black of the empty screen shows in the box
  // [x0, x1) x [y0, y1) of the picture.
  static bool Drawn(const std::vector<uint32_t>& picture, int x0, int y0, int x1, int y1) {
    const uint32_t black = picture[239];
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (picture[static_cast<size_t>(y * 240 + x)] != black) return true;
    return false;
  }

  // B's class, level and items; the request's state while it runs; the
  // flow's state and chosen class; the choice screen's preview and
  // highlighted item.
  static std::string StateLine() {
    const MapUnit* unit = UnitB();
    std::string line = "B class " + std::to_string(UnitClassNumber(unit)) + " level " +
                       std::to_string(unit->level) + " items";
    for (const uint16_t item : unit->items)
      if (item) line += " " + std::to_string(item & 0xFF) + "/" + std::to_string(item >> 8);
    if (Proc* request = ProcFindByScript(kPromotionStartScript)) {
      const PromotionStartProc* start = ProcUserArea<PromotionStartProc>(request);
      line += " | request mode " + std::to_string(start->mode) + " state " + std::to_string(start->state);
    }
    if (Proc* flow = ProcFindByScript(kClassChangeFlowScript)) {
      const ClassChangeFlowProc* f = ProcUserArea<ClassChangeFlowProc>(flow);
      line += " | flow state " + std::to_string(f->state) + " chosen " + std::to_string(f->chosenClass);
    }
    if (Proc* screen = ProcFindByScript(kClassChoiceScreenScript)) {
      const ClassChoiceProc* s = ProcUserArea<ClassChoiceProc>(screen);
      char text[96];
      std::snprintf(text, sizeof text, " | choice %d/%d preview %d of class %d highlighted %d",
                    s->candidates[0], s->candidates[1], s->preview, s->previewClass, s->highlighted);
      line += text;
    }
    return line;
  }

  // One frame, then the state line when it changed.
  void Step(uint16_t keys = 0) {
    driver_.Frame(keys);
    if (Proc* request = ProcFindByScript(kPromotionStartScript))
      requestState_ = ProcUserArea<PromotionStartProc>(request)->state;
    Log();
  }
  void Log() {
    const std::string line = StateLine();
    if (line != last_) driver_.State(line);
    last_ = line;
  }
  void Keys(const KeyScript& keys) {
    for (const KeyRow& row : keys.Rows())
      for (int n = 0; n < row.frames; ++n) Step(row.keys);
  }
  void Key(uint16_t key) { Keys(KeyScript().Tap(key, 6)); }
  void WaitFor(const std::function<bool()>& done, const char* what) {
    for (int frame = 0; !done(); ++frame) {
      ASSERT_LT(frame, kRoundFrameLimit) << "still waiting: " << what << "\n" << driver_.Text();
      Step();
    }
  }

  static bool NothingFades() {
    return !IsScreenFadeRunning() && !IsChannelFadeRunning() && !IsBrightnessFadeInRunning() &&
           !IsBrightnessFadeOutRunning();
  }
  static bool ScreenAt(const ProcCommand* script, int label) {
    Proc* proc = ProcFindByScript(script);
    return proc && proc->holdCount == 0 && ProcScriptLabel(proc) == label && NothingFades();
  }
  // The item-use screen's list takes keys.
  static bool ItemListTakesKeys() { return ScreenAt(kPrepItemUseScript, kPrepItemUseLabelList); }
  // The choice screen's class menu takes keys.
  static bool ClassMenuTakesKeys() {
    return ProcFindByScript(kClassChoiceScreenScript) && FindMenu() && NothingFades();
  }
  static const ClassChoiceProc* Choice() {
    Proc* screen = ProcFindByScript(kClassChoiceScreenScript);
    return screen ? ProcUserArea<ClassChoiceProc>(screen) : nullptr;
  }

  // From the main menu to the class menu, the preview slid in for the first
  // class: Items, B, Use, the item, yes.
  void RunToClassMenu() {
    ASSERT_NO_FATAL_FAILURE(RunToAtMenu());
    UnitB()->unitClass = ClassSheetOf(kClassChangeE2eFrom);
    UnitB()->level = 10;
    driver_.Note("B a level-10 fighter of class 5");
    Log();

    driver_.Note("Items");
    Key(kKeyDown);
    Key(kKeyA);
    ASSERT_NO_FATAL_FAILURE(WaitFor([] { return ScreenAt(kPrepItemsScript, kPrepItemsLabelGrid); }, "Items"));
    Keys(KeyScript().Idle(8));
    driver_.Note("B, then Use");
    const int from = ProcUserArea<PrepItemsProc>(ProcFindByScript(kPrepItemsScript))->cursor;
    const int to = FindPrepListIndexByCharacter(kClassChangeE2eUnit);
    ASSERT_EQ(from / 3, to / 3) << "B stands in the first row";
    for (int c = from % 3; c < to % 3; ++c) Key(kKeyRight);
    Key(kKeyA);
    ASSERT_NO_FATAL_FAILURE(
        WaitFor([] { return ScreenAt(kPrepItemsScript, kPrepItemsLabelCommands); }, "the command window"));
    Keys(KeyScript().Idle(8));
    ASSERT_EQ(ProcUserArea<PrepItemsProc>(ProcFindByScript(kPrepItemsScript))->command, 0);
    Key(kKeyDown);  // the commands stand two to a row: Use is the third
    Key(kKeyA);
    ASSERT_NO_FATAL_FAILURE(WaitFor(ItemListTakesKeys, "the item-use list"));

    driver_.Note("the promotion item; the prompt on cancel, Left and A: use it");
    Key(kKeyDown);
    Key(kKeyA);
    EXPECT_TRUE(Drawn(RenderShownPicture(), 128, 100, 136, 140)) << "the prompt's box's left edge";
    Key(kKeyLeft);
    Key(kKeyA);
    ASSERT_NO_FATAL_FAILURE(WaitFor(ClassMenuTakesKeys, "the class menu"));
    EXPECT_EQ(Reg16(kRegDisplayControl) & kDisplayAllLayers, kDisplayAllLayers)
        << "the menu that takes keys is shown, with the backgrounds and the preview";
    EXPECT_EQ(Choice()->candidates[0], kClassChangeE2eFirst);
    EXPECT_EQ(Choice()->candidates[1], kClassChangeE2eSecond);
    ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return Choice()->preview == 0; }, "the preview slid in"));
    EXPECT_EQ(Choice()->previewClass, kClassChangeE2eFirst);
  }

  std::string last_;
  int requestState_ = -1;  // the request's state on its last frame
};

TEST_F(ClassChangeEndToEndTest, APromotionItemUsedInThePreparationsPromotesToTheSecondClass) {
  ASSERT_NO_FATAL_FAILURE(RunToClassMenu());
  MapUnit* unit = UnitB();

  driver_.Note("Down: the second class");
  Key(kKeyDown);
  ASSERT_NO_FATAL_FAILURE(WaitFor([&] { return Choice()->preview == 0; }, "the preview slid in again"));
  EXPECT_EQ(Choice()->previewClass, kClassChangeE2eSecond);

  driver_.Note("A: chosen; A: confirmed");
  Key(kKeyA);
  Key(kKeyA);
  ASSERT_NO_FATAL_FAILURE(
      WaitFor([] { return !ProcFindByScript(kPromotionStartScript) && ItemListTakesKeys(); },
              "the item-use list again"));
  EXPECT_EQ(UnitClassNumber(unit), kClassChangeE2eSecond);
  EXPECT_EQ(unit->items[1], kClassChangeE2eItem | (kClassChangeE2eItemUses - 1) << 8);
  EXPECT_EQ(requestState_, kPromotionDone) << "result 2";
  {
    SCOPED_TRACE("the item-use screen's picture after the class change");
    const std::vector<uint32_t> picture = RenderShownPicture();
    EXPECT_TRUE(Drawn(picture, 0, 86, 14, 106)) << "the hand on the item";
    EXPECT_TRUE(Drawn(picture, 120, 10, 136, 26)) << "the class's map sprite";
    EXPECT_TRUE(Drawn(picture, 144, 52, 176, 58)) << "the first gauge";
  }
  EXPECT_EQ(ProcUserArea<PrepItemUseProc>(ProcFindByScript(kPrepItemUseScript))->slotCursor, 1)
      << "the cursor stays on the item it used";
  EXPECT_FALSE(IsMusicSwitchRunning()) << "the list takes keys once the music has switched";

  driver_.Note("B, B, B: the main menu");
  Key(kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitFor([] { return ScreenAt(kPrepItemsScript, kPrepItemsLabelCommands); }, "the command window"));
  Key(kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitFor([] { return ScreenAt(kPrepItemsScript, kPrepItemsLabelGrid); }, "the grid"));
  Key(kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitFor([] { return !ProcFindByScript(kPrepItemsScript) && FindAtMenu() && MenuTakesKeys(); },
              "the main menu"));
  ExpectMatchesGolden("screens", "class_change_e2e.log", driver_.Text());
}

// B in the class menu withdraws the promotion: the choice fades to black and
// ends with the flow and the request, and the item-use screen takes over
// with its picture faded in, the unit in its class and the item unused;
// also when a hurried B follows Down and R while the preview slides.
TEST_F(ClassChangeEndToEndTest, BInTheClassMenuGivesTheItemListBackWithTheItemKept) {
  ASSERT_NO_FATAL_FAILURE(RunToClassMenu());
  MapUnit* unit = UnitB();
  const uint16_t item = unit->items[1];
  struct Case {
    const char* name;
    std::vector<uint16_t> before;  // keys tapped before B
  };
  const Case cases[] = {{"B", {}}, {"Down, R, B", {kKeyDown, kKeyR}}};
  for (size_t n = 0; n < std::size(cases); ++n) {
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    if (n > 0) {
      driver_.Note("A on the item, Left and A: the class menu again");
      Key(kKeyA);
      Key(kKeyLeft);
      Key(kKeyA);
      ASSERT_NO_FATAL_FAILURE(WaitFor(ClassMenuTakesKeys, "the class menu again"));
    }
    driver_.Note(std::string(c.name) + ": withdrawn");
    for (const uint16_t key : c.before) Keys(KeyScript().Tap(key, 2));
    Key(kKeyB);
    ASSERT_NO_FATAL_FAILURE(
        WaitFor([] { return !ProcFindByScript(kPromotionStartScript) && ItemListTakesKeys(); },
                "the item-use list again"));
    EXPECT_FALSE(ProcFindByScript(kClassChangeFlowScript));
    EXPECT_FALSE(ProcFindByScript(kClassChoiceScreenScript));
    EXPECT_EQ(UnitClassNumber(unit), kClassChangeE2eFrom);
    EXPECT_EQ(unit->items[1], item) << "the item keeps its uses";
    EXPECT_EQ(ProcUserArea<PrepItemUseProc>(ProcFindByScript(kPrepItemUseScript))->slotCursor, 1);
    const std::vector<uint32_t> picture = RenderShownPicture();
    EXPECT_TRUE(Drawn(picture, 0, 86, 14, 106)) << "the hand on the item";
    EXPECT_TRUE(Drawn(picture, 144, 52, 176, 58)) << "the first gauge";
  }

  driver_.Note("B: the command window");
  Key(kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitFor([] { return ScreenAt(kPrepItemsScript, kPrepItemsLabelCommands); }, "the command window"));
}

}  // namespace
