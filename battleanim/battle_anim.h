// The full-screen battle scene's entry points, its daemon, the main-loop
// routines that run while it is shown, the "ekrBattle" state machine and
// the closing, arena and promotion variants with the battle music.
#pragma once

#include <cstdint>

struct AnimInstance;
struct MapUnit;

// Entry: the set-up decides; false shows the battle on the map instead.
bool PrepareBattleAnim();
bool PrepareBattleAnimA();  // the link arena's entry to the same set-up
void BeginBattleAnim();
void SetBattleAnimLinkMode(int mode);  // 1 for link-arena battles
int GetBattleAnimLinkMode();

// The daemon lives while a scene is shown and holds the game-logic lock.
void StartBattleAnimDaemon();
void EndBattleAnimDaemon();
bool IsBattleAnimActive();

// "ekrBattle" and the way out of it.
void StartEkrBattle();
const char* EkrBattleStateName();  // the running state of "ekrBattle"; "" when none
void EndBattleAnimPath();

// Main-loop routines: the opening and closing transitions, and the battle.
void EkrBattleMainCallbackIntro();
void EkrBattleMainCallback();
void RunBattleAnimFrame();  // one battle frame without the key refresh and the frame end

// Side sequence kinds of both sides by class, status, weapons and faction.
void AssignSideSequenceKinds();
void StartTransformSequence(AnimInstance* anim);

// The closing, the promotion variant and the battle music.
void BeginBattleEnding();
bool IsPromotionBattleAnim();
void StartPromotionBattleAnim();
void EndPromotionBattleAnim();
void StartBattleMusic();
void RestoreMusicAfterBattle();
void PlayBattleSong(int song, int volume);  // nothing while the scene is muted
int GetWeaponSongKind(int item);            // 0 none, 1 or 2
bool IsSongWeapon(int item);
int FindBossSong(const MapUnit* unit);  // -1: none
