// The after-battle popups: which are shown and in what order, how long each
// stays, the closing pause, the music turned down only while they show,
// and the window's geometry for each kind.
#include "battleanim/battle_popups.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battleanim/anim_instance.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_terrain.h"
#include "battleanim/efx_display.h"
#include "engine/core/fast_routines.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/sound/records.h"
#include "engine/text/messages.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/item_text.h"
#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/effect_runner.h"
#include "tests/harness/encoders.h"
#include "tests/harness/map_play_recorder.h"
#include "tests/harness/message_encoder.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/song_writer.h"

namespace battle_popups_test {

constexpr int kPopupsTestMusic = 40;  // on player 1, long enough to outlast a test
constexpr int kPopupsTestGlyphWidth = 5;
constexpr uint32_t kPopupsTestGlyphTable = 0x08798340;
constexpr uint32_t kPopupsTestIconGraphics = 0x087A39C0;
constexpr uint32_t kPopupsTestItemSheets = 0x08F05DAC;
constexpr int kPopupsTestLeftWeapon = 10;   // weapon type 0, icon 40
constexpr int kPopupsTestRightWeapon = 11;  // weapon type 2, icon 41
constexpr int kPopupsTestNameMessage = 100;

class BattlePopupsTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    RomBuilder rom;
    AddSilentSongs(rom, {90, 92});
    SongWriter songs(rom);
    const TrackWriter longTrack = TrackWriter().Wait(20000).End();
    songs.SetSong(kPopupsTestMusic, songs.AddSong({&longTrack, 1}, 0), 1);
    // Every printable character is 5 pixels wide.
    for (int code = 0x20; code < 0x7F; ++code) {
      std::vector<uint8_t> glyph(72, 0);
      glyph[4] = static_cast<uint8_t>(code);
      glyph[5] = kPopupsTestGlyphWidth;
      rom.Put32(kPopupsTestGlyphTable + 4u * static_cast<uint32_t>(code), rom.Add(glyph));
    }
    PlaceMessageTable(
        rom,
        {{1, "Weapon"}, {2, "rank up"}, {6, "broke"}, {19, newTypeText}, {kPopupsTestNameMessage, "Sword"}});
    PutWeapon(rom, kPopupsTestLeftWeapon, 0, 40);
    PutWeapon(rom, kPopupsTestRightWeapon, 2, 41);
    // Icon n's pictures hold the byte n, so sprite tile 64 tells the icon.
    for (int icon = 0; icon < 128; ++icon) {
      for (int b = 0; b < 128; b += 4) {
        rom.Put32(kPopupsTestIconGraphics + static_cast<uint32_t>(icon * 128 + b), 0x01010101u * icon);
      }
    }
    // The window's piece map: entry (row, column) = row * 26 + column.
    std::vector<uint8_t> pieces;
    for (int i = 0; i < 4 * 26; ++i) {
      pieces.push_back(static_cast<uint8_t>(i));
      pieces.push_back(0);
    }
    rom.PutBytes(0x08EFFF6C, EncodeLz77(pieces));
    // The frame tiles, the clean text background and the window palette.
    rom.PutBytes(0x08A453F0, EncodeLz77(std::vector<uint8_t>(0x200, 0x77)));
    rom.PutBytes(0x08A45490, EncodeLz77(std::vector<uint8_t>(0x80, 0x66)));
    for (int i = 0; i < 16; ++i)
      rom.Put16(0x08A45570 + 2u * static_cast<uint32_t>(i), static_cast<uint16_t>(0x500 + i));
    rom.Install();
    InstallFastRoutines();
    SoundInit();
    PlaySongNow(kPopupsTestMusic, nullptr);

