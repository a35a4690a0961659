// Shared set-up of the talk tests: a synthetic font whose glyphs are 8
// pixels wide ('i' 4), the talk's frame images in the ROM, an empty process
// engine, and a frame that feeds the keys and walks trees 0 and 3.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/fast_routines.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "events/text/talk_engine.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/song_writer.h"

namespace talk_test {

constexpr uint32_t kGlyphTables[] = {0x08798340, 0x0879B248};
constexpr uint32_t kFrameTable = 0x08A90AE4;
constexpr int kSounds[] = {110, 741, 742, 743};

class TalkTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    InstallFastRoutines();
    ProcSystemInit();
    ResetSpriteLists();
    std::vector<uint8_t> glyph(72, 0);
    glyph[5] = 8;
    glyph[8] = 3;  // one dot in the first row
    const uint32_t wide = rom_.Add(glyph);
    glyph[5] = 4;
    const uint32_t narrow = rom_.Add(glyph);
    for (const uint32_t table : kGlyphTables) {
      for (int code = 0x20; code < 0x80; ++code) rom_.Put32(table + 4 * code, code == 'i' ? narrow : wide);
    }
    const uint32_t image = rom_.Add(EncodeLz77(std::vector<uint8_t>(32, 0x77)));
    for (int i = 0; i < 25; ++i) rom_.Put32(kFrameTable + 4 * i, image);
    rom_.Put32(0x08C00000, 0);  // zeros over every fixed address read
    // The talk's sounds as silent songs, each on a player of its own.
    SongWriter songs(rom_);
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    for (int i = 0; i < static_cast<int>(std::size(kSounds)); ++i) {
      songs.SetSong(kSounds[i], songs.AddSong({&track, 1}, 0), i);
    }
    rom_.Install();
    SoundInit();
    InitKeyState(gKeyState);
    InitDefaultFont();
    SetTextSpeed(0);
    gTalkFlags = 0;
  }
  void TearDown() override {
    EndTalk();
    ConsoleTest::TearDown();
  }

  // Options bits 5-6: 0 gives 8 frames a character, 3 gives 0.
  static void SetTextSpeed(int option) {
    GameOptions() = (GameOptions() & ~(3u << 5)) | static_cast<uint32_t>(option) << 5;
  }

  static void Start(const char* text, int flags = 0, int x = 40, int y = 20) {
    StartTalkOnText(x, y, text, nullptr);
    SetTalkFlags(flags);
  }

  void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[0]);
    ProcRunTree(gProcTreeRoots[3]);
    ++frames_;
  }
  void Frames(int count) {
    for (int n = 0; n < count; ++n) Frame();
  }
  // Frames until the condition holds, at most `limit`; the frames taken.
  template <typename Condition>
  int FramesUntil(Condition done, int limit = 2000) {
    int n = 0;
    while (!done() && n < limit) {
      Frame();
      ++n;
    }
    return n;
  }

  // The talk's sounds started since the last call, in id order.
  static std::vector<int> TakeSounds() {
    std::vector<int> played;
    for (int i = 0; i < static_cast<int>(std::size(kSounds)); ++i) {
      MusicPlayer* player = GetMusicPlayer(i);
      if (player->song != 0) played.push_back(kSounds[i]);
      player->song = 0;
    }
    return played;
  }

  static Proc* TextProc() { return ProcFindByScript(kTalkTextScript); }
  static TalkTextProc* Text() {
    Proc* proc = TextProc();
    return proc ? ProcUserArea<TalkTextProc>(proc) : nullptr;
  }
  static TalkBoxProc* Box() {
    Proc* proc = ProcFindByScript(kTalkBoxScript);
    return proc ? ProcUserArea<TalkBoxProc>(proc) : nullptr;
  }
  // Bytes of the text read so far.
  static int Read() { return Text() ? static_cast<int>(Text()->text - gTalk.text) : -1; }

  RomBuilder rom_;
  int frames_ = 0;
};

}  // namespace talk_test
