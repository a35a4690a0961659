// The side sequences that show a unit as a large background picture: the
// special sequence, and the dragon sequence with its body, attacks, camera
// moves, self-thunder and defeat.
#pragma once

#include <cstdint>

struct AnimInstance;
struct Proc;
struct ProcCommand;

// The dragon's body follows its animation's mode: called when a mode is set.
void RefreshDragonBodyMode(AnimInstance* anim);
// The special sequence's picture (which 1: the one a defeat leaves, else
// the standing one) placed and scrolled to (x + scroll, y).
void StartSpecialSequenceBg(int x, int y, int which);
// The sequences' starts (tree 3): the side's record gets the proc, the
// animation and the started mark.
void StartSpecialSequence(AnimInstance* anim);
void StartDragonSequence(AnimInstance* anim);

// The dragon's background offset (what shakes the picture and its side)
// and the camera offset of its attack moves.
extern int32_t gDragonCameraX;
extern int32_t gDragonCameraY;
void SetDragonBackgroundOffset(int x, int y);
// Pair i mod count of a motion row; (0, 0) for a row with no pairs.
void GetDragonMotionOffset(int* outX, int* outY, int i, int row);
// Places the battle animations over the dragon's picture: quake, scroll,
// background and camera offsets.
void PlaceDragonSceneAnims();
// Moves the whole scene by (x, y): backgrounds, windows and animations.
void ShakeDragonScene(int x, int y);
// "ekrDragonTunk": the defeat of the dragon `anim` (tree 3); its end flag
// is set after 100 + 515 frames, and the sequence ends it.
Proc* StartDragonDefeat(AnimInstance* anim);
bool IsDragonPartDone(Proc* part);
// "efxSelfThunder": sound 894 and the thunder over the dragon's picture.
void StartSelfThunder(AnimInstance* anim);

// Writes 16 colours brightened by step (signed) on each channel, clamped to
// 0..31; colour 0 is the transparent slot and stays 0.
void BrightenPalette16(const uint16_t* source, uint16_t* destination, int step);

// The scripts, for tests and the scene's lookups.
extern const ProcCommand kSpecialSequenceScript[];
extern const ProcCommand kDragonSequenceScript[];
extern const ProcCommand kDragonBaseHideScript[];
extern const ProcCommand kDragonBaseAppearScript[];
extern const ProcCommand kDragonBodyAnimeScript[];
extern const ProcCommand kDragonAttackFollowerScript[];
extern const ProcCommand kDragonCameraShortScript[];
extern const ProcCommand kDragonCameraLongScript[];
extern const ProcCommand kDragonCameraDodgeScript[];
extern const ProcCommand kDragonBodyBlackScript[];
extern const ProcCommand kDragonTunkScript[];
extern const ProcCommand kDragonTunkFaceScript[];
extern const ProcCommand kDragonShudderScript[];
extern const ProcCommand kDragonDissolveScript[];
extern const ProcCommand kDragonDissolveStepScript[];
extern const ProcCommand kSelfThunderScript[];
extern const ProcCommand kSelfThunderBgScript[];

// "ekrDragonBodyAnime" for the dragon's animation (tree 3), and what it
// shows: its frame table and the mode it last read (-1: it reads it again;
// -2: no body runs).
struct EfxFrame;
Proc* StartDragonBodyAnime(AnimInstance* anim);
const EfxFrame* DragonBodyFrameTable();
int DragonBodyMode();
