// "Gmap Base Menu" with the picker answered by the test: leaving the picker ends it,
// item management shows the picker once, a shop opens for the picked unit
// with the lord's node's list and loops back to the picker, and a suspended
// song fades back in after a shop.
#include "flow/world_map_base_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "flow/world_map.h"
#include "rules/unit_table.h"
#include "screens/prep_items.h"
#include "screens/shops.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/song_writer.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

constexpr int kBaseMenuSong = 20;
constexpr int kBaseMenuSongPlayer = 0;

// A screen the base menu opened, with what it was opened for.
struct BaseMenuScreen {
  std::string name;
  std::vector<int> arguments;
  bool operator==(const BaseMenuScreen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const BaseMenuScreen& screen) {
  out << screen.name;
  for (int value : screen.arguments) out << " " << value;
  return out;
}

// A parent that stays idle while its blocking child runs.
void BaseMenuIdleStep(Proc*) {}
constexpr ProcCommand kBaseMenuParentScript[] = {ProcCmdSetRoutine(BaseMenuIdleStep), ProcCmdEnd()};

class GmapBaseMenuTest : public InterfaceTest {
 protected:
  void SetUp() override {
    InterfaceTest::SetUp();
    CharacterSheet lord{};
    lord.number = 7;
    rom.PutCharacter(7, lord);
    ClassSheet lordClass{};
    lordClass.number = 1;
    rom.PutClass(1, lordClass);
    SongWriter songs(rom.Builder());
    songs.SetAllPlayers();
    const TrackWriter track = TrackWriter().Command(song::kEnd);
    songs.SetSong(kBaseMenuSong, songs.AddSong({&track, 1}, 0), kBaseMenuSongPlayer);
    PutTestFont(rom.Builder());  // the picker may draw before the test closes it
    ExtendRomPastTables(rom.Builder());
    rom.Install();
    SoundInit();
    WipeAllUnitRecords();
    UnitBySlot(3)->character = CharacterSheetOf(7);
    UnitBySlot(3)->unitClass = ClassSheetOf(1);
    std::memset(&GetWorldMapState(), 0, sizeof(WorldMapState));
    GameOptions() = 0;
    parent = ProcSpawn(kBaseMenuParentScript, 3);
  }

  // One frame; the picker that opened is logged and closed with the test's
  // answer (0 when none is given); a shop that opened is logged (its
  // customer's character, its first kind and its stock count) and closed.
  void BaseMenuFrame() {
    RunFrame();
    while (Proc* picker = ProcFindByScript(kPrepItemsScript)) {
      screens.push_back({"StartPrepItems", {GetGmapBaseMenuChoice(), picker->parent != nullptr}});
      ProcTerminate(picker);
      SetGmapBaseMenuCharacter(picked);
    }
    static const char* const kShopNames[] = {"OpenArmoryShopBlocking", "OpenVendorShopBlocking",
                                             "OpenSecretShopBlocking"};
    while (Proc* shop = ProcFindByScript(kShopScript)) {
      const ShopProc* state = ProcUserArea<ShopProc>(shop);
      screens.push_back({kShopNames[state->shopType],
                         {state->unit != nullptr ? UnitCharacterNumber(state->unit) : 0,
                          state->stock[0] & 0xFF, state->stockCount}});
      ProcTerminate(shop);
    }
  }
  // Frames until the base menu ends, at most 40; true when it ended.
  bool RunUntilEnded() {
    for (int frame = 0; frame < 40 && IsGmapBaseMenuActive(); ++frame) BaseMenuFrame();
    return !IsGmapBaseMenuActive();
  }
  // The picker answers `picks` in turn, then 0.
  void Pick(std::vector<int> picks) {
    for (int frame = 0; frame < 60 && IsGmapBaseMenuActive(); ++frame) {
      const size_t asked = static_cast<size_t>(CountOf("StartPrepItems"));
      picked = asked < picks.size() ? picks[asked] : 0;
      BaseMenuFrame();
    }
  }
  int CountOf(const std::string& screen) const {
    return static_cast<int>(std::count_if(screens.begin(), screens.end(),
                                          [&](const BaseMenuScreen& s) { return s.name == screen; }));
  }

