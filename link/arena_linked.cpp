/*
 * Runs a linked battle as one proc script: team choice, wait screen, shared parameters and
 * roulette, rules, team exchange, battle, standings. Setup calls prepare each step and a routine
 * then repeats every frame until it stops itself or jumps to a label. Position 0 is the master: it
 * draws the first team and the roulette length and sends them with its rule bits and random state,
 * so that the consoles play from the same start. Progress lives in the proc's LinkedBattleState,
 * while gLinkState and gLinkArena hold what the link and the other screens share. Ready barriers
 * between steps keep the consoles together.
 */
#include "link/arena_linked.h"

#include <cstring>

#include "data/arena_effects_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/simple_text.h"
#include "engine/ui/common.h"
#include "flow/screen_display.h"
#include "link/arena_battle.h"
#include "link/arena_effects.h"
#include "link/arena_frame.h"
#include "link/arena_markers.h"
#include "link/arena_modes.h"
#include "link/arena_practice.h"
#include "link/arena_results.h"
#include "link/arena_rules.h"
#include "link/arena_widgets.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_commands.h"
#include "link/link_error_screen.h"
#include "link/link_lobby.h"
#include "link/link_packets.h"
#include "link/serial_link.h"
#include "link/team_list.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/unit_table.h"

namespace {

constexpr int kLinkedMarkerX = 192;
constexpr int kLinkedMarkerY = 16;
constexpr int kLinkedPlayerMarkersX = 80;
constexpr int kLinkedPlayerMarkersY = 32;
constexpr int kLinkedTitlePicture = 4;
// Position p's line stands at row 5 + 3p: rows 5, 8, 11 and 14.
constexpr int kLinkedWaitRowFirst = 5;
constexpr int kLinkedWaitRowStep = 3;
constexpr int kLinkedWaitColumn = 11;
constexpr int kLinkedWaitWidth = 10;
// The longest roulette LinkedRouletteSteps can give, 4 + 3 rounds; CheckLinkedBattleParams uses it
// as its upper bound, so the two must change together.
constexpr int kLinkedMaxRounds = 7;
constexpr int kLinkedSoundRoulette = 125;
constexpr int kLinkedSoundRouletteStop = 126;
constexpr int kLinkedSoundExchange = 124;
constexpr int kLinkedRulesFrames = 180;
// Indexed by player status. The last entry also serves any status outside 0 to 4.
constexpr int kLinkedStatusMessages[5] = {1872, 1873, 1874, 1875, 1875};
// The wait screen's second and third pictures, by language.
constexpr uint32_t kLinkedWaitPictureTables[2] = {kArenaStandingsGraphicsTableA,
                                                  kArenaListPanelGraphicsTable};
constexpr uint32_t kLinkedWaitPictureVram[2] = {kArenaPictureVram, ObjTileAddress(0x340)};
constexpr uint32_t kLinkedGreyPalette = kArenaPanelGreyPalette;
constexpr int kLinkedPositionPaletteBytes = 32;
// 608 / 32 is palette 19, so position p's colours fill palette 19 + p.
constexpr int kLinkedPositionPaletteOffset = 608;  // palette bytes of position 0's colours

// Logged once per kind: a partner's data that failed its checks.
enum LinkedGuard : uint8_t {
  kLinkedGuardParams = 1,
  kLinkedGuardUnitSender = 2,
  kLinkedGuardUnitLength = 4,
  kLinkedGuardSixthUnit = 8,
};
// LinkedGuard bits already logged. They are set and not cleared, so each kind is logged once for
// the whole run, not once per battle.
uint8_t gLinkedGuardsLogged;

// The status packet the wait screen sends: kind, position, group tag, name.
constexpr int kLinkedStatusNameByte = 6;
// Filled in two places: SetupLinkWaitScreen writes the name from byte 6 on, and
// SendLinkStatusPacket writes the first four bytes at each sending. The setup has to come first,
// or the packet carries no current name.
uint8_t gLinkedStatusPacket[kLinkStatusBytes];

void SendLinkStatusPacket() {
  const LinkState& link = *gLinkState;
  gLinkedStatusPacket[0] = kLinkKindStatus;
  gLinkedStatusPacket[1] = link.ownId;
  gLinkedStatusPacket[2] = link.groupTag;
  gLinkedStatusPacket[3] = 0;
  QueueLinkPacket(gLinkedStatusPacket, kLinkStatusBytes);
}

void LogLinkedGuard(LinkedGuard guard, const char* text) {
  if (gLinkedGuardsLogged & guard) return;
  gLinkedGuardsLogged |= guard;
  LogWarning("%s", text);
}

LinkedBattleState* Linked(Proc* proc) { return ProcUserArea<LinkedBattleState>(proc); }

bool IsMaster() { return gLinkState->ownId == 0; }

bool EveryCommandAcked() { return PendingLinkCommands() == 0; }

// True in each frame whose play clock is a multiple of `period`. It keeps no state, so every call
// with the same period in one frame agrees.
bool ClockTick(int period) { return ReadPlayFrameCounter() % static_cast<uint32_t>(period) == 0; }

// Lets a per-frame routine name its message without restarting it each frame. Setting shownMessage
// to -1 beforehand forces the next message up even if it is the same one.
void ShowMessageOnce(LinkedBattleState* s, int id) {
  if (s->shownMessage == id) return;
  s->shownMessage = static_cast<int16_t>(id);
  ShowLinkArenaMessage(id, 1);
}

// --- The wait screen ----------------------------------------------------------------

void DrawPositionLine(int position) {
  const int status = gLinkState->playerStatus[position];
  TextLine* line = &gArenaWork.workLines[position];
  ClearTextLine(line);
  // -1 stands for a joined player, whose team name is drawn instead of a status text.
  const int message = LinkWaitStatusMessage(status);
  const char* text = message >= 0 ? GetMessageText(message) : gLinkArena.teamNames[position];
  // A name in the position's own colours, a text in grey.
  const uint32_t palette =
      message >= 0 ? kLinkedGreyPalette : kArenaFramePalettes + kLinkedPositionPaletteBytes * position;
  // The colours are loaded at each redraw because a line changes between grey and its own palette
  // as the player's status changes.
  LoadRomColors(palette, kLinkedPositionPaletteOffset + kLinkedPositionPaletteBytes * position, 16);
  DrawCenteredTextAt(line, kLinkedWaitColumn, kLinkedWaitRowFirst + kLinkedWaitRowStep * position, text,
                     kLinkedWaitWidth);
}

// Redraws a line only when its status differs from the one last drawn, so the text isn't rebuilt
// every frame. The exchange later reuses cachedStatus as a count of units.
void RedrawPositionLines() {
  for (int position = 0; position < kLinkPositions; ++position) {
    if (gLinkArena.cachedStatus[position] == gLinkState->playerStatus[position]) continue;
    gLinkArena.cachedStatus[position] = gLinkState->playerStatus[position];
    DrawPositionLine(position);
  }
}

void SetupLinkWaitScreen(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  ClearLinkArenaBgs();
  ResetLinkArenaDisplay();
  StartScrollingBackdropBanded(proc, nullptr, 18, 2, 0);
  DecompressRomData(RomAddressAt(kArenaFrameGraphicsTable + 4u * TextLanguage()), kArenaSpriteGraphicsVram);
  for (int i = 0; i < 2; ++i) {
    DecompressRomData(RomAddressAt(kLinkedWaitPictureTables[i] + 4u * TextLanguage()),
                      kLinkedWaitPictureVram[i]);
  }
  char name[kLinkArenaNameBytes] = {};
  ReadLinkArenaTeamName(gLinkArena.chosenTeamSlot, name);
  // The name goes into the static packet once here, and each status sending from this screen
  // repeats it to the partners.
  std::memcpy(gLinkedStatusPacket + kLinkedStatusNameByte, name, kLinkArenaNameBytes);
  SelectLinkArenaFont();
  ReloadFontPalette();
  ResetFontTiles();
  ClearArenaTextSlots();
  // 255 marks each line as not yet drawn, so the first RedrawPositionLines sees a difference from
  // any ordinary status.
  std::memset(gLinkArena.cachedStatus, 255, sizeof gLinkArena.cachedStatus);
  for (int position = 0; position < kLinkPositions; ++position) DrawPositionLine(position);
  StartArenaMarker(kLinkedMarkerX, kLinkedMarkerY, proc);
  StartLinkPlayerMarkers(kLinkedPlayerMarkersX, kLinkedPlayerMarkersY, proc);
  StartArenaFaceClearOfMarkers();
  StartArenaTitlePicture(proc, kLinkedTitlePicture, 0);
  SetArenaBlendNoWindows();
  s->shownMessage = -1;
  ShowMessageOnce(s, kLinkedMsgWaiting);
  RequestBgMapUpload(0xF);
}

// The driver's procs end before the port closes, so none of them is left running on a closed port.
void StopDriver() {
  EndLinkDriverProcs();
  CloseSerialLink();
}

// Starts the connection over without rebuilding the wait screen. The marker is started again
// because EnterRunningStage takes it down, and the message is forced because the old one may
// belong to a later step.
void RestartDriver(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  StopDriver();
  StartLinkDriverProcs(proc);
  s->shownMessage = -1;
  ShowMessageOnce(s, kLinkedMsgWaiting);
  StartArenaMarker(kLinkedMarkerX, kLinkedMarkerY, proc);
}

// Goes back to the team list: the label's commands fade out and clear the markers first, then the
// list starts with a fresh state.
void LeaveWaitScreen(Proc* proc) {
  EndArenaMarker();
  StopDriver();
  ProcGotoLabel(proc, kLinkedAtLeftWait);
}

// The battle is on: every console counts the same players.
void EnterRunningStage() {
  LinkState& link = *gLinkState;
  EndArenaMarker();
  link.stage = kLinkStageRunning;
  // Frame and silence counts gathered while waiting must not count against the running link, so
  // they start from zero.
  link.framesSinceTransfer = 0;
  std::memset(link.silence, 0, sizeof link.silence);
  link.playerCount = static_cast<uint8_t>(CountActiveLinkPlayers());
  // Keeps the count as it was at the start. WaitLinkedStart compares it with the live playerCount
  // to notice a player who joined or dropped out in between.
  gLinkArena.teamCount = link.playerCount;
  DropPendingLinkOutput();
}

int TakeAnyCommand(const uint8_t*, int) { return 1; }

// 600 frames without the acknowledgements a step waits for: the
// communication-error screen takes over, once; true while the step waits no
// more.
bool ExchangeTimedOut(LinkedBattleState* s) {
  // Past the limit the counter stands still, which is what keeps the error screen to a single
  // showing. Calls 1 to 600 answer false; call 601 shows the screen and answers true, as does
  // every later call.
  if (s->timeout > kLinkedTimeoutFrames) return true;
  if (++s->timeout <= kLinkedTimeoutFrames) return false;
  ShowLinkErrorScreen();
  return true;
}

void StartDriver(Proc* proc) { StartLinkDriverProcs(proc); }

}  // namespace

