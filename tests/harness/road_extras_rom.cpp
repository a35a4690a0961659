#include "tests/harness/road_extras_rom.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/arena_effects_tables.h"
#include "data/arena_frame_tables.h"
#include "data/sound_room_songs.h"
#include "data/team_name_entry_grid.h"
#include "engine/ui/window.h"
#include "events/chapter_title.h"
#include "events/event_interpreter.h"
#include "events/event_quotes.h"
#include "events/event_triggers.h"
#include "events/text/dialogue_draw.h"
#include "link/arena_battle_steps.h"
#include "link/arena_frame.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/team_name_entry.h"
#include "mapplay/anims/item_effect_anims.h"
#include "mapplay/windows/phase_display.h"
#include "screens/menu_scroll_bar.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_script.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_menu_lists_rom.h"
#include "tests/harness/prep_header_rom.h"
#include "tests/harness/prep_item_screens_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_faces_rom.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/road_rom_tables.h"

namespace road_extras_rom {
namespace {

using choice_screens_rom::TileSheet;

constexpr int kLanguages = 5;
constexpr int kSheetRowTiles = 32;  // sprite sheets lie 32 tiles to a row
constexpr int kTitleWordGap = 5;    // a space between drawn words, as the screen's readers take one

void PutColours(RomBuilder& rom, uint32_t palette, std::initializer_list<std::pair<int, uint16_t>> colours) {
  for (const auto& [index, colour] : colours) rom.Put16(palette + 2u * static_cast<uint32_t>(index), colour);
}

// One compressed sheet for every language's entry of a table.
void PutForEveryLanguage(RomBuilder& rom, uint32_t table, const std::vector<uint8_t>& bytes) {
  const uint32_t packed = rom.Add(EncodeLz77(bytes));
  for (uint32_t language = 0; language < kLanguages; ++language) rom.Put32(table + 4 * language, packed);
}

// Five equal sheet addresses read, to the program's start-up search, as a
// table of the walking units' pictures: a word that is no ROM address
// after a row of such tables (back to back) keeps the search from taking
// them.
void GuardLanguageTables(RomBuilder& rom, uint32_t firstTable, int tables = 1) {
  rom.Put32(firstTable + 4u * kLanguages * static_cast<uint32_t>(tables), 0xFFFFFFFF);
}

// ---- The sound room ----

constexpr uint32_t kRoomPictures = 0x08B03694;     // the room's own tiles, on background 1
constexpr uint32_t kRoomPicturesEnd = 0x08B036B8;  // the player bar's map follows them
constexpr uint32_t kRoomFrame = 0x08B03254;        // its frame's map block, on background 1
constexpr uint32_t kRoomPlayerBar = 0x08B036B8;    // random play's bar, 24 x 3 tiles on background 1
constexpr int kRoomBarColumns = 24;
constexpr int kRoomBarRows = 3;
constexpr uint32_t kRoomPanelSheets = 0x08AEDB44;  // by language: the player's pieces
constexpr uint32_t kRoomPanelColours = 0x08B05D1C;
constexpr uint32_t kRoomMeterTiles = 0x08B035C4;
constexpr uint32_t kRoomMeterColours = 0x08B03634;  // three palettes: low, middle, high
constexpr int kRoomPictureFirstTile = 0x4000 / 32;  // where the room unpacks its pictures
constexpr int kRoomFrameColumns = 30;
// The frame's rule starts past the six columns that stay on the screen
// while the panel has moved the frame 24 tiles right.
constexpr int kRoomRuleFirstColumn = 6;
constexpr int kGuideTitleTexts = 1493;     // + entry
constexpr int kGuideBodyTexts = 1549;      // + entry
constexpr int kGuideGroupTexts = 1450;     // + group (1 to 11)
constexpr int kGuideCategoryTexts = 1442;  // + category
constexpr int kGuideHeaderText = 1462;
constexpr int kRoomHeardText = 1420;
constexpr int kRoomPercentText = 1424;
constexpr int kRoomNotHeardText = 1971;
constexpr int kRoadIntroSong = 3;  // the new game's intro plays it

// The names of the songs, by the table's place: the road's own songs by
// what they are, the others by their number.
std::string SongName(int song) {
  switch (song) {
    case kRoadIntroSong: return "New game";
    case main_road::kPlayerSong: return "Your turn";
    case main_road::kEnemySong: return "The foe moves";
    case main_road::kOtherSong: return "Others move";
    default: return "Song " + std::to_string(song);
  }
}

// The room's own pictures have 36 bytes before the player bar's map: a
// blank tile and a rule in the font palette's plain ink, no more. The
// frame is that rule across the top, on the backdrop's darkest rows; the
// player bar the rule along its lowest row, under the playing song's time.
// Then the player's pieces for random play; the level meters' segments, a
// segment n pixels long at sprite tile 0x300 + n; the scroll bar's pieces;
// its words and the songs' names.
std::vector<uint8_t> RoomBlock(int columns, int rows, int ruleRow, int firstRuleColumn) {
  std::vector<uint8_t> block = {static_cast<uint8_t>(columns - 1), static_cast<uint8_t>(rows - 1)};
  for (int row = rows - 1; row >= 0; --row) {  // a block's rows from the bottom up
    for (int column = 0; column < columns; ++column) {
      const uint16_t entry =
          row == ruleRow && column >= firstRuleColumn ? static_cast<uint16_t>(kRoomPictureFirstTile + 1) : 0;
      block.insert(block.end(), {static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8)});
    }
  }
  return block;
}

void PutSoundRoom(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  TileSheet pictures(2, 1);
  pictures.Box(8 + 0, 3, 8, 2, 0, kReadableInkColor);
  const std::vector<uint8_t> packed = EncodeLz77(pictures.Bytes());
  if (kRoomPictures + packed.size() > kRoomPicturesEnd) {
    std::fprintf(stderr, "road extras: the sound room's pictures run into its player bar's map\n");
    std::abort();
  }
  builder.PutBytes(kRoomPictures, packed);
  builder.PutBytes(kRoomFrame, RoomBlock(kRoomFrameColumns, 2, 1, kRoomRuleFirstColumn));
  builder.PutBytes(kRoomPlayerBar, RoomBlock(kRoomBarColumns, kRoomBarRows, kRoomBarRows - 1, 0));

  // Random play's pieces (sprite tile 0x80 on, 32 to a row): the bar, its
  // end, the position marker and the meters' frame.
  TileSheet panel(kSheetRowTiles, 1);
  panel.Box(0, 3, 32, 2, 0, 1);
  panel.Box(32 + 2, 1, 2, 6, 0, 1);
  for (int i = 0; i < 4; ++i) panel.Box(40 + 3 - i, 1 + i, 1 + 2 * i, 1, 0, 2);
  panel.Box(48, 0, 8, 8, 1, 0);
  PutForEveryLanguage(builder, kRoomPanelSheets, panel.Bytes());
  PutColours(builder, kRoomPanelColours, {{1, Rgb(16, 20, 24)}, {2, Rgb(6, 26, 30)}});
  TileSheet meters(9, 1);
  for (int length = 1; length <= 8; ++length) meters.Box(8 * length, 2, length, 4, 0, 1);
  builder.PutBytes(kRoomMeterTiles, EncodeLz77(meters.Bytes()));
  PutColours(builder, kRoomMeterColours, {{1, Rgb(6, 24, 8)}});
  PutColours(builder, kRoomMeterColours + 32, {{1, Rgb(28, 24, 4)}});
  PutColours(builder, kRoomMeterColours + 64, {{1, Rgb(28, 6, 4)}});

  // The list's scroll bar (16 tiles): track, thumb pieces 1-7 pixels long,
  // a whole one, the end cap and six frames of the arrow.
  TileSheet bar(16, 1);
  bar.Box(3, 0, 2, 8, 0, 1);
  for (int length = 1; length <= 8; ++length) bar.Box(8 * length + 2, 0, 4, length, 0, 2);
  bar.Box(8 * 9 + 1, 6, 6, 2, 0, 1);
  for (int frame = 0; frame < 6; ++frame) {
    const int bob = frame < 3 ? frame : 5 - frame;
    for (int i = 0; i < 3; ++i) bar.Box(8 * (10 + frame) + 3 - i, 5 - i + bob / 2, 2 + 2 * i, 1, 0, 2);
  }
  builder.PutBytes(kMenuScrollBarTiles, EncodeLz77(bar.Bytes()));
  PutColours(builder, kMenuScrollBarPalette, {{1, Rgb(16, 20, 24)}, {2, Rgb(6, 26, 30)}});

  rom.SetText(kRoomHeardText, "Done");  // the support viewer's share of its conversations too
  rom.SetText(kRoomPercentText, "%");
  rom.SetText(kRoomNotHeardText, "Not heard yet");
  // Four songs' name ids are the arena rules' options too; the road hears
  // none of those songs, and the rules keep their words.
  for (int k = 0; k < kSoundRoomSongCount; ++k) {
    const int id = static_cast<int>(kSoundRoomSongs[k].nameId);
    if (LinkArenaTexts().count(id) == 0) rom.SetText(id, SongName(static_cast<int>(kSoundRoomSongs[k].song)));
  }
}

// ---- The support viewer ----

// The road's two units support each other: each one's support list names
// the other, and the pair has three conversations, which the viewer plays
// again once the save marks them viewed. (The viewer is offered once a
// save's header marks a cleared game: no road gets that far.)
constexpr int kSupportFirst = 1;
constexpr int kSupportSecond = 2;
constexpr int kSupportThird = 3;
constexpr uint8_t kSupportGrowth = 1;  // points a turn side by side: the unit list names the partner
constexpr int kSupportTexts = 0xB10;   // the three conversations' words, levels 1 to 3
// A conversation as a game's texts hold one: the two faces placed (0x10
// and the face id less 0x100, two bytes: the first at the left, 0x09, the
// second at the right, 0x0C), then each speaker's line in the talk box,
// each waiting for A (0x03), and the end.
constexpr const char* kSupportWords[3] = {
    "\x09\x10\x02\xFF\x0C\x10\x03\xFF"
    "\x09We march together.\x03\x0CThen keep up.\x03",
    "\x09\x10\x02\xFF\x0C\x10\x03\xFF"
    "\x0CYou held the line.\x03\x09You held the flank.\x03",
    "\x09\x10\x02\xFF\x0C\x10\x03\xFF"
    "\x09Whatever comes...\x03\x0C...we face it as one.\x03",
};
static_assert(road_faces::PortraitOf(kSupportFirst) == 0x02 && road_faces::PortraitOf(kSupportSecond) == 0x03,
              "the conversations' face codes name the pair's portraits");

// A character's support list in place of none, keeping the rest of its
// record as the road's chapters made it.
void GiveSupportPartners(RulesRom& rom, int character, std::initializer_list<int> partners) {
  CharacterSupports supports{};
  for (int partner : partners) {
    supports.growth[supports.partnerCount] = kSupportGrowth;
    supports.partners[supports.partnerCount++] = static_cast<uint8_t>(partner);
  }
  const uint32_t sheet =
      rules_rom::kCharacterSheets + sizeof(CharacterSheet) * static_cast<uint32_t>(character - 1);
  rom.Builder().Put32(sheet + offsetof(CharacterSheet, supportList), rom.AddSupportList(supports));
}

// The support viewer's title sprites, which share the arena window's
// picture (its right half, 16 x 2 tiles): a rule with a dot at their own
// place (top right) and the screen's name at the top left.
std::vector<uint8_t> SupportViewerTitle() {
  constexpr int kFrame = 2;
  constexpr int kWords = 3;
  TileSheet title(16, 2);
  title.Box(0, 8, 44, 1, 0, kFrame);
  title.Box(46, 6, 5, 5, 0, kFrame, true);
  title.Word(64 + 2, 3, "Supports", kWords);
  return title.Bytes();
}

// The talk box a conversation stands in: its frame's tiles (corner, top
// edge, side edge, inside, then the speech tail's pieces) for each step of
// its unfolding, and its colours: a light border round a dark inside on
// which the words read. The steps lie close together, each packed picture
// before the next one's start (the last before the colours): the first
// four show the box's dark shape alone, which packs small enough for the
// room they have, and the last two the finished frame with its border.
void PutTalkBox(RomBuilder& rom) {
  constexpr int kBorder = 1;
  constexpr int kInside = 2;
  constexpr int kFirstBorderedStep = 4;
  const auto sheet = [](bool bordered) {
    TileSheet tiles(10, 1);
    auto tile = [&tiles](int n, int x, int y, int colour) { tiles.Pixel(8 * n + x, y, colour); };
    auto edge = [bordered](bool onEdge) { return onEdge && bordered ? kBorder : kInside; };
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // 0: the top left corner, rounded; 1: the top edge; 2: the left
        // edge; 3: the inside.
        if (!(x == 0 && y == 0)) tile(0, x, y, edge(x == 0 || y == 0));
        tile(1, x, y, edge(y == 0));
        tile(2, x, y, edge(x == 0));
        tile(3, x, y, kInside);
        // 4: the bottom edge where the tail leaves it (open but at its
        // left end); 5 and 6: the tail's halves, narrowing down (drawn
        // mirrored); 7-9: the same pieces for the battle scene's tails.
        for (const int first : {4, 7}) {
          tile(first, x, y, edge(y == 7 && x < 2));
          if (x > y) tile(first + 1, x, y, kInside);
          if (x == y) tile(first + 1, x, y, edge(true));
          if (x < 7 - y) tile(first + 2, x, y, kInside);
          if (x == 7 - y) tile(first + 2, x, y, edge(true));
        }
      }
    }
    return EncodeLz77(tiles.Bytes());
  };
  const std::vector<uint8_t> shape = sheet(false);
  const std::vector<uint8_t> frame = sheet(true);
  for (int step = 0; step < kDialogueBoxFrameSteps; ++step) {
    const uint32_t at = kDialogueBoxFrames[step];
    uint32_t end = kDialogueBoxPalette;
    for (const uint32_t other : kDialogueBoxFrames)
      if (other > at && other < end) end = other;
    attract_screen_rom::PutFitting(rom, at, end, step < kFirstBorderedStep ? shape : frame);
  }
  PutColours(rom, kDialogueBoxPalette, {{kBorder, Rgb(24, 26, 31)}, {kInside, kTalkBoxInsideColour}});
}

