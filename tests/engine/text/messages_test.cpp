#include "engine/text/messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/text/font.h"
#include "engine/text/rom_tables.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/game_slots.h"
#include "rules/items.h"
#include "rules/save_memory.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rom_builder.h"

namespace {

using namespace std::string_literals;

constexpr uint32_t kCharacterSheets = 0x08F00000;
constexpr uint32_t kItemSheets = 0x08F05DAC;
constexpr uint32_t kItemPrefixTable = 0x087A2AC0;

int gDecodeCalls;

void CountingDecode(const uint8_t* source, uint8_t* destination) {
  ++gDecodeCalls;
  DecodeHuffmanText(source, destination);
}

class MessageTextTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    gFastRoutineSlots.messageDecode = CountingDecode;
    gDecodeCalls = 0;
  }

  // The message table of `texts`, and every other ROM record the test set up.
  void Install(const std::map<int, std::string>& texts, int pairLeaves = 16) {
    PlaceMessageTable(rom_, texts, pairLeaves);
    rom_.Install();
  }

  void PutItem(int kind, uint16_t nameId, uint8_t altPrefixForms) {
    ItemSheet sheet{};
    sheet.nameTextId = nameId;
    sheet.altPrefixForms = altPrefixForms;
    rom_.PutRecord(kItemSheets + 36 * kind, sheet);
  }

  RomBuilder rom_;
};

std::string Bytes(const char* text) { return {text, std::strlen(text)}; }

// A random well-formed text: characters, line breaks, control bytes, pad
// bytes inside, 3-byte codes (a 0 argument only where a byte follows it)
// and 2-byte codes; it never ends in a pad byte.
std::string RandomText(std::mt19937& rng, int pieces) {
  auto byte = [&](int low, int high) {
    return static_cast<char>(std::uniform_int_distribution<int>(low, high)(rng));
  };
  std::string text;
  for (int i = 0; i < pieces; ++i) {
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
      case 0: text += '\x01'; break;
      case 1: text += byte(0x02, 0x0F); break;
      case 2:
        text += '\x1F';
        text += byte(0x20, 0x7E);
        break;
      case 3:
        text += '\x10';
        text += std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? '\0' : byte(0x20, 0x7E);
        text += byte(0x01, 0x0F);
        break;
      case 4:
        text += '\x80';
        text += byte(0x01, 0xFF);
        break;
      case 5: text += byte(0x81, 0xFF); break;
      default: text += byte(0x20, 0x7E); break;
    }
  }
  if (text.empty() || text.back() == '\x1F') text += 'z';
  return text;
}

TEST_F(MessageTextTest, RandomTextsSurviveEncodingDecodingAndTrimming) {
  std::mt19937 rng(20240611);
  for (int pairLeaves : {0, 16, 200}) {
    SCOPED_TRACE(testing::Message() << pairLeaves << " pair leaves");
    std::map<int, std::string> texts;
    std::map<int, std::string> expected;
    for (int id = 1; id <= 40; ++id) {
      const std::string text = RandomText(rng, std::uniform_int_distribution<int>(0, 60)(rng));
      const int pads = std::uniform_int_distribution<int>(0, 3)(rng);
      // Each language holds its own copy of the id.
      const int localized = id + (id % kTextLanguageCount) * kMessagesPerLanguage;
      texts[localized] = text + std::string(pads, '\x1F');
      expected[localized] = text;
    }
    texts[5 * kMessagesPerLanguage - 1] = std::string(1360, 'W') + "\x80\x1F\x1F";
    expected[5 * kMessagesPerLanguage - 1] = std::string(1360, 'W') + "\x80\x1F";
    Install(texts, pairLeaves);
    for (const auto& [localized, text] : expected) {
      SetLanguage(localized / kMessagesPerLanguage);
      const int id = localized % kMessagesPerLanguage;
      std::vector<char> buffer(kDecodedMessageBytes, '\x55');
      GetMessageTextInto(id, buffer.data());
      ASSERT_EQ(std::string(buffer.data(), text.size()), text)
          << "id " << localized << " pairs " << pairLeaves;
      const size_t padded = texts[localized].size();
      for (size_t i = text.size(); i <= padded; ++i)
        ASSERT_EQ(buffer[i], 0) << "id " << localized << " at " << i;
    }
  }
}