// Gives the message for a status, or -1 for a joined player, where the caller shows the name.
// Unknown values, negative ones included, get the last message instead of reading outside the
// table.
int LinkWaitStatusMessage(int status) {
  if (status == kLinkPlayerJoined) return -1;
  return status >= 0 && status < 5 ? kLinkedStatusMessages[status] : kLinkedStatusMessages[4];
}

void LinkWaitLoop(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  LinkState& link = *gLinkState;
  s->frame = 0;
  RedrawPositionLines();
  const uint16_t fresh = gKeyState->newPresses;
  // While the connect proc runs, the link fields aren't judged yet; B is the one key that acts. B
  // also leaves at any later point of the wait, since this test comes before all the others.
  if (ProcFindByScript(kLinkConnectScript) || (fresh & kKeyB)) {
    if (fresh & kKeyB) {
      PlayLinkArenaSe(kArenaSoundBack);
      LeaveWaitScreen(proc);
    }
    return;
  }
  SetLinkPlayerSelection(link.ownId);
  // A refused console can't join this group, so it goes back to the team list rather than trying
  // again.
  if (link.playerStatus[link.ownId & 3] == kLinkPlayerRefused) {
    LeaveWaitScreen(proc);
    return;
  }
  bool silent = false;
  // One position silent past the limit is enough to restart the driver.
  for (const uint8_t silence : link.silence) silent = silent || silence > kLinkSilenceLimit;
  if (!IsLinkAllReady() || link.framesSinceTransfer > kLinkFrameLimit || silent) {
    RestartDriver(proc);
    return;
  }
  // Only the master can start, and only with a complete group. From then on it returns here each
  // frame, so it sends no more status packets; a master whose group is incomplete falls through
  // and sends them like the others.
  if (IsMaster() && IsLinkGroupComplete()) {
    ShowMessageOnce(s, kLinkedMsgMasterStart);
    if (fresh & kKeyStart) {
      // This must come before SendLinkCommand: it drops pending output, and the start command
      // would be dropped with it.
      EnterRunningStage();
      PlayLinkArenaSe(kArenaSoundDecide);
      const uint8_t start[kLinkedStartBytes] = {kLinkedStartKind, 0, 0, 0};
      SendLinkCommand(start, sizeof start);
      ProcStopRoutine(proc);
    }
    return;
  }
  ShowMessageOnce(s, kLinkedMsgOthersWait);
  if (!IsMaster() && link.playerStatus[link.ownId & 3] == kLinkPlayerJoined) {
    uint8_t command[kLinkCommandMaxBytes];
    int sender = 0;
    // Any command counts as the start, as neither its kind nor its sender is looked at. The bytes
    // themselves aren't used.
    if (ReceiveLinkCommand(command, sizeof command, &sender, TakeAnyCommand) > 0) {
      EnterRunningStage();
      ProcStopRoutine(proc);
      return;
    }
  }
  if (ClockTick(kLinkedCommandPeriod)) SendLinkStatusPacket();
}

