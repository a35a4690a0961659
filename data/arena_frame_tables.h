// The link arena screens' own tables: the triangle wave their colour pulses
// follow, the colour cycles, the lobby buttons' attributes and the bob of the
// covered units' markers.
#pragma once

#include <cstdint>

constexpr int kArenaTriangleSteps = 32;
// 0, 1 .. 15, 15, 14 .. 0, and the same run backwards.
extern const uint8_t kArenaTriangle[kArenaTriangleSteps];
extern const uint8_t kArenaReverseTriangle[kArenaTriangleSteps];

// How a cycle picks the ROM colour for its colour i at play-clock half t.
enum ArenaColorIndexKind : uint8_t {
  kArenaCycleRolling,          // table[(t + i) mod 16]
  kArenaCycleTriangle,         // table[triangle[t mod 32]]
  kArenaCycleReverseTriangle,  // table[reverse triangle[t mod 32]]
  kArenaCycleQuarterClock,     // table[(play clock / 4) mod 16]
  kArenaCycleByStep,           // table[the caller's step]
};

enum ArenaColorCycle : uint8_t {
  kArenaCycleStandings,
  kArenaCycleRankHighlight,
  kArenaCyclePlayerMarkers,
  kArenaCycleNameCursor,
  kArenaCycleListPractice,
  kArenaCycleListOther,
  kArenaCycleStartPrompt,
  kArenaCycleSelectBurst,
  kArenaColorCycleCount,
};

struct ArenaColorCycleRow {
  uint16_t firstColor;  // index into the 512-colour palette buffer
  uint8_t count;
  ArenaColorIndexKind kind;
  uint32_t romTable;  // 16 colours
};
extern const ArenaColorCycleRow kArenaColorCycles[kArenaColorCycleCount];

// Lobby button tile attribute by state: not offered, offered, highlighted, and
// the fourth the buttons know.
constexpr int kArenaLobbyButtonStates = 4;
extern const uint16_t kArenaLobbyButtonAttributes[kArenaLobbyButtonStates];

// The covered units' marker on the arena map rises and sinks with the play
// clock, one step a frame.
constexpr int kArenaCoveredMarkerSteps = 32;
extern const uint8_t kArenaCoveredMarkerBob[kArenaCoveredMarkerSteps];

// Screen-title pictures by screen, and the picture each lobby mode's wait
// screen shows (modes 0-4).
enum ArenaTitlePicture : uint8_t {
  kArenaTitleLobby = 0,
  kArenaTitleTerminal = 1,  // also the team list for a new team
  kArenaTitlePracticeList = 2,
  kArenaTitleNameEntry = 3,
  kArenaTitleLinkedList = 4,
  kArenaTitleRankings = 5,
  kArenaTitleRules = 6,
};
constexpr int kArenaLobbyModes = 5;
extern const uint8_t kArenaTitleByMode[kArenaLobbyModes];
