// "ekrBattle": the battle scene's state machine from the name windows to
// the closing, the side sequence kinds, the experience window and the
// transformation sequence.
#include <cstring>
#include <initializer_list>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_gauge.h"
#include "battleanim/battle_popups.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_scene_steps.h"
#include "battleanim/battle_sound.h"
#include "battleanim/battle_terrain.h"
#include "battleanim/battle_windows.h"
#include "battleanim/class_change_anim.h"
#include "battleanim/effects/hp_bar_colours.h"
#include "battleanim/effects/skill_banners.h"
#include "battleanim/effects/status_quakes.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/level_up_screen.h"
#include "battleanim/round_table.h"
#include "battleanim/side_sequences.h"
#include "battleanim/spell_cast_fx.h"
#include "data/battle_anim_modes.h"
#include "data/battle_scene_data.h"
#include "engine/core/key_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "events/event_interpreter.h"
#include "events/event_quotes.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/arena.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/unit_table.h"

namespace {

// State kept in the proc's user area and shared by the battle states. Fields are reused from stage
// to stage, so a state that counts relies on an earlier one having left the right start value.
struct EkrBattleProc {
  uint8_t stageFlag;  // after the rounds: the arena's yield; experience stage: a pan was asked
  // Counts runs in the timed states and, while the bar fills, holds the experience value being
  // drawn.
  int16_t frameCounter;
  // Last value to draw in the fill: experience before plus gain, not wrapped, so it can pass 99.
  int16_t targetValue;
  // Side to visit next, 0 or 1; flipped with 1 - sideCursor after each visit.
  int32_t sideCursor;
  // Visits made in the current walk over the sides; 2 ends it. Used once for the sequence intros
  // and again at the closing.
  int32_t sidesHandled;
  int32_t hasQuote;
  // The instance whose sequence is being waited for. It is needed because sideCursor already
  // points at the other side by then.
  AnimInstance* sideAnim;
};

struct TransformSequenceProc {
  AnimInstance* anim;
  int16_t counter;
};

EkrBattleProc* BattleOf(Proc* proc) { return ProcUserArea<EkrBattleProc>(proc); }
TransformSequenceProc* TransformOf(Proc* proc) { return ProcUserArea<TransformSequenceProc>(proc); }

constexpr int kIntroWait = 31;
constexpr int kQuoteSlideFrames = 7;
constexpr int kCameraPanWait = 8;
constexpr int kRoundStartWait = 30;  // the rounds start once the counter exceeds it
constexpr int kPauseBeforeExp = 30;
constexpr int kExpSlideFrames = 12;
constexpr int kExpFillDelay = 11;
constexpr int kExpHoldFrames = 30;
constexpr int kFanfareFrame = 24;
constexpr int kLevelUpCheckFrames = 41;
constexpr int kLevelUpExp = 100;
constexpr int kExpSound = 116;
constexpr int kArenaStandX = 68;  // the left unit's place that asks for a pan

// Written over the whole roundState of an instance, not OR'ed in, so whatever the last round left
// there is dropped.
constexpr uint16_t kRoundStartRequest = 0x8000;

// Arena results.
constexpr int kArenaLeftFell = 1;
constexpr int kArenaRightFell = 2;
constexpr int kArenaYielded = 4;

// The experience window.
constexpr int kExpLabelBytes = 768;
constexpr int kExpWindowColumns = 18;
constexpr int kExpWindowRows = 3;
constexpr int kExpWindowRow = 17;
constexpr int kExpWindowColumn = 6;
constexpr uint32_t kExpBarVram = 0x060021A0;
constexpr uint32_t kExpWindowTileMap = 0x08A44DE4;
// Middle line of tile rows 17 to 19, which cover y 136 to 160. Opening by kExpSlideFrames (12)
// each way therefore uncovers exactly those three rows.
constexpr int kExpWindowMiddleY = 148;
constexpr int kExpTileBytes = 32;
constexpr int kSequenceClassSpecial = 101;
constexpr int kSequenceClassDragon = 102;
constexpr int kSequenceClassTransforming = 60;
constexpr int kExpBlankDigit = 10;

// Transformation.
constexpr int kTransformAnim = 196;
constexpr int kTransformedAnim = 195;
constexpr int kTransformBackAnim = 197;
constexpr int kTransformEndAnim = 198;
constexpr int kTransformSound = 220;
constexpr int kTransformBackSound = 221;
constexpr int kTransformDoneSound = 222;
constexpr int kTransformSoundFrame = 26;

// Side sequence kinds.
constexpr int kTransformItem = 170;

// Experience buffer: 13 bar tiles and two digits, queued each frame of the
// count-up; it must outlive the frame.
uint8_t gExpBarBuffer[15 * kExpTileBytes];

// Each side owns two neighbouring slots, one for each layer, and this is the first. It can be null
// when only one side is animated.
AnimInstance* MainAnim(int side) { return gBattleAnimSlots[2 * side]; }
// Left wins whenever its gain is not 0; otherwise the answer is right, even if neither side gained
// anything. Callers that care must test the sum of the gains themselves.
int ExpSide() { return gBattleAnimSetup.gauge.expGain[0] != 0 ? 0 : 1; }
// A transformation does not count here, so it leaves the background order alone.
bool IsSequenceActive() {
  const uint8_t kind = GetActiveEfxValue();
  return kind == kSideEfxSpecial || kind == kSideEfxDragon;
}

void Go(Proc* proc, ProcRoutine state) { ProcSetRoutine(proc, state); }

// BG2 and BG3 change places while a special or dragon sequence shows its picture.
void SetSceneBgPriorities(int bg0, int bg1) {
  // On this hardware a lower priority number is drawn in front, so the arguments decide whether
  // BG0 or BG1 covers the other.
  SetBgPriority(0, bg0);
  SetBgPriority(1, bg1);
  const bool swap = IsSequenceActive();
  SetBgPriority(2, swap ? 3 : 2);
  SetBgPriority(3, swap ? 2 : 3);
}

// Copies one tile of 32 bytes. When RomData gives null the tile is cleared instead, so the buffer
// never keeps a tile from an earlier frame.
void CopyRomTile(uint8_t* destination, uint32_t address) {
  const uint8_t* tile = RomData<uint8_t>(address, kExpTileBytes);
  if (tile) {
    std::memcpy(destination, tile, kExpTileBytes);
  } else {
    std::memset(destination, 0, kExpTileBytes);
  }
}

// Builds the whole bar and its two digits in gExpBarBuffer, then queues them as one copy. The
// count is wrapped into 0 to 99 first, also for negatives: 100 draws as 0, 110 as 10 and -1 as 99.
void DrawExpBar(int count) {
  const int value = ((count % 100) + 100) % 100;
  uint8_t codes[kExpGaugeCodes];
  BuildExpGaugeTiles(codes, value);
  // The digits sit at tiles 13 and 14 of the buffer, so kExpGaugeCodes must not grow past 13
  // without moving them and enlarging the buffer.
  for (int n = 0; n < kExpGaugeCodes; ++n)
    CopyRomTile(gExpBarBuffer + n * kExpTileBytes, kExpWindowBarTiles + kExpTileBytes * codes[n]);
  // A tens digit of 0 is drawn with the blank tile: 7 becomes blank and 7, while 42 becomes 4 and
  // 42 - 40 = 2.
  const int tens = value / 10;
  CopyRomTile(gExpBarBuffer + 13 * kExpTileBytes,
              kExpWindowDigitTiles + kExpTileBytes * (tens ? tens : kExpBlankDigit));
  CopyRomTile(gExpBarBuffer + 14 * kExpTileBytes, kExpWindowDigitTiles + kExpTileBytes * (value - 10 * tens));
  QueueVramCopy(gExpBarBuffer, ConsoleAddress<uint8_t>(kExpBarVram), sizeof gExpBarBuffer);
}

// Prepares the experience window while it is still shut; EkrBattleSlideInExpWindow opens it
// afterwards. Labels, map and colours are each skipped if their data cannot be read, and the rest
// still goes ahead.
void LoadExpWindow(int startValue) {
  SetBgScroll(1, 0, 0);
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl =
      static_cast<uint16_t>((shadow.displayControl & ~kDisplayWindowBits) | kDisplayWindow0);
  // Top and bottom are the same line, so the window has no height and BG1 stays hidden while its
  // tiles and map are being replaced.
  SetBattleWindow0(0, kExpWindowMiddleY, 240, kExpWindowMiddleY);
  // Inside every layer; outside everything but the window's own BG1.
  shadow.windowIn = static_cast<uint16_t>((shadow.windowIn & 0xFF00) | 0x3F);
  // 0x1D lacks bit 1, which is BG1, and bit 5, which allows colour effects. The upper byte belongs
  // to the object window and is kept.
  shadow.windowOut = static_cast<uint16_t>((shadow.windowOut & 0xFF00) | 0x1D);
  const int language = TextLanguage();
  // The table holds one 32-bit address for each language, so the label tiles are reached in two
  // reads, each with its own null check.
  if (const uint32_t* labels =
          RomData<uint32_t>(kExpWindowLabelTable + 4u * static_cast<uint32_t>(language))) {
    if (const uint8_t* tiles = RomData<uint8_t>(*labels, kExpLabelBytes)) {
      QueueVramCopy(tiles, ConsoleAddress<uint8_t>(kEfxBgTilesAddress), kExpLabelBytes);
    }
  }
  if (const uint16_t* map = RomData<uint16_t>(kExpWindowTileMap, kExpWindowColumns * kExpWindowRows * 2)) {
    CopyTilemapRect(map, BgMapBuffer(1) + kExpWindowRow * 32 + kExpWindowColumn, kExpWindowColumns,
                    kExpWindowRows, kEfxBgPalette, kEfxBgTileBase);
  }
  if (const uint16_t* colours = RomData<uint16_t>(kExpWindowColours, 32)) {
    std::memcpy(gPaletteBuffer + 16 * kEfxBgPalette, colours, 32);
  }
  // The map and palette were changed only in their memory buffers; these requests are what carry
  // them to the display.
  RequestOneBgMapUpload(1);
  RequestPaletteUpload();
  // BG1 goes in front of BG0 while the experience window is up. EkrBattleCheckLevelUp puts the
  // order back.
  SetSceneBgPriorities(1, 0);
  SetEkrGaugePriority(1);
  DrawExpBar(startValue);
}

// --- States --------------------------------------------------------------------

void EkrBattleSetupWindows(Proc* proc);
void EkrBattleShowWindows(Proc* proc);
void EkrBattleWaitWindows(Proc* proc);
void EkrBattleBeginSequences(Proc* proc);
void EkrBattleStartSideSequences(Proc* proc);
void EkrBattleWaitSequenceIntro(Proc* proc);
void EkrBattleCameraToInitiator(Proc* proc);
void EkrBattleWaitCameraPan(Proc* proc);
void EkrBattleStartStatusEffects(Proc* proc);
void EkrBattleCheckTriangle(Proc* proc);
void EkrBattleWaitTriangle(Proc* proc);
void EkrBattleStartRounds(Proc* proc);
void EkrBattleEndSetupPhase(Proc* proc);
void EkrBattleCheckClassChange(Proc* proc);
void EkrBattleWaitClassChange(Proc* proc);
void EkrBattleAfterRounds(Proc* proc);
void EkrBattleStartLevelup(Proc* proc);
void EkrBattleBeginExpStage(Proc* proc);
void EkrBattleWaitHpBars(Proc* proc);
void EkrBattlePauseBeforeExp(Proc* proc);
void EkrBattleLoadExpWindow(Proc* proc);
void EkrBattleStartPopups(Proc* proc);
void EkrBattleSlideInExpWindow(Proc* proc);
void EkrBattleBeginExpFill(Proc* proc);
void EkrBattleFillExpBar(Proc* proc);
void EkrBattleHoldExpBar(Proc* proc);
void EkrBattleSlideOutExpWindow(Proc* proc);
void EkrBattleCheckLevelUp(Proc* proc);
void EkrBattleWaitLevelup(Proc* proc);
void EkrBattleWaitPopups(Proc* proc);
void EkrBattleBeginClosing(Proc* proc);
void EkrBattleEndSideSequences(Proc* proc);
void EkrBattleWaitSequenceEnd(Proc* proc);
void EkrBattleSetDone(Proc* proc);
void EkrBattleIdle(Proc* proc);

// Runs only when there is a quote. It waits for the windows that EkrBattleWaitIntro sent away,
// since clearing the BG0 map earlier would cut their movement short.
void EkrBattleSetupWindows(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  if (!IsEkrWindowSettled()) return;
  DisableEkrGauge();
  HideUpperWindow();
  FillBgMap(BgMapBuffer(0), 0);
  SetBgScroll(0, gLowerWindowOffsetX, gLowerWindowOffsetY);
  SetBgScroll(1, 0, 0);
  RequestOneBgMapUpload(0);
  HideEkrGaugePanels();
  // The initiating side's character is passed first, in the same order EkrBattleInit used to look
  // the quote up. The flag is cleared so the quote is asked for once.
  if (b->hasQuote) {
    const BattleAnimSetup& setup = gBattleAnimSetup;
    const int first = setup.initiatingSide & 1;
    RunBattleQuote(setup.characterId[first], setup.characterId[1 - first]);
    b->hasQuote = 0;
  }
  Go(proc, EkrBattleShowWindows);
}

// Holds until the quote's event has finished, then draws the name windows again and starts them
// and the gauge panels coming back.
void EkrBattleShowWindows(Proc* proc) {
  if (IsParallelEventRunning()) return;
  DrawBattleNameWindows();
  RequestOneBgMapUpload(0);
  StartEkrWindowAppear(0, kQuoteSlideFrames);
  StartEkrNamewinAppear(0, kQuoteSlideFrames, 0);
  EnableEkrGauge();
  ShowUpperWindow();
  ShowEkrGaugeLeftPanel();
  Go(proc, EkrBattleWaitWindows);
}

void EkrBattleWaitWindows(Proc* proc) {
  if (!IsEkrWindowSettled()) return;
  BattleOf(proc)->frameCounter = 0;
  Go(proc, EkrBattleBeginSequences);
}

// Starts the walk over both sides at the initiating one. EkrBattleStartSideSequences does the
// visits.
void EkrBattleBeginSequences(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  b->sideCursor = gBattleAnimSetup.initiatingSide & 1;
  b->sidesHandled = 0;
  Go(proc, EkrBattleStartSideSequences);
}

// Handles one side each run. With side 1 initiating it visits 1, then 0, and the third run finds
// sidesHandled at 2 and leaves. A side without a sequence keeps this state, so the other side
// follows on the next run; a started one is waited for first.
void EkrBattleStartSideSequences(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  if (b->sidesHandled == 2) {
    Go(proc, EkrBattleCameraToInitiator);
    return;
  }
  b->sideAnim = MainAnim(b->sideCursor);
  bool started = true;
  switch (gSideEfxStates[b->sideCursor].kind) {
    case kSideEfxTransform: StartTransformSequence(b->sideAnim); break;
    case kSideEfxDragon: StartDragonSequence(b->sideAnim); break;
    case kSideEfxSpecial: StartSpecialSequence(b->sideAnim); break;
    default: started = false; break;
  }
  if (started) Go(proc, EkrBattleWaitSequenceIntro);
  b->sideCursor = 1 - b->sideCursor;
  b->sidesHandled += 1;
}

void EkrBattleWaitSequenceIntro(Proc* proc) {
  if (!IsSideEfxIntroDone(BattleOf(proc)->sideAnim)) return;
  Go(proc, EkrBattleStartSideSequences);
}

// Makes sure the camera is on the initiating side before anything is shown there. The pan is
// started from the instance on the side the camera is at now.
void EkrBattleCameraToInitiator(Proc* proc) {
  if (gBattleCameraSide == gBattleAnimSetup.initiatingSide) {
    Go(proc, EkrBattleStartStatusEffects);
    return;
  }
  StartFarAttackPan(MainAnim(gBattleCameraSide & 1), -1);
  BattleOf(proc)->frameCounter = 0;
  Go(proc, EkrBattleWaitCameraPan);
}

// Waits a fixed 8 runs and does not ask the pan whether it is over. The test is for equality, so
// the counter has to start from 0, as EkrBattleCameraToInitiator leaves it.
void EkrBattleWaitCameraPan(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
  if (b->frameCounter == kCameraPanWait) Go(proc, EkrBattleStartStatusEffects);
}

void EkrBattleStartStatusEffects(Proc* proc) {
  const BattleAnimSetup& setup = gBattleAnimSetup;
  // A side without an animation (one side animated) has no colours to
  // cycle; started without one it would take the left side's record.
  for (int side = 0; side < kBattleSides; ++side) {
    if (MainAnim(side)) StartEfxStatusUnit(MainAnim(side));
  }
  StartWeaponIconFlash(setup.gauge.weaponIconValue[0], setup.gauge.weaponIconValue[1]);
  if (gBattleConfig & kBattleItemEffect) HoldStatusEfx(MainAnim(0));
  StartEfxHPBarColorChange(MainAnim(0));
  Go(proc, EkrBattleCheckTriangle);
}

// Only the first partner entry decides whether a triangle attack comes before the rounds.
void EkrBattleCheckTriangle(Proc* proc) {
  if (gBattleAnimSetup.trianglePartner[0]) {
    BeginTriangleAttack(MainAnim(1));
    Go(proc, EkrBattleWaitTriangle);
    return;
  }
  Go(proc, EkrBattleStartRounds);
}

void EkrBattleWaitTriangle(Proc* proc) {
  if (!gTriangleAttackDone) return;
  // Leaves the counter at the limit, so EkrBattleStartRounds goes ahead on its first run instead
  // of waiting again.
  BattleOf(proc)->frameCounter = kRoundStartWait;
  Go(proc, EkrBattleStartRounds);
}

// Goes on when the counter reaches 31, so the wait depends on who came before: 31 runs from 0, 23
// after a camera pan that left it at 8, and one after a triangle attack. Arena exchanges also
// enter here again, from 0.
void EkrBattleStartRounds(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
  if (b->frameCounter <= kRoundStartWait) return;
  for (int side = 0; side < kBattleSides; ++side) {
    if (gBattleAnimSetup.sideAnimated[side] != 1) continue;
    // Both layers get the request, so that the front and back of a unit start the round together;
    // a missing layer is skipped.
    for (int layer = 0; layer < 2; ++layer) {
      AnimInstance* anim = gBattleAnimSlots[2 * side + layer];
      if (!anim) continue;
      anim->roundState = kRoundStartRequest;
      anim->control = static_cast<uint16_t>(anim->control | kAnimSignalEnd);
    }
  }
  // Cleared for every exchange, because EkrBattleAfterRounds takes the sum of these two as its
  // sign that the rounds are over. Old values would end a new exchange at once.
  gSideRoundsDone[0] = gSideRoundsDone[1] = 0;
  Go(proc, EkrBattleEndSetupPhase);
}

// Ends the setup phase that EkrBattleInit opened, now that the rounds have been asked for.
void EkrBattleEndSetupPhase(Proc* proc) {
  gBattleSetupPhase = 0;
  Go(proc, EkrBattleCheckClassChange);
}

// A one-sided scene has no rounds to wait for and goes to the class change instead. Otherwise
// stageFlag is cleared, so a B press from an earlier arena exchange does not carry over into this
// one.
void EkrBattleCheckClassChange(Proc* proc) {
  if (BattleAnimDistanceMode() == kDistanceOneSided) {
    BeginClassChangeAnim(MainAnim(1));
    Go(proc, EkrBattleWaitClassChange);
    return;
  }
  BattleOf(proc)->stageFlag = 0;
  Go(proc, EkrBattleAfterRounds);
}

void EkrBattleWaitClassChange(Proc* proc) {
  if (!IsClassChangeAnimDone()) return;
  EndClassChangeAnim();
  // A non-zero left gain makes EkrBattleStartLevelup choose the left instance. The experience
  // window is skipped altogether on this path.
  gBattleAnimSetup.gauge.expGain[0] = 1;
  Go(proc, EkrBattleStartLevelup);
}

// A null instance counts as not in standby, so an arena exchange does not go on without both
// units.
bool InStandbyMode(const AnimInstance* anim) {
  return anim && (anim->mode == kAnimModeStandbyNear || anim->mode == kAnimModeStandby ||
                  anim->mode == kAnimModeStandbyFar);
}

// In the arena the exchanges go on until one unit's HP is 0 or B is held.
void NextArenaExchange(Proc* proc) {
  // The gains are read again from the units for every exchange. A fallen unit is checked before
  // the yield, so holding B in the exchange that brings a unit to 0 HP still counts as a fall.
  BattleAnimSetup& setup = gBattleAnimSetup;
  EkrBattleProc* b = BattleOf(proc);
  setup.gauge.expGain[0] = setup.leftUnit ? setup.leftUnit->expGained : 0;
  setup.gauge.expGain[1] = setup.rightUnit ? setup.rightUnit->expGained : 0;
  if (setup.gauge.currentHp[0] == 0) {
    SetArenaMatchState(kArenaLeftFell);
  } else if (setup.gauge.currentHp[1] == 0) {
    SetArenaMatchState(kArenaRightFell);
    // With the right side's gain cleared, the left side's gain alone decides whether an experience
    // window appears.
    setup.gauge.expGain[1] = 0;
  } else if (b->stageFlag == 1) {
    StopEfxSound(kArenaCrowdSound);
    SetArenaMatchState(kArenaYielded);
    setup.gauge.expGain[1] = 0;
  } else {
    // Returning without a new state makes EkrBattleAfterRounds call this again on its next run, so
    // B can still be held while the units settle into standby.
    if (!InStandbyMode(MainAnim(0)) || !InStandbyMode(MainAnim(1))) return;
    for (int side = 0; side < kBattleSides; ++side) {
      const int state = GetStatusEfxState(MainAnim(side));
      if (state == 4 || state == 8) SetStatusEfxState(MainAnim(side), 0);
    }
    // Asked for before ClearAllAnims, while the left instance is still the one that fought this
    // exchange.
    if (MainAnim(0)->x == kArenaStandX) StartFarAttackPan(MainAnim(0), -1);
    RunArenaBattleRound();
    BuildBattleRoundTypes();
    ClearAllAnims();
    LoadBattleAnimData();
    SetBattleAnimPositions();
    // The next exchange enters at EkrBattleStartRounds with a full wait of 31 runs, without the
    // name windows, sequences or triangle check. That state reads the slots afresh, so it picks up
    // the newly loaded instances.
    b->frameCounter = 0;
    Go(proc, EkrBattleStartRounds);
    return;
  }
  Go(proc, EkrBattleBeginExpStage);
}

// Remembers B for the arena even if it is released before the rounds end. One finished side is
// enough when only one is animated; otherwise both must report, giving a sum of 2.
void EkrBattleAfterRounds(Proc* proc) {
  if (gKeyState->held & kKeyB) BattleOf(proc)->stageFlag = 1;
  const int done = gSideRoundsDone[0] + gSideRoundsDone[1];
  if (BattleAnimDistanceMode() == kDistanceOneAnimated) {
    if (done == 1) Go(proc, EkrBattleBeginExpStage);
    return;
  }
  if (done != 2) return;
  if (!IsArenaBattleAnim()) {
    Go(proc, EkrBattleBeginExpStage);
    return;
  }
  NextArenaExchange(proc);
}

void EkrBattleStartLevelup(Proc* proc) {
  StartEkrLevelup(MainAnim(gBattleAnimSetup.gauge.expGain[0] != 0 ? 0 : 1));
  Go(proc, EkrBattleWaitLevelup);
}

// stageFlag changes meaning here, so the arena's yield mark is cleared before the experience stage
// uses it.
void EkrBattleBeginExpStage(Proc* proc) {
  BattleOf(proc)->stageFlag = 0;
  Go(proc, EkrBattleWaitHpBars);
}

// Waits until the HP bar, the death event and the name windows are all at rest. The next state is
// installed before the early return, so both ways out go on to the pause.
void EkrBattleWaitHpBars(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  if (gEfxFlags.efxHpBarBusy || gEfxFlags.efxDeathEventWait || !IsEkrNamewinSettled()) return;
  b->frameCounter = 0;
  Go(proc, EkrBattlePauseBeforeExp);
  // Only the left record is tested because AssignSideSequenceKinds gives the dragon kind to no
  // other side. With this flag set the camera stays where it is.
  if (gSideEfxStates[0].flags & kSideEfxDiedInDragon) return;
  const int side = ExpSide();
  // ExpSide answers right when nobody gained, so a camera on the left pans over in that case as
  // well.
  if (gBattleCameraSide != side) {
    b->stageFlag = 1;
    StartFarAttackPan(MainAnim(gBattleCameraSide & 1), -1);
  }
}

// The 30 runs also give a pan started by EkrBattleWaitHpBars time to move. A linked battle, or one
// without any gain, goes straight to the popups.
void EkrBattlePauseBeforeExp(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
  if (b->frameCounter != kPauseBeforeExp) return;
  const GaugeNumbers& gauge = gBattleAnimSetup.gauge;
  if (gBattleAnimLinkMode || gauge.expGain[0] + gauge.expGain[1] == 0) {
    Go(proc, EkrBattleStartPopups);
  } else {
    Go(proc, EkrBattleLoadExpWindow);
  }
}

void EkrBattleLoadExpWindow(Proc* proc) {
  LoadExpWindow(gBattleAnimSetup.gauge.expBefore[ExpSide()]);
  BattleOf(proc)->frameCounter = 0;
  Go(proc, EkrBattleSlideInExpWindow);
}

void EkrBattleStartPopups(Proc* proc) {
  BeginBattlePopups();
  Go(proc, EkrBattleWaitPopups);
}

// Opens the window by one line up and down each run: 147 to 149 on the first, 136 to 160 on the
// twelfth. The thirteenth run moves on.
void EkrBattleSlideInExpWindow(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
  if (b->frameCounter <= kExpSlideFrames) {
    SetBattleWindow0(0, kExpWindowMiddleY - b->frameCounter, 240, kExpWindowMiddleY + b->frameCounter);
    return;
  }
  b->frameCounter = 0;
  Go(proc, EkrBattleBeginExpFill);
}

void EkrBattleBeginExpFill(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
  if (b->frameCounter != kExpFillDelay) return;
  const GaugeNumbers& gauge = gBattleAnimSetup.gauge;
  const int side = ExpSide();
  // From here the counter is the shown value, not a time. With 80 before and a gain of 30 it runs
  // from 80 to a target of 110.
  b->frameCounter = gauge.expBefore[side];
  b->targetValue = static_cast<int16_t>(gauge.expBefore[side] + gauge.expGain[side]);
  // x 120 is the middle of the 240 pixel screen, so the sound leans to neither side.
  PlayEfxSound(kExpSound, kBattleSoundVolume, 120, kLinearPan);
  Go(proc, EkrBattleFillExpBar);
}

// Draws before it counts, so both ends are shown: from 80 to 110 there are 31 draws, reading 80 to
// 99 and then 0 to 10.
void EkrBattleFillExpBar(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  DrawExpBar(b->frameCounter);
  b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
  if (b->frameCounter <= b->targetValue) return;
  b->frameCounter = 0;
  Go(proc, EkrBattleHoldExpBar);
}

void EkrBattleHoldExpBar(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  // The counter is 0 only on the first run of this state, so the filling sound is stopped once, as
  // soon as the bar stands still.
  if (b->frameCounter == 0) StopEfxSound(kExpSound);
  if (b->frameCounter < kExpHoldFrames) {
    b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
    return;
  }
  b->frameCounter = 0;
  Go(proc, EkrBattleSlideOutExpWindow);
}

void EkrBattleSlideOutExpWindow(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
  if (b->frameCounter <= kExpSlideFrames) {
    // The slide in played backwards: 137 to 159 on the first run, then both edges meet at 148 on
    // the twelfth, which shuts the window.
    SetBattleWindow0(0, 136 + b->frameCounter, 240, 160 - b->frameCounter);
    return;
  }
  b->frameCounter = 0;
  Go(proc, EkrBattleCheckLevelUp);
}

// The total before wrapping. 80 and 30 give 110, which is how a level-up is recognised although
// the bar then reads 10.
int ExpTotal() {
  const GaugeNumbers& gauge = gBattleAnimSetup.gauge;
  const int side = ExpSide();
  return gauge.expBefore[side] + gauge.expGain[side];
}

// The fanfare starts on run 24, ahead of the level-up screen, which follows on run 41. Without a
// level-up the same time passes in silence before the popups.
void EkrBattleCheckLevelUp(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
  if (b->frameCounter == kFanfareFrame && ExpTotal() >= kLevelUpExp) BeginLevelUpFanfare();
  if (b->frameCounter != kLevelUpCheckFrames) return;
  ClearEfxBgMap();
  SetEkrGaugePriority(0);
  SetSceneBgPriorities(0, 1);
  // windowOut still leaves BG1 out, so window 0 has to cover the whole screen again or BG1 would
  // stay hidden.
  SetBattleWindow0(0, 0, 240, 160);
  Go(proc, ExpTotal() >= kLevelUpExp ? EkrBattleStartLevelup : EkrBattleStartPopups);
}

// Both the level-up and the class change end here, and both go on to the popups.
void EkrBattleWaitLevelup(Proc* proc) {
  if (!IsEkrLevelupDone()) return;
  EndEkrLevelup();
  Go(proc, EkrBattleStartPopups);
}

void EkrBattleWaitPopups(Proc* proc) {
  if (!IsBattlePopupDone()) return;
  EndBattlePopups();
  Go(proc, EkrBattleBeginClosing);
}

// Stops the effects begun in EkrBattleStartStatusEffects and rewinds the walk, so that the
// sequences are closed in the order they were opened, initiating side first.
void EkrBattleBeginClosing(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  EndWeaponIconFlash();
  EndEfxHPBarColorChange();
  b->sideCursor = gBattleAnimSetup.initiatingSide & 1;
  b->sidesHandled = 0;
  Go(proc, EkrBattleEndSideSequences);
}

// The closing twin of EkrBattleStartSideSequences. The instance is fetched from its slot again
// because arena exchanges reload the animations.
void EkrBattleEndSideSequences(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  if (b->sidesHandled == 2) {
    Go(proc, EkrBattleSetDone);
    return;
  }
  b->sideAnim = MainAnim(b->sideCursor);
  const uint8_t kind = gSideEfxStates[b->sideCursor].kind;
  if (kind == kSideEfxSpecial || kind == kSideEfxDragon || kind == kSideEfxTransform) {
    RequestSideEfxEnd(b->sideAnim);
    Go(proc, EkrBattleWaitSequenceEnd);
  }
  b->sideCursor = 1 - b->sideCursor;
  b->sidesHandled += 1;
}

void EkrBattleWaitSequenceEnd(Proc* proc) {
  if (!IsSideEfxEndDone(BattleOf(proc)->sideAnim)) return;
  Go(proc, EkrBattleEndSideSequences);
}

// Raises gBattleSceneDone and then parks the proc in EkrBattleIdle, which neither stops its
// routine nor picks another.
void EkrBattleSetDone(Proc* proc) {
  gBattleSceneDone = 1;
  StartEkrNamewinAppear(2, kQuoteSlideFrames, 0);
  RestoreMusicAfterBattle();
  Go(proc, EkrBattleIdle);
}

void EkrBattleIdle(Proc*) {}

// --- The transformation ----------------------------------------------------------

void LoadTransformPalette(AnimInstance* anim) {
  // The colours come from the entry for the transformation itself, whichever animation the
  // instance has loaded. Without palettes in that entry the current colours stay.
  const BattleAnimEntry& entry = gBattleAnimEntries[kTransformAnim];
  if (!entry.palettes) return;
  uint16_t colours[kBattlePaletteBanks * kBattlePaletteColors];
  DecompressBounded(entry.palettes, colours, sizeof colours);
  // The first 16 banks of the palette buffer are for backgrounds and the next 16 for sprites,
  // hence the 16 added to the unit's own bank.
  const int bank = 16 + BattleAnimPaletteBank(IsAnimOnRight(anim));
  // 64 bytes are 32 colours, so only the first two banks of the unpacked set are used.
  std::memcpy(gPaletteBuffer + bank * 16, colours, 64);
  RequestPaletteUpload();
}

bool RestsOnEndWord(const AnimInstance* anim) { return anim->control & kAnimSignalEnd; }

}  // namespace

