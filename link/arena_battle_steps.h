// The arena battle's rules and shared steps, for its own files and tests:
// the roster, the turn and placing rules, the weapon and distance rules, the
// computer's choice and the checks on remote actions.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;
struct AiAttackOption;

constexpr int kArenaUnitIdsPerTeam = 64;  // team t owns unit ids t * 64 + 1 .. + 5
constexpr int kArenaSeGiveUp = 104;

// Roster.
int ArenaOwnTeam();  // the console's own position (0 in practice)
bool IsArenaLinkedBattle();
uint8_t ArenaEntryTeam(int entry);   // the team on the entry's side
MapUnit* ArenaEntryUnit(int entry);  // null for an empty entry
int ArenaEntryOfUnit(int unitId);    // -1 when not in the roster
bool IsArenaUnitCovered(const MapUnit* unit);
void BuildArenaRoster();  // PlaceArenaTeams without moving anyone: entries of living units
void PlaceArenaTeams();   // every team's units on their home tiles and in the roster
void RebuildArenaUnitGrid();
// The roster cursor's next entry for a direction key (kKeyUp, kKeyDown,
// kKeyLeft or kKeyRight), searching on past empty entries and, with
// `skipTeam` 0..3, past that team's entries; the entry unchanged when none.
int SearchArenaRosterCursor(int cursor, uint16_t key, int skipTeam);

// Turns and placings.
uint8_t FirstArenaTeam(uint8_t first);  // the first team with units from `first` on in turn order
void AdvanceArenaTurn(uint8_t actorTeam, uint8_t targetTeam);
void OwnTeamGiveUp(uint8_t team);
void AgreeArenaDraw();     // the battle ends as the mode ends a draw
void StopArenaPractice();  // the player gave up against the computer
void UpdateArenaStalemate(bool bothUnhurt);
bool IsArenaStalemate();
uint8_t ArenaWinningTeam();  // the highest-numbered joined team with units; kArenaNoTeam none

// Weapons. Rows of the weapon menu: kMenuItemUsable, kMenuItemGreyed or
// kMenuItemHidden.
uint8_t ArenaWeaponRowState(const MapUnit* unit, int slot);
bool ArenaUnitHasWeapon(const MapUnit* unit);
// The distance the player's weapon choice fights at: by its own ranges,
// else by whether the target can answer at one tile.
int ArenaPlayerDistance(int weapon, const MapUnit* target);
// The computer's distance for a weapon against the target's equipped weapon.
int ArenaComputerDistance(int weapon, const MapUnit* target);

// The computer.
int UnitBestAttack(const MapUnit* unit);
int ArenaTeamStrength(uint8_t team);
uint8_t PickArenaTargetTeam(uint8_t current);  // kArenaNoTeam when none
struct ArenaComputerChoice {
  uint8_t actor;  // unit ids; 0: nothing found
  uint8_t target;
  uint8_t slot;
  uint8_t distance;
};
ArenaComputerChoice RunArenaComputerTeam(uint8_t team, uint8_t targetTeam);
// Test seam: scores one option in place of the AI's battle simulation
// (null in the program).
extern bool (*gArenaOptionScorer)(MapUnit* actor, AiAttackOption* option);

// Remote actions: the kinds a remote step takes, as a mask of 1 << kind.
// Takes the next waiting action of those kinds into gArenaAction; false
// when none waits. Actions that fail the checks are dropped on the way.
bool ReceiveArenaAction(uint32_t kindMask, int* sender);
bool IsArenaActionValid(const uint8_t* action, int sender);

// Shared steps of the phases.
extern const ProcCommand kArenaFightScript[];
extern const ProcCommand kArenaRetreatScript[];
extern const ProcCommand kArenaOwnPhaseScript[];
extern const ProcCommand kArenaRemotePhaseScript[];
extern const ProcCommand kArenaComputerPhaseScript[];
void StepArenaUnitForward(MapUnit* unit);  // a covered unit is placed, others walk
void StepArenaUnitBack(MapUnit* unit);
void UncoverArenaFighters();
// The arena's pop-up of a message at (64, 56), its font loaded first; the
// help box's graphics take the arena sprite tiles' place until they are
// reloaded.
void PopUpArenaHelpBox(int textId);
void CloseArenaHelpBox();  // and blanks its tiles
// Asks the yes/no question of the ROM event; gLinkArena.eventAnswer
// answers. A blocking child of `parent`.
void AskArenaQuestion(uint32_t event, Proc* parent);
constexpr uint32_t kArenaGiveUpEvent = 0x087C05AC;
constexpr uint32_t kArenaDrawEvent = 0x087C05D0;
