#include "tests/harness/road_preparations_rom.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "battleanim/battle_terrain.h"
#include "data/class_change_tables.h"
#include "data/shop_data.h"
#include "engine/core/bit_field.h"
#include "engine/display/palette.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/messages.h"
#include "engine/ui/window.h"
#include "mapplay/windows/side_windows.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "screens/shop_helpers.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/prep_header_rom.h"
#include "tests/harness/prep_item_screens_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_faces_rom.h"

namespace road_preparations_rom {
namespace {

using choice_screens_rom::TileSheet;

constexpr int kPlayerSide = 0;
constexpr int kRecruitX = 3;
constexpr int kRecruitY = 4;
constexpr int kLeader = 1;

// Text ids of the road's own names: the recruit's, the class's, the
// chapter's title, and the items' names, uses and descriptions, each item's
// in turn from the first item text on. Every one lies inside a language's
// block of messages: an id past it would be another language's message,
// which that language then reads in place of its own words.
constexpr int kRecruitNameText = 0xD00;
constexpr int kChapterTitleText = 0xD03;
constexpr int kRecruitClassNameText = 0xD04;
constexpr int kPromotedClassNameText = 0xD05;        // its description next
constexpr int kSecondPromotedClassNameText = 0xD07;  // its description next
constexpr int kFirstItemText = 0xC50;
constexpr int kItemTextsEnd = kRecruitNameText;
static_assert(kItemTextsEnd <= kMessagesPerLanguage);
constexpr int kGoldSlot = 3;  // the event slot the gold command reads its amount from
// The event commands that test and raise the gold's flag, and the jump past
// the gift once it is given.
constexpr int kSetFlagCommand = 0x02;
constexpr int kRaiseEventFlag = 9;  // an event flag, raised
constexpr int kCheckFlagCommand = 0x03;
constexpr int kEventFlagTarget = 1;
constexpr int kAnswerSlot = 0xC;  // where the flag's test answers
constexpr int kRelationNotEqual = 1;
constexpr int kGoldGivenLabel = 90;
constexpr const char* kChapterTitle = "The Ford";

// Where the promotion item's classes are listed: right after the shielded
// classes' list.
constexpr uint32_t kPromotionClassList = rules_rom::kShieldedClassesEnd;

// The chapter record's fields as the ROM holds them: from byte 8 of the
// record on, after a 4-byte name address.
uint32_t ChapterField(int chapter, size_t offset) {
  return rules_rom::kChapterRecords + kRomChapterRecordSize * static_cast<uint32_t>(chapter) +
         static_cast<uint32_t>(offset) - 4;
}

// The words of the preparation screens, each naming what it shows.
constexpr std::pair<int, const char*> kWords[] = {
    // The Items screen: its header, commands and their help.
    {1381, "Pick a unit,"},
    {1382, "then a task."},
    {1398, kItemsCommandWords[0]},
    {1399, kItemsCommandWords[1]},
    {1400, kItemsCommandWords[2]},
    {1401, "Sell"},
    {1402, kItemsCommandWords[4]},
    {1403, kItemsCommandWords[5]},
    {1404, kItemsCommandWords[3]},
    {1425, "Trade with a unit"},
    {1426, "Use an item"},
    {1427, "Give or take"},
    {1428, "Buy weapons"},
    {1429, "All the items"},
    {1430, "Sell items"},
    {1431, "All to the store"},
    // The sell screen: its column labels over the list and its ticker's
    // two lines.
    {1405, "Uses"},
    {1406, "Item"},
    {1407, "Price"},
    {1413, "Which item to sell?"},
    {1414, "Sell it for this?"},
    // The party item list (the convoy screen's words are with its pictures).
    {1419, "All items"},
    {1304, "--"},
    // The item-use screen's prompt and results.
    {1383, "Use it?"},
    {19, "Str rose"},
    {20, "Mag rose"},
    // The preparations map's menu and its help.
    {1394, "View"},
    {1395, "Formation"},
    {1396, "Options"},
    {1437, "Look at the map"},
    {1438, "Swap the units"},
    {1439, "Change options"},
    {1440, "Save the game"},
    {2132, "Where to?"},
    // The class change.
    {73, "Yes"},
    {74, "No"},
    // Notices.
    {2098, "Cannot sell"},
    {2158, "Cannot give"},
    {3132, "Cannot move"},
};

// The shopkeeper's lines, the same for each of the three shops. \x1A asks
// to buy or sell, \x18 yes or no; \x80\x05 is the price. A line's id is its
// base plus the shop type (0 to 2), and the two browsing lines' bases lie
// two apart: the secret shop's browsing greeting is the armory's browsing
// farewell (2171), and its browsing farewell the armory's greeting (2173).
// The secret shop is never browsed (only a unit opens it), so the browsing
// lines are the armory's and the vendor's, and their farewell is words a
// greeting could be too, should the secret shop be opened without a unit.
constexpr int kAllShopTypes = kShopTypeCount;
constexpr int kBrowsingShopTypes = kShopVendor + 1;  // the armory and the vendor
struct ShopLineWords {
  int base;
  const char* text;
  int types;  // the first `types` shop types say it
};
constexpr ShopLineWords kShopLines[] = {
    {2169, "Have a look.", kBrowsingShopTypes},
    {2171, "Good day.", kBrowsingShopTypes},
    {2173, "Buy or sell?\x1A", kAllShopTypes},
    {2176, "Anything else?\x1A", kAllShopTypes},
    {2179, "Anything else?\x1A", kAllShopTypes},
    {2182, "What to buy?", kAllShopTypes},
    {2185, "Thank you.", kAllShopTypes},
    {2188, "What to sell?", kAllShopTypes},
    {2191, "Nothing to sell.", kAllShopTypes},
    {2194, "Thank you.", kAllShopTypes},
    {2197, "Not enough gold.", kAllShopTypes},
    {2200, "For \x80\x05 gold?\x18", kAllShopTypes},
    {2203, "Farewell.", kAllShopTypes},
    {2206, "I cannot buy that.", kAllShopTypes},
    {2209, "Send it to the store?\x18", kAllShopTypes},
    {2212, "Your hands are full.", kAllShopTypes},
    {2215, "Sent to the store.", kAllShopTypes},
    {2218, "Then not.", kAllShopTypes},
    {2221, "Come back later.", kAllShopTypes},
    {2224, "The store is full.", kAllShopTypes},
};

struct Good {
  int kind;
  const char* name;
  int uses;
  int costPerUse;
  const char* use;          // what using it does, or null
  const char* description;  // R's help on it
};

// The road's own items: the booster and the promotion item, whose effect
// the program gives their kinds, and two goods. None is a weapon: they
// stand on the last tab of the item lists.
constexpr int kGoodsType = 9;
const Good kGoods[] = {
    {kBooster, kBoosterName, 1, 800, "Str +2", "Raises Str by 2"},
    {kPromotion, kPromotionName, 1, kPromotionPrice,
     "Promotes\x01"
     "a soldier",
     "Promotes a soldier"},
    {kRope, kRopeName, kRopeUses, kRopeCostPerUse, nullptr, "A length of rope"},
    {kLamp, kLampName, 2, 120, nullptr, "Lights the way"},
};

// The armory's stock: the kinds the program lists, each a weapon of its
// type, then the rest of what the world map's base (node 5) sells at its
// armory and its vendor. The road's battle may give some of these kinds
// already; those keep their sheets.
struct ArmoryWeapon {
  int kind;
  const char* name;
  int weaponType;
};
constexpr ArmoryWeapon kArmoryWeapons[] = {
    {1, "Sword", 0},
    {20, "Lance", 1},
    {31, "Axe", 2},
    {45, "Bow", 3},
    {56, "Fire", 5},
    {63, "Light", 6},
    {69, "Dark", 7},
    {75, "Mend", 4},
    // The base's.
    {2, "Blade", 0},
    {3, "Saber", 0},
    {21, "Pike", 1},
    {22, "Spear", 1},
    {32, "Hatchet", 2},
    {46, "Longbow", 3},
    {80, "Cure", 4},
    {86, "Ward", 4},
    {108, "Glow", 4},
};

void PutWords(RulesRom& rom) {
  for (const auto& [id, text] : kWords) rom.SetText(id, text);
  for (const ShopLineWords& line : kShopLines)
    for (int type = 0; type < line.types; ++type) rom.SetText(line.base + type, line.text);
}

// The next item text's id, given `text`.
uint16_t ItemText(RulesRom& rom, int& next, const char* text) {
  if (next >= kItemTextsEnd) {
    std::fprintf(stderr, "road preparations: no item text id left\n");
    std::abort();
  }
  rom.SetText(next, text);
  return static_cast<uint16_t>(next++);
}

// `image`: the ROM so far, whose item sheets already in place stay.
void PutItems(RulesRom& rom, const std::vector<uint8_t>& image) {
  int next = kFirstItemText;
  for (const Good& good : kGoods) {
    ItemSheet sheet{};
    sheet.number = static_cast<uint8_t>(good.kind);
    sheet.weaponType = kGoodsType;
    sheet.maxUses = static_cast<uint8_t>(good.uses);
    sheet.costPerUse = static_cast<uint16_t>(good.costPerUse);
    sheet.nameTextId = ItemText(rom, next, good.name);
    sheet.descriptionTextId = ItemText(rom, next, good.description);
    if (good.use) sheet.useTextId = ItemText(rom, next, good.use);
    if (good.kind == kBooster) {
      ItemStatBonuses bonuses{};
      bonuses.power = 2;
      sheet.statBonuses = rom.AddStatBonuses(bonuses);
    }
    rom.PutItem(good.kind, sheet);
  }
  for (const ArmoryWeapon& weapon : kArmoryWeapons) {
    ItemSheet present;
    std::memcpy(&present, image.data() + (rules_rom::kItemSheets - kRomBase) + sizeof present * weapon.kind,
                sizeof present);
    if (present.number != 0) continue;
    ItemSheet sheet{};
    sheet.number = static_cast<uint8_t>(weapon.kind);
    sheet.weaponType = static_cast<uint8_t>(weapon.weaponType);
    sheet.attributes = kItemWeapon;
    sheet.maxUses = 40;
    sheet.might = 5;
    sheet.hit = 80;
    sheet.weight = 5;
    sheet.range = 0x11;
    sheet.costPerUse = 12;
    sheet.nameTextId = ItemText(rom, next, weapon.name);
    rom.PutItem(weapon.kind, sheet);
  }
}

// A class of the foot soldiers' pictures: it walks, wields and fights as
// they do, stronger by `gain` in each base stat.
ClassSheet FootLikeClass(const ClassSheet& foot, int number, int gain) {
  ClassSheet sheet{};
  sheet.number = static_cast<uint8_t>(number);
  sheet.mapSprite = foot.mapSprite;
  sheet.baseHp = static_cast<int8_t>(foot.baseHp + 2 * gain);
  sheet.basePower = static_cast<int8_t>(foot.basePower + gain);
  sheet.baseSkill = static_cast<int8_t>(foot.baseSkill + gain);
  sheet.baseSpeed = static_cast<int8_t>(foot.baseSpeed + gain);
  sheet.baseDefense = static_cast<int8_t>(foot.baseDefense + gain);
  sheet.baseResistance = static_cast<int8_t>(foot.baseResistance + gain);
  sheet.constitution = 7;
  sheet.movement = 5;
  sheet.maxHp = 60;
  sheet.maxPower = sheet.maxSkill = sheet.maxSpeed = sheet.maxDefense = sheet.maxResistance = 25;
  sheet.maxConstitution = 20;
  sheet.expFactor = 2;
  std::memcpy(sheet.moveCosts, foot.moveCosts, sizeof sheet.moveCosts);
  std::memcpy(sheet.terrainBonus, foot.terrainBonus, sizeof sheet.terrainBonus);
  std::memcpy(sheet.weaponExp, foot.weaponExp, sizeof sheet.weaponExp);
  sheet.battleAnims = foot.battleAnims;
  return sheet;
}

// The recruit, a squire; the promotion item takes the squires to either of
// two promoted classes, stronger soldiers with the same pictures (on the
// map and, where the road has them, in battle).
void PutRecruitAndClasses(RulesRom& rom, const ClassSheet& foot) {
  CharacterSheet person{};
  person.number = kRecruit;
  person.defaultClass = kRecruitClass;
  person.baseHp = 20;
  person.basePower = 5;
  person.baseSkill = 4;
  person.baseSpeed = 4;
  person.baseDefense = 3;
  person.weaponExp[road_battle::kSwordType] = 1;
  person.nameTextId = kRecruitNameText;
  // Her face, as the road's other characters have theirs (the plain look).
  person.portraitId = static_cast<uint16_t>(road_faces::PortraitOf(kRecruit));
  rom.SetText(kRecruitNameText, kRecruitName);
  rom.PutCharacter(kRecruit, person);
  rom.Builder().PutBytes(kPromotionClassList, std::vector<uint8_t>{static_cast<uint8_t>(kRecruitClass), 0});

  ClassSheet squire = FootLikeClass(foot, kRecruitClass, 0);
  squire.nameTextId = kRecruitClassNameText;
  rom.PutClass(kRecruitClass, squire);
  rom.SetText(kRecruitClassNameText, kRecruitClassName);
  const struct {
    int number;
    int nameText;
    const char* name;
    const char* about;
  } promotions[] = {
      {kPromotedClass, kPromotedClassNameText, kPromotedClassName, kPromotedClassAbout},
      {kSecondPromotedClass, kSecondPromotedClassNameText, kSecondPromotedClassName,
       kSecondPromotedClassAbout},
  };
  for (const auto& promotion : promotions) {
    ClassSheet promoted = FootLikeClass(foot, promotion.number, 2);
    promoted.nameTextId = static_cast<uint16_t>(promotion.nameText);
    promoted.descriptionTextId = static_cast<uint16_t>(promotion.nameText + 1);
    promoted.abilities = kAbilityPromoted;
    promoted.movement = 6;
    for (int8_t& gain : promoted.promotionGains) gain = 2;
    rom.PutClass(promotion.number, promoted);
    rom.SetText(promoted.nameTextId, promotion.name);
    rom.SetText(promoted.descriptionTextId, promotion.about);
  }
}

// --- Frames --------------------------------------------------------------------------

// A frame of the window skin drawn as the menus draw theirs, as a tile
// block of `columns` x `rows`: each `Frame` a framed window inside it.
struct Frame {
  int x, y, width, height;
};
std::vector<uint8_t> FrameBlock(int columns, int rows, std::initializer_list<Frame> frames) {
  std::vector<uint16_t> map(static_cast<size_t>(kMapBufferWidth * kMapBufferWidth), 0);
  for (const Frame& f : frames) PaintMenuFrame(map.data(), f.x, f.y, f.width, f.height, 0, 0);
  std::vector<uint16_t> entries;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column)
      entries.push_back(map[static_cast<size_t>(row * kMapBufferWidth + column)]);
  return choice_screens_rom::CompressedTileBlock(columns, rows, entries);
}

// Pick Units' frame: the list's frame of the window skin on the right, and
// the unit's panel on the left, its body from the skin, edged in the
// window-coloured tiles (their
// edge tile, in background palette 15), which the screen loads at video
// memory 0x6006000, tile 0x300.
constexpr uint16_t kPickUnitsWindowEdge = 0xF000 | (0x6000 / 32 + 1);
std::vector<uint8_t> PickUnitsFrameBlock() {
  constexpr int kColumns = 30;
  constexpr int kRows = 20;
  constexpr Frame kPanel = {0, 0, 13, 16};
  std::vector<uint16_t> map(static_cast<size_t>(kMapBufferWidth * kMapBufferWidth), 0);
  PaintMenuFrame(map.data(), 13, 2, 16, 14, 0, 0);
  PaintMenuFrame(map.data(), kPanel.x, kPanel.y, kPanel.width, kPanel.height, 0, 0);
  for (int row = kPanel.y; row < kPanel.y + kPanel.height; ++row)
    for (int column = kPanel.x; column < kPanel.x + kPanel.width; ++column)
      if (row == kPanel.y || row == kPanel.y + kPanel.height - 1 || column == kPanel.x ||
          column == kPanel.x + kPanel.width - 1)
        map[static_cast<size_t>(row * kMapBufferWidth + column)] = kPickUnitsWindowEdge;
  std::vector<uint16_t> entries;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      entries.push_back(map[static_cast<size_t>(row * kMapBufferWidth + column)]);
  return choice_screens_rom::CompressedTileBlock(kColumns, kRows, entries);
}

// The ROM keeps these pictures close together: each must end before the
// next one's address.
void PutBefore(RomBuilder& rom, uint32_t address, uint32_t next, const std::vector<uint8_t>& bytes) {
  if (address + bytes.size() > next) {
    std::fprintf(stderr, "road preparations: the picture at 0x%08X runs into 0x%08X\n", address, next);
    std::abort();
  }
  rom.PutBytes(address, bytes);
}

// The main menu's two frames (the header's above, at tile column 16, row 2;
// the list's and the description's from column 1, row 6) and Pick Units'
// (the unit list's on the right, the unit's panel on the left).
constexpr uint32_t kAtMenuTopFrame = 0x08AE4AAC;
constexpr uint32_t kAtMenuListFrame = 0x08AE4AEC;
constexpr uint32_t kPickUnitsFrameTiles = 0x08AE4B84;
constexpr uint32_t kPickUnitsFrame = 0x08AE4C1C;

void PutFrames(RomBuilder& rom) {
  PutBefore(rom, kAtMenuTopFrame, kAtMenuListFrame, FrameBlock(14, 4, {{0, 0, 14, 4}}));
  PutBefore(rom, kAtMenuListFrame, kPickUnitsFrameTiles,
            FrameBlock(29, 12, {{0, 0, 11, 12}, {11, 0, 18, 12}}));
  // Pick Units draws its frame from the window skin's tiles and the
  // window-coloured ones; its own tiles past them are left empty.
  PutBefore(rom, kPickUnitsFrameTiles, kPickUnitsFrame, EncodeLz77(std::vector<uint8_t>(32, 0)));
  PutBefore(rom, kPickUnitsFrame, prep_item_screens_rom::kItemsPanelFrame, PickUnitsFrameBlock());
}

// --- Sprites -------------------------------------------------------------------------

// The menu pointer's graphics (the main menu's list and Pick Units load
// them): the highlight bar's left end, middle and right end, three 8 x 8
// tiles. The bar lies on the lower eight rows of the chosen entry's text
// line, behind its letters, in the colour the pointer cycles through the
// window colour's ramp; its ends are rounded and its last row stays clear.
constexpr uint32_t kMenuPointerGraphics = 0x08AE83CC;
constexpr int kPointerBarColour = 14;

void PutMenuPointerGraphics(RomBuilder& rom) {
  TileSheet bar(3, 1);
  bar.Box(1, 0, 22, 7, 0, kPointerBarColour, true);
  rom.PutBytes(kMenuPointerGraphics, EncodeLz77(bar.Bytes()));
}

// The gold indicator beside the Items screen's gold: the word, in the ink
// of the readable font in its palette, in a 32 x 16 sprite (two rows of the
// sheet's 32 tiles).
constexpr uint32_t kGoldIndicatorTable = 0x08ADD328;
constexpr uint32_t kGoldIndicatorPalette = 0x08AE4A8C;
constexpr int kLanguages = 5;
constexpr int kSpriteInk = 2;

std::vector<uint8_t> PaletteWithInk(int ink, uint16_t colour) {
  std::vector<uint8_t> bytes(kPaletteBytes, 0);
  bytes[static_cast<size_t>(2 * ink)] = static_cast<uint8_t>(colour);
  bytes[static_cast<size_t>(2 * ink + 1)] = static_cast<uint8_t>(colour >> 8);
  return bytes;
}

// A table of one address per language. Five equal addresses after a zero
// word read as a moving-unit sprite table to the start-up search; the word
// before the table is none.
void PutPerLanguage(RomBuilder& rom, uint32_t table, const std::vector<uint8_t>& sheet) {
  const uint32_t address = rom.Add(EncodeLz77(sheet));
  rom.Put32(table - 4, 0xFFFFFFFF);
  for (int language = 0; language < kLanguages; ++language)
    rom.Put32(table + 4u * static_cast<uint32_t>(language), address);
}

// The preparations map's sheet: the banner its corner shows (64 x 16 at
// the sheet's first tiles) and the key legend under its menu (two runs of
// ten tiles from tile 11 of the first row: the left group shows tiles 21 to
// 30, the right group tiles 11 to 20), each legend's words from its run's
// first tile.
// Their sprite palette on the map is the interface's, whose colour 13 is
// white.
constexpr int kLegendFirstTile = 11;
constexpr int kMapSheetInk = 13;
void PutPreparationsMapSheet(RomBuilder& rom) {
  TileSheet sheet(32, 2);
  // The banner's first column stays clear: the legend's left group ends
  // with the tile below it.
  sheet.Word(8, 3, "Preparing", kMapSheetInk);
  sheet.Word(8 * kLegendFirstTile, 0, "Start Map", kMapSheetInk);
  sheet.Word(8 * (kLegendFirstTile + 10), 0, "A Pick B Menu", kMapSheetInk);
  PutPerLanguage(rom, kBannerGraphicsTable, sheet.Bytes());
}

// The marker of the formation swap's target (and of the warp staff's): an
// animation file of the map's sprites. It draws the map cursor's corner
// (tile 2 of the interface sheet, whose first tiles the map keeps loaded)
// at the cell's four corners: pulsing, a pixel out every other 8 frames,
// where the unit may go; blinking where it may not.
constexpr uint32_t kSwapMarkerFile = 0x087B7094;
constexpr uint16_t kMarkerCornerTile = 2;
constexpr uint16_t kMarkerHFlip = 0x1000;
constexpr uint16_t kMarkerVFlip = 0x2000;
constexpr uint16_t kMarkerLoop = 0xFFFF;
constexpr int kMarkerBeat = 8;

std::vector<uint16_t> MarkerCorners(int out) {
  const auto y = [](int v) { return static_cast<uint16_t>(v & 0xFF); };
  const auto x = [](int v, uint16_t flips) { return static_cast<uint16_t>((v & 0x1FF) | flips); };
  return {4,
          y(-out),
          x(-out, 0),
          kMarkerCornerTile,
          y(-out),
          x(8 + out, kMarkerHFlip),
          kMarkerCornerTile,
          y(8 + out),
          x(-out, kMarkerVFlip),
          kMarkerCornerTile,
          y(8 + out),
          x(8 + out, kMarkerHFlip | kMarkerVFlip),
          kMarkerCornerTile};
}

void PutSwapMarker(RomBuilder& rom) {
  // The file: the frame table's offset, the animation list's; the frames
  // (the corners in, out, and none), then the two animations.
  const std::vector<std::vector<uint16_t>> frames = {MarkerCorners(0), MarkerCorners(1), {0}};
  const std::vector<std::vector<uint16_t>> animations = {
      {kMarkerBeat, 0, kMarkerBeat, 1, 0, kMarkerLoop},  // allowed
      {kMarkerBeat, 0, kMarkerBeat, 2, 0, kMarkerLoop},  // refused
  };
  std::vector<uint16_t> words = {0, 0};
  const auto table = [&words](const std::vector<std::vector<uint16_t>>& parts) {
    const size_t at = words.size();
    words.resize(at + parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
      words[at + i] = static_cast<uint16_t>(2 * (words.size() - at));
      words.insert(words.end(), parts[i].begin(), parts[i].end());
    }
    return static_cast<uint16_t>(2 * at);
  };
  words[0] = table(frames);
  words[1] = table(animations);
  std::vector<uint8_t> bytes;
  for (const uint16_t word : words) {
    bytes.push_back(static_cast<uint8_t>(word));
    bytes.push_back(static_cast<uint8_t>(word >> 8));
  }
  rom.PutBytes(kSwapMarkerFile, bytes);
}

// The shop shows the backdrop picture of the preparation screens: its 32 x
// 20 tiles in order. The bonus items show it behind their list too. The
// map is a plain tile block, not a compressed one: the bonus items copy it
// from where it lies (the shop takes either).
void PutShopBackdrop(RomBuilder& rom) {
  constexpr int kColumns = 30;
  constexpr int kRows = 20;
  std::vector<uint16_t> entries;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      entries.push_back(static_cast<uint16_t>(32 * row + column));
  const std::vector<uint8_t> block = choice_screens_rom::TileBlockBytes(kColumns, kRows, entries);
  std::vector<uint8_t> before(block.size());
  rom.Read(kShopBackdropMap, before.data(), before.size());
  if (!std::all_of(before.begin(), before.end(), [](uint8_t b) { return b == 0; })) {
    std::fprintf(stderr, "road preparations: the backdrop's map finds its room taken\n");
    std::abort();
  }
  rom.PutBytes(kShopBackdropMap, block);
}

// The class choice's name font colours, both of its sprite palettes: the
// readable ink, so that the highlighted class's name is seen.
void PutClassNameFontColors(RomBuilder& rom) {
  std::vector<uint8_t> bytes(2 * 2 * 16, 0);
  const uint16_t ink = ReadableInkColors().front();
  for (int color = 1; color < 2 * 16; ++color) {
    if (color == 16) continue;  // the second palette's transparent colour
    bytes[static_cast<size_t>(2 * color)] = static_cast<uint8_t>(ink);
    bytes[static_cast<size_t>(2 * color + 1)] = static_cast<uint8_t>(ink >> 8);
  }
  rom.PutBytes(kClassNameFontColorsRom, bytes);
}

// The promotion's battle scene stands on battle background 60: two tiles of
// two colours, the upper half of the 30 x 20 map in one and the lower half
// in the other, and their palette. Background 59 shows the same picture: a
// lone row between empty ones would read as the moving units' sprite table
// to the start's search for the ROM's tables, and a block of tiles larger
// than one unit's walking graphics keeps the two rows from reading so.
void PutPromotionTerrain(RomBuilder& rom) {
  constexpr int kPromotionTerrainRow = 60 - 1;
  constexpr int kTileBytes = 32;
  constexpr int kTiles = 288;
  std::vector<uint8_t> tiles(kTiles * kTileBytes, 0);
  std::fill(tiles.begin() + kTileBytes, tiles.begin() + 2 * kTileBytes, uint8_t{0x11});
  std::fill(tiles.begin() + 2 * kTileBytes, tiles.begin() + 3 * kTileBytes, uint8_t{0x22});
  std::vector<uint8_t> map;
  for (int row = 0; row < kBattleTerrainMapRows; ++row) {
    for (int column = 0; column < kBattleTerrainMapColumns; ++column) {
      map.push_back(row < kBattleTerrainMapRows / 2 ? 1 : 2);
      map.push_back(0);
    }
  }
  const uint16_t sky = 20 | 24 << 5 | 31 << 10;
  const uint16_t ground = 10 | 18 << 5 | 6 << 10;
  std::vector<uint8_t> colors(2 * 16, 0);
  colors[2] = static_cast<uint8_t>(sky);
  colors[3] = static_cast<uint8_t>(sky >> 8);
  colors[4] = static_cast<uint8_t>(ground);
  colors[5] = static_cast<uint8_t>(ground >> 8);
  const uint32_t tilesAt = rom.Add(EncodeLz77(tiles));
  const uint32_t mapAt = rom.Add(EncodeLz77(map));
  const uint32_t colorsAt = rom.Add(EncodeLz77(colors));
  for (int n = kPromotionTerrainRow - 1; n <= kPromotionTerrainRow; ++n) {
    const uint32_t row = kBattleTerrainTableAddress + static_cast<uint32_t>(n) * sizeof(BattleTerrainRow);
    rom.Put32(row, tilesAt);
    rom.Put32(row + 4, mapAt);
    rom.Put32(row + 8, colorsAt);
  }
}

}  // namespace