void EkrBattleOnEnd(Proc*) {}

// Runs once: it clears the user area, places the scene, assigns the sequence kinds and then stops
// its routine so the script can go on to EkrBattleWaitIntro.
void EkrBattleInit(Proc* proc) {
  const BattleAnimSetup& setup = gBattleAnimSetup;
  EkrBattleProc* b = BattleOf(proc);
  *b = {};
  gBattleScreenScrollX = BattleScrollForCameraSide();
  SetBattleAnimPositions();
  AssignSideSequenceKinds();
  HideLeftAnimsForSequence();
  gBattleSetupPhase = 1;
  // EkrBattleWaitIntro adds one and looks for 31, so a normal battle passes on its first run (30 +
  // 1) and an arena battle waits 31 runs.
  b->frameCounter = IsArenaBattleAnim() ? 0 : kRoundStartWait;
  const int first = setup.initiatingSide & 1;
  b->hasQuote = HasBattleQuote(setup.characterId[first], setup.characterId[1 - first]) ? 1 : 0;
  ProcStopRoutine(proc);
}

// The last state reached through the script; from here each state installs the next. A quote needs
// the name windows out of the way first, and in a linked battle none is shown. The counter is
// reset on both paths for the states that follow.
void EkrBattleWaitIntro(Proc* proc) {
  EkrBattleProc* b = BattleOf(proc);
  b->frameCounter = static_cast<int16_t>(b->frameCounter + 1);
  if (b->frameCounter != kIntroWait) return;
  if (!gBattleAnimLinkMode && b->hasQuote == 1) {
    StartEkrWindowAppear(1, kQuoteSlideFrames);
    StartEkrNamewinAppear(1, kQuoteSlideFrames, 0);
    Go(proc, EkrBattleSetupWindows);
  } else {
    Go(proc, EkrBattleBeginSequences);
  }
  b->frameCounter = 0;
}