// After the start: the counts must agree and the master hears every
// acknowledgement, else the wait screen starts over.
void WaitLinkedStart(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  RedrawPositionLines();
  // The frame count advances only while the player counts agree, because a mismatch already
  // restarts. StartWatchdog has set it to zero beforehand.
  if (gLinkArena.teamCount != gLinkState->playerCount || ++s->frame > kLinkedTimeoutFrames) {
    RestartDriver(proc);
    ProcGotoLabel(proc, kLinkedAtWaitLoop);
    return;
  }
  // Only the master sent a command, so only it waits for acknowledgements; the others go on to the
  // ready barrier that follows in the script.
  if (IsMaster() && !EveryCommandAcked()) return;
  ProcStopRoutine(proc);
}

// --- Parameters and roulette ---------------------------------------------------------

int LinkedRouletteSteps(int first, int teamCount, uint32_t random) {
  // Four to seven whole rounds plus `first`. The highlight starts at 0, so it ends on `first`:
  // with first 2, three teams and random bits 1, 2 + 3 * 5 = 17 steps, and 17 % 3 = 2.
  return first + teamCount * (4 + static_cast<int>(random & 3));
}

void FillLinkedBattleParams(LinkedBattleParams* params, int first, int steps) {
  // The struct is sent as raw bytes, so all of it is cleared first, and no stale bytes go out in
  // places the fields don't cover.
  std::memset(params, 0, sizeof *params);
  const uint8_t rules = gLinkArena.rulesByte;
  params->rule0 = rules & 1;
  params->rule2 = (rules >> 2) & 1;
  params->rule1 = (rules >> 1) & 1;
  params->firstTeam = static_cast<uint8_t>(first);
  params->rouletteSteps = static_cast<uint8_t>(steps);
  RandomState random;
  // The receivers restore this state, so the battle's random numbers run alike on every console.
  CaptureRandomState(&random);
  params->random[0] = random.s0;
  params->random[1] = random.s1;
  params->random[2] = random.s2;
}

