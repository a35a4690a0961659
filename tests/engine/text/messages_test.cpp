/*
 * Tests how game messages are stored, decoded, trimmed and expanded, along with the language
 * setting, articles, font glyph tables and widened tables. Most tests fill a fake ROM through the
 * fixture's builder, install it, and then call the engine with message ids or ROM addresses. The
 * decoded message, the current language and the game's hooks are global state, so a test sets them
 * before the call that depends on them. Expansion in particular takes no text argument: it works
 * on whatever message was decoded last. A counting decoder and captured stderr reveal cache hits
 * and log lines that return values don't show.
 */
#include "engine/text/messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/play_state.h"
#include "engine/core/save_header.h"
#include "engine/text/font.h"
#include "engine/text/rom_tables.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rom_builder.h"

namespace {

using namespace std::string_literals;

int gDecodeCalls;

// Produces the same output as the real decoder, so text checks still hold while the count tells a
// cache hit from a fresh decode.
void CountingDecode(const uint8_t* source, uint8_t* destination) {
  ++gDecodeCalls;
  DecodeHuffmanText(source, destination);
}

class MessageTextTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    // Assigned after InstallFastRoutines so that the counting wrapper is what the slot ends up
    // holding.
    gFastRoutineSlots.messageDecode = CountingDecode;
    gDecodeCalls = 0;
  }

  // The message table of `texts`, and every other ROM record the test set up.
  void Install(const std::map<int, std::string>& texts, int pairLeaves = 16) {
    // Anything a test has put into rom_ beforehand is installed along with the messages. A later
    // change to rom_ needs another rom_.Install(), as the damaged-entry test shows.
    PlaceMessageTable(rom_, texts, pairLeaves);
    rom_.Install();
  }

  RomBuilder rom_;
};

// Stops at the first zero byte, so it suits results without embedded zeros; random texts can hold
// a 0 argument and are compared by length instead.
std::string MessagesBytes(const char* text) { return {text, std::strlen(text)}; }

// A random well-formed text: characters, line breaks, control bytes, pad
// bytes inside, 3-byte codes (a 0 argument only where a byte follows it)
// and 2-byte codes; it never ends in a pad byte.
std::string RandomText(std::mt19937& rng, int pieces) {
  auto byte = [&](int low, int high) {
    return static_cast<char>(std::uniform_int_distribution<int>(low, high)(rng));
  };
  std::string text;
  for (int i = 0; i < pieces; ++i) {
    // Draws 6 to 9 fall to the default, so about four pieces in ten are plain characters and the
    // six special kinds get one in ten apiece.
    switch (std::uniform_int_distribution<int>(0, 9)(rng)) {
      case 0: text += '\x01'; break;
      case 1: text += byte(0x02, 0x0F); break;
      case 2:
        text += '\x1F';
        text += byte(0x20, 0x7E);
        break;
      case 3:
        text += '\x10';
        // About one argument in four is 0. A decoder or trimmer that took this zero for the end of
        // the text would lose the byte after it.
        text += std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? '\0' : byte(0x20, 0x7E);
        text += byte(0x01, 0x0F);
        break;
      case 4:
        text += '\x80';
        // The argument may itself be 0x1F, the pad value, which trimming has to keep.
        text += byte(0x01, 0xFF);
        break;
      case 5: text += byte(0x81, 0xFF); break;
      default: text += byte(0x20, 0x7E); break;
    }
  }
  // Guards the trimmed form the test expects: a final 0x1F gets a 'z' after it, even when it is a
  // code argument, and an empty text becomes "z". A text ending in a code with argument 0x1F is
  // therefore tested separately.
  if (text.empty() || text.back() == '\x1F') text += 'z';
  return text;
}

