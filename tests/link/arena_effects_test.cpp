// The arena's map effects: score pop-ups and panels, the warp's column of
// light, and the standings order and reveal.
#include "link/arena_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "data/arena_effects_tables.h"
#include "data/arena_frame_tables.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "link/arena_battle.h"
#include "link/arena_practice.h"
#include "link/arena_shapes.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/link_packets.h"
#include "mapplay/anims/item_effect_anims.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/move_unit_rom.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr ProcCommand kArenaEffectsTestParent[] = {ProcCmdHalt(), ProcCmdEnd()};
constexpr int kArenaEffectsPopupLayer = 4;
constexpr int kArenaEffectsBannerY = 60;
constexpr uint8_t kArenaEffectsUnit = 0x41;
constexpr uint32_t kArenaEffectsSpriteTable = 0x08300000;

class ArenaEffectsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    if (readable_) {
      // The font's glyphs are taken from the ROM when a font first asks.
      RomBuilder glyphs;
      PutReadableFont(glyphs);
      glyphs.Install();
    }
    InitDefaultFont();
    gLinkState->ownId = 0;
    gLinkState->activeMask = 0x3;
    gLinkArena.teamCount = 2;
    gLinkArena.teamUnits[0] = 5;
    gLinkArena.teamUnits[1] = 5;
    parent = ProcSpawn(kArenaEffectsTestParent, ProcTree(3));
  }
  void PlaceUnit(int column, int row) {
    MapUnit* unit = UnitBySlot(kArenaEffectsUnit);
    unit->x = static_cast<uint8_t>(column);
    unit->y = static_cast<uint8_t>(row);
  }
  // The pop-up's sprite this frame (the banner's pieces stand on row 60).
  std::vector<QueuedSprite> Popups() {
    std::vector<QueuedSprite> found;
    for (const QueuedSprite& s : QueuedInLayer(kArenaEffectsPopupLayer)) {
      if (s.y != kArenaEffectsBannerY) found.push_back(s);
    }
    return found;
  }
  int FramesUntilPopupsEnd(int limit) {
    for (int frame = 1; frame <= limit; ++frame) {
      RunFrame();
      if (!IsArenaScorePopupRunning()) return frame;
    }
    return -1;
  }
  Proc* parent = nullptr;
  bool readable_ = false;  // the readable font's glyphs
};

TEST_F(ArenaEffectsTest, GainsStopAtTheCapAndShowTheReducedGain) {
  const struct {
    uint32_t old;
    uint32_t gained;
    uint32_t total;
    uint32_t shown;
  } cases[] = {
      {0, 5, 5, 5}, {120, 30, 150, 30}, {9990, 20, 9999, 9}, {9999, 1, 9999, 0}, {9000, 9999, 9999, 999},
  };
  for (const auto& c : cases) {
    const ArenaScoreGain gain = ComputeArenaScoreGain(c.old, c.gained);
    EXPECT_EQ(gain.total, c.total) << c.old << " + " << c.gained;
    EXPECT_EQ(gain.shown, c.shown) << c.old << " + " << c.gained;
  }
}

TEST_F(ArenaEffectsTest, APopUpCountsTheCappedTotalIntoTheScoreWhenItsCountEnds) {
  PlaceUnit(3, 5);
  gLinkArena.teamScore[0] = 9990;
  gLinkArena.teamScore[1] = 40;
  gLinkArena.pendingPoints[0] = {kArenaEffectsUnit, 20};
  gLinkArena.pendingPoints[1] = {kArenaEffectsUnit, 0};
  EXPECT_EQ(ShowScoreGainsQuiet(parent), 1);
  EXPECT_TRUE(AreArenaScorePanelsOn());
  EXPECT_EQ(parent->holdCount, 1) << "one pop-up, blocking its parent";
  // The zoom (65 frames) and the flight (up to 33, ended where the gain
  // meets the panel's total) come before the count.
  for (int frame = 0; frame < 65; ++frame) RunFrame();
  EXPECT_EQ(gLinkArena.teamScore[0], 9990u);
  const int frames = FramesUntilPopupsEnd(100);
  EXPECT_GT(frames, 11 + 21 + 1);
  EXPECT_LE(frames, 33 + 11 + 21 + 1);
  EXPECT_EQ(gLinkArena.teamScore[0], 9999u);
  EXPECT_EQ(gLinkArena.teamScore[1], 40u) << "no points: no pop-up";
  EXPECT_EQ(parent->holdCount, 0);
  EXPECT_TRUE(AreArenaScorePanelsOn()) << "the quiet pop-ups leave the panels on";
}

// The gain flies into its team's panel and counts into the total there:
// on every frame its sprite is drawn, from a unit on the map's edges near
// the panel or far from it, on either side, the sprite stands clear of the
// field the panel's total takes (four digits, columns 1 to 4 of the
// panel's row 1, 16 pixels high), which shows the old total until the
// count begins. (No row starts its pop-up at y 60, the banner's.)
TEST_F(ArenaEffectsTest, AFlyingGainNeverStandsOnThePanelsTotal) {
  const struct {
    int column;
    int row;
    int team;
  } cases[] = {{3, 6, 0}, {5, 8, 0}, {2, 3, 0}, {12, 5, 1}, {8, 1, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row) + " team " + std::to_string(c.team));
    ProcSystemInit();
    parent = ProcSpawn(kArenaEffectsTestParent, ProcTree(3));
    PlaceUnit(c.column, c.row);
    gLinkArena.teamScore[0] = gLinkArena.teamScore[1] = 9000;
    gLinkArena.pendingPoints[0] = {kArenaEffectsUnit, c.team == 0 ? 999u : 0u};
    gLinkArena.pendingPoints[1] = {kArenaEffectsUnit, c.team == 1 ? 999u : 0u};
    ASSERT_EQ(ShowScoreGainsQuiet(parent), 1);
    const ArenaPanelPlace place = kArenaPanelPlaces[ArenaTeamSlot(gLinkState->ownId, c.team) & 3];
    const int left = 8 * (place.column + 1), right = 8 * (place.column + 5);
    const int top = 8 * (place.row + 1), bottom = 8 * (place.row + 3);
    int drawn = 0;
    for (int frame = 0; frame < 200 && IsArenaScorePopupRunning(); ++frame) {
      RunFrame();
      for (const QueuedSprite& popup : Popups()) {
        ++drawn;
        const bool meets = popup.x < right && popup.x + 32 > left && popup.y < bottom && popup.y + 16 > top;
        EXPECT_FALSE(meets) << "frame " << frame << ": the gain at (" << popup.x << "," << popup.y
                            << ") on the total's field";
      }
    }
    EXPECT_GT(drawn, 65) << "the gain shown through its zoom and on its way";
    EXPECT_EQ(gLinkArena.teamScore[c.team], 9999u) << "counted in";
  }
}

