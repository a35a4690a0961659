// The arena's standings rows: where each row's pieces stand against one
// another while the row slides in and once it rests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/arena_effects_tables.h"
#include "engine/text/font.h"
#include "link/arena_effects.h"
#include "link/arena_shapes.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "port/core/memory_map.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr ProcCommand kStandingsTestParent[] = {ProcCmdHalt(), ProcCmdEnd()};

class ArenaStandingsRowsTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    InitDefaultFont();
    std::vector<uint8_t> band = {31, 2};
    for (int i = 0; i < 32 * 3; ++i) band.insert(band.end(), {1, 0});
    rom_.PutBytes(kArenaStandingsOwnBand, band);
    ExtendRomPastTables(rom_);
    rom_.Install();
    gLinkState->ownId = 0;
  }
  RomBuilder rom_;
};

// Each team's badge stands 12 pixels into its team-coloured emblem and 8
// below its top, with two, three and four teams, every frame of the rows'
// slide and at rest: the emblem's picture frames the badge there.
TEST_F(ArenaStandingsRowsTest, EachBadgeStandsTwelvePixelsIntoItsEmblem) {
  constexpr int kRowLayer = 5;
  constexpr int kBadgeBank = 7;
  constexpr int kBadgeSheetTile = (kArenaStandingsGraphicsVramA - kObjVramBase) / kObjTileBytes;
  constexpr int kBadgeInEmblemX = 12;
  constexpr int kBadgeInEmblemY = 8;
  for (int teams = 2; teams <= 4; ++teams) {
    SCOPED_TRACE(std::to_string(teams) + " teams");
    ProcSystemInit();
    Proc* parent = ProcSpawn(kStandingsTestParent, ProcTree(3));
    gLinkArena.teamCount = static_cast<uint8_t>(teams);
    gLinkState->activeMask = static_cast<uint8_t>((1 << teams) - 1);
    for (int team = 0; team < 4; ++team)
      gLinkArena.teamScore[team] = static_cast<uint32_t>(9999 - 1000 * team);
    StartArenaStandings(parent);
    int pairs = 0;
    for (int frame = 0; frame < 480; ++frame) {
      RunFrame();
      const std::vector<QueuedSprite> queued = QueuedInLayer(kRowLayer);
      for (const QueuedSprite& emblem : queued) {
        if (emblem.list != ArenaShapeList(kArenaShapeStandingsTeamPiece)) continue;
        const int team = (emblem.tileBase >> 12) - kArenaTeamColorBank;
        ASSERT_GE(team, 0);
        ASSERT_LT(team, teams);
        const int badgeTile = kBadgeSheetTile + kArenaTeamBadgeTiles[team];
        int badges = 0;
        for (const QueuedSprite& badge : queued) {
          if ((badge.tileBase >> 12) != kBadgeBank || (badge.tileBase & 0x3FF) != badgeTile) continue;
          ++badges;
          EXPECT_EQ((badge.x - emblem.x) & 0x1FF, kBadgeInEmblemX) << "frame " << frame << ", team " << team;
          EXPECT_EQ((badge.y - emblem.y) & 0xFF, kBadgeInEmblemY) << "frame " << frame << ", team " << team;
        }
        EXPECT_EQ(badges, 1) << "frame " << frame << ", team " << team;
        ++pairs;
      }
      if (::testing::Test::HasFailure()) break;
    }
    EXPECT_GT(pairs, 0) << "the rows are drawn";
    EndProcsOfScript(kArenaStandingsScript);
  }
}

}  // namespace
