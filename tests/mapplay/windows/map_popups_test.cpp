// Map popups (measuring, placement, durations, songs, gold and items), the
// event banner's fade and the notice windows.
#include "mapplay/windows/map_popups.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "mapplay/windows/item_gain_popup.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/rules_fixture.h"
#include "tests/harness/ui/interface_test_support.h"

namespace {

// Runs the map popups, the event banner and the notice windows one frame at a time on small
// made-up game data, then checks proc fields, background map buffers, sprite lists and sound
// state. The fixture builds the data and a waiting parent proc; a test starts a window and calls
// Frame, which feeds keys and runs one proc tree. Procs, buffers, gold and the Popup variables are
// global, so loops over cases call ProcSystemInit before starting the next window. Expected widths
// rest on the test font's 8 pixels per glyph.
constexpr int kMapPopupsSword = 3;  // name "Sword", icon 7
constexpr int kSwordIcon = 7;
constexpr int kApple = 4;  // name "Apple": takes "an"
constexpr int kGoldKind = 154;
constexpr int kMessageAbc = 300;
constexpr int kCharacterNumber = 5;  // name "Nell"
constexpr int kPlayerId = 1;
constexpr int kMapPopupsEnemyId = 0x81;

// The script halts at once, so the parent does nothing by itself; its holdCount changes through
// the windows started under it, 1 while one is up and 0 once it has gone.
const ProcCommand kMapPopupsHoldingParentScript[] = {
    ProcCmdName("PARENT"),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// A popup command has one integer value whatever its kind, so a string travels as its address. The
// characters are not part of the command and have to outlive the popup, which is why the tests
// pass static strings.
uint64_t StringValue(const char* text) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(text)); }

// Fixture whose game data uses different numbers for each text, item and song, so that a wrong
// lookup shows up as a wrong width, icon or song.
class MapPopupTest : public RulesTest {
 protected:
  // The order matters: texts, items, songs and graphics go into the builder first, Install then
  // makes them readable, and sound and font are initialised after that. The parent is spawned
  // last, into tree 3, because ProcSystemInit at the top starts the proc system afresh.
  void SetUp() override {
    RulesTest::SetUp();
    ProcSystemInit();
    ResetSpriteLists();
    PutTestFont(rom_.Builder());
    // The 40 is the sword's full uses. An item word holds the item's number in the low byte and
    // its uses in the high byte, so a full sword is 3 | 40 << 8.
    ItemSheet sword = Item(kMapPopupsSword, kItemWeapon, 0, 40, 10);
    sword.nameTextId = 301;
    sword.iconId = kSwordIcon;
    rom_.PutItem(kMapPopupsSword, sword);
    ItemSheet apple = Item(kApple, 0, 9, 3, 10);
    apple.nameTextId = 302;
    rom_.PutItem(kApple, apple);
    // One use and a value of 250: the gold test expects exactly these 250 to be added when the
    // item is received.
    ItemSheet gold = Item(kGoldKind, 0, 9, 1, 250);
    gold.nameTextId = 303;
    rom_.PutItem(kGoldKind, gold);
    CharacterSheet character = Character(kCharacterNumber, 1);
    character.nameTextId = 304;
    rom_.PutCharacter(kCharacterNumber, character);
    rom_.SetText(kMessageAbc, "ABC");
    rom_.SetText(301, "Sword");
    rom_.SetText(302, "Apple");
    rom_.SetText(303, "Gold");
    rom_.SetText(304, "Nell");
    rom_.SetText(23, "Dropped");
    rom_.SetText(72, "away");
    rom_.SetText(25, "Sent");
    rom_.SetText(26, "off");
    // Both songs need a header, since SongStarted compares header addresses: 92 is the one the
    // gold popup should play, 90 the one it should not.
    AddSilentSongs(rom_.Builder(), {90, 92});
    rom_.SetText(1416, "Stock");
    // The two sheets and the palette are each filled with a byte of their own, so the panel test
    // can tell by one byte which data arrived at which place.
    PutCompressed(rom_.Builder(), 0x08ADF408, std::vector<uint8_t>(32, 0x11));
    PutCompressed(rom_.Builder(), 0x08ADF5A0, std::vector<uint8_t>(32, 0x22));
    rom_.Builder().PutBytes(0x08ADF760, std::vector<uint8_t>(32, 0x33));
    rom_.Install();
    SoundInit();
    InitKeyState(gKeyState);
    InitDefaultFont();
    GameOptions() = 0;
    gPlayState.chapter = 1;
    player_ = PlainUnit(kPlayerId);
    player_->id = kPlayerId;
    enemy_ = PlainUnit(kMapPopupsEnemyId);
    enemy_->id = kMapPopupsEnemyId;
    parent_ = ProcSpawn(kMapPopupsHoldingParentScript, 3);
  }