namespace {

bool IsOneOf(int value, std::initializer_list<int> set) {
  for (int v : set) {
    if (v == value) return true;
  }
  return false;
}

// A missing unit gives class number 0, which matches none of the sequence classes.
int ClassNumberOf(const BattleUnit* unit) { return unit ? UnitClassNumber(&unit->unit) : 0; }

// A transforming unit changes when it can, is not hit by the weapons that
// stop it, faces the other faction and holds its stone.
bool CanTransform(int side) {
  const BattleAnimSetup& setup = gBattleAnimSetup;
  const BattleUnit* unit = BattleAnimUnit(side);
  const BattleUnit* other = BattleAnimUnit(1 - side);
  if (!unit || !other) return false;
  // Only the low four bits of status are compared; the upper bits are masked off.
  if (IsOneOf(unit->unit.status & 0xF, {2, 11, 13})) return false;
  if (IsOneOf(ItemIndexOf(other->weaponBefore), {81, 82, 83, 181})) return false;
  // The battle copies are matched to their map units by character number, because the faction test
  // below needs the map ids.
  const MapUnit* self = FindUnitByCharacter(UnitCharacterNumber(&unit->unit));
  const MapUnit* foe = FindUnitByCharacter(UnitCharacterNumber(&other->unit));
  // Ids of one faction differ only below bit 6: 0x02 ^ 0x05 is 7, so no change, while 0x02 ^ 0x45
  // is 0x47 and passes.
  if (!self || !foe || (self->id ^ foe->id) < 0x40) return false;
  if (!setup.sideAnimated[side]) return false;
  return ItemIndexOf(unit->weaponBefore) == kTransformItem;
}

}  // namespace