TEST_F(MessageTextTest, RandomTextsExpandEveryNameCodeAndTakeTheirArticle) {
  constexpr int kFirstName = 100;  // characters 1..4 are named by messages 101..104
  constexpr int kItemName = 110;
  const char* names[] = {"Ash", "ida", "Brann", "Ulme"};
  std::map<int, std::string> texts{{kItemName, "\x80\x20's urn"}};
  for (int c = 1; c <= 4; ++c) {
    texts[kFirstName + c] = names[c - 1];
    CharacterSheet sheet{};
    sheet.nameTextId = static_cast<uint16_t>(kFirstName + c);
    rom_.PutRecord(kCharacterSheets + 52 * (c - 1), sheet);
  }
  PutItem(9, kItemName, 0);
  std::strcpy(gPlayState.playerName, "Eira");
  const uint8_t slots[kNameSlotCount] = {2, 0, 4, 1};  // slot 1 holds no character
  std::memcpy(gPlayState.nameSlots, slots, sizeof slots);
  gActionData.savedRandomState[1][0] = 0x0209;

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
  Install(texts);

  for (const auto& [id, expansion] : expected) {
    GetMessageText(id);
    char* expanded = ExpandMessageCodes();
    ASSERT_EQ(Bytes(expanded), expansion) << "message " << id;
    const int capital = id & 1;
    const bool vowel = !expansion.empty() && std::strchr("AEIOUaeiou", expansion[0]) != nullptr;
    InsertArticle(expanded, nullptr, capital);
    const std::string article = std::string(capital ? "A" : "a") + (vowel ? "n " : " ");
    EXPECT_EQ(Bytes(expanded), article + expansion) << "message " << id;
  }
}

TEST_F(MessageTextTest, GetMessageTextDecodesOnlyWhenTheLocalizedIdChanges) {
  Install({{7, "seven"}, {9, "nine"}, {7 + 2 * kMessagesPerLanguage, "sieben"}});
  EXPECT_STREQ(GetMessageText(0), "");
  EXPECT_EQ(gDecodeCalls, 0);

  EXPECT_STREQ(GetMessageText(7), "seven");
  EXPECT_STREQ(GetMessageText(7), "seven");
  EXPECT_EQ(gDecodeCalls, 1);
  EXPECT_STREQ(GetMessageText(9), "nine");
  EXPECT_STREQ(GetMessageText(7), "seven");
  EXPECT_EQ(gDecodeCalls, 3);

  SetLanguage(2);
  EXPECT_EQ(LocalizeTextId(7), 7 + 2 * kMessagesPerLanguage);
  EXPECT_EQ(LocalizeTextId(0), 0);
  EXPECT_STREQ(GetMessageText(7), "sieben");
  EXPECT_EQ(gDecodeCalls, 4);

  // A caller's buffer leaves the shared one and its id alone.
  char own[32];
  SetLanguage(0);
  EXPECT_STREQ(GetMessageTextInto(9, own), "nine");
  EXPECT_STREQ(gMessageTextArea.decoded, "sieben");
  SetLanguage(2);
  EXPECT_STREQ(GetMessageText(7), "sieben");
  EXPECT_EQ(gDecodeCalls, 5);
}

TEST_F(MessageTextTest, TrimmingClearsTrailingPadsButNotACodeArgument) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"ABCDE\x1F\x1F", "ABCDE"},
      {"AB\x80\x1F", "AB\x80\x1F"},
      {"AB\x80\x1F\x1F\x1F", "AB\x80\x1F"},
      {"\x1F\x1F", ""},
      {"A\x1F"
       "B",
       "A\x1F"
       "B"},
      {"\x10\x41\x42\x1F", "\x10\x41\x42"},
  };
  for (const Case& c : cases) {
    char buffer[16] = {};
    std::memcpy(buffer, c.text.data(), c.text.size());
    TrimMessagePadding(buffer);
    EXPECT_EQ(Bytes(buffer), c.trimmed) << c.text;
  }
}

TEST_F(MessageTextTest, ExpansionReplacesNameCodesAndKeepsOthers) {
  constexpr int kItemName = 30;
  constexpr int kCharacterName = 31;
  Install({{1, "Hi \x80\x20, take \x80\x22 from \x80\x13\x80\x12!\x80\x05."s},
           {kItemName, "\x80\x20's blade"},
           {kCharacterName, "Oriel"},
           {2, "by \x80\x22 and \x80\x20"}});
  PutItem(0x17, kItemName, 0);
  CharacterSheet sheet{};
  sheet.nameTextId = kCharacterName;
  rom_.PutRecord(kCharacterSheets + 52 * (3 - 1), sheet);
  rom_.Install();
  std::strcpy(gPlayState.playerName, "Tam");
  gPlayState.nameSlots[1] = 3;  // slot 0 holds character 0, which has no record
  gActionData.savedRandomState[1][0] = 0x0317;

  GetMessageText(1);
  EXPECT_EQ(Bytes(ExpandMessageCodes()), "Hi Tam, take Tam's blade from Oriel!\x80\x05.");
  // The names went through the shared buffer, which now holds the last one.
  EXPECT_STREQ(gMessageTextArea.decoded, "Oriel");

  GetMessageText(2);
  EXPECT_EQ(Bytes(ExpandPlayerNameCode()), "by \x80\x22 and Tam");

  // A code byte cut off by the end of the text.
  std::strcpy(gMessageTextArea.decoded, "end\x80");
  EXPECT_EQ(Bytes(ExpandMessageCodes()), "end\x80");
}

