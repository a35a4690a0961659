// Sprite draw layers: compositions (a position, a tile base and a sprite list)
// queued into 16 layers during a frame and flushed into the sprite table in
// layer order, which fixes their drawing priority.
#pragma once

#include <cstdint>

#include "engine/core/ram_layout.h"

struct Proc;

constexpr int kSpriteLayerCount = 16;
constexpr int kSpriteNodeCapacity = 128;

struct SpriteLayerNode {
  SpriteLayerNode* next;
  int16_t x;
  int16_t y;
  uint16_t tileBase;
  const uint16_t* list;  // null for a layer head
};

struct SpriteLayers {
  SpriteLayerNode heads[kSpriteLayerCount];
  SpriteLayerNode pool[kSpriteNodeCapacity];
};

extern SpriteLayers gSpriteLayers;

// The next free node of the pool.
inline constexpr ConsolePointerCell<SpriteLayerNode> kSpriteNodeFree{kSpriteNodeFreeAddress};

void ResetSpriteLists();  // all layers empty
// A sprite list the ROM points at, when its count and entries lie in the
// ROM; else null.
const uint16_t* RomSpriteList(uint32_t address);
void QueueSprite(int layer, int x, int y, const uint16_t* list, int tileBase);  // x to 9 bits, y to 8
void QueueSpriteUnclipped(int layer, int x, int y, const uint16_t* list, int tileBase);
void FlushSpriteLayer(int layer);  // 0: layers 0-12, 13: 13-15
Proc* StartStaticSpriteProc(Proc* parent, int layer, int x, int y, const uint16_t* list, int tileBase);
void MoveStaticSpriteProc(Proc* proc, int x, int y);  // null: the first one