TEST_F(ArenaEffectsTest, WithoutGainsNoPopUpStartsAndOnlyTheBannerFormEndsThePanels) {
  const struct {
    bool withBanner;
    bool panelsAfter;
  } cases[] = {{true, false}, {false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.withBanner ? "with banner" : "quiet");
    EndArenaScorePanels();
    gLinkArena.pendingPoints[0] = {kArenaEffectsUnit, 0};
    gLinkArena.pendingPoints[1] = {kArenaEffectsUnit, 0};
    const int gained = c.withBanner ? ShowScoreGainsWithBanner(parent) : ShowScoreGainsQuiet(parent);
    EXPECT_EQ(gained, 0);
    EXPECT_EQ(AreArenaScorePanelsOn(), c.panelsAfter);
    EXPECT_FALSE(IsArenaScorePopupRunning());
    EXPECT_EQ(parent->holdCount, 0);
  }
}

TEST_F(ArenaEffectsTest, PointsOfAnAbsentTeamAreNotShown) {
  gLinkState->activeMask = 0x1;
  gLinkArena.pendingPoints[1] = {kArenaEffectsUnit, 10};
  EXPECT_EQ(ShowScoreGainsQuiet(parent), 0);
  EXPECT_EQ(gLinkArena.teamScore[1], 0u);
}

// The banner's three 32-pixel pieces show the sprite text line from 128
// pixels in, 16 pixels past its 80-pixel text: the line is cleared whole,
// so nothing left in those tiles (another screen's picture unpacked there)
// shows beside the text.
TEST_F(ArenaEffectsTest, TheBannersPiecesShowNothingPastItsText) {
  constexpr int kLineTiles = 32;
  std::memset(ConsoleAddress<uint8_t>(kArenaPopupFontVram), 0x11, 2 * kLineTiles * 32);
  PlaceUnit(8, 5);
  gLinkArena.pendingPoints[0] = {kArenaEffectsUnit, 7};
  ASSERT_EQ(ShowScoreGainsWithBanner(parent), 1);
  RunFrame();
  std::vector<int> tiles;
  for (const QueuedSprite& s : QueuedInLayer(kArenaEffectsPopupLayer)) {
    if (s.y == kArenaEffectsBannerY) tiles.push_back(s.tileBase & 0x3FF);
  }
  ASSERT_EQ(tiles.size(), 3u) << "the banner's pieces";
  const int first = static_cast<int>((kArenaPopupFontVram - kObjVramBase) / 32);
  for (const int piece : tiles) {
    for (int t = 0; t < 4; ++t) {
      for (const int row : {0, kLineTiles}) {
        const int tile = piece + t + row;
        if (tile - first - row < 16 + 10) continue;  // the text's 80 pixels from 128
        const uint8_t* bytes =
            ConsoleAddress<const uint8_t>(kObjVramBase + 32u * static_cast<uint32_t>(tile));
        EXPECT_EQ(std::count(bytes, bytes + 32, 0), 32) << "tile " << tile - first;
      }
    }
  }
  EndProcsOfScript(nullptr);
}

TEST_F(ArenaEffectsTest, TheBannerPopUpHopsRightFromColumnEightAndLeftElsewhere) {
  // The hop's x steps add up to 19; its y steps to 0.
  const struct {
    int column;
    int startX;
    int hoppedX;
  } cases[] = {{8, 112, 131}, {3, 32, 13}, {9, 128, 109}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    ProcTerminate(parent);
    EndProcsOfScript(nullptr);
    ProcSystemInit();
    parent = ProcSpawn(kArenaEffectsTestParent, ProcTree(3));
    PlaceUnit(c.column, 5);
    gLinkArena.pendingPoints[0] = {kArenaEffectsUnit, 7};
    ASSERT_EQ(ShowScoreGainsWithBanner(parent), 1);
    std::vector<int> xs;
    std::vector<int> ys;
    for (int frame = 0; frame < 30; ++frame) {
      RunFrame();
      const std::vector<QueuedSprite> popups = Popups();
      ASSERT_EQ(popups.size(), 1u) << frame;
      xs.push_back(popups[0].x);
      ys.push_back(popups[0].y);
    }
    EXPECT_EQ(xs[0], c.startX);
    EXPECT_EQ(xs[3], c.startX) << "the hop starts on frame 4";
    EXPECT_NE(xs[10], c.startX);
    EXPECT_EQ(xs[23], c.hoppedX);
    EXPECT_EQ(xs[29], c.hoppedX) << "the hop ends on frame 22";
    EXPECT_EQ(ys[0], 80);
    EXPECT_EQ(ys[6], 80 - (0 - 1 + 3)) << "y steps are subtracted";
    EXPECT_EQ(ys[29], 80);
  }
}