    ProcSystemInit();
    ClearAllAnims();
    std::memset(&gBattleAnimSetup, 0, sizeof gBattleAnimSetup);
    std::memset(&units, 0, sizeof units);
    std::memset(&character, 0, sizeof character);
    std::memset(&klass, 0, sizeof klass);
    for (int side = 0; side < 2; ++side) {
      BattleUnit& unit = units[side];
      unit.unit.character = &character;
      unit.unit.unitClass = &klass;
      unit.unit.id = static_cast<uint8_t>(1 + side);
      unit.unit.hp = 10;
      unit.weaponBefore = static_cast<uint16_t>(side ? kPopupsTestRightWeapon : kPopupsTestLeftWeapon);
      unit.weaponType = side ? 2 : 0;
      unit.weaponAttributes = kItemWeapon;
      unit.canStrike = 1;
      unit.strikeCount = 1;
      unit.unit.weaponExp[unit.weaponType] = 10;  // the level stays
    }
    gBattleAnimSetup.leftUnit = &units[0];
    gBattleAnimSetup.rightUnit = &units[1];
  }

  static void PutWeapon(RomBuilder& rom, int kind, int type, int icon) {
    ItemSheet sheet{};
    sheet.nameTextId = kPopupsTestNameMessage;
    sheet.number = static_cast<uint8_t>(kind);
    sheet.weaponType = static_cast<uint8_t>(type);
    sheet.attributes = kItemWeapon;
    sheet.iconId = static_cast<uint8_t>(icon);
    sheet.weaponExpGain = 1;
    rom.PutRecord(kPopupsTestItemSheets + 36u * static_cast<uint32_t>(kind), sheet);
  }

  // A side's weapon level rises (30 -> 31 crosses a rank) or stays.
  void SetRankUp(int side, bool rises) {
    units[side].unit.weaponExp[units[side].weaponType] = rises ? 30 : 10;
  }

  static int MusicVolume() { return MusicPlayerTrackRecords(1)[0].volumeAdjust * 4; }
  static int IconOnScreen() {
    for (const AnimInstance& anim : gAnimInstances) {
      if (anim.state != 0 && anim.oamBase == 0x2440)
        return *ConsoleAddress<const uint8_t>(0x06010000 + 64 * 32);
    }
    return -1;
  }

  // Runs the popups until they are done and ended, tracing per frame:
  // sounds, the icon shown (its number) and gone, the music volume and done.
  std::string Run(int frames = 600) {
    std::string trace;
    auto add = [&](int frame, const std::string& text) {
      trace += std::to_string(frame) + ": " + text + "\n";
    };
    int volume = MusicVolume();
    BeginBattlePopups();
    if (MusicVolume() != volume) add(0, "volume " + std::to_string(volume = MusicVolume()));
    if (gBattlePopupsDone) add(0, "done");
    int icon = -1;
    for (int frame = 1; frame <= frames && !gBattlePopupsDone; ++frame) {
      EffectRunner::BattleFrame();
      for (int sound : {90, 92}) {
        for (int p = 0; p < kMusicPlayerCount; ++p) {
          MusicPlayer* player = GetMusicPlayer(p);
          if (player->song != SongHeaderAddress(sound)) continue;
          add(frame, "sound " + std::to_string(sound));
          player->song = 0;
        }
      }
      if (IconOnScreen() != icon) {
        icon = IconOnScreen();
        add(frame, icon < 0 ? "gone" : "icon " + std::to_string(icon));
      }
      if (MusicVolume() != volume) add(frame, "volume " + std::to_string(volume = MusicVolume()));
      if (gBattlePopupsDone) add(frame, "done");
    }
    EndBattlePopups();
    EXPECT_EQ(gBattlePopupProc, nullptr);
    EXPECT_EQ(ProcCountByScript(kEkrPopupScript) + ProcCountByScript(kEkrPopup2Script), 0);
    return trace;
  }

  std::string newTypeText = "New type";
  BattleUnit units[2];
  CharacterSheet character;
  ClassSheet klass;
};

struct BattlePopupsCase {
  const char* name;
  bool leftRankUp, leftBroke, rightRankUp, rightBroke;
  int rightFaction;
  const char* trace;
};