// The support viewer's frames on background 1, in the window skin's tiles.
// Each load adds a base to every entry (the list's a tile number too),
// which the entries take off again, the cells outside the frame as well:
// they come to the blank tile 0.
constexpr uint32_t kViewerListMap = 0x08AE94A0;
constexpr int kViewerListMapBase = 0x1200;
constexpr uint32_t kViewerPairMap = 0x08AE953C;
constexpr int kViewerPairMapBase = 0x1000;

enum class Frame { kBorder, kBody };

// A frame's first `rows` rows: its border alone, or its body (the skin's
// fill) without a border.
std::vector<uint8_t> ViewerFrame(int x, int y, int width, int height, int rows, int base, Frame kind) {
  const int columns = x + width;
  std::vector<uint16_t> map(32u * 32u, 0);
  PaintMenuFrame(map.data(), x, y, width, height, -base, 0);
  const uint16_t fill = map[static_cast<size_t>(y + 1) * 32 + static_cast<size_t>(x + 1)];
  std::vector<uint16_t> entries(static_cast<size_t>(columns) * static_cast<size_t>(rows));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const bool inside = c > x && c < columns - 1 && r > y && r < y + height - 1;
      const bool onFrame = c >= x && r >= y && r < y + height;
      const uint16_t entry = kind == Frame::kBody ? (onFrame ? fill : 0)
                             : inside             ? 0
                                                  : map[static_cast<size_t>(r) * 32 + static_cast<size_t>(c)];
      entries[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(c)] =
          entry != 0 ? entry : static_cast<uint16_t>(-base);
    }
  return choice_screens_rom::CompressedTileBlock(columns, rows, entries);
}