  // Clearing the sprite lists before the tree runs means that QueuedInLayer shows what this one
  // frame drew. Tree 3 is the one run here, so a window has to live in it to advance.
  static void Frame(uint16_t held = 0) {
    FeedKeyState(gKeyState, held);
    ResetSpriteLists();
    ProcRunTree(gProcTreeRoots[3]);
  }
  // Frames until no proc of the script is left, at most `limit`; limit + 1
  // when one still runs then.
  static int FramesUntilGone(const ProcCommand* script, int limit) {
    // The frame runs before the check, so the smallest result is 1 even when the proc was already
    // gone. No key is held in these frames.
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (!ProcFindByScript(script)) return n;
    }
    return limit + 1;
  }
  // The pointer leads into the running proc's own area, so fetch it again after the popup may have
  // ended; null means that no popup is running.
  static MapPopupProc* Popup() {
    Proc* proc = ProcFindByScript(kMapPopupScript);
    return proc ? ProcUserArea<MapPopupProc>(proc) : nullptr;
  }
  // Looks through all music players, because the caller need not know which player a song is
  // assigned to. It tells that a player holds the song, not that it is still sounding.
  static bool SongStarted(int id) {
    bool started = false;
    for (int i = 0; i < kMusicPlayerCount; ++i) {
      MusicPlayer* player = GetMusicPlayer(i);
      if (player->song == SongHeaderAddress(id)) started = true;
    }
    return started;
  }

  MapUnit* player_ = nullptr;
  MapUnit* enemy_ = nullptr;
  Proc* parent_ = nullptr;
};

// Calls the measuring function directly on a hand-made MapPopupProc, so no proc, window or frame
// is involved. Besides returning the width it has to store the same number in textWidth.
TEST_F(MapPopupTest, EachKindMeasuresItsPart) {
  struct Case {
    const char* name;
    std::vector<PopupCommand> commands;
    int popupItem;
    int width;
    int icon;
    int iconX;
    int song;
  };
  static const char kTwo[] = "xy";
  // Worked widths: "ABC" is 3 x 8 = 24, "An Apple" 8 x 8 = 64 and "a Sword" 7 x 8 = 56. An icon
  // adds 16 and remembers where it starts: gap 4, icon, gap 2 gives 22 with iconX 4, and a message
  // of 24 before the icon gives 40 with iconX 24.
  const Case cases[] = {
      {"gaps add their pixels", {{1, 5}, {1, 3}}, 0, 8, -1, 0, 0},
      {"a message", {{6, kMessageAbc}}, 0, 24, -1, 0, 0},
      {"a string", {{7, StringValue(kTwo)}}, 0, 16, -1, 0, 0},
      {"the item's name", {{2, 0}}, kMapPopupsSword, 40, -1, 0, 0},
      {"the name with a capital article", {{3, 0}}, kApple, 64, -1, 0, 0},
      {"the name with a small article", {{4, 0}}, kMapPopupsSword, 56, -1, 0, 0},
      {"the unit's name", {{5, 0}}, 0, 32, -1, 0, 0},
      {"an item icon after a gap", {{1, 4}, {9, 0}, {1, 2}}, kMapPopupsSword, 22, kSwordIcon, 4, 0},
      {"a weapon-type icon", {{6, kMessageAbc}, {10, 0}}, 5, 40, 117, 24, 0},
      {"four digits", {{11, 0}}, 0, 32, -1, 0, 0},
      {"colours add nothing", {{8, 2}, {6, kMessageAbc}, {8, 0}}, 0, 24, -1, 0, 0},
      {"a song adds nothing", {{12, 92}, {1, 1}}, 0, 1, -1, 0, 92},
      {"kinds above 12 and below 0 are skipped", {{13, 50}, {99, 7}, {-1, 3}, {1, 2}}, 0, 2, -1, 0, 0},
  };
  PopupUnit = UnitBySlot(kPlayerId);
  // The unit-name command finds its text through the unit's character sheet, here text 304,
  // "Nell", 4 x 8 = 32 pixels.
  PopupUnit->character = CharacterSheetOf(kCharacterNumber);
  PopupNumber = 1234;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<PopupCommand> definition = c.commands;
    // Kind 0 ends a definition; without it the measuring would run past the vector. The vector
    // also has to stay alive while popup.definition points into it.
    definition.push_back({0, 0});
    PopupItem = c.popupItem;
    MapPopupProc popup{};
    popup.definition = definition.data();
    // -1 stands for no icon, and the cases without an icon command expect it to be left untouched.
    popup.icon = -1;
    popup.iconPalette = 20;
    EXPECT_EQ(MeasureMapPopup(&popup), c.width);
    EXPECT_EQ(popup.textWidth, c.width);
    EXPECT_EQ(popup.icon, c.icon);
    EXPECT_EQ(popup.iconX, c.iconX);
    EXPECT_EQ(popup.song, c.song);
  }
}