// Guards values that come from another console. For four teams and first team 3, at most 3 + 7 * 4
// = 31 steps pass. That the steps really end on firstTeam isn't tested; RunLinkedRoulette puts the
// highlight there at the end.
bool CheckLinkedBattleParams(const LinkedBattleParams* params, int teamCount) {
  const bool ok = params->firstTeam < teamCount && params->rule0 <= 1 && params->rule1 <= 1 &&
                  params->rule2 <= 1 &&
                  params->rouletteSteps <= params->firstTeam + kLinkedMaxRounds * teamCount;
  if (!ok) LogLinkedGuard(kLinkedGuardParams, "linked battle parameters out of range; dropped");
  return ok;
}

void ApplyLinkedBattleParams(const LinkedBattleParams* params) {
  // Replaces the three rule bits and keeps the rest of the byte. Rules 0 and 2 on and rule 1 off
  // give 1 | 0 | 4 = 5.
  gLinkArena.rulesByte = static_cast<uint8_t>((gLinkArena.rulesByte & ~kArenaRuleBits) | params->rule0 |
                                              params->rule1 << 1 | params->rule2 << 2);
  const RandomState random = {params->random[0], params->random[1], params->random[2]};
  RestoreRandomState(&random);
}

void StartLinkedParams(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  s->shownMessage = -1;
  ShowMessageOnce(s, kLinkedMsgOthersWait);
  s->paramsDone = 0;
  s->timeout = 0;
  // The others leave first, steps and their random state alone until the master's command arrives
  // in ExchangeLinkedParams.
  if (!IsMaster()) return;
  // At least one team, so that the remainder below doesn't divide by zero.
  const int teams = gLinkArena.teamCount > 0 ? gLinkArena.teamCount : 1;
  s->first = static_cast<uint8_t>(ReadPlayFrameCounter() % static_cast<uint32_t>(teams));
  s->steps = static_cast<uint8_t>(LinkedRouletteSteps(s->first, teams, NextSecondaryRandom()));
  LinkedBattleParams params;
  FillLinkedBattleParams(&params, s->first, s->steps);
  SendLinkCommand(&params, sizeof params);
  s->paramsDone = 1;
}

void ExchangeLinkedParams(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  if (IsMaster()) {
    // The master already holds the values it sent, so it has nothing to apply and waits just for
    // the acknowledgements.
    if (EveryCommandAcked()) {
      ProcStopRoutine(proc);
    } else if (++s->timeout > kLinkedTimeoutFrames) {
      // As after the start: a partner that never acknowledges sends the
      // consoles back to the wait screen.
      RestartDriver(proc);
      ProcGotoLabel(proc, kLinkedAtWaitLoop);
    }
    return;
  }
  // The command channel acknowledges a command when it arrives, so a
  // parameter command that fails its check cannot be refused: it is dropped,
  // and the master does not send another. Waiting on ends in the error screen.
  if (ExchangeTimedOut(s)) return;
  if (!ClockTick(kLinkedCommandPeriod)) return;
  LinkedBattleParams params;
  int sender = 0;
  const int length = ReceiveLinkCommand(&params, sizeof params, &sender, nullptr);
  // Only a command of exactly this size from position 0 is taken as parameters; anything else is
  // ignored and the wait goes on.
  if (length != static_cast<int>(sizeof params) || sender != 0) return;
  if (!CheckLinkedBattleParams(&params, gLinkArena.teamCount)) return;
  ApplyLinkedBattleParams(&params);
  s->first = params.firstTeam;
  s->steps = params.rouletteSteps;
  s->paramsDone = 1;
  ProcStopRoutine(proc);
}

