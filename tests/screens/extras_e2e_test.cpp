// The extras of the title's file menu end to end, headless, by injected
// keys, on one save image: slot 0 holds a game with permanent flag 138 and
// three lords, the header marks the game completed and three characters
// seen with two support conversations viewed, three songs are heard and
// the bonus block holds an item, a gold bonus and a song. The file menu
// opens its extras; the sound room plays a heard song and refuses an
// unheard one; the support viewer shows its list, one character's partners
// and the next page; bonus items, on slot 0, gives the item to a lord,
// takes the gold and refuses the gold again. The log holds what the picture
// reads as it settles (and the bonus rows' map, which the list's frame
// covers), the sounds, the screens' labels and the save writes; it equals
// the pinned log in golden/.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "data/sound_room_songs.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/screen_effects.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "events/event_interpreter.h"
#include "events/event_quotes.h"
#include "rules/chapter_data.h"
#include "rules/save/game_slots.h"
#include "rules/save/save_memory.h"
#include "screens/bonus_items.h"
#include "screens/extras_menu.h"
#include "screens/save_menu.h"
#include "screens/save_menu_drawing.h"
#include "screens/sound_room.h"
#include "screens/support_viewer.h"
#include "tests/harness/event_script.h"
#include "tests/harness/golden.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/save_image_builder.h"
#include "tests/harness/screen_driver.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kExtrasE2eFrameLimit = 900;
constexpr int kExtrasE2eClass = 1;
constexpr int kExtrasE2eBlade = 3;
constexpr int kExtrasE2eGold = 159;
constexpr int kExtrasE2eNames = 0xB00;  // character c's name is this text plus c; items from +0x40
constexpr int kExtrasE2eSounds[] = {9, 67, 91, 101, 102, 103, 106, 107, 108, 112, 113, 200};

BonusEntryBytes ExtrasE2eBonus(int status, int kind, int item, const char* label) {
  BonusEntryBytes entry{};
  entry[0] = static_cast<uint8_t>(status);
  entry[1] = static_cast<uint8_t>(kind);
  entry[2] = static_cast<uint8_t>(item);
  std::memcpy(&entry[3], label, std::strlen(label));
  return entry;
}

class ExtrasEndToEndTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    static const char* const kNames[] = {"Ash", "Bram", "Cole", "Dara"};
    const uint8_t partners[4][3] = {{2, 3, 4}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    for (int c = 1; c <= 4; ++c) {
      CharacterSheet sheet = Character(c, kExtrasE2eClass);
      sheet.nameTextId = static_cast<uint16_t>(kExtrasE2eNames + c);
      sheet.affinity = static_cast<uint8_t>(c);
      CharacterSupports supports{};
      for (int j = 0; j < 3 && partners[c - 1][j]; ++j) {
        supports.partners[j] = partners[c - 1][j];
        supports.partnerCount = static_cast<uint8_t>(j + 1);
      }
      sheet.supportList = rom.AddSupportList(supports);
      rom.PutCharacter(c, sheet);
      rom.SetText(sheet.nameTextId, kNames[c - 1]);
    }
    rom.PutClass(kExtrasE2eClass, Class(kExtrasE2eClass));
    rom.PutItem(0, ItemSheet{});
    for (int kind = 1; kind < 200; ++kind) rom.PutItem(kind, Item(kind, 0, 0, 30, 10));
    ItemSheet blade = Item(kExtrasE2eBlade, kItemWeapon, 0, 40, 10);
    blade.nameTextId = kExtrasE2eNames + 0x40;
    rom.PutItem(kExtrasE2eBlade, blade);
    rom.SetText(blade.nameTextId, "Blade");
    ItemSheet gold = Item(kExtrasE2eGold, 0, 0, 0, 0);
    gold.nameTextId = kExtrasE2eNames + 0x41;
    rom.PutItem(kExtrasE2eGold, gold);
    rom.SetText(gold.nameTextId, "Purse");
    // The pairs of 1 with 2, 3 and 4, each with three conversations.
    std::vector<uint8_t> table;
    for (uint16_t b = 2; b <= 4; ++b) {
      const uint16_t halves[8] = {1,
                                  b,
                                  static_cast<uint16_t>(0x300 + b),
                                  static_cast<uint16_t>(0x310 + b),
                                  static_cast<uint16_t>(0x320 + b),
                                  0,
                                  0,
                                  0};
      table.insert(table.end(), reinterpret_cast<const uint8_t*>(halves),
                   reinterpret_cast<const uint8_t*>(halves) + sizeof halves);
    }
    table.insert(table.end(), {0xFF, 0xFF});
    rom.PutBytes(kSupportConversationTable, table);
    EventScript().Yield().End().PlaceAt(rom.Builder(), kFixedEventSupportViewerScript);
    // Words of our own for the texts these screens draw.
    const std::pair<int, const char*> texts[] = {
        {1420, "Done"},       {1424, "%"},           {1971, "Not heard"},   {1423, "Supports seen"},
        {746, "Convoy"},      {2149, " given"},      {2162, "Claimed"},     {2163, "No room"},
        {2164, "Not earned"}, {2165, "No progress"}, {2168, "Not cleared"}, {2166, "New song"},
        {2167, "New song"},
    };
    for (const auto& [id, text] : texts) rom.SetText(id, text);
    road_extras_rom::PutSupportViewerHeaderWords(rom);
    for (int k = 0; k < kSoundRoomSongCount; ++k)
      rom.SetText(static_cast<int>(kSoundRoomSongs[k].nameId), "Song " + std::to_string(k + 1));
    const uint16_t metatile[1] = {0};
    for (int chapter = 0; chapter <= 5; ++chapter) rom.AddPlainChapter(chapter, 1, 1, metatile);
    std::vector<int> songs(std::begin(kExtrasE2eSounds), std::end(kExtrasE2eSounds));
    for (int k = 0; k < 3; ++k) songs.push_back(kSoundRoomSongs[k].song);
    AddSilentSongs(rom.Builder(), songs);
    PutHelpBoxGraphics(rom.Builder());
    PutReadableMenuTexts(rom);
    PutReadableFont(rom.Builder());
    PutReadableWindowSkins(rom.Builder());
    PutReadableFileMenuLabels(rom.Builder());
    rom.Install();
    LoadChapterTable();
    SoundInit();
    ProcSystemInit();
    InitKeyState(gKeyState);
    WritePlayFrameCounter(1000);

    SaveImageBuilder image;
    image.Slot({.slot = 0, .chapter = 3, .gold = 500, .characters = {1, 2, 3}, .permanentFlags = {138}})
        .Header([](SaveHeader& header) { header.completionMarks |= 1; })
        .Bonus(0, ExtrasE2eBonus(1, kBonusKindItem, kExtrasE2eBlade, "FOR A LORD"))
        .Bonus(1, ExtrasE2eBonus(2, kBonusKindNoRecipient, kExtrasE2eGold, "GOLD"))
        .Bonus(2, ExtrasE2eBonus(2, kBonusKindSongA, 0, ""));
    for (int k = 0; k < 3; ++k) image.UnlockSong(kSoundRoomSongs[k].song);
    for (int c : {1, 2, 3}) SetCharacterSeenBit(c, nullptr);
    RecordSupportViewed(1, 2, 2);
    RecordSupportViewed(1, 3, 1);
  }

  static ExtrasMenuState* Extras() { return FindExtrasMenu(); }
  static bool Running(const ProcCommand* script) { return ProcFindByScript(script) != nullptr; }

  void WaitUntil(const std::function<bool()>& done, const char* what) {
    ASSERT_GE(driver_.RunUntil(done, kExtrasE2eFrameLimit), 0) << "still waiting: " << what << "\n"
                                                               << driver_.Text();
  }
  void Key(const char* note, uint16_t key, int after = 12) {
    driver_.Note(note);
    driver_.Play(KeyScript().Tap(key, after));
  }
  void Idle(int frames) { driver_.Play(KeyScript().Idle(frames)); }

  // The extras process reads keys in the state given, no screen of its own
  // running and no fade.
  static bool ExtrasTakeKeys(int state, int label) {
    const Proc* extras = ProcFindByScript(kExtrasMenuScript);
    return extras && extras->holdCount == 0 && Extras()->screenState == state &&
           ProcScriptLabel(extras) == label && Running(kSaveDrawScript) && !Running(kSoundRoomScript) &&
           !Running(kSupportListScript) && !Running(kBonusClaimScript) && !Running(kBonusSongNoticeScript) &&
           !IsBrightnessFadeInRunning() && !IsBrightnessFadeOutRunning() && !IsMusicVolumeFadeRunning();
  }
  static bool ListTakesKeys() { return ExtrasTakeKeys(10, 10); }

  RulesRom rom;
  ScreenDriver driver_;
};