// The text width is rounded up to whole tiles and the frame adds one tile on either side, then the
// window is centred on 30 columns. For 17 pixels that is 3 + 2 = 5 tiles, and (30 - 5) / 2 rounds
// down to column 12.
TEST_F(MapPopupTest, TheWindowTakesATileMoreOnlyPastAMultipleOfEight) {
  struct Case {
    const char* name;
    int gap;  // after a 16-pixel string
    int windowX;
    int windowWidth;
  };
  const Case cases[] = {
      {"16 pixels: 2 tiles", 0, 13, 4},
      {"17 pixels: 3 tiles", 1, 12, 5},
      {"24 pixels: 3 tiles", 8, 12, 5},
      {"25 pixels: 4 tiles", 9, 12, 6},
  };
  static const char kTwo[] = "xy";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    // The popup keeps a pointer to its definition, so this array has to outlive the frames run
    // below.
    const PopupCommand definition[] = {{7, StringValue(kTwo)}, {1, static_cast<uint64_t>(c.gap)}, {0, 0}};
    StartMapPopup(definition, 50, 0, nullptr);
    // Twelve frames are enough for the window to be placed, and with a duration of 50 it is still
    // up when its fields are read.
    for (int i = 0; i < 12; ++i) Frame();
    const MapPopupProc* popup = Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->windowX, c.windowX);
    EXPECT_EQ(popup->windowY, 8);
    EXPECT_EQ(popup->windowWidth, c.windowWidth);
    EXPECT_EQ(popup->windowHeight, 3);
  }
}

// Opening and closing take frames of their own, so the durations are compared with one another: 30
// must end 29 frames after 1, whatever that fixed part is.
TEST_F(MapPopupTest, TheDurationCountsFramesWaitsForAKeyOrForEver) {
  const PopupCommand definition[] = {{6, kMessageAbc}, {0, 0}};
  std::vector<int> ends;
  for (int duration : {1, 2, 30}) {
    SCOPED_TRACE(duration);
    ProcSystemInit();
    StartMapPopup(definition, duration, 0, nullptr);
    ends.push_back(FramesUntilGone(kMapPopupScript, 200));
  }
  EXPECT_LE(ends[0], 20);
  EXPECT_EQ(ends[1] - ends[0], 1);
  EXPECT_EQ(ends[2] - ends[0], 29);

  ProcSystemInit();
  StartMapPopup(definition, 0, 0, nullptr);
  EXPECT_EQ(FramesUntilGone(kMapPopupScript, 400), 401) << "0 is shown until ended from outside";
  // Nothing inside a popup of duration 0 ends it, so the test has to terminate it itself.
  ProcTerminate(ProcFindByScript(kMapPopupScript));

  ProcSystemInit();
  StartMapPopup(definition, -1, 0, nullptr);
  EXPECT_EQ(FramesUntilGone(kMapPopupScript, 400), 401) << "a negative duration waits for a key";
  // The key frame is followed by frames without keys, and the popup is gone on the second of them.
  // The 400 frames before had no key held, so Right counts as newly pressed.
  Frame(kKeyRight);
  EXPECT_EQ(FramesUntilGone(kMapPopupScript, 5), 2) << "any newly pressed key ends it";
}

