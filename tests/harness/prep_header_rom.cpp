#include "tests/harness/prep_header_rom.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/text/messages.h"
#include "engine/ui/decorations.h"
#include "screens/prep_main_menu.h"
#include "screens/prep_menu_list.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/readable_font.h"

namespace prep_header_rom {
namespace {

using choice_screens_rom::TileSheet;

constexpr int kLanguages = 5;
constexpr int kSheetRowTiles = 32;                     // sprites read their tiles in rows of 32
constexpr uint32_t kHeaderLegendColours = 0x08AE83AC;  // the header's legend palette
// The ink's entry in every palette these sheets show in; the interface's
// sprite palette (Pick Units' legends) uses its first entries for other
// pictures.
constexpr int kInk = 13;
constexpr int kLabelInk =
    9;  // apart from the map's key legend's colours, which reuse the label sheet's tiles
constexpr int kRuleColour = 3;
constexpr uint16_t kRule = Rgb(22, 18, 6);

// The glyphs' top row within a picture. The chapter's label stands 8 above
// the title's window and the legends 3 into the menus' lower border, so the
// label's letters fill its picture's upper 9 rows and the legends' begin 4
// down. The key row stands a pixel higher on the screen than the Start
// legend beside it, so its letters stand a pixel lower in their picture,
// and the two read as one line.
constexpr int kLegendTop = 4;
constexpr int kKeyRowTop = 5;
constexpr int kLabelTop = 0;

constexpr std::pair<int, const char*> kWords[] = {
    {1366, "Pick Units"},
    {1368, "Items"},
    {1369, "Supports"},
    {1370, "Map"},
    {1371, "Save"},
    // The entries' descriptions: each reads on the menu's description box
    // by itself, one screen's words.
    {1372, "Choose who goes"},
    {1374, "Sort the items"},
    {1375, "Not now"},
    {1377, "Read the supports"},
    {1378, "Back to the map"},
    {1379, "Save the game"},
    // In the link arena: leaving goes back to the choice of the save the
    // team comes from, and a team has five units at most.
    {1855, kLinkArenaLeave},
    {1856, kLinkArenaPickUnits},
    {1857, "Arm the team"},
    {1858, "Back to the saves"},
    {1411, "Add"},
    {1412, "more"},
};

void PutPerLanguage(RomBuilder& rom, uint32_t table, const std::vector<uint8_t>& sheet) {
  const uint32_t address = rom.Add(EncodeLz77(sheet));
  rom.Put32(table - 4, 0xFFFFFFFF);
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(table + 4u * static_cast<uint32_t>(language), address);
}

int PixelX(int tile) { return 8 * (tile % kSheetRowTiles); }
int PixelY(int tile) { return 8 * (tile / kSheetRowTiles); }

// The header's animated picture, in the sheet the menu loads where the
// animation draws from: animation 0 (the chapters' preparations) shows
// nothing, so that the road's chapters keep the header they have; animation
// 1 (the arena team's) shows the arena's heading, 64 x 16 as two 32 x 16
// sprites, its words 4 pixels down.
constexpr uint32_t kHeaderAnimFile = 0x08AE34EC;
// The menu's sprite palette 9, which the animation's tile base names; the
// unit list's bar takes colour 14 of it.
constexpr uint32_t kHeaderAnimColours = 0x08AE34AC;
constexpr int kHeaderAnimTop = 4;
constexpr uint16_t kAnimLoop = 0xFFFF;
constexpr uint16_t kWide32x16 = 1 << 14;  // shape wide
constexpr uint16_t kSize32x16 = 2 << 14;  // size 2 of the wide shape
constexpr uint16_t kAnimFrameTime = 60;

std::vector<uint8_t> HeaderAnimFile() {
  const uint16_t words[] = {
      4,  // the frame table at byte 4
      8,  // the animation list at byte 8
      // Frame table: frame 0 at byte 28, frame 1 at byte 30.
      24,
      26,
      // Animation list: animation 0 at byte 12, animation 1 at byte 20.
      4,
      12,
      // Animation 0: the empty frame, over and over.
      kAnimFrameTime,
      0,
      0,
      kAnimLoop,
      // Animation 1: the heading, over and over.
      kAnimFrameTime,
      1,
      0,
      kAnimLoop,
      // Frame 0: no sprite.
      0,
      // Frame 1: two 32 x 16 sprites side by side, tiles 0 and 4 of the
      // sheet's first row, then their source tiles.
      2,
      kWide32x16,
      kSize32x16,
      0,
      kWide32x16,
      kSize32x16 | 32,
      4,
      0,
      4,
  };
  std::vector<uint8_t> bytes;
  for (const uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

}  // namespace

void PutPrepHeaderPictures(RulesRom& rules) {
  RomBuilder& rom = rules.Builder();
  static_assert(kPrepLegendListKey - kPrepLegendKeyRow >= 12, "the key row has three pictures");
  TileSheet legends(kSheetRowTiles, kPrepLegendSheetTiles / kSheetRowTiles);
  legends.Word(PixelX(kPrepLegendKeyRow), kKeyRowTop, kKeyRow, kInk);
  legends.Word(PixelX(kPrepLegendListKey), kKeyRowTop, kListKey, kInk);
  legends.Word(PixelX(kPrepLegendStart), kLegendTop, kStartLegend, kInk);
  legends.Word(PixelX(kPrepLegendStartLinkArena), kLegendTop, kLinkArenaStartLegend, kInk);
  legends.Word(PixelX(kPrepLegendCancel), kLegendTop, kCancelLegend, kInk);

  TileSheet labels(kSheetRowTiles, kPrepLabelSheetTiles / kSheetRowTiles);
  for (int kind = 1; kind <= 4; ++kind)
    labels.Word(PixelX(kPrepLabelFirst + 8 * (kind - 1)), kLabelTop, kChapterLabels[kind - 1], kLabelInk);
  for (int digit = 0; digit < 10; ++digit)
    labels.Word(PixelX(kPrepLabelDigits + digit), PixelY(kPrepLabelDigits) + kLabelTop, std::to_string(digit),
                kLabelInk);
  labels.Word(PixelX(kPrepLabelHalfMark), PixelY(kPrepLabelHalfMark) + kLabelTop, "+", kLabelInk);
  // The rule: a 2-pixel line across the middle of its 128 x 8.
  labels.Box(PixelX(kPrepLabelFinal), PixelY(kPrepLabelFinal) + 3, 128, 2, 0, kRuleColour);

  // The three tables lie back to back; each one's guard is the previous
  // one's last entry, so they are written from the last to the first.
  PutPerLanguage(rom, kPrepLanguageGfxTable, legends.Bytes());
  TileSheet heading(kSheetRowTiles, 2);
  heading.Word(0, kHeaderAnimTop, kLinkArenaHeading, kInk);
  PutPerLanguage(rom, kAtMenuAnimGfxTable, heading.Bytes());
  PutPerLanguage(rom, kAtMenuLabelGfxTable, labels.Bytes());

  rom.PutBytes(kHeaderAnimFile, HeaderAnimFile());

  const uint16_t ink = ReadableInkColors().front();
  rom.Put16(kHeaderLegendColours + 2 * kInk, ink);
  rom.Put16(kPrepLabelSpritePalette + 2 * kLabelInk, ink);
  rom.Put16(kPrepLabelSpritePalette + 2 * kRuleColour, kRule);
  rom.Put16(kInterfaceSpritePalette + 2 * kInk, ink);
  rom.Put16(kHeaderAnimColours + 2 * kInk, ink);

  for (const auto& [id, text] : kWords) rules.SetText(id, text);
  for (const CountWords& words : kSplitCountWords) {
    rules.SetText(1441 + words.language * kMessagesPerLanguage, words.before);
    rules.SetText(1442 + words.language * kMessagesPerLanguage, words.after);
  }
}

}  // namespace prep_header_rom
