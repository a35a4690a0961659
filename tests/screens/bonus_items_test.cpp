// The bonus items screen: which records are listed and marked seen, the
// claimed set per saved game, the recipients, gold at its cap, and the
// claim saved into the slot at once.
#include "screens/bonus_items.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_player.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "port/core/io_registers.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"
#include "tests/harness/ui/list_figures.h"

namespace {

constexpr ProcCommand kBonusItemsTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};
constexpr int kBonusItemsSword = 3;
constexpr int kBonusItemsLance = 7;
constexpr int kBonusItemsSwordName = 0xA00;
constexpr uint32_t kBonusItemsSpriteTable = 0x08E00000;
constexpr int kBonusItemsLordNames = 0xA10;
constexpr int kBonusItemsTallClass = 2;                 // drawn by a 16 x 32 figure
constexpr const char* kBonusItemsLordName = "WolfgaW";  // 56 pixels, the count after it

BonusEntryBytes BonusItemsEntry(int status, int kind, int item, const char* label = "GIFT") {
  BonusEntryBytes entry{};
  entry[0] = static_cast<uint8_t>(status);
  entry[1] = static_cast<uint8_t>(kind);
  entry[2] = static_cast<uint8_t>(item);
  std::memcpy(&entry[3], label, std::min<size_t>(std::strlen(label), 17));
  return entry;
}

class BonusItemsTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    for (int character = 1; character <= 20; ++character)
      rom.PutCharacter(character, Character(character, 1));
    ClassSheet lords = Class(1);
    if (wideFigures_) {
      // The lords' class drawn by a figure twice as wide as its place, the
      // lords named as wide as the recipient window's line allows.
      lords.mapSprite = list_figures::kWideSprite;
      ClassSheet tall = Class(kBonusItemsTallClass);
      tall.mapSprite = list_figures::kTallSprite;
      rom.PutClass(kBonusItemsTallClass, tall);
      for (int character : {1, 15}) {
        CharacterSheet sheet = Character(character, 1);
        sheet.nameTextId = static_cast<uint16_t>(kBonusItemsLordNames + character);
        rom.PutCharacter(character, sheet);
        rom.SetText(sheet.nameTextId, kBonusItemsLordName);
      }
    }
    rom.PutClass(1, lords);
    for (int kind = 1; kind < 200; ++kind) rom.PutItem(kind, Item(kind, 0, 0, 30, 10));
    AddSilentSongs(rom.Builder(), {90, 102, 106, 107, 185});
    PutHelpBoxGraphics(rom.Builder());
    // The menu pointer's hand, the units' map sprites and their colours.
    map_interface_rom::PutMapInterfaceSheet(rom.Builder());
    map_interface_rom::PutArmyColors(rom.Builder());
    map_sprite_rom::PutFullTable(rom.Builder(), kBonusItemsSpriteTable);
    if (readable_) {
      ItemSheet sword = Item(kBonusItemsSword, 0, 0, 30, 10);
      sword.nameTextId = kBonusItemsSwordName;
      rom.PutItem(kBonusItemsSword, sword);
      rom.SetText(kBonusItemsSwordName, swordName_);
      rom.SetText(746, "Convoy");
      rom.SetText(2149, " given");
      PutReadableFont(rom.Builder());
      PutReadableWindowSkins(rom.Builder());
    } else {
      PutTestFont(rom.Builder());
      PutTestFontColours(rom.Builder());
    }
    const uint16_t metatile[1] = {0};
    for (int chapter = 0; chapter <= 5; ++chapter) rom.AddPlainChapter(chapter, 1, 1, metatile);
    rom.Install();
    BuildMapSpriteTable(reinterpret_cast<const uint8_t*>(uintptr_t{kBonusItemsSpriteTable}));
    LoadChapterTable();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
  }

  // The saved game of slot 0 (two lords and a third unit) loaded, with
  // the bonus records given.
  static void LoadSlotWithBonuses(const std::vector<std::pair<int, BonusEntryBytes>>& bonuses,
                                  uint32_t gold = 0) {
    SaveImageBuilder image;
    image.Slot({.slot = 0, .chapter = 3, .gold = gold, .characters = {1, 4, 15}});
    image.Slot({.slot = 1, .chapter = 5, .characters = {1}});
    for (const auto& [index, entry] : bonuses) image.Bonus(index, entry);
    LoadGame(0);
  }

  static void SetKindOneBit(bool on) {
    uint8_t* bytes = reinterpret_cast<uint8_t*>(&gPlayState);
    bytes[0x2B] = static_cast<uint8_t>(on ? bytes[0x2B] | 1 : bytes[0x2B] & ~1);
  }

  static uint8_t SavedStatus(int record) {
    uint8_t block[kBonusRecordBytes + 2] = {};
    EXPECT_TRUE(VerifySaveAuxRecord(block));
    return block[record * kBonusRecordSize];
  }

  void Open() {
    StartBonusClaim(ProcSpawn(kBonusItemsTestParent, ProcTree(3)));
    driver.WatchSounds({90, 102, 106, 107, 185});
    driver.WatchScript(kBonusClaimScript, "bonus");
    driver.Start();
    driver.Play(KeyScript().Idle(30));
  }

  static BonusClaimState* Screen() { return FirstProcState<BonusClaimState>(kBonusClaimScript); }

  // The readable font, window skins and the sword's name, so that the
  // picture reads back; else every glyph is one dot.
  bool readable_ = false;
  bool wideFigures_ = false;
  std::string swordName_ = "Sword";
  RulesRom rom;
  ScreenDriver driver;
};