TEST_F(MessageTextTest, AnExpansionLongerThanItsBufferIsCut) {
  std::strcpy(gPlayState.playerName, "0123456789");
  std::string text;
  for (int i = 0; i < 90; ++i) text += "\x80\x20";
  Install({{4, text}});
  GetMessageText(4);
  StderrCapture capture;
  const char* expanded = ExpandMessageCodes();
  EXPECT_EQ(std::strlen(expanded), static_cast<size_t>(kExpandedMessageBytes - 1));
  EXPECT_NE(capture.Take().find("cut"), std::string::npos);
  // The buffers behind it are untouched.
  EXPECT_EQ(gMessageTextArea.nameSource[0], 0);
}

TEST_F(MessageTextTest, ArticlesFollowTheFirstLetter) {
  EXPECT_STREQ(ChooseArticle("egg", 0), "an ");
  EXPECT_STREQ(ChooseArticle("Egg", 1), "An ");
  EXPECT_STREQ(ChooseArticle("sword", 1), "A ");
  EXPECT_STREQ(ChooseArticle("sword", 0), "a ");
  EXPECT_STREQ(ChooseArticle("", 0), "a ");

  char word[32] = "urn";
  InsertArticle(word, nullptr, 0);
  EXPECT_STREQ(word, "an urn");
  InsertArticle(word, "the ", 0);
  EXPECT_STREQ(word, "the an urn");
}

TEST_F(MessageTextTest, ItemPrefixesTakeTheAlternativeFormByLanguage) {
  constexpr int kName = 40;
  const char* prefixes[] = {"p0 ", "p1 ", "p2 ", "p3 "};
  for (int i = 0; i < 4; ++i) {
    const std::string text = std::string(prefixes[i]) + '\0';
    rom_.Put32(kItemPrefixTable + 4 * i,
               rom_.Add({reinterpret_cast<const uint8_t*>(text.data()), text.size()}));
  }
  PutItem(5, kName, 0x04);    // alternative form in language 1 (bit 2)
  PutItem(154, kName, 0x1F);  // takes no prefix at all
  Install({{kName, "Axe"}, {kName + kMessagesPerLanguage, "Beil"}});

  EXPECT_STREQ(PrefixItemArticleName(5, 0), "p0 Axe");
  EXPECT_STREQ(PrefixItemArticleName(5, 1), "p1 Axe");
  SetLanguage(1);
  EXPECT_EQ(ItemTakesAltPrefix(5), 1);
  EXPECT_STREQ(PrefixItemArticleName(0x0305, 0), "p2 Beil");
  EXPECT_STREQ(PrefixItemArticleName(5, 1), "p3 Beil");
  EXPECT_STREQ(PrefixItemArticleName(154, 1), "Beil");
  char word[32] = "Beil";
  InsertPrefixText(word, "ein ", 5, 0);
  EXPECT_STREQ(word, "ein Beil");
  SetLanguage(7);
  EXPECT_EQ(ItemTakesAltPrefix(5), 0);
  EXPECT_STREQ(ItemPrefixText(5, 1), "p1 ");
}

SaveHeader ValidHeader(uint8_t languageByte) {
  SaveHeader header{};
  std::memcpy(header.signature, "QVK-KVD", 8);
  header.version = 0x40624;
  header.marker = 0x200A;
  header.endingAndLanguage = languageByte;
  return header;
}

TEST_F(MessageTextTest, TheLanguageLivesInBitsOneToFiveOfTheSaveHeader) {
  SaveHeader header = ValidHeader(0x47);
  WriteSaveHeader(&header);
  ClearSaveDirty();
  EXPECT_EQ(LoadSavedLanguage(), 3);
  EXPECT_EQ(TextLanguage(), 3);

  SetSavedLanguage(3);
  EXPECT_FALSE(IsSaveDirty());
  SetSavedLanguage(1);
  EXPECT_TRUE(IsSaveDirty());
  ASSERT_TRUE(ReadSaveHeader(&header));
  EXPECT_EQ(header.endingAndLanguage, 0x43);
  EXPECT_EQ(TextLanguage(), 1);

  // A value past the five languages is taken as language 0.
  header = ValidHeader(0x80 | 9 << 1);
  WriteSaveHeader(&header);
  EXPECT_EQ(LoadSavedLanguage(), 0);
  EXPECT_EQ(TextLanguage(), 0);
}