void PutSupportViewerFrames(RomBuilder& rom) {
  // The list's rows scroll on background 2, under this one, and reach down
  // to the completion line (row 17): its frame is a border open at the
  // bottom, its sides running down beside that line, its top above the
  // first row. The pair view's words and their icons lie over a window's
  // body round them, without a border: the title's rule runs over its top.
  const std::vector<uint8_t> list = ViewerFrame(1, 3, 28, 16, 18, kViewerListMapBase, Frame::kBorder);
  const std::vector<uint8_t> pair = ViewerFrame(14, 2, 15, 16, 18, kViewerPairMapBase, Frame::kBody);
  // Each must fit before the next, and the pair's find the ROM blank after it.
  std::vector<uint8_t> after(pair.size());
  rom.Read(kViewerPairMap, after.data(), after.size());
  const bool blank = std::all_of(after.begin(), after.end(), [](uint8_t b) { return b == 0; });
  if (kViewerListMap + list.size() > kViewerPairMap || !blank) {
    std::fprintf(stderr, "road extras: the support viewer's frames outgrow their room\n");
    std::abort();
  }
  rom.PutBytes(kViewerListMap, list);
  rom.PutBytes(kViewerPairMap, pair);
}

void PutSupports(RulesRom& rom) {
  PutTalkBox(rom.Builder());
  PutSupportViewerFrames(rom.Builder());
  // The first has three partners (the pair's second, the third character
  // and the recruit), so that his status pages show three affinities; only
  // the pair has conversations.
  GiveSupportPartners(rom, kSupportFirst, {kSupportSecond, kSupportThird, road_preparations_rom::kRecruit});
  GiveSupportPartners(rom, kSupportSecond, {kSupportFirst});
  const uint16_t entry[8] = {
      kSupportFirst, kSupportSecond, kSupportTexts, kSupportTexts + 1, kSupportTexts + 2, 0, 0, 0};
  std::vector<uint8_t> table(reinterpret_cast<const uint8_t*>(entry),
                             reinterpret_cast<const uint8_t*>(entry) + 16);
  table.insert(table.end(), {0xFF, 0xFF});
  rom.Builder().PutBytes(kSupportConversationTable, table);
  for (int level = 0; level < 3; ++level) rom.SetText(kSupportTexts + level, kSupportWords[level]);
  // The conversation: over the road's scene picture (a full-screen scene's
  // text type), the pair's words for the level chosen, until A; then the
  // talk closes, its faces fading away, before the event ends (an event of
  // a screen leaves what it shows to that screen).
  EventScript()
      .Op(0x1A, 1)
      .Op(0x21, 0, {road_rom_tables::kSceneBackdropPicture, 0, 0})
      .Op(0x1B, 0, {static_cast<uint16_t>(-1)})
      .Op(0x1D, 0)
      .Op(0x1B, 2, {0})
      .End()
      .PlaceAt(rom.Builder(), kFixedEventSupportViewerScript);
  PutSupportViewerHeaderWords(rom);
  rom.SetText(1423, "Supports seen");
}

// ---- The guide ----

// The entries the road's guide holds: the first group's three (the map and
// its menus) and the second group's first (the extras). Chapter 0's end
// unlocks them (kGuideUnlockFlags): chapter 2's map menu offers the guide.
struct GuideText {
  int entry;
  const char* title;
  const char* body;
};
// A body's lines are broken by hand and drawn into the entry pane's 18-tile
// lines, from x 88 to the screen's right edge: each stays within 144 pixels
// (kGuideLinePixels), and four lines show at a time.
constexpr GuideText kGuideTexts[] = {
    {0, "Moving",
     "A picks a unit, the\x01"
     "arrows its way, A\x01"
     "again sends it. Wait\x01"
     "ends its turn."},
    {1, "Fighting",
     "Beside a foe, Attack\x01"
     "shows the forecast:\x01"
     "damage, hit and crit.\x01"
     "A strikes, B goes back."},
    {2, "The map menu",
     "A on an empty cell\x01"
     "opens it: Units,\x01"
     "Status, Guide, Options,\x01"
     "Suspend and End."},
    {3, "The extras",
     "The title's file menu\x01"
     "offers the sound room\x01"
     "and the link arena,\x01"
     "once a game is saved."},
};

constexpr int kGuideLinePixels = 18 * 8;

void PutGuide(RulesRom& rom) {
  for (const GuideText& text : kGuideTexts) {
    const std::string body = text.body;
    for (size_t from = 0; from <= body.size();) {
      const size_t end = std::min(body.find('\x01', from), body.size());
      if (ReadableTextWidth(body.substr(from, end - from)) > kGuideLinePixels) {
        std::fprintf(stderr, "road extras: guide entry %d has a line wider than its pane: \"%s\"\n",
                     text.entry, body.substr(from, end - from).c_str());
        std::abort();
      }
      from = end + 1;
    }
    rom.SetText(kGuideTitleTexts + text.entry, text.title);
    rom.SetText(kGuideBodyTexts + text.entry, text.body);
  }
  rom.SetText(kGuideGroupTexts + 1, "The map");
  rom.SetText(kGuideGroupTexts + 2, "The title");
  rom.SetText(kGuideCategoryTexts + 0, "Playing");
  rom.SetText(kGuideCategoryTexts + 1, "Menus");
  rom.SetText(kGuideHeaderText, "Topic: ");  // the group's name follows at once
  map_menu_lists_rom::PutGuidePictures(rom.Builder());
}

// ---- The link arena ----

constexpr uint32_t kLobbyButtonSheets = 0x087C0108;     // by language
constexpr uint32_t kArenaTitleStripTable = 0x087C0C78;  // by language
constexpr uint32_t kTitleImageTables = 0x08A90AD0;      // a table of chapter title images by language
constexpr uint32_t kLobbyButtonColours = 0x087CE3C8;    // banks: chosen, offered, not offered
constexpr int kLobbyButtonWidth = 64;
constexpr int kLobbyButtonHeight = 32;
constexpr const char* kLobbyNames[] = {"Teams", "Practice", "Linked", "Results", "Rules"};
// The lobby's sheet: a button is 8 x 4 tiles, four to a row.

// The lobby's five buttons: a framed box with the mode's name, 18 pixels
// high so that the buttons, 20 apart down their diagonal, do not cover one
// another. The chosen one is brighter; the words are white, grey on a mode
// not offered yet. Colour 1 of the chosen one's palette pulses through
// greys up to the words' white: a line inside the button, 3 rows above its
// frame's bottom, takes it, one pixel high and clear of every text line's
// rows (a line's rows reach kReadableGlyphTop rows above its capitals: the
// button's own words end 2 rows above it, and the next button's line, 20
// lower, begins 3 rows below it), so that no reading takes it for text
// whatever grey the pulse is at; the other buttons' palettes give it their
// frame's colour. The practice button's opponent counts (one to three
// foes) and the arrows beside them.
constexpr int kLobbyButtonDrawnHeight = 18;
constexpr int kLobbyCountLeft = 4;      // the count's box, from its picture's left
constexpr int kLobbyCountDigitTop = 4;  // the digit's first row, 7 high in the 16
constexpr int kLobbyGlow = 1;
constexpr int kLobbyFrame = 2;
constexpr int kLobbyWords = 3;
constexpr int kLobbyBody = 4;
constexpr int kBurstPulse = 14;
constexpr uint16_t kLobbyGlowStart = Rgb(16, 16, 16);  // the pulse's first grey

constexpr int LobbyButtonX(int entry) { return kLobbyButtonWidth * (entry % 4); }
constexpr int LobbyButtonY(int entry) { return kLobbyButtonHeight * (entry / 4); }

// The line the chosen button's pulse lights, and its colour in each of the
// three palettes (chosen, offered, not offered).
void DrawLobbyGlow(TileSheet& sheet, int entry) {
  sheet.Box(LobbyButtonX(entry) + 4, LobbyButtonY(entry) + kLobbyButtonDrawnHeight - 4, kLobbyButtonWidth - 8,
            1, 0, kLobbyGlow);
}
constexpr uint16_t kLobbyGlows[3] = {kLobbyGlowStart, Rgb(12, 14, 20), Rgb(8, 8, 10)};

