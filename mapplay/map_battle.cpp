#include "mapplay/map_battle.h"

#include "engine/core/ewram_data.h"
#include "engine/core/main_loop.h"

EWRAM_DATA MapAnimState gMapAnimState;

// NOT BUILT YET: the map animation scripts; each ends at once.
const ProcCommand kMapAnimBattleScript[] = {ProcCmdEnd()};
const ProcCommand kMapAnimEventBattleScript[] = {ProcCmdEnd()};
// NOT BUILT YET: the common ending only lowers the logic lock that the
// scripts jumping to it raised.
static void ResumeLogicAtEnd(Proc*) { ResumeLogicProcs(); }
const ProcCommand kMapAnimEndScript[] = {ProcCmdCall(ResumeLogicAtEnd), ProcCmdEnd()};
const ProcCommand kMapAnimDefaultStrikeScript[] = {ProcCmdEnd()};

// NOT BUILT YET: the map battle; nothing is shown.
void BeginMapBattleAnimation() {}

// NOT BUILT YET: the map animation's steps; each does nothing.
void SetupMapAnimActors(BattleUnit*, BattleUnit*) {}
void ArrangeMapAnimActors() {}
void ApplyMapAnimAppearances() {}
void ReadNextStrike() {}
const ProcCommand* GetStrikeScript() { return kMapAnimDefaultStrikeScript; }
void RunStrikeScript(Proc*) {}
void MapAnimStrikeImpact(Proc*) {}
void WaitMapHpBars(Proc* proc) { ProcStopRoutine(proc); }
void CameraToFirstActor(Proc*) {}
void CameraToSecondActor(Proc*) {}
void CameraToStriker(Proc*) {}
void CameraToStruck(Proc*) {}
void CameraToEffectTile(Proc*) {}
void MapAnimStrikerSwing(Proc*) {}
void MapAnimStrikerUsePose(Proc*) {}
void MapAnimStrikerEndPose(Proc*) {}
void MapAnimLungeStep(Proc*) {}
void MapAnimReturnStep(Proc*) {}
void MapAnimPauseSound(Proc*) {}
void MapAnimPoisonCheck(Proc*) {}
void StartDefeatedActorFade(Proc*) {}
void EndMapBattleAnim(Proc*) {}
void EndMapBattleAnimEvent(Proc*) {}
void FaceMapAnimActor(int, int, int) {}
void FaceMapAnimStrikerAgain() {}
void StartMissMarker(const MapUnit*) {}
void StartNoDamageMarker(const MapUnit*) {}
void StartWallHitMarker(const MapUnit*, bool) {}
void StartPoisonMarker(const MapUnit*) {}
void StartMapCriticalShake() {}
