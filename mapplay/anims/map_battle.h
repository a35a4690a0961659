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
extern const ProcCommand kMapAnimWallHitScript[];
extern const ProcCommand kMapAnimPoisonScript[];
extern const ProcCommand kMapCriticalShakeScript[];

// The other map-play pieces the map animation calls, behind a test seam.
// Test seams in game code take one shape: a pointer (to one routine or to a
// table of routines) that is null in the program and that a test installs to
// watch the calls or stand in for them, and puts back to null when it ends.
// The game never sets one; where it is null the game does its own work.
struct MapAnimServices {
  int (*weaponKind)(int item);  // actor count
  const ProcCommand* (*weaponScript)(int item);
  int (*weaponHpFlag)(int item);
  int (*weaponFacing)(int item);
  int (*weaponFlash)(int item);
  void (*startHud)(Proc* parent);
  void (*endHud)();
  void (*startExpBar)(Proc* parent);
  void (*itemStolenPopup)(int item, Proc* parent);
  void (*weaponBrokePopup)(int item, Proc* parent);
  void (*weaponRankUpPopup)(int weaponType, Proc* parent);
  void (*battleQuote)(int characterA, int characterB);
};
extern const MapAnimServices* gMapAnimServices;  // null: kMapAnimDefaultServices
extern const MapAnimServices kMapAnimDefaultServices;

// Starts the map battle of gBattleActor and gBattleTarget (the one-sided
// display when the battle config carries 0x40 or 0x200). Returns at once.
void BeginMapBattleAnimation();

// Building blocks of the map animation scripts.
void SetupMapAnimActors(BattleUnit* actor, BattleUnit* target);  // either may be null
void ArrangeMapAnimActors();
void ApplyMapAnimAppearances();
void ApplyMapAnimTransformation(int actor);
void ReadNextStrike();
const ProcCommand* GetStrikeScript();  // the strike script, or the default strike
void RunStrikeScript(Proc* proc);      // GetStrikeScript as a blocking child
void MapAnimNextStrike(Proc* proc);    // to the ending at the end marker
void MapAnimNextStrikeEvent(Proc* proc);
void StartMapBattleQuote(Proc* proc);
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

// The ending's steps.
int DefeatedMapAnimActor();  // the actor whose HP fell to 0, or -1
void RunDefeatQuote(Proc* proc);
void ShowMapAnimStealPopup(Proc* proc);
void ShowWeaponBrokePopupAfterMapBattle(Proc* proc);
void ShowWeaponRankUpPopupAfterMapBattle(Proc* proc);
// The player-side battle unit a popup is about: the target before the
// actor; null when neither passes the test.
BattleUnit* MapBattlePopupUnit(bool (*shows)(const BattleUnit* unit));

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

// The markers' data in the user's ROM.
constexpr uint32_t kMissMarkerGraphicsTable = 0x08A46628;  // a 4-byte address per language
constexpr uint32_t kMissMarkerAnimationTable = 0x08A4663C;
constexpr uint32_t kNoDamageGraphicsTable = 0x08A46650;
constexpr uint32_t kNoDamageAnimationTable = 0x08A46664;
constexpr uint32_t kMissMarkerLimits = 0x08410EB4;  // an 8-byte record per language
constexpr uint32_t kNoDamageLimits = 0x08410EDC;
constexpr uint32_t kWallHitGraphics = 0x08A53F74;
constexpr uint32_t kWallHitPalette = 0x08A54200;
constexpr uint32_t kWallHitAnimation = 0x08A4B524;
constexpr uint32_t kPoisonMarkerGraphics = 0x08A543A4;
constexpr uint32_t kPoisonMarkerPalette = 0x08A546F8;
constexpr uint32_t kPoisonMarkerAnimation = 0x08A4B48C;
constexpr uint32_t kTransformationPalette = 0x08A4D4C0;