void PutLobbyButtons(RomBuilder& rom) {
  TileSheet sheet(kSheetRowTiles, 8);
  for (int entry = 0; entry < 5; ++entry) {
    const int x = LobbyButtonX(entry);
    const int y = LobbyButtonY(entry);
    sheet.Box(x, y, kLobbyButtonWidth, kLobbyButtonDrawnHeight, kLobbyFrame, kLobbyBody, true);
    DrawLobbyGlow(sheet, entry);
    sheet.Word(x + 6, y + 3, kLobbyNames[entry], kLobbyWords);
  }
  // A count's 16 x 16 picture stands 5 pixels right of the left arrow's
  // place, whose ink reaches 7 pixels in at its widest frame: the box
  // starts 4 columns in, a blank column clear of it, and the digit stands
  // in the box's middle, a blank line inside the frame all round.
  for (int count = 0; count < 3; ++count) {
    const int x = 8 * (8 + 2 * count);
    const std::string digit(1, static_cast<char>('1' + count));
    sheet.Box(x + kLobbyCountLeft, 32, 16 - kLobbyCountLeft, 16, kLobbyFrame, kLobbyBody, true);
    const int inkWidth = ReadableTextWidth(digit) - 1;
    sheet.Word(x + kLobbyCountLeft + (16 - kLobbyCountLeft - inkWidth) / 2, 32 + kLobbyCountDigitTop, digit,
               kLobbyWords);
  }
  for (int frame = 0; frame < 6; ++frame) {  // pointing left; flipped for the right one
    const int x = 8 * (16 + frame) + (frame < 3 ? frame : 5 - frame);
    for (int i = 0; i < 4; ++i) sheet.Box(x + 2 + i, 32 + 4 - i, 1, 1 + 2 * i, 0, kLobbyFrame);
  }
  // The selection burst's corner, an L in the colour its cycle turns
  // (colour 14 of the burst's bank 6, 366).
  sheet.Box(8 * 31, 32, 5, 2, 0, kBurstPulse);
  sheet.Box(8 * 31, 32, 2, 5, 0, kBurstPulse);
  PutForEveryLanguage(rom, kLobbyButtonSheets, sheet.Bytes());
  const uint16_t white = Rgb(31, 31, 31);
  PutColours(rom, kLobbyButtonColours,
             {{kLobbyGlow, kLobbyGlows[0]},
              {kLobbyFrame, Rgb(6, 26, 30)},
              {kLobbyWords, white},
              {kLobbyBody, Rgb(6, 10, 24)}});
  PutColours(rom, kLobbyButtonColours + 32,
             {{kLobbyGlow, kLobbyGlows[1]},
              {kLobbyFrame, kLobbyGlows[1]},
              {kLobbyWords, white},
              {kLobbyBody, Rgb(3, 4, 12)}});
  PutColours(rom, kLobbyButtonColours + 64,
             {{kLobbyGlow, kLobbyGlows[2]},
              {kLobbyFrame, kLobbyGlows[2]},
              {kLobbyWords, Rgb(16, 16, 16)},
              {kLobbyBody, Rgb(3, 3, 5)}});
}

// The arena's map: a plain 15 x 10 field in a sand colour of its own, its
// assets from entry 64 of the asset table on (clear of the road's
// chapters'), with no events. The teams stand on its four sides.
constexpr int kArenaFirstAsset = 64;
constexpr int kArenaMapWidth = 15;
constexpr int kArenaMapHeight = 10;
constexpr int kArenaMetatiles = 64;
constexpr int kArenaPlainTerrain = 1;

void PutArenaChapter(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  int next = kArenaFirstAsset;
  auto asset = [&](uint32_t address) {
    rom.PutChapterAsset(next, address);
    return static_cast<uint8_t>(next++);
  };
  std::vector<uint16_t> entries;
  std::vector<uint8_t> terrains(kArenaMetatiles, kArenaPlainTerrain);
  for (int n = 0; n < kArenaMetatiles; ++n)
    for (int corner = 0; corner < 4; ++corner) entries.push_back(static_cast<uint16_t>(n * 4 + corner + 1));
  const std::vector<uint16_t> values(kArenaMapWidth * kArenaMapHeight, 4 * kArenaPlainTerrain);
  const uint32_t empty = builder.Add(std::vector<uint8_t>(16, 0));
  const uint32_t end = EventScript().End().Place(builder);
  std::vector<uint8_t> events(kChapterEventDataBytes, 0);
  for (int list = 0; list < 10; ++list) std::memcpy(&events[4 * list], &empty, 4);
  std::memcpy(&events[kChapterEventOpeningOffset], &end, 4);
  std::memcpy(&events[kChapterEventEndingOffset], &end, 4);
  ChapterInfo info{};
  constexpr size_t kTileBytes = 32;
  // Tile 0 blank, as a tileset's first tile is: layers sharing the
  // tileset's tiles are cleared to it (the warp column's).
  std::vector<uint8_t> tileset(kTileBytes * (4 * kArenaMetatiles + 1), 0x11);
  std::fill_n(tileset.begin(), kTileBytes, 0);
  info.tilesetAsset = asset(rom.AddCompressed(tileset));
  info.paletteAsset = asset(rom.AddPalette(std::vector<uint16_t>(160, kArenaMapColour)));
  info.tileConfigAsset = asset(rom.AddTileConfig(entries, terrains));
  info.mapAsset = asset(rom.AddMap(kArenaMapWidth, kArenaMapHeight, values));
  info.mapChangesAsset = asset(rom.AddMapChanges({}));
  info.eventDataAsset = asset(builder.Add(events));
  info.introSong = 0xFFFF;
  info.goalBytes[1] = 255;
  rom.AddChapter(kLinkArenaChapter, info);
}

// The team name entry's keys: 81 records of 64 bytes, the first six the
// special keys, record 5 the end key.
constexpr uint32_t kNameKeys = 0x080D941C;
constexpr int kNameKeyBytes = 64;
constexpr int kNameKeyCount = 81;
constexpr int kNameKeyEnd = 5;
// A grid key stands 12 pixels right of the one before it in its row, the
// rows 16 pixels apart from the first label line (y 72). The first column
// stands 14 pixels in, so that its highlight (4 pixels left of the key)
// lies inside the keyboard's window, which starts a column in; the words
// of the last row stand in every third column from 3 to 12, 36 pixels
// apart, so that a word's highlight (two squares, 32 pixels from 4 left of
// it) ends before the next word's first letter, and end left of x 192,
// clear of the two button hints the screen puts at x 196 beside the last
// rows.
constexpr int kNameKeyStep = 12;
constexpr int kNameKeyFirstX = 14;
constexpr int kNameKeyFirstY = 72;
constexpr int kNameKeyWordsFirstColumn = 3;
constexpr int kNameKeyWordsColumnStep = 3;

struct NameKey {
  std::string labels[2][2];  // [page][variant]; "" none
  uint8_t type = kNameKeyCharacter;
  uint8_t size = 0;  // the cursor's highlight: 0 for a letter, 1 for a word
};

// Letters on the first page (their small forms as the second variant, R
// turns one), small letters on the second; digits and a few signs on both;
// on the last row the two page keys, delete and end as words.
NameKey GridKey(int row, int column) {
  NameKey key;
  const int at = row * kTeamNameGridColumns + column;
  const std::string signs = "456789-.'!?&+/";
  auto both = [&](const std::string& label) { key.labels[0][0] = key.labels[1][0] = label; };
  if (at < 26) {
    const std::string capital(1, static_cast<char>('A' + at));
    const std::string small(1, static_cast<char>('a' + at));
    key.labels[0][0] = key.labels[1][1] = capital;
    key.labels[0][1] = key.labels[1][0] = small;
  } else if (at < 30) {
    both(std::string(1, static_cast<char>('0' + at - 26)));
  } else if (at < 30 + static_cast<int>(signs.size())) {
    both(signs.substr(static_cast<size_t>(at - 30), 1));
  } else if (row == kTeamNameGridRows - 1 && column >= kNameKeyWordsFirstColumn &&
             (column - kNameKeyWordsFirstColumn) % kNameKeyWordsColumnStep == 0 &&
             (column - kNameKeyWordsFirstColumn) / kNameKeyWordsColumnStep < 4) {
    const struct {
      const char* label;
      uint8_t type;
    } specials[] = {
        {"ABC", kNameKeyPage0}, {"abc", kNameKeyPage1}, {"Del", kNameKeyDelete}, {"End", kNameKeyEnd}};
    const auto& special = specials[(column - kNameKeyWordsFirstColumn) / kNameKeyWordsColumnStep];
    both(special.label);
    key.type = special.type;
    key.size = 1;
  }
  return key;
}