class BonusItemsTextTest : public BonusItemsTest {
 protected:
  BonusItemsTextTest() { readable_ = true; }

  // The lines of the list area and the windows over it, as the picture
  // shows them.
  static std::vector<std::string> ListAreaText() {
    std::vector<std::string> lines;
    for (const PictureTextLine& line : ReadShownText()) {
      if (line.y >= 40 && line.y < 136) lines.push_back(std::to_string(line.y) + ": " + line.text);
    }
    return lines;
  }
};

TEST_F(BonusItemsTest, ListsItemAndGoldKindsAndMarksTheNewSeen) {
  struct Case {
    const char* name;
    bool kindOneBit;
    std::vector<int> listed;
    uint8_t kindOneStatus;  // record 1 after the load
  };
  const Case cases[] = {
      {"kind 1 hidden without the bit", false, {0, 2, 5}, 0x81},
      {"kind 1 listed with the bit", true, {0, 1, 2, 5}, 0x82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadSlotWithBonuses({{0, BonusItemsEntry(1, 0, kBonusItemsSword)},
                         {1, BonusItemsEntry(0x81, 1, kBonusItemsLance)},  // other status bits kept
                         {2, BonusItemsEntry(2, 2, 159)},
                         {3, BonusItemsEntry(1, 3, 0)},
                         {4, BonusItemsEntry(1, 9, 0)},
                         {5, BonusItemsEntry(2, 0, kBonusItemsLance)},
                         {6, BonusItemsEntry(0, 0, kBonusItemsSword)}});
    SetKindOneBit(c.kindOneBit);
    EXPECT_TRUE(LoadBonusList());
    std::vector<int> listed;
    for (uint32_t i = 0; i < gBonusListLength; ++i) listed.push_back(gBonusList[i].record);
    EXPECT_EQ(listed, c.listed);
    EXPECT_EQ(SavedStatus(0), 2) << "a new item record is seen after the load";
    EXPECT_EQ(SavedStatus(1), c.kindOneStatus);
    EXPECT_EQ(SavedStatus(3), 2) << "a song record is not listed but seen";
    EXPECT_EQ(SavedStatus(4), 1) << "a record of a kind past the songs is skipped";
    EXPECT_EQ(BonusRowColor(0), 4) << "new as read";
    EXPECT_EQ(BonusRowColor(static_cast<int>(listed.size()) - 1), 0) << "seen";
  }
}

TEST_F(BonusItemsTest, DamagedBlockListsNothing) {
  LoadSlotWithBonuses({{0, BonusItemsEntry(1, 0, kBonusItemsSword)}});
  const uint8_t junk = 0x33;
  WriteSaveRam(&junk, SaveRamAddress(kBonusRecordsOffset + 5), 1);
  EXPECT_FALSE(LoadBonusList());
  EXPECT_EQ(gBonusListLength, 0u);
  Open();
  driver.Play(KeyScript().Tap(kKeyA, 2).Tap(kKeyB, 40));
  EXPECT_EQ(ProcFindByScript(kBonusClaimScript), nullptr) << "B still leaves";
  EXPECT_EQ(driver.Values(ScreenEvent::kSound), std::vector<int>{107});
}

TEST_F(BonusItemsTest, ListScrollsAtItsEdgeRows) {
  std::vector<std::pair<int, BonusEntryBytes>> bonuses;
  for (int k = 0; k < 8; ++k) bonuses.push_back({k, BonusItemsEntry(2, 0, kBonusItemsSword)});
  LoadSlotWithBonuses(bonuses);
  Open();
  ASSERT_EQ(gBonusListLength, 8u);
  struct Case {
    const char* name;
    int row;
    uint16_t scroll;
    uint16_t key;
    int to;
    int scrollStep;
  };
  const Case cases[] = {
      {"down inside the view", 1, 0, kKeyDown, 2, 0},
      {"down onto the fifth visible row scrolls", 3, 0, kKeyDown, 4, 1},
      {"down onto the last row does not scroll", 6, 32, kKeyDown, 7, 0},
      {"up onto the top visible row scrolls back", 4, 48, kKeyUp, 3, -1},
      {"up onto row 0 does not scroll", 1, 0, kKeyUp, 0, 0},
      {"down past the last row stays", 7, 48, kKeyDown, 7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen()->row = static_cast<uint8_t>(c.row);
    Screen()->scroll = c.scroll;
    Screen()->scrollStep = 0;
    driver.Frame(c.key);
    EXPECT_EQ(Screen()->row, c.to);
    EXPECT_EQ(Screen()->scrollStep, c.scrollStep);
    driver.Play(KeyScript().Idle(6));
    EXPECT_EQ(Screen()->scrollStep, 0);
    EXPECT_EQ(Screen()->scroll, c.scroll + 16 * c.scrollStep) << "one row, then still";
  }
}

TEST_F(BonusItemsTest, LabelIsReadForAtMostSeventeenBytes) {
  BonusEntryBytes entry{};
  std::memset(&entry[3], 'A', 17);
  char label[kBonusLabelBytes + 1];
  CopyBonusLabel(entry.data(), label);
  EXPECT_EQ(std::string(label), std::string(17, 'A'));
}

TEST_F(BonusItemsTest, RecipientsAreTheLordsThenTheConvoy) {
  LoadSlotWithBonuses({});
  struct Case {
    const char* name;
    std::vector<int> characters;  // from unit 1
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"both lords", {4, 15, 1}, {2, 3, 0}},
      {"no lord", {4, 5}, {0}},
      {"a third lord is left out", {1, 15, 1}, {1, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WipeAllUnitRecords();
    int id = 1;
    for (int character : c.characters) {
      MapUnit* unit = PlainUnit(id++);
      unit->character = CharacterSheetOf(character);
    }
    MapUnit* dead = PlainUnit(10);  // dead lords do not count
    dead->state = kUnitDead;
    BonusClaimState screen{};
    BuildRecipientList(&screen);
    std::vector<int> ids;
    for (int i = 0; i < gBonusRecipientCount; ++i) ids.push_back(gBonusRecipients[i].unitId);
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(screen.rowsInPicker, c.ids.size());
  }
}

TEST_F(BonusItemsTest, GoldBonusesAddUpToTheCap) {
  struct Case {
    int item;
    uint32_t before;
    uint32_t after;
  };
  for (const Case& c : {Case{159, 998000, 999999}, Case{160, 1000, 6000}, Case{kBonusItemsSword, 50, 50}}) {
    SCOPED_TRACE(c.item);
    LoadSlotWithBonuses({{0, BonusItemsEntry(2, 2, c.item)}}, c.before);
    ASSERT_TRUE(LoadBonusList());
    BonusClaimState screen{};
    ClaimBonusWithoutRecipient(&screen);
    EXPECT_EQ(gPlayState.gold, c.after);
    EXPECT_EQ(GetSaveExtraWord(), 1u);
    EXPECT_EQ(BonusRowColor(0), 1) << "claimed rows are grey";
  }
}

TEST_F(BonusItemsTest, FullRecipientTakesNothing) {
  LoadSlotWithBonuses({{0, BonusItemsEntry(2, 0, kBonusItemsSword)}});
  ASSERT_TRUE(LoadBonusList());
  MapUnit* lord = FindUnitByCharacter(1);
  ASSERT_NE(lord, nullptr);
  for (int i = 0; i < kUnitItemSlots; ++i) lord->items[i] = static_cast<uint16_t>(kBonusItemsLance | 5 << 8);
  ClearConvoy();
  for (int i = 0; i < kConvoySize; ++i) AddToConvoy(static_cast<uint16_t>(kBonusItemsLance | 1 << 8));
  BonusClaimState screen{};
  BuildRecipientList(&screen);
  for (int recipient : {0, 2}) {
    SCOPED_TRACE(recipient);
    screen.recipient = static_cast<uint8_t>(recipient);
    EXPECT_FALSE(GiveBonusToRecipient(&screen));
  }
  EXPECT_EQ(GetSaveExtraWord(), 0u);
  EXPECT_EQ(gBonusList[0].claimable, 1);
  EXPECT_EQ(UnitItemAt(lord, 4), kBonusItemsLance | 5 << 8);

  // Through the screen: A on the full lord shows text 2163 and the list
  // stays as it was.
  Open();
  driver.Play(KeyScript().Tap(kKeyA, 4).Tap(kKeyA, 10));
  ASSERT_NE(FindHelpBox(), nullptr);
  EXPECT_EQ(FindHelpBox()->textId, 2163);
  EXPECT_EQ(GetSaveExtraWord(), 0u);
}

// The screen loads what it shows: the header's title stands on the plate,
// the pointer's hand is the map interface's (not what the file menu left at
// its tile), and a full recipient's map sprite is grey.
TEST_F(BonusItemsTest, TheHeaderTheHandAndAFullRecipientShowTheirPictures) {
  LoadSlotWithBonuses({{0, BonusItemsEntry(2, 0, kBonusItemsSword)}});
  MapUnit* lord = FindUnitByCharacter(1);
  ASSERT_NE(lord, nullptr);
  for (int i = 0; i < kUnitItemSlots; ++i) lord->items[i] = static_cast<uint16_t>(kBonusItemsLance | 5 << 8);
  uint8_t* handTile = ConsoleAddress<uint8_t>(kObjVramBase);
  std::memset(handTile, 0x77, 32);  // what the file menu left there
  std::memset(gPaletteBuffer + 16 * (16 + 12), 0, 4 * 32);
  Open();

  std::vector<uint8_t> sheet(0x4000);
  Decompress(ConsoleAddress<const void>(ConsoleAddress<const uint32_t>(kMapUiSheetsAddress)[0]),
             sheet.data());
  EXPECT_EQ(std::vector<uint8_t>(handTile, handTile + 32),
            std::vector<uint8_t>(sheet.begin(), sheet.begin() + 32));
  EXPECT_EQ(gPaletteBuffer[16 * (16 + 12) + 1], map_interface_rom::kPlayerUnitColor);
  EXPECT_EQ(gPaletteBuffer[16 * (16 + 15) + 1], map_interface_rom::kActedUnitColor);

  // The plate (sprite tile 704) at (24, 8) in the plate's colours (8), the
  // title (sprite tile 832) 8 lower in the title's (9).
  std::vector<std::vector<int>> header;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int n = 0; n < 128; ++n) {
    const int tile = oam[4 * n + 2] & 0x3FF;
    if (tile == 704 || tile == 832)
      header.push_back({oam[4 * n + 1] & 0x1FF, oam[4 * n] & 0xFF, tile, oam[4 * n + 2] >> 12});
  }
  std::sort(header.begin(), header.end());
  EXPECT_EQ(header, (std::vector<std::vector<int>>{{24, 8, 704, 8}, {24, 16, 832, 9}}));
  // Both show the title picture's first 160 pixels, as a file menu's panel.
  PictureSources sources;
  ComposePictureSources(&sources);
  for (int bank : {8, 9}) {
    int left = 240, right = 0;
    for (const PictureSprite& sprite : sources.sprites) {
      if (!sprite.drawn || sprite.bank != bank || sprite.y >= 48) continue;
      left = std::min(left, sprite.x);
      right = std::max(right, sprite.x + sprite.width);
    }
    EXPECT_EQ(left, 24) << "sprite bank " << bank;
    EXPECT_EQ(right, 24 + 160) << "sprite bank " << bank;
  }

  // The recipients: the full lord grey (palette 15), the other in its army's.
  // The list's row stays marked by a menu cursor sprite (12 left of the
  // row's place and 2 lower), and B takes it away.
  const auto rowMarks = [] {
    int marks = 0;
    for (const SpriteLayerNode* node = gSpriteLayers.heads[3].next; node && node->list; node = node->next)
      marks += node->x == 40 - 12 && node->y == 56 + 2;
    return marks;
  };
  EXPECT_EQ(rowMarks(), 0);
  driver.Play(KeyScript().Tap(kKeyA, 4));
  EXPECT_EQ(rowMarks(), 1);
  // Map sprites read their tiles from sprite tile 128 on.
  std::vector<int> palettes;
  for (const SpriteLayerNode* node = gSpriteLayers.heads[4].next; node && node->list; node = node->next) {
    const int tile = node->tileBase & 0x3FF;
    if (tile >= kMapSpriteVramTile && tile < kMapSpriteVramTile + 256)
      palettes.push_back(node->y << 8 | node->tileBase >> 12);
  }
  std::sort(palettes.begin(), palettes.end());
  ASSERT_EQ(palettes.size(), 2u);
  EXPECT_EQ(palettes[0] & 0xFF, 15) << "the full lord";
  EXPECT_EQ(palettes[1] & 0xFF, 12) << "the other lord";
  driver.Play(KeyScript().Tap(kKeyB, 4));
  EXPECT_EQ(rowMarks(), 0);
}

TEST_F(BonusItemsTest, ClaimGoesToTheChosenRecipientAndIsSavedAtOnce) {
  LoadSlotWithBonuses({{0, BonusItemsEntry(2, 0, kBonusItemsSword)}, {1, BonusItemsEntry(2, 2, 160)}}, 100);
  Open();
  ASSERT_EQ(gBonusListLength, 2u);
  // The sword to the second row (the other lord), then the gold.
  driver.Play(KeyScript().Tap(kKeyA, 4).Tap(kKeyDown, 2).Tap(kKeyA, 40).Tap(kKeyA, 4));
  driver.Play(KeyScript().Tap(kKeyDown, 2).Tap(kKeyA, 40).Tap(kKeyA, 4));
  MapUnit* second = FindUnitByCharacter(15);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(UnitItemCount(second), 1);
  EXPECT_EQ(UnitItemAt(second, 0) & 0xFF, kBonusItemsSword);
  EXPECT_EQ(gPlayState.gold, 5100u);
  EXPECT_EQ(GetSaveExtraWord(), 3u);
  const std::vector<int> sounds = driver.Values(ScreenEvent::kSound);
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), 90), sounds.end());
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), 185), sounds.end());

  // The slot holds both claims without any other save.
  PlayState saved{};
  ASSERT_TRUE(ReadSavedPlayState(0, &saved));
  EXPECT_EQ(saved.gold, 5100u);
  uint32_t word = 0;
  ReadSaveRam(GetSaveBlockAddress(0) + kSlotBonusWordOffset, &word, 4);
  EXPECT_EQ(word, 3u);

  // A claimed record is grey here and A on it shows text 2162; slot 1's
  // game may still claim it.
  driver.Play(KeyScript().Tap(kKeyA, 10));
  ASSERT_NE(FindHelpBox(), nullptr);
  EXPECT_EQ(FindHelpBox()->textId, 2162);
  LoadGame(1);
  ASSERT_TRUE(LoadBonusList());
  EXPECT_EQ(gBonusList[0].claimable, 1);
  EXPECT_EQ(gBonusList[1].claimable, 1);
}

}  // namespace

