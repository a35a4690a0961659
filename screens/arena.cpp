// The arena: the keeper names the bet for a duel against a generated
// opponent, takes the gold, and after the duel (shown by the battle scene)
// pays out on the same screen. Two scripts make it up: the bet and the
// aftermath; a resumed suspend save enters at the aftermath.
#include "screens/arena.h"

#include "battleanim/battle_anim.h"
#include "engine/core/ewram_data.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/core/timed_procs.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "flow/game_controller.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/battle_map_main.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/action_data.h"
#include "rules/active_unit.h"
#include "rules/arena.h"
#include "rules/battle_setup.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/convoy.h"
#include "rules/item_text.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/move_unit.h"
#include "rules/save/play_records.h"
#include "rules/save/suspend_save.h"
#include "rules/unit_table.h"
#include "screens/shop_helpers.h"

// Runs the arena as a chain of process scripts whose steps are the small functions below. The bet
// script ends either at its leaving label, after a refusal, or by starting the duel and carrying
// on as the aftermath script in the same process. The steps pass nothing to each other directly:
// opponent, weapon and unit sit in gArenaState, while the bet and result come from GetArenaValue
// and GetArenaMatchState. On each path a logic pause is matched by one resume and an animation
// lock by one unlock, so an added exit must keep both balanced.
EWRAM_DATA KeeperSpeech gArenaSpeech;

namespace {

constexpr int kArenaKeeperFace = 103;
constexpr int kArenaFaceX = 32;
constexpr int kArenaFaceY = 8;
constexpr uint32_t kArenaFaceBits = 3;
constexpr int kArenaRegularVisits = 5;
constexpr int kArenaDuelTag = 7;
constexpr int kArenaActionId = 25;
constexpr uint32_t kArenaUnitFoughtBit = 0x40;
constexpr int kArenaGoldSound = 185;
constexpr int kArenaPayoutWait = 60;

constexpr uint32_t kArenaFrameMap = kShopFrameMap;
constexpr int kArenaFrameBase = 0x1000;
// The top four bits of a background map entry select its palette bank, so 0xC000 means bank 12. It
// has to agree with kArenaBackdropFirstBank, where the backdrop's colours are loaded; four banks
// from there fill 12 to 15, the last of the sixteen.
constexpr int kArenaBackdropBase = 0xC000;
constexpr int kArenaBackdropFirstBank = 12;
constexpr int kArenaBackdropBanks = 4;

constexpr int kArenaCombatantsLabel = 1225;
constexpr int kArenaNameTiles = 7;

// Label numbers for ProcGotoLabel. The bet and the aftermath each place their own
// kArenaLabelLeave, and kArenaMusicDone belongs to the music child alone.
enum ArenaLabel : uint16_t {
  kArenaLabelDuel = 0,
  kArenaLabelAftermath = 1,
  kArenaLabelLeave = 2,
  kArenaMusicDone = 3,
};

// Accepts a tile block stored either compressed or plain. A compressed one passes through the
// shared work buffer, whose previous contents are lost; if the address yields neither form, the
// map keeps what it had.
void ArenaLoadTileBlock(uint32_t address, uint16_t* map, int base) {
  if (RomCompressedSizeAt(address) != 0) {
    uint8_t* work = SharedWorkBuffer();
    DecompressBounded(ConsoleAddress<const void>(address), work, kSharedWorkBufferSize);
    CopyTileBlockWithBase(map, work, base);
  } else if (const uint8_t* block = RomData<uint8_t>(address, 2)) {
    CopyTileBlockWithBase(map, block, base);
  }
}

// Reads the process's user area as a MoveUnit, so it may be given only processes of
// kMoveUnitScript.
void ArenaHideMoveUnit(Proc* proc) { MoveUnitHide(ProcUserArea<MoveUnit>(proc)); }
void ArenaShowMoveUnit(Proc* proc) { MoveUnitShow(ProcUserArea<MoveUnit>(proc)); }

// Used by both scripts, and run while the screen is black. The moving map units are only hidden
// here; ArenaCleanup shows them again on the way out.
void SetupArenaScreen(Proc* proc) {
  ProcForEachWithScript(kMoveUnitScript, ArenaHideMoveUnit);
  ResetShopScreen();
  SetupDialogueLines(0x200, 2, false);
  PutDialogueFace(kArenaKeeperFace, kArenaFaceX, kArenaFaceY, kArenaFaceBits, kKeeperSpeaker);
  uint16_t* frame = BgMapBuffer(1);
  ArenaLoadTileBlock(kArenaFrameMap, frame, kArenaFrameBase);
  // Clears rows 8 to 20, columns 0 to 30, so that only the top eight rows of the frame remain. It
  // must follow the frame's load, which would otherwise put those tiles back.
  for (int row = 8; row < 8 + 13 && row < 32; ++row) {
    for (int column = 0; column < 31; ++column) frame[row * 32 + column] = 0;
  }
  DrawGoldWindow(proc);
  SetUpKeeperWindows(88, kKeeperAllLayers);
  if (RomCompressedSizeAt(kArenaBackdropTiles) != 0) {
    // The 0x4000 limit is 512 sixteen-colour tiles of 32 bytes and keeps the output from running
    // past that block of video memory.
    DecompressBounded(ConsoleAddress<const void>(kArenaBackdropTiles),
                      ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(3))), 0x4000);
  }
  ArenaLoadTileBlock(kArenaBackdropMap, BgMapBuffer(3), kArenaBackdropBase);
  const int bytes = kArenaBackdropBanks * kPaletteBytes;
  if (const void* palettes = RomData<uint8_t>(kArenaBackdropPalettes, static_cast<size_t>(bytes))) {
    LoadPaletteData(palettes, kArenaBackdropFirstBank * kPaletteBytes, bytes);
  }
  RequestBgMapUpload(0xF);
}