void PutNameKeyboard(RomBuilder& rom) {
  std::map<std::string, uint32_t> strings;
  auto text = [&](const std::string& label) -> uint32_t {
    if (label.empty()) return 0;
    auto [it, added] = strings.emplace(label, 0);
    if (added) {
      std::vector<uint8_t> bytes(label.begin(), label.end());
      bytes.push_back(0);
      it->second = rom.Add(bytes);
    }
    return it->second;
  };
  const uint32_t empty = rom.Add(std::vector<uint8_t>{0});
  auto put = [&](int record, const NameKey& key, int x, int y, const int neighbours[4]) {
    const uint32_t at = kNameKeys + static_cast<uint32_t>(kNameKeyBytes * record);
    for (int page = 0; page < 4; ++page) {
      for (int variant = 0; variant < 3; ++variant) {
        const std::string label = page < 2 && variant < 2 ? key.labels[page][variant] : "";
        rom.Put32(at + 4u * static_cast<uint32_t>(3 * page + variant), label.empty() ? empty : text(label));
      }
    }
    rom.Put16(at + 48, static_cast<uint16_t>(x));
    rom.Put16(at + 50, static_cast<uint16_t>(y));
    rom.Put8(at + 52, key.size);
    for (int d = 0; d < 4; ++d)
      rom.Put16(at + 54 + 2u * static_cast<uint32_t>(d), static_cast<uint16_t>(neighbours[d]));
    rom.Put8(at + 62, key.type);
  };
  auto grid = [](int row, int column) {
    const int r = row < 0 ? 0 : row >= kTeamNameGridRows ? kTeamNameGridRows - 1 : row;
    const int c = column < 0 ? 0 : column >= kTeamNameGridColumns ? kTeamNameGridColumns - 1 : column;
    return static_cast<int>(kTeamNameKeyGrid[r][c]);
  };
  for (int row = 0; row < kTeamNameGridRows; ++row) {
    for (int column = 0; column < kTeamNameGridColumns; ++column) {
      const int neighbours[4] = {grid(row - 1, column), grid(row + 1, column), grid(row, column - 1),
                                 grid(row, column + 1)};
      const int x = kNameKeyFirstX + kNameKeyStep * column;
      const int y = kNameKeyFirstY + 16 * row;
      const NameKey key = GridKey(row, column);
      put(grid(row, column), key, x, y, neighbours);
      // The end key's own record stands where the grid's end key does.
      if (key.type == kNameKeyEnd) put(kNameKeyEnd, key, x, y, neighbours);
    }
  }
  const int toTheFirst[4] = {6, 6, 6, 6};
  for (int record = 0; record < kNameKeyEnd; ++record) {
    NameKey none;
    none.type = kNameKeyNothing;
    put(record, none, 0, 0, toTheFirst);
  }
  static_assert(kNameKeyCount == 6 + kTeamNameGridRows * kTeamNameGridColumns);
}

// ---- The arena screens' frames ----

constexpr uint32_t kTitleFrameTiles = 0x087D365C;
constexpr uint32_t kTitleFrameMap = 0x087D37A0;
constexpr uint32_t kTeamListFrameMap = 0x087CE720;
constexpr uint32_t kKeyboardFrameMap = 0x087CE970;
constexpr int kKeyboardFrameRows = 12;
constexpr uint32_t kRankingFrameMap = 0x087CEC44;
constexpr uint32_t kRulesFrameMap = 0x087CEF58;
constexpr uint32_t kTeamListButtonColours = 0x08AE5154;
constexpr int kTitleTilesAt = 0x5C00 / 32;
constexpr int kNameEntryTitleTilesAt = 0x500 / 32;

// The widgets' sheet (sprite tile 0x240, six rows of 32 tiles) in the
// widgets' palette (the frames' first, object bank 3): where each widget
// takes its tiles is the program's; what they show is ours. The marks that
// point at a choice are cyan; the frames a light steel; text is never
// covered, and none of them is a text colour.
constexpr uint32_t kArenaListPanelSheets = 0x087BF71C;  // by language, after the frame sheets
constexpr int kWidgetMark = 4;
constexpr int kWidgetDark = 5;
constexpr int kWidgetFrame = 2;  // the frames' light steel (score panels share it)
constexpr int kWidgetWords = 3;  // white, as the screens' titles
// The pieces that pulse stand in their colour cycles' banks and take the
// cycled colours: the key highlight and the caret colour 11 of bank 9
// (411) (the burst's corners, colour 14 of bank 6, are the lobby's), the start prompt's
// word colour 14 of bank 8 (398), its frame and body the rankings' colours
// that bank 8 takes; the team list's frame colour 14 of bank 3 in practice
// (318) and of bank 8 in the other modes (398); the result's highlight any
// colour of bank 3, whose fifteen the result screen rolls (305-319).
constexpr int kNamePulse = 11;
constexpr int kListFramePulse = 14;
constexpr int kPromptPulse = 14;
constexpr int kPromptFrame = 13;
constexpr int kPromptBody = 7;
constexpr int kRankHighlightPulse = 8;

