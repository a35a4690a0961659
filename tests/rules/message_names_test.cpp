/*
 * Compares expanded message texts with texts built by hand: two-byte codes starting with 0x80 give
 * way to the player's, a character's or an item's name, and other codes stay. A test stages the
 * messages and sheets, installs the ROM, sets the play state, then decodes a message and expands
 * it in the shared buffer. The random test also puts an article in front of each result.
 */
#include "rules/message_names.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>

#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "engine/text/messages.h"
#include "game/game_entry.h"
#include "rules/action_data.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rom_builder.h"

namespace {

using namespace std::string_literals;

constexpr uint32_t kMessageNamesCharacterSheets = 0x08F00000;
constexpr uint32_t kMessageNamesItemSheets = 0x08F05DAC;

// Message expansion with the names of the game's characters and items, as
// the game installs them.
class MessageNamesTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    InstallGameHooks();
  }

  // The message table of `texts`, and every other ROM record the test set up.
  void Install(const std::map<int, std::string>& texts) {
    PlaceMessageTable(rom_, texts);
    rom_.Install();
  }

  // Item records are counted from kind 0, while character records start with character 1, hence
  // the minus one where those are placed.
  void PutItem(int kind, uint16_t nameId) {
    ItemSheet sheet{};
    sheet.nameTextId = nameId;
    rom_.PutRecord(kMessageNamesItemSheets + 36 * kind, sheet);
  }

  RomBuilder rom_;
};

std::string MessageNamesBytes(const char* text) { return {text, std::strlen(text)}; }

TEST_F(MessageNamesTest, RandomTextsExpandEveryNameCodeAndTakeTheirArticle) {
  constexpr int kFirstName = 100;  // characters 1..4 are named by messages 101..104
  constexpr int kItemName = 110;
  const char* names[] = {"Ash", "ida", "Brann", "Ulme"};
  // The item's name holds the player name code itself, so a name has to be expanded in turn: it
  // comes out as "Eira's urn".
  std::map<int, std::string> texts{{kItemName, "\x80\x20's urn"}};
  for (int c = 1; c <= 4; ++c) {
    texts[kFirstName + c] = names[c - 1];
    CharacterSheet sheet{};
    sheet.nameTextId = static_cast<uint16_t>(kFirstName + c);
    rom_.PutRecord(kMessageNamesCharacterSheets + 52 * (c - 1), sheet);
  }
  PutItem(9, kItemName);
  std::strcpy(gPlayState.playerName, "Eira");
  const uint8_t slots[kNameSlotCount] = {2, 0, 4, 1};  // slot 1 holds no character
  std::memcpy(gPlayState.nameSlots, slots, sizeof slots);
  // Names item 9: the low byte is the kind, and the 2 above it plays no part in the choice.
  gActionData.secondRandom.s0 = 0x0209;

  // A fixed seed keeps a failing message reproducible.
  std::mt19937 rng(77);
  std::map<int, std::string> expected;
  for (int id = 1; id <= 60; ++id) {
    std::string text;
    std::string expansion;
    const int pieces = std::uniform_int_distribution<int>(1, 12)(rng);
    for (int i = 0; i < pieces; ++i) {
      const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
      if (kind <= 3) {
        const int slot = kind;
        text += "\x80"s + static_cast<char>(kCodeNameSlot0 + slot);
        if (slots[slot] != 0) expansion += names[slots[slot] - 1];
      } else if (kind == 4) {
        text += "\x80\x20";
        expansion += "Eira";
      } else if (kind == 5) {
        text += "\x80\x22";
        expansion += "Eira's urn";
      } else if (kind == 6) {
        // Second bytes from 0x23 up lie past the name codes used here, so both bytes must survive.
        const std::string kept =
            "\x80"s + static_cast<char>(std::uniform_int_distribution<int>(0x23, 0x7F)(rng));
        text += kept;
        expansion += kept;
      } else if (kind == 7) {
        const std::string code = "\x10"s + static_cast<char>(0x31 + i) + '\x07';
        text += code;
        expansion += code;
      } else {
        const char c = static_cast<char>(std::uniform_int_distribution<int>('a', 'z')(rng));
        text += c;
        expansion += c;
      }
    }
    texts[id] = text;
    expected[id] = expansion;
  }
  // Installed after the loop, when all sixty texts are in the map.
  Install(texts);

  for (const auto& [id, expansion] : expected) {
    // Decodes into the shared buffer that ExpandMessageCodes, which takes no argument, works on.
    GetMessageText(id);
    char* expanded = ExpandMessageCodes();
    ASSERT_EQ(MessageNamesBytes(expanded), expansion) << "message " << id;
    const int capital = id & 1;
    // The empty check matters: a text made only of the vacant slot's code expands to nothing, and
    // strchr would find the terminating zero and report a vowel.
    const bool vowel = !expansion.empty() && std::strchr("AEIOUaeiou", expansion[0]) != nullptr;
    InsertArticle(expanded, nullptr, capital);
    const std::string article = std::string(capital ? "A" : "a") + (vowel ? "n " : " ");
    EXPECT_EQ(MessageNamesBytes(expanded), article + expansion) << "message " << id;
  }
}

TEST_F(MessageNamesTest, ExpansionReplacesNameCodesAndKeepsOthers) {
  constexpr int kItemName = 30;
  constexpr int kCharacterName = 31;
  Install({{1, "Hi \x80\x20, take \x80\x22 from \x80\x13\x80\x12!\x80\x05."s},
           {kItemName, "\x80\x20's blade"},
           {kCharacterName, "Oriel"},
           {2, "by \x80\x22 and \x80\x20"}});
  PutItem(0x17, kItemName);
  CharacterSheet sheet{};
  sheet.nameTextId = kCharacterName;
  rom_.PutRecord(kMessageNamesCharacterSheets + 52 * (3 - 1), sheet);
  // The character and item records were added after Install ran, so the ROM is installed again.
  rom_.Install();
  std::strcpy(gPlayState.playerName, "Tam");
  gPlayState.nameSlots[1] = 3;  // slot 0 holds character 0, which has no record
  gActionData.secondRandom.s0 = 0x0317;

  GetMessageText(1);
  EXPECT_EQ(MessageNamesBytes(ExpandMessageCodes()), "Hi Tam, take Tam's blade from Oriel!\x80\x05.");
  // The names went through the shared buffer, which now holds the last one.
  EXPECT_STREQ(gMessageTextArea.decoded, "Oriel");

  GetMessageText(2);
  // This variant replaces just the player's name and leaves the item code 0x80 0x22 in place.
  EXPECT_EQ(MessageNamesBytes(ExpandPlayerNameCode()), "by \x80\x22 and Tam");

  // A code byte cut off by the end of the text.
  std::strcpy(gMessageTextArea.decoded, "end\x80");
  EXPECT_EQ(MessageNamesBytes(ExpandMessageCodes()), "end\x80");
}

}  // namespace