void ArenaPlayGoldSound() { PlayInterfaceSound(kArenaGoldSound); }

void ArenaRedrawGold() { DrawGoldWindowAmount(BgMapBuffer(0) + kGoldAmountRow * 32 + kGoldAmountColumn); }

// The frame covers columns 7 to 22. Names start at columns 8 and 15 and take seven tiles each, so
// the right-hand one ends at column 21, just inside the border. Without an opponent the label and
// the weapon's name are still drawn.
void DrawArenaCombatants() {
  const MapUnit* opponent = gArenaState.opponent;
  PaintWindowFrame(7, 9, 16, 6, 0);
  uint16_t* map = BgMapBuffer(0);
  PutStringAt(nullptr, map + 10 * 32 + 8, 0, 0, 4, GetMessageText(kArenaCombatantsLabel));
  if (opponent) {
    PrintNumber(map + 10 * 32 + 12, 2, opponent->level);
    if (opponent->unitClass)
      PutStringAt(nullptr, map + 10 * 32 + 15, 0, 0, kArenaNameTiles,
                  GetMessageText(opponent->unitClass->nameTextId));
    if (opponent->character)
      PutStringAt(nullptr, map + 12 * 32 + 8, 0, 0, kArenaNameTiles,
                  GetMessageText(opponent->character->nameTextId));
  }
  PutStringAt(nullptr, map + 12 * 32 + 15, 0, 0, kArenaNameTiles, ItemNameText(gArenaState.opponentWeapon));
  RequestBgMapUpload(3);
}

// --- Script steps -----------------------------------------------------------

void ArenaPauseLogic(Proc*) { PauseLogicProcs(); }
void ArenaResumeLogic(Proc*) { ResumeLogicProcs(); }
void ArenaLockAnimations(Proc*) { LockMapAnimations(); }
void ArenaUnlockAnimations(Proc*) { UnlockMapAnimations(); }
void ArenaClearTalk(Proc*) { ClearTalkAndFaces(); }
void ArenaReloadMap(Proc*) { ReloadMapGraphics(); }
void ArenaPhaseMusic(Proc*) { PlayPhaseMusic(); }
void ArenaPlaySong(Proc*) { ChangeMusic(kArenaSong, nullptr); }
void ArenaFadeOutMusicSlow(Proc*) { FadeOutMusic(6); }
void ArenaFadeOutMusic(Proc*) { FadeOutMusic(2); }
void ArenaFadeToBlack(Proc* proc) { StartChildFadeToBlack(16, proc); }
void ArenaFadeFromBlack(Proc* proc) { StartChildFadeFromBlack(16, proc); }
void ArenaBankFadeToBlack(Proc* proc) { StartChildBankFadeToBlackSpeed32(proc); }
void ArenaBankFadeFromBlack(Proc* proc) { StartChildBankFadeFromBlackSpeed32(proc); }
// Has to come before the map's music returns: a child still sleeping through the win song would
// later switch the music back to the arena's.
void ArenaEndMusicChild(Proc*) { EndProcsOfScript(kArenaMusicScript); }

