/*
 * Draws the play-record figures as text on background 0 and runs the two screens that show them,
 * one a plain child of its caller and one started by an event. Both scripts save the clock, pause
 * the logic and fade out before SetUpPlayRecordScreen draws the current values beside the best
 * ones. The menu script then redraws the running time until A or B is pressed; the event script
 * runs kPlayRecordUpdate, which moves the best column to its new figures, and finally puts the
 * clock back. gPlayRecordScreen carries the clock, the defeated counts and the current kind from
 * step to step.
 */
#include "rules/play_record_screens.h"

#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/glyph_cache.h"
#include "flow/game_controller.h"
#include "port/core/io_registers.h"
#include "rules/map_animations.h"
#include "rules/move_unit.h"
#include "rules/play_records.h"

EWRAM_DATA PlayRecordScreenState gPlayRecordScreen;

namespace {

constexpr uint32_t kOptionSoundEffectsOff = 1u << 9;
constexpr int kRecordScreenMusic = 64;
constexpr int kFlyInSound = 128;
constexpr int kValueWrittenSound = 118;
constexpr int kCountingSound = 116;

constexpr int kMenuFadeSpeed = 16;
constexpr int kEventFadeInSpeed = 4;
constexpr int kEventFadeOutSpeed = 8;

// Blend mode 1 (alpha) over the record backgrounds.
constexpr int kBlendAlpha = 1;
constexpr int kBlendFirstWeight = 6;
constexpr int kBlendSecondWeight = 16;

// Text-map places: the column of a value's last digit and its row.
constexpr int kCurrentColumn = 16;
constexpr int kBestColumn = 26;
constexpr int kClearsRow = 7;
constexpr int kDefeatedRow = 9;
constexpr int kPointsRow = 11;
constexpr int kUnitsRow = 13;
constexpr int kTurnsRow = 15;
constexpr int kTimeRow = 17;
constexpr int kMapWidth = 32;

constexpr int kNormalColor = 0;
constexpr int kClearsColor = 2;   // best clears + 1 after a clear
constexpr int kNewBestColor = 4;  // a value that has just become the best

constexpr int kKindDefeated = 0;
constexpr int kKindPoints = 1;
constexpr int kKindUnits = 2;
constexpr int kKindTurns = 3;
constexpr int kKindSeconds = 4;
// The defeated count is outside this range because MoveDefeatedStep already brings its best figure
// up to date by counting.
constexpr int kFirstNewBestKind = kKindPoints;
constexpr int kLastNewBestKind = kKindSeconds;

// Above this many left to move, the defeated count moves two a frame.
constexpr uint32_t kFastMoveAbove = 100;
constexpr int kFramesPerSecond = 60;
constexpr int kColonShownFrames = 30;

// Per kind: the row and the number of digit places.
struct ValuePlace {
  int row;
  int digits;
};
constexpr ValuePlace kValuePlaces[] = {
    {kDefeatedRow, 5}, {kPointsRow, 5}, {kUnitsRow, 3}, {kTurnsRow, 3}, {kTimeRow, 0},
};
static_assert(sizeof kValuePlaces / sizeof kValuePlaces[0] == kPlayRecordKinds);
constexpr int kClearsDigits = 3;

void PlayRecordSound(int song) {
  if (!(GameOptions() & kOptionSoundEffectsOff)) StartSong(song);
}

// A row is 32 cells, so column 16 of row 17 is cell 17 * 32 + 16 = 560. The column must stay in
// 0..31, or the place falls in another row.
uint16_t* MapPlace(int column, int row) { return BgMapBuffer(0) + row * kMapWidth + column; }

// Digits without leading zeros, the last digit always shown.
void DrawValue(int column, int row, int digits, int color, uint32_t value) {
  uint16_t* last = MapPlace(column, row);
  // Blanks every place first, because a shorter number would leave an old digit standing: when 100
  // counts down to 99, the 1 has to go.
  for (int place = 0; place < digits; ++place) PutSpecialGlyph(last - place, color, kNoSpecialGlyph);
  PrintNumber(last, color, static_cast<int>(value));
}

// Hours, minutes and seconds, two digits each, ending in the column.
void DrawTime(int column, int row, int color, uint32_t seconds, bool colons) {
  uint16_t* last = MapPlace(column, row);
  // 3725 seconds give 5 seconds, 3725 / 60 = 62 and so 2 minutes, and 1 hour: 01:02:05. The hours
  // wrap to 0 at 100.
  const uint32_t parts[] = {seconds % 60, seconds / 60 % 60, seconds / 3600 % 100};
  for (int part = 0; part < 3; ++part) {
    // Each part takes three cells, two digits and the colon to their left: with the last digit in
    // column 16, the colons stand in columns 14 and 11. A hidden colon is written as a blank, so
    // that blinking wipes the one drawn before.
    PutTwoDigitGlyphs(last - 3 * part, color, static_cast<int>(parts[part]));
    if (part < 2) PutSpecialGlyph(last - 3 * part - 2, color, colons ? kColonGlyph : kNoSpecialGlyph);
  }
}

uint32_t BestValue(int kind) {
  const PlayRecord* best = BestPlayRecordOfMode();
  switch (kind) {
    case kKindDefeated: return ReadPlayRecordField(best, kPlayDefeated);
    case kKindPoints: return ReadPlayRecordField(best, kPlayPoints);
    case kKindUnits: return ReadPlayRecordField(best, kPlayUnitsFielded);
    case kKindTurns: return ReadPlayRecordField(best, kPlayTurns);
    default: return ReadPlayRecordField(best, kPlaySeconds);
  }
}

void DrawKind(int kind, int column, int color, uint32_t value) {
  const ValuePlace& place = kValuePlaces[kind];
  if (kind == kKindSeconds) {
    DrawTime(column, place.row, color, value, true);
  } else {
    DrawValue(column, place.row, place.digits, color, value);
  }
}

// Draws from the screen's own copies and not from the records, so that MoveDefeatedStep can shift
// the counts without changing stored data. SetUpPlayRecordScreen calls this last, so the one
// upload request also serves everything it drew before.
void DrawDefeatedColumns() {
  DrawKind(kKindDefeated, kCurrentColumn, kNormalColor, gPlayRecordScreen.currentDefeated);
  DrawKind(kKindDefeated, kBestColumn, kNormalColor, gPlayRecordScreen.bestDefeated);
  RequestOneBgMapUpload(0);
}

bool ABPressed() { return (gKeyState->newPresses & (kKeyA | kKeyB)) != 0; }

// ---- The screens' steps ----

void SaveClockAndPause(Proc*) {
  SavePlayRecordClock();
  // Taken before the fades, so that the figures belong to the moment the screen was opened.
  gPlayRecordScreen.savedClock = ReadPlayFrameCounter();
  PauseLogicProcs();
}

void FastFadeToBlack(Proc*) { StartFastFadeToBlack(); }
void FadeToBlack(Proc*) { StartFadeToBlack(); }
void FastFadeFromBlack(Proc*) { StartFastFadeFromBlack(); }
void LockAnimations(Proc*) { LockMapAnimations(); }
void UnlockAnimations(Proc*) { UnlockMapAnimations(); }
void ReloadMap(Proc*) { ReloadMapGraphics(); }
void Resume(Proc*) { ResumeLogicProcs(); }

void PrepareEventScreen(Proc*) {
  LockMapAnimations();
  MoveUnitEndAll();
  ChangeMusic(kRecordScreenMusic, nullptr);
}

void MenuFadeIn(Proc* proc) { StartChildBrightnessFadeIn(kMenuFadeSpeed, proc); }
void MenuFadeOut(Proc* proc) { StartChildBrightnessFadeOut(kMenuFadeSpeed, proc); }
void EventFadeIn(Proc* proc) { StartChildBrightnessFadeIn(kEventFadeInSpeed, proc); }
void EventFadeOut(Proc* proc) { StartChildBrightnessFadeOut(kEventFadeOutSpeed, proc); }

// The live time; the colons blink with the seconds of the running map.
void MenuScreenFrame(Proc* proc) {
  const uint32_t clock = ReadPlayFrameCounter();
  // Works on a copy: the elapsed time is added anew each frame, and adding it to
  // gCurrentPlayRecord itself would count the same frames again and again.
  PlayRecord running = gCurrentPlayRecord;
  AccumulatePlayRecordAt(&running, clock);
  // Counted from the map's start, so the colons keep step with its seconds: frames 0 to 29 of each
  // 60 show them and frames 30 to 59 hide them.
  const bool colons = (clock - gPlayState.chapterStartPlayFrames) % kFramesPerSecond < kColonShownFrames;
  DrawTime(kCurrentColumn, kTimeRow, kNormalColor, ReadPlayRecordField(&running, kPlaySeconds), colons);
  RequestOneBgMapUpload(0);
  if (ABPressed()) ProcStopRoutine(proc);
}

void WaitForAB(Proc* proc) {
  if (ABPressed()) ProcStopRoutine(proc);
}

// The time spent on the event screen does not count.
void ResumeAndRestoreClock(Proc*) {
  ResumeLogicProcs();
  WritePlayFrameCounter(gPlayRecordScreen.savedClock);
}

void StartUpdate(Proc* proc) { ProcSpawnBlocking(kPlayRecordUpdate, proc); }

// ---- PlayRecordUpdate ----

// NOT BUILT YET: the flying digit sprites; the flight keeps its sound and
// its frames.
void FlyInBestClears(Proc*) { PlayRecordSound(kFlyInSound); }

void DrawNextClears(Proc*) {
  const uint32_t clears = ReadPlayRecordField(BestPlayRecordOfMode(), kPlayClears);
  // At the maximum the figure already on screen stands, with no redraw and no sound. Below it, the
  // + 1 is only drawn; this step does not write the record.
  if (clears >= kPlayClearsMax) return;
  DrawValue(kBestColumn, kClearsRow, kClearsDigits, kClearsColor, clears + 1);
  RequestOneBgMapUpload(0);
  PlayRecordSound(kValueWrittenSound);
}

// One a frame, two while more than 100 are left to move.
void MoveDefeatedStep(Proc* proc) {
  PlayRecordScreenState& screen = gPlayRecordScreen;
  if (screen.bestDefeated >= screen.defeatedTarget) {
    ProcStopRoutine(proc);
    return;
  }
  const uint32_t left = screen.defeatedTarget - screen.bestDefeated;
  // The current count starts equal to the amount left, so it reaches 0 just as the best count
  // reaches the target. With 103 defeated, the steps are 2 (103 left), 2 (101 left) and then 99
  // single ones, 101 frames in all. A step of 2 needs more than 100 left, so it cannot overshoot.
  const uint32_t step = left > kFastMoveAbove ? 2 : 1;
  screen.bestDefeated += step;
  screen.currentDefeated = screen.currentDefeated > step ? screen.currentDefeated - step : 0;
  DrawDefeatedColumns();
  if (screen.bestDefeated >= screen.defeatedTarget) ProcStopRoutine(proc);
}

void StartDefeatedMove(Proc*) {
  // Best 200 and current 103 make a target of 303. With a current count of 0 the target equals the
  // best, and MoveDefeatedStep ends on its first call.
  gPlayRecordScreen.defeatedTarget = gPlayRecordScreen.bestDefeated + gPlayRecordScreen.currentDefeated;
  PlayRecordSound(kCountingSound);
}

void StopCountingSound(Proc*) { StopSong(kCountingSound); }

void FirstNewBestKind(Proc*) { gPlayRecordScreen.kind = kFirstNewBestKind; }

void NewBestOfKind(Proc* proc) {
  if (IsNewPlayRecord(gPlayRecordScreen.kind)) PlayRecordNewBest(proc, gPlayRecordScreen.kind);
}

constexpr uint16_t kNextKindLabel = 1;

void NextKind(Proc* proc) {
  // Kinds 1 to 4 take one pass each; at 5 the jump is not made and the script runs on to its end.
  // The label stands after FirstNewBestKind, so that jumping back does not reset the kind.
  if (++gPlayRecordScreen.kind <= kLastNewBestKind) ProcGotoLabel(proc, kNextKindLabel);
}

// ---- PlayRecordNewBest ----

struct NewBestState {
  int kind;
};

// NOT BUILT YET: the flying digit sprites, as for the clears.
void FlyNewBest(Proc*) { PlayRecordSound(kFlyInSound); }

void WriteNewBest(Proc* proc) {
  const int kind = ProcUserArea<NewBestState>(proc)->kind;
  DrawKind(kind, kBestColumn, kNewBestColor, GetCurrentPlayRecordValue(kind));
  RequestOneBgMapUpload(0);
  PlayRecordSound(kValueWrittenSound);
}

constexpr int kFlyFrames = 30;
constexpr int kNewBestFlyFrames = 44;

constexpr ProcCommand kPlayRecordNewBest[] = {
    ProcCmdName("PlayRecordNewBest"),
    ProcCmdCall(FlyNewBest),
    ProcCmdSleep(kNewBestFlyFrames),
    ProcCmdCall(WriteNewBest),
    ProcCmdEnd(),
};

}  // namespace

