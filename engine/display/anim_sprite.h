// Animated sprites: frame animations of several hardware sprites played from
// an animation file (a frame table and a list of animation scripts of
// {duration, frame} pairs). A handle from a pool of 20 keeps the playback
// state; a small process can draw and advance one every frame.
#pragma once

#include <cstdint>

struct Proc;

constexpr int kSpriteAnimHandleCount = 20;
constexpr int kSpriteAnimNormalSpeed = 256;  // one script frame per frame

// Free while file is null. Callers set speed, tileSource, firstAffineGroup
// and tileBase directly.
struct SpriteAnimHandle {
  const uint8_t* file;
  const uint8_t* frameTable;
  const uint16_t* scriptStart;
  const uint16_t* current;        // the command being played
  const uint16_t* spriteList;     // of the current frame
  const uint16_t* affineEntries;  // of the current frame, or null
  uint16_t countdown;             // frames left on the current command
  uint16_t speed;                 // 256 = normal
  uint16_t accumulator;           // fractions of a frame, 1/256
  uint16_t drawList;              // sprite draw layer
  uint8_t uploadPending;
  uint8_t firstAffineGroup;
  uint16_t tileBase;          // OBJ tile, palette in bits 12-15
  const uint8_t* tileSource;  // or null: no tile uploads
};

extern SpriteAnimHandle gSpriteAnimPool[kSpriteAnimHandleCount];

void ResetSpriteAnimPool();                                // all 20 handles free
SpriteAnimHandle* FindSpriteAnimHandle(const void* file);  // null file: a free handle; null when none
SpriteAnimHandle* SpriteAnimCreate(const void* file, int drawList);  // null when the pool is full
void SpriteAnimInitAt(SpriteAnimHandle* handle, const void* file, int drawList);
void SpriteAnimSetData(SpriteAnimHandle* handle, const void* file);  // file, frames and animation 0 only
void SpriteAnimFree(SpriteAnimHandle* handle);                       // null ignored
bool SpriteAnimStep(SpriteAnimHandle* handle);                       // false once stopped or ended
bool SpriteAnimDisplay(SpriteAnimHandle* handle, int x, int y);      // draw, upload, then step
void SpriteAnimDraw(SpriteAnimHandle* handle, int x, int y);         // draw and upload only
void SpriteAnimSetAnimation(SpriteAnimHandle* handle, int index);    // its first frame at once
void SpriteAnimRefresh(SpriteAnimHandle* handle);                    // the current command again
void SpriteAnimReplaceData(SpriteAnimHandle* handle, const void* file);
int SpriteAnimFrameSourceBytes(const SpriteAnimHandle* handle);  // tile source bytes the frame's upload reads

// The animated-sprite process (tree 3); null when no handle is free.
Proc* SpriteAnimStartProc(const void* file, int x, int y, int tileBase, int animation, int drawList);
Proc* StartSpriteAnimWithGfx(const void* tiles, const void* palette, const void* file, int x, int y,
                             int animation, int paletteBank, int paletteCount, int objTile, int drawList);
void MoveSpriteAnimProc(Proc* proc, int x, int y, int tileBase);  // tile base -1: unchanged
void SpriteAnimEndProc(Proc* proc);
void SpriteAnimEndAllProcs();
bool IsSpriteAnimProcRunning();