TEST_F(MapPopupTest, TheParentWaitsAndTheWindowIsClearedAtTheEnd) {
  StartWeaponBrokePopup(kMapPopupsSword | 10 << 8, parent_);
  EXPECT_EQ(parent_->holdCount, 1);
  for (int i = 0; i < 12; ++i) Frame();
  const MapPopupProc* popup = Popup();
  ASSERT_NE(popup, nullptr);
  // Map buffers are 32 entries wide although the screen shows 30, so a position is row x 32 +
  // column. This one is the frame's top-left corner.
  const int at = popup->windowY * 32 + popup->windowX;
  EXPECT_NE(BgMapBuffer(1)[at], 0) << "the frame is painted";
  Frame();
  const std::vector<QueuedSprite> icon = QueuedInLayer(4);
  ASSERT_EQ(icon.size(), 1u);
  // The palette field is four bits wide, so palette 20 wraps: 20 << 12 | 576 is 0x14240, and
  // cutting it to 16 bits leaves 0x4240, which is palette 4 and tile 576.
  EXPECT_EQ(icon[0].tileBase, (20 << 12 | 576) & 0xFFFF) << "sprite palette 4";
  // The window's top row is 8, and the icon sits one frame tile further down: 64 + 8 = 72.
  EXPECT_EQ(icon[0].y, 8 * 8 + 8);
  EXPECT_LT(FramesUntilGone(kMapPopupScript, 200), 200);
  EXPECT_EQ(parent_->holdCount, 0);
  // The window covers rows 8 to 10; row 11 is looked at as well, so nothing may be left just under
  // it either.
  for (int row = 8; row < 12; ++row) {
    for (int column = 0; column < 31; ++column) {
      EXPECT_EQ(BgMapBuffer(1)[row * 32 + column], 0) << row << "," << column;
    }
  }
  // A fresh frame is needed: the lists are refilled by each Frame, so an icon proc that outlived
  // the popup would queue its sprite again here.
  Frame();
  EXPECT_TRUE(QueuedInLayer(4).empty()) << "the icon sprite ended with the popup";
}

// Follows one popup in time: the volume fade starts on frame 11, the song on frame 12, the fade is
// over 40 frames later, and a second fade runs when the popup has gone. The option decides about
// the song alone, not about the fades.
TEST_F(MapPopupTest, SongsNeedSoundEffectsButTheMusicIsLoweredAnyway) {
  struct Case {
    const char* name;
    uint32_t options;
    bool song;
  };
  const Case cases[] = {
      {"sound effects on", 0, true},
      {"sound effects off", kOptionSoundEffectsOff, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    GameOptions() = c.options;
    // Forgets the song of the case before, which SongStarted would otherwise still find.
    for (int i = 0; i < kMusicPlayerCount; ++i) GetMusicPlayer(i)->song = 0;
    StartGoldReceivedPopup(nullptr, enemy_, 10);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_FALSE(IsMusicVolumeFadeRunning());
    Frame();
    EXPECT_TRUE(IsMusicVolumeFadeRunning()) << "lowered";
    Frame();
    EXPECT_EQ(SongStarted(92), c.song);
    EXPECT_FALSE(SongStarted(90));
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_FALSE(IsMusicVolumeFadeRunning());
    EXPECT_LT(FramesUntilGone(kMapPopupScript, 200), 200);
    EXPECT_TRUE(IsMusicVolumeFadeRunning()) << "restored";
  }

  ProcSystemInit();
  // A definition without a song command must leave the music volume alone for the popup's whole
  // life.
  const PopupCommand silent[] = {{6, kMessageAbc}, {0, 0}};
  StartMapPopup(silent, 5, 0, nullptr);
  for (int i = 0; i < 30; ++i) {
    Frame();
    EXPECT_FALSE(IsMusicVolumeFadeRunning()) << "no song, no volume change";
  }
}

// The gold is checked without running a frame, so it has to be added by the start call. At the cap
// 999,900 + 250 would be 1,000,150 and is held at 999,999; an enemy's gain changes nothing.
TEST_F(MapPopupTest, GoldGoesToThePlayersPartyUpToTheCap) {
  struct Case {
    const char* name;
    int unitId;
    int before;
    int amount;
    int after;
    const PopupCommand* definition;
  };
  const Case cases[] = {
      {"a player unit", kPlayerId, 1000, 250, 1250, GoldGotPopup},
      {"a player unit at the cap", kPlayerId, 999'900, 250, 999'999, GoldGotPopup},
      {"an enemy", kMapPopupsEnemyId, 1000, 250, 1000, GoldGotOtherPopup},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    gPlayState.gold = static_cast<uint32_t>(c.before);
    StartGoldReceivedPopup(nullptr, UnitBySlot(c.unitId), c.amount);
    EXPECT_EQ(static_cast<int>(gPlayState.gold), c.after);
    // The popup shows the amount received, not what fitted under the cap: 250 even where just 99
    // were added.
    EXPECT_EQ(PopupNumber, c.amount);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->definition, c.definition);
  }

  ProcSystemInit();
  gPlayState.gold = 0;
  // The general item entry has to notice the gold item and turn it into money, so the unit's first
  // item slot stays empty.
  StartItemGainPopup(player_, kGoldKind | 1 << 8, nullptr);
  EXPECT_EQ(static_cast<int>(gPlayState.gold), 250) << "a gold item is worth its sale price";
  EXPECT_EQ(player_->items[0], 0);
}