// The figures come from the record at the clock saved when the screen started.
// NOT BUILT YET: the backgrounds, colours and labels from the ROM.
void SetUpPlayRecordScreen(Proc*) {
  FillBgMap(BgMapBuffer(0), 0);
  SetBlendEffect(kBlendAlpha, kBlendFirstWeight, kBlendSecondWeight, 0);
  DrawValue(kBestColumn, kClearsRow, kClearsDigits, kNormalColor,
            ReadPlayRecordField(BestPlayRecordOfMode(), kPlayClears));
  // Starts at the points, because the defeated counts are drawn below from the screen's copies.
  for (int kind = kKindPoints; kind < kPlayRecordKinds; ++kind) {
    DrawKind(kind, kCurrentColumn, kNormalColor, GetCurrentPlayRecordValue(kind));
    DrawKind(kind, kBestColumn, kNormalColor, BestValue(kind));
  }
  gPlayRecordScreen.currentDefeated = GetCurrentPlayRecordValue(kKindDefeated);
  gPlayRecordScreen.bestDefeated = BestValue(kKindDefeated);
  gPlayRecordScreen.defeatedTarget = gPlayRecordScreen.bestDefeated;
  DrawDefeatedColumns();
}

void EndPlayRecordScreen(Proc*) {
  ClearBg0MapBuffer();
  ClearBlendEffect();
}