void PutGoldIndicator(RomBuilder& rom) {
  TileSheet word(32, 2);
  word.Word(2, 3, "Gold", kSpriteInk);
  PutPerLanguage(rom, kGoldIndicatorTable, word.Bytes());
  rom.PutBytes(kGoldIndicatorPalette, PaletteWithInk(kSpriteInk, ReadableInkColors().front()));
}

void PutPreparationsContent(RulesRom& rom, int footClass, int chapter) {
  RomBuilder& builder = rom.Builder();
  const std::vector<uint8_t> image = builder.Bytes();
  ClassSheet foot;
  std::memcpy(&foot,
              image.data() + (rules_rom::kClassSheets - kRomBase) +
                  sizeof(ClassSheet) * static_cast<size_t>(footClass - 1),
              sizeof foot);
  PutWords(rom);
  PutItems(rom, image);
  PutRecruitAndClasses(rom, foot);
  // The chapter's number and title, in its record.
  builder.Put8(ChapterField(chapter, offsetof(ChapterInfo, chapterNumber)),
               static_cast<uint8_t>(2 * chapter));
  builder.Put16(ChapterField(chapter, offsetof(ChapterInfo, titleTextId)), kChapterTitleText);
  rom.SetText(kChapterTitleText, kChapterTitle);
  prep_header_rom::PutPrepHeaderPictures(rom);
  prep_item_screens_rom::PutPrepItemScreenPictures(builder);
  prep_item_screens_rom::PutShopSprites(builder);
  prep_item_screens_rom::PutLabelledTabs(builder, kItemTabLetters, ReadableInkColors().front());
  prep_item_screens_rom::PutItemTabArrows(builder);
  PutFrames(builder);
  PutMenuPointerGraphics(builder);
  PutGoldIndicator(builder);
  PutPreparationsMapSheet(builder);
  PutShopBackdrop(builder);
  PutSwapMarker(builder);
  PutClassNameFontColors(builder);
  PutPromotionTerrain(builder);
}