// The left side can get any of the three kinds, the right side only the transformation. Past
// kDistanceFar both records are left untouched, and without a right unit so is the right one. The
// kinds are read again at the intros and at the closing.
void AssignSideSequenceKinds() {
  const BattleAnimSetup& setup = gBattleAnimSetup;
  if (setup.state.distanceMode > kDistanceFar) return;
  uint8_t left = 0;
  switch (ClassNumberOf(setup.leftUnit)) {
    case kSequenceClassDragon: left = kSideEfxDragon; break;
    case kSequenceClassSpecial: left = kSideEfxSpecial; break;
    case kSequenceClassTransforming: left = CanTransform(0) ? kSideEfxTransform : 0; break;
    default: break;
  }
  gSideEfxStates[0].kind = left;
  if (setup.rightUnit) {
    gSideEfxStates[1].kind = ClassNumberOf(setup.rightUnit) == kSequenceClassTransforming && CanTransform(1)
                                 ? kSideEfxTransform
                                 : 0;
  }
}

// Spawns the sequence and ties it to the side's record. Battle and sequence then talk through that
// record's flags: started here, intro done, end requested, end done. The flag is OR'ed in so that
// others already set survive.
void StartTransformSequence(AnimInstance* anim) {
  Proc* proc = ProcSpawn(kTransformSequenceScript, 3);
  TransformSequenceProc* t = TransformOf(proc);
  t->anim = anim;
  t->counter = 0;
  SideEfxState* state = GetSideEfxState(anim);
  state->sequenceProc = proc;
  state->anim = anim;
  state->flags = static_cast<uint16_t>(state->flags | kSideEfxStarted);
}

