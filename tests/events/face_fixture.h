// Shared set-up of the face tests: a synthetic face table in the ROM (each
// face with its own compressed portrait, palette and numbered mouth frames),
// found by the start-up finder, an empty process engine, and a frame that
// walks the face tree and collects the compositions it queued.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/sprite_layers.h"
#include "engine/display/vram_queue.h"
#include "events/text/face_portraits.h"
#include "events/text/face_slots.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace face_rom {

constexpr uint32_t kTableAddress = 0x08300000;

struct Face {
  uint32_t portrait = 0;
  uint32_t smallPortrait = 0;
  uint32_t palette = 0;
  uint32_t mouth = 0;
  uint32_t card = 0;
  uint8_t mouthX = 4;
  uint8_t mouthY = 6;
  uint8_t eyesX = 4;
  uint8_t eyesY = 3;
  uint8_t blinkKind = 1;
};

// A face whose portrait tiles hold `id` and whose palette colours are id + n;
// mouth frame tile t holds byte t + 1.
inline Face AddFace(RomBuilder& rom, int id, uint8_t blinkKind = 1) {
  Face face;
  std::vector<uint8_t> sheet(32 * 128, static_cast<uint8_t>(id));
  face.portrait = rom.Add(EncodeLz77(sheet));
  std::vector<uint8_t> small(512, static_cast<uint8_t>(id + 1));
  face.smallPortrait = rom.Add(EncodeLz77(small));
  std::vector<uint8_t> palette(32);
  for (int n = 0; n < 16; ++n) palette[static_cast<size_t>(2 * n)] = static_cast<uint8_t>(id + n);
  face.palette = rom.Add(palette);
  std::vector<uint8_t> mouth(48 * 32);
  for (size_t n = 0; n < mouth.size(); ++n) mouth[n] = static_cast<uint8_t>(n / 32 + 1);
  face.mouth = rom.Add(mouth);
  face.blinkKind = blinkKind;
  return face;
}

inline void PutRecord(RomBuilder& rom, uint32_t table, int id, const Face& face) {
  const uint32_t at = table + static_cast<uint32_t>(id * kFaceRomRecordSize);
  rom.Put32(at, face.portrait);
  rom.Put32(at + 4, face.smallPortrait);
  rom.Put32(at + 8, face.palette);
  rom.Put32(at + 12, face.mouth);
  rom.Put32(at + 16, face.card);
  rom.Put8(at + 20, face.mouthX);
  rom.Put8(at + 21, face.mouthY);
  rom.Put8(at + 22, face.eyesX);
  rom.Put8(at + 23, face.eyesY);
  rom.Put8(at + 24, face.blinkKind);
}

// A whole table: faces 1..4 of their own, blink kinds 1, 6, 1, 3; the other
// ids share face 1's data.
inline std::vector<Face> PutTable(RomBuilder& rom, uint32_t table = kTableAddress) {
  std::vector<Face> faces(kFaceIdCount);
  const uint8_t kinds[] = {1, 6, 1, 3};
  for (int id = 1; id <= 4; ++id) faces[static_cast<size_t>(id)] = AddFace(rom, id, kinds[id - 1]);
  for (int id = 5; id < kFaceIdCount; ++id) faces[static_cast<size_t>(id)] = faces[1];
  for (int id = 1; id < kFaceIdCount; ++id) PutRecord(rom, table, id, faces[static_cast<size_t>(id)]);
  return faces;
}

}  // namespace face_rom

struct QueuedFaceSprite {
  int x;
  int y;
  const uint16_t* list;
  int tileBase;
};

// The compositions queued on a layer this frame, newest first.
inline std::vector<QueuedFaceSprite> QueuedOnLayer(int layer) {
  std::vector<QueuedFaceSprite> out;
  for (const SpriteLayerNode* node = gSpriteLayers.heads[layer].next; node && node->list; node = node->next) {
    out.push_back({node->x, node->y, node->list, node->tileBase});
  }
  return out;
}

class FaceTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    faces_ = face_rom::PutTable(rom_);
    rom_.Install();
    BuildFaceTable(ConsoleAddress<const uint8_t>(face_rom::kTableAddress));
    ProcSystemInit();
    for (Proc*& slot : gFaceSlots) slot = nullptr;
    SetFaceSlotLayout(nullptr);
    SeedSecondaryRandom(0x1234);
    ResetSpriteLists();
  }

  // One frame of the face tree; the transfers it queued are carried out.
  void Frame() {
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[5]);
    ProcRunTree(gProcTreeRoots[3]);
    RunVramTransferQueue();
  }
  void Frames(int count) {
    for (int n = 0; n < count; ++n) Frame();
  }

  static std::vector<QueuedFaceSprite> Layer(int layer) { return QueuedOnLayer(layer); }

  RomBuilder rom_;
  std::vector<face_rom::Face> faces_;
};
