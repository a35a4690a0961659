#include "rules/save_memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "game/game_entry.h"
#include "port/core/lifecycle.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"

namespace {

class SaveMemoryTest : public ConsoleTest {};

// Both probes read the header into a scratch record and always answer 0,
// whether save memory holds a valid header or not.
TEST_F(SaveMemoryTest, HeaderProbesAnswerZero) {
  EXPECT_EQ(ProbeSaveHeader(), 0);
  EXPECT_EQ(ProbeSaveHeaderAlt(), 0);
}

// The language the text keeps in the header, through the save memory the
// game installs.
class SavedLanguageTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallGameHooks();
  }
};

SaveHeader ValidHeader(uint8_t languageByte) {
  SaveHeader header{};
  std::memcpy(header.signature, "QVK-KVD", 8);
  header.version = 0x40624;
  header.marker = 0x200A;
  header.endingAndLanguage = languageByte;
  return header;
}

TEST_F(SavedLanguageTest, TheLanguageLivesInBitsOneToFiveOfTheSaveHeader) {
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

TEST_F(SavedLanguageTest, WithoutAValidHeaderTheLanguageIsOnlySetInMemory) {
  SetLanguage(2);
  EXPECT_EQ(LoadSavedLanguage(), 0);
  EXPECT_EQ(TextLanguage(), 2);
  SetSavedLanguage(4);
  EXPECT_EQ(TextLanguage(), 4);
  EXPECT_FALSE(IsSaveDirty());
  EXPECT_EQ(*ConsoleAddress<uint8_t>(kSaveRamBase + 15), 0xFF);
}

}  // namespace