// The drop bit is set by the start call, but the item is handed over only after the popup has
// ended. A change that gives the item earlier breaks the check in the middle.
TEST_F(MapPopupTest, AReceivedItemComesAfterThePopupAndAnEnemyWillDropIt) {
  struct Case {
    const char* name;
    int unitId;
    const PopupCommand* definition;
    uint32_t dropBit;
  };
  const Case cases[] = {
      {"a player unit", kPlayerId, ItemGotPopup, 0},
      {"an enemy", kMapPopupsEnemyId, ItemGotOtherPopup, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    // ProcSystemInit has just reset the proc system, so the parent from SetUp is no longer usable
    // and a new one is spawned.
    parent_ = ProcSpawn(kMapPopupsHoldingParentScript, 3);
    MapUnit* unit = UnitBySlot(c.unitId);
    unit->items[0] = 0;
    unit->state = 0;
    // The word passed in has 3 uses, yet the unit ends up with 40: the item is made anew at full
    // uses from its number.
    StartItemReceivedPopup(parent_, unit, kMapPopupsSword | 3 << 8);
    EXPECT_EQ(unit->state & 0x1000, c.dropBit);
    EXPECT_EQ(parent_->holdCount, 1);
    Frame();
    Frame();
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->definition, c.definition);
    EXPECT_EQ(unit->items[0], 0) << "not before the popup has gone";
    // Waits for the outer script and not for the popup's, because the item is given after the
    // popup is gone and while the outer script still runs.
    EXPECT_LT(FramesUntilGone(kItemReceivedScript, 200), 200);
    EXPECT_EQ(unit->items[0], kMapPopupsSword | 40 << 8) << "at full uses";
    EXPECT_EQ(parent_->holdCount, 0);
  }
}

// Each start function has to choose its definition and create the popup at once, so the fields are
// read without running a frame. For the two theft cases the choice depends on the side of the
// active unit.
TEST_F(MapPopupTest, StolenBrokenRankAndArrivalPopupsPickTheirDefinitions) {
  struct Case {
    const char* name;
    void (*start)(Proc* parent);
    const PopupCommand* definition;
  };
  const Case cases[] = {
      {"stolen by the player's side",
       [](Proc* p) {
         SetActiveUnitPointer(UnitBySlot(kPlayerId));
         StartItemStolenPopup(kMapPopupsSword, p);
       },
       ItemStolenByPlayerPopup},
      {"stolen from the player's side",
       [](Proc* p) {
         SetActiveUnitPointer(UnitBySlot(kMapPopupsEnemyId));
         StartItemStolenPopup(kMapPopupsSword, p);
       },
       ItemStolenFromPlayerPopup},
      {"weapon broke", [](Proc* p) { StartWeaponBrokePopup(kMapPopupsSword, p); }, WeaponBrokePopup},
      {"rank up", [](Proc* p) { StartWeaponRankUpPopup(2, p); }, WeaponRankUpPopup},
      {"arrival", [](Proc* p) { StartCharacterNoticePopup(p, kCharacterNumber); }, CharacterArrivedPopup},
  };
  // The arrival popup is given a character number, not a unit, and has to find the unit that
  // carries this character.
  UnitBySlot(kPlayerId)->character = CharacterSheetOf(kCharacterNumber);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    c.start(nullptr);
    ASSERT_NE(Popup(), nullptr);
    EXPECT_EQ(Popup()->definition, c.definition);
    EXPECT_EQ(Popup()->duration, 96);
  }
  // Reads what the loop's last case left behind, so the arrival has to stay last in the table.
  EXPECT_EQ(PopupUnit, UnitBySlot(kPlayerId));

  ProcSystemInit();
  // Here the definition is filled in at run time: the song goes into entry 0 and the message into
  // entry 2 of the shared EventTextPopup, so a later start overwrites an earlier one's values.
  StartEventTextPopup(kMessageAbc, 92, nullptr);
  ASSERT_NE(Popup(), nullptr);
  EXPECT_EQ(Popup()->definition, EventTextPopup);
  EXPECT_EQ(EventTextPopup[0].kind, 12);
  EXPECT_EQ(EventTextPopup[0].value, 92u);
  EXPECT_EQ(EventTextPopup[2].kind, 6);
  EXPECT_EQ(EventTextPopup[2].value, static_cast<uint64_t>(kMessageAbc));
  EXPECT_EQ(EventTextPopup[3].kind, 0);
}