TEST_F(ArenaEffectsTest, TheQuietPopUpStartsBesideTheUnitAndDoesNotHop) {
  PlaceUnit(8, 5);
  gLinkState->activeMask = 0xF;
  gLinkArena.pendingPoints[3] = {kArenaEffectsUnit, 7};
  ASSERT_EQ(ShowScoreGainsQuiet(parent), 1);
  // Beside the unit by team 3's slot (3, whatever the own team 0), shifted 12 left.
  const ArenaPixelOffset offset = kArenaPopupStartOffsets[3];
  for (int frame = 0; frame < 30; ++frame) {
    RunFrame();
    const std::vector<QueuedSprite> popups = Popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].x, 16 * 8 + offset.x - 12);
    EXPECT_EQ(popups[0].y, 16 * 5 + offset.y);
  }
}

class ArenaWarpTest : public ArenaEffectsTest {
 protected:
  void SetUp() override {
    ArenaEffectsTest::SetUp();
    // Ten frames on a sheet 32 entries wide, 4 x 6 entries each; every
    // entry of frame p reads p + 1.
    for (int picture = 0; picture < 10; ++picture) {
      const int x0 = 4 * (picture % 8);
      const int y0 = 6 * (picture / 8);
      for (int row = 0; row < 6; ++row) {
        for (int column = 0; column < 4; ++column) {
          rom.Put16(kMapEfxColumnSheet + 2 * ((y0 + row) * kMapBufferWidth + x0 + column),
                    static_cast<uint16_t>(picture + 1));
        }
      }
    }
    ExtendRomPastTables(rom);
    rom.Install();
  }
  RomBuilder rom;
};

