// The title screen: its time-out, the keys on the finished title, the
// animation and what cuts it short, the prompt's colours and the sparkles.
#include "flow/title_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "port/core/memory_map.h"
#include "tests/flow/attract_screen_support.h"
#include "tests/harness/song_writer.h"

namespace {

// Plays the title screen frame by frame and judges it by the display shadows, the palette buffer,
// the sprite queues, the music players and the action left for the controller. StartTitle spawns a
// controller process, starts the title under it and keeps pointers to both, which the other
// helpers read. Tests find a phase of the animation by the display state that marks it and then
// count frames from there. Tests with several cases call SetUp again so that each starts on a
// fresh machine.
constexpr uint16_t kBackColor = kTitleBackColor;
constexpr uint16_t kFrontColor = kTitleFrontColor;
// Sprite colours start at entry 256 of the palette buffer, so this is colour 8 of the first sprite
// bank.
constexpr int kPromptColor = 256 + 8;
constexpr uint16_t Shade(int i) { return TitlePromptShade(i); }
// The display control bits for BG0 to BG3 and the sprites.
constexpr uint16_t kAllLayers = 0x1F00;
constexpr uint16_t kTitleScreenBg0 = 0x100, kTitleScreenBg1 = 0x200, kBg2 = 0x400, kSprites = 0x1000;

// Songs and sounds, each alone on a player so that a test sees it start.
constexpr int kSoundStart = 109;
constexpr int kSoundCrossFade = 791;
constexpr int kSoundStartPlayer = 3;
constexpr int kSoundCrossFadePlayer = 4;

enum class Start { Title, Animated, Quiet };

class TitleScreenTest : public AttractScreenTest {
 protected:
  void SetUp() override {
    AttractScreenTest::SetUp();
    SetLanguage(1);
    PutTitleScreenPictures(rom);
    SongWriter songs(rom);
    songs.SetAllPlayers();
    // The track holds nothing but its end command: a test can see that a song was started without
    // any notes being needed.
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    const uint32_t silent = songs.AddSong({&track, 1}, 0);
    // Songs 67 and 2 share player 0, so they are told apart by the id of the playing song. The two
    // sounds have a player each and are told apart by the player.
    songs.SetSong(67, silent, 0);
    songs.SetSong(2, silent, 0);
    songs.SetSong(kSoundStart, silent, kSoundStartPlayer);
    songs.SetSong(kSoundCrossFade, silent, kSoundCrossFadePlayer);
    ExtendRomPastTables(rom);
    rom.Install();
    SoundInit();
  }

  Proc* StartTitle(Start how) {
    controller = ProcSpawn(kEmptyScript, 3);
    switch (how) {
      case Start::Title: StartTitleScreen(controller); break;
      case Start::Animated: StartTitleScreenAnimated(controller); break;
      case Start::Quiet: StartTitleScreenQuiet(controller); break;
    }
    // Looked up by its script, which gives the same result for all three ways of starting.
    title = ProcFindByScript(kTitleScreenScript);
    return title;
  }

  TitleScreenState* State() const { return ProcUserArea<TitleScreenState>(title); }
  // Compares the script as well as asking for life, so that another process found at the kept
  // pointer is not taken for the title.
  bool TitleLive() const { return ProcIsLive(title) && title->scriptStart == kTitleScreenScript; }
  // Reads 0 both before the wait and after the title has ended, so the state of an ended process
  // is never read.
  uint32_t WaitCounter() const { return TitleLive() ? State()->waitCounter : 0; }
  static bool Played(int player) { return GetMusicPlayer(player)->song != 0; }
  static uint16_t Layers() { return gDisplayRegisterShadow.displayControl & kAllLayers; }
  // The top two bits of a background's control register are its screen size, which tells the two
  // zooms of the animation apart.
  static int Bg2ScreenSize() { return gDisplayRegisterShadow.bgControl[2] >> 14; }
  static int DisplayMode() { return gDisplayRegisterShadow.displayControl & 7; }