// Puts the change animation and its colours on the unit's own instance, then lets the script go on
// to the wait.
void TransformSequenceIn(Proc* proc) {
  AnimInstance* anim = TransformOf(proc)->anim;
  ReloadAnimForWeapon(anim, kTransformAnim);
  SetAnimMode(anim, 0);
  LoadTransformPalette(anim);
  ProcStopRoutine(proc);
}

// Plays the change sound on run 26 and, once the animation rests on its end, the closing sound,
// then loads the transformed unit. An animation that ended before run 26 would never play the
// first sound.
void TransformSequenceWait(Proc* proc) {
  TransformSequenceProc* t = TransformOf(proc);
  t->counter = static_cast<int16_t>(t->counter + 1);
  if (t->counter == kTransformSoundFrame)
    PlayEfxSound(kTransformSound, kBattleSoundVolume, t->anim->x, kCurvedPan);
  if (!RestsOnEndWord(t->anim)) return;
  PlayEfxSound(kTransformDoneSound, kBattleSoundVolume, t->anim->x, kCurvedPan);
  ReloadAnimForWeapon(t->anim, kTransformedAnim);
  ProcStopRoutine(proc);
}

// This flag lets EkrBattleWaitSequenceIntro go on to the other side.
void TransformSequenceIntroDone(Proc* proc) {
  SetSideEfxFlags(TransformOf(proc)->anim, kSideEfxIntroDone);
  ProcStopRoutine(proc);
}

