// The routines the battle scene's process scripts (data/battle_scene_data)
// step through: the daemon, the opening, "ekrBattle", the transformation,
// the closing and the arena and promotion variants.
#pragma once

struct Proc;

void EkrBattleDaemonOnEnd(Proc* proc);
void EkrBattleDaemonIdle(Proc* proc);

void EkrBattleOnEnd(Proc* proc);
void EkrBattleInit(Proc* proc);
void EkrBattleWaitIntro(Proc* proc);

// "ekrBattleStarting", steps 1 to 7.
void EkrBattleStartingInit(Proc* proc);
void EkrBattleStartingZoom(Proc* proc);
void EkrBattleStartingScreen(Proc* proc);
void EkrBattleStartingFinish(Proc* proc);
void EkrBattleStartingDimBg(Proc* proc);
void EkrBattleStartingLoadTerrain(Proc* proc);
void EkrBattleStartingShowTerrain(Proc* proc);

void TransformSequenceIn(Proc* proc);
void TransformSequenceWait(Proc* proc);
void TransformSequenceIntroDone(Proc* proc);
void TransformSequenceWaitEnd(Proc* proc);
void TransformSequenceBack(Proc* proc);
void TransformSequenceEndDone(Proc* proc);

// "ekrBattleEnding".
void EkrBattleEndingDimTerrain(Proc* proc);
void EkrBattleEndingLoadMap(Proc* proc);
void EkrBattleEndingShowMap(Proc* proc);
void EkrBattleEndingStartMotions(Proc* proc);
void EkrBattleEndingWaitMotions(Proc* proc);
void EkrBattleEndingMapWindow(Proc* proc);
void EkrBattleEndingMapSprites(Proc* proc);
void EkrBattleEndingZoom(Proc* proc);
void EkrBattleEndingFinish(Proc* proc);

// The arena ("ekrTogi...") and promotion ("ekrHensei...") procs.
void EkrTogiInitStart(Proc* proc);
void EkrTogiInitBackground(Proc* proc);
void EkrSceneFadeIn(Proc* proc);  // shared by both openings
void EkrTogiInitColor(Proc* proc);
void EkrTogiColorStep(Proc* proc);
void EkrHenseiInitStart(Proc* proc);
void EkrHenseiInitPanels(Proc* proc);
void EkrSceneEndSave(Proc* proc);  // the closings of both
void EkrSceneEndFadeOut(Proc* proc);
void EkrSceneEndFinish(Proc* proc);