  // Frames until the condition holds (checked after each frame); false
  // when it never did within `limit`.
  bool RunUntil(const std::function<bool()>& done, int limit = 2000) {
    for (int i = 0; i < limit; ++i) {
      Frame();
      if (done()) return true;
    }
    return false;
  }
  // Frames of a multi-frame step until its step t reaches `target`.
  void FramesUntil(int& t, int target) {
    // The caller's t is advanced too, so a table of rising steps can be walked with one call for
    // each row.
    for (; t < target; ++t) Frame();
  }
  bool RunUntilWaiting() {
    return RunUntil([this] { return WaitCounter() > 0; });
  }

  static constexpr ProcCommand kEmptyScript[] = {ProcCmdHalt(), ProcCmdEnd()};
  Proc* controller = nullptr;
  Proc* title = nullptr;
};

TEST_F(TitleScreenTest, NobodyPressingAnythingTimesOutOnThe815thWaitFrame) {
  for (const Start how : {Start::Title, Start::Animated}) {
    SCOPED_TRACE(how == Start::Title ? "static" : "animated");
    SetUp();
    StartTitle(how);
    int frames = 0;
    // The condition is asked once after each frame, which makes it the place to count frames.
    ASSERT_TRUE(RunUntil([&] {
      ++frames;
      return !NextActions().empty();
    }));
    EXPECT_EQ(NextActions(), std::vector<int>{1});
    EXPECT_EQ(WaitCounter(), 815u) << "the animation's frames do not count";
    // Before the wait: 5 loading frames, the frame that starts the fade
    // from black and its 15 more; or 5 + 1 + 5 + 91 + 49 + 13 + 13 + 1 +
    // 8 + 2 + 8 + 17 + 25 frames of animation.
    EXPECT_EQ(frames - 815, how == Start::Title ? 21 : 238);
    // The controller is held for as long as the title runs on it. Its hold count falling to 0
    // means that the title has ended and the controller may go on.
    ASSERT_TRUE(RunUntil([&] { return controller->holdCount == 0; }, 40))
        << "the fade to black, then the end";
    EXPECT_FALSE(TitleLive());
    EXPECT_EQ(ProcCountByScript(kTitlePromptScript), 0);
  }
}

TEST_F(TitleScreenTest, AOrStartChoosesAndSoundsUnlessSoundEffectsAreOffAndBDoesNothing) {
  struct Case {
    uint16_t key;
    bool soundEffectsOff;
    std::vector<int> actions;
    bool sound;
  };
  const Case cases[] = {
      {kKeyA, false, {0}, true},     {kKeyStart, false, {0}, true}, {kKeyA, true, {0}, false},
      {kKeyStart, true, {0}, false}, {kKeyB, false, {}, false},     {kKeySelect, false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key << (c.soundEffectsOff ? ", sound effects off" : ""));
    SetUp();
    // Set after SetUp and before the start, so that the option already holds when the key arrives.
    GameOptions() = c.soundEffectsOff ? kOptionSoundEffectsOff : 0;
    StartTitle(Start::Title);
    ASSERT_TRUE(RunUntilWaiting());
    Frame(c.key);
    EXPECT_EQ(NextActions(), c.actions);
    EXPECT_EQ(Played(kSoundStartPlayer), c.sound);
    Frame();
    // The wait was found at count 1 and the frame with the key made it 2. One more frame gives 3
    // if the title still waits; after a choice it stays at 2.
    EXPECT_EQ(WaitCounter(), c.actions.empty() ? 3u : 2u) << "the wait goes on only without a choice";
  }
}

TEST_F(TitleScreenTest, OnlyTheTitleStartChangesTheMusic) {
  const struct {
    Start how;
    int song;
  } cases[] = {{Start::Title, 67}, {Start::Animated, 0}, {Start::Quiet, 0}};
  for (const auto& c : cases) {
    SetUp();
    StartTitle(c.how);
    // Read right after the start, before any frame. The animated title starts its own song only
    // later, during the split.
    EXPECT_EQ(GetPlayingSongId(), c.song);
    EXPECT_EQ(State()->mode, c.how == Start::Animated ? kTitleAnimated : kTitleStatic);
  }
}

TEST_F(TitleScreenTest, KeysCutTheAnimationShortUntilTheFinalZoom) {
  struct Case {
    const char* name;
    std::function<bool()> phase;  // the frame at which the key is pressed
    uint16_t key;
    bool restarts;
  };
  // Counted up by the first case's condition, which captures it by reference; it is reset for each
  // case below.
  int frame = 0;
  const Case cases[] = {
      {"loading", [&] { return ++frame == 8; }, kKeyA, true},
      {"zoom", [] { return DisplayMode() == 1 && Bg2ScreenSize() == 2; }, kKeyB, true},
      {"split", [] { return DisplayMode() == 0 && Layers() == (kTitleScreenBg1 | kSprites); }, kKeyStart,
       true},
      {"crest alone", [] { return Layers() == kBg2; }, kKeyA, true},
      {"final zoom", [] { return DisplayMode() == 1 && Bg2ScreenSize() == 1; }, kKeyA, false},
      {"sparkles", [] { return !QueuedInLayer(4).empty(); }, kKeyStart, false},
      {"zoom, Select", [] { return DisplayMode() == 1 && Bg2ScreenSize() == 2; }, kKeySelect, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    frame = 0;
    StartTitle(Start::Animated);
    // The animation lasts 238 frames, so 400 is enough to reach any of its phases.
    ASSERT_TRUE(RunUntil(c.phase, 400));
    Frame(c.key);
    // The key has been seen in the frame before; its effect on the display is read after this one.
    Frame();
    if (c.restarts) {
      EXPECT_EQ(Layers(), 0);
      // A cut animation goes on as the static title, so the checks that follow are those of a
      // plain start.
      EXPECT_EQ(State()->mode, kTitleStatic);
      EXPECT_EQ(gPaletteBuffer[0], 0) << "black backdrop";
      ASSERT_TRUE(RunUntilWaiting());
      EXPECT_EQ(ProcCountByScript(kTitlePromptScript), 1);
      EXPECT_EQ(Layers(), kTitleScreenBg0 | kTitleScreenBg1 | kSprites);
      // Song 67 gets up to 300 further frames to start. The result is ignored because the next
      // line checks the song itself.
      RunUntil([] { return GetPlayingSongId() == 67; }, 300);
      EXPECT_EQ(GetPlayingSongId(), 67);
    } else {
      EXPECT_NE(Layers(), 0);
      EXPECT_EQ(State()->mode, kTitleAnimated);
      EXPECT_EQ(ProcCountByScript(kTitlePromptScript), 0);
      ASSERT_TRUE(RunUntilWaiting());
      EXPECT_EQ(ProcCountByScript(kTitlePromptScript), 1);
    }
    EXPECT_TRUE(NextActions().empty()) << "neither key chose anything";
    // Proves that the title still takes a choice after either outcome.
    Frame(kKeyA);
    EXPECT_EQ(NextActions(), std::vector<int>{0});
  }
}

TEST_F(TitleScreenTest, ThePromptColourFallsAndRisesEveryThirdFrameOver96Frames) {
  StartTitle(Start::Quiet);
  // Once the fade from black no longer writes the palette.
  ASSERT_TRUE(RunUntil([this] { return WaitCounter() > 0 && title->holdCount == 0; }));
  Proc* prompt = ProcFindByScript(kTitlePromptScript);
  ASSERT_NE(prompt, nullptr);
  const std::vector<QueuedSprite> front = QueuedInLayer(0), middle = QueuedInLayer(1),
                                  back = QueuedInLayer(2);
  ASSERT_EQ(front.size(), 2u);
  EXPECT_EQ(middle.size(), 3u);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].list[1] & 0x0C00, 0x0400) << "the shadow copy of layout A is semi-transparent";
  EXPECT_EQ(front[0].list[1] & 0x0C00, 0);

