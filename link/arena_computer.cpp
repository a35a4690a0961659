// The arena battle's computer teams (practice mode): each turn a team goes
// for the weakest other team and picks, with the computer players' battle
// scoring, the unit, weapon and target that promise most.
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/ui/common.h"
#include "link/arena_battle.h"
#include "link/arena_battle_steps.h"
#include "link/arena_effects.h"
#include "link/link_arena_state.h"
#include "link/link_packets.h"
#include "mapplay/ai/ai_attack.h"
#include "port/core/io_registers.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"

// Splits a computer team's turn into a search and a step-by-step phase. The search compares
// average team strengths to find an opponent, then scores unit, weapon, target and tile
// combinations and returns the best as unit ids, slot and distance. The phase proc keeps that
// choice in its own area while the two fighters step forward, and publishes it through the acting
// and target entries in gLinkArena and through gArenaAction before it starts the shared fight
// script. Both halves draw their units from the arena roster, so the roster must be filled first.
bool (*gArenaOptionScorer)(MapUnit* actor, AiAttackOption* option);

namespace {

constexpr uint32_t kArenaComputerSkipsWeapon = 0x80;

// Accepts null, so callers can pass an empty roster entry straight in. A unit must pass both the
// state flags and the HP test.
bool IsLivingArenaUnit(const MapUnit* unit) {
  return unit && ArenaEntryOfUnit(unit->id) >= 0 && !(unit->state & (kUnitDead | kUnitGone)) && unit->hp > 0;
}

// Living units of a team, in roster order.
int ArenaTeamMembers(uint8_t team, MapUnit* out[kArenaUnitsPerTeam]) {
  int count = 0;
  // The bound on count keeps writes inside the caller's five-element array.
  for (int entry = 0; entry < kArenaRosterSize && count < kArenaUnitsPerTeam; ++entry) {
    MapUnit* unit = ArenaEntryUnit(entry);
    if (IsLivingArenaUnit(unit) && ArenaEntryTeam(entry) == team) out[count++] = unit;
  }
  return count;
}

bool ScoreOption(MapUnit* actor, AiAttackOption* option) {
  if (gArenaOptionScorer) return gArenaOptionScorer(actor, option);
  // The evaluation receives only the option, so the actor has to be made the active unit first. It
  // stays the active unit afterwards.
  SetActiveUnitPointer(actor);
  return AiEvaluateTargetOption(option);
}

}  // namespace

// Takes the highest might among the weapons the unit may wield and adds its power: mights 5 and 8
// with power 6 give 14. The scan ends at the first empty slot, and a unit without a usable weapon
// counts as 0, without its power.
int UnitBestAttack(const MapUnit* unit) {
  int best = -1;
  for (int slot = 0; slot < kUnitItemSlots; ++slot) {
    const int item = UnitItemAt(unit, slot);
    if (!item) break;
    if (!UnitMayWieldWeapon(unit, item)) continue;
    if (ItemMight(item) > best) best = ItemMight(item);
  }
  return best < 0 ? 0 : best + unit->power;
}

int ArenaTeamStrength(uint8_t team) {
  MapUnit* members[kArenaUnitsPerTeam];
  const int count = ArenaTeamMembers(team, members);
  if (count == 0) return 0;
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += UnitBestAttack(members[i]) + members[i]->hp;
  // The team's score is added once, before the division. Two units worth 34 and 26 with a score of
  // 100 give 160 / 2 = 80, so the same score weighs more for a team with fewer units left.
  sum += static_cast<int>(gLinkArena.teamScore[team & 3]);
  return sum / count;
}

uint8_t PickArenaTargetTeam(uint8_t current) {
  const uint8_t active = gLinkState ? gLinkState->activeMask : 0;
  uint8_t chosen = kArenaNoTeam;
  int weakest = 0;
  for (int team = 0; team < kArenaTeams; ++team) {
    if (team == current || !(active & (1 << team)) || gLinkArena.teamUnits[team] == 0) continue;
    const int strength = ArenaTeamStrength(static_cast<uint8_t>(team));
    // The strict comparison keeps the lower team number when strengths are equal.
    if (chosen == kArenaNoTeam || strength < weakest) {
      chosen = static_cast<uint8_t>(team);
      weakest = strength;
    }
  }
  return chosen;
}

ArenaComputerChoice RunArenaComputerTeam(uint8_t team, uint8_t targetTeam) {
  // Zeroed, so an actor of 0 tells the caller that no option was accepted.
  ArenaComputerChoice choice{};
  MapUnit* actors[kArenaUnitsPerTeam];
  MapUnit* targets[kArenaUnitsPerTeam];
  const int actorCount = ArenaTeamMembers(team, actors);
  // A target team outside 0..3 yields no targets, and the choice stays empty.
  const int targetCount = targetTeam < kArenaTeams ? ArenaTeamMembers(targetTeam, targets) : 0;
  uint32_t best = 0;
  bool found = false;
  for (int a = 0; a < actorCount; ++a) {
    MapUnit* actor = actors[a];
    for (int slot = 0; slot < kUnitItemSlots; ++slot) {
      const int item = UnitItemAt(actor, slot);
      if (!item || !UnitMayWieldWeapon(actor, item)) continue;
      const int minRange = ItemMinRange(item);
      const int maxRange = ItemMaxRange(item);
      if (minRange > 2 || (ItemAttributes(item) & kArenaComputerSkipsWeapon)) continue;
      for (int t = 0; t < targetCount; ++t) {
        const MapUnit* target = targets[t];
        // Scored from the tile right of the target, and for a weapon that
        // reaches further also from the tile above that one.
        struct {
          // For a target at (5, 7) the tiles are (6, 7), one step away, and (6, 6), two steps
          // away. A weapon of range 1 to 2 tries both, range 1 only the first, range 2 only the
          // second.
          bool used;
          int dy;
        } tiles[2] = {{minRange == 1 && maxRange >= 1, 0}, {maxRange >= 2, -1}};
        for (const auto& tile : tiles) {
          if (!tile.used) continue;
          AiAttackOption option{};
          option.x = static_cast<uint8_t>(target->x + 1);
          option.y = static_cast<uint8_t>(target->y + tile.dy);
          option.target = target->id;
          option.slot = static_cast<uint16_t>(slot);
          if (!ScoreOption(actor, &option)) continue;
          // An equal score replaces the earlier choice, so the last of several equal options wins.
          if (found && option.score < best) continue;
          found = true;
          best = option.score;
          choice.actor = actor->id;
          choice.target = target->id;
          choice.slot = static_cast<uint8_t>(slot);
          choice.distance = static_cast<uint8_t>(ArenaComputerDistance(item, target));
        }
      }
    }
  }
  return choice;
}