void ArenaOpeningDialogue(Proc* proc) {
  const MapUnit* unit = gArenaState.unit;
  // Bits 17 to 19 of the state word hold a count from 0 to 7. A state of 0xA0000 gives 5 and the
  // regular's greeting, 0x80000 gives 4 and the ordinary one.
  const int visits = unit ? static_cast<int>(unit->state >> 17 & 7) : 0;
  ArenaSay(proc, visits >= kArenaRegularVisits ? kArenaLineGreetingRegular : kArenaLineGreeting);
}

void ArenaOfferBet(Proc* proc) {
  // The bet is narrowed to 16 bits in the same way wherever it is asked, checked, taken or paid,
  // so the amount spoken is the amount moved.
  SetDialogueNumberArg(static_cast<int16_t>(GetArenaValue()));
  ArenaSay(proc, kArenaLineBetQuestion);
}

// The answer's return value can be dropped because a refusal has already moved the script to its
// leaving label.
void ArenaCheckBetStep(Proc* proc) { ArenaCheckBetAnswer(proc); }
void ArenaTakeBetStep(Proc* proc) { ArenaTakeBet(proc); }
void ArenaSayBeforeDuel(Proc* proc) { ArenaSay(proc, kArenaLineBetPaid); }
void ArenaSayDuelStart(Proc* proc) { ArenaSay(proc, kArenaLineDuelStart); }

void ArenaCleanup(Proc*) {
  EndGoldWindow();
  ProcForEachWithScript(kMoveUnitScript, ArenaShowMoveUnit);
}

// Starts the duel, in spite of its name: it takes down the keeper's screen, records the action and
// hands the unit to the battle code. Without an active unit it stops after the teardown and no
// battle is started.
void FinishArenaBattle(Proc* proc) {
  ProcSetTag(proc, kArenaDuelTag);
  ClearTalkAndFaces();
  EndGoldWindow();
  gActionData.actionId = kArenaActionId;
  MapUnit* unit = ActiveUnit();
  // Ends the map units that the screen setup had only hidden, which is why ArenaApplyDuelResult
  // has to spawn one for the active unit afterwards.
  MoveUnitEndAll();
  gActionData.targetDetail = 0;
  if (!unit) return;
  unit->state |= kArenaUnitFoughtBit;
  AddBattleToCharacterRecord(unit);
  SetupArenaBattle(unit);
  StartBattleDisplay();
  // A duel the battle scene cannot show (its animations missing) is fought
  // on the map, which the arena's screen replaced and whose colours its fade
  // left black: the map's graphics come back first, as after any full
  // screen. The battle scene sets up its own screen and gives the map back
  // itself.
  if (gBattleConfig & kBattleOnMap) ReloadMapGraphics();
}

// The process itself continues in the other script, so the leaving section that follows this step
// in the bet script is not run after a duel.
void ArenaSwitchToAftermath(Proc* proc) { ProcJumpToScript(proc, kArenaAftermathScript); }

// The duel holds one level of the logic lock from the moment it starts,
// before this script has switched over, until it ends, whether the battle
// scene shows it or the map does. Waiting for the depth seen now would end
// at once and pay out while the duel is still being fought; the wait is for
// the depth without the duel's level.
struct ArenaDuelWait {
  uint8_t depth;
};

// Once the depth matches, stopping the routine lets the child's script reach its end, which
// releases the waiting aftermath.
void ArenaDuelWaitStep(Proc* proc) {
  if (LogicPauseDepth() == ProcUserArea<ArenaDuelWait>(proc)->depth) ProcStopRoutine(proc);
}

const ProcCommand kArenaDuelWaitScript[] = {
    ProcCmdSetRoutine(ArenaDuelWaitStep),
    ProcCmdEnd(),
};

// With a starting depth of 0, the arena's pause makes it 1, the duel 2 and the arena's resume 1
// again, so the target is 0. If no duel is found running, the target is the present depth and the
// first check ends the wait.
void ArenaWaitForDuelEnd(Proc* proc) {
  Proc* wait = ProcSpawnBlocking(kArenaDuelWaitScript, proc);
  if (!wait) return;
  const bool duelShown = IsBattleAnimActive() || ProcFindByScript(kMapAnimBattleScript) != nullptr ||
                         ProcFindByScript(kMapAnimEventBattleScript) != nullptr;
  const int depth = LogicPauseDepth() - (duelShown ? 1 : 0);
  // The clamp matters because the field is unsigned: -1 would be stored as 255, and the wait would
  // then look for a depth of 255.
  ProcUserArea<ArenaDuelWait>(wait)->depth = static_cast<uint8_t>(depth < 0 ? 0 : depth);
}

