/*
 * Reads and writes single options packed as bit fields in the word that GameOptions() returns. A
 * lookup in kGameOptionFields turns an option number into its field, and the field's mask picks
 * the bits to read or replace. The battle display passes through a pair of inverse tables on the
 * way, since its order on screen differs from its stored codes.
 */
#include "screens/options_word.h"

#include "engine/core/play_state.h"

namespace {

// Option 0 stores 0 scenes, 1 map, 2 per unit, 3 scenes with terrain, but
// the screen lists them as scenes, scenes with terrain, map, per unit.
constexpr uint32_t kBattleDisplayShownByStored = 0x01030200;  // byte s: the value shown
constexpr uint8_t kBattleDisplayStoredByShown[4] = {0, 3, 1, 2};
constexpr int kArenaTextSpeed = 2;

const GameOptionField* FieldOfOption(uint8_t k) {
  if (k >= kOptionNumberCount) return nullptr;
  for (const GameOptionField& field : kGameOptionFields) {
    if (field.optionNumber == k) return &field;
  }
  return nullptr;
}

// A field of width 2 that starts at bit 4 gives 3 << 4 = 0x30.
uint32_t MaskOf(const GameOptionField& field) { return ((1u << field.width) - 1) << field.firstBit; }

}  // namespace

int GetOptionValue(uint8_t k) {
  const GameOptionField* field = FieldOfOption(k);
  if (!field) return 0;
  const uint32_t stored = (GameOptions() & MaskOf(*field)) >> field->firstBit;
  // Stored 3 shifts the table right by 24 and reads 1.
  if (field == &OptionFieldOf(OptionField::kBattleDisplay))
    return kBattleDisplayShownByStored >> (8 * stored) & 0xFF;
  return static_cast<int>(stored);
}

void StoreOptionValue(uint8_t k, int value) {
  const GameOptionField* field = FieldOfOption(k);
  if (!field) return;
  auto stored = static_cast<uint32_t>(value);
  // The & 3 keeps the index inside the four entries for any value passed in.
  if (field == &OptionFieldOf(OptionField::kBattleDisplay)) stored = kBattleDisplayStoredByShown[stored & 3];
  GameOptions() = (GameOptions() & ~MaskOf(*field)) | (stored << field->firstBit & MaskOf(*field));
}

void ForceArenaOptions() {
  SetGameOption(OptionField::kAltBattlePalettes, 1);
  SetGameOption(OptionField::kRememberCursor, 1);
  SetGameOption(OptionField::kTextSpeed, kArenaTextSpeed);
  for (OptionField cleared :
       {OptionField::kFastSpeed, OptionField::kMusicOff, OptionField::kSoundEffectsOff,
        OptionField::kWindowColor, OptionField::kBattleDisplay, OptionField::kForecast}) {
    SetGameOption(cleared, 0);
  }
}