TEST_F(MessageTextTest, RandomTextsSurviveEncodingDecodingAndTrimming) {
  // The fixed seed makes a failure repeatable. The generator runs on across the three rounds, so
  // they don't share one set of texts.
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
    const std::string longest(1360, 'W');
    // The highest id of the fifth language holds a long text ending in a code, its argument 0x1F,
    // and one real pad. Trimming must drop the last byte and keep the argument before it.
    texts[5 * kMessagesPerLanguage - 1] = longest + "\x80\x1F\x1F";
    expected[5 * kMessagesPerLanguage - 1] = longest + "\x80\x1F";
    Install(texts, pairLeaves);
    for (const auto& [localized, text] : expected) {
      // Division and remainder undo the localization, so the lookup has to find the same entry
      // again from the language and the plain id.
      SetLanguage(localized / kMessagesPerLanguage);
      const int id = localized % kMessagesPerLanguage;
      // The nonzero fill proves that the zeros checked below were written by the call.
      std::vector<char> buffer(kDecodedMessageBytes, '\x55');
      GetMessageTextInto(id, buffer.data());
      ASSERT_EQ(std::string(buffer.data(), text.size()), text)
          << "id " << localized << " pairs " << pairLeaves;
      // Covers the cleared pads and the terminator: a 3-byte text with two pads must have zeros at
      // 3, 4 and 5.
      const size_t padded = texts[localized].size();
      for (size_t i = text.size(); i <= padded; ++i)
        ASSERT_EQ(buffer[i], 0) << "id " << localized << " at " << i;
    }
  }
}

TEST_F(MessageTextTest, GetMessageTextDecodesOnlyWhenTheLocalizedIdChanges) {
  Install({{7, "seven"}, {9, "nine"}, {7 + 2 * kMessagesPerLanguage, "sieben"}});
  // Id 0 is the empty text and costs no decode.
  EXPECT_STREQ(GetMessageText(0), "");
  EXPECT_EQ(gDecodeCalls, 0);

  EXPECT_STREQ(GetMessageText(7), "seven");
  EXPECT_STREQ(GetMessageText(7), "seven");
  EXPECT_EQ(gDecodeCalls, 1);
  EXPECT_STREQ(GetMessageText(9), "nine");
  EXPECT_STREQ(GetMessageText(7), "seven");
  // The shared buffer holds one message, so 9 displaced 7 and the second request for 7 had to
  // decode again: 7, 9, 7 makes three.
  EXPECT_EQ(gDecodeCalls, 3);

  SetLanguage(2);
  EXPECT_EQ(LocalizeTextId(7), 7 + 2 * kMessagesPerLanguage);
  EXPECT_EQ(LocalizeTextId(0), 0);
  // The plain id is still 7, but the cache goes by the localized id, so the language change forces
  // a decode.
  EXPECT_STREQ(GetMessageText(7), "sieben");
  EXPECT_EQ(gDecodeCalls, 4);

  // A caller's buffer leaves the shared one and its id alone.
  char own[32];
  SetLanguage(0);
  EXPECT_STREQ(GetMessageTextInto(9, own), "nine");
  EXPECT_STREQ(gMessageTextArea.decoded, "sieben");
  SetLanguage(2);
  EXPECT_STREQ(GetMessageText(7), "sieben");
  // The fifth decode was the one into the caller's buffer. Returning to language 2 finds "sieben"
  // still cached.
  EXPECT_EQ(gDecodeCalls, 5);
}

TEST_F(MessageTextTest, TrimmingClearsTrailingPadsButNotACodeArgument) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  // In "AB\x80\x1F\x1F\x1F" the first 0x1F is the argument of 0x80 and stays, while the other two
  // are pads. The literal with 'B' is split because a hex escape takes in every hex digit that
  // follows, and B is one.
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
    // Zero-filled so that the copied bytes, at most six, are followed by a terminator.
    char buffer[16] = {};
    std::memcpy(buffer, c.text.data(), c.text.size());
    TrimMessagePadding(buffer);
    EXPECT_EQ(MessagesBytes(buffer), c.trimmed) << c.text;
  }
}

// The game's names as its hook gives them, and the codes it was asked for.
std::vector<int> gNamesAsked;

// Logs the code before answering, so codes without a name are recorded too. Slot 2 has none and
// returns null, which the expansion must turn into nothing.
const char* GameNameOf(int code) {
  gNamesAsked.push_back(code);
  switch (code) {
    case kCodeNameSlot0: return "Ash";
    case kCodeNameSlot0 + 1: return "ida";
    case kCodeNameSlot0 + 3: return "Ulme";
    case kCodeActionItem: return "urn";
    default: return nullptr;
  }
}