  std::vector<uint16_t> colors;
  for (int n = 0; n < 192; ++n) {
    // Read before the frame, because the frame moves the counter on.
    const int counter = ProcUserArea<TitlePromptState>(prompt)->frameCounter;
    Frame();
    colors.push_back(gPaletteBuffer[kPromptColor]);
    // The phase after a frame counted n moves on at n = 0, 3, 6, ...
    const int phase = (counter / 3 + 1) % 32;
    // Phases 0 to 15 run from shade 15 down to 0 and phases 16 to 31 back up. Counter 42 gives
    // phase 15 and counter 45 phase 16, both shade 0, so the turn shows no change of colour.
    const int shade = phase >= 16 ? phase - 16 : 15 - phase;
    EXPECT_EQ(colors.back(), Shade(shade)) << "counter " << counter;
  }
  for (int n = 0; n < 96; ++n) EXPECT_EQ(colors[n], colors[n + 96]);
  int changes = 0;
  // Compares 96 neighbouring pairs, one whole cycle with its wrap, so the result does not depend
  // on the phase at which the test began.
  for (int n = 1; n < 97; ++n) changes += colors[n] != colors[n - 1];
  EXPECT_EQ(changes, 30) << "the triangle's two ends each hold their shade for two phases";
}

TEST_F(TitleScreenTest, SparklesFlyFromTheirStartToTheirEndRadiusOver24Frames) {
  StartTitle(Start::Animated);
  ASSERT_TRUE(RunUntil([] { return !QueuedInLayer(4).empty(); }));
  struct Expect {
    int entry;
    int x;
    int y;
    int tile;
  };
  // Entry 0 on ray (104, -60) from radius 96 to 256; entry 21 on ray 5
  // (116, -31) from 96; entry 31 is entry 0 flying the other way.
  const Expect atStart[] = {
      {0, 116 + 39, 56 - 23, 0}, {21, 116 + 43, 56 - 12, 1}, {31, 116 - 39, 56 + 22, 0}};
  // A sprite's y has eight bits, so 56 - 60 = -4 is expected as 252.
  const Expect atEnd[] = {{0, 116 + 104, (56 - 60) & 255, 0}, {31, 116 - 104, 56 + 60, 0}};
  const auto check = [](const Expect& e) {
    const std::vector<QueuedSprite> sparkles = QueuedInLayer(4);
    // 62 is twice 31: the second half of the list mirrors the first, which is why entry 31 is
    // paired with entry 0.
    ASSERT_EQ(sparkles.size(), 62u);
    const QueuedSprite& s = sparkles[e.entry];
    EXPECT_EQ(s.x, e.x) << "entry " << e.entry;
    EXPECT_EQ(s.y, e.y) << "entry " << e.entry;
    EXPECT_EQ(s.tileBase, 0x76A0 + e.tile);
    EXPECT_EQ(s.list[1] & 0x0C00, 0x0400) << "semi-transparent";
  };
  for (const Expect& e : atStart) check(e);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 16);
  EXPECT_EQ(gPaletteBuffer[14 * 16 + 1], 0x7FFF) << "bank 14 starts white";
  ASSERT_EQ(QueuedInLayer(1).size(), 1u);
  EXPECT_EQ(QueuedInLayer(1)[0].x, 16);
  // One flight: the sparkles fade from weight 16 to 0 while the title's two colour banks come out
  // of white.
  for (int t = 1; t <= 24; ++t) Frame();
  for (const Expect& e : atEnd) check(e);
  EXPECT_EQ(gDisplayRegisterShadow.blendAlpha[0], 0);
  EXPECT_EQ(gPaletteBuffer[14 * 16 + 1], kBackColor);
  EXPECT_EQ(gPaletteBuffer[15 * 16 + 1], kFrontColor);
  Frame();
  EXPECT_TRUE(QueuedInLayer(4).empty()) << "the prompt took over";
  EXPECT_EQ(ProcCountByScript(kTitlePromptScript), 1);
}