TEST_F(MessageTextTest, WithoutAValidHeaderTheLanguageIsOnlySetInMemory) {
  SetLanguage(2);
  EXPECT_EQ(LoadSavedLanguage(), 0);
  EXPECT_EQ(TextLanguage(), 2);
  SetSavedLanguage(4);
  EXPECT_EQ(TextLanguage(), 4);
  EXPECT_FALSE(IsSaveDirty());
  EXPECT_EQ(*ConsoleAddress<uint8_t>(kSaveRamBase + 15), 0xFF);
}

// A glyph table of `count` entries whose glyph i has width i.
uint32_t PlaceGlyphTable(RomBuilder& rom, int count, uint8_t mark) {
  const uint32_t table = rom.Allocate(4 * count);
  for (int i = 1; i < count; ++i) {
    std::vector<uint8_t> record(72, 0);
    record[4] = mark;
    record[5] = static_cast<uint8_t>(i);
    record[8] = static_cast<uint8_t>(i);
    rom.Put32(table + 4 * i, rom.Add(record));
  }
  return table;
}

TEST_F(MessageTextTest, GlyphTablesAreConvertedOnceIntoSevenSlots) {
  uint32_t tables[8];
  for (int t = 0; t < 8; ++t) tables[t] = PlaceGlyphTable(rom_, 256, static_cast<uint8_t>(t));
  rom_.Install();

  GlyphTable first = ConvertFontGlyphTable(tables[0], 64);
  EXPECT_EQ(first[0], nullptr);
  ASSERT_NE(first[63], nullptr);
  EXPECT_EQ(first[63]->width, 63);
  EXPECT_EQ(first[63]->rows[0], 63u);
  EXPECT_EQ(first[63]->next, nullptr);
  EXPECT_EQ(first[64], nullptr);
  for (int t = 1; t < 7; ++t) EXPECT_NE(ConvertFontGlyphTable(tables[t], 256), first);
  EXPECT_EQ(ConvertFontGlyphTable(tables[0], 256), first);
  EXPECT_EQ(first[64], nullptr);  // kept from the first conversion

  // An eighth table takes slot 0 over.
  EXPECT_EQ(ConvertFontGlyphTable(tables[7], 256), first);
  EXPECT_EQ(first[100]->byte, 7);
}

TEST_F(MessageTextTest, WidenedRecordsAndWordArrays) {
  constexpr uint32_t kKeys = 0x080D941C;
  for (int k = 0; k < kNameEntryKeyCount; ++k) {
    const uint32_t record = kKeys + 64 * k;
    for (int i = 0; i < kNameEntryKeyLabels; ++i)
      rom_.Put32(record + 4 * i, i == 0 ? 0 : 0x08700000 + k * 16 + i);
    rom_.Put16(record + 48, static_cast<uint16_t>(k * 8));
    rom_.Put16(record + 50, 0xFFFF);
    rom_.Put8(record + 52, 4);
    rom_.Put16(record + 54, static_cast<uint16_t>(-1));
    rom_.Put16(record + 60, static_cast<uint16_t>(k));
    rom_.Put8(record + 62, 5);
  }
  rom_.Put8(0x0841132C + 45 * 2 + 9 * 3 + 4, 0xF6);
  rom_.Install();

  const NameEntryKey* keys = GetWidenedRecordTable();
  EXPECT_EQ(keys[80].labels[0], nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(keys[80].labels[11]), 0x08700000u + 80 * 16 + 11);
  EXPECT_EQ(keys[80].x, 640);
  EXPECT_EQ(keys[80].y, 0xFFFF);
  EXPECT_EQ(keys[80].highlightSize, 4);
  EXPECT_EQ(keys[80].neighbours[0], -1);
  EXPECT_EQ(keys[80].neighbours[3], 80);
  EXPECT_EQ(keys[80].type, 5);
  EXPECT_EQ(GetWidenedRecordTable(), keys);

  const uint32_t words[3] = {0xFFFFFFFF, 0, 0x08000001};
  uint64_t slots[4] = {1, 1, 1, 1};
  EXPECT_EQ(CopyWordArray(slots, words, 3), slots);
  EXPECT_EQ(slots[0], 0xFFFFFFFFull);
  EXPECT_EQ(slots[1], 0u);
  EXPECT_EQ(slots[2], 0x08000001u);
  EXPECT_EQ(slots[3], 1u);

  SetLanguage(3);
  EXPECT_EQ(GetLanguageTableByte(2, 4), -10);
}

}  // namespace