  RulesRom rom;
  std::vector<BaseMenuScreen> screens;  // the screens opened, in order
  int picked = 0;                       // the picker's answer
  Proc* parent = nullptr;
};

TEST_F(GmapBaseMenuTest, LeavingThePickerEndsItAndReleasesTheParent) {
  for (const int kind : {kGmapBaseArmory, kGmapBaseItems}) {
    SCOPED_TRACE(kind);
    screens.clear();
    Proc* base = StartGmapBaseMenu(kind, parent);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->tag, 8);
    EXPECT_EQ(parent->holdCount, 1);
    EXPECT_EQ(GetGmapBaseMenuChoice(), kind);
    EXPECT_EQ(GetGmapBaseMenuCharacter(), -1) << "nothing picked yet";
    Pick({});
    EXPECT_TRUE(RunUntilEnded());
    EXPECT_EQ(screens, (std::vector<BaseMenuScreen>{{"StartPrepItems", {kind, 1}}}));
    EXPECT_EQ(parent->holdCount, 0);
  }
  EXPECT_EQ(GetGmapBaseMenuChoice(), 0) << "none runs";
  EXPECT_EQ(GetGmapBaseMenuCharacter(), 0);
  SetGmapBaseMenuCharacter(5);  // nothing to store it in
}

TEST_F(GmapBaseMenuTest, ItemManagementShowsThePickerOnce) {
  StartGmapBaseMenu(kGmapBaseItems, nullptr);
  Pick({7, 7});
  EXPECT_TRUE(RunUntilEnded());
  EXPECT_EQ(screens, (std::vector<BaseMenuScreen>{{"StartPrepItems", {kGmapBaseItems, 1}}}));
}

TEST_F(GmapBaseMenuTest, AShopLoopsBackToThePickerUntilThePlayerLeaves) {
  struct Case {
    int kind;
    const char* shop;
    int firstItem;  // of node 23's list
    int length;
  };
  const Case cases[] = {
      {kGmapBaseArmory, "OpenArmoryShopBlocking", 4, 14},
      {kGmapBaseVendor, "OpenVendorShopBlocking", 57, 13},
      {kGmapBaseSecretShop, "OpenSecretShopBlocking", 12, 20},
  };
  GetWorldMapState().units[0].node = 23;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shop);
    screens.clear();
    StartGmapBaseMenu(c.kind, parent);
    Pick({7, 7});
    EXPECT_TRUE(RunUntilEnded());
    const BaseMenuScreen picker{"StartPrepItems", {c.kind, 1}};
    const BaseMenuScreen shop{c.shop, {7, c.firstItem, c.length}};
    EXPECT_EQ(screens, (std::vector<BaseMenuScreen>{picker, shop, picker, shop, picker}));
    EXPECT_EQ(parent->holdCount, 0);
  }
}

TEST_F(GmapBaseMenuTest, ASuspendedSongFadesBackInAfterAShop) {
  GetWorldMapState().units[0].node = 2;
  for (const bool suspended : {false, true}) {
    SCOPED_TRACE(suspended);
    screens.clear();
    EndMusicNow();
    if (suspended) PlaySongNow(kBaseMenuSong, nullptr);
    ASSERT_EQ(IsMusicSuspended(), suspended);
    MusicPlayer* player = GetMusicPlayer(kBaseMenuSongPlayer);
    StartGmapBaseMenu(kGmapBaseArmory, nullptr);
    picked = 7;
    BaseMenuFrame();
    ASSERT_EQ(CountOf("StartPrepItems"), 1);
    EndMusicNow();  // the shop's own song
    player->song = 0;
    picked = 0;
    EXPECT_TRUE(RunUntilEnded());
    EXPECT_EQ(CountOf("OpenArmoryShopBlocking"), 1);
    EXPECT_EQ(player->song != 0, suspended) << "the remembered song started again";
    EXPECT_EQ(GetPlayingSongId(), suspended ? kBaseMenuSong : 0);
  }
}

}  // namespace
