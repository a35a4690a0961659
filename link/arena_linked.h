// Linked battles: up to four consoles agree on the players, the rules, the
// random state and the starting team, trade their teams unit by unit, fight
// the arena battle in lockstep and enter the result in the rankings.
// Everything a partner sends is checked before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/proc.h"
#include "engine/core/random.h"

// Messages of the wait screen and the start.
constexpr int kLinkedMsgWaiting = 1834;
constexpr int kLinkedMsgOthersWait = 1835;
constexpr int kLinkedMsgMasterStart = 1836;
constexpr int kLinkedMsgRules = 1837;
constexpr int kLinkedMsgRoulette = 1840;
constexpr int kLinkedMsgOwnFirst = 1841;
constexpr int kLinkedMsgTeamFirst = 1842;  // + the first team
constexpr int kLinkedMsgExchange = 1888;

constexpr int kLinkedTimeoutFrames = 600;
constexpr int kLinkedCommandPeriod = 38;   // frames between taken commands
constexpr int kLinkedRouletteFrames = 17;  // frames per roulette step
constexpr int kLinkedExchangeSoundFrames = 24;
constexpr int kLinkedTeamUnits = 5;

// The start command the master sends when its player presses Start.
constexpr uint8_t kLinkedStartKind = 24;
constexpr int kLinkedStartBytes = 4;

// The master's parameter command.
struct LinkedBattleParams {
  uint8_t rule0;  // rule bits 0, 2 and 1 as 0 or 1
  uint8_t rule2;
  uint8_t rule1;
  uint8_t firstTeam;
  uint8_t rouletteSteps;
  uint8_t spare5;
  uint16_t random[3];  // the master's RandomState, s0 s1 s2
  uint8_t spare12[4];
};
static_assert(sizeof(LinkedBattleParams) == 16);
static_assert(offsetof(LinkedBattleParams, random) == 6);

// A unit command: the packed unit and four more bytes of the team buffer.
constexpr int kLinkedUnitCommandBytes = 40;

// The roulette's steps: first + teams x (4 + (random AND 3)); it stops on
// `first` after four to seven full rounds.
int LinkedRouletteSteps(int first, int teamCount, uint32_t random);
void FillLinkedBattleParams(LinkedBattleParams* params, int first, int steps);
// A partner's parameters: first team below the team count, each rule byte
// 0 or 1, roulette steps at most first + 7 x teams. False (and one log line)
// when they fail; nothing is then taken.
bool CheckLinkedBattleParams(const LinkedBattleParams* params, int teamCount);
// Rules into rulesByte, the first team and steps kept, the random state
// restored.
void ApplyLinkedBattleParams(const LinkedBattleParams* params);

// The wait screen's text for a position's status; -1: the team's name.
int LinkWaitStatusMessage(int status);

// The own team's five units as ids ownId x 64 + 1..5, prepared by the rules.
void LoadOwnArenaTeamForLink();
// One partner unit command: the sender's next unit unpacked (the saved
// unit checks apply), prepared and, unless the show-units rule is set,
// covered. A sixth unit and commands of a bad sender or length are dropped.
bool TakeLinkedUnitCommand(int sender, const uint8_t* payload, int length);
// True when every joined position has all five units.
bool LinkedExchangeComplete();

// The own placing and score into the rankings; the result screen for a new row.
void FinishLinkedBattle(Proc* proc);

// "SIOBAT"'s user area.
struct LinkedBattleState {
  uint16_t frame;        // frames of the current step
  uint16_t timeout;      // frames spent on the parameters, or on the team exchange
  int16_t shownMessage;  // the message last put on the help line; -1 none
  uint8_t sentUnits;     // own units sent in the exchange
  uint8_t first;         // the parameters' first team
  uint8_t steps;         // roulette steps still to go
  uint8_t highlight;     // the roulette's position
  uint8_t paramsDone;    // 1 once the parameters were sent or taken
};

// The script's steps, each a per-frame routine that ends itself (or moves
// the script to a label) on the proc's LinkedBattleState.
// The wait screen: B leaves; the master's Start or the start command goes on.
void LinkWaitLoop(Proc* proc);
// Counts agree and the master's start command is acknowledged; else back
// to the wait screen after 600 frames.
void WaitLinkedStart(Proc* proc);
// The master chooses and sends the parameters (a call); then the master
// waits for every acknowledgement (600 frames, then back to the wait screen)
// and the others take the command (600 frames, then the error screen).
void StartLinkedParams(Proc* proc);
void ExchangeLinkedParams(Proc* proc);
// The roulette, set up by a call: 17 frames a step, ending on the first team.
void StartLinkedRoulette(Proc* proc);
void RunLinkedRoulette(Proc* proc);
// The rules display after the roulette: the rules page with the rules the
// master sent, the bullets and message 1837. Its end takes the bullets, the
// title picture and the blend away and puts BG1 back at rest.
void SetupLinkedRulesDisplay(Proc* proc);
void EndLinkedRulesDisplay(Proc* proc);
// The team exchange's screen: message 1888 on BG2, which a pulsing blend
// (a child of `proc`) fades in and out.
void SetupLinkedExchangeScreen(Proc* proc);
// Sends the own five units, one a frame, and takes the partners' units.
// It counts no frames: however long the other consoles take, a partner that
// falls silent is the link watchdog's.
void RunLinkedExchange(Proc* proc);
// Waits for the acknowledgements and every console's ready packet: 600
// frames without them, the communication-error screen.
void FinishLinkedExchange(Proc* proc);

// "SIOBAT" (declared with the other modes in link/arena_modes.h).
enum LinkedModeLabel : uint16_t {
  kLinkedAtTeamList = 0,
  kLinkedAtEnd = 1,
  kLinkedAtLeftWait = 2,
  kLinkedAtWaitLoop = 3,
  kLinkedAtDraw = 4,
};
