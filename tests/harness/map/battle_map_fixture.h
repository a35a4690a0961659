// Shared set-up of the battle-map tests: the rules fixture with a synthetic
// map of the given size (every grid in the test's own storage), the camera
// limits for it, and the cursor sound as a silent song a test can observe.
#pragma once

#include <array>
#include <vector>

#include "engine/sound/music_player.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/song_writer.h"

class BattleMapTest : public RulesTest {
 protected:
  static constexpr int kCursorSound = 101;
  static constexpr int kGridCount = 7;

  // Grids of width x height cells: no units, terrain 1, unreached movement
  // (255), no range, every cell visible (fog count 1), nothing hidden; every
  // cell shows metatile 0.
  void MakeMap(int width, int height) {
    constexpr int kFill[kGridCount] = {0, 1, 255, 0, 1, 0, 0};
    uint8_t*** handles[kGridCount] = {&gBattleMapGrids.UnitMap,     &gBattleMapGrids.TerrainMap,
                                      &gBattleMapGrids.MovementMap, &gBattleMapGrids.RangeMap,
                                      &gBattleMapGrids.FogMap,      &gBattleMapGrids.HiddenMap,
                                      &gBattleMapGrids.AuxMap};
    for (int g = 0; g < kGridCount; ++g) {
      storage_[g].assign(kGridBytes, static_cast<uint8_t>(kFill[g]));
      for (int row = 0; row < kGridRows; ++row) {
        rows_[g][row] = storage_[g].data() + row * (width + 2) + 1;
      }
      *handles[g] = rows_[g].data() + kGridMarginRows;
    }
    metatiles_.assign(static_cast<size_t>(width * height), 0);
    metatileRows_.resize(static_cast<size_t>(height));
    for (int row = 0; row < height; ++row) metatileRows_[row] = metatiles_.data() + row * width;
    gMetatileMap = metatileRows_.data();
    gBattleMapGrids.width = static_cast<int16_t>(width);
    gBattleMapGrids.height = static_cast<int16_t>(height);
    gMapScreenState.cameraMaxX = static_cast<int16_t>(width * 16 - 240);
    gMapScreenState.cameraMaxY = static_cast<int16_t>(height * 16 - 160);
  }

  // Sound 101 as a silent song on player 0; installs the ROM.
  void InstallWithCursorSound() {
    SongWriter songs(rom_.Builder());
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    songs.SetSong(kCursorSound, songs.AddSong({&track, 1}, 0), 0);
    rom_.Install();
    SoundInit();
  }

  // Whether the cursor sound started since the last call.
  bool TakeCursorSound() {
    MusicPlayer* player = GetMusicPlayer(0);
    const bool played = player->song != 0;
    player->song = 0;
    return played;
  }

  std::array<std::vector<uint8_t>, kGridCount> storage_;
  std::array<std::array<uint8_t*, kGridRows>, kGridCount> rows_{};
  std::vector<uint16_t> metatiles_;
  std::vector<uint16_t*> metatileRows_;
};