// After the 17-frame opening pause each step takes a frame; a popup shows
// from its step's frame until its counter passes 96 (108 for a broken
// weapon). The closing pause counts on from the last wait: 17 frames after
// the right side's broken weapon (it starts the count afresh), 1 otherwise.
// Icons: 112 + weapon type for a rank-up, the item's own for a broken one.
TEST_F(BattlePopupsTest, PopupsBySideAndKind) {
  const BattlePopupsCase cases[] = {
      {"none", false, false, false, false, 0, "0: done\n"},
      {"left rank-up", true, false, false, false, 0,
       "0: volume 128\n18: sound 90\n18: icon 112\n115: gone\n122: volume 256\n122: done\n"},
      {"right weapon broke: the closing pause is 17 frames", false, false, false, true, 0,
       "0: volume 128\n24: sound 92\n24: icon 41\n133: gone\n150: volume 256\n150: done\n"},
      {"an enemy's broken weapon shows nothing", false, false, false, true, 1, "0: done\n"},
      {"all four, rank-ups first, left before right", true, true, true, true, 0,
       "0: volume 128\n18: sound 90\n18: icon 112\n115: gone\n116: sound 90\n116: icon 114\n213: gone\n"
       "214: sound 92\n214: icon 40\n323: gone\n324: sound 92\n324: icon 41\n433: gone\n450: volume 256\n"
       "450: done\n"},
  };
  for (const BattlePopupsCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    SetRankUp(0, c.leftRankUp);
    SetRankUp(1, c.rightRankUp);
    units[0].weaponBroke = c.leftBroke;
    units[1].weaponBroke = c.rightBroke;
    gBattleAnimSetup.factionPalette[1] = static_cast<uint16_t>(c.rightFaction);
    EXPECT_EQ(Run(), c.trace);
  }
}

TEST_F(BattlePopupsTest, ALeftBrokenWeaponLastEndsWithAOneFramePause) {
  units[0].weaponBroke = 1;
  units[0].weaponBefore = kPopupsTestLeftWeapon | 0x0100;  // the uses do not change the kind
  EXPECT_EQ(Run(), "0: volume 128\n22: sound 92\n22: icon 40\n131: gone\n134: volume 256\n134: done\n");
}

// A one-sided scene: the types the left unit can use and the right one
// could not. Three new ones show two popups, the lowest and the highest.
TEST_F(BattlePopupsTest, NewWeaponTypesInTheOneSidedScene) {
  const struct {
    const char* name;
    std::vector<int> types;
    const char* trace;
  } cases[] = {
      {"none", {}, "0: done\n"},
      {"one", {4}, "0: volume 128\n18: sound 90\n18: icon 116\n115: gone\n153: volume 256\n153: done\n"},
      {"three",
       {1, 3, 6},
       "0: volume 128\n18: sound 90\n18: icon 113\n115: gone\n136: sound 90\n136: icon 118\n233: gone\n"
       "250: volume 256\n250: done\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    gBattleAnimSetup.state.distanceMode = kDistanceOneSided;
    std::memset(units[0].unit.weaponExp, 0, sizeof units[0].unit.weaponExp);
    std::memset(units[1].unit.weaponExp, 0, sizeof units[1].unit.weaponExp);
    for (int type : c.types) units[0].unit.weaponExp[type] = 1;
    units[1].unit.weaponExp[7] = 1;
    units[0].unit.weaponExp[7] = 1;  // already usable by the right unit: not new
    EXPECT_EQ(Run(), c.trace);
  }
}

// The window: t = (w + 7) / 8 text tiles between two frame columns at each
// end, centred, its top at y 48; the icon after the text's first part.
TEST_F(BattlePopupsTest, WindowGeometryByKind) {
  const int name =
      kPopupsTestGlyphWidth * static_cast<int>(std::strlen(ItemNameWithArticle(kPopupsTestLeftWeapon, 1)));
  const struct {
    const char* name;
    int kind, value;
    int width;   // w
    int iconAt;  // the icon's text position
    int icon;
  } cases[] = {
      {"rank-up", kPopupWeaponRankUp, kPopupsTestLeftWeapon, 30 + 35 + 16, 30, 112},
      {"broke", kPopupWeaponBroke, kPopupsTestLeftWeapon, name + 25 + 20, name + 2, 40},
      {"new type", kPopupNewWeaponType, 5, 40 + 16, 40, 117},
      {"a text wider than the map", kPopupNewWeaponType, 5, -1, 0, 117},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Message 19 made 60 characters long: the window is cut to the map.
    newTypeText = c.width < 0 ? std::string(60, 'x') : "New type";
    SetUp();
    Proc* proc = ProcSpawn(kEkrPopupScript, 3);
    FillBgMap(BgMapBuffer(1), 0xFFFF);
    DrawBattlePopupWindow(proc, c.kind, c.value);
    RunVramTransferQueue();
    const int tiles = c.width < 0 ? 28 : (c.width + 7) / 8;
    const int left = (224 - (tiles * 8 + 16)) / 2;
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].x, static_cast<uint16_t>(-left));
    EXPECT_EQ(gDisplayRegisterShadow.bgOffset[1].y, static_cast<uint16_t>(-48));
    const uint16_t* map = BgMapBuffer(1);
    for (int row = 0; row < 32; ++row) {
      for (int column = 0; column < 32; ++column) {
        uint16_t expected = 0xFFFF;
        if (row < 4 && column < tiles + 4) {
          const int piece = row * 26 + (column < tiles + 2 ? column : column - tiles - 2 + 24);
          // A window wider than the piece map's middle reads on into the
          // next rows, and past the map the buffer's zeros.
          expected = static_cast<uint16_t>((piece < 4 * 26 ? piece : 0) + 0x1100);
        }
        ASSERT_EQ(map[row * 32 + column], expected) << row << "," << column;
      }
    }
    const AnimInstance* icon = ProcUserArea<BattlePopupState>(proc)->iconAnim;
    ASSERT_NE(icon, nullptr);
    if (c.width >= 0) {
      EXPECT_EQ(icon->x, left + 16 + (tiles * 8 - c.width) / 2 + c.iconAt);
    }
    EXPECT_EQ(icon->y, 56);
    EXPECT_EQ(icon->oamBase, 0x2440);
    EXPECT_EQ(*ConsoleAddress<const uint8_t>(0x06010000 + 64 * 32), c.icon);
    EXPECT_EQ(gDisplayRegisterShadow.displayControl & 0xE000, 0) << "no display windows";
    EXPECT_EQ(*ConsoleAddress<const uint8_t>(0x06002000), 0x77) << "the frame tiles";
    EXPECT_EQ(*ConsoleAddress<const uint8_t>(0x060020FF), 0x77);
    EXPECT_EQ(*ConsoleAddress<const uint8_t>(0x06002100), 0x66) << "the clean text background over them";
    EXPECT_EQ(gPaletteBuffer[16 + 15], 0x50F) << "the window palette in bank 1";
  }
}

