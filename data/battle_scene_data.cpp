/*
 * Holds the data a battle scene runs on: command lists that a proc carries out from top to bottom,
 * a song lookup and a palette cycle. The lists set the order of the steps, while the work is in
 * the routines they name. The Togi and Hensei scenes share their fade-in and their three closing
 * steps, so a change to one of those routines reaches both.
 */
#include "data/battle_scene_data.h"

#include <array>

#include "battleanim/battle_scene_steps.h"

const ProcCommand kEkrBattleDaemonScript[] = {
    ProcCmdName("ekrBattleDaemon"),
    ProcCmdSetOnEnd(EkrBattleDaemonOnEnd),
    ProcCmdSetRoutine(EkrBattleDaemonIdle),
    ProcCmdEnd(),
};

// From EkrBattleWaitIntro on the proc changes its own routine from state to
// state; the main-loop routine ends it.
const ProcCommand kEkrBattleScript[] = {
    ProcCmdName("ekrBattle"),
    ProcCmdSetOnEnd(EkrBattleOnEnd),
    ProcCmdSetRoutine(EkrBattleInit),
    ProcCmdSetRoutine(EkrBattleWaitIntro),
    ProcCmdEnd(),
};

const ProcCommand kEkrBattleStartingScript[] = {
    ProcCmdName("ekrBattleStarting"),
    ProcCmdSetRoutine(EkrBattleStartingInit),
    ProcCmdSetRoutine(EkrBattleStartingZoom),
    ProcCmdSetRoutine(EkrBattleStartingScreen),
    ProcCmdSetRoutine(EkrBattleStartingFinish),
    ProcCmdSetRoutine(EkrBattleStartingDimBg),
    ProcCmdSetRoutine(EkrBattleStartingLoadTerrain),
    ProcCmdSetRoutine(EkrBattleStartingShowTerrain),
    ProcCmdEnd(),
};

// Label 0 divides the list: a jump to it goes straight to TransformSequenceIntroDone and passes
// over the sleep and the two steps behind it.
const ProcCommand kTransformSequenceScript[] = {
    ProcCmdSleep(60),
    ProcCmdSetRoutine(TransformSequenceIn),
    ProcCmdSetRoutine(TransformSequenceWait),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(TransformSequenceIntroDone),
    ProcCmdSetRoutine(TransformSequenceWaitEnd),
    ProcCmdSetRoutine(TransformSequenceBack),
    ProcCmdSetRoutine(TransformSequenceEndDone),
    ProcCmdEnd(),
};

// A jump to the label starts at the motions and leaves out the three steps before it; run from the
// top, the list falls through the label.
const ProcCommand kEkrBattleEndingScript[] = {
    ProcCmdName("ekrBattleEnding"),
    ProcCmdSetRoutine(EkrBattleEndingDimTerrain),
    ProcCmdSetRoutine(EkrBattleEndingLoadMap),
    ProcCmdSetRoutine(EkrBattleEndingShowMap),
    ProcCmdLabel(kEkrBattleEndingMotionsLabel),
    ProcCmdSetRoutine(EkrBattleEndingStartMotions),
    ProcCmdSetRoutine(EkrBattleEndingWaitMotions),
    ProcCmdSetRoutine(EkrBattleEndingMapWindow),
    ProcCmdSetRoutine(EkrBattleEndingMapSprites),
    ProcCmdSetRoutine(EkrBattleEndingZoom),
    ProcCmdSetRoutine(EkrBattleEndingFinish),
    ProcCmdEnd(),
};

const ProcCommand kEkrTogiInitScript[] = {
    ProcCmdName("ekrTogiInitPROC"),           ProcCmdSetRoutine(EkrTogiInitStart),
    ProcCmdSetRoutine(EkrTogiInitBackground), ProcCmdSetRoutine(EkrSceneFadeIn),
    ProcCmdSetRoutine(EkrTogiInitColor),      ProcCmdEnd(),
};

const ProcCommand kEkrTogiColorScript[] = {
    ProcCmdName("ekrTogiColor"),
    ProcCmdSetRoutine(EkrTogiColorStep),
    ProcCmdEnd(),
};

const ProcCommand kEkrTogiEndScript[] = {
    ProcCmdName("ekrTogiEndPROC"),
    ProcCmdSetRoutine(EkrSceneEndSave),
    ProcCmdSetRoutine(EkrSceneEndFadeOut),
    ProcCmdSetRoutine(EkrSceneEndFinish),
    ProcCmdEnd(),
};

const ProcCommand kEkrHenseiInitScript[] = {
    ProcCmdName("ekrHenseiInitPROC"),
    ProcCmdSetRoutine(EkrHenseiInitStart),
    ProcCmdSetRoutine(EkrHenseiInitPanels),
    ProcCmdSetRoutine(EkrSceneFadeIn),
    ProcCmdEnd(),
};

const ProcCommand kEkrHenseiEndScript[] = {
    ProcCmdName("ekrHenseiEndPROC"),
    ProcCmdSetRoutine(EkrSceneEndSave),
    ProcCmdSetRoutine(EkrSceneEndFadeOut),
    ProcCmdSetRoutine(EkrSceneEndFinish),
    ProcCmdEnd(),
};

// Rows are grouped by song and not ordered by character, so a lookup has to walk them until it
// meets the character or the -1 row. Character 190, for example, is met in the last row before the
// end mark and gives song 30.
const BossSong kBossSongTable[kBossSongCount + 1] = {
    {104, 27}, {70, 27}, {71, 27}, {72, 27}, {73, 27}, {74, 27},  {75, 27},  {76, 27},
    {78, 27},  {79, 27}, {93, 27}, {94, 27}, {80, 27}, {81, 27},  {106, 27}, {90, 27},
    {91, 27},  {92, 27}, {77, 28}, {82, 28}, {68, 28}, {107, 28}, {83, 28},  {67, 28},
    {109, 28}, {86, 28}, {87, 28}, {65, 28}, {64, 29}, {108, 29}, {190, 30}, {-1, -1},
};
static_assert(std::size(kBossSongTable) == kBossSongCount + 1);

// The sets lie 0x80 bytes apart, which is four banks of 16 two-byte colours: 0x087E19D8 + 0x80 =
// 0x087E1A58.
const uint32_t kArenaPaletteSets[kArenaPaletteSetCount] = {0x087E19D8, 0x087E1A58, 0x087E1AD8};
static_assert(std::size(kArenaPaletteSets) == kArenaPaletteSetCount);

// The first number is an index into kArenaPaletteSets, the second how long that set stays: 3 x 10
// = 30 for a full round.
const EfxFrame kArenaColourFrames[kArenaPaletteSetCount + 1] = {
    {0, 10},
    {1, 10},
    {2, 10},
    {EFX_FRAME_RESTART, 0},
};
static_assert(std::size(kArenaColourFrames) == kArenaPaletteSetCount + 1);