// ---- The phase ----------------------------------------------------------------------

namespace {

constexpr int kArenaCameraFrames = 2;

enum ArenaComputerStep : uint8_t {
  kComputerChoose,
  kComputerStepActor,
  kComputerCamera,
  kComputerStepTarget,
  kComputerWaitMoves,
  kComputerFight,
  kComputerDone,
};

struct ArenaComputerProc {
  uint8_t step;
  uint8_t wait;
  uint8_t asking;  // 1 while the give-up question is open
  ArenaComputerChoice choice;
};

void RunComputerPhase(Proc* proc) {
  ArenaComputerProc* c = ProcUserArea<ArenaComputerProc>(proc);
  // The question is a blocking child, so this runs only after it has closed and eventAnswer is
  // set. An answer of zero falls through and resumes the step that was interrupted.
  if (c->asking) {
    c->asking = 0;
    if (gLinkArena.eventAnswer) {
      StopArenaPractice();
      ProcStopRoutine(proc);
      return;
    }
  }
  // Giving up is possible only until the fight step is reached.
  if (c->step < kComputerFight && (gKeyState->held & kKeyStart)) {
    EndArenaScorePanels();
    PlayInterfaceSound(kArenaSeGiveUp);
    c->asking = 1;
    AskArenaQuestion(kArenaGiveUpEvent, proc);
    return;
  }
  switch (c->step) {
    case kComputerChoose: {
      const uint8_t team = gLinkArena.currentTeam;
      c->choice = RunArenaComputerTeam(team, PickArenaTargetTeam(team));
      if (c->choice.actor == 0) {
        // Nothing to fight with: the turn passes, and the panels go with the
        // phase, as on every other way out of it.
        EndArenaScorePanels();
        gLinkArena.currentTeam = GetNextArenaTeam(team);
        ProcStopRoutine(proc);
        return;
      }
      // Both units were collected from the roster, so the lookup finds an entry and not -1, which
      // the cast would turn into 255.
      gLinkArena.actingEntry = static_cast<uint8_t>(ArenaEntryOfUnit(c->choice.actor));
      gLinkArena.targetEntry = static_cast<uint8_t>(ArenaEntryOfUnit(c->choice.target));
      gArenaAction = {kArenaActionAttack, 0, c->choice.distance, c->choice.slot};
      c->step = kComputerStepActor;
      return;
    }
    case kComputerStepActor:
      StepArenaUnitForward(UnitInUse(c->choice.actor));
      c->step = kComputerCamera;
      return;
    case kComputerCamera:
      // The view moves to the target only once the actor has stopped walking.
      if (MoveUnitIsAnyMoving()) return;
      if (const MapUnit* target = UnitInUse(c->choice.target)) SetCursorTile(target->x, target->y);
      c->wait = kArenaCameraFrames;
      c->step = kComputerStepTarget;
      return;
    case kComputerStepTarget:
      // With a wait of 2, two passes count down and the third moves the target.
      if (c->wait > 0) {
        --c->wait;
        return;
      }
      StepArenaUnitForward(UnitInUse(c->choice.target));
      UncoverArenaFighters();
      // The target is taken: the panels end before the fight, as the own
      // team's choice of a target ends them. The battle's boxes write their
      // names into the font tiles the panels' figures stand in.
      EndArenaScorePanels();
      c->step = kComputerWaitMoves;
      return;
    case kComputerWaitMoves:
      if (MoveUnitIsAnyMoving()) return;
      // The step advances before the blocking fight starts, so when the fight returns, the next
      // pass reaches the default case and ends the phase.
      c->step = kComputerFight;
      gArenaAction = {kArenaActionAttack, 0, c->choice.distance, c->choice.slot};
      ProcSpawnBlocking(kArenaFightScript, proc);
      return;
    default: ProcStopRoutine(proc); return;
  }
}

// Clearing the area sets the step to kComputerChoose and closes any question flag before the
// routine first runs.
void StartComputerPhase(Proc* proc) {
  *ProcUserArea<ArenaComputerProc>(proc) = {};
  StartArenaScorePanels();
}

}  // namespace

const ProcCommand kArenaComputerPhaseScript[] = {
    ProcCmdCall(StartComputerPhase),
    ProcCmdSetRoutine(RunComputerPhase),
    ProcCmdEnd(),
};