// Frames 1 to 16 fade in, 17 to 116 hold and 117 to 132 fade out. The two blend weights add up to
// 16 throughout the steps checked here.
TEST_F(MapPopupTest, TheEventBannerFadesInHoldsAndFadesOut) {
  StartEventBanner(kMessageAbc, 40, 56, parent_);
  EXPECT_EQ(parent_->holdCount, 1);
  Proc* banner = ProcFindByScript(kMapBannerScript);
  ASSERT_NE(banner, nullptr);
  // "ABC" takes 24 pixels, which is 3 tiles, and the banner adds 5.
  EXPECT_EQ(ProcUserArea<MapBannerProc>(banner)->width, 3 + 5);
  const auto alpha = [] {
    return std::pair<int, int>(gDisplayRegisterShadow.blendAlpha[0], gDisplayRegisterShadow.blendAlpha[1]);
  };
  // Bit 0x400 of a sprite's y word is the hardware's semi-transparent mode. The result is 1 when
  // all pieces have it, 0 when none has, and -1 for a mixture or an empty list, so an undrawn
  // banner cannot pass as opaque.
  const auto semiTransparent = [] {
    const std::vector<QueuedSprite> pieces = QueuedInLayer(4);
    if (pieces.empty()) return -1;
    int count = 0;
    for (const QueuedSprite& piece : pieces) count += (piece.y & 0x400) != 0;
    return count == static_cast<int>(pieces.size()) ? 1 : count == 0 ? 0 : -1;
  };
  Frame();
  EXPECT_EQ(alpha(), std::make_pair(1, 15));
  for (int i = 2; i <= 15; ++i) Frame();
  EXPECT_EQ(alpha(), std::make_pair(15, 1));
  Frame();
  EXPECT_EQ(semiTransparent(), 1) << "drawn before the 16th step clears the bits";
  Frame();
  EXPECT_EQ(semiTransparent(), 0);
  for (int frame = 18; frame <= 116; ++frame) Frame();
  EXPECT_EQ(semiTransparent(), 0);
  Frame();  // 117: the fade-out starts
  EXPECT_EQ(alpha(), std::make_pair(15, 1));
  for (int frame = 118; frame <= 131; ++frame) Frame();
  EXPECT_NE(ProcFindByScript(kMapBannerScript), nullptr);
  EXPECT_EQ(semiTransparent(), 1);
  Frame();  // 132 = 16 + 100 + 16
  EXPECT_EQ(ProcFindByScript(kMapBannerScript), nullptr);
  // The fade proc and the hold on the parent last one frame longer than the banner itself, hence
  // the extra frame before these checks.
  Frame();
  EXPECT_EQ(ProcFindByScript(kBannerFadeScript), nullptr);
  EXPECT_EQ(parent_->holdCount, 0);
  // Bits 6 and 7 choose the blend effect; 0 means that blending is switched off again.
  EXPECT_EQ(gDisplayRegisterShadow.blendControl & 0xC0, 0);
}

TEST_F(MapPopupTest, TheBannerFrameHasItsPiecesAndThreeTextSprites) {
  Proc* banner = StartMapBanner(16, 40, kMessageAbc, 0x5000, 9, nullptr);
  Frame();
  // Width 8: corners 4, edges 4, top and bottom 16-pixel pieces at columns 2
  // and 4, one 8-pixel top piece at column 6, inside 16-pixel pieces at 1, 3
  // and 5 on both rows.
  const std::vector<QueuedSprite> frame = QueuedInLayer(4);
  EXPECT_EQ(frame.size(), 4u + 4u + 4u + 1u + 6u);
  // Palette 9 and the first tile: 0x5000 bytes into the sprite tiles at 32 bytes each is tile
  // 0x280.
  for (const QueuedSprite& piece : frame) EXPECT_GE(piece.tileBase, 9 << 12 | 0x280);
  const std::vector<QueuedSprite> text = QueuedInLayer(0);
  ASSERT_EQ(text.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(text[i].x, 16 + 8 + 32 * i);
    EXPECT_EQ(text[i].y, 48);
    // The text uses the next palette, 10, and tiles 0x400 bytes after the frame's: 0x5400 / 32 =
    // 0x2A0. Each sprite is 32 pixels wide, which is 4 tiles, so the three begin at 0x2A0, 0x2A4
    // and 0x2A8.
    EXPECT_EQ(text[i].tileBase, (10 << 12) + (0x5000 + 0x400) / 32 + 4 * i);
  }
  ProcTerminate(banner);
}