TileSheet ArenaWidgetSheet() {
  TileSheet sheet(kSheetRowTiles, 6);
  auto at = [](int column, int row) { return std::pair{8 * column, 8 * row}; };
  // The scroll bar: track, thumb, its end and the cap; six frames of an
  // up arrow (flipped for down), bobbing.
  {
    auto [x, y] = at(0, 0);
    sheet.Box(x + 3, y, 2, 8, 0, kWidgetFrame);
    sheet.Box(x + 8 + 2, y, 4, 8, 0, kWidgetMark);
    sheet.Box(x + 16 + 2, y, 4, 6, 0, kWidgetMark);
    sheet.Box(x + 24 + 1, y + 6, 6, 2, 0, kWidgetFrame);
    for (int frame = 0; frame < 6; ++frame) {
      const int bob = frame < 3 ? frame : 5 - frame;
      for (int i = 0; i < 3; ++i)
        sheet.Box(x + 8 * (4 + frame) + 3 - i, y + 2 + bob + i, 2 + 2 * i, 1, 0, kWidgetMark);
    }
  }
  // The rule bullet, a dot.
  sheet.Box(8 * 30 + 2, 2, 4, 4, 0, kWidgetMark, true);
  // The wait screen's pointer at the own position: a 16 x 16 arrow pointing
  // right, in the colour the player markers' cycle turns (colour 8 of its
  // bank).
  constexpr int kPointerColour = 8;
  for (int i = 0; i < 6; ++i) sheet.Box(8 * 14 + 4 + i, 2 + i, 1, 12 - 2 * i, 0, kPointerColour);
  // The wait screen's marker of a position: a tab before its line, level
  // with the line's letters (rows 3-12), in the position's colour (colour 1
  // of its bank, the team's).
  constexpr int kTeamColour = 1;
  sheet.Box(8 * 26 + 2, 32 + 3, 4, 10, 0, kTeamColour);
  // The team list's marker of the chosen team: a tab before its name, level
  // with the name's letters (rows 3-12).
  sheet.Box(8 * 24 + 2, 3, 4, 10, 0, kWidgetMark);
  // The result's highlight, a 32 x 16 band that the new entry's row repeats
  // under its whole row: rules along the row's top and bottom edges, clear
  // of its letters, in a colour its cycle turns (all fifteen roll).
  sheet.Box(8 * 16, 0, 32, 2, 0, kRankHighlightPulse);
  sheet.Box(8 * 16, 14, 32, 2, 0, kRankHighlightPulse);
  // The marked action row: an arrow left of its label, level with its
  // letters and clear of the screen's edge, and a rule under the letters
  // (the row lies under its label's whole text line, the letters in rows
  // 3-12).
  {
    auto [x, y] = at(8, 2);
    for (int i = 0; i < 4; ++i) sheet.Box(x + 2 + i, y + 5 + i, 1, 7 - 2 * i, 0, kWidgetMark);
    sheet.Box(x + 8, y + 14, 52, 2, 0, kWidgetMark);
  }
  // A practice entry: a square in its team's colour (colour 1 of the
  // team's bank, 3 + entry) before its name; the entry being filled: a rule
  // over its name and a bar before it, in the frames' steel (colour 2 of
  // every team bank). The pieces rest 2 pixels left of the screen's edge,
  // and the name's letters start 8 pixels in: the square stands whole on
  // the screen, level with the letters (rows 3-12 of the name's line).
  sheet.Box(8 * 16 + 3, 16 + 5, 5, 5, 0, kTeamColour);
  sheet.Box(8 * 24 + 8, 16 + 1, 56, 2, 0, kWidgetFrame);
  sheet.Box(8 * 24 + 8, 16 + 1, 2, 15, 0, kWidgetFrame);
  // The key highlight's left end, middle and right end: rules over and
  // under the key and bars beside it, a closed box clear of its label's
  // letters (rows 5-12 of the squares, from the label's left edge on).
  {
    auto [x, y] = at(8, 4);
    for (int piece = 0; piece < 3; ++piece) {
      sheet.Box(x + 16 * piece, y + 1, 16, 2, 0, kNamePulse);
      sheet.Box(x + 16 * piece, y + 14, 16, 2, 0, kNamePulse);
    }
    sheet.Box(x, y + 1, 2, 15, 0, kNamePulse);
    sheet.Box(x + 46, y + 1, 2, 15, 0, kNamePulse);
  }
  // The team list's frame at (88, 32): a rule over the list, two pixels
  // high, above the rows' letters.
  {
    auto [x, y] = at(0, 4);
    sheet.Box(x + 2, y, 60, 2, 0, kListFramePulse);
  }
  // The caret: a bar under the next letter's place.
  sheet.Box(8 * 14, 32 + 9, 6, 2, 0, kNamePulse);
  // The name frame: a rule above the name.
  sheet.Box(8 * 16, 32 + 2, 32, 1, 0, kWidgetFrame);
  return sheet;
}

// The screens' frames on background 2 (in the window palette, bank 1):
// tiles of the title frame's graphics, which each screen unpacks at its
// title's tile offset (0x5C00, or 0x500 for the name entry). Panels of the
// window's body behind the title, the team list, the rankings, the rules
// and the keyboard keep their words off the backdrop.
enum FrameTile : uint16_t { kFrameNone, kFrameBody, kFrameTop, kFrameBottom, kFrameLeft, kFrameRight };

// The screens blend background 2 over the backdrop, brightening it: the
// skin's light colour would turn white there, a text colour; the edges are
// its dark one.
std::vector<uint8_t> FrameTiles() {
  constexpr int kBody = 1;
  constexpr int kDark = 13;
  TileSheet tiles(6, 1);
  for (int tile = kFrameBody; tile <= kFrameRight; ++tile) tiles.Box(8 * tile, 0, 8, 8, 0, kBody);
  tiles.Box(8 * kFrameTop, 0, 8, 1, 0, kDark);
  tiles.Box(8 * kFrameBottom, 7, 8, 1, 0, kDark);
  tiles.Box(8 * kFrameLeft, 0, 1, 8, 0, kDark);
  tiles.Box(8 * kFrameRight + 7, 0, 1, 8, 0, kDark);
  return tiles.Bytes();
}

// A panel `columns` x `rows` with its edges, in a block of its size whose
// entries count from `first`; the block stores its rows from the bottom up.
std::vector<uint8_t> PanelBlock(int columns, int rows, int first, bool compressed, int indent = 0) {
  std::vector<uint16_t> entries;
  columns += indent;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < indent; ++c) entries.push_back(static_cast<uint16_t>(first + kFrameNone));
    for (int c = indent; c < columns; ++c) {
      const FrameTile tile = r == 0             ? kFrameTop
                             : r == rows - 1    ? kFrameBottom
                             : c == indent      ? kFrameLeft
                             : c == columns - 1 ? kFrameRight
                                                : kFrameBody;
      entries.push_back(static_cast<uint16_t>(first + tile));
    }
  }
  if (compressed) return choice_screens_rom::CompressedTileBlock(columns, rows, entries);
  std::vector<uint8_t> block = {static_cast<uint8_t>(columns - 1), static_cast<uint8_t>(rows - 1)};
  for (int r = rows - 1; r >= 0; --r) {
    for (int c = 0; c < columns; ++c) {
      const uint16_t entry = entries[static_cast<size_t>(r * columns + c)];
      block.push_back(static_cast<uint8_t>(entry));
      block.push_back(static_cast<uint8_t>(entry >> 8));
    }
  }
  return block;
}

void PutArenaFrames(RomBuilder& rom) {
  rom.PutBytes(kTitleFrameTiles, EncodeLz77(FrameTiles()));
  // Behind the title at (20, 8): from the map's top left, its tiles counted
  // from the title's tile offset.
  rom.PutBytes(kTitleFrameMap, PanelBlock(14, 4, 0, false));
  rom.PutBytes(kTeamListFrameMap, PanelBlock(21, 14, kTitleTilesAt, true));  // from column 9, row 4
  rom.PutBytes(kRankingFrameMap, PanelBlock(28, 14, kTitleTilesAt, true));   // from column 1, row 4
  rom.PutBytes(kRulesFrameMap, PanelBlock(28, 12, kTitleTilesAt, true));     // from column 1, row 5
  // From row 8 at the map's left edge: a column of nothing first, so that
  // the window stands clear of the screen's edge. Twelve rows, to the
  // screen's foot: the last key row's highlight (from y 137, 16 high)
  // ends inside it, not on its edge.
  rom.PutBytes(kKeyboardFrameMap, PanelBlock(28, kKeyboardFrameRows, kNameEntryTitleTilesAt, true, 1));
}

// ---- The arena battle ----

constexpr uint32_t kArenaBannerTexts = 0x087C0E70;     // by language
constexpr uint32_t kArenaBannerPictures = 0x080DAF00;  // by language: four teams' pictures, a tile offset
constexpr uint32_t kArenaBannerBands[4] = {0x087D1964, 0x087D19A4, 0x087D1984, 0x087D19C4};
constexpr int kBannerRowTiles = 32;
constexpr int kBannerPictureColumn = 15;  // where the team's number goes on the band
constexpr int kBannerInk = kReadableInkColor;
constexpr int kBannerFill = kReadableFillColor;

