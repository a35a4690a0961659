// The arena battle's phase of a team played on another console: its
// choices arrive as actions over the command channel and are replayed here.
// Each step takes only the kinds it expects; the others wait their turn.
// What arrives is checked, and an action that fails is dropped.
#include <cstring>
#include <initializer_list>

#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/text/messages.h"
#include "engine/ui/help_box.h"
#include "engine/ui/menu.h"
#include "link/arena_battle.h"
#include "link/arena_battle_steps.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_commands.h"
#include "link/link_packets.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "rules/items.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/link_arena_save.h"
#include "rules/unit_table.h"

namespace {

constexpr int kArenaGaveUpText = 1849;
constexpr int kArenaDrawText = 1851;
constexpr int kArenaPopupFrames = 90;
constexpr int kArenaActionKinds = 8;

uint32_t gArenaTakenKinds;

// Leaves the kinds the step does not take; takes the rest, malformed ones
// too, so that they can be dropped rather than block the queue.
int TakeArenaKind(const uint8_t* payload, int length) {
  if (length < 1 || payload[0] == kArenaActionNone || payload[0] >= kArenaActionKinds) return 1;
  return (gArenaTakenKinds >> payload[0]) & 1;
}

bool InSendersRoster(uint8_t unit, int sender) {
  const int entry = ArenaEntryOfUnit(unit);
  return entry >= 0 && ArenaEntryTeam(entry) == sender;
}

bool InOtherRoster(uint8_t unit, int sender) {
  const int entry = ArenaEntryOfUnit(unit);
  return entry >= 0 && ArenaEntryTeam(entry) != sender;
}

// The unit the step before picked: the acting unit, or the target.
uint8_t PickedUnit(uint8_t entry) {
  const MapUnit* unit = ArenaEntryUnit(entry);
  return unit ? unit->id : 0;
}

// An attack needs a weapon in the slot that the actor wields and that
// reaches the distance, or the distance the actor's own console chose for it.
bool IsAttackPossible(uint8_t distance, uint8_t slot) {
  if ((distance != 1 && distance != 2) || slot >= kUnitItemSlots) return false;
  const MapUnit* actor = ArenaEntryUnit(gLinkArena.actingEntry);
  const MapUnit* target = ArenaEntryUnit(gLinkArena.targetEntry);
  if (!actor || !target || ArenaWeaponRowState(actor, slot) != kMenuItemUsable) return false;
  const int weapon = UnitItemAt(actor, slot);
  return ItemRangeIncludes(weapon, distance) || ArenaPlayerDistance(weapon, target) == distance;
}

enum DropReason { kDropFailsChecks, kDropOffTurn, kDropReasons };

void LogDroppedAction(const uint8_t* action, int length, int sender, DropReason reason) {
  static bool logged[kDropReasons][kArenaActionKinds];
  const int kind = length >= 1 && action[0] < kArenaActionKinds ? action[0] : 0;
  if (logged[reason][kind]) return;
  logged[reason][kind] = true;
  LogWarning(reason == kDropOffTurn ? "arena action of kind %d from position %d dropped: not its turn"
                                    : "arena action of kind %d from position %d dropped: it fails its checks",
             length >= 1 ? action[0] : -1, sender);
}

// The remote steps read the picks back from the entries.
void NotePick(const ArenaAction& action) {
  if (action.kind == kArenaActionPickUnit)
    gLinkArena.actingEntry = static_cast<uint8_t>(ArenaEntryOfUnit(action.a));
  if (action.kind == kArenaActionPickTarget)
    gLinkArena.targetEntry = static_cast<uint8_t>(ArenaEntryOfUnit(action.a));
}

}  // namespace

bool IsArenaActionValid(const uint8_t* action, int sender) {
  if (sender < 0 || sender >= kArenaTeams) return false;
  switch (action[0]) {
    case kArenaActionPickUnit: return InSendersRoster(action[1], sender);
    case kArenaActionUnpickUnit: {
      const uint8_t picked = PickedUnit(gLinkArena.actingEntry);
      return picked && action[1] == picked && action[2] == picked && InSendersRoster(picked, sender);
    }
    case kArenaActionPickTarget:
      return InOtherRoster(action[1], sender) && InSendersRoster(action[2], sender);
    case kArenaActionUnpickTarget: {
      const uint8_t picked = PickedUnit(gLinkArena.targetEntry);
      return picked && action[2] == picked && InOtherRoster(picked, sender);
    }
    case kArenaActionAttack: return IsAttackPossible(action[2], action[3]);
    case kArenaActionGiveUp:
    case kArenaActionDraw: return action[1] == sender;
    default: return false;
  }
}

bool ReceiveArenaAction(uint32_t kindMask, int* sender) {
  for (;;) {
    // Room for the longest command, so that one of the wrong length is
    // dropped here like any other failing action.
    uint8_t buffer[kLinkCommandMaxBytes] = {};
    int from = -1;
    gArenaTakenKinds = kindMask;
    const int length = ReceiveLinkCommand(buffer, sizeof buffer, &from, TakeArenaKind);
    if (length == 0) return false;
    // Only the console whose team is on move plays; in linked battles a
    // team is its console's position.
    if (from != gLinkArena.currentTeam) {
      LogDroppedAction(buffer, length, from, kDropOffTurn);
      continue;
    }
    if (length != static_cast<int>(sizeof(ArenaAction)) || !IsArenaActionValid(buffer, from)) {
      LogDroppedAction(buffer, length, from, kDropFailsChecks);
      continue;
    }
    std::memcpy(&gArenaAction, buffer, sizeof gArenaAction);
    NotePick(gArenaAction);
    if (sender) *sender = from;
    return true;
  }
}