void ArenaStartMusicChild(Proc* proc) { ProcSpawn(kArenaMusicScript, proc); }

void PayArenaResultStep(Proc* proc) { PayArenaResult(proc); }

// Follows PayArenaResult, which has already changed the gold while the keeper spoke; the window
// shows the old sum until this step. Only a win (1) or a returned bet (3) adds gold, so the other
// results pass without sound or wait.
void ArenaPayoutNotice(Proc* proc) {
  const int result = GetArenaMatchState();
  if (result != 1 && result != 3) return;
  ArenaRedrawGold();
  ArenaPlayGoldSound();
  StartWaitFrames(proc, kArenaPayoutWait);
}

// Writes the fighter's battle values back to the unit. The script calls it once the screen is
// black and before the map is redrawn, so the map comes back with the result in place.
void ArenaApplyDuelResult(Proc*) {
  MapUnit* unit = gArenaState.unit;
  if (unit) UpdateUnitFromBattle(unit, &gBattleActor);
  if (MapUnit* active = ActiveUnit()) {
    if (MoveUnitSpawnForUnit(active)) MoveUnitFaceDefault();
  }
}

// The music child: the win song for a while, then the arena's own.
void ArenaResultMusic(Proc* proc) {
  const bool musicOn = (GameOptions() & kOptionMusicOff) == 0;
  if (GetArenaMatchState() == 1) {
    if (musicOn) PlaySongNow(kArenaWinSong, nullptr);
    // Returning without a jump lets the script go on to its sleep; the other results skip both the
    // sleep and the change of song.
    return;
  }
  if (musicOn) PlaySongNow(kArenaSong, nullptr);
  ProcGotoLabel(proc, kArenaMusicDone);
}

void ArenaRestoreMusic(Proc*) { ChangeMusicWithFade(kArenaSong, 0, nullptr); }

// A step that may start a blocking child (a fade, a line, a wait): the
// script stops for the frame when it did, and goes on once the child ends.
template <void (*Step)(Proc*)>
int ArenaWaitFor(Proc* proc) {
  Step(proc);
  // A blocking child raises holdCount. A step that started none leaves it at 0, and the 1 returned
  // sends the script straight on to the next command.
  return proc->holdCount == 0 ? 1 : 0;
}

}  // namespace

const ProcCommand kArenaMusicScript[] = {
    ProcCmdCall(ArenaResultMusic),
    ProcCmdSleep(kArenaWinSongFrames),
    ProcCmdCall(ArenaRestoreMusic),
    ProcCmdLabel(kArenaMusicDone),
    ProcCmdEnd(),
};

// The wait comes first because everything after it draws over the screen the duel is using. The
// payout runs on into the leaving section, where the map is rebuilt in the dark; logic resumes
// last, after the fade in.
const ProcCommand kArenaAftermathScript[] = {
    ProcCmdLabel(kArenaLabelAftermath),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaWaitForDuelEnd>),
    ProcCmdCall(ArenaPauseLogic),
    ProcCmdCall(ArenaLockAnimations),
    ProcCmdYield(),
    ProcCmdCall(ArenaStartMusicChild),
    ProcCmdCall(SetupArenaScreen),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaBankFadeFromBlack>),
    ProcCmdYield(),
    ProcCmdCallOrYield(ArenaWaitFor<PayArenaResultStep>),
    ProcCmdYield(),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaPayoutNotice>),
    ProcCmdYield(),
    ProcCmdLabel(kArenaLabelLeave),
    ProcCmdYield(),
    ProcCmdCall(ArenaEndMusicChild),
    ProcCmdYield(),
    ProcCmdCall(ArenaFadeOutMusic),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaBankFadeToBlack>),
    ProcCmdYield(),
    ProcCmdCall(ArenaApplyDuelResult),
    ProcCmdCall(ArenaCleanup),
    ProcCmdCall(ArenaClearTalk),
    ProcCmdCall(ArenaUnlockAnimations),
    ProcCmdCall(ArenaReloadMap),
    ProcCmdCall(ArenaPhaseMusic),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaFadeFromBlack>),
    ProcCmdYield(),
    ProcCmdCall(ArenaResumeLogic),
    ProcCmdEnd(),
};