// The sequence stays here through the whole fight, until the closing asks for its end.
void TransformSequenceWaitEnd(Proc* proc) {
  if (GetSideEfxFlags(TransformOf(proc)->anim) & kSideEfxEndRequested) ProcStopRoutine(proc);
}

void TransformSequenceBack(Proc* proc) {
  AnimInstance* anim = TransformOf(proc)->anim;
  const int side = IsAnimOnRight(anim);
  // HP values of the two sides alternate in roundHp: side 1 with hpIndex 3 reads entry 1 + 2 * 3 =
  // 7. An index past the table counts as 0 HP.
  const int index = side + 2 * gBattleAnimSetup.hpIndex[side];
  const int hp = index < kRoundHpSize ? static_cast<int16_t>(gBattleAnimSetup.roundHp[index]) : 0;
  // A unit at 0 HP or less gets the end animation straight away, with no change back and no sound.
  if (hp <= 0) {
    ReloadAnimForWeapon(anim, kTransformEndAnim);
    gBattleAnimSetup.state.effectIndex[0] = -1;
  } else {
    PlayEfxSound(kTransformBackSound, kBattleSoundVolume, anim->x, kCurvedPan);
    ReloadAnimForWeapon(anim, kTransformBackAnim);
    SetAnimMode(anim, 0);
    LoadTransformPalette(anim);
  }
  ProcStopRoutine(proc);
}