TEST_F(ExtrasEndToEndTest, SoundRoomSupportViewerAndBonusItemsMatchThePinnedLog) {
  StartTitleSaveMenu(StartHeldGameCtrl());
  driver_.WatchSounds(std::initializer_list<int>{91, 101, 102, 103, 106, 107, 108, 112, 113, 200});
  driver_.WatchScript(kExtrasMenuScript, "extras");
  driver_.WatchScript(kSoundRoomScript, "room");
  driver_.WatchScript(kSupportListScript, "supports");
  driver_.WatchScript(kSupportPairScript, "pairs");
  driver_.WatchScript(kBonusClaimScript, "bonus");
  driver_.WatchText();
  driver_.Start();
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return FindTitleSaveMenu() && SaveMenuStateOf(FindTitleSaveMenu())->screenState == 2; },
                "the file menu"));
  Idle(40);
  Key("Up: the extras entry", kKeyUp);
  Key("A: the extras", kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(ListTakesKeys, "the extras list"));
  Idle(10);

  Key("Down: the sound room", kKeyDown);
  Key("A", kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(
      [] { return Running(kSoundRoomScript) && !IsBrightnessFadeInRunning() && !IsMusicSwitchRunning(); },
      "the sound room"));
  Idle(20);
  Key("Right: song 2", kKeyRight);
  Key("A: play it", kKeyA, 40);
  Key("Down: song 6, unheard", kKeyDown);
  Key("A: refused", kKeyA);
  Key("B: leave", kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(ListTakesKeys, "the extras list after the sound room"));
  Idle(10);

  Key("Down: the support viewer", kKeyDown);
  Key("A", kKeyA);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(
      [] { return Running(kSupportListScript) && !IsBrightnessFadeInRunning() && !IsMusicSwitchRunning(); },
      "the support viewer"));
  Idle(20);
  Key("Right: Bram", kKeyRight);
  Key("Left: Ash", kKeyLeft);
  Key("A: Ash's partners", kKeyA, 40);
  Key("Down: Cole", kKeyDown);
  Key("R: Bram's page", kKeyR, 40);
  Key("B: the list", kKeyB, 40);
  Key("B: leave", kKeyB);
  ASSERT_NO_FATAL_FAILURE(WaitUntil(ListTakesKeys, "the extras list after the support viewer"));
  Idle(10);

  Key("Down: bonus items", kKeyDown);
  Key("A: the slot chooser", kKeyA, 40);
  Key("A: slot 0", kKeyA);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return Running(kBonusClaimScript) && !IsBrightnessFadeInRunning(); }, "bonus items"));
  Idle(30);
  Key("A: the item's recipients", kKeyA, 20);
  Key("A: to Ash", kKeyA, 60);
  Key("A: closes the notice", kKeyA, 20);
  Key("Down: the gold", kKeyDown);
  Key("A: taken", kKeyA, 60);
  Key("A: closes the notice", kKeyA, 20);
  Key("A: claimed already", kKeyA, 60);
  Key("B: closes the box", kKeyB, 20);
  Key("B: leave", kKeyB);
  ASSERT_NO_FATAL_FAILURE(
      WaitUntil([] { return ExtrasTakeKeys(5, 11); }, "the slot chooser after bonus items"));
  Idle(20);
  Key("B: the extras list", kKeyB, 30);
  Key("B: the file menu", kKeyB, 30);

  ExpectMatchesGolden("screens", "extras_e2e.log", FoldSaveWrites(driver_.Text()));
}

}  // namespace
