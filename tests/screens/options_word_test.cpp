// The options word: option numbers to fields, the new game's word, the arena's
// settings, and each field reaching the code that reads it.
#include "screens/options_word.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/play_state.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "flow/game_options.h"
#include "flow/new_game.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "tests/harness/console_fixture.h"

namespace {

// Each test writes the shared word behind GameOptions() whole, runs one routine, then compares the
// whole word or reads it back through the option getters. Every loop pass starts by overwriting
// that word, so no case depends on the bits the previous one left. Whole-word comparisons also
// catch writes that spill into neighbouring fields.
class OptionsWordTest : public ConsoleTest {};

// Writing all ones through option k shows which bits it owns and how wide
// the field is.
TEST_F(OptionsWordTest, OptionNumbersOwnTheirBits) {
  struct Case {
    int k;
    uint32_t bits;
    int top;  // the largest value read back
  };
  // Options 9, 17 and 255 own no bits: storing to them must change nothing and reading them must
  // give 0.
  const Case cases[] = {
      {1, 1u << 1, 1},   {2, 3u << 2, 3},   {3, 1u << 4, 1},  {4, 3u << 5, 3},   {5, 1u << 7, 1},
      {6, 1u << 8, 1},   {7, 1u << 9, 1},   {8, 3u << 10, 3}, {9, 0, 0},         {10, 3u << 19, 3},
      {11, 1u << 15, 1}, {12, 1u << 14, 1}, {13, 1u << 0, 1}, {14, 1u << 16, 1}, {15, 1u << 21, 1},
      {16, 1u << 22, 1}, {17, 0, 0},        {255, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    const auto k = static_cast<uint8_t>(c.k);
    GameOptions() = 0;
    // 0xFF is wider than any field, so the store has to cut it down: option 2 keeps 3 and the word
    // becomes 0xC.
    StoreOptionValue(k, 0xFF);
    EXPECT_EQ(GameOptions(), c.bits);
    EXPECT_EQ(GetOptionValue(k), c.top);
    // The inverse pattern sets every bit except the option's own, so a read with too wide a mask
    // or a wrong shift would not give 0.
    GameOptions() = ~c.bits;
    EXPECT_EQ(GetOptionValue(k), 0) << "nothing read from outside the field";
    StoreOptionValue(k, 0);
    EXPECT_EQ(GameOptions(), ~c.bits) << "other bits kept";
  }
}

// Option 0 lists the stored modes 0, 3, 1, 2 as 0, 1, 2, 3.
TEST_F(OptionsWordTest, BattleDisplayIsShownInTheScreensOrder) {
  const int storedByShown[4] = {0, 3, 1, 2};
  for (int shown = 0; shown < 4; ++shown) {
    SCOPED_TRACE(shown);
    // Only bits 17 and 18 start clear. Shown 1 is stored as 3, which fills both and gives
    // 0xFFFFFFFF.
    GameOptions() = 0xFFF9FFFF;
    StoreOptionValue(0, shown);
    EXPECT_EQ(GameOptions(), 0xFFF9FFFF | static_cast<uint32_t>(storedByShown[shown]) << 17);
    EXPECT_EQ(GetOptionValue(0), shown);
  }
}

TEST_F(OptionsWordTest, ANewGameHasTextSpeedOneAndTheModeBit) {
  for (int mode = 0; mode < 2; ++mode) {
    // Starting from all ones proves that the reset clears old settings instead of adding to them.
    GameOptions() = 0xFFFFFFFF;
    ResetPlayStateForNewGame(false, mode);
    EXPECT_EQ(GameOptions(), 0x20u | static_cast<uint32_t>(mode) << 21);
    for (int k = 0; k <= 16; ++k) {
      const int expected = k == 4 ? 1 : (k == 15 ? mode : 0);
      EXPECT_EQ(GetOptionValue(static_cast<uint8_t>(k)), expected) << k;
    }
  }
}

TEST_F(OptionsWordTest, TheArenaForcesItsSettings) {
  const struct {
    // From 0, bits 0, 4 and 6 come on, so option 4 reads 2. From all ones, bits 5, 7 to 11 and 17
    // to 20 go off and the rest stay.
    uint32_t before, after;
  } cases[] = {{0, 0x51}, {0xFFFFFFFF, 0xFFE1F05F}, {0x00201F80, 0x00201051}};
  for (const auto& c : cases) {
    GameOptions() = c.before;
    ForceArenaOptions();
    EXPECT_EQ(GameOptions(), c.after) << std::hex << c.before;
  }
}

// Turning each field on changes what its reader answers.
TEST_F(OptionsWordTest, EachFieldReachesItsReader) {
  RaiseEventFlag(kFlagNormalModeOnly);
  gBattleActor.unit.id = 1;
  gBattleActor.unit.state = 0x8000;
  gBattleTarget.unit.id = 0x81;
  struct Case {
    const char* name;
    OptionField field;
    uint32_t value;
    // Lambdas that capture nothing convert to this plain pointer, and the casts to int let one
    // table hold every reader.
    int (*reader)();
  };
  const Case cases[] = {
      {"text speed", OptionField::kTextSpeed, 3, [] { return GetTextSpeedFrames(); }},
      {"window colour", OptionField::kWindowColor, 2, [] { return WindowColorOption(); }},
      {"sound effects", OptionField::kSoundEffectsOff, 1, [] { return static_cast<int>(SoundEffectsOff()); }},
      {"battle display", OptionField::kBattleDisplay, 2, [] { return GetBattleAnimationMode(); }},
      {"mode bit", OptionField::kDifficulty, 1,
       [] { return static_cast<int>(IsPermanentFlag135SetInNormalMode()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameOptions() = 0;
    // The answer for an all-zero word is the baseline; only the field changes before the second
    // call, so a difference must come from it.
    const int off = c.reader();
    SetGameOption(c.field, c.value);
    EXPECT_NE(c.reader(), off);
  }
}

}  // namespace
