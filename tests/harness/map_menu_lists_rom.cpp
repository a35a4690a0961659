#include "tests/harness/map_menu_lists_rom.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/window.h"
#include "rules/unit_table.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/readable_font.h"

namespace map_menu_lists_rom {
namespace {

using choice_screens_rom::CompressedTileBlock;
using choice_screens_rom::TileSheet;

constexpr int kLanguages = 5;
constexpr int kSheetRowTiles = 32;  // sprites read their tiles in rows of 32

// ---- The unit list ----

constexpr uint32_t kListSpriteTiles = 0x08AE61BC;        // compressed, to sprite tile 0x240
constexpr uint32_t kListSpriteColours = 0x08AE34AC;      // sprite palettes 9 and 10
constexpr uint32_t kListHeadingTables[] = {0x08ADC4B0,   // the pages' sheet from page 1, per language
                                           0x08ADC4C4};  // page 0's
constexpr uint32_t kListFrameMap = 0x08AE5D08;           // compressed block, window skin tiles
constexpr uint32_t kHighlightRamps = 0x08AE832C;         // 16 colours per window colour
constexpr int kListBarColour = 14;                       // the palette's cycling highlight
constexpr int kListMarkColour = 1;
constexpr int kListHeadingInk = 2;
// The headings' pictures, 32 x 16 each, four tiles apart: page 0 (the
// animation mode's own page) and pages 1 to 6, the supports pages sharing 6.
constexpr const char* kListPageHeadings[] = {"Shown", "Level", "Stats", "Arms", "Moves", "Ranks", "Pals"};
// The columns' headings by message id, short enough for their columns:
// the words the status pages and the level-up box label the same figures
// with, the name column's also the fixed label.
constexpr std::pair<int, const char*> kListColumnHeadings[] = {
    {1223, "Name"}, {1224, "Class"}, {1225, "LV"},  {1226, "Ex"},  {1227, "HP"},   {1228, "Max"},
    {1229, "Str"},  {1230, "Skl"},   {1231, "Spd"}, {1232, "Lck"}, {1233, "Def"},  {1234, "Res"},
    {1235, "Type"}, {1236, "Arm"},   {1237, "Atk"}, {1238, "Hit"}, {1239, "Avo"},  {1240, "Mov"},
    {1241, "Con"},  {1242, "Aid"},   {1243, "Tow"}, {1244, "Ill"}, {1245, "Pals"}, {1246, "Show"},
};
// The attack's, hit's and avoid's words also label the item stat window's
// and the help box's figures of up to three digits, a fixed few pixels on:
// in narrow letters, so that each reads a space apart from such a figure.
constexpr int kNarrowHeadingIds[] = {1237, 1238, 1239};
// The columns' headings moved apart where the road's wider letters would
// run two together: {page, column, pixels}, for every language (a signed
// byte per page, language and column).
constexpr uint32_t kListColumnAdjustTable = 0x0841132C;
constexpr int kListColumnAdjustPageBytes = 45;
constexpr int kListColumnsPerLanguage = 9;
constexpr int kListColumnAdjusts[][3] = {
    {2, 5, -3},  // Def, left of Res
    // Res and Type share the room between Def's figures and the page arrow:
    // Res stands as far left as its figures keep their nearest tile (a pixel
    // more would put them against Def's), Type two pixels after it and three
    // before the arrow, its icons keeping their tile.
    {2, 6, -4},  // Res
    {2, 7, -2},  // Type
    {4, 3, -3},  // Aid, left of Tow
    {4, 4, 1},   // Tow
};
constexpr const char* kUnitNames[] = {"Ansel", "Brin", "Corra"};
constexpr const char* kClassName = "Soldier";
// Message ids no screen of the road uses, for the names.
constexpr int kFirstNameId = 0xA3C;

// ---- The options ----

constexpr uint32_t kOptionsColours = 0x08A99820;     // background palette 4
constexpr uint32_t kOptionsRowIcons = 0x08A992D4;    // compressed, to background tile 512
constexpr uint32_t kOptionsFrameMap = 0x08A9973C;    // compressed block, window skin tiles
constexpr uint32_t kOptionsTitleTable = 0x08B0BAFC;  // a compressed sheet per language
// The second icon palette's colour 2, which the road's other screens have
// always had as ink.
constexpr uint32_t kTitleColours = 0x087AA9C0 + 32;
constexpr int kOptionCount = 17;
constexpr int kIconFill = 1;
constexpr int kIconEdge = 2;
constexpr int kTitleInk = 2;
// The title shows in the screen's own colours (sprite palette 2, loaded from
// the same 32 bytes as the rows' icons), in a colour the icons do not use.
constexpr int kOwnTitleInk = 3;
// What each value does, by its message id.
constexpr std::pair<int, const char*> kExplanations[] = {
    {199, "Battle scenes shown"},   {200, "Scenes on their ground"},
    {201, "Battles shown on map"},  {202, "Set for each unit"},
    {203, "Normal game speed"},     {204, "Fast game speed"},
    {205, "Text at slow speed"},    {206, "Text at normal speed"},
    {207, "Text at fast speed"},    {208, "Text shown at once"},
    {209, "Terrain box on or off"}, {210, "Unit box in a corner"},
    {211, "Small box by the unit"}, {212, "No unit box"},
    {213, "Forecast in full"},      {214, "Short forecast"},
    {215, "No battle forecast"},    {216, "Help box on or off"},
    {217, "Cursor to the leader"},  {218, "Turn ends by itself"},
    {219, "Music on or off"},       {220, "Sounds on or off"},
    {221, "The windows' colour"},   {222, "The map's colours"},
    {223, "Subtitles on or off"},   {224, "Goal shown on or off"},
    {225, "Cursor follows units"},  {226, "Sound left and right"},
};

void PutColours(RomBuilder& rom, uint32_t address, std::initializer_list<std::pair<int, uint16_t>> colours) {
  for (const auto& [index, colour] : colours) rom.Put16(address + 2u * static_cast<uint32_t>(index), colour);
}

// A window's body over the whole picture, 30 x 20 tiles of the skin's fill
// (its light edges would read as ink beside the text), as a compressed tile
// block.
std::vector<uint8_t> WholeScreenBody() {
  constexpr int kColumns = 30;
  constexpr int kRows = 20;
  std::vector<uint16_t> map(32u * 32u, 0);
  PaintMenuFrame(map.data(), 0, 0, kColumns, kRows, -0x1000, 0);
  const uint16_t fill = map[32 + 1];
  return CompressedTileBlock(kColumns, kRows, std::vector<uint16_t>(kColumns * kRows, fill));
}

// The same sheet for every language's entry of a pointer table. Equal
// pointers after a zero word would read, to the program's start-up search,
// as a moving-unit sprite table: the word before the table is no ROM
// address. (The unit list's two tables lie end to end, the first guarded.)
void PutPerLanguage(RomBuilder& rom, uint32_t table, const std::vector<uint8_t>& sheet) {
  const uint32_t address = rom.Add(EncodeLz77(sheet));
  rom.Put32(table - 4, 0xFFFFFFFF);
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(table + 4u * static_cast<uint32_t>(language), address);
}

void PutUnitList(RulesRom& rules, int characters, int klass) {
  RomBuilder& rom = rules.Builder();
  // The row bar (a band under the row's text, in the cycling highlight),
  // the sort arrow and the page arrows' six frames.
  TileSheet marks(kSheetRowTiles, 2);
  // The bar lies 6 pixels below a row's text line: its band covers the
  // letters' rows, under them.
  constexpr int kBandTop = 0;
  constexpr int kBandRows = 11;
  marks.Box(0, kBandTop, 16, kBandRows, 0, kListBarColour, true);
  marks.Box(2, kBandTop, 14, kBandRows, 0, kListBarColour);
  marks.Box(16, kBandTop, 16, kBandRows, 0, kListBarColour);
  marks.Box(32, kBandTop, 14, kBandRows, 0, kListBarColour);
  marks.Box(32, kBandTop, 16, kBandRows, 0, kListBarColour, true);
  for (int row = 0; row < 6; ++row) marks.Box(56 - row, 4 + row, 2 * row + 1, 1, 0, kListMarkColour);
  // Each page arrow frame one tile wide, two tiles apart, pointing left
  // (the right one is drawn mirrored).
  for (int frame = 0; frame < 6; ++frame) {
    const int left = 64 + 16 * frame;
    for (int column = 0; column < 4; ++column)
      marks.Box(left + 2 + column, 7 - column, 1, 2 * column + 2, 0, kListMarkColour);
  }
  rom.PutBytes(kListSpriteTiles, EncodeLz77(marks.Bytes()));
  PutColours(rom, kListSpriteColours, {{kListBarColour, Rgb(8, 12, 24)}});
  // The highlight's ramp of each window colour, which the bar cycles through.
  for (int colour = 0; colour < 4; ++colour)
    for (int step = 0; step < 16; ++step) {
      const int level = step < 8 ? step : 15 - step;
      rom.Put16(kHighlightRamps + 32u * static_cast<uint32_t>(colour) + 2u * static_cast<uint32_t>(step),
                Rgb(6 + level, 8 + level, 18 + level));
    }
  PutColours(rom, kListSpriteColours + 32,
             {{kListMarkColour, Rgb(31, 24, 8)}, {kListHeadingInk, ReadableInkColors().front()}});

  // The page headings: 32 x 16 pictures, four tiles apart.
  TileSheet headings(kSheetRowTiles, 2);
  for (size_t page = 0; page < std::size(kListPageHeadings); ++page)
    headings.Word(32 * static_cast<int>(page) + 1, kReadableGlyphTop, kListPageHeadings[page],
                  kListHeadingInk);
  // The second table's guard is the first one's last entry: the first is
  // written last.
  PutPerLanguage(rom, kListHeadingTables[1], headings.Bytes());
  PutPerLanguage(rom, kListHeadingTables[0], headings.Bytes());

  // A window behind the headings and the rows.
  rom.PutBytes(kListFrameMap, WholeScreenBody());
  for (const auto& [page, column, pixels] : kListColumnAdjusts)
    for (int language = 0; language < kLanguages; ++language)
      rom.PutBytes(
          kListColumnAdjustTable + static_cast<uint32_t>(kListColumnAdjustPageBytes * page +
                                                         kListColumnsPerLanguage * language + column),
          std::vector<uint8_t>{static_cast<uint8_t>(pixels)});

  for (const auto& [id, text] : kListColumnHeadings) {
    const bool narrow = std::find(std::begin(kNarrowHeadingIds), std::end(kNarrowHeadingIds), id) !=
                        std::end(kNarrowHeadingIds);
    rules.SetText(id, narrow ? ReadableLabelWord(text) : std::string(text));
  }
  for (int character = 1; character <= characters && character <= static_cast<int>(std::size(kUnitNames));
       ++character) {
    const int id = kFirstNameId + character;
    rules.SetText(id, kUnitNames[character - 1]);
    rom.Put16(rules_rom::kCharacterSheets + sizeof(CharacterSheet) * static_cast<uint32_t>(character - 1) +
                  offsetof(CharacterSheet, nameTextId),
              static_cast<uint16_t>(id));
  }
  rules.SetText(kFirstNameId, kClassName);
  rom.Put16(rules_rom::kClassSheets + sizeof(ClassSheet) * static_cast<uint32_t>(klass - 1) +
                offsetof(ClassSheet, nameTextId),
            kFirstNameId);
}

void PutOptions(RulesRom& rules) {
  RomBuilder& rom = rules.Builder();
  // A framed square per option, each marked by a dot in its own place;
  // eight to a row of 16 tiles, each on two of its rows.
  constexpr int kIconSheetRowTiles = 16;
  TileSheet icons(kIconSheetRowTiles, 2 * ((kOptionCount + 7) / 8));
  for (int k = 0; k < kOptionCount; ++k) {
    const int x = 16 * (k % 8);
    const int y = 16 * (k / 8);
    icons.Box(x + 1, y + 1, 14, 14, kIconEdge, kIconFill);
    icons.Box(x + 3 + 2 * (k % 5), y + 3 + 2 * (k / 5), 3, 3, 0, kIconEdge);
  }
  rom.PutBytes(kOptionsRowIcons, EncodeLz77(icons.Bytes()));
  PutColours(rom, kOptionsColours,
             {{kIconFill, Rgb(12, 4, 10)},
              {kIconEdge, Rgb(24, 10, 20)},
              {kOwnTitleInk, ReadableInkColors().front()}});

  // The title, 96 x 16: three 32 x 16 pictures side by side.
  TileSheet title(kSheetRowTiles, 2);
  title.Word(4, kReadableGlyphTop, "Options", kOwnTitleInk);
  PutPerLanguage(rom, kOptionsTitleTable, title.Bytes());
  PutColours(rom, kTitleColours, {{kTitleInk, ReadableInkColors().front()}});

  // A window behind the rows and the explanation line.
  rom.PutBytes(kOptionsFrameMap, WholeScreenBody());

  for (const auto& [id, text] : kExplanations) rules.SetText(id, text);
}

}  // namespace

void PutUnitListAndOptionsPictures(RulesRom& rom, int characters, int klass) {
  PutUnitList(rom, characters, klass);
  PutOptions(rom);
}

void PutGuidePictures(RomBuilder& rom) {
  constexpr uint32_t kGuideSheetTables[] = {0x08B8BE68, 0x08B8BE7C};  // to sprite tiles 128 and 192
  constexpr uint32_t kGuideSpriteColours = 0x08B91BB8;                // sprite palette 2
  constexpr uint32_t kGuideFrameMap = 0x08B908F8;                     // compressed block, window skin tiles
  constexpr int kGuideInk = 2;
  // The title in the first sheet; the listing's label and the Select key's
  // hint in the second, each 64 x 16 and within the sheet's first row of 32
  // tiles: its top 8 tiles, then its bottom 8.
  TileSheet title(kSheetRowTiles, 2);
  title.Word(2, kReadableGlyphTop, "Guide", kGuideInk);
  TileSheet listing(8, 2);
  listing.Word(2, kReadableGlyphTop, "Topics", kGuideInk);
  // The hint stands 12 pixels above the label: its letters sit at the top
  // of its picture, so that the two lines read apart.
  TileSheet hint(8, 2);
  hint.Word(2, 0, "Select", kGuideInk);
  std::vector<uint8_t> labels = listing.Bytes();
  labels.insert(labels.end(), hint.Bytes().begin(), hint.Bytes().end());
  // The second table's guard is the first one's last entry: the first is
  // written last.
  PutPerLanguage(rom, kGuideSheetTables[1], labels);
  PutPerLanguage(rom, kGuideSheetTables[0], title.Bytes());
  PutColours(rom, kGuideSpriteColours, {{kGuideInk, ReadableInkColors().front()}});
  rom.PutBytes(kGuideFrameMap, WholeScreenBody());
  // The topic pane's window while the entries have the cursor: one lighter
  // colour for every window colour.
  constexpr uint32_t kGuidePanePalettes = 0x087D94A8;
  for (uint32_t colour = 0; colour < 4; ++colour)
    for (uint32_t index = 1; index < 16; ++index)
      rom.Put16(kGuidePanePalettes + 32 * colour + 2 * index, Rgb(9, 11, 22));
}

}  // namespace map_menu_lists_rom