// Waits for the animation to rest, then marks the end as done, which releases
// EkrBattleWaitSequenceEnd. Setting the kind to 0 leaves the side without a sequence.
void TransformSequenceEndDone(Proc* proc) {
  AnimInstance* anim = TransformOf(proc)->anim;
  if (!RestsOnEndWord(anim)) return;
  ReloadAnimForWeapon(anim, kTransformEndAnim);
  SetSideEfxFlags(anim, kSideEfxEndDone);
  GetSideEfxState(anim)->kind = 0;
  ProcStopRoutine(proc);
}

namespace {

// Pairs a state's routine with its printable name. A state added to the machine needs a row in the
// table below, or EkrBattleStateName has no name for it.
struct EkrBattleStateRow {
  ProcRoutine routine;
  const char* name;
};

// The states in script order, for logs and traces.
const EkrBattleStateRow kEkrBattleStates[] = {
    {EkrBattleInit, "EkrBattleInit"},
    {EkrBattleWaitIntro, "EkrBattleWaitIntro"},
    {EkrBattleSetupWindows, "EkrBattleSetupWindows"},
    {EkrBattleShowWindows, "EkrBattleShowWindows"},
    {EkrBattleWaitWindows, "EkrBattleWaitWindows"},
    {EkrBattleBeginSequences, "EkrBattleBeginSequences"},
    {EkrBattleStartSideSequences, "EkrBattleStartSideSequences"},
    {EkrBattleWaitSequenceIntro, "EkrBattleWaitSequenceIntro"},
    {EkrBattleCameraToInitiator, "EkrBattleCameraToInitiator"},
    {EkrBattleWaitCameraPan, "EkrBattleWaitCameraPan"},
    {EkrBattleStartStatusEffects, "EkrBattleStartStatusEffects"},
    {EkrBattleCheckTriangle, "EkrBattleCheckTriangle"},
    {EkrBattleWaitTriangle, "EkrBattleWaitTriangle"},
    {EkrBattleStartRounds, "EkrBattleStartRounds"},
    {EkrBattleEndSetupPhase, "EkrBattleEndSetupPhase"},
    {EkrBattleCheckClassChange, "EkrBattleCheckClassChange"},
    {EkrBattleWaitClassChange, "EkrBattleWaitClassChange"},
    {EkrBattleAfterRounds, "EkrBattleAfterRounds"},
    {EkrBattleStartLevelup, "EkrBattleStartLevelup"},
    {EkrBattleBeginExpStage, "EkrBattleBeginExpStage"},
    {EkrBattleWaitHpBars, "EkrBattleWaitHpBars"},
    {EkrBattlePauseBeforeExp, "EkrBattlePauseBeforeExp"},
    {EkrBattleLoadExpWindow, "EkrBattleLoadExpWindow"},
    {EkrBattleStartPopups, "EkrBattleStartPopups"},
    {EkrBattleSlideInExpWindow, "EkrBattleSlideInExpWindow"},
    {EkrBattleBeginExpFill, "EkrBattleBeginExpFill"},
    {EkrBattleFillExpBar, "EkrBattleFillExpBar"},
    {EkrBattleHoldExpBar, "EkrBattleHoldExpBar"},
    {EkrBattleSlideOutExpWindow, "EkrBattleSlideOutExpWindow"},
    {EkrBattleCheckLevelUp, "EkrBattleCheckLevelUp"},
    {EkrBattleWaitLevelup, "EkrBattleWaitLevelup"},
    {EkrBattleWaitPopups, "EkrBattleWaitPopups"},
    {EkrBattleBeginClosing, "EkrBattleBeginClosing"},
    {EkrBattleEndSideSequences, "EkrBattleEndSideSequences"},
    {EkrBattleWaitSequenceEnd, "EkrBattleWaitSequenceEnd"},
    {EkrBattleSetDone, "EkrBattleSetDone"},
    {EkrBattleIdle, "EkrBattleIdle"},
};

}  // namespace

// Finds the current state by comparing routine pointers with the table. The name is empty when the
// proc is missing, dead or ended, or when its routine is not listed.
const char* EkrBattleStateName() {
  const Proc* proc = gEkrBattleProc;
  if (!proc || !ProcIsLive(proc) || (proc->flags & kProcFlagEnded)) return "";
  // Between the first two states the script installs the next one.
  ProcRoutine routine = proc->routine;
  // After ProcStopRoutine the routine can be null for a moment; the pending script command then
  // tells which state is about to start.
  if (!routine && proc->currentCommand && proc->currentCommand->opcode == PROC_SET_ROUTINE) {
    routine = proc->currentCommand->pointer.routine;
  }
  for (const EkrBattleStateRow& row : kEkrBattleStates) {
    if (row.routine == routine) return row.name;
  }
  return "";
}
