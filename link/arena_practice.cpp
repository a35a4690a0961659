/*
 * Runs a practice battle from the team list to the closing fade, as one script whose steps share
 * gLinkArena and gLinkState. The script leaves early if no team is chosen, and skips the standings
 * when battleEnd is 1 or 2. SetupPracticeTeams turns the saved teams into unit records and fills
 * the counts and masks, so it has to run before the battle starts.
 */
#include "link/arena_practice.h"

#include <cstring>

#include "engine/display/palette.h"
#include "link/arena_battle.h"
#include "link/arena_effects.h"
#include "link/arena_frame.h"
#include "link/arena_modes.h"
#include "link/arena_rules.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/link_packets.h"
#include "link/team_list.h"
#include "rules/save/link_arena_save.h"
#include "rules/unit_table.h"

namespace {

constexpr uint8_t kPracticeMasks[3] = {3, 7, 15};

void SetFadeBusy(Proc*) { SetArenaFadeBusy(); }

void StartList(Proc* proc) { StartTeamList(proc); }

// Leaving the list without a team jumps to the last fade, before any unit record has been wiped or
// built.
void AfterList(Proc* proc) {
  if (gLinkArena.chosenTeamSlot == kArenaNoSlot) ProcGotoLabel(proc, kPracticeAtEnd);
}

void SetUpTeams(Proc*) {
  // The rules come first, because SetupPracticeTeams reads rulesByte to choose the items and to
  // cover units.
  LoadArenaRulesFromSettings();
  SetupPracticeTeams();
}

void LeaveTeamList(Proc*) {
  EndArenaTitlePicture();
  ClearArenaBlend();
}

void ShowStandings(Proc* proc) { StartArenaStandings(proc); }

void Unlock(Proc*) { UnlockArenaRulesEntry(); }

}  // namespace

// Bit i stands for team i, so 1 opponent gives 7: teams 0, 1 and 2. Values outside 0 to 2 give 3,
// which matches the fallback in SetupPracticeTeams.
uint8_t PracticeActiveMask(int opponents) {
  return opponents >= 0 && opponents < 3 ? kPracticeMasks[opponents] : kPracticeMasks[0];
}

void PrepareArenaUnit(MapUnit* unit, uint8_t rules) {
  unit->exp = 0;
  ApplyUnitStatus(unit, 0);
  unit->rescue = 0;
  if (rules & kArenaRuleOwnItems) {
    SetUnitItemsFullUses(unit);
  } else {
    GiveBasicWeapons(unit);
  }
}

void SetupPracticeTeams() {
  WipeAllUnitRecords();
  // The lobby offers 0..2 opponents; anything else is taken as none.
  const int opponents = gLinkArena.practiceOpponents <= 2 ? gLinkArena.practiceOpponents : 0;
  const int teams = opponents + 2;
  for (int team = 0; team < teams; ++team) {
    MapUnit units[kLinkArenaTeamUnits];
    char name[kLinkArenaNameBytes];
    ReadLinkArenaTeam(gLinkArena.practiceTeamSlots[team], units, name);
    std::memset(gArenaWork.practiceNames[team], 0, sizeof gArenaWork.practiceNames[team]);
    std::memcpy(gArenaWork.practiceNames[team], name, kLinkArenaNameBytes);
    std::memcpy(gLinkArena.teamNames[team], gArenaWork.practiceNames[team],
                sizeof gLinkArena.teamNames[team]);
    for (int k = 0; k < kLinkArenaTeamUnits; ++k) {
      // Slot 0 of each side is left out: team 2's fourth unit (k = 3) gets 2 x 64 + 1 + 3 = 132.
      const int id = team * kSideSize + 1 + k;
      MapUnit* unit = UnitBySlot(id);
      CopyUnitRecordKeepId(&units[k], unit);
      unit->id = static_cast<uint8_t>(id);
      // An empty place in the team keeps its id but gets no items and no cover.
      if (!unit->character) continue;
      PrepareArenaUnit(unit, gLinkArena.rulesByte);
      if (team != 0 && !(gLinkArena.rulesByte & kArenaRuleShowUnits)) unit->state |= kArenaUnitCovered;
    }
    const MapUnit* leader = UnitBySlot(team * kSideSize + 1);
    gLinkArena.leaderPortrait[team] =
        leader->character ? static_cast<uint16_t>(UnitSmallPortraitId(leader)) : 0;
  }
  gLinkArena.firstTeam = 0;
  gLinkState->ownId = 0;
  gLinkState->activeMask = PracticeActiveMask(opponents);
  gLinkState->playerCount = static_cast<uint8_t>(teams);
  gLinkArena.teamCount = static_cast<uint8_t>(teams);
}

void StartArenaBattleMap(Proc*) { StartArenaBattle(); }

void WaitArenaBattleMap(Proc* proc) {
  if (ProcFindByScript(kArenaBattleScript)) return;
  // The routine stops first; with any other battleEnd the script goes on to its next command. A
  // script that uses this routine needs labels 1 and 4.
  ProcStopRoutine(proc);
  if (gLinkArena.battleEnd == 1) ProcGotoLabel(proc, 1);
  if (gLinkArena.battleEnd == 2) ProcGotoLabel(proc, 4);
}

const ProcCommand kPracticeModeScript[] = {
    ProcCmdName("SIOPRA"),
    ProcCmdSleep(1),
    ProcCmdCall(StartList),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdCall(AfterList),
    ProcCmdCall(SetUpTeams),
    ProcCmdCall(LeaveTeamList),
    ProcCmdSleep(1),
    ProcCmdCall(StartArenaBattleMap),
    ProcCmdSleep(1),
    ProcCmdSetRoutine(WaitArenaBattleMap),

    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdCall(ShowStandings),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdCall(Unlock),

    // A stopped battle (1) and a draw (2) skip the standings and the unlock.
    ProcCmdLabel(1),
    ProcCmdLabel(kPracticeAtEnd),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdEnd(),
};
