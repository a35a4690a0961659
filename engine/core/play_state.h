// The record of the running game: chapter, turn, gold, the player's name,
// the name slots that message codes read and the options word that the
// text, the windows and the sound follow. The game's slots and suspend data
// save it whole; the engine reads it where the console did.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kNameSlotCount = 4;
constexpr int kPlayerNameBytes = 11;
// The turn count stops here; the phases go on cycling.
constexpr int kMostTurns = 999;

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

// The fields of the options word. The table below is the one place that
// says where each field lives; readers and writers go through it.
enum class OptionField : uint8_t {
  kAltBattlePalettes,  // battle scenes use each side's alternate palette
  kTerrainWindowOff,   // the battle map's terrain window is not shown
  kUnitWindow,         // 0 the unit panel, 1 the window on a resting cursor, 2 none
  kRememberCursor,     // the player phase starts at the remembered cursor, not the leader
  kTextSpeed,          // 0..3: 8, 4, 1, 0 frames per character
  kFastSpeed,          // faster event waits and unit moves
  kMusicOff,           // music requests are ignored
  kSoundEffectsOff,    // no sound effect starts
  kWindowColor,        // window skin 0..3
  kBit12,              // read through IsOptionBit12Set only
  kUnread13,
  kNoAutoEndPhase,   // the player phase goes on when nobody can act
  kHelpMessagesOff,  // the map's instruction boxes are not shown
  kGoalWindowOff,    // the goal window is not shown
  kBattleDisplay,    // as stored: 0 scenes, 1 map, 3 scenes with terrain, 2 per unit
  kForecast,         // 0 layout 1, 1 layout 2, 2 no forecast window
  kDifficulty,       // the running game's mode bit, chosen at the new game
  kUnread22,
  kDebugValueA,  // 0..2, written and shown by the debug menu only
  kDebugValueB,
  kCount
};

constexpr uint8_t kNoOptionNumber = 0xFF;

struct GameOptionField {
  uint8_t firstBit;
  uint8_t width;
  uint8_t optionNumber;  // the options screen's number, kNoOptionNumber when it has none
};

inline constexpr GameOptionField kGameOptionFields[] = {
    {0, 1, 13},                // kAltBattlePalettes
    {1, 1, 1},                 // kTerrainWindowOff
    {2, 2, 2},                 // kUnitWindow
    {4, 1, 3},                 // kRememberCursor
    {5, 2, 4},                 // kTextSpeed
    {7, 1, 5},                 // kFastSpeed
    {8, 1, 6},                 // kMusicOff
    {9, 1, 7},                 // kSoundEffectsOff
    {10, 2, 8},                // kWindowColor
    {12, 1, kNoOptionNumber},  // kBit12
    {13, 1, kNoOptionNumber},  // kUnread13
    {14, 1, 12},               // kNoAutoEndPhase
    {15, 1, 11},               // kHelpMessagesOff
    {16, 1, 14},               // kGoalWindowOff
    {17, 2, 0},                // kBattleDisplay
    {19, 2, 10},               // kForecast
    {21, 1, 15},               // kDifficulty
    {22, 1, 16},               // kUnread22
    {23, 2, kNoOptionNumber},  // kDebugValueA
    {25, 2, kNoOptionNumber},  // kDebugValueB
};
static_assert(std::size(kGameOptionFields) == static_cast<size_t>(OptionField::kCount));

constexpr const GameOptionField& OptionFieldOf(OptionField field) {
  return kGameOptionFields[static_cast<size_t>(field)];
}
constexpr int OptionFirstBit(OptionField field) { return OptionFieldOf(field).firstBit; }
constexpr uint32_t OptionMask(OptionField field) {
  return ((1u << OptionFieldOf(field).width) - 1) << OptionFieldOf(field).firstBit;
}

// The field's value, and writing one (masked to the field's width, every
// other bit kept).
inline uint32_t GetGameOption(OptionField field) {
  return (GameOptions() & OptionMask(field)) >> OptionFirstBit(field);
}
inline void SetGameOption(OptionField field, uint32_t value) {
  GameOptions() = (GameOptions() & ~OptionMask(field)) | (value << OptionFirstBit(field) & OptionMask(field));
}

// Masks of the fields that callers test or set as bits.
constexpr uint32_t kOptionFastSpeed = OptionMask(OptionField::kFastSpeed);
constexpr uint32_t kOptionSoundEffectsOff = OptionMask(OptionField::kSoundEffectsOff);
constexpr uint32_t kOptionMusicOff = OptionMask(OptionField::kMusicOff);
constexpr int kOptionDifficultyBit = OptionFirstBit(OptionField::kDifficulty);
constexpr uint32_t kOptionDifficulty = OptionMask(OptionField::kDifficulty);  // the easier enemies
constexpr int kOptionTextSpeedFirst = OptionFirstBit(OptionField::kTextSpeed);
constexpr uint32_t kOptionTextSpeed = OptionMask(OptionField::kTextSpeed);

inline void SetTextSpeedOption(uint32_t speed) { SetGameOption(OptionField::kTextSpeed, speed); }

inline bool SoundEffectsOff() { return GetGameOption(OptionField::kSoundEffectsOff) != 0; }
