// Chapters in the ROM's own form for the map tests: a map whose metatile
// numbers the test chooses, a tile configuration whose entries name their
// metatile and corner and whose terrain the test chooses, and the assets
// that the chapter record indexes.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <map>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/sound/music_player.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/traps.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/song_writer.h"
#include "tests/harness/world_map_nodes.h"

class MapTest : public RulesTest {
 protected:
  static constexpr int kMetatiles = 64;  // numbers 0..63 in the configuration

  // The entry the configuration gives metatile `number`'s corner 0..3.
  static uint16_t Entry(int number, int corner) { return static_cast<uint16_t>(number * 4 + corner + 1); }

  // Metatile numbers to map values.
  static std::vector<uint16_t> Values(const std::vector<int>& numbers) {
    std::vector<uint16_t> values;
    for (int n : numbers) values.push_back(static_cast<uint16_t>(n * 4));
    return values;
  }

  struct MapPlan {
    int width = 15;
    int height = 10;
    std::vector<int> numbers;    // width x height metatile numbers; empty: all 0
    std::vector<int> terrainOf;  // terrain of each metatile number; empty: number = terrain
    std::vector<rules_rom::MapChange> changes;
    int configBytes = -1;  // cut the configuration short
    int wallHp = 0;
    std::vector<uint8_t> eventData;  // the chapter's event data; empty: 4 zero bytes
  };

  // Writes chapter `chapter` with its own assets; returns its record.
  ChapterInfo AddChapterMap(int chapter, const MapPlan& plan) {
    std::vector<int> numbers = plan.numbers;
    if (numbers.empty()) numbers.assign(static_cast<size_t>(plan.width * plan.height), 0);
    std::vector<uint16_t> entries;
    for (int n = 0; n < kMetatiles; ++n)
      for (int corner = 0; corner < 4; ++corner) entries.push_back(Entry(n, corner));
    std::vector<uint8_t> terrains;
    for (int n = 0; n < kMetatiles; ++n)
      terrains.push_back(
          static_cast<uint8_t>(n < static_cast<int>(plan.terrainOf.size()) ? plan.terrainOf[n] : n));
    const std::vector<uint16_t> palette(160, 0x1234);
    const std::vector<uint8_t> tiles(64, 0x11);

    ChapterInfo info{};
    info.tilesetAsset = NextAsset(rom_.AddCompressed(tiles));
    info.tileset2Asset = 0;
    info.paletteAsset = NextAsset(rom_.AddPalette(palette));
    info.tileConfigAsset = NextAsset(rom_.AddTileConfig(entries, terrains, plan.configBytes));
    info.mapAsset = NextAsset(rom_.AddMap(plan.width, plan.height, Values(numbers)));
    info.mapChangesAsset = NextAsset(rom_.AddMapChanges(plan.changes));
    info.eventDataAsset =
        NextAsset(rom_.Builder().Add(plan.eventData.empty() ? std::vector<uint8_t>(4, 0) : plan.eventData));
    info.wallHp = static_cast<uint8_t>(plan.wallHp);
    rom_.AddChapter(chapter, info);
    return info;
  }

  // Sounds as silent songs, each on a player of its own so that a test can
  // tell which started; LoadMap then starts the sound driver.
  void AddSilentSounds(std::initializer_list<int> ids) {
    SongWriter songs(rom_.Builder());
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().End();
    for (int id : ids) {
      const int player = 1 + static_cast<int>(soundPlayers_.size());
      songs.SetSong(id, songs.AddSong({&track, 1}, 0), player);
      soundPlayers_[id] = player;
    }
  }

  // Whether sound `id` (added by AddSilentSounds) started since the last call.
  bool TakeSound(int id) {
    MusicPlayer* player = GetMusicPlayer(soundPlayers_.at(id));
    const bool started = player->song != 0;
    player->song = 0;
    return started;
  }

  // Installs the ROM, fills the chapter table and loads the chapter's map
  // with an empty trap list.
  void LoadMap(int chapter) {
    rom_.Install();
    if (!soundPlayers_.empty()) SoundInit();
    LoadChapterTable();
    gPlayState.chapter = static_cast<uint8_t>(chapter);
    // Played as the story's next chapter: its node is the story destination.
    ArrangeChapterNodeKind(kStoryNode);
    ClearTrapList();
    InitChapterMap(chapter);
  }

  static int MetatileNumberAt(int x, int y) { return gMetatileMap[y][x] / 4; }

 private:
  uint8_t NextAsset(uint32_t address) {
    rom_.PutChapterAsset(nextAsset_, address);
    return static_cast<uint8_t>(nextAsset_++);
  }
  int nextAsset_ = 1;                // entry 0 stays 0: "none" for the second tile set
  std::map<int, int> soundPlayers_;  // sound id to its player
};