void StartLinkedRoulette(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  s->shownMessage = -1;
  ShowMessageOnce(s, kLinkedMsgRoulette);
  // The step count was worked out for a highlight that starts at team 0; another start would end
  // the run on the wrong team.
  s->highlight = 0;
  s->frame = 0;
  SetLinkPlayerSelection(0);
  // Opens the ready barrier the script waits at next, so that the consoles begin the roulette
  // together.
  ResetLinkReadyMask();
}

// Moves the highlight one team every kLinkedRouletteFrames frames. The last step falls through and
// shows the result in the same frame, and a count of zero shows it at once.
void RunLinkedRoulette(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  const int teams = gLinkArena.teamCount > 0 ? gLinkArena.teamCount : 1;
  if (s->steps > 0) {
    if (++s->frame < kLinkedRouletteFrames) return;
    s->frame = 0;
    s->highlight = static_cast<uint8_t>((s->highlight + 1) % teams);
    SetLinkPlayerSelection(s->highlight);
    PlayInterfaceSound(kLinkedSoundRoulette);
    if (--s->steps > 0) return;
  }
  // The steps end on `first`; the highlight is put there all the same.
  s->highlight = s->first;
  SetLinkPlayerSelection(s->first);
  // The other teams' messages are numbered in a row by position, so the team number is added to
  // the first one.
  ShowMessageOnce(s, s->first == gLinkState->ownId ? kLinkedMsgOwnFirst : kLinkedMsgTeamFirst + s->first);
  gLinkArena.firstTeam = s->first;
  ProcStopRoutine(proc);
}

// --- The team exchange ----------------------------------------------------------------

void LoadOwnArenaTeamForLink() {
  // Clears partners' units too, so this must run before the first unit is received, which is why
  // the script calls it ahead of RunLinkedExchange.
  WipeAllUnitRecords();
  const int own = gLinkState->ownId & 3;
  MapUnit units[kLinkArenaTeamUnits];
  char name[kLinkArenaNameBytes];
  ReadLinkArenaTeam(gLinkArena.chosenTeamSlot, units, name);
  // The own name beside the partners' (theirs come with their status
  // packets): the rankings and the battle's texts read it there.
  std::memset(gLinkArena.teamNames[own], 0, sizeof gLinkArena.teamNames[own]);
  std::memcpy(gLinkArena.teamNames[own], name, kLinkArenaNameBytes);
  std::memcpy(gArenaWork.practiceNames[own], gLinkArena.teamNames[own], sizeof gArenaWork.practiceNames[own]);
  for (int k = 0; k < kLinkArenaTeamUnits; ++k) {
    // Each position owns a block of kSideSize unit ids that starts at 1, not 0: position 2's first
    // unit has the id 2 * kSideSize + 1. TakeLinkedUnitCommand places partners' units by the same
    // rule.
    const int id = own * kSideSize + 1 + k;
    MapUnit* unit = UnitBySlot(id);
    CopyUnitRecordKeepId(&units[k], unit);
    unit->id = static_cast<uint8_t>(id);
    if (unit->character) PrepareArenaUnit(unit, gLinkArena.rulesByte);
  }
  // The first unit stands for the team in portraits; an empty first slot leaves portrait 0.
  const MapUnit* leader = UnitBySlot(own * kSideSize + 1);
  gLinkArena.leaderPortrait[own] = leader->character ? static_cast<uint16_t>(UnitSmallPortraitId(leader)) : 0;
  // From here on cachedStatus counts the units each position has delivered, so the statuses the
  // wait screen left in it must go.
  std::memset(gLinkArena.cachedStatus, 0, sizeof gLinkArena.cachedStatus);
  gLinkState->readyMask = static_cast<uint8_t>(1 << own);
}

bool TakeLinkedUnitCommand(int sender, const uint8_t* payload, int length) {
  // The console's own position is refused as well: a unit taken under it would overwrite the team
  // loaded from the save.
  if (sender < 0 || sender >= kLinkPositions || sender == gLinkState->ownId || !IsLinkPlayerActive(sender)) {
    LogLinkedGuard(kLinkedGuardUnitSender, "linked unit from an unexpected sender; dropped");
    return false;
  }
  if (length < kSavedUnitBytes) {
    LogLinkedGuard(kLinkedGuardUnitLength, "linked unit command too short; dropped");
    return false;
  }
  uint8_t& count = gLinkArena.cachedStatus[sender];
  // Never past the sender's fifth unit.
  if (count >= kLinkedTeamUnits) {
    LogLinkedGuard(kLinkedGuardSixthUnit, "linked unit past a team's fifth; dropped");
    return false;
  }
  // A unit's place follows from how many came before it, so the third command from a sender fills
  // that team's third slot. The commands carry no index, and their order is the team's order.
  const int id = sender * kSideSize + 1 + count;
  MapUnit* unit = UnitBySlot(id);
  UnpackSavedUnit(payload, unit);
  // Set after unpacking, so that the record's id matches the slot it lies in.
  unit->id = static_cast<uint8_t>(id);
  if (unit->character && !unit->unitClass) WipeUnitRecord(unit);  // an unknown class: no unit
  if (unit->character) {
    PrepareArenaUnit(unit, gLinkArena.rulesByte);
    // Without the show-units rule a partner's units start covered; the console's own units don't
    // get this flag.
    if (!(gLinkArena.rulesByte & kArenaRuleShowUnits)) unit->state |= kArenaUnitCovered;
  }
  if (count == 0) {
    gLinkArena.leaderPortrait[sender] =
        unit->character ? static_cast<uint16_t>(UnitSmallPortraitId(unit)) : 0;
  }
  // An empty or wiped unit counts too. Otherwise a team with fewer than five units would never
  // complete the exchange.
  ++count;
  return true;
}