TEST_F(MessageTextTest, NameCodesAskTheGameWhileThePlayerNameIsThePlayStates) {
  Install({{1, "\x80\x12\x80\x13\x80\x14\x80\x15|\x80\x20|\x80\x22|\x80\x21\x80\x16"}});
  std::strcpy(gPlayState.playerName, "Eira");
  struct Case {
    const char* name;
    MessageNameHook hook;
    std::string expanded;
    std::vector<int> asked;
  };
  // Slots 0 to 3 give "Ash", "ida", nothing and "Ulme", hence "AshidaUlme". Code 0x20 is filled
  // from the play state without asking the hook, and 0x21 and 0x16 pass through unexpanded. With
  // no hook the name codes vanish, but the player's name remains.
  const Case cases[] = {
      {"with the game's names",
       GameNameOf,
       "AshidaUlme|Eira|urn|\x80\x21\x80\x16",
       {0x12, 0x13, 0x14, 0x15, 0x22}},
      {"without the game: no names", nullptr, "|Eira||\x80\x21\x80\x16", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gMessageNameHook = c.hook;
    gNamesAsked.clear();
    GetMessageText(1);
    EXPECT_EQ(MessagesBytes(ExpandMessageCodes()), c.expanded);
    EXPECT_EQ(gNamesAsked, c.asked);
    gNamesAsked.clear();
    // Starts again from the decoded message, so the codes replaced by the full expansion above
    // must still be present in it.
    EXPECT_EQ(MessagesBytes(ExpandPlayerNameCode()),
              "\x80\x12\x80\x13\x80\x14\x80\x15|Eira|\x80\x22|\x80\x21\x80\x16");
    EXPECT_EQ(gNamesAsked, std::vector<int>{}) << "only the player's name is expanded";
  }
}

TEST_F(MessageTextTest, AnExpansionLongerThanItsBufferIsCut) {
  std::strcpy(gPlayState.playerName, "0123456789");
  std::string text;
  // Ninety 2-byte codes with a 10-character name ask for 900 characters from 180 bytes of message.
  for (int i = 0; i < 90; ++i) text += "\x80\x20";
  Install({{4, text}});
  GetMessageText(4);
  StderrCapture capture;
  const char* expanded = ExpandMessageCodes();
  // The cut text fills the buffer up to the last byte, which is kept for the terminator.
  EXPECT_EQ(std::strlen(expanded), static_cast<size_t>(kExpandedMessageBytes - 1));
  EXPECT_NE(capture.Take().find("cut"), std::string::npos);
  // The buffers behind it are untouched.
  EXPECT_EQ(gMessageTextArea.nameSource[0], 0);
}

// Damaged ROM data: a table entry pointing outside the ROM reads as empty
// (one log line), and a text longer than the buffer stops at its end.
TEST_F(MessageTextTest, DamagedMessagesStayInsideTheRomAndTheBuffer) {
  Install({{4, std::string(3000, 'x')}, {5, "fine"}});
  // Entries are 4 bytes wide and indexed by localized id, so id 6 sits 24 bytes into the table.
  const uint32_t entry6 = MessageTableLayout{}.table + 4 * 6;
  rom_.Put32(entry6, 0x00000001);
  rom_.Install();
  StderrCapture capture;
  EXPECT_EQ(MessagesBytes(GetMessageText(6)), "");
  EXPECT_NE(capture.Take().find("not in the ROM"), std::string::npos);
  EXPECT_EQ(MessagesBytes(GetMessageText(5)), "fine");

  // Marks the buffer behind the decoded text before the long decode, so a write past the end would
  // change the first byte.
  std::memset(gMessageTextArea.expandSource, 0x5A, sizeof gMessageTextArea.expandSource);
  const size_t length = std::strlen(GetMessageText(4));
  EXPECT_LT(length, static_cast<size_t>(kDecodedMessageBytes));
  // Together the bounds accept a stop up to two bytes short of the longest text that leaves room
  // for the terminator.
  EXPECT_GE(length, static_cast<size_t>(kDecodedMessageBytes - 3));
  EXPECT_EQ(gMessageTextArea.expandSource[0], 0x5A) << "the next buffer is untouched";
}

TEST_F(MessageTextTest, ArticlesFollowTheFirstLetter) {
  // The second argument alone decides the capital; the case of the word's first letter affects
  // neither that nor the choice of "an". An empty word gets "a ".
  EXPECT_STREQ(ChooseArticle("egg", 0), "an ");
  EXPECT_STREQ(ChooseArticle("Egg", 1), "An ");
  EXPECT_STREQ(ChooseArticle("sword", 1), "A ");
  EXPECT_STREQ(ChooseArticle("sword", 0), "a ");
  EXPECT_STREQ(ChooseArticle("", 0), "a ");

  char word[32] = "urn";
  // Works in place, so the array needs room for the added article. A null article means one is
  // chosen from the word; a given one is put in front as it stands, even if the word already has
  // an article.
  InsertArticle(word, nullptr, 0);
  EXPECT_STREQ(word, "an urn");
  InsertArticle(word, "the ", 0);
  EXPECT_STREQ(word, "the an urn");
}

// Save memory as the game keeps it: one header, valid or not.
struct FakeSaveMemory {
  SaveHeader header;
  bool valid;
  int writes;
};
// Global because the hook functions receive nothing but a header pointer. Tests reset it before
// use, since it outlives a single test.
FakeSaveMemory gFakeSave;

// Leaves the caller's header untouched when there is no valid one.
bool ReadFakeHeader(SaveHeader* header) {
  if (gFakeSave.valid) *header = gFakeSave.header;
  return gFakeSave.valid;
}

void WriteFakeHeader(SaveHeader* header) {
  gFakeSave.header = *header;
  // A write makes the header valid, so a flag that is still false also shows that nothing was
  // written.
  gFakeSave.valid = true;
  ++gFakeSave.writes;
}

TEST_F(MessageTextTest, TheLanguageLivesInBitsOneToFiveOfTheHeaderTheGameKeeps) {
  gSaveMemoryHooks = {ReadFakeHeader, WriteFakeHeader, nullptr};
  gFakeSave = {};
  gFakeSave.valid = true;
  // 0x47 is binary 0100 0111: bits 1 to 5 hold 3, while bits 0 and 6 belong to other data.
  gFakeSave.header.endingAndLanguage = 0x47;
  EXPECT_EQ(LoadSavedLanguage(), 3);
  EXPECT_EQ(TextLanguage(), 3);

  SetSavedLanguage(3);
  EXPECT_EQ(gFakeSave.writes, 0) << "the same language is not written again";
  SetSavedLanguage(1);
  EXPECT_EQ(gFakeSave.writes, 1);
  // Changing the language from 3 to 1 must preserve the neighbouring bits: 0x41 remains, and 1
  // shifted left by one adds 2.
  EXPECT_EQ(gFakeSave.header.endingAndLanguage, 0x43);
  EXPECT_EQ(TextLanguage(), 1);

  // A value past the five languages is taken as language 0.
  gFakeSave.header.endingAndLanguage = 0x80 | 9 << 1;
  // The header byte is 0x92, whose bits 1 to 5 hold 9, beyond the last language, 4.
  EXPECT_EQ(LoadSavedLanguage(), 0);
  EXPECT_EQ(TextLanguage(), 0);
}

TEST_F(MessageTextTest, WithoutAHeaderTheLanguageIsOnlySetInMemory) {
  struct Case {
    const char* name;
    SaveMemoryHooks hooks;
  };
  const Case cases[] = {
      {"no valid header", {ReadFakeHeader, WriteFakeHeader, nullptr}},
      {"no save memory without the game", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gSaveMemoryHooks = c.hooks;
    gFakeSave = {};
    // A nonzero start shows that a failed load returns 0 without changing the current language.
    SetLanguage(2);
    EXPECT_EQ(LoadSavedLanguage(), 0);
    EXPECT_EQ(TextLanguage(), 2);
    SetSavedLanguage(4);
    EXPECT_EQ(TextLanguage(), 4);
    EXPECT_EQ(gFakeSave.writes, 0);
    EXPECT_FALSE(gFakeSave.valid);
  }
}

// A glyph table of `count` entries whose glyph i has width i.
uint32_t PlaceGlyphTable(RomBuilder& rom, int count, uint8_t mark) {
  // The table is a list of 4-byte record addresses. Entry 0 is not filled in, so glyph 0 is
  // expected to be null.
  const uint32_t table = rom.Allocate(4 * count);
  for (int i = 1; i < count; ++i) {
    std::vector<uint8_t> record(72, 0);
    // Byte 4 carries the mark that tells the tables apart, byte 5 the width, and byte 8 the low
    // byte of the first row. The first four bytes stay zero, which gives a null next pointer.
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
  // The first conversion asked for 64 glyphs, so 63 is the last index filled.
  EXPECT_EQ(first[64], nullptr);
  for (int t = 1; t < 7; ++t) EXPECT_NE(ConvertFontGlyphTable(tables[t], 256), first);
  // The slot is found by table address alone: asking for 256 glyphs now returns the earlier result
  // and converts no more.
  EXPECT_EQ(ConvertFontGlyphTable(tables[0], 256), first);
  EXPECT_EQ(first[64], nullptr);  // kept from the first conversion

  // An eighth table takes slot 0 over.
  EXPECT_EQ(ConvertFontGlyphTable(tables[7], 256), first);
  EXPECT_EQ(first[100]->byte, 7);
}

TEST_F(MessageTextTest, GlyphRecordsOutsideTheRomAreLeftOutWithALogLine) {
  const uint32_t table = PlaceGlyphTable(rom_, 8, 1);
  // The ROM ends 8 bytes into the last record: too short for its 72 bytes.
  const uint32_t romEnd = rom_.Allocate(16, 16) + 16;
  // Puts a byte just below romEnd so that the image reaches exactly that address, from which the
  // cases below are measured.
  rom_.Put8(romEnd - 1, 0);
  rom_.Put32(table + 4 * 2, 0x02000100);   // console RAM
  rom_.Put32(table + 4 * 3, romEnd - 8);   // runs past the ROM's end
  rom_.Put32(table + 4 * 4, 0x09000000);   // in the ROM region, past the ROM
  rom_.Put32(table + 4 * 5, romEnd - 72);  // exactly fits
  rom_.Install();

  StderrCapture stderrCapture;
  GlyphTable glyphs = ConvertFontGlyphTable(table, 8);
  const std::string log = stderrCapture.Take();
  const struct {
    int index;
    bool kept;
  } cases[] = {{1, true}, {2, false}, {3, false}, {4, false}, {5, true}, {6, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(glyphs[c.index] != nullptr, c.kept);
  }
  EXPECT_EQ(glyphs[6]->width, 6);
  // One line per rejected record; the empty entry 0 must not be logged.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  for (const char* glyph : {"glyph 2 ", "glyph 3 ", "glyph 4 "})
    EXPECT_NE(log.find(glyph), std::string::npos) << log;

  // A table that itself lies past the ROM gives no glyph at all, in one line.
  StderrCapture again;
  // Four bytes before the end there is room for one entry of the eight requested.
  GlyphTable none = ConvertFontGlyphTable(romEnd - 4, 8);
  const std::string tableLog = again.Take();
  // Checks the whole slot, beyond the eight requested entries, so glyphs left from an earlier
  // table would be noticed.
  for (int i = 0; i < kGlyphTableEntries; ++i) EXPECT_EQ(none[i], nullptr) << i;
  EXPECT_EQ(std::count(tableLog.begin(), tableLog.end(), '\n'), 1) << tableLog;
}

TEST_F(MessageTextTest, WidenedRecordsAndWordArrays) {
  // GetWidenedRecordTable takes no address, so the records must be placed where it looks for them.
  constexpr uint32_t kKeys = 0x080D941C;
  for (int k = 0; k < kNameEntryKeyCount; ++k) {
    const uint32_t record = kKeys + 64 * k;
    for (int i = 0; i < kNameEntryKeyLabels; ++i)
      rom_.Put32(record + 4 * i, i == 0 ? 0 : 0x08700000 + k * 16 + i);
    rom_.Put16(record + 48, static_cast<uint16_t>(k * 8));
    rom_.Put16(record + 50, 0xFFFF);
    rom_.Put8(record + 52, 4);
    // The same 16 bits as y above, but neighbours are signed: this reads back as -1, while y stays
    // 0xFFFF.
    rom_.Put16(record + 54, static_cast<uint16_t>(-1));
    rom_.Put16(record + 60, static_cast<uint16_t>(k));
    rom_.Put8(record + 62, 5);
  }
  rom_.Install();

  const NameEntryKey* keys = GetWidenedRecordTable();
  EXPECT_EQ(keys[80].labels[0], nullptr);
  // The label is compared as a number, 0x0870050B, and is not dereferenced.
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
  // Words are widened with zeros, not sign-extended, so the upper half stays clear.
  EXPECT_EQ(slots[0], 0xFFFFFFFFull);
  EXPECT_EQ(slots[1], 0u);
  EXPECT_EQ(slots[2], 0x08000001u);
  // The fourth slot keeps its 1 because the copy stops at the given count.
  EXPECT_EQ(slots[3], 1u);
}

}  // namespace
