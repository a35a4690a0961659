/*
 * Collects sprite lists during a frame and draws them later in layer order. QueueSprite takes a
 * node from a fixed pool and links it behind its layer's head, and FlushSpriteLayer walks the
 * links and draws. ResetSpriteLists must run before a frame's first queueing: it empties the
 * layers and hands the pool out afresh, while flushing removes nothing.
 */
#include "engine/display/sprite_layers.h"

#include "engine/core/fast_routines.h"
#include "engine/core/proc.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"

SpriteLayers gSpriteLayers;

namespace {

// Layers flushed together: 0 to 12 by the first flush, 13 to 15 by the second.
constexpr int kLastLayerOfFirstFlush = 12;

// The routine that queued each node, for a test's sprite drawing observer
// only (kept outside the game's memory: nothing of the game reads it).
const char* sNodeDrawers[kSpriteNodeCapacity];

struct StaticSpriteState {
  const uint16_t* list;
  int16_t layer;
  int16_t x;
  int16_t y;
  uint16_t tileBase;
};

// Queues the sprite anew at each step, since a queued node lasts only until the next reset.
void StaticSpriteStep(Proc* proc) {
  const StaticSpriteState* s = ProcUserArea<StaticSpriteState>(proc);
  QueueSprite(s->layer, s->x, s->y, s->list, s->tileBase);
}

constexpr ProcCommand kStaticSpriteScript[] = {
    ProcCmdSetRoutine(StaticSpriteStep),
    ProcCmdEnd(),
};

}  // namespace

// Fetches the count first to learn the full length, then asks for the whole list: 3 entries need 2
// + 18 = 20 bytes.
const uint16_t* RomSpriteList(uint32_t address) {
  const uint16_t* count = RomData<uint16_t>(address, 2);
  return count ? RomData<uint16_t>(address, 2u + 6u * *count) : nullptr;
}

void ResetSpriteLists() {
  SpriteLayerNode* heads = gSpriteLayers.heads;
  for (int layer = 0; layer < kSpriteLayerCount; ++layer) {
    // Each head links to the next layer's head, so a flush from layer 0 runs on through 12 and one
    // from 13 through 15. The chain is cut at those two ends.
    const bool lastOfChain = layer == kLastLayerOfFirstFlush || layer == kSpriteLayerCount - 1;
    heads[layer] = {lastOfChain ? nullptr : &heads[layer + 1], 0, 0, 0, nullptr};
  }
  kSpriteNodeFree.Set(gSpriteLayers.pool);
}

void QueueSprite(int layer, int x, int y, const uint16_t* list, int tileBase) {
  // Wraps to the console's coordinate ranges: x = -8 becomes 504 and y = -8 becomes 248.
  QueueSpriteUnclipped(layer, x & 0x1FF, y & 0xFF, list, tileBase);
}

void QueueSpriteUnclipped(int layer, int x, int y, const uint16_t* list, int tileBase) {
  SpriteLayerNode* node = kSpriteNodeFree.Get();
  // The console's pool had no bound; a 129th composition in one frame would be
  // written past it, so it is dropped instead.
  if (!node || node >= gSpriteLayers.pool + kSpriteNodeCapacity) return;
  kSpriteNodeFree.Set(node + 1);
  SpriteLayerNode& head = gSpriteLayers.heads[layer];
  *node = {head.next, static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<uint16_t>(tileBase),
           list};
  // Inserting right behind the head means the sprite queued last in a layer is drawn first.
  head.next = node;
  if (gSpriteDrawObserver) sNodeDrawers[node - gSpriteLayers.pool] = gSpriteDrawer;
}

void FlushSpriteLayer(int layer) {
  for (const SpriteLayerNode* node = &gSpriteLayers.heads[layer]; node; node = node->next) {
    // Heads carry no list and serve only as links between layers.
    if (!node->list) continue;
    const bool pooled = node >= gSpriteLayers.pool && node < gSpriteLayers.pool + kSpriteNodeCapacity;
    const SpriteDrawerScope drawer(pooled ? sNodeDrawers[node - gSpriteLayers.pool] : nullptr);
    DrawSpriteList(node->x, node->y, node->list, node->tileBase);
  }
}

// Without a parent the process goes to root tree 3. Only the list's pointer is stored, so the list
// must outlive the process.
Proc* StartStaticSpriteProc(Proc* parent, int layer, int x, int y, const uint16_t* list, int tileBase) {
  Proc* proc = parent ? ProcSpawn(kStaticSpriteScript, parent) : ProcSpawn(kStaticSpriteScript, 3);
  *ProcUserArea<StaticSpriteState>(proc) = {list, static_cast<int16_t>(layer), static_cast<int16_t>(x),
                                            static_cast<int16_t>(y), static_cast<uint16_t>(tileBase)};
  return proc;
}

void MoveStaticSpriteProc(Proc* proc, int x, int y) {
  // Null stands for a process found by the shared script, so callers with several static sprites
  // should pass the one they mean.
  if (!proc) proc = ProcFindByScript(kStaticSpriteScript);
  if (!proc) return;
  StaticSpriteState* s = ProcUserArea<StaticSpriteState>(proc);
  s->x = static_cast<int16_t>(x);
  s->y = static_cast<int16_t>(y);
}