// The own position is checked like the others, since RunLinkedExchange keeps its sent count in the
// same array. Positions without an active player are passed over.
bool LinkedExchangeComplete() {
  for (int position = 0; position < kLinkPositions; ++position) {
    if (IsLinkPlayerActive(position) && gLinkArena.cachedStatus[position] < kLinkedTeamUnits) return false;
  }
  return true;
}

void RunLinkedExchange(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  const int own = gLinkState->ownId & 3;
  if (ClockTick(kLinkedExchangeSoundFrames)) PlayInterfaceSound(kLinkedSoundExchange);
  // The exchange itself counts no frames: with four consoles each takes
  // fifteen units, one every 38 frames, so it alone runs past 532 frames and
  // one command sent again would end a sound battle. A partner that falls
  // silent is the link watchdog's; the 600 frames count the wait for the
  // acknowledgements after it.
  if (s->sentUnits < kLinkedTeamUnits) {
    uint8_t team[kLinkArenaTeamBytes + 4] = {};
    ReadLinkArenaTeamSlot(gLinkArena.chosenTeamSlot, team);
    // At most one unit is queued per frame. A negative result means it wasn't taken, so sentUnits
    // stays and the same unit is tried again next frame.
    if (SendLinkCommand(team + kLinkArenaTeamUnitsOffset + s->sentUnits * kSavedUnitBytes,
                        kLinkedUnitCommandBytes) >= 0) {
      ++s->sentUnits;
    }
    gLinkArena.cachedStatus[own] = s->sentUnits;
  }
  if (ClockTick(kLinkedCommandPeriod)) {
    uint8_t command[kLinkCommandMaxBytes];
    int sender = 0;
    const int length = ReceiveLinkCommand(command, sizeof command, &sender, nullptr);
    if (length > 0) TakeLinkedUnitCommand(sender, command, length);
  }
  if (!LinkedExchangeComplete()) return;
  // Just the own bit is set, so FinishLinkedExchange has to hear from each partner afresh.
  gLinkState->readyMask = static_cast<uint8_t>(1 << own);
  ProcStopRoutine(proc);
}

void FinishLinkedExchange(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  if (ClockTick(kLinkedExchangeSoundFrames)) PlayInterfaceSound(kLinkedSoundExchange);
  if (ExchangeTimedOut(s)) return;
  // Polled on a line of its own so that it runs every frame; inside the && below it would be
  // skipped while acknowledgements are outstanding.
  const bool allReady = PollLinkAllReady();
  if (EveryCommandAcked() && allReady) ProcStopRoutine(proc);
}

// --- The end ---------------------------------------------------------------------------

void FinishLinkedBattle(Proc* proc) {
  const int placing = ComputeOwnArenaPlacing();
  const uint32_t score = gLinkArena.teamScore[gLinkState->ownId & 3];
  ReadLinkArenaRanking(gArenaRanking);
  const int row =
      TallyArenaResults(placing, gLinkArena.teamCount - 1, (gLinkArena.rulesByte >> 1) & 1, score);
  WriteLinkArenaRanking(gArenaRanking);
  // A negative row means there is no ranking row to show, so the result screen is left out and
  // just the music fades.
  if (row >= 0) {
    StartBattleResultScreen(row, proc);
  } else {
    FadeOutMusic(1);
  }
}

