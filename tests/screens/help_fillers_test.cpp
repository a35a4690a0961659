/*
 * Builds a small ROM image in memory, starts the interface on it and checks which box, layout and
 * text an item's help gets, and where the help browser moves. The fixture's setup writes the font,
 * messages and box graphics; a test may add item sheets, and then Boot installs the image, so
 * sheets have to be placed before Boot. After that the tests either pop a box up and read its
 * target fields at once, or run frames with keys fed in.
 */
#include "screens/help_fillers.h"

#include <gtest/gtest.h>

#include <iterator>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/text/font.h"
#include "game/game_entry.h"
#include "rules/items.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr uint32_t kHelpFillersItemSheets = 0x08F05DAC;
constexpr int kDescription = 1;          // 4 characters of 8 pixels
constexpr int kNoCharacterHelp = 0x6A0;  // the character's help when the unit has none of its own

struct Rect {
  int x, y, width, height;
  bool operator==(const Rect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "}";
}

// The help boxes with the game's fillers and layouts installed.
class HelpFillersTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InstallFastRoutines();
    InstallGameHooks();
    PutTestFont(rom);
    PlaceMessageTable(rom, {{kDescription, "ABCD"}, {kNoCharacterHelp, "NONE"}});
    PutHelpBoxGraphics(rom);
    ExtendRomPastTables(rom);
  }

  // Installs the ROM with what the test placed, and the interface on it.
  void Boot() {
    rom.Install();
    sounds.Boot();
    InitKeyState(gKeyState);
    InitDefaultFont();
    LoadHelpBoxGfx(nullptr, -1);
  }

  // Writes the sheet of one item at its place in the table, where sheets stand 36 bytes apart:
  // item 10 goes 360 bytes in. Fields other than the text and the attributes stay zero.
  void PutItem(int kind, uint32_t attributes) {
    ItemSheet sheet{};
    sheet.descriptionTextId = kDescription;
    sheet.attributes = attributes;
    rom.PutRecord(kHelpFillersItemSheets + 36 * kind, sheet);
  }

  // Feeds the keys before the frame runs, so that this same frame reads them; called without an
  // argument it releases whatever was held.
  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    RunFrame();
  }

  // Reads the size and place the box is heading for, which are set when it pops up, so no frame
  // has to run before the check.
  static Rect Target(const HelpBoxProc* box) {
    return {box->targetX, box->targetY, box->targetWidth, box->targetHeight};
  }

  // Has to stand before the sound probe: members are initialised in the order they are declared,
  // and the probe is built from the ROM.
  RomBuilder rom;
  InterfaceSoundProbe sounds{rom};
};

TEST_F(HelpFillersTest, TheSaveSlotBoxIsSizedForItsLocationAndLevel) {
  Boot();
  PopUpItemHelpBox(100, 20, kHelpItemSaveSlot);
  // The left edge works out to 100 - 24 - 16 + 8 = 68.
  EXPECT_EQ(Target(FindHelpBox()), (Rect{100 - 144 / 6 - 16 + 8, 44, 128, 16}));
  EXPECT_EQ(FindHelpBox()->item, kHelpItemSaveSlot);
}

TEST_F(HelpFillersTest, AnItemsAttributesChooseItsLayout) {
  struct Case {
    const char* name;
    uint32_t attributes;
    int kind;
    int width, height;  // of the description's box
  };
  // Attribute 0x401 contains the weapon bit 0x001 as well as 0x400, and the latter wins: the item
  // gets the plain box. A plain box fits its text, so "ABCD" at 8 pixels a character gives a width
  // of 32.
  const Case cases[] = {
      {"weapon", 0x001, kHelpKindWeapon, 144, 48},
      {"staff", 0x004, kHelpKindStaff, 96, 32},
      {"weapon with plain help", 0x401, kHelpKindPlain, 32, 16},
      {"neither", 0x002, kHelpKindPlain, 32, 16},
  };
  for (int k = 0; k < static_cast<int>(std::size(cases)); ++k) PutItem(10 + k, cases[k].attributes);
  Boot();
  for (int k = 0; k < static_cast<int>(std::size(cases)); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    // The uses in the high byte leave the kind alone.
    const int item = 0x0300 + 10 + k;
    // For the first case the item is 0x030A: the low byte picks sheet 10, which the loop above
    // filled.
    EXPECT_EQ(HelpBoxItemKind(item), c.kind);
    PopUpItemHelpBox(100, 20, item);
    const HelpBoxProc* box = FindHelpBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->item, item);
    EXPECT_EQ(box->textId, kDescription);
    EXPECT_EQ(box->targetWidth, c.width);
    EXPECT_EQ(box->targetHeight, c.height);
    RemoveHelpBox();
  }
}

TEST_F(HelpFillersTest, TheStatusFieldExplainsTheUnitsStatus) {
  Boot();
  // Units read with no status (kind 0) as long as the unit records are empty.
  HelpBoxProc box{};
  // Starts from another text, so the check shows that the filler replaced it.
  box.textId = kDescription;
  HelpItemUnitStatus(&box);
  EXPECT_EQ(box.textId, 0x534);
}

TEST_F(HelpFillersTest, TheBrowserStaysOnTheCharactersHelpWhileTheUnitHasNoItems) {
  Boot();
  // The status screen shows no unit yet, so it has no items.
  HelpItem items[4] = {};
  // The third link leads left and the fourth right, giving two separate pairs on rows y 20 and y
  // 60. Only the first entry takes its text from a filler; the others carry the description
  // directly.
  items[0] = {nullptr, nullptr, nullptr, &items[1], 20, 20, 0, nullptr, HelpItemCharacterText};
  items[1] = {nullptr, nullptr, &items[0], nullptr, 120, 20, kDescription, nullptr, nullptr};
  items[2] = {nullptr, nullptr, nullptr, &items[3], 20, 60, kDescription, nullptr, nullptr};
  items[3] = {nullptr, nullptr, &items[2], nullptr, 120, 60, kDescription, nullptr, nullptr};
  struct Case {
    const char* name;
    const HelpItem* from;
    const HelpItem* afterRight;
  };
  // Both starting entries have a right neighbour, so the first case stays because of the missing
  // items and not for want of a link.
  const Case cases[] = {
      {"the character's help", &items[0], &items[0]},
      {"any other help", &items[2], &items[3]},
  };
  constexpr static ProcCommand kParent[] = {ProcCmdHalt(), ProcCmdEnd()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Proc* parent = ProcSpawn(kParent, 3);
    Proc* browser = StartHelpItemBrowser(c.from, parent);
    // A frame without keys shows the starting entry, and makes the Right that follows a new press
    // in both cases.
    Frame();
    EXPECT_EQ(LastHelpItemShown(), c.from);
    Frame(kKeyRight);
    Frame();
    EXPECT_EQ(LastHelpItemShown(), c.afterRight);
    ProcTerminate(browser);
    ProcTerminate(parent);
    RemoveHelpBox();
  }
}

}  // namespace
