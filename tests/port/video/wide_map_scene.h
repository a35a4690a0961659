// A synthetic battle map for the widescreen view: grids, tile configuration
// and metatile map handed over through the view's map source, and the
// terrain (and range) layers drawn into VRAM the way the game draws them
// around its camera.
#pragma once

#include <cstdint>
#include <vector>

#include "port/video/widescreen.h"
#include "tests/port/video/video_scene.h"

// Layer set-up as the battle map uses it: tiles from 32 KB, BG3 terrain and
// BG2 range squares in their own screen blocks.
constexpr int kTerrainScreenBlock = 14;
constexpr int kRangeScreenBlock = 15;
constexpr uint16_t kTerrainControl = kTerrainScreenBlock << 8 | 2 << 2 | 3;
constexpr uint16_t kRangeControl = kRangeScreenBlock << 8 | 2 << 2 | 1;
constexpr uint16_t kMapDisplay = 1 << 8 | 1 << 9 | 1 << 11 | 1 << 12;  // BG0, BG1, BG3, sprites
constexpr uint16_t kBg2Shown = 1 << 10;
constexpr int kMetatileKinds = 60;

class WideMapTest : public VideoTest {
 public:
  void SetUp() override;
  void TearDown() override;

  // A map of w x h cells; every cell visible unless `withFog`.
  void BuildMap(int w, int h, bool withFog = false);
  // The terrain (and, with the range flag, the range squares) as the game
  // leaves them after a full redraw at draw origin (ox, oy) followed by
  // scrolling to camera (cx, cy): every metatile the view can reach.
  void DrawView(int cx, int cy, int ox, int oy);
  void DrawView(int cx, int cy) { DrawView(cx, cy, cx / 16, cy / 16); }
  void ShowRanges(bool shown);

  // The game's state as the map source hands it over.
  WidescreenMapFacts facts_{};
  bool sourceAnswers_ = true;

  int width_ = 0, height_ = 0;
  std::vector<uint8_t> tileConfig_;
  std::vector<uint16_t> metatiles_;
  std::vector<uint8_t> fog_, movement_, range_;
  std::vector<const uint16_t*> metatileRows_;
  std::vector<const uint8_t*> fogRows_, movementRows_, rangeRows_;

  // Entries of the terrain and range layers for a map cell.
  void TerrainEntries(int x, int y, uint16_t out[4]) const;
  void RangeEntries(int x, int y, uint16_t out[4]) const;
};