// The keeper's screen is built between a fade to black and a fade in. After the duel starts, the
// pause and the lock are given back before the switch, since the aftermath takes its own; keeping
// them would leave one level of each held for good.
const ProcCommand kArenaBetScript[] = {
    ProcCmdCall(ArenaPauseLogic),
    ProcCmdYield(),
    ProcCmdCall(ArenaFadeOutMusicSlow),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaFadeToBlack>),
    ProcCmdYield(),
    ProcCmdCall(ArenaLockAnimations),
    ProcCmdCall(ArenaPlaySong),
    ProcCmdCall(SetupArenaScreen),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaBankFadeFromBlack>),
    ProcCmdYield(),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaOpeningDialogue>),
    ProcCmdYield(),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaOfferBet>),
    ProcCmdYield(),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaCheckBetStep>),
    ProcCmdYield(),
    ProcCmdCall(ArenaTakeBetStep),
    ProcCmdYield(),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaSayBeforeDuel>),
    ProcCmdYield(),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaSayDuelStart>),
    ProcCmdYield(),
    ProcCmdLabel(kArenaLabelDuel),
    ProcCmdCall(ArenaFadeOutMusic),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaBankFadeToBlack>),
    ProcCmdYield(),
    ProcCmdCall(FinishArenaBattle),
    ProcCmdYield(),
    ProcCmdCall(ArenaResumeLogic),
    ProcCmdCall(ArenaUnlockAnimations),
    ProcCmdCall(ArenaSwitchToAftermath),
    ProcCmdLabel(kArenaLabelLeave),
    ProcCmdYield(),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaBankFadeToBlack>),
    ProcCmdYield(),
    ProcCmdCall(ArenaCleanup),
    ProcCmdCall(ArenaClearTalk),
    ProcCmdCall(ArenaUnlockAnimations),
    ProcCmdCall(ArenaReloadMap),
    ProcCmdCall(ArenaPhaseMusic),
    ProcCmdCallOrYield(ArenaWaitFor<ArenaFadeFromBlack>),
    ProcCmdYield(),
    ProcCmdCall(ArenaResumeLogic),
    ProcCmdEnd(),
};

void ArenaSay(Proc* proc, int messageId) { SayKeeperLine(&gArenaSpeech, messageId, proc); }

// Only choice 1 counts as yes. With a bet of 800, a party holding 800 may play and is left with 0,
// while 799 gets the short-of-gold line. Someone who declines hears the refusal line however much
// gold there is.
bool ArenaCheckBetAnswer(Proc* proc) {
  const int bet = static_cast<int16_t>(GetArenaValue());
  const bool yes = GetDialogueChoice() == 1;
  if (yes && GetPartyGold() >= bet) return true;
  ArenaSay(proc, yes ? kArenaLineShortOfGold : kArenaLineDeclined);
  ProcGotoLabel(proc, kArenaLabelLeave);
  return false;
}

// Does not check the gold itself, so it may run only after ArenaCheckBetAnswer has returned true.
// The new sum is stored before the window is redrawn from it.
void ArenaTakeBet(Proc*) {
  const int bet = static_cast<int16_t>(GetArenaValue());
  SetPartyGold(GetPartyGold() - bet);
  ArenaPlayGoldSound();
  ArenaRedrawGold();
  DrawArenaCombatants();
}

// The bet was already taken, so a win pays it back doubled. From 1000 gold and a bet of 600, the
// party has 400 during the duel, then 1600 after a win, 1000 if the bet is returned and 400 after
// a loss or a yield. Any other state says and pays nothing.
void PayArenaResult(Proc* proc) {
  const int gold = GetPartyGold();
  const int bet = static_cast<int16_t>(GetArenaValue());
  switch (GetArenaMatchState()) {
    case 1:
      SetDialogueNumberArg(2 * bet);
      ArenaSay(proc, kArenaLineWon);
      SetPartyGold(gold + 2 * bet);
      break;
    case 2: ArenaSay(proc, kArenaLineLost); break;
    case 3:
      ArenaSay(proc, kArenaLineBetReturned);
      SetPartyGold(gold + bet);
      break;
    case 4: ArenaSay(proc, kArenaLineYielded); break;
    default: break;
  }
}

void SuspendSaveFromEvent() {
  // Set before saving, so that the save does not find the point left by an earlier action.
  gActionData.suspendPoint = kSuspendPointPlayerIdle;
  SaveSuspendedGame(3);
}

void StartArena() {
  // The opponent must be ready before the script runs, as its steps read the bet and the
  // combatants from the arena's state.
  PrepareArenaOpponent(ActiveUnit());
  ProcSpawn(kArenaBetScript, 3);
}

// Prepares no opponent and takes no bet, since both were settled before the save; the arena's
// state must already be in place when this is called.
void StartArenaResume() { ProcSpawn(kArenaAftermathScript, 3); }
