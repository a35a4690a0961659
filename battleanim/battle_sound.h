// The battle's sound helpers, shared by the command executor and every
// effect: one new sound a frame (later ones wait a few frames, then are
// dropped), each panned by the screen x of what makes it.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct AnimInstance;

constexpr int kBattleSoundVolume = 256;
// Pan curves: the console's linear pan, or the battle's squared curve that
// leaves the middle of the screen near the centre.
constexpr int kLinearPan = 0;
constexpr int kCurvedPan = 1;

// Set by the first battle sound of a frame; cleared when the frame starts.
extern uint32_t gSoundPlayedThisFrame;
void ClearSoundPlayedFlag();

void QueueEfxSound(int sound, int volume);  // nothing while muted
int BattleSoundPan(int x, int curve);
void PlayBattleSoundPanned(int sound, int x, int curve);  // pans the sound's player
void PlayEfxSound(int sound, int volume, int x, int curve);
void StopEfxSound(int sound);
void StopEfxMusicPlayer();  // the first music player

// A sound that waits for a free frame.
extern const ProcCommand kEfxSoundSEScript[];
void EfxSoundSEStep(Proc* proc);

// Terrain sound family 0..6 of a terrain id (the arena and unknown ids: 0).
int GetTerrainSoundKind(int terrain);
// 0, 2, 4 or 6 by the side unit's class size: which entry of a terrain row.
int GetSideSoundSizeOffset(int side);

// A command code's sound (25..123; second layers play none).
void DispatchAnimSoundCommand(AnimInstance* anim, int code);
// The sounds of a blow, panned at the striker and the struck.
void PlayHitSound(AnimInstance* attacker);
void PlayCriticalHitSting(AnimInstance* target);

// Sprite-list geometry of an instance's current frame.
constexpr int32_t kNoAnimCentre = 0x7FFFFFFF;
int32_t GetAnimSpriteCentreX(const AnimInstance* anim);  // relative to its x; kNoAnimCentre: none
bool IsAnimNearScreenEdge(const AnimInstance* anim);