namespace {

// --- Screens between the steps -----------------------------------------------------------

constexpr int kLinkedExchangeColumns = 12;
constexpr int kLinkedExchangeBg = 2;
constexpr int kLinkedExchangeRow = 9;
constexpr int kLinkedExchangeColumn = 9;

// The exchange screen's pulsing blend: BG2 over the other layers, its
// weight rising and falling over 64 frames.
struct LinkedPulseState {
  // Wrapping at 65536 doesn't disturb the pulse, because that is a multiple of its 64 frames.
  uint16_t counter;
};

void PulseBlend(Proc* proc) {
  LinkedPulseState* s = ProcUserArea<LinkedPulseState>(proc);
  ++s->counter;
  int a = s->counter & 63;
  if (s->counter & 32) a = 64 - a;
  // The cap makes a plateau: count 10 gives weights 10 and 6, counts 16 to 48 hold 16 and 0, and
  // count 60 gives 4 and 12. The two weights sum to 16 throughout, so the picture doesn't
  // brighten.
  const int w = a < kBlendWeightMax ? a : kBlendWeightMax;
  SetBlendEffect(kBlendAlpha, w, kBlendWeightMax - w, 0);
}

const ProcCommand kLinkedPulseScript[] = {
    ProcCmdSetRoutine(PulseBlend),
    ProcCmdEnd(),
};

void StartPulseBlend(Proc* parent) {
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(1, 1, 0, 1, 1);
  // If no proc can be had, the screen goes on without the pulse.
  if (Proc* pulse = ProcTrySpawn(kLinkedPulseScript, parent))
    ProcUserArea<LinkedPulseState>(pulse)->counter = 0;
}

// The proc has to end as well, since it would set the blend again on its next frame.
void EndPulseBlend() {
  EndProcsOfScript(kLinkedPulseScript);
  ClearArenaBlend();
}

// Called once the screen is black, so that the sprites and the backdrop don't vanish in view.
void EndMarkersAndBackdrop(Proc*) {
  EndLinkPlayerMarkers();
  EndScrollingBackdrop();
  EndArenaFace();
}

}  // namespace

void SetupLinkedRulesDisplay(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  ClearLinkArenaBgs();
  // The fade to black before left every layer off under a full darkening:
  // the arena's frame shows them again, and its blend replaces the dark.
  ResetLinkArenaDisplay();
  SetArenaBlend();
  LoadArenaRulesGraphics();
  StartRulesBullets();
  ClearArenaTextSlots();
  DrawArenaRulesPage();
  // The screen's title stays up through the rules (it ends with the
  // exchange), but clearing the wait screen's layers took its plate from
  // BG2: the picture is drawn again, after the rules' graphics as on the
  // rules screen, rather than leaving the wait screen's lines under the page.
  StartArenaTitlePicture(proc, kLinkedTitlePicture, 0);
  s->shownMessage = -1;
  ShowMessageOnce(s, kLinkedMsgRules);
  RequestBgMapUpload(0xF);
}

void SetupLinkedExchangeScreen(Proc* proc) {
  ClearLinkArenaBgs();
  // The layers again after the fade to black; the pulsing blend below
  // replaces the fade's darkening.
  ResetLinkArenaDisplay();
  ClearArenaTextSlots();
  // On background 2, the layer the pulsing blend fades in and out.
  TextLine* line = &gArenaWork.workLines[0];
  const char* text = GetMessageText(kLinkedMsgExchange);
  // The text gets 12 columns of 8 pixels, 96 in all.
  DrawTextInRoom(line, 0, kLinkedExchangeColumns * 8, GetTextColor(line), text);
  PutTextLineOnMap(
      line, BgMapBuffer(kLinkedExchangeBg) + kLinkedExchangeRow * kMapBufferWidth + kLinkedExchangeColumn);
  RequestBgMapUpload(0xF);
  StartPulseBlend(proc);
}

void EndLinkedRulesDisplay(Proc*) {
  EndRulesBullets();
  EndArenaTitlePicture();
  ClearArenaBlend();
  // Background 1 returns to its origin, so that the next screen's map isn't drawn shifted.
  SetBgScroll(1, 0, 0);
}

namespace {

void LoadOwnTeam(Proc* proc) {
  LinkedBattleState* s = Linked(proc);
  // RunLinkedExchange leaves this count alone, so FinishLinkedExchange starts its wait from zero.
  s->timeout = 0;
  s->sentUnits = 0;
  LoadOwnArenaTeamForLink();
}

void AfterExchange(Proc*) { EndPulseBlend(); }

// --- Script calls ---------------------------------------------------------------------------

void SetFadeBusy(Proc*) { SetArenaFadeBusy(); }
// Paired with SetFadeBusy: set before a fade to black and cleared after the next fade in, so the
// colour cycles also hold while the screen is being rebuilt.
void ClearFadeBusy(Proc*) { ClearArenaFadeBusy(); }

void StartList(Proc* proc) {
  *Linked(proc) = {};
  // The clear above leaves 0, which could pass for a message id; -1 can't. This runs again
  // whenever the player returns from the wait screen.
  Linked(proc)->shownMessage = -1;
  LoadArenaRulesFromSettings();
  StartTeamList(proc);
}

void AfterList(Proc* proc) {
  // Backing out of the list skips the wait screen and goes straight to the link reset.
  if (gLinkArena.chosenTeamSlot == kArenaNoSlot) ProcGotoLabel(proc, kLinkedAtEnd);
}

void LeaveTeamList(Proc*) {
  EndArenaTitlePicture();
  ClearArenaBlend();
}

// Also clears the frame count that WaitLinkedStart uses as its time limit.
void StartWatchdog(Proc* proc) {
  Linked(proc)->frame = 0;
  SetWatchdogLevel(3);
}

// Must come right before WaitLinkAllReady: ready bits left from the last barrier would let this
// console through early.
void StartBarrier(Proc*) { ResetLinkReadyMask(); }

void AfterParams(Proc* proc) { StartLinkedRoulette(proc); }

void RouletteStopSound(Proc*) { PlayInterfaceSound(kLinkedSoundRouletteStop); }

void StartBattle(Proc*) { StartArenaBattle(); }

void StopDriverAfterBattle(Proc*) {
  // The watchdog goes off before the driver ends, or the silence that follows would look like a
  // lost partner. The port itself stays open until ClosePort, after the standings.
  SetWatchdogLevel(0);
  EndLinkDriverProcs();
}

void ShowStandings(Proc* proc) { StartArenaStandings(proc); }

void ClosePort(Proc*) { CloseSerialLink(); }

void StopDriverAfterDraw(Proc*) {
  SetWatchdogLevel(0);
  EndLinkDriverProcs();
  CloseSerialLink();
}

// Reached only after a battle played to its result; a draw or leaving the list jumps past it.
void Unlock(Proc*) { UnlockArenaRulesEntry(); }

void ResetLink(Proc*) { ResetLinkState(); }

}  // namespace