// Hostile data in a one-sided staff use: the units stand diagonally, the
// left unit's rank bytes are all 0xFF, the background number is 255 (no
// such row) and the weapon kind names no item. Two popups show (types 0
// and 7), the background loads nothing, and a scene without a right unit
// shows none.
TEST_F(BattlePopupsTest, HostileOneSidedStaffUse) {
  gBattleAnimSetup.state.distanceMode = kDistanceOneSided;
  gBattleAnimSetup.state.tile[0] = {3, 4};
  gBattleAnimSetup.state.tile[1] = {4, 5};
  gBattleAnimSetup.backgroundId = 255;
  std::memset(units[0].unit.weaponExp, 0xFF, sizeof units[0].unit.weaponExp);
  std::memset(units[1].unit.weaponExp, 0, sizeof units[1].unit.weaponExp);
  units[0].weaponBefore = 0xFFFF;
  units[0].weaponAttributes = 0xFFFFFFFF;
  FillBgMap(BgMapBuffer(3), 0x1234);
  LoadBattleTerrain(gBattleAnimSetup.backgroundId - 1);
  EXPECT_EQ(BgMapBuffer(3)[0], 0x1234);
  EXPECT_EQ(Run(),
            "0: volume 128\n18: sound 90\n18: icon 112\n115: gone\n136: sound 90\n136: icon 119\n233: gone\n"
            "250: volume 256\n250: done\n");
  SetUp();
  gBattleAnimSetup.state.distanceMode = kDistanceOneSided;
  gBattleAnimSetup.rightUnit = nullptr;
  std::memset(units[0].unit.weaponExp, 0xFF, sizeof units[0].unit.weaponExp);
  EXPECT_EQ(Run(), "0: done\n");
  // A popup for a weapon kind beyond the item table still draws.
  Proc* proc = ProcSpawn(kEkrPopupScript, 3);
  DrawBattlePopupWindow(proc, kPopupWeaponBroke, 0xFFFF);
  DrawBattlePopupWindow(proc, kPopupWeaponRankUp, 0xFFFF);
  EndBattlePopups();
}

}  // namespace battle_popups_test