TEST_F(TitleScreenTest, TheCrestZoomsInTurningAQuarterTurnOutOfWhiteThenDarkens) {
  StartTitle(Start::Animated);
  // The zoom's first frame (t = 0) is the one that shows only BG2 and sprites.
  ASSERT_TRUE(RunUntil([] { return DisplayMode() == 1 && Bg2ScreenSize() == 2; }, 400));
  EXPECT_EQ(gDisplayRegisterShadow.bgControl[2] & 0x2003, 0) << "priority 0, no wrap-around";
  struct Expect {
    int t;
    int pa, pb, pc;  // BG2's matrix: scale x cosine and sine
    bool crestSprite;
    int effect;  // 2 brighten, 3 darken
    int brightness;
  };
  // The rows follow straight lines rounded down: scale 64 + 384 * t / 90 and angle 64 * t / 90, so
  // t = 45 gives 256 and 32. White fades as 16 - 16 * t / 22, and darkness grows as 16 * (t - 68)
  // / 22. In a GBA matrix 256 is full size and smaller values enlarge, so the crest starts at four
  // times its size.
  const Expect table[] = {
      {0, 64, 0, 0, false, 2, 16},        // scale 64, angle 0, all white
      {11, 108, -18, 18, false, 2, 8},    // scale 110, angle 7 of 256
      {22, 146, -56, 56, false, 2, 0},    // scale 157, angle 15
      {44, 181, -173, 173, false, 2, 0},  // scale 251, angle 31
      {45, 181, -181, 181, true, 2, 0},   // scale 256, a 1/8 turn: the sprite joins
      {67, 141, -319, 319, true, 2, 0},   //
      {68, 135, -327, 327, true, 3, 0},   // darkening begins
      {79, 78, -393, 393, true, 3, 8},    //
      {90, 0, -448, 448, true, 3, 16},    // scale 448, a quarter turn, dark
  };
  int t = 0;
  for (const Expect& e : table) {
    FramesUntil(t, e.t);
    SCOPED_TRACE(testing::Message() << "t = " << t);
    const AffineShadow& m = gDisplayRegisterShadow.bg2Affine;
    // One unit of slack, because the sine table and the product are both rounded.
    EXPECT_NEAR(m.pa, e.pa, 1);
    EXPECT_NEAR(m.pb, e.pb, 1);
    EXPECT_NEAR(m.pc, e.pc, 1);
    const std::vector<QueuedSprite> crest = QueuedInLayer(0);
    ASSERT_EQ(crest.size(), e.crestSprite ? 1u : 0u);
    if (e.crestSprite) {
      EXPECT_EQ(crest[0].x, 104);
      EXPECT_EQ(crest[0].tileBase, 0x4220);
    }
    EXPECT_EQ(gDisplayRegisterShadow.blendControl >> 6 & 3, e.effect);
    EXPECT_EQ(gDisplayRegisterShadow.blendBrightness, e.brightness);
  }
  Frame();
  EXPECT_EQ(DisplayMode(), 0) << "the split began after 91 frames";
}