// Unlike a popup with a negative duration, which any new key ends, a notice accepts just A and B
// and otherwise runs out by itself.
TEST_F(MapPopupTest, NoticesCloseOnAOrBOnlyOrAfter240Frames) {
  struct Case {
    const char* name;
    uint16_t key;
    bool closes;
  };
  const Case cases[] = {
      {"A", kKeyA, true},
      {"B", kKeyB, true},
      {"Start", kKeyStart, false},
      {"Right", kKeyRight, false},
      {"Select", kKeySelect, false},
      {"L", kKeyL, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    parent_ = ProcSpawn(kMapPopupsHoldingParentScript, 3);
    Proc* notice = StartMapNoticeWithIcon(parent_, -1, "Trap!");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(parent_->holdCount, 1);
    // One frame without keys first, so that the key in the next frame is a new press.
    Frame();
    Frame(c.key);
    Frame();
    Frame();
    EXPECT_EQ(ProcFindByScript(kMapNoticeScript) == nullptr, c.closes);
  }
  ProcSystemInit();
  parent_ = ProcSpawn(kMapPopupsHoldingParentScript, 3);
  StartMapNoticeWithIcon(parent_, -1, "Trap!");
  for (int i = 0; i < 239; ++i) Frame();
  EXPECT_NE(ProcFindByScript(kMapNoticeScript), nullptr);
  EXPECT_LE(FramesUntilGone(kMapNoticeScript, 10), 3);
  EXPECT_EQ(parent_->holdCount, 0);
  // Column 12 of row 8 lies in the top edge of this notice's frame, which spans columns 11 to 18.
  EXPECT_EQ(BgMapBuffer(1)[8 * 32 + 12], 0) << "the text layers are cleared";
}

TEST_F(MapPopupTest, NoticeWindowsAreCentredOnRowEight) {
  struct Case {
    const char* name;
    Proc* (*show)();
    int column;  // the frame's left column
    int width;   // tiles
  };
  // 8-pixel glyphs: "Trap!" 40 pixels; with an icon 56.
  const Case cases[] = {
      {"text", [] { return StartMapNoticeWithIcon(nullptr, -1, "Trap!"); }, 11, 8},
      {"text and icon", [] { return StartMapNoticeWithIcon(nullptr, 3, "Trap!"); }, 10, 10},
      // c = 3 * 8 + 3 (prefix) + 2 * 8 + 2 (suffix) = 45, two digits.
      {"value", [] { return ShowValueNoticeWindow(nullptr, -1, "Lvl", 12, "up"); }, 10, 10},
      // "Sent" 32 + 2, "a Sword" 56 -> 90, rounded up to 112, "off" 24 -> 136.
      {"item sent", [] { return ShowItemSentNotice(nullptr, kMapPopupsSword); }, 5, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcSystemInit();
    // Two cases share column 10 and width 10, so a frame left over from one would satisfy the
    // other's checks even if nothing were painted.
    ClearTextLayers();
    EXPECT_NE(c.show(), nullptr);
    const uint16_t* frame = BgMapBuffer(1) + 8 * 32;
    // Looking at the entries just inside and just outside both ends fixes the position and the
    // width together.
    EXPECT_EQ(frame[c.column - 1], 0);
    EXPECT_NE(frame[c.column], 0);
    EXPECT_NE(frame[c.column + c.width - 1], 0);
    EXPECT_EQ(frame[c.column + c.width], 0);
  }
}

// 304 pixels are more than the 240 of the screen, so windows are held to columns 0 to 29 and the
// cut is reported on stderr. The capture opens before the first window and is read once at the end
// for both messages.
TEST_F(MapPopupTest, TextsWiderThanTheScreenAreCutToIt) {
  static const std::string kWide(38, 'W');  // 304 pixels
  StderrCapture errors;
  const PopupCommand definition[] = {{7, StringValue(kWide.c_str())}, {0, 0}};
  StartMapPopup(definition, 20, 0, nullptr);
  for (int i = 0; i < 12; ++i) Frame();
  const MapPopupProc* popup = Popup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->windowX, 0);
  EXPECT_EQ(popup->windowWidth, 30);
  // Row 9 is the text row, and column 29 belongs to the frame's right edge.
  EXPECT_EQ(BgMapBuffer(0)[9 * 32 + 29], 0) << "the text stops inside the frame";
  EXPECT_LT(FramesUntilGone(kMapPopupScript, 100), 100);

  ProcSystemInit();
  ClearTextLayers();
  StartMapNoticeWithIcon(nullptr, 3, kWide.c_str());
  const uint16_t* frame = BgMapBuffer(1) + 8 * 32;
  EXPECT_NE(frame[0], 0);
  EXPECT_NE(frame[29], 0);
  EXPECT_EQ(frame[30], 0);
  EXPECT_EQ(BgMapBuffer(0)[9 * 32 + 29], 0);
  // Both the prefix and the suffix are too wide here, so the part after the number has to be cut
  // as well.
  ShowValueNoticeWindow(nullptr, -1, kWide.c_str(), 5, kWide.c_str());
  EXPECT_EQ(frame[30], 0);
  const std::string logged = errors.Take();
  EXPECT_NE(logged.find("map popup"), std::string::npos);
  EXPECT_NE(logged.find("map notice"), std::string::npos);
}

TEST_F(MapPopupTest, TheSupplyPiecesShowTheirTextAndLoadThePanel) {
  ShowSupplyNoticeText(1, parent_);
  EXPECT_EQ(parent_->holdCount, 1) << "the ticker holds its parent";
  Frame();
  const std::vector<QueuedSprite> pieces = QueuedInLayer(4);
  ASSERT_EQ(pieces.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pieces[i].x, 48 + 32 * i);
    EXPECT_EQ(pieces[i].y, 0);
    // 0xDFC0 is palette 13, priority 3 and tile 0x3C0; each 32-pixel sprite takes the next 4
    // tiles.
    EXPECT_EQ(pieces[i].tileBase, 0xDFC0 + 4 * i);
  }

  LoadConvoyPanelGraphics(0x4000, 3);
  EXPECT_EQ(*ConsoleAddress<const uint8_t>(0x06004000), 0x11);
  EXPECT_EQ(*ConsoleAddress<const uint8_t>(0x0600401F), 0x11);
  // The second sheet goes 0x200 bytes after the first, which is 16 tiles further.
  EXPECT_EQ(*ConsoleAddress<const uint8_t>(0x06004200), 0x22);
  EXPECT_EQ(gPaletteBuffer[3 * 16 + 5], 0x3333);
}