TEST_F(ArenaWarpTest, EachColumnOfLightShowsItsTwentyOneFramesThenClears) {
  MapUnit* unit = UnitBySlot(kArenaEffectsUnit);
  unit->x = 3;
  unit->y = 4;
  StartArenaWarp(unit, nullptr, 9, 6, kArenaWarpKeepAnimation, false, parent);
  EXPECT_EQ(parent->holdCount, 1);
  // The departure column's top-left entry at (2 x 3 - 1, 2 x 4 - 3).
  const uint16_t* at = BgMapBuffer(2) + (2 * 4 - 3) * kMapBufferWidth + 2 * 3 - 1;
  const uint16_t base = 3 << 12 | 0x220;
  std::vector<int> pictures;
  bool cleared = false;
  for (int frame = 0; frame < 40 && !cleared; ++frame) {
    ProcRunTree(gProcTreeRoots[3]);
    if (*at != 0) {
      pictures.push_back(*at - base - 1);
    } else if (!pictures.empty()) {
      cleared = true;
    }
  }
  const std::vector<int> expected = {0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(pictures, expected);
  EXPECT_TRUE(cleared);
  EXPECT_EQ(unit->x, 9) << "the unit stands at the destination";
  EXPECT_EQ(unit->y, 6);
  for (int frame = 0; frame < 40 && IsArenaWarpRunning(); ++frame) ProcRunTree(gProcTreeRoots[3]);
  EXPECT_FALSE(IsArenaWarpRunning());
  EXPECT_EQ(parent->holdCount, 0);
}

TEST_F(ArenaWarpTest, TwoWarpsInOneFrameQueueTheStepSoundAndItsFollowUp) {
  MapUnit* unit = UnitBySlot(kArenaEffectsUnit);
  unit->x = 3;
  unit->y = 4;
  MapUnit* other = UnitBySlot(kArenaEffectsUnit + 1);
  other->x = 10;
  other->y = 2;
  StartArenaWarp(unit, nullptr, 9, 6, kArenaWarpKeepAnimation, true, parent);
  StartArenaWarp(other, nullptr, 1, 1, kArenaWarpKeepAnimation, true, parent);
  MoveStepSoundState queued{};
  for (int frame = 0; frame < 4 && !queued.first; ++frame) {
    ProcRunTree(gProcTreeRoots[3]);
    if (Proc* steps = ProcFindByScript(kMoveStepSoundScript))
      queued = *ProcUserArea<MoveStepSoundState>(steps);
  }
  EXPECT_EQ(queued.first, 127);
  EXPECT_EQ(queued.firstX, 8 * 2 * 3);
  EXPECT_EQ(queued.second, 129) << "the second column's sound is the first's follow-up";
  EXPECT_EQ(queued.secondX, 8 * 2 * 10);
}

TEST_F(ArenaWarpTest, TheSpriteTurnsWhiteVanishesAndReappearsInItsOwnColoursAtTheDestination) {
  ResetSpriteAnimPool();
  MoveUnitClearSlots();
  move_unit_rom::Records records{};
  records[1] = {move_unit_rom::AddGraphics(rom, 1), move_unit_rom::AddAnimationFile(rom)};
  move_unit_rom::PutTable(rom, kArenaEffectsSpriteTable, records);
  rom.Install();
  BuildMoveUnitSpriteTable(ConsoleAddress<const uint8_t>(kArenaEffectsSpriteTable));
  MoveUnit* mu = MoveUnitSpawn(48, 64, 1, 12);
  ASSERT_NE(mu, nullptr);
  ASSERT_NE(mu->sprite, nullptr);
  const uint16_t ownAttribute = mu->sprite->tileBase;
  for (int i = 0; i < 16; ++i) gPaletteBuffer[(16 + 12) * 16 + i] = static_cast<uint16_t>(0x0421 * (i + 1));
  MapUnit* unit = UnitBySlot(kArenaEffectsUnit);
  unit->x = 3;
  unit->y = 4;
  StartArenaWarp(unit, mu, 9, 6, kArenaWarpKeepAnimation, false, parent);
  auto run = [&](int frames) {
    for (int frame = 0; frame < frames; ++frame) ProcRunTree(gProcTreeRoots[3]);
  };
  run(6);
  EXPECT_EQ(mu->sprite->tileBase >> 12, 12) << "five frames after the first column";
  run(1);
  EXPECT_EQ(mu->sprite->tileBase >> 12, 6) << "object bank 6 while it fades";
  EXPECT_EQ(gPaletteBuffer[(16 + 6) * 16 + 1] & 0x7FFF, gPaletteBuffer[(16 + 12) * 16 + 1] & 0x7FFF)
      << "the unit's colours copied into bank 6 before fading";
  run(12);
  EXPECT_EQ(gPaletteBuffer[(16 + 6) * 16 + 1], 0x7FFF) << "all white";
  EXPECT_FALSE(mu->hidden);
  run(3);
  EXPECT_TRUE(mu->hidden) << "fifteen frames after turning";
  run(3);
  EXPECT_TRUE(mu->hidden);
  run(8);
  EXPECT_FALSE(mu->hidden);
  EXPECT_EQ(mu->x, 16 * 9 * 16);
  EXPECT_EQ(mu->y, 16 * 6 * 16);
  run(10);
  EXPECT_EQ(mu->sprite->tileBase, ownAttribute) << "its own palette bank again";
  EXPECT_EQ(gPaletteBuffer[(16 + 6) * 16 + 1], gPaletteBuffer[(16 + 12) * 16 + 1]) << "faded back";
}

TEST_F(ArenaEffectsTest, StandingsFollowPointsStablyOrRuleTwosFinishingOrder) {
  struct Case {
    const char* name;
    uint8_t rules;
    uint8_t count;
    uint32_t scores[4];
    uint8_t placing[4];
    uint8_t teams[4];
  };
  const Case cases[] = {
      {"by points", 0, 4, {10, 30, 10, 30}, {0, 1, 2, 3}, {1, 3, 0, 2}},
      {"equal points keep the lower team first", 0, 3, {5, 5, 9, 0}, {0, 1, 2, 3}, {2, 0, 1}},
      {"two teams", 0, 2, {0, 1, 0, 0}, {0, 1, 0, 0}, {1, 0}},
      {"rule 2: finishing order", kArenaRuleBySurvival, 4, {90, 10, 50, 70}, {2, 0, 1, 3}, {2, 0, 1, 3}},
      {"other rules leave the points order",
       kArenaRuleShowUnits | kArenaRuleOwnItems,
       3,
       {1, 2, 3, 0},
       {0, 1, 2, 3},
       {2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gLinkArena.rulesByte = c.rules;
    gLinkArena.teamCount = c.count;
    for (int t = 0; t < 4; ++t) {
      gLinkArena.teamScore[t] = c.scores[t];
      gLinkArena.placing[t] = c.placing[t];
    }
    ArenaStandings standings{};
    SortArenaStandings(&standings);
    ASSERT_EQ(standings.count, c.count);
    for (int rank = 0; rank < c.count; ++rank) {
      EXPECT_EQ(standings.entries[rank].team, c.teams[rank]) << rank;
      EXPECT_EQ(standings.entries[rank].points, c.scores[c.teams[rank]]) << rank;
    }
  }
}

TEST_F(ArenaEffectsTest, RanksAreRevealedFromTheLastAtTheirRows) {
  const struct {
    int teams;
    std::vector<int> rows;  // last rank first
  } cases[] = {{2, {17, 11}}, {3, {19, 14, 9}}, {4, {21, 16, 11, 6}}};
  for (const auto& c : cases) {
    std::vector<int> rows;
    for (int rank = c.teams - 1; rank >= 0; --rank) rows.push_back(ArenaStandingsRevealRow(c.teams, rank));
    EXPECT_EQ(rows, c.rows) << c.teams;
    EXPECT_EQ(ArenaStandingsRevealRow(c.teams, c.teams), -1);
  }
  EXPECT_EQ(ArenaStandingsRevealRow(1, 0), -1);
  EXPECT_EQ(ArenaStandingsRevealRow(5, 0), -1);
}

class ArenaStandingsScreenTest : public ArenaEffectsTest {
 protected:
  void SetUp() override {
    ArenaEffectsTest::SetUp();
    // The own team's band: 32 x 3 entries of 1.
    std::vector<uint8_t> band = {31, 2};
    for (int i = 0; i < 32 * 3; ++i) band.insert(band.end(), {1, 0});
    rom.PutBytes(kArenaStandingsOwnBand, band);
    if (readable_) PutReadableFont(rom);
    ExtendRomPastTables(rom);
    rom.Install();
  }
  RomBuilder rom;
};

TEST_F(ArenaStandingsScreenTest, EachBandIsDrawnAsTheScrollPassesItsRow) {
  gLinkArena.teamCount = 4;
  gLinkState->activeMask = 0xF;
  gLinkArena.teamScore[0] = 10;
  gLinkArena.teamScore[1] = 40;
  gLinkArena.teamScore[2] = 30;
  gLinkArena.teamScore[3] = 20;
  StartArenaStandings(parent);
  // Bands lie at rows 2, 7, 12, 17 for ranks 0..3; each is drawn on the
  // frame the scroll's row reaches its row + 4.
  const int bandRows[] = {17, 12, 7, 2};
  std::vector<int> revealedAt;
  size_t next = 0;
  for (int frame = 0; frame < 400 && next < std::size(bandRows); ++frame) {
    RunFrame();
    if (BgMapBuffer(2)[bandRows[next] * kMapBufferWidth] != 0) {
      revealedAt.push_back(GetBgScrollY(2) >> 3);
      ++next;
    }
  }
  EXPECT_EQ(revealedAt, (std::vector<int>{21, 16, 11, 6}));
  // The own team (0, last on 10 points) has its own band; others the plain one.
  EXPECT_EQ(BgMapBuffer(2)[17 * kMapBufferWidth], 0x2079);
  EXPECT_EQ(BgMapBuffer(2)[7 * kMapBufferWidth], 0x1034);
  // Each band fills its three map rows, the plain ones as the own one, and
  // puts nothing on the row below.
  for (const int row : bandRows) {
    SCOPED_TRACE(row);
    const uint16_t* band = BgMapBuffer(2) + row * kMapBufferWidth;
    EXPECT_EQ(std::count(band, band + 3 * kMapBufferWidth, 0), 0);
    EXPECT_EQ(std::count(band + 3 * kMapBufferWidth, band + 4 * kMapBufferWidth, 0), kMapBufferWidth);
  }

  // It waits for a new A press, then fades out (the map's tile animations
  // start again after the fade, with a chapter this fixture lacks).
  KeyState& keys = *gKeyState;
  InitKeyState(&keys);
  EXPECT_FALSE(IsArenaStandingsTakingInput()) << "the scroll goes on below rank 0's row";
  for (int frame = 0; frame < 60 && !IsArenaStandingsTakingInput(); ++frame) RunFrame();
  EXPECT_TRUE(IsArenaStandingsTakingInput());
  for (int frame = 0; frame < 30; ++frame) RunFrame();
  EXPECT_EQ(RunningBankFadeSpeed(), 0) << "still waiting for A";
  FeedKeyState(&keys, kKeyA);
  RunFrame();
  FeedKeyState(&keys, 0);
  RunFrame();
  EXPECT_NE(RunningBankFadeSpeed(), 0);
  EXPECT_EQ(parent->holdCount, 1);
  EndProcsOfScript(kArenaStandingsScript);
}

// The mode fades to black with the fade-busy flag set; the standings fade
// in over their 16 frames, and from then on the backdrop's colours cycle.
TEST_F(ArenaStandingsScreenTest, TheStandingsFadeInThenTheirColoursCycle) {
  const uint32_t table = kArenaColorCycles[kArenaCycleStandings].romTable;
  for (int i = 0; i < 16; ++i) rom.Put16(table + 2 * i, static_cast<uint16_t>(0x100 + i));
  rom.Install();
  SetArenaFadeBusy();
  StartArenaStandings(parent);
  int fading = 0;
  for (int frame = 0; frame < 60; ++frame) {
    RunFrame();
    if (RunningBankFadeSpeed() == 0) break;
    ++fading;
  }
  EXPECT_GE(fading, 15) << "a fade from black over 16 frames, not one frame";
  RunFrame();
  EXPECT_FALSE(IsArenaFadeBusy());
  std::vector<uint16_t> seen;
  for (int frame = 0; frame < 8; ++frame) {
    WritePlayFrameCounter(ReadPlayFrameCounter() + 1);
    RunFrame();
    if (seen.empty() || seen.back() != gPaletteBuffer[33]) seen.push_back(gPaletteBuffer[33]);
  }
  EXPECT_GE(seen.size(), 3u) << "colour 33 cycles";
  for (uint16_t color : seen) EXPECT_EQ(color & 0xFF00, 0x100);
  EndProcsOfScript(kArenaStandingsScript);
}

// The standings fade by their palettes as every arena screen does, under
// the 8/8 blend of BG2 over BG3 set before the fade in: the music starts 16
// frames after the set-up, not after the fade; the frame after A the blend
// is still 8/8 while the palettes dim, so the bands never turn opaque.
TEST_F(ArenaStandingsScreenTest, TheStandingsFadeByTheirPalettesUnderTheirBlend) {
  AddSilentSongs(rom, {58, 59, 129});
  rom.Install();
  SoundInit();
  gLinkArena.teamScore[0] = 20;  // the own team first: song 58
  gLinkArena.teamScore[1] = 10;
  auto blendIsEightEight = [] {
    const DisplayRegisterShadow& d = gDisplayRegisterShadow;
    return (d.blendControl & 0x0FFF) == 0x0844 && d.blendAlpha[0] == 8 && d.blendAlpha[1] == 8;
  };
  SetArenaFadeBusy();
  StartArenaStandings(parent);
  RunFrame();
  EXPECT_TRUE(blendIsEightEight()) << "the blend is set before the fade in";
  EXPECT_NE(RunningBankFadeSpeed(), 0) << "a palette-bank fade in";
  EXPECT_EQ(GetBgScrollY(2), 176);
  int songAt = -1;
  for (int frame = 1; frame < 60 && songAt < 0; ++frame) {
    if (GetPlayingSongId() == 58) songAt = frame;
    RunFrame();
  }
  EXPECT_GE(songAt, 16);
  EXPECT_LE(songAt, 18) << "the song waits 16 frames from the set-up, not from the fade's end";

  KeyState& keys = *gKeyState;
  InitKeyState(&keys);
  for (int frame = 0; frame < 400 && !IsArenaStandingsTakingInput(); ++frame) RunFrame();
  ASSERT_TRUE(IsArenaStandingsTakingInput());
  FeedKeyState(&keys, kKeyA);
  RunFrame();
  FeedKeyState(&keys, 0);
  RunFrame();
  EXPECT_TRUE(blendIsEightEight()) << "the fade out keeps the bands' blend";
  EXPECT_NE(RunningBankFadeSpeed(), 0) << "the palettes dim";
  EXPECT_FALSE(IsScreenFadeRunning()) << "no darkening through the blend";
  int fading = 1;
  for (; fading < 40 && RunningBankFadeSpeed() != 0; ++fading) RunFrame();
  EXPECT_GE(fading, 15) << "the palettes dim over the fade's 16 frames";
  EndProcsOfScript(kArenaStandingsScript);
}

// The standings' second text line is read up to its last tile (the fourth
// rank's points piece, tiles 28-31): it is cleared whole, so a short
// number's piece shows nothing left in those tiles from before.
TEST_F(ArenaStandingsScreenTest, TheLastRanksPointsPieceShowsNothingStale) {
  constexpr int kLineTiles = 32;
  std::memset(ConsoleAddress<uint8_t>(kArenaStandingsFontVram), 0x11, 4 * kLineTiles * 32);
  gLinkArena.teamCount = 4;
  gLinkState->activeMask = 0xF;
  for (int team = 0; team < 4; ++team) gLinkArena.teamScore[team] = static_cast<uint32_t>(40 - 10 * team);
  gLinkArena.teamScore[3] = 5;  // one digit, right-aligned at 248: tile 30
  StartArenaStandings(parent);
  RunFrame();
  // The second line's tiles follow the first line's two rows.
  const uint8_t* second = ConsoleAddress<const uint8_t>(kArenaStandingsFontVram) + 2 * kLineTiles * 32;
  for (const int row : {0, kLineTiles}) {
    for (int tile = 27; tile < 30; ++tile) {
      const uint8_t* bytes = second + 32 * (row + tile);
      EXPECT_EQ(std::count(bytes, bytes + 32, 0), 32) << "row " << row << " tile " << tile;
    }
  }
  EndProcsOfScript(kArenaStandingsScript);
}

TEST_F(ArenaStandingsScreenTest, ATeamWithoutAPortraitShowsNoFaceInItsRow) {
  constexpr int kFaceLayer = 5;
  constexpr int kFaceTile = 384;  // + 8 per team
  gLinkArena.leaderPortrait[0] = 0;
  gLinkArena.leaderPortrait[1] = 100;
  gLinkArena.teamScore[0] = 20;
  gLinkArena.teamScore[1] = 10;
  StartArenaStandings(parent);
  for (int frame = 0; frame < 400 && !IsArenaStandingsTakingInput(); ++frame) RunFrame();
  ASSERT_TRUE(IsArenaStandingsTakingInput());
  RunFrame();
  std::vector<int> faces;
  for (const QueuedSprite& s : QueuedInLayer(kFaceLayer)) {
    const int tile = s.tileBase & 0x3FF;
    if (tile >= kFaceTile && tile < kFaceTile + 8 * 4) faces.push_back((tile - kFaceTile) / 8);
  }
  EXPECT_EQ(faces, std::vector<int>{1}) << "team 0 has no portrait: no stale tiles stand in for it";
  // Each row's team-coloured piece in its team's bank, 3 + team.
  std::vector<int> banks;
  for (int layer = 0; layer < 8; ++layer) {
    for (const QueuedSprite& s : QueuedInLayer(layer))
      if (s.list == ArenaShapeList(kArenaShapeStandingsTeamPiece)) banks.push_back(s.tileBase >> 12);
  }
  std::sort(banks.begin(), banks.end());
  EXPECT_EQ(banks, (std::vector<int>{3, 4}));
  EndProcsOfScript(kArenaStandingsScript);
}

// Each rank's points stand on its team's line, the name's, at its band's
// top: a line above it they read as the rank above's, and the own team's
// would stand outside its highlight.
TEST_F(ArenaStandingsScreenTest, EachRanksPointsStandOnItsTeamsLineInItsBand) {
  constexpr int kRowLayer = 5;
  constexpr int kFontBank = 14;
  constexpr int kGlyphTop = 3;  // a text line's letters and digits from its row 3
  for (int teams = 2; teams <= 4; ++teams) {
    SCOPED_TRACE(teams);
    ProcSystemInit();
    parent = ProcSpawn(kArenaEffectsTestParent, ProcTree(3));
    gLinkArena.teamCount = static_cast<uint8_t>(teams);
    gLinkState->activeMask = static_cast<uint8_t>((1 << teams) - 1);
    for (int team = 0; team < 4; ++team) gLinkArena.teamScore[team] = 9999 - 1000 * team;
    StartArenaStandings(parent);
    for (int frame = 0; frame < 400 && !IsArenaStandingsTakingInput(); ++frame) RunFrame();
    ASSERT_TRUE(IsArenaStandingsTakingInput());
    for (int frame = 0; frame < 80; ++frame) RunFrame();
    // The font's sprites: a rank's points in one piece, a name in three.
    std::vector<int> points;
    std::vector<int> names;
    for (const QueuedSprite& s : QueuedInLayer(kRowLayer)) {
      if ((s.tileBase >> 12) != kFontBank) continue;
      (s.list[0] == 1 ? points : names).push_back(s.y);
    }
    std::sort(points.begin(), points.end());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(points.size(), static_cast<size_t>(teams));
    EXPECT_EQ(points, names) << "each rank's points on its name's line";
    for (int rank = 0; rank < teams; ++rank) {
      const int band = 8 * kArenaStandingsBandRows[teams - kArenaMinTeams][rank];
      EXPECT_GE(points[rank] + kGlyphTop, band - 2) << "rank " << rank << ": its digits at its band's top";
      EXPECT_LT(points[rank] + kGlyphTop, band + 8) << "rank " << rank;
    }
    EndProcsOfScript(kArenaStandingsScript);
  }
}

// The second sheet starts 64 tiles after the first, so team 3's badge (the
// first sheet's tile 64) is the second sheet's first tiles: the rows' frame
// piece must read tiles of its own, or one shows the other's picture.
TEST_F(ArenaStandingsScreenTest, TeamThreesBadgeAndTheRowFrameReadTilesOfTheirOwn) {
  constexpr int kRowLayer = 5;
  constexpr int kBadgeInk = 1;
  constexpr int kOtherInk = 2;
  constexpr int kSheetRowTiles = 32;  // sprite tiles lie 32 to a row
  constexpr int kTileA = (kArenaStandingsGraphicsVramA - kObjVramBase) / kObjTileBytes;
  constexpr int kTileB = (kArenaStandingsGraphicsVramB - kObjVramBase) / kObjTileBytes;
  gLinkArena.teamCount = 4;
  gLinkState->activeMask = 0xF;
  for (int team = 0; team < 4; ++team) gLinkArena.teamScore[team] = 10 * (team + 1);
  StartArenaStandings(parent);
  RunFrame();
  // Both sheets inked after the set-up: team 3's badge (the second sheet's
  // first 2 x 2 tiles) in one ink, every other tile of both in another.
  uint8_t* vram = ConsoleAddress<uint8_t>(kArenaStandingsGraphicsVramA);
  std::memset(vram, kOtherInk * 0x11, 2u * 64 * kObjTileBytes);
  for (int row = 0; row < 2; ++row) {
    for (int column = 0; column < 2; ++column) {
      const int tile = kTileB - kTileA + row * kSheetRowTiles + column;
      std::memset(vram + tile * kObjTileBytes, kBadgeInk * 0x11, kObjTileBytes);
    }
  }
  for (int frame = 0; frame < 400 && !IsArenaStandingsTakingInput(); ++frame) RunFrame();
  ASSERT_TRUE(IsArenaStandingsTakingInput());
  for (int frame = 0; frame < 80; ++frame) RunFrame();  // the last row slides in
  // The inks of every tile a sprite's pieces read (tiles by rows of 32).
  auto inks = [&](const QueuedSprite& s) {
    const std::vector<SpritePieceBox> boxes = QueuedPieceBoxes(s);
    std::vector<int> found;
    for (int n = 0; n < s.list[0]; ++n) {
      const int first = (s.tileBase & 0x3FF) + s.list[3 + 3 * n];
      const int columns = (boxes[static_cast<size_t>(n)].x1 - boxes[static_cast<size_t>(n)].x0) / 8;
      const int rows = (boxes[static_cast<size_t>(n)].y1 - boxes[static_cast<size_t>(n)].y0) / 8;
      for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
          const int tile = first + row * kSheetRowTiles + column;
          const uint8_t* bytes = ConsoleAddress<const uint8_t>(kObjVramBase) + tile * kObjTileBytes;
          for (int i = 0; i < static_cast<int>(kObjTileBytes); ++i) found.push_back(bytes[i] & 0xF);
        }
      }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
  };
  int badges = 0;
  int frames = 0;
  for (const QueuedSprite& s : QueuedInLayer(kRowLayer)) {
    if ((s.tileBase >> 12) != 7) continue;  // the standings' own sheets
    if ((s.tileBase & 0x3FF) == kTileA + 64) {
      ++badges;
      EXPECT_EQ(inks(s), std::vector<int>{kBadgeInk}) << "team 3's badge shows its own picture";
    } else if (s.x == 96) {
      ++frames;
      EXPECT_EQ(inks(s), std::vector<int>{kOtherInk}) << "a row's frame piece shows no part of the badge";
    }
  }
  EXPECT_EQ(badges, 1);
  EXPECT_EQ(frames, 4);
  EndProcsOfScript(kArenaStandingsScript);
}

// At rest each row's team-coloured piece and badge stand clear of every
// team's name piece (72 pixels, the name centred in it), so that no name,
// however long, runs under them.
TEST_F(ArenaStandingsScreenTest, EachRowsEmblemStandsClearOfTheNames) {
  constexpr int kRowLayer = 5;
  constexpr int kFontBank = 14;
  constexpr int kSheetBank = 7;
  constexpr int kTileA = (kArenaStandingsGraphicsVramA - kObjVramBase) / kObjTileBytes;
  gLinkArena.teamCount = 4;
  gLinkState->activeMask = 0xF;
  for (int team = 0; team < 4; ++team) gLinkArena.teamScore[team] = 10 * (team + 1);
  StartArenaStandings(parent);
  for (int frame = 0; frame < 400 && !IsArenaStandingsTakingInput(); ++frame) RunFrame();
  ASSERT_TRUE(IsArenaStandingsTakingInput());
  for (int frame = 0; frame < 80; ++frame) RunFrame();  // the last row slides in
  std::vector<SpritePieceBox> names, emblems;
  for (const QueuedSprite& s : QueuedInLayer(kRowLayer)) {
    const int bank = s.tileBase >> 12;
    const int tile = (s.tileBase & 0x3FF) - kTileA;
    std::vector<SpritePieceBox> boxes = QueuedPieceBoxes(s);
    if (bank == kFontBank && s.list[0] == 3) names.insert(names.end(), boxes.begin(), boxes.end());
    const bool badge = bank == kSheetBank &&
                       std::count(std::begin(kArenaTeamBadgeTiles), std::end(kArenaTeamBadgeTiles), tile);
    if (badge || s.list == ArenaShapeList(kArenaShapeStandingsTeamPiece)) {
      emblems.insert(emblems.end(), boxes.begin(), boxes.end());
    }
  }
  ASSERT_EQ(names.size(), 3u * 4) << "three pieces a name";
  ASSERT_EQ(emblems.size(), 8u) << "a piece and a badge a row";
  for (const SpritePieceBox& emblem : emblems) {
    EXPECT_LE(emblem.x1, 240) << "on the screen";
    for (const SpritePieceBox& name : names) {
      EXPECT_FALSE(emblem.Meets(name)) << "an emblem at (" << emblem.x0 << "," << emblem.y0
                                       << ") over a name's piece at (" << name.x0 << "," << name.y0 << ")";
    }
  }
  EndProcsOfScript(kArenaStandingsScript);
}

TEST_F(ArenaStandingsScreenTest, PanelsStandInTheirSlotsAndAnEmptyTeamTurnsGrey) {
  std::vector<uint8_t> grey;
  for (int i = 0; i < 16; ++i) grey.insert(grey.end(), {0x10, 0x42});
  rom.PutBytes(kArenaPanelGreyPalette, grey);
  rom.Install();
  // Teams 0 and 3 stand on slots 0 and 3 whatever the own team 0's order.
  gLinkState->activeMask = 0x9;
  gLinkArena.teamUnits[0] = 2;
  gLinkArena.teamUnits[3] = 0;
  gPaletteBuffer[2 * 16 + 1] = 0x7FFF;
  StartArenaScorePanels();
  const uint16_t* bg1 = BgMapBuffer(1);
  EXPECT_EQ(bg1[16 * kMapBufferWidth + 1], 0x2140) << "slot 0 at (1, 16), palette 2";
  EXPECT_EQ(bg1[19 * kMapBufferWidth + 6], 0x2157);
  EXPECT_EQ(bg1[1 * kMapBufferWidth + 1], 0x5140) << "slot 3 at (1, 1), palette 5";
  EXPECT_EQ(bg1[16 * kMapBufferWidth + 23], 0) << "no team on slot 1";
  EXPECT_EQ(gPaletteBuffer[5 * 16 + 1], 0x4210) << "team 3 has no unit left";
  EXPECT_NE(gPaletteBuffer[2 * 16 + 1], 0x4210);
  EndArenaScorePanels();
  EXPECT_FALSE(AreArenaScorePanelsOn());
  EXPECT_EQ(BgMapBuffer(1)[16 * kMapBufferWidth + 1], 0);
}

}  // namespace

namespace {

// Team names at their limits, each in its 72-pixel name piece: as wide as
// the piece it reads whole; as wide as the stored name's 15 bytes allow,
// wider than the piece, it reads from its first letter at the piece's start
// and ends on a whole letter within it; a short one stands centred. Read
// from the name pieces' tiles.
class ArenaStandingsNamesTest : public ArenaStandingsScreenTest {
 protected:
  void SetUp() override {
    readable_ = true;
    ArenaStandingsScreenTest::SetUp();
  }
};

TEST_F(ArenaStandingsNamesTest, ANameReadsWholeOrFromItsFirstLetterInItsPiece) {
  constexpr int kRowLayer = 5;
  constexpr int kFontBank = 14;
  constexpr int kNamePixels = 72;
  struct Case {
    std::string name;
    int firstInk;  // in the piece; every name here starts with a letter inked in its first column
  };
  const Case cases[] = {
      {ReadableWidened("Elm", kNamePixels), 0},
      {std::string(15, 'W'), 0},
      {"Elm", (kNamePixels - ReadableTextWidth("Elm")) / 2},
  };
  const uint8_t* tiles = ConsoleAddress<const uint8_t>(kObjVramBase);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    parent = ProcSpawn(kArenaEffectsTestParent, ProcTree(3));
    gLinkArena.teamCount = 4;
    gLinkState->activeMask = 0xF;
    for (int team = 0; team < 4; ++team) {
      gLinkArena.teamScore[team] = 9999 - 1000 * team;
      std::memset(gLinkArena.teamNames[team], 0, sizeof gLinkArena.teamNames[team]);
      std::memcpy(gLinkArena.teamNames[team], c.name.data(), c.name.size());
    }
    StartArenaStandings(parent);
    for (int frame = 0; frame < 400 && !IsArenaStandingsTakingInput(); ++frame) RunFrame();
    ASSERT_TRUE(IsArenaStandingsTakingInput());
    // Each name piece: 72 x 16 from its first tile, sprite tiles in rows of
    // 32; read as a map of 9 x 2 tiles.
    std::vector<std::string> read;
    std::vector<int> firstInks;
    for (const QueuedSprite& q : QueuedInLayer(kRowLayer)) {
      if ((q.tileBase >> 12) != kFontBank || q.list[0] != 3) continue;
      uint16_t map[2 * 32] = {};
      for (int column = 0; column < kNamePixels / 8; ++column) {
        map[column] = static_cast<uint16_t>((q.tileBase & 0x3FF) + column);
        map[32 + column] = static_cast<uint16_t>((q.tileBase & 0x3FF) + 32 + column);
      }
      const std::vector<ReadTextLine> lines = ReadMapText(map, 2, tiles, 0x8000);
      read.push_back(lines.empty() ? "" : lines[0].text);
      int first = -1;
      for (int x = 0; x < kNamePixels && first < 0; ++x)
        for (int r = 0; r < 2 && first < 0; ++r)
          for (int y = 0; y < 8; ++y)
            if ((tiles[32 * map[32 * r + x / 8] + 4 * y + x % 8 / 2] >> (x % 2 * 4) & 15) != 0) first = x;
      firstInks.push_back(first);
    }
    EXPECT_EQ(read, std::vector<std::string>(4, ReadableTextWithin(c.name, kNamePixels)));
    EXPECT_EQ(firstInks, std::vector<int>(4, c.firstInk));
    EndProcsOfScript(kArenaStandingsScript);
  }
}

}  // namespace