// A yield after a call that starts a child lets the child work before the next command: AfterList
// reads the slot the team list chose. Each barrier is a call that clears the ready mask followed
// by the WaitLinkAllReady routine, and the two have to stay in that order. Leaving the wait screen
// loops back to the first label, while every way out passes kLinkedAtEnd, where the link state is
// reset.
const ProcCommand kLinkedModeScript[] = {
    ProcCmdName("SIOBAT"),

    ProcCmdLabel(kLinkedAtTeamList),
    ProcCmdCall(StartList),
    ProcCmdYield(),
    ProcCmdCall(AfterList),
    ProcCmdCall(LeaveTeamList),
    ProcCmdCall(SetupLinkWaitScreen),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(ClearFadeBusy),
    ProcCmdCall(StartDriver),

    ProcCmdLabel(kLinkedAtWaitLoop),
    ProcCmdSetRoutine(LinkWaitLoop),
    ProcCmdCall(StartWatchdog),
    ProcCmdSetRoutine(WaitLinkedStart),
    ProcCmdCall(StartBarrier),
    ProcCmdSetRoutine(WaitLinkAllReady),

    // Parameters, then the roulette.
    ProcCmdCall(StartLinkedParams),
    ProcCmdSetRoutine(ExchangeLinkedParams),
    ProcCmdCall(AfterParams),
    ProcCmdSetRoutine(WaitLinkAllReady),
    ProcCmdSetRoutine(RunLinkedRoulette),
    ProcCmdSleep(10),
    ProcCmdCall(RouletteStopSound),
    ProcCmdSleep(80),

    // The rules.
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(EndMarkersAndBackdrop),
    ProcCmdCall(SetupLinkedRulesDisplay),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(ClearFadeBusy),
    ProcCmdSleep(kLinkedRulesFrames),
    ProcCmdCall(StartBarrier),
    ProcCmdSetRoutine(WaitLinkAllReady),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),

    // The teams.
    ProcCmdCall(EndLinkedRulesDisplay),
    ProcCmdCall(SetupLinkedExchangeScreen),
    ProcCmdCall(StartChildBankFadeFromBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(ClearFadeBusy),
    ProcCmdCall(LoadOwnTeam),
    ProcCmdSetRoutine(RunLinkedExchange),
    ProcCmdSetRoutine(FinishLinkedExchange),
    ProcCmdCall(AfterExchange),
    ProcCmdCall(StartBarrier),
    ProcCmdSetRoutine(WaitLinkAllReady),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(EndMarkersAndBackdrop),
    ProcCmdSleep(1),

    // The battle: a stop ends the mode, a draw goes to label 4.
    ProcCmdCall(StartBattle),
    ProcCmdSetRoutine(WaitArenaBattleMap),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(StopDriverAfterBattle),
    ProcCmdCall(ShowStandings),
    ProcCmdYield(),
    ProcCmdCall(ClosePort),
    ProcCmdCall(FinishLinkedBattle),
    ProcCmdYield(),
    ProcCmdSleep(1),
    ProcCmdCall(Unlock),
    ProcCmdGoto(kLinkedAtEnd),

    ProcCmdLabel(kLinkedAtLeftWait),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(EndMarkersAndBackdrop),
    ProcCmdGoto(kLinkedAtTeamList),

    ProcCmdLabel(kLinkedAtDraw),
    ProcCmdCall(StartBarrier),
    ProcCmdSetRoutine(WaitLinkAllReady),
    ProcCmdSleep(1),
    ProcCmdCall(SetFadeBusy),
    ProcCmdCall(StartChildBankFadeToBlackSpeed32),
    ProcCmdYield(),
    ProcCmdCall(StopDriverAfterDraw),

    ProcCmdLabel(kLinkedAtEnd),
    ProcCmdCall(ResetLink),
    ProcCmdEnd(),
};