void AddPreparationsToOpening(EventScript& opening, RomBuilder& rom, int gold,
                              const std::function<void(EventScript&, RomBuilder&)>& more) {
  UnitDefinition recruit{};
  recruit.character = kRecruit;
  WriteBitField(recruit.word, 1, 2, kPlayerSide);
  WriteBitField(recruit.word, 3, 5, kRecruitLevel);
  WriteBitField(recruit.word, 8, 6, kRecruitX);
  WriteBitField(recruit.word, 14, 6, kRecruitY);
  // The sword gives her promotion a battle picture to show.
  const int items[] = {kPromotion, kBooster, kRope, road_battle::kSword};
  for (size_t i = 0; i < std::size(items); ++i) recruit.items[i] = static_cast<uint8_t>(items[i]);
  std::vector<uint8_t> list(2 * sizeof recruit, 0);
  std::memcpy(list.data(), &recruit, sizeof recruit);
  opening.OpWord(0x2C, 0, {0}, rom.Add(list)).Op(0x30, 0);
  // The gold once: the flag's test leaves its answer in slot C, and slot 0
  // always reads 0.
  opening.Op(kCheckFlagCommand, kEventFlagTarget, {kGoldGivenFlag})
      .IfGoto(kRelationNotEqual, kGoldGivenLabel, kAnswerSlot, 0)
      .Op(kSetFlagCommand, kRaiseEventFlag, {kGoldGivenFlag})
      .SetSlot(kGoldSlot, static_cast<uint32_t>(gold))
      .Op(0x37, 1, {kLeader})
      .Label(kGoldGivenLabel);
  if (more) more(opening, rom);
  opening.Op(0x3E, 0);
}

uint32_t PlaceDeploymentList(RomBuilder& rom, std::span<const std::pair<int, int>> tiles) {
  std::vector<uint8_t> list;
  for (const auto& [x, y] : tiles) {
    UnitDefinition definition{};
    definition.character = kLeader;
    WriteBitField(definition.word, 3, 5, 1);
    WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(x));
    WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(y));
    const auto* raw = reinterpret_cast<const uint8_t*>(&definition);
    list.insert(list.end(), raw, raw + sizeof definition);
  }
  list.resize(list.size() + sizeof(UnitDefinition), 0);
  return rom.Add(list);
}

}  // namespace road_preparations_rom