// The phase banner at a team's turn: "Team" and the team's number, on a
// band in the team's colour (the battle map's banner otherwise).
void PutArenaBanner(RomBuilder& rom) {
  std::vector<uint8_t> band(32u * kBannerRowTiles * 3, kBannerFill * 0x11);
  const std::string words = "Team";
  // A space's width before the number (its glyph starts a column in).
  DrawReadableText(band, kBannerRowTiles, 8 * kBannerPictureColumn - 7 - ReadableTextWidth(words), 0, words,
                   kBannerInk);
  PutForEveryLanguage(rom, kArenaBannerTexts, band);
  std::vector<uint32_t> pictures;
  for (int team = 0; team < 4; ++team) {
    // 3 x 3 tiles, row by row: the number, on the band's own rows.
    std::vector<uint8_t> rows(32u * kBannerRowTiles * 3, kBannerFill * 0x11);
    DrawReadableText(rows, kBannerRowTiles, 1, 0, std::string(1, static_cast<char>('1' + team)), kBannerInk);
    std::vector<uint8_t> picture;
    for (int r = 0; r < 3; ++r) {
      const auto from = rows.begin() + 32 * kBannerRowTiles * r;
      picture.insert(picture.end(), from, from + 32 * 3);
    }
    pictures.push_back(rom.Add(EncodeLz77(picture)));
    const uint16_t colours[5] = {0, 0, Rgb(31, 31, 31), Rgb(1, 1, 4), kArenaTeamColours[team]};
    for (int i = 0; i < 5; ++i) {
      rom.Put16(kArenaBannerBands[team] + 2u * static_cast<uint32_t>(i), colours[i]);
      rom.Put16(kPhaseBannerObjColors[team] + 2u * static_cast<uint32_t>(i), colours[i]);
    }
    PutColours(rom, kArenaFramePalettes + 32u * static_cast<uint32_t>(team), {{1, kArenaTeamColours[team]}});
  }
  // The badge that zooms in at the banner's left: none, rather than what
  // the screen before left in its tiles.
  rom.PutBytes(kPhaseBadgeTilesRom, EncodeLz77(std::vector<uint8_t>(32u * kBannerRowTiles * 4, 0)));
  for (uint32_t language = 0; language < kLanguages; ++language) {
    const uint32_t row = kArenaBannerPictures + 20 * language;
    for (uint32_t team = 0; team < 4; ++team) rom.Put32(row + 4 * team, pictures[team]);
    rom.Put16(row + 16, kBannerPictureColumn);
  }
}

// The standings' sprites (object palette 7): on the first sheet (sprite
// tile 0x300) each team's badge, a square in its colour; on the second
// (tile 0x340, over the first's third row on) team 3's badge in its first
// columns, the row's frame piece from column 9, a rule under the team's
// name, and the ranks' numerals, which the rows take 0x50 tiles after the
// first sheet's start.
constexpr int kStandingsInk = 6;
constexpr int kStandingsRule = 5;

void PutArenaStandingsSheets(RomBuilder& rom) {
  TileSheet badges(kSheetRowTiles, 2);
  const int badgeColumns[3] = {0, 9, 18};  // team 3's lies on the second sheet
  for (int team = 0; team < 3; ++team)
    badges.Box(8 * badgeColumns[team] + 3, 3, 10, 10, kStandingsRule, 1 + team);
  TileSheet rows(kSheetRowTiles, 2);
  rows.Box(3, 3, 10, 10, kStandingsRule, 4);
  rows.Box(8 * 9, 14, 32, 1, 0, kStandingsRule);
  const char* const numerals[4] = {"#1", "#2", "#3", "#4"};
  for (int rank = 0; rank < 4; ++rank) rows.Word(8 * (16 + 4 * rank) + 1, 3, numerals[rank], kStandingsInk);
  PutForEveryLanguage(rom, kArenaStandingsGraphicsTableA, badges.Bytes());
  PutForEveryLanguage(rom, kArenaStandingsGraphicsTableB, rows.Bytes());
  PutColours(rom, kArenaStandingsObjPalette,
             {{1, kArenaTeamColours[0]},
              {2, kArenaTeamColours[1]},
              {3, kArenaTeamColours[2]},
              {4, kArenaTeamColours[3]},
              {kStandingsRule, Rgb(16, 20, 24)},
              {kStandingsInk, Rgb(31, 27, 8)}});
}

// The standings' backdrop on background 3 (palette banks 10-13): a night
// sky darkening upwards in four bands of dithered rows, under the ranks'
// bands, which blend over it.
void PutArenaStandingsBackdrop(RomBuilder& rom) {
  constexpr int kShades = 4;
  TileSheet tiles(kShades, 1);
  for (int shade = 0; shade < kShades; ++shade) {
    tiles.Box(8 * shade, 0, 8, 8, 0, 1 + shade);
    for (int x = 0; x < 8; x += 2) tiles.Pixel(8 * shade + x + (shade & 1), 3, 1 + (shade + 1) % kShades);
  }
  rom.PutBytes(kArenaStandingsBackdropTiles, EncodeLz77(tiles.Bytes()));
  constexpr int kColumns = 30;
  constexpr int kRows = 20;
  std::vector<uint16_t> entries;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column)
      entries.push_back(static_cast<uint16_t>(row * kShades / kRows));
  }
  rom.PutBytes(kArenaStandingsBackdropMap, choice_screens_rom::CompressedTileBlock(kColumns, kRows, entries));
  for (uint32_t bank = 0; bank < 4; ++bank) {
    PutColours(rom, kArenaStandingsBackdropPalettes + 32 * bank,
               {{1, Rgb(2, 2, 8)}, {2, Rgb(3, 4, 11)}, {3, Rgb(4, 6, 14)}, {4, Rgb(6, 8, 17)}});
  }
}

// The column of light a unit warps in and out by (the map's column effect):
// three tiles (a full light one, a dim one, a dim half) and ten 4 x 6-entry
// frames side by side on a sheet 32 entries wide, growing, full, then
// narrowing away. Its palette goes to the background bank the second
// team's score panel takes: colours 1 and 2 stay that panel's.
constexpr int kColumnLight = 3;
constexpr int kColumnDim = 4;

void PutArenaWarpColumn(RomBuilder& rom) {
  TileSheet tiles(4, 1);
  tiles.Box(8, 0, 8, 8, 0, kColumnLight);
  tiles.Box(16, 0, 8, 8, 0, kColumnDim);
  tiles.Box(24, 0, 4, 8, 0, kColumnDim);
  rom.PutBytes(kMapEfxColumnTiles, EncodeLz77(tiles.Bytes()));
  constexpr int kFrames = 10;
  constexpr int kSheetWide = 32;
  std::vector<uint16_t> sheet(static_cast<size_t>(kSheetWide * 6 * 2), 0);
  for (int frame = 0; frame < kFrames; ++frame) {
    // Rows lit from the bottom (row 5) up, and the tile of the middle two columns.
    const int rows = frame < 3 ? 2 * (frame + 1) : frame < 4 ? 6 : 10 - frame;
    const uint16_t middle = frame < 6 ? 1 : frame < 8 ? 2 : 3;
    for (int r = 6 - rows; r < 6; ++r) {
      for (int c = 1; c <= 2; ++c) {
        const size_t at = static_cast<size_t>((frame / 8 * 6 + r) * kSheetWide + 4 * (frame % 8) + c);
        sheet[at] = middle;
      }
    }
  }
  std::vector<uint8_t> bytes;
  for (const uint16_t entry : sheet)
    bytes.insert(bytes.end(), {static_cast<uint8_t>(entry), static_cast<uint8_t>(entry >> 8)});
  rom.PutBytes(kMapEfxColumnSheet, bytes);
  PutColours(rom, kMapEfxColumnPalette,
             {{1, kArenaTeamColours[1]},
              {2, kLinkArenaBlockFrame},
              {kColumnLight, Rgb(26, 30, 31)},
              {kColumnDim, Rgb(12, 22, 30)}});
}

// The team terminal's panel of a save it cannot take (no title: the
// program shows the one for no data) reads "No game".
void PutNoGameTitle(RomBuilder& rom) {
  TileSheet sheet(32, 2);
  sheet.Word(sheet.Word(12, 3, "No", 1) + kTitleWordGap, 3, "game", 1);
  const uint32_t image = rom.Add(EncodeLz77(sheet.Bytes()));
  const std::vector<uint8_t> bytes = rom.Bytes();
  for (uint32_t language = 0; language < kLanguages; ++language) {
    uint32_t table = 0;
    std::memcpy(&table, &bytes[kTitleImageTables + 4 * language - 0x08000000u], 4);
    rom.Put32(table + 12u * kTitleIdNone, image);
  }
}