namespace {

// The road's score panels read as what they show: each is headed "Points"
// over its team's points at their most, both whole, in the panel's corner.
class ArenaScorePanelsReadingTest : public ArenaStandingsScreenTest {
 protected:
  void SetUp() override {
    readable_ = true;
    ArenaStandingsScreenTest::SetUp();
    PutLinkArenaScorePanels(rom);
    rom.Install();
  }
};

TEST_F(ArenaScorePanelsReadingTest, EachPanelIsHeadedPointsOverItsTeamsPoints) {
  gLinkArena.teamCount = 4;
  gLinkState->activeMask = 0xF;
  const uint32_t points[4] = {9999, 1000, 88, 0};
  for (int team = 0; team < 4; ++team) gLinkArena.teamScore[team] = points[team];
  // The map's text colours, as the map screen loads them, in the default
  // font's bank.
  const std::array<uint16_t, 16> text = ReadableTextColors();
  std::copy(text.begin(), text.end(), gPaletteBuffer + 16 * (CurrentFont()->tileBase >> 12));
  ConfigureBackgrounds(nullptr);
  StartArenaScorePanels();
  RunFrame();
  ShowOnlyLayers(1 << 8 | 1 << 9);
  FlushDisplayRegisters();
  RequestPaletteUpload();
  UploadBgMapsAndPalette();
  const std::vector<uint32_t> picture = RenderShownPicture();
  const std::vector<PictureTextLine> lines = ReadPictureText(picture.data(), 240, 160);
  std::string read;
  for (const PictureTextLine& line : lines) read += "y " + std::to_string(line.y) + ": " + line.text + "\n";
  // Slots 0-3 hold teams 0, 2, 1, 3 at (1, 16), (23, 16), (23, 1), (1, 1):
  // each panel's word in its top edge, its points on the line below, the
  // left panel's first on each line.
  const std::vector<std::string> expected = {"Points  Points", "0  1000", "Points  Points", "9999  88"};
  ASSERT_EQ(lines.size(), expected.size()) << read;
  for (size_t n = 0; n < lines.size(); ++n)
    EXPECT_EQ(OneSpaced(lines[n].text), OneSpaced(expected[n])) << read;
  EndArenaScorePanels();
}

}  // namespace