TEST_F(TitleScreenTest, TheCrestSplitsIntoHalvesThatFlyApartAsTheSongStarts) {
  StartTitle(Start::Animated);
  ASSERT_TRUE(RunUntil([] { return DisplayMode() == 0 && Layers() == (kTitleScreenBg1 | kSprites); }, 400));
  struct Expect {
    int t;
    int song;
    uint16_t back;            // bank 14 coming out of black
    std::vector<int> layer0;  // tile word, x
    std::vector<int> layer1;
  };
  // Black lifts by one sixteenth every three frames: 10 of 16 are left at t = 19 and 20, 9 at t =
  // 21, none at t = 48. From t = 24 the halves part by 128 * ((t - 24) / 8)^2 to each side of 104:
  // 32 at t = 28 gives 136 and 72, and 128 at t = 32 gives 232 and -24, which is 488.
  const Expect table[] = {
      {0, 0, 0, {0x4220, 104}, {}},                          // all black
      {19, 0, Rgb(3, 6, 9), {0x4220, 104}, {}},              // 10 of 16 toward black
      {20, 2, Rgb(3, 6, 9), {0x5224, 104}, {0x6228, 104}},   //
      {21, 2, Rgb(3, 7, 10), {0x6228, 104}, {0x5224, 104}},  // the layers swap
      {24, 2, Rgb(4, 8, 12), {0x5224, 104}, {0x6228, 104}},
      {28, 2, Rgb(4, 9, 13), {0x5224, 136}, {0x6228, 72}},    // 128 x (4/8)^2 apart
      {32, 2, Rgb(5, 10, 15), {0x5224, 232}, {0x6228, 488}},  // x modulo 512
      {33, 2, Rgb(5, 11, 16), {}, {}},
      {48, 2, kBackColor, {}, {}},
  };
  // Flattens a layer into tile word and x for each sprite in queue order, the form the table uses.
  const auto sprites = [](int layer) {
    std::vector<int> found;
    for (const QueuedSprite& s : QueuedInLayer(layer)) found.insert(found.end(), {s.tileBase, s.x});
    return found;
  };
  int t = 0;
  for (const Expect& e : table) {
    FramesUntil(t, e.t);
    SCOPED_TRACE(testing::Message() << "t = " << t);
    EXPECT_EQ(GetPlayingSongId(), e.song);
    EXPECT_EQ(gPaletteBuffer[14 * 16 + 1], e.back);
    EXPECT_EQ(sprites(0), e.layer0);
    EXPECT_EQ(sprites(1), e.layer1);
  }
}

