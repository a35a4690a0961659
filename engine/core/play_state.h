// The record of the running game: chapter, turn, gold, the player's name,
// the name slots that message codes read and the options word that the
// text, the windows and the sound follow. The game's slots and suspend data
// save it whole; the engine reads it where the console did.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kNameSlotCount = 4;
constexpr int kPlayerNameBytes = 11;

struct PlayState {
  uint32_t savedPlayFrames;
  uint32_t chapterStartPlayFrames;
  uint32_t gold;
  uint8_t slot;
  uint8_t fogVision;
  uint8_t chapter;
  uint8_t phase;
  uint16_t turn;
  uint8_t cursorX;
  uint8_t cursorY;
  uint8_t flags;
  uint8_t weather;
  uint16_t supportGrowth;
  uint8_t playThroughId;
  uint8_t unitListState[2];
  uint8_t route;
  uint8_t nameSlots[kNameSlotCount];  // character ids named by message codes 0x12..0x15
  char playerName[kPlayerNameBytes];
  uint8_t packedWord[5];
  uint8_t playRankHistory[16];
  uint32_t gameOptions;
  uint8_t reserved[4];
  uint16_t enemiesDefeated;
  uint8_t eventPending[2];
};
static_assert(sizeof(PlayState) == 76);
static_assert(offsetof(PlayState, nameSlots) == 0x1C);
static_assert(offsetof(PlayState, playerName) == 0x20);
static_assert(offsetof(PlayState, gameOptions) == 0x40);

extern PlayState gPlayState;

// Bits of the flags byte.
constexpr uint8_t kPlayStatePostGame = 0x04;
constexpr uint8_t kPlayStateSuspendOff = 0x08;
constexpr uint8_t kPlayStateCompleted = 0x20;
constexpr uint8_t kPlayStateHard = 0x40;
constexpr uint8_t kPlayStateOnExtraMap = 0x80;

uint32_t& GameOptions();  // the options word of PlayState

// Bits of the options word.
constexpr uint32_t kOptionFastSpeed = 1u << 7;  // units move faster, timed waits end at once
constexpr uint32_t kOptionSoundEffectsOff = 1u << 9;
constexpr int kOptionDifficultyBit = 21;
constexpr uint32_t kOptionDifficulty = 1u << kOptionDifficultyBit;  // the easier enemies

constexpr int kOptionTextSpeedFirst = 5;  // bits 5-6: the text speed, 0..3
constexpr uint32_t kOptionTextSpeed = 3u << kOptionTextSpeedFirst;
inline void SetTextSpeedOption(uint32_t speed) {
  GameOptions() = (GameOptions() & ~kOptionTextSpeed) | (speed << kOptionTextSpeedFirst & kOptionTextSpeed);
}

inline bool SoundEffectsOff() { return (GameOptions() & kOptionSoundEffectsOff) != 0; }
