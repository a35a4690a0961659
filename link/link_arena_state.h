// The link arena's shared records: the arena's variables (one record in the
// game's zero-initialised data) and its work area in external work RAM, which
// every arena screen reads and writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/text/font.h"

struct MoveUnit;

constexpr int kArenaModeCount = 5;
// LinkArenaState::mode
constexpr uint8_t kArenaModeTerminal = 0;
constexpr uint8_t kArenaModePractice = 1;
constexpr uint8_t kArenaModeLinked = 2;
constexpr uint8_t kArenaModeResults = 3;
constexpr uint8_t kArenaModeRules = 4;
constexpr uint8_t kArenaModeLeave = 255;

constexpr uint8_t kArenaNoSlot = 255;  // chosenTeamSlot, teamSourceSlot, practiceTeamSlots
constexpr int kArenaPracticeTeams = 4;
constexpr int kArenaTextSlots = 11;
constexpr int kArenaTextSlotColumns = 12;
constexpr int kArenaMessageColumns = 24;
constexpr int kArenaWorkLines = 6;
constexpr int kArenaKeyRingSize = 16;
constexpr int kArenaTeamNameBytes = 15;
// Where each arena screen decompresses its own sprite graphics.
constexpr uint32_t kArenaSpriteGraphicsVram = 0x06014800;
// The ROM's per-language table of the arena's frame sprite graphics, and the
// four object palettes its screens load with them.
constexpr uint32_t kArenaFrameGraphicsTable = 0x087BF708;
constexpr uint32_t kArenaFramePalettes = 0x087CE428;
// The object banks the screens load those four palettes into: team (or
// position) t's colours in bank 3 + t. The pieces drawn "in the team's
// bank" take these, not banks 0-3, which hold other colours or none.
constexpr int kArenaTeamColorBank = 3;
// The rankings' and rules' background graphics (by language) and their
// colours, which the arena's object banks 8-9 take as well.
constexpr uint32_t kArenaRankingGraphicsTable = 0x087BFB34;
constexpr uint32_t kArenaRankingColors = 0x087CE4A8;
// The team list's panels and the link wait screen's third picture (by language).
constexpr uint32_t kArenaListPanelGraphicsTable = 0x087BF71C;
// A second area of sprite graphics some arena screens load.
constexpr uint32_t kArenaPictureVram = 0x06016000;

// Points a unit earned in a fight, shown by the score pop-ups before they are
// added to its team's score; 0 points: nothing to show.
struct ArenaPendingPoints {
  uint8_t unit;
  uint32_t points;
};

constexpr uint8_t kArenaNoTeam = 255;   // LinkArenaState::currentTeam
constexpr uint8_t kArenaNoEntry = 255;  // LinkArenaState::actingEntry, targetEntry: no fighter picked
// LinkArenaState::weaponChoice
constexpr uint8_t kArenaWeaponOpen = 255;
constexpr uint8_t kArenaWeaponCancelled = 0;
constexpr uint8_t kArenaWeaponAdjacent = 1;
constexpr uint8_t kArenaWeaponTwoTiles = 2;

struct LinkArenaState {
  uint8_t cachedStatus[4];    // the link-wait screen's last drawn status per position
  char teamNames[4][16];      // per position, 15 name bytes and a terminator
  uint8_t mode;               // kArenaMode*: what the lobby chose
  uint8_t lastMode;           // the mode last run; the lobby's cursor starts on it
  uint8_t chosenTeamSlot;     // team slot 0..9 the team list chose; kArenaNoSlot none
  uint8_t teamSourceSlot;     // game slot 0..2 the terminal took its units from; kArenaNoSlot none
  uint8_t practiceOpponents;  // 0..2: a practice battle has 2 + this many teams
  uint8_t practiceTeamSlots[kArenaPracticeTeams];  // the saved team of each practice team
  uint8_t anyGameProgress;                         // 1: some game slot holds a game with progress
  uint8_t battleEnd;                               // 0 running, 1 practice ended, 2 linked ended
  TextLine textSlots[kArenaTextSlots];             // 12 columns each: team names, counts
  uint8_t nameEntryCancelled;                      // 1 when the player quit the team name entry

  // The battle: teams 0..3 are the console positions.
  uint8_t teamCount;
  uint8_t teamUnits[4];                 // living units per team; 0: the team is out
  uint8_t outCount;                     // starts at 1
  uint8_t placing[4];                   // finishing order: [0] the winner, [teamCount - 1] the first out
  uint32_t teamScore[4];                // each team's points, at most 9999 (ArenaTeamScore)
  ArenaPendingPoints pendingPoints[4];  // per team, waiting to be counted into teamScore
  uint16_t leaderPortrait[4];
  uint8_t firstTeam;
  uint8_t currentTeam;  // kArenaNoTeam: none left to move
  uint8_t cursor;       // roster entries
  uint8_t prevCursor;
  uint8_t actingEntry;
  uint8_t targetEntry;
  uint8_t weaponChoice;  // kArenaWeapon*
  uint8_t weaponSlot;
  uint8_t eventAnswer;  // 1 when the last yes/no event took the first choice
  uint8_t stalemateCount;
  MoveUnit* fighterSprites[2];  // the actor's and the target's moving sprites, or null
  uint8_t rulesByte;            // the rule toggles a battle runs with (bits 0-2)
};

extern LinkArenaState gLinkArena;

// Bits of the arena settings word.
constexpr uint8_t kArenaSettingsRulesUnlocked = 0x08;

// One row of the team list's right column.
struct ArenaTeamListRow {
  char name[kArenaTeamNameBytes];
  uint8_t status;  // team slot 0..9; kArenaRowEmpty set for an empty slot
  uint8_t color;   // text palette of the name: 0 normal, 1 grey
  uint8_t spare[3];
};
static_assert(sizeof(ArenaTeamListRow) == 20);
constexpr uint8_t kArenaRowEmpty = 0x80;
constexpr int kArenaTeamListRows = 10;

struct ArenaWorkArea {
  uint8_t settings[2];  // copy of the saved arena settings word
  uint8_t fadeBusy;     // set while a screen fades: the sprite widgets hold still
  uint8_t keyMatchPosition;
  uint16_t keyIdleFrames;
  uint16_t keyRingPosition;
  uint16_t keyRing[kArenaKeyRingSize];  // the last key presses
  uint32_t scratch[4];                  // cleared whenever the lobby starts
  TextLine messageLines[2];             // 24 columns: the help lines at the foot of the screen
  TextLine workLines[kArenaWorkLines];  // 12 columns
  TextLine practiceLines[kArenaPracticeTeams];
  char practiceNames[kArenaPracticeTeams][kArenaTeamNameBytes + 1];
  ArenaTeamListRow teamRows[kArenaTeamListRows];
};

extern ArenaWorkArea gArenaWork;

// Clears the scroll offsets of BG0-BG3 and empties the BG0-BG2 maps.
void ClearLinkArenaBgs();
// The same for all four backgrounds.
void ClearAllLinkArenaBgs();