TEST_F(TitleScreenTest, TheAnimationPlaysTheCrossFadeSoundAndTheTitleSong) {
  StartTitle(Start::Animated);
  ASSERT_TRUE(RunUntilWaiting());
  EXPECT_TRUE(Played(kSoundCrossFadePlayer));
  EXPECT_EQ(GetPlayingSongId(), 2);
  EXPECT_EQ(Layers(), kTitleScreenBg0 | kTitleScreenBg1 | kSprites);
  EXPECT_EQ(DisplayMode(), 0);
}

TEST_F(TitleScreenTest, WithoutItsPicturesTheAnimatedTitleStillPlaysAndTimesOut) {
  // SetUp has already installed the full ROM, so that has to be wiped before the bare one goes in.
  ClearRomRegion();
  // Only the sound tables stay: the title's pictures, colours and tables are gone.
  RomBuilder empty;
  SongWriter(empty).SetAllPlayers();
  ExtendRomPastTables(empty);
  empty.Install();
  StartTitle(Start::Animated);
  // 238 frames of animation and 815 of waiting make 1053, which leaves some room under the limit.
  ASSERT_TRUE(RunUntil([this] { return !NextActions().empty(); }, 1200));
  EXPECT_EQ(NextActions(), std::vector<int>{1});
  EXPECT_EQ(gPaletteBuffer[kPromptColor], 0);
}

TEST_F(TitleScreenTest, WithoutAParentTheTitleRunsInTree3) {
  // No controller is made here. Clearing the pointer keeps the helpers from reading anything but
  // the title looked up below.
  title = nullptr;
  StartTitleScreenQuiet(nullptr);
  title = ProcFindByScript(kTitleScreenScript);
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(RunUntilWaiting());
  Frame(kKeyStart);
  EXPECT_EQ(NextActions(), std::vector<int>{0});
  // With no controller to watch, the end shows only in the title's process going away after its
  // fade.
  EXPECT_TRUE(RunUntil([this] { return !TitleLive(); }, 40));
}

}  // namespace