// The road's words: a popup puts an icon's 16 pixels between two texts, so
// a half that meets the icon with no gap between keeps its own space there;
// the icon's picture otherwise runs into the word ("Rank of Sw" + "rose").
TEST(MapPopupRoadWordsTest, AHalfMeetingAnIconWithoutAGapKeepsItsOwnSpace) {
  const std::map<int, std::string>& texts = ReadableMapWindowTexts();
  const PopupCommand* definitions[] = {
      ItemGotPopup,     ItemGotOtherPopup, ItemStolenByPlayerPopup, ItemStolenFromPlayerPopup,
      WeaponBrokePopup, WeaponRankUpPopup, CharacterArrivedPopup,
  };
  // The command that draws next to `at` in the direction `step`: colours and
  // songs move nothing.
  const auto neighbour = [](const PopupCommand* definition, int at, int step) -> const PopupCommand* {
    // Walking back stops at index 0 and walking forward at the end command, so neither direction
    // leaves the definition.
    for (int i = at + step; i >= 0; i += step) {
      const PopupCommand& command = definition[i];
      if (command.kind == kPopupEnd) return nullptr;
      if (command.kind != kPopupColor && command.kind != kPopupSong) return &command;
    }
    return nullptr;
  };
  int checked = 0;
  for (const PopupCommand* definition : definitions) {
    for (int at = 0; definition[at].kind != kPopupEnd; ++at) {
      if (definition[at].kind != kPopupItemIcon && definition[at].kind != kPopupWeaponTypeIcon) continue;
      for (const int step : {-1, 1}) {
        const PopupCommand* word = neighbour(definition, at, step);
        // A gap, a name or the definition's end next to the icon makes no demand on a text, so
        // just messages are looked up.
        if (!word || word->kind != kPopupMessage) continue;
        const auto text = texts.find(static_cast<int>(word->value));
        ASSERT_NE(text, texts.end()) << "message " << word->value;
        SCOPED_TRACE(text->second);
        ASSERT_FALSE(text->second.empty());
        EXPECT_EQ(step < 0 ? text->second.back() : text->second.front(), ' ');
        ++checked;
      }
    }
  }
  // Guards against a test that checks nothing: if the definitions change so that no message
  // touches an icon, the loop would otherwise pass silently.
  EXPECT_EQ(checked, 2) << "the rank-up popup's two halves";
}

}  // namespace