namespace {

enum ArenaRemoteLabel : int16_t {
  kRemoteUnit = 0,
  kRemoteTarget = 1,
  kRemoteAttack = 2,
  kRemoteGaveUp = 3,
  kRemoteDraw = 4,
  kRemoteEnd = 9,
};

struct ArenaRemoteProc {
  int16_t popupFrames;
};

uint32_t Kinds(std::initializer_list<int> kinds) {
  uint32_t mask = 0;
  for (int kind : kinds) mask |= 1u << kind;
  return mask;
}

void SendSoundCallOnB() {
  if (!(gKeyState->newPresses & kKeyB)) return;
  const uint8_t call[4] = {kLinkKindSoundCall, gLinkState->ownId, 0, 0};
  QueueLinkPacket(call, sizeof call);
}

// A pop-up of the message with the name of the team on move in front of it,
// put into the decoded message the box reads.
void PopUpTeamMessage(int textId) {
  char name[kLinkArenaNameBytes + 1] = {};
  const char* from = gLinkArena.teamNames[gLinkArena.currentTeam & 3];
  // A partner's name stops at the first control byte: no text codes from
  // the cable.
  for (int i = 0; i < kLinkArenaNameBytes && static_cast<uint8_t>(from[i]) >= 0x20; ++i) name[i] = from[i];
  char* text = GetMessageText(textId);
  GetMessageTextInto(textId, text);  // afresh: a name put in before goes
  InsertText(text, name);
  PopUpArenaHelpBox(textId);
}

void RemoteWaitUnit(Proc* proc) {
  SendSoundCallOnB();
  int sender = -1;
  if (!ReceiveArenaAction(Kinds({kArenaActionPickUnit, kArenaActionGiveUp, kArenaActionDraw}), &sender))
    return;
  ArenaRemoteProc* r = ProcUserArea<ArenaRemoteProc>(proc);
  switch (gArenaAction.kind) {
    case kArenaActionPickUnit:
      StepArenaUnitForward(UnitInUse(gArenaAction.a));
      ProcGotoLabel(proc, kRemoteTarget);
      break;
    case kArenaActionGiveUp:
      PopUpTeamMessage(kArenaGaveUpText);
      r->popupFrames = kArenaPopupFrames;
      ProcGotoLabel(proc, kRemoteGaveUp);
      break;
    default:
      PopUpTeamMessage(kArenaDrawText);
      r->popupFrames = kArenaPopupFrames;
      ProcGotoLabel(proc, kRemoteDraw);
      break;
  }
}

void RemoteWaitTarget(Proc* proc) {
  SendSoundCallOnB();
  if (!ReceiveArenaAction(Kinds({kArenaActionUnpickUnit, kArenaActionPickTarget}), nullptr)) return;
  if (gArenaAction.kind == kArenaActionPickTarget) {
    StepArenaUnitForward(UnitInUse(gArenaAction.a));
    ProcGotoLabel(proc, kRemoteAttack);
    return;
  }
  StepArenaUnitBack(UnitInUse(gArenaAction.a));
  ProcGotoLabel(proc, kRemoteUnit);
}

void RemoteWaitAttack(Proc* proc) {
  SendSoundCallOnB();
  if (!ReceiveArenaAction(Kinds({kArenaActionUnpickTarget, kArenaActionAttack}), nullptr)) return;
  if (gArenaAction.kind == kArenaActionAttack) {
    UncoverArenaFighters();
    ProcStopRoutine(proc);
    return;
  }
  StepArenaUnitBack(UnitInUse(gArenaAction.b));
  ProcGotoLabel(proc, kRemoteTarget);
}

void StartRemoteFight(Proc* proc) { ProcSpawnBlocking(kArenaFightScript, proc); }

void WaitRemotePopup(Proc* proc) {
  ArenaRemoteProc* r = ProcUserArea<ArenaRemoteProc>(proc);
  if (--r->popupFrames > 0) return;
  CloseArenaHelpBox();
  ReloadArenaSpriteTiles();
  ProcStopRoutine(proc);
}

void StartRemoteRetreat(Proc* proc) { ProcSpawnBlocking(kArenaRetreatScript, proc); }

void RemoteTeamGaveUp(Proc*) { OwnTeamGiveUp(gLinkArena.currentTeam); }

void RemoteTeamsDrew(Proc*) { AgreeArenaDraw(); }

}  // namespace

const ProcCommand kArenaRemotePhaseScript[] = {
    ProcCmdLabel(kRemoteUnit),
    ProcCmdSetRoutine(RemoteWaitUnit),
    ProcCmdGoto(kRemoteUnit),
    ProcCmdLabel(kRemoteTarget),
    ProcCmdSetRoutine(RemoteWaitTarget),
    ProcCmdGoto(kRemoteTarget),
    ProcCmdLabel(kRemoteAttack),
    ProcCmdSetRoutine(RemoteWaitAttack),
    ProcCmdCall(StartRemoteFight),
    ProcCmdYield(),
    ProcCmdGoto(kRemoteEnd),
    ProcCmdLabel(kRemoteGaveUp),
    ProcCmdCall(StartRemoteRetreat),
    ProcCmdYield(),
    ProcCmdSetRoutine(WaitRemotePopup),
    ProcCmdCall(RemoteTeamGaveUp),
    ProcCmdGoto(kRemoteEnd),
    ProcCmdLabel(kRemoteDraw),
    ProcCmdSetRoutine(WaitRemotePopup),
    ProcCmdCall(RemoteTeamsDrew),
    ProcCmdLabel(kRemoteEnd),
    ProcCmdEnd(),
};
