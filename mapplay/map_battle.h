// The map animation: a battle, a trap hit, a steal, a dance or a summon
// replayed on the battle map by moving-unit sprites. Only one runs at a
// time, and all its state is the one record below, which the HUD, the item
// effect scripts and the trap and steal scripts read too.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct BattleUnit;
struct MapUnit;
struct MoveUnit;

enum MapAnimMode : uint8_t {
  kMapAnimBattle = 0,    // also trap damage
  kMapAnimSteal = 1,     // no HUD; the stolen-item popup at the end
  kMapAnimOneSided = 2,  // summons, dances, status items
};

// Bits of MapAnimState::strikeInfo (strike bits 19..23 shifted down).
constexpr uint8_t kStrikeInfoFirst = 0x01;
constexpr uint8_t kStrikeInfoDefeats = 0x02;
constexpr uint8_t kStrikeInfoByTarget = 0x08;
constexpr uint8_t kStrikeInfoEnd = 0x10;

struct MapAnimActor {
  MapUnit* unit;           // actors 0, 1: the battle unit's own unit copy; 2, 3: the partner
  BattleUnit* battleUnit;  // actors 2, 3: the actor battle unit
  MoveUnit* sprite;        // null when no moving-unit slot was free
  uint8_t maxHp;
  uint8_t hp;        // after the strikes replayed so far
  uint16_t shownHp;  // drawn by the HUD, in 1/16 HP
  uint8_t hudX;      // tile position of the HP window
  uint8_t hudY;
};

struct MapAnimState {
  MapAnimActor actors[4];  // 0 actor side, 1 target side, 2 and 3 pincer partners
  const uint32_t* strikeCursor;
  const ProcCommand* strikeScript;  // null: the default strike
  uint8_t striker;
  uint8_t struck;
  uint16_t strikeAttributes;
  uint8_t strikeInfo;
  int8_t strikeDamage;
  uint8_t actorCount;  // 1 or 2: the actors with an HP window
  uint8_t hpBarsBusy;  // 1 from an HP change until the HUD has drawn it
  uint8_t effectTileX;
  uint8_t effectTileY;
  uint8_t mode;  // MapAnimMode
};
extern MapAnimState gMapAnimState;

extern const ProcCommand kMapAnimBattleScript[];
extern const ProcCommand kMapAnimEventBattleScript[];
extern const ProcCommand kMapAnimEndScript[];  // the common ending of every map animation
extern const ProcCommand kMapAnimDefaultStrikeScript[];

// Starts the map battle of gBattleActor and gBattleTarget (the one-sided
// display when the battle config carries 0x40 or 0x200). Returns at once.
void BeginMapBattleAnimation();

// Building blocks of the map animation scripts.
void SetupMapAnimActors(BattleUnit* actor, BattleUnit* target);  // either may be null
void ArrangeMapAnimActors();
void ApplyMapAnimAppearances();
void ReadNextStrike();
const ProcCommand* GetStrikeScript();  // the strike script, or the default strike
void RunStrikeScript(Proc* proc);      // GetStrikeScript as a blocking child
void MapAnimStrikeImpact(Proc* proc);
void WaitMapHpBars(Proc* proc);  // routine: ends once the HP bars are still
void CameraToFirstActor(Proc* proc);
void CameraToSecondActor(Proc* proc);
void CameraToStriker(Proc* proc);
void CameraToStruck(Proc* proc);
void CameraToEffectTile(Proc* proc);
void MapAnimStrikerSwing(Proc* proc);
void MapAnimStrikerUsePose(Proc* proc);
void MapAnimStrikerEndPose(Proc* proc);
void MapAnimLungeStep(Proc* proc);
void MapAnimReturnStep(Proc* proc);
void MapAnimPauseSound(Proc* proc);
void MapAnimPoisonCheck(Proc* proc);
void StartDefeatedActorFade(Proc* proc);
void EndMapBattleAnim(Proc* proc);
void EndMapBattleAnimEvent(Proc* proc);

// Turns actor i's sprite: mode 0 towards actor j, 1 the class's own facing,
// 2 towards tile (0, 0); other modes leave it.
void FaceMapAnimActor(int actor, int other, int mode);
// The striker turns back to the struck actor after its use pose.
void FaceMapAnimStrikerAgain();

// Markers over a unit's tile, each a process in tree 3.
void StartMissMarker(const MapUnit* unit);
void StartNoDamageMarker(const MapUnit* unit);
void StartWallHitMarker(const MapUnit* unit, bool breaking);
void StartPoisonMarker(const MapUnit* unit);
void StartMapCriticalShake();