// Does not put the clock back, so the time spent here counts towards the map. The map graphics are
// reloaded after the fade out and before the fade in, so the change is not seen.
const ProcCommand kPlayRecordMenuScreen[] = {
    ProcCmdName("PlayRecordMenuScreen"),
    ProcCmdCall(SaveClockAndPause),
    ProcCmdCall(FastFadeToBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdCall(LockAnimations),
    ProcCmdCall(SetUpPlayRecordScreen),
    ProcCmdCall(MenuFadeIn),
    ProcCmdYield(),
    ProcCmdSetRoutine(MenuScreenFrame),
    ProcCmdCall(MenuFadeOut),
    ProcCmdYield(),
    ProcCmdCall(EndPlayRecordScreen),
    ProcCmdCall(UnlockAnimations),
    ProcCmdCall(ReloadMap),
    ProcCmdCall(FastFadeFromBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdCall(Resume),
    ProcCmdEnd(),
};

// Unlike the menu script, it ends after its fade out without reloading the map graphics or fading
// in, so the event goes on from a faded screen.
const ProcCommand kPlayRecordEventScreen[] = {
    ProcCmdName("PlayRecordEventScreen"),
    ProcCmdCall(SaveClockAndPause),
    ProcCmdCall(FadeToBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdCall(PrepareEventScreen),
    ProcCmdCall(SetUpPlayRecordScreen),
    ProcCmdCall(EventFadeIn),
    ProcCmdYield(),
    ProcCmdSleep(30),
    ProcCmdCall(StartUpdate),
    ProcCmdYield(),
    ProcCmdSetRoutine(WaitForAB),
    ProcCmdCall(EventFadeOut),
    ProcCmdYield(),
    ProcCmdCall(EndPlayRecordScreen),
    ProcCmdCall(UnlockAnimations),
    ProcCmdCall(ResumeAndRestoreClock),
    ProcCmdEnd(),
};

const ProcCommand kPlayRecordUpdate[] = {
    ProcCmdName("PlayRecordUpdate"),
    ProcCmdCall(FlyInBestClears),
    ProcCmdSleep(kFlyFrames),
    ProcCmdCall(DrawNextClears),
    ProcCmdSleep(30),
    ProcCmdCall(StartDefeatedMove),
    ProcCmdSetRoutine(MoveDefeatedStep),
    ProcCmdSleep(2),
    ProcCmdCall(StopCountingSound),
    ProcCmdSleep(40),
    ProcCmdCall(FirstNewBestKind),
    ProcCmdLabel(kNextKindLabel),
    ProcCmdCall(NewBestOfKind),
    ProcCmdYield(),
    ProcCmdSleep(25),
    ProcCmdCall(NextKind),
    ProcCmdEnd(),
};

void PlayRecordNewBest(Proc* parent, int kind) {
  Proc* proc = ProcSpawnBlocking(kPlayRecordNewBest, parent);
  // Storing the kind after the spawn is soon enough: FlyNewBest does not use it, and the script
  // sleeps 44 frames before WriteNewBest reads it. If the spawn fails, this best is simply not
  // shown.
  if (proc) ProcUserArea<NewBestState>(proc)->kind = kind;
}

void StartPlayRecordScreenChild(Proc* parent) { ProcSpawnBlocking(kPlayRecordMenuScreen, parent); }

void StartPlayRecordScreenFromEvent(Proc* parent) { ProcSpawnBlocking(kPlayRecordEventScreen, parent); }
