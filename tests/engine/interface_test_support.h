// Helpers shared by the tests of the interface pieces: a fresh process pool
// and sprite layers, the compositions queued in a layer, and synthetic ROM
// contents placed at the addresses the game reads.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/proc.h"
#include "engine/sprite_layers.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

struct QueuedSprite {
  int x;
  int y;
  int tileBase;
  const uint16_t* list;
};

// Compositions queued in a layer, in the order they were queued.
inline std::vector<QueuedSprite> QueuedInLayer(int layer) {
  std::vector<QueuedSprite> queued;
  for (const SpriteLayerNode* node = gSpriteLayers.heads[layer].next; node && node->list; node = node->next) {
    queued.insert(queued.begin(), {node->x, node->y, node->tileBase, node->list});
  }
  return queued;
}

// Sprite attribute fields of a one-sprite composition.
inline int ListShape(const uint16_t* list) { return list[1] >> 14; }
inline int ListSize(const uint16_t* list) { return list[2] >> 14; }
inline int ListFlips(const uint16_t* list) { return list[2] >> 12 & 3; }

class InterfaceTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
  }
  void RunTree(int tree) { ProcRunTree(gProcTreeRoots[tree]); }
  // One frame of the interface: fresh sprite layers, then tree 3.
  void RunFrame() {
    ResetSpriteLists();
    RunTree(3);
  }
};

// Bytes placed at a fixed ROM address, compressed when asked.
inline void PutCompressed(RomBuilder& rom, uint32_t address, std::span<const uint8_t> bytes) {
  const std::vector<uint8_t> stream = EncodeLz77(bytes);
  rom.PutBytes(address, stream);
}
