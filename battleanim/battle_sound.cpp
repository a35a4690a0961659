/*
 * Turns the sound codes and blows of battle animations into songs with a volume and a pan.
 * PlayEfxSound is the common way out: it hands the song to QueueEfxSound, then pans its player by
 * a screen position. gSoundPlayedThisFrame lets one sound start until ClearSoundPlayedFlag resets
 * it, which has to happen every frame; a further sound waits in an "efxSoundSE" proc. The hit and
 * terrain functions choose the song from the round's HP outcome, the terrain and the unit's size.
 */
#include "battleanim/battle_sound.h"

#include <cstring>

#include "battleanim/anim_commands.h"
#include "battleanim/anim_instance.h"
#include "battleanim/anim_script.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/efx_framework.h"
#include "battleanim/round_table.h"
#include "data/battle_sound_tables.h"
#include "engine/core/play_state.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/sound/shortcuts.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_screen_state.h"

uint32_t gSoundPlayedThisFrame;

namespace {

constexpr int kEfxSoundTree = 3;
// A waiting sound tries in four frames; in the fifth it gives up.
constexpr int kEfxSoundTries = 4;
constexpr int kCurveMiddle = 120;
constexpr int kCurveWidth = 240;
constexpr int kHalfVolume = 128;

// Blow sounds.
constexpr int kPierceSound = 975;
constexpr int kCriticalSting = 216;
constexpr int kKillSound = 213;
constexpr int kNoDamageSound = 718;
constexpr int kHitSoundLowered = 212;

// Terrain 20 sounds like family 2 while its unit stands in the middle of
// the screen.
constexpr int kMiddleSoundTerrain = 20;
constexpr int kMiddleSoundKind = 2;
// Against these animations the heavy step takes the third size entry.
constexpr int kHeavyStepFirstAnim = 188;
constexpr int kHeavyStepLastAnim = 191;
constexpr int kHeavyStepEntry = 4;
// Sprites read from one list for its centre, at most.
constexpr int kCentreReadLimit = 4096;

struct EfxSoundSE {
  int16_t counter;
  int16_t volume;
  int32_t sound;
};

int16_t Load16At(const uint8_t* at) {
  // Copied bytewise because a sprite list need not be aligned.
  int16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// Opponent, kill and damage sound of a blow on `target`: by its HP step.
int HitSoundOf(const AnimInstance* target, int lowered) {
  switch (GetRoundHpOutcome(target)) {
    case kHpRunsOut: return kKillSound;
    case kHpUnchanged: return kNoDamageSound;
    default: return lowered;
  }
}

bool HpChanges(const AnimInstance* anim) { return GetRoundHpOutcome(anim) != kHpUnchanged; }

// Flags of the step `anim`'s side plays now.
uint16_t CurrentRoundFlags(const AnimInstance* anim) {
  // Rounds count from 1 and the table alternates left and right: round 1 on the left is entry 0,
  // round 3 on the right is 1 + 6 - 2 = 5.
  return GetRoundDescFlags(IsAnimOnRight(anim) + 2 * anim->round - 2);
}

// The screen x of an instance's picture: its x plus the centre of its
// sprites (none: its x).
int AnimSoundX(const AnimInstance* anim) {
  const int32_t centre = GetAnimSpriteCentreX(anim);
  return anim->x + (centre == kNoAnimCentre ? 0 : centre);
}

int SideTerrainSoundKind(const AnimInstance* anim) {
  const int side = IsAnimOnRight(anim);
  const int terrain = gBattleAnimSetup.gauge.terrainId[side];
  if (terrain == kMiddleSoundTerrain && !gBattleAnimSetup.arenaBattle && !IsAnimNearScreenEdge(anim)) {
    return kMiddleSoundKind;
  }
  return GetTerrainSoundKind(terrain);
}

int TerrainSound(const AnimInstance* anim, int table, int entry) {
  return kTerrainSoundTables.rows[table][SideTerrainSoundKind(anim)][entry];
}

bool BattleSoundsMuted() { return (gMapScreenState.flags & kMapFlagBit5) != 0; }

void StartBattleSound(int sound, int volume) {
  // Set even when sound effects are turned off, so the queue behaves the same either way.
  gSoundPlayedThisFrame = 1;
  SetSoundEffectPlayersVolume(volume);
  if (!SoundEffectsOff()) StartSong(sound);
}

}  // namespace

const ProcCommand kEfxSoundSEScript[] = {
    ProcCmdName("efxSoundSE"),
    ProcCmdSetRoutine(EfxSoundSEStep),
    ProcCmdEnd(),
};

void ClearSoundPlayedFlag() { gSoundPlayedThisFrame = 0; }

void QueueEfxSound(int sound, int volume) {
  if (BattleSoundsMuted()) return;
  if (gSoundPlayedThisFrame == 0) {
    StartBattleSound(sound, volume);
    return;
  }
  EfxSoundSE* waiting = ProcUserArea<EfxSoundSE>(ProcSpawn(kEfxSoundSEScript, kEfxSoundTree));
  waiting->counter = 0;
  waiting->volume = static_cast<int16_t>(volume);
  waiting->sound = sound;
}

void EfxSoundSEStep(Proc* proc) {
  EfxSoundSE* waiting = ProcUserArea<EfxSoundSE>(proc);
  // The counter reads 0 to 3 in the four tries. In the fifth step it reads 4, and the proc ends
  // without playing.
  if (waiting->counter++ != kEfxSoundTries) {
    if (gSoundPlayedThisFrame == 1) return;
    StartBattleSound(waiting->sound, waiting->volume);
  }
  ProcStopRoutine(proc);
}

int BattleSoundPan(int x, int curve) {
  if (curve != kCurvedPan) return PanFromScreenX(x);
  // In 64 bits: x comes from scripts and sprite lists, which may hold anything.
  const int64_t at = x;
  // Two parabolas meeting at the middle, steeper there than a straight line: x 0 gives -120, 60
  // gives -90, 120 gives 0, 180 gives 90 and 240 gives 120. Positions past the screen's edges bend
  // back towards the middle.
  const int64_t pan = at >= kCurveMiddle
                          ? kCurveMiddle - (kCurveWidth - at) * (kCurveWidth - at) / kCurveMiddle
                          : at * at / kCurveMiddle - kCurveMiddle;
  return static_cast<int>(pan);
}

void PlayBattleSoundPanned(int sound, int x, int curve) {
  if (BattleSoundsMuted()) return;
  const int pan = BattleSoundPan(x, curve);
  MusicPlayer* player = SongMusicPlayer(sound);
  if (!player) return;
  MusicPlayerStopNotes(player);
  MusicPlayerSetPan(player, kAllTracks, pan);
}

void PlayEfxSound(int sound, int volume, int x, int curve) {
  QueueEfxSound(sound, volume);
  PlayBattleSoundPanned(sound, x, curve);
}

void StopEfxSound(int sound) { StopSong(sound); }

void StopEfxMusicPlayer() { MusicPlayerStop(GetMusicPlayer(0)); }

// Kind 0 doubles as the fallback for the arena and for terrains outside the table.
int GetTerrainSoundKind(int terrain) {
  if (gBattleAnimSetup.arenaBattle) return 0;
  if (terrain < kFirstSoundTerrain || terrain >= kFirstSoundTerrain + kTerrainSoundKindCount) return 0;
  return kTerrainSoundKindTable[terrain - kFirstSoundTerrain];
}

// Offsets are even because the callers add the side, 0 or 1, to reach the left or right entry of a
// pair. Size 10 on the right gives 4 + 1 = entry 5.
int GetSideSoundSizeOffset(int side) {
  const int size = gBattleAnimSetup.gauge.classSize[side != 0];
  if (size >= 16 || size < 0) return 0;
  if (size >= 12) return 6;
  if (size >= 9) return 4;
  if (size >= 5) return 2;
  return 0;
}

// Averages the sprites' horizontal centres, weighted by their areas. A 16x16 sprite at -8 has
// centre 0 and an 8x8 one at 8 has centre 12: (0 * 256 + 12 * 64) / 320 gives 2. The result is
// relative to the instance's x.
int32_t GetAnimSpriteCentreX(const AnimInstance* anim) {
  const uint8_t* at = anim->spriteList;
  if (!at || AnimReadableBytes(at) < 4) return kNoAnimCentre;
  const uint32_t first = ReadUnaligned32(at);
  // A list may open with an affine block, whose low half counts the groups to skip before the
  // first sprite.
  if ((first & 0xFFFF0000) == kAnimAffineBlockTag && (first & 0xFFFF) != 0) {
    at += (first & 0xFFFF) * kAnimAffineGroupBytes;
  }
  int64_t weighted = 0;
  int64_t area = 0;
  for (int n = 0; n < kCentreReadLimit && AnimReadableBytes(at) >= kAnimSpriteEntryBytes;
       ++n, at += kAnimSpriteEntryBytes) {
    const uint32_t attributes = ReadUnaligned32(at);
    if (attributes == kAnimSpriteListEnd) break;
    const int width = SpriteWidthOf(attributes);
    const int height = SpriteHeightOf(attributes);
    weighted += static_cast<int64_t>(Load16At(at + 6) + width / 2) * width * height;
    area += width * height;
  }
  // An empty or unreadable list has no area; returning here also avoids dividing by zero.
  if (area == 0) return kNoAnimCentre;
  return static_cast<int32_t>(weighted / area);
}

bool IsAnimNearScreenEdge(const AnimInstance* anim) {
  const int x = AnimSoundX(anim);
  // The limits lie 31 pixels either side of the screen's middle, 120. Each side is tested against
  // its own edge.
  return IsAnimOnRight(anim) ? x > 151 : x < 89;
}

void PlayCriticalHitSting(AnimInstance* target) {
  const AnimInstance* opponent = GetOpponentAnim(target);
  // The sting needs an HP change on the target and an opponent in mode 1 or 3.
  if (!HpChanges(target) || !opponent || (opponent->mode != 1 && opponent->mode != 3)) return;
  PlayEfxSound(kCriticalSting, kBattleSoundVolume, target->x, kCurvedPan);
}

void PlayHitSound(AnimInstance* attacker) {
  AnimInstance* target = GetOpponentAnim(attacker);
  // Without an opponent the sting and the pierce sound are left out. When several sounds are due
  // in one frame, the later ones wait in procs of their own, in this order.
  if (target) {
    PlayCriticalHitSting(target);
    if (HpChanges(target) && (CurrentRoundFlags(attacker) & kRoundPierce)) {
      PlayEfxSound(kPierceSound, kBattleSoundVolume, attacker->x, kCurvedPan);
    }
  }
  PlayEfxSound(HitSoundOf(attacker, kHitSoundLowered), kBattleSoundVolume, attacker->x, kCurvedPan);
}

void DispatchAnimSoundCommand(AnimInstance* anim, int code) {
  // The second layer is ignored, so a code carried by both layers sounds once.
  if (IsAnimSecondLayer(anim) || code < kFirstAnimSoundCode || code > kLastAnimSoundCode) return;
  const AnimSoundCommand& command = kAnimSoundCommands[code - kFirstAnimSoundCode];
  const int side = IsAnimOnRight(anim);
  // For the terrain kinds this field is no song: it holds the table number for kAnimSoundTerrain
  // and the entry for kAnimSoundTableAEntry, and TerrainSound replaces it.
  int sound = command.sound;
  int volume = kBattleSoundVolume;
  switch (command.kind) {
    case kAnimSoundNone: return;
    case kAnimSoundFixed: break;
    case kAnimSoundBySideHalf: volume = kHalfVolume; [[fallthrough]];
    case kAnimSoundBySide: sound = side ? command.rightSound : command.sound; break;
    case kAnimSoundTerrain:
      sound = TerrainSound(anim, command.sound, side + GetSideSoundSizeOffset(side));
      break;
    case kAnimSoundHeavyStep: {
      const int opponentAnim = gBattleAnimSetup.animId[1 - side];
      // A heavy opponent overrides the unit's own size offset, whatever that is.
      const bool heavy = opponentAnim >= kHeavyStepFirstAnim && opponentAnim <= kHeavyStepLastAnim;
      sound =
          TerrainSound(anim, kSoundTableA, side + (heavy ? kHeavyStepEntry : GetSideSoundSizeOffset(side)));
      break;
    }
    case kAnimSoundTableAEntry: sound = TerrainSound(anim, kSoundTableA, side + command.sound); break;
    case kAnimSoundHit: {
      AnimInstance* opponent = GetOpponentAnim(anim);
      // Hits play their own sounds and return, so the common call at the end is not reached.
      if (!opponent) return;
      PlayCriticalHitSting(opponent);
      if (HpChanges(opponent) && (CurrentRoundFlags(anim) & kRoundPierce)) {
        PlayEfxSound(kPierceSound, kBattleSoundVolume, AnimSoundX(anim), kCurvedPan);
      }
      // At the opponent's x itself, as the other hit sounds are panned.
      PlayEfxSound(HitSoundOf(opponent, command.sound), kBattleSoundVolume, opponent->x, kCurvedPan);
      return;
    }
  }
  // Panned by the centre of the picture rather than the instance's x, which may lie far from the
  // drawn sprites.
  PlayEfxSound(sound, volume, AnimSoundX(anim), kCurvedPan);
}