constexpr int kRoadLinkErrorText = 2161;
// The arena battle's two questions, each an event of its own asking a
// yes/no question whose first answer is taken: give up, and a draw after
// the stalemate. As a game's event asks such a question, a speaker (0x0A,
// the third place from the left, no portrait) says it in the dialogue's
// box, which reads apart from the map and its units, and its hand starts
// on the second answer (0x19), so that a hurried A keeps the battle going.
// The box closes before the event ends: the battle goes on under it when
// the answer is no. A question waits for its answer: Start cannot skip it,
// as a skipped map event leaves the screen faded to black for the script
// to bring back, and these have nothing to bring it back with. The
// questions' words are the road's own messages (the events name them),
// clear of the ids the game reads itself.
constexpr int kRoadGiveUpText = 0xB78;
constexpr int kRoadDrawText = 0xB79;
constexpr uint16_t kRoadQuestionNotSkippable = 3;  // the skip mode command's mode

void PutArenaQuestions(RulesRom& rom) {
  rom.SetText(kRoadGiveUpText, "\x0AGive up this battle?\x19");
  rom.SetText(kRoadDrawText, "\x0AEnd it as a draw?\x19");
  const std::pair<uint32_t, int> questions[] = {{kArenaGiveUpEvent, kRoadGiveUpText},
                                                {kArenaDrawEvent, kRoadDrawText}};
  for (const auto& [event, text] : questions) {
    EventScript()
        .Op(0x10, 0, {kRoadQuestionNotSkippable})
        .Op(0x1B, 0, {static_cast<uint16_t>(text)})
        .Op(0x1D, 0)
        .Op(0x20, 0)
        .End()
        .PlaceAt(rom.Builder(), event);
  }
}

void PutLinkArena(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  PutLinkArenaTexts(rom);
  rom.SetText(242, "----");  // an empty team slot
  rom.SetText(1838, "Choose the save");
  rom.SetText(1839, "the team comes from");
  // The communication-error screen's three lines.
  rom.SetText(kRoadLinkErrorText,
              "The link was lost.\x01"
              "Check the cable,\x01"
              "then press A.");
  PutLinkArenaRankingGraphics(builder);
  PutLinkArenaWindowGraphics(builder, SupportViewerTitle());
  PutLinkArenaBlankSpriteSheets(builder);
  PutLinkArenaScorePanels(builder);
  PutLinkArenaStandingsBands(builder);
  PutLinkArenaTitleStrip(builder, {"Arena", "Teams", "Practice", "Name", "Linked", "Results", "Rules"});
  PutLobbyButtons(builder);
  PutArenaWidgetSheets(builder);
  PutArenaFrames(builder);
  PutArenaChapter(rom);
  PutArenaQuestions(rom);
  PutArenaBanner(builder);
  PutNoGameTitle(builder);
  PutArenaStandingsSheets(builder);
  PutArenaStandingsBackdrop(builder);
  PutArenaWarpColumn(builder);
  PutNameKeyboard(builder);
  GuardLanguageTables(builder, kArenaFrameGraphicsTable, 2);  // the list panels' table follows it
  GuardLanguageTables(builder, kArenaStandingsGraphicsTableA, 2);
  GuardLanguageTables(builder, kArenaRankingGraphicsTable);
  GuardLanguageTables(builder, kLobbyButtonSheets);
  GuardLanguageTables(builder, kArenaPanelGraphicsTable);
  GuardLanguageTables(builder, kArenaTitleStripTable);
  GuardLanguageTables(builder, kArenaWindowGraphicsTable);
  GuardLanguageTables(builder, kArenaBannerTexts);
  // The team is built in the preparations' main menu and Pick Units.
  prep_header_rom::PutPrepHeaderPictures(rom);
  prep_item_screens_rom::PutPrepItemScreenPictures(builder);
}

// The bonus items' words: the convoy's row among the recipients, the claim
// notice's end, and the two refusals; and the file menu's refusals of a
// slot for the extras that need one (the bonus items, the post-game map
// and the extra map), which its message box shows.
void PutBonusTexts(RulesRom& rom) {
  rom.SetText(746, "Convoy");
  rom.SetText(2149, " received");
  rom.SetText(2162, "Already taken");
  rom.SetText(2163, "No room");
  rom.SetText(2164, kNoGiftsWords);
  rom.SetText(2168, "This game is not cleared");
  rom.SetText(2165, "This game has not begun");
}

}  // namespace

void PutNameEntryKeyboard(RomBuilder& rom) {
  PutNameKeyboard(rom);
  PutArenaFrames(rom);
}

void PutArenaWidgetSheets(RomBuilder& rom) {
  PutForEveryLanguage(rom, kArenaFrameGraphicsTable, ArenaWidgetSheet().Bytes());
  PutColours(rom, kArenaFramePalettes, {{kWidgetMark, kArenaMarkColour}, {kWidgetDark, Rgb(3, 4, 10)}});
  // The name entry's second bank, which its name frame and button hints
  // take: the frames' steel, as the other frames.
  constexpr uint32_t kNameEntryFrameColours = 0x087CE648;
  PutColours(rom, kNameEntryFrameColours,
             {{kWidgetFrame, kLinkArenaBlockFrame}, {kWidgetWords, Rgb(31, 31, 31)}});

  // The team list's pictures after the sheet: the start prompt (sheet row 8,
  // two rows into these), a box that says what Start does.
  TileSheet pictures(kSheetRowTiles, 6);
  pictures.Box(0, 16, 64, 24, kPromptFrame, kPromptBody);
  // Its word on the title's line (the title's letters stand 11 down).
  pictures.Word(6, 16 + 11, "Start!", kPromptPulse);
  PutForEveryLanguage(rom, kArenaListPanelSheets, pictures.Bytes());
  // The cycles' colours: the marks' cyan swelling and fading for the key
  // highlight and the burst, a white swell for the start prompt's word.
  // The list frame's rule swells from the frames' steel to a light steel,
  // in practice and in the other modes alike.
  for (int i = 0; i < kArenaMarkPulseSteps; ++i) {
    const int k = i < 8 ? i : 15 - i;
    PutColours(rom, kArenaColorCycles[kArenaCycleNameCursor].romTable, {{i, ArenaMarkPulse(i)}});
    PutColours(rom, kArenaColorCycles[kArenaCycleStartPrompt].romTable, {{i, Rgb(24 + k, 24 + k, 24 + k)}});
    for (const ArenaColorCycle list : {kArenaCycleListPractice, kArenaCycleListOther})
      PutColours(rom, kArenaColorCycles[list].romTable, {{i, Rgb(12 + k, 14 + k, 20 + k)}});
  }
  // The team list's button colours, which its set-up loads into object
  // banks 1 and 2 (the practice entries take their teams' banks 3-6).
  PutColours(rom, kTeamListButtonColours, {{kWidgetWords, Rgb(30, 8, 8)}});
  PutColours(rom, kTeamListButtonColours + 32, {{kWidgetWords, Rgb(8, 28, 10)}});
}

void PutRoadExtras(RulesRom& rom) {
  PutBonusTexts(rom);
  PutSoundRoom(rom);
  PutSupports(rom);
  PutGuide(rom);
  PutLinkArena(rom);
}

void PutLobbyButtonPictures(RomBuilder& rom) {
  PutLobbyButtons(rom);
  GuardLanguageTables(rom, kLobbyButtonSheets);
}

void PutLobbyButtonGlows(RomBuilder& rom) {
  TileSheet sheet(kSheetRowTiles, 8);
  for (int entry = 0; entry < 5; ++entry) DrawLobbyGlow(sheet, entry);
  PutForEveryLanguage(rom, kLobbyButtonSheets, sheet.Bytes());
  GuardLanguageTables(rom, kLobbyButtonSheets);
  for (int palette = 0; palette < 3; ++palette)
    PutColours(rom, kLobbyButtonColours + 32u * static_cast<uint32_t>(palette),
               {{kLobbyGlow, kLobbyGlows[palette]}});
}

void PutSupportViewerHeaderWords(RulesRom& rom) {
  rom.SetText(1421, "Pairs");
  // The count of what is left is drawn over the first columns of the word
  // after it, from 8 pixels in and 8 a digit: they stay blank for the two
  // digits it reaches (four partners of three levels and more), then a
  // space's room parts the count from the word.
  rom.SetText(1422, std::string(2, kColumnBlank) + "    left");
}

}  // namespace road_extras_rom
