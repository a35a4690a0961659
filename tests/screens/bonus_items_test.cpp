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
#include "engine/display/screen_effects.h"
#include "engine/sound/music_player.h"
#include "engine/ui/common.h"
#include "engine/ui/help_box.h"
#include "port/core/io_registers.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "rules/unit_inventory.h"
#include "rules/unit_table.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr ProcCommand kBonusItemsTestParent[] = {ProcCmdName("PARENT"), ProcCmdHalt(), ProcCmdEnd()};
constexpr int kBonusItemsSword = 3;
constexpr int kBonusItemsLance = 7;
constexpr int kBonusItemsSwordName = 0xA00;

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
    rom.PutClass(1, Class(1));
    for (int kind = 1; kind < 200; ++kind) rom.PutItem(kind, Item(kind, 0, 0, 30, 10));
    AddSilentSongs(rom.Builder(), {90, 102, 106, 107, 185});
    PutHelpBoxGraphics(rom.Builder());
    if (readable_) {
      ItemSheet sword = Item(kBonusItemsSword, 0, 0, 30, 10);
      sword.nameTextId = kBonusItemsSwordName;
      rom.PutItem(kBonusItemsSword, sword);
      rom.SetText(kBonusItemsSwordName, "Sword");
      rom.SetText(746, "Convoy");
      rom.SetText(2149, " given");
      PutReadableFont(rom.Builder());
      PutReadableWindowSkins(rom.Builder());
    } else {
      PutTestFont(rom.Builder());
    }
    const uint16_t metatile[1] = {0};
    for (int chapter = 0; chapter <= 5; ++chapter) rom.AddPlainChapter(chapter, 1, 1, metatile);
    rom.Install();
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
// window and the claim notice each take the list area's place and read
// whole, the rows giving way to them.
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
  const Step steps[] = {
      {"the list", 0, 0, 0, list},
      {"the recipients", kKeyA, 0, 4, {"48: Convoy  0"}},
      {"B puts the list back", kKeyB, 0, 4, list},
      {"the recipients again", kKeyA, 0, 4, {"48: Convoy  0"}},
      {"the notice", kKeyA, 0, 10, {"76: Sword given"}},
      {"the list again", kKeyA, 30, 10, list},
  };
  for (const Step& step : steps) {
    if (step.afterKey) driver.Play(KeyScript().Idle(step.idle).Tap(step.key, step.afterKey));
    EXPECT_EQ(ListAreaText(), step.shown) << step.name;
  }
}

}  // namespace