namespace {

// The rows lie over the list window's inside and read whole; the recipient
// window reads whole over them, the rows around it staying in view (the
// player sees what he gives), and the claim notice takes the list area's
// place for its moment.
TEST_F(BonusItemsTextTest, TheRowsShowInTheirFrameAndThePopupsInTheirPlace) {
  std::vector<std::pair<int, BonusEntryBytes>> bonuses;
  for (int k = 0; k < 5; ++k) bonuses.push_back({k, BonusItemsEntry(2, 0, kBonusItemsSword, "FOR A LORD")});
  LoadSlotWithBonuses(bonuses);
  WipeAllUnitRecords();  // no lord: the convoy alone receives
  Open();
  struct Step {
    const char* name;
    uint16_t key;
    int idle;      // frames before the key
    int afterKey;  // frames after it; 0: no key
    std::vector<std::string> shown;
  };
  const std::vector<std::string> list = {"56: Sword  30 FOR A LORD", "72: Sword  30 FOR A LORD",
                                         "88: Sword  30 FOR A LORD", "104: Sword  30 FOR A LORD",
                                         "120: Sword  30 FOR A LORD"};
  // The window covers x 88-199, y 40-71: the first row's figures and label
  // lie under it, its name beside it.
  const std::vector<std::string> recipients = {"48: Convoy  0",
                                               "56: Sword",
                                               "72: Sword  30 FOR A LORD",
                                               "88: Sword  30 FOR A LORD",
                                               "104: Sword  30 FOR A LORD",
                                               "120: Sword  30 FOR A LORD"};
  const Step steps[] = {
      {"the list", 0, 0, 0, list},
      {"the recipients", kKeyA, 0, 4, recipients},
      {"B puts the list back", kKeyB, 0, 4, list},
      {"the recipients again", kKeyA, 0, 4, recipients},
      {"the notice", kKeyA, 0, 10, {"84: Sword given"}},
      {"the list again", kKeyA, 30, 10, list},
  };
  for (const Step& step : steps) {
    if (step.afterKey) driver.Play(KeyScript().Idle(step.idle).Tap(step.key, step.afterKey));
    EXPECT_EQ(ListAreaText(), step.shown) << step.name;
  }
}

// Lords' figures larger than their places, their names as wide as their
// room: the first lord's 32 x 32, the second's 16 x 32, under the first's.
// Each figure stands whole in its 16 x 16 cell of the recipient window (x
// 96, a row each from y 48), on neither the other's figure, the window's
// frame nor a name, and each name reads whole beside it. The names are read
// right of the cells: the fixture's figures are solid blocks, the grey one
// in the grey name's own colour, which the reading would join to the first
// letter it touches.
class BonusItemsWideFigureTest : public BonusItemsTextTest {
 protected:
  BonusItemsWideFigureTest() { wideFigures_ = true; }
};

TEST_F(BonusItemsWideFigureTest, TheRecipientsFiguresStandInTheirCellsClearOfTheirNames) {
  LoadSlotWithBonuses({{0, BonusItemsEntry(2, 0, kBonusItemsSword)}});
  MapUnit* lord = FindUnitByCharacter(1);
  ASSERT_NE(lord, nullptr);
  // The first lord full: its figure in the grey colours.
  for (int i = 0; i < kUnitItemSlots; ++i) lord->items[i] = static_cast<uint16_t>(kBonusItemsLance | 5 << 8);
  MapUnit* second = FindUnitByCharacter(15);
  ASSERT_NE(second, nullptr);
  second->unitClass = ClassSheetOf(kBonusItemsTallClass);
  Open();
  driver.Play(KeyScript().Tap(kKeyA, 4));
  constexpr int kNameX = 112;
  std::vector<uint32_t> picture = RenderShownPicture();
  for (int p = 0; p < kScreenWidth * kScreenHeight; ++p)
    if (p % kScreenWidth < kNameX) picture[static_cast<size_t>(p)] = 0;
  ASSERT_FALSE(IsPictureInk(0));
  std::vector<std::string> shown;
  for (const PictureTextLine& line : ReadPictureText(picture.data(), kScreenWidth, kScreenHeight))
    shown.push_back(std::to_string(line.y) + ": " + line.text);
  for (const char* row : {"48: ", "64: "}) {
    const std::string line = std::string(row) + kBonusItemsLordName;
    EXPECT_TRUE(
        std::any_of(shown.begin(), shown.end(), [&](const std::string& s) { return s.rfind(line, 0) == 0; }))
        << line << " in " << ::testing::PrintToString(shown);
  }
  EXPECT_EQ(list_figures::FiguresOverInk(0), "");
  int figures = 0;
  EXPECT_EQ(list_figures::FiguresOutOfTheirCells(96, kScreenWidth, 48, &figures), "");
  EXPECT_EQ(figures, 2);
}

// A name wider than its line and a label as long as its record allows
// (a translation's): the name ends on a whole letter within its line, up to
// the uses' first place (56 pixels), the label clear of the scroll bar at
// x 200 (60 pixels from x 136), where it ran under the bar's sprites.
class BonusItemsWideTextTest : public BonusItemsTextTest {
 protected:
  BonusItemsWideTextTest() { swordName_ = "SwordWWWWWWWWW"; }
  static std::string Within(std::string text, int room) {
    while (ReadableTextWidth(text) > room) text.pop_back();
    return text;
  }
};

TEST_F(BonusItemsWideTextTest, ANameAndALabelEndClearOfTheUsesAndTheScrollBar) {
  const std::string label(kBonusLabelBytes, 'W');
  std::vector<std::pair<int, BonusEntryBytes>> bonuses;
  for (int k = 0; k < 6; ++k) bonuses.push_back({k, BonusItemsEntry(2, 0, kBonusItemsSword, label.c_str())});
  LoadSlotWithBonuses(bonuses);
  WipeAllUnitRecords();
  Open();
  const std::string row = ReadableTextInField(swordName_, 56) + "30" + Within(label, 60);
  const std::vector<std::string> shown = ListAreaText();
  ASSERT_FALSE(shown.empty());
  std::string first = shown[0].substr(shown[0].find(": ") + 2);
  first.erase(std::remove(first.begin(), first.end(), ' '), first.end());
  EXPECT_EQ(first, row) << shown[0];
}

}  // namespace
