// The full road's data: the main road's names and texts widened to the room
// their fields leave (a few past it, as a translation's might be), its
// numbers at their most digits and its lists longer than their windows.
// Every widened name keeps the main road's name as its start, so that a
// walk that finds a unit, a class or an item by its name on the screen
// finds it on the full road too.
#include "tests/harness/full_road_data.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/sound_room_songs.h"
#include "engine/core/bit_field.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"
#include "engine/ui/help_box.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "events/event_quotes.h"
#include "events/event_triggers.h"
#include "rules/chapter_data.h"
#include "rules/items.h"
#include "rules/traps.h"
#include "rules/unit_create.h"
#include "rules/unit_table.h"
#include "screens/options_screen.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/link_arena_texts.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_map_rom.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_faces_rom.h"
#include "tests/harness/road_map_lists.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/status_screens_rom.h"

namespace full_road {
// Own names for the helpers: the harness is built as one unit, where the
// full road's other files' helpers would meet these.
namespace data_limits {
namespace {

// The room, in pixels, that the narrowest field of each kind of name
// leaves: a unit's name in the lists' five-tile lines, a class's in the
// unit list's seven, an item's in the item lines' seven, a song's in the
// sound room's centred line, a guide topic's in its nine tiles, a guide
// entry's lines in the eighteen of its pane, a help text's line in the help
// box's widest.
constexpr int kNamePixels = 5 * 8;
constexpr int kWideNamePixels = 6 * 8;  // a translation's: past the lists' room, within the trade screen's
constexpr int kWidestNamePixels = 7 * 8;
constexpr int kClassNamePixels = 7 * 8;
constexpr int kWideClassNamePixels = 8 * 8;  // past the unit list's room, within the item-use screen's
constexpr int kItemNamePixels = 7 * 8;
constexpr int kWideItemNamePixels = 8 * 8;
constexpr int kSongNamePixels = 176;
constexpr int kGuideTopicPixels = 9 * 8;
constexpr int kGuideLinePixels = 18 * 8;
constexpr int kHelpLinePixels = 192;
constexpr int kChapterTitlePixels = 14 * 8;  // the preparations' header line

constexpr int kGuideTitleTexts = 1493;     // + entry
constexpr int kGuideCategoryTexts = 1442;  // + category (0 to 8)
constexpr int kGuideGroupTexts = 1450;     // + group (1 to 11)
constexpr int kGuideBodyTexts = 1549;      // + entry
constexpr int kGuideRoadEntries = 4;       // the entries chapter 0's end unlocks
constexpr int kHelpFirstText = 0x6A0;      // the commands' and the map menu's help texts
constexpr int kHelpLastText = 0x6C8;
// Free message ids for the new characters' names, the conversations and
// the new weapons: the widest run of ids the road leaves free (0x8B3 to
// 0xC3B), away from the chapter titles' ids from 0xD00.
constexpr int kFirstFreeText = 0x900;

constexpr int kLastCopiedLanguage = kLanguageCount - 1;  // the road copies to 1..3; the full road to 4 too

// How a widened text fills its room: a field of N tiles by its ink (its
// last glyph's trailing blank column may pass the field's end, as it may a
// line's), a room that already counts that column by its whole width.
enum class Fill { kWidth, kInk };

// A name made `pixels` wide in the readable font: `base`, then the widest
// letters while they fit, then narrower ones to fill what is left.
std::string Widen(const std::string& base, int pixels, Fill fill = Fill::kWidth) {
  std::string name = base;
  static const char kFill[] = "WMrl.";
  const int blank = fill == Fill::kInk ? 1 : 0;
  for (const char c : kFill) {
    if (c == '\0') break;
    const bool widest = c == 'W' || c == 'M';
    while (ReadableTextWidth(name + c) - blank <= pixels) {
      name += c;
      if (!widest) break;
    }
  }
  return name;
}

// Each line of `text` widened to `pixels`.
std::string WidenLines(const std::string& text, int pixels, Fill fill = Fill::kWidth) {
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t end = text.find('\x01', from);
    out += Widen(text.substr(from, end == std::string::npos ? std::string::npos : end - from), pixels, fill);
    if (end == std::string::npos) break;
    out += '\x01';
    from = end + 1;
  }
  return out;
}

template <typename T>
T ReadRecord(const std::vector<uint8_t>& image, uint32_t address) {
  T record{};
  const size_t at = address - kRomBase;
  if (at + sizeof record <= image.size()) std::memcpy(&record, &image[at], sizeof record);
  return record;
}

uint32_t CharacterSheetAt(int character) {
  return rules_rom::kCharacterSheets + static_cast<uint32_t>(sizeof(CharacterSheet) * (character - 1));
}
uint32_t ClassSheetAt(int klass) {
  return rules_rom::kClassSheets + static_cast<uint32_t>(sizeof(ClassSheet) * (klass - 1));
}
uint32_t ItemSheetAt(int kind) {
  return rules_rom::kItemSheets + static_cast<uint32_t>(sizeof(ItemSheet) * kind);
}

void SetWidened(RulesRom& rom, int id, int pixels, Fill fill = Fill::kWidth) {
  if (id <= 0 || !rom.HasText(id)) return;
  rom.SetText(id, WidenLines(rom.Texts().at(id), pixels, fill));
}

int NextFreeText(RulesRom& rom, int& next) {
  while (rom.HasText(next)) ++next;
  if (next >= kMessagesPerLanguage) {
    std::fprintf(stderr, "full road: no message id left\n");
    std::abort();
  }
  return next++;
}

// A fixed place the full road writes past the main road's own bytes must be
// blank in the main road's image: otherwise it would overwrite a table.
void RequireBlank(const std::vector<uint8_t>& image, uint32_t from, uint32_t to, const char* what) {
  for (uint32_t a = from; a < to; ++a) {
    const size_t at = a - kRomBase;
    if (at < image.size() && image[at] != 0) {
      std::fprintf(stderr, "full road: %s at %08X would overwrite the road's bytes\n", what, a);
      std::abort();
    }
  }
}

// ---- Names ----

void WidenNames(RulesRom& rom, const std::vector<uint8_t>& image) {
  for (int character = 1; character <= kJoinerEnd; ++character) {
    const auto sheet = ReadRecord<CharacterSheet>(image, CharacterSheetAt(character));
    const int pixels = character == road_battle::kBrisa ? kWideNamePixels
                       : character == kWidestJoiner     ? kWidestNamePixels
                                                        : kNamePixels;
    SetWidened(rom, sheet.nameTextId, pixels, Fill::kInk);
  }
  std::set<int> classAbouts;
  for (int klass = 1; klass <= rules_rom::kClassCount; ++klass) {
    const auto sheet = ReadRecord<ClassSheet>(image, ClassSheetAt(klass));
    SetWidened(rom, sheet.nameTextId,
               klass == road_preparations_rom::kPromotedClass ? kWideClassNamePixels : kClassNamePixels,
               Fill::kInk);
    if (sheet.descriptionTextId != 0) classAbouts.insert(sheet.descriptionTextId);
  }
  // A class's description as many lines as both its readers show whole,
  // each at the help box's widest: the class choice prints it on two lines
  // at the screen's foot (a third would scroll the first away), and the
  // help box's frame grows to 192 pixels at most (a wider line goes on on
  // the next line, one more than the description has).
  constexpr int kClassAboutLines = 2;
  static_assert(kClassAboutLines <= kHelpTextLineCount);
  for (const int id : classAbouts) {
    if (!rom.HasText(id)) continue;
    std::string about = rom.Texts().at(id);
    for (int lines = 1 + static_cast<int>(std::count(about.begin(), about.end(), '\x01'));
         lines < kClassAboutLines; ++lines)
      about += "\x01It keeps to its ranks";
    rom.SetText(id, WidenLines(about, kHelpLinePixels));
  }
  for (int kind = 1; kind < rules_rom::kItemCount; ++kind) {
    const auto sheet = ReadRecord<ItemSheet>(image, ItemSheetAt(kind));
    if (sheet.nameTextId == 0) continue;
    SetWidened(rom, sheet.nameTextId, kind == road_battle::kVulnerary ? kWideItemNamePixels : kItemNamePixels,
               Fill::kInk);
    SetWidened(rom, sheet.descriptionTextId, kHelpLinePixels);
  }
  // The songs (the arena rules' options share four of their ids and keep
  // their words); one a translation's width past the room.
  for (int k = 0; k < kSoundRoomSongCount; ++k) {
    const int id = static_cast<int>(kSoundRoomSongs[k].nameId);
    if (LinkArenaTexts().count(id) != 0) continue;
    SetWidened(rom, id, k == 0 ? kSongNamePixels + 12 : kSongNamePixels, Fill::kInk);
  }
  for (int id = kHelpFirstText; id <= kHelpLastText; ++id) SetWidened(rom, id, kHelpLinePixels);
  // The chapters' titles.
  for (int chapter = 0; chapter < kChapterCount; ++chapter) {
    const uint32_t field = rules_rom::kChapterRecords +
                           kRomChapterRecordSize * static_cast<uint32_t>(chapter) +
                           offsetof(ChapterInfo, titleTextId) - 4;
    SetWidened(rom, ReadRecord<uint16_t>(image, field), kChapterTitlePixels);
  }
}

// The options' words as wide as the screen leaves them. A value's label
// starts 8 pixels before its place and its letters must end before the
// hand pointing at the next value, whose ink comes to 11 pixels before
// that value's place (it rests a pixel short when it comes from the left);
// the row's last label ends with its line (14 columns from the first
// label's start), the per-unit label before the marker at x 192 that blinks
// beside it. A row's name, in its line of 9 columns from x 32, ends before
// the box of the hand pointing at the row's first value (the hand drawn 2
// before the place, its box from kPointingHandReach before that); each
// explanation fills its line of 22 columns.
constexpr int kOptionsLabelLead = 8;
constexpr int kOptionsHandReach = 11;
constexpr int kOptionsValueLineEnd = 112 - kOptionsLabelLead + 14 * 8;
constexpr int kOptionsPerUnitMarkerX = 192;
constexpr int kOptionsNameX = 32;
constexpr int kOptionsExplanationPixels = 22 * 8;

void WidenOptionWords(RulesRom& rom) {
  // A text whose ink starts at `x` (its glyphs' trailing blank column
  // included) and must end before `end`: its widest.
  const auto room = [](int x, int end) { return end - x + 1; };
  std::map<int, int> widest;
  const auto limit = [&widest](int id, int pixels) {
    const auto at = widest.find(id);
    widest[id] = at == widest.end() ? pixels : std::min(at->second, pixels);
  };
  for (int k = 0; k < kOptionDefCount; ++k) {
    const OptionDef& def = kOptionDefs[k];
    limit(def.nameId, room(kOptionsNameX, def.values[0].labelX - 2 - kPointingHandReach));
    for (int v = 0; v < kOptionValueSlots && def.values[v].labelId != 0; ++v) {
      const OptionValueDef& value = def.values[v];
      limit(value.explanationId, kOptionsExplanationPixels);
      const bool last = v + 1 == kOptionValueSlots || def.values[v + 1].labelId == 0;
      const int end = !last    ? def.values[v + 1].labelX - kOptionsHandReach
                      : k == 0 ? kOptionsPerUnitMarkerX
                               : kOptionsValueLineEnd;
      limit(value.labelId, room(value.labelX - kOptionsLabelLead, end));
    }
  }
  for (const auto& [id, pixels] : widest) SetWidened(rom, id, pixels);
}

// The guide's four entries: topics as wide as the list leaves, and bodies
// of more lines than the pane shows, each as wide as the pane; the first
// entry's the longest, twelve lines.
void PutLongGuide(RulesRom& rom) {
  // The topics, both listings': each as wide as the topic pane's nine tiles.
  for (int category = 0; category < 9; ++category)
    SetWidened(rom, kGuideCategoryTexts + category, kGuideTopicPixels, Fill::kInk);
  for (int group = 1; group <= 11; ++group)
    SetWidened(rom, kGuideGroupTexts + group, kGuideTopicPixels, Fill::kInk);
  for (int entry = 0; entry < kGuideRoadEntries; ++entry) {
    SetWidened(rom, kGuideTitleTexts + entry, kGuideTopicPixels, Fill::kInk);
    const int id = kGuideBodyTexts + entry;
    if (!rom.HasText(id)) continue;
    std::string body = rom.Texts().at(id);
    const int lines = entry == 0 ? 12 : 9;
    int have = 1;
    for (const char c : body) have += c == '\x01';
    for (int line = have; line < lines; ++line)
      body += "\x01Line " + std::to_string(line + 1) + " of the entry";
    rom.SetText(id, WidenLines(body, kGuideLinePixels));
  }
}

// The words the road chose short so that they fit, each as wide as the
// narrowest of its places leaves it:
// - the file menu's prompt words: the first (the entry's: Erase, Yes,
//   Copy, Save) from x 70 up to two blank columns before the second word's
//   hand at x 100, the second (No) from x 118 to the prompt window's right
//   border (the window from x 44, 96 wide, its frame's tile 8 pixels);
//   Erase, which also heads the arena's delete question, is the
//   exception: it takes its widest slot;
// - the unit status's ailment label, a gap before the ailment's name 22
//   pixels on in its line;
// - the convoy's ticker lines (give or take, what to give, what to take),
//   from x 48 to 2 pixels before the item lists' first tab's box at x 124,
//   which stands on the same rows.
// A text whose ink starts at `x` (its glyphs' trailing blank column
// included) and must end before `end` has end - x + 1.
constexpr int kPromptFirstWordX = 70;
constexpr int kPromptFirstWordEnd = 100 - 2;  // two blank columns before the second hand
constexpr int kPromptSecondWordX = 118;
constexpr int kPromptWindowInnerEnd = 44 + 96 - 8;
constexpr int kEraseWordWidestPixels = 38;
constexpr int kAilmentLabelEnd = 22;
// Two blank columns past a word's own trailing one, before what follows
// it on its line: the ailment label and the ailment's name read apart.
constexpr int kWordGap = 3;
constexpr int kPromptEntryWords[] = {290, 293, 294, 295};
constexpr int kPromptSecondWord = 292;
constexpr int kAilmentLabel = 1244;
constexpr int kConvoyTickerX = 48;
constexpr int kFirstTabBoxX = 124;
constexpr int kConvoyTickerWords[] = {1415, 1416, 1417};

void WidenWordsChosenShort(RulesRom& rom) {
  const auto room = [](int x, int end) { return end - x + 1; };
  for (const int id : kPromptEntryWords) {
    int pixels = room(kPromptFirstWordX, kPromptFirstWordEnd);
    // The erase word has a slot of 38 pixels elsewhere in the game's data:
    // it takes that width, wider than the file menu's place, where it ends
    // on a whole letter, and whole in the arena's delete question, whose
    // second hand makes way for it.
    if (id == 290) pixels = kEraseWordWidestPixels;
    SetWidened(rom, id, pixels);
  }
  SetWidened(rom, kPromptSecondWord, room(kPromptSecondWordX, kPromptWindowInnerEnd));
  SetWidened(rom, kAilmentLabel, room(0, kAilmentLabelEnd - kWordGap));
  for (const int id : kConvoyTickerWords) SetWidened(rom, id, room(kConvoyTickerX, kFirstTabBoxX - 2));
}

// The linked battle's wait screen names each place's state (nobody there or
// lost, seen on the wire, refused, joining) on a line of 10 tiles, centred:
// each as wide as the line.
constexpr int kWaitScreenTexts = 1872;
constexpr int kWaitScreenLinePixels = 10 * 8;
void PutWaitScreenWords(RulesRom& rom) {
  const char* const words[] = {"Waiting", "Answered", "Refused", "Joining"};
  for (int n = 0; n < 4; ++n) rom.SetText(kWaitScreenTexts + n, Widen(words[n], kWaitScreenLinePixels));
}

// The two promoted classes stand on the map as the larger figures do: the
// first 16 x 32, the second 32 x 32 (records of those sizes in the map
// sprites' table, drawn as figures that reach their pictures' edges), in
// every list and screen that shows a unit's figure.
constexpr int kTallFigure = 91;  // a 16 x 32 record of the table
constexpr int kWideFigure = 11;  // a 32 x 32 one
void PutLargerFigures(RulesRom& rom) {
  const struct {
    int klass, sprite, sizeKind;
  } figures[] = {{road_preparations_rom::kPromotedClass, kTallFigure, 1},
                 {road_preparations_rom::kSecondPromotedClass, kWideFigure, 2}};
  for (const auto& figure : figures) {
    const uint32_t record = main_road::kMapSpriteTable + 8u * static_cast<uint32_t>(figure.sprite);
    rom.Builder().Put16(record + 2, static_cast<uint16_t>(figure.sizeKind));
    rom.Builder().Put32(record + 4, rom.AddCompressed(map_sprite_rom::FigureFrames(figure.sizeKind)));
    rom.Builder().Put8(ClassSheetAt(figure.klass) + offsetof(ClassSheet, mapSprite),
                       static_cast<uint8_t>(figure.sprite));
  }
}

// ---- The party ----

// The joiners' classes in turn: the foot soldiers, the squires and the two
// promoted classes, all drawn with the foot soldiers' pictures.
constexpr int kJoinerClasses[] = {main_road::kFootClass, road_preparations_rom::kRecruitClass,
                                  road_preparations_rom::kPromotedClass,
                                  road_preparations_rom::kSecondPromotedClass};
constexpr int kMostLuck = 30;
constexpr uint8_t kTopRank = 251;  // weapon experience of the top rank
constexpr int kConversationTexts = 3;

// Joiner n's face: the road's five looks in turn.
int JoinerPortrait(int n) { return road_faces::PortraitOf(1 + n % 5); }

void PutJoiners(RulesRom& rom, const std::vector<uint8_t>& image, int& nextText) {
  for (int n = 0; n < kJoinerCount; ++n) {
    const int character = kFirstJoiner + n;
    const int klass = kJoinerClasses[n % std::size(kJoinerClasses)];
    const auto classSheet = ReadRecord<ClassSheet>(image, ClassSheetAt(klass));
    CharacterSheet sheet{};
    sheet.number = static_cast<uint8_t>(character);
    sheet.defaultClass = static_cast<uint8_t>(klass);
    sheet.nameTextId = static_cast<uint16_t>(NextFreeText(rom, nextText));
    sheet.descriptionTextId = static_cast<uint16_t>(NextFreeText(rom, nextText));
    rom.SetText(sheet.nameTextId, kJoinerNames[n]);
    // Two lines: the help box breaks a text only where the text does, and
    // the whole sentence is wider than the box's 27-tile line.
    rom.SetText(sheet.descriptionTextId,
                "One who joined the march late,\x01"
                "and stayed to its end.");
    sheet.portraitId = static_cast<uint16_t>(JoinerPortrait(n));
    sheet.affinity = static_cast<uint8_t>(1 + n % 7);
    sheet.baseLevel = static_cast<int8_t>(kJoinerLevel);
    // Every stat at its class's cap: the class's own base is added.
    sheet.baseHp = static_cast<int8_t>(classSheet.maxHp - classSheet.baseHp);
    sheet.basePower = static_cast<int8_t>(classSheet.maxPower - classSheet.basePower);
    sheet.baseSkill = static_cast<int8_t>(classSheet.maxSkill - classSheet.baseSkill);
    sheet.baseSpeed = static_cast<int8_t>(classSheet.maxSpeed - classSheet.baseSpeed);
    sheet.baseDefense = static_cast<int8_t>(classSheet.maxDefense - classSheet.baseDefense);
    sheet.baseResistance = static_cast<int8_t>(classSheet.maxResistance - classSheet.baseResistance);
    sheet.baseLuck = kMostLuck;
    for (uint8_t& rank : sheet.weaponExp) rank = kTopRank;
    for (uint8_t& growth : sheet.growths) growth = 100;
    rom.PutCharacter(character, sheet);
    // Seven partners each, the next seven joiners round the party.
    CharacterSupports supports{};
    for (int slot = 0; slot < kSupportSlots; ++slot) {
      supports.partners[slot] = static_cast<uint8_t>(kFirstJoiner + (n + 1 + slot) % kJoinerCount);
      supports.initialPoints[slot] = static_cast<uint8_t>(slot == 0 ? 240 : 20 * slot);
      supports.growth[slot] = 2;
    }
    supports.partnerCount = kSupportSlots;
    rom.Builder().Put32(CharacterSheetAt(character) + offsetof(CharacterSheet, supportList),
                        rom.AddSupportList(supports));
  }
}

// The control codes that put a face at a speaker's place, as the road's
// pair's conversations open: the speaker's place, then the face (its id and
// 0xFF: the code's 16-bit value less 0x100).
std::string FaceAt(char place, int portrait) {
  return std::string(1, place) + '\x10' + static_cast<char>(portrait) + '\xFF';
}

// The support conversations: the road's pair first, then each joiner with
// the next, three levels each. Each opens as the road's pair's do: both
// faces at their places, then each speaks a line at its own place, which
// waits for A.
void PutConversations(RulesRom& rom, const std::vector<uint8_t>& image, int& nextText) {
  constexpr char kLeftPlace = '\x09';
  constexpr char kRightPlace = '\x0C';
  constexpr char kWaitForA = '\x03';
  constexpr uint32_t kEntryBytes = 16;
  constexpr uint32_t kRoadEntries = 1;
  RequireBlank(image, kSupportConversationTable + kRoadEntries * kEntryBytes + 2,
               kSupportConversationTable + (kRoadEntries + kJoinerCount + 1) * kEntryBytes,
               "the support conversations");
  std::vector<uint8_t> table;
  for (int n = 0; n < kJoinerCount; ++n) {
    uint16_t entry[8] = {static_cast<uint16_t>(kFirstJoiner + n),
                         static_cast<uint16_t>(kFirstJoiner + (n + 1) % kJoinerCount)};
    for (int level = 0; level < kConversationTexts; ++level) {
      const int id = NextFreeText(rom, nextText);
      entry[2 + level] = static_cast<uint16_t>(id);
      const int partner = (n + 1) % kJoinerCount;
      rom.SetText(
          id, FaceAt(kLeftPlace, JoinerPortrait(n)) + FaceAt(kRightPlace, JoinerPortrait(partner)) +
                  kLeftPlace +
                  Widen(std::string(kJoinerNames[n]) + ": Level " + std::to_string(level + 1) + " words.",
                        kGuideLinePixels) +
                  kWaitForA + kRightPlace +
                  Widen(std::string(kJoinerNames[partner]) + ": And mine.", kGuideLinePixels) + kWaitForA);
    }
    table.insert(table.end(), reinterpret_cast<const uint8_t*>(entry),
                 reinterpret_cast<const uint8_t*>(entry) + kEntryBytes);
  }
  table.insert(table.end(), {0xFF, 0xFF});
  rom.Builder().PutBytes(kSupportConversationTable + kRoadEntries * kEntryBytes, table);
}

// The joiners' records for chapter 2's opening: level 20, on the map's
// edge rows (the preparations deploy the road's first units only), each
// carrying their kit (JoinerItems).
uint32_t PlaceJoiners(RomBuilder& rom) {
  std::vector<uint8_t> list;
  const std::vector<std::string>& rows = main_road::MapRows();
  int x = 0;
  int y = static_cast<int>(rows.size()) - 1;
  for (int n = 0; n < kJoinerCount; ++n) {
    while (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] != '.') {
      if (++x == static_cast<int>(rows[0].size())) x = 0, --y;
    }
    UnitDefinition definition{};
    definition.character = static_cast<uint8_t>(kFirstJoiner + n);
    definition.unitClass = static_cast<uint8_t>(kJoinerClasses[n % std::size(kJoinerClasses)]);
    WriteBitField(definition.word, 1, 2, main_road::kPlayerSide);
    WriteBitField(definition.word, 3, 5, kJoinerLevel);
    WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(x));
    WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(y));
    const JoinerKit kit = JoinerItems(n);
    for (size_t i = 0; i < std::size(definition.items) && i < std::size(kit.items); ++i)
      definition.items[i] = static_cast<uint8_t>(kit.items[i]);
    const auto* raw = reinterpret_cast<const uint8_t*>(&definition);
    list.insert(list.end(), raw, raw + sizeof definition);
    if (++x == static_cast<int>(rows[0].size())) x = 0, --y;
  }
  list.resize(list.size() + sizeof(UnitDefinition), 0);
  return rom.Add(list);
}

// The foes who join chapter 2's two: they keep their places and strike
// only at a unit beside them, along the map's top row, where the road's
// way does not lead; under the fog the map hides most of them.
uint32_t PlaceFoes(RomBuilder& rom) {
  std::vector<uint8_t> list;
  for (int n = 0; n < kFoeCount; ++n) {
    UnitDefinition definition{};
    definition.character = static_cast<uint8_t>(kFirstFoe + n);
    definition.unitClass = static_cast<uint8_t>(main_road::kFootClass);
    WriteBitField(definition.word, 1, 2, main_road::kEnemySide);
    WriteBitField(definition.word, 3, 5, kFoeLevel);
    WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(n));
    WriteBitField(definition.word, 14, 6, 0);
    definition.items[0] = static_cast<uint8_t>(road_battle::kLance);
    definition.ai1Script = static_cast<uint8_t>(road_battle::kAiStrikeInPlace);
    definition.ai2Script = static_cast<uint8_t>(road_battle::kAiStay);
    const auto* raw = reinterpret_cast<const uint8_t*>(&definition);
    list.insert(list.end(), raw, raw + sizeof definition);
  }
  list.resize(list.size() + sizeof(UnitDefinition), 0);
  return rom.Add(list);
}

void PutFoes(RulesRom& rom, const std::vector<uint8_t>& image, int& nextText) {
  const auto corvo = ReadRecord<CharacterSheet>(image, CharacterSheetAt(road_battle::kCorvo));
  for (int n = 0; n < kFoeCount; ++n) {
    CharacterSheet sheet = corvo;
    sheet.number = static_cast<uint8_t>(kFirstFoe + n);
    sheet.nameTextId = static_cast<uint16_t>(NextFreeText(rom, nextText));
    rom.SetText(sheet.nameTextId,
                Widen(std::string("Warg") + static_cast<char>('A' + n), kNamePixels, Fill::kInk));
    sheet.supportList = 0;
    sheet.affinity = static_cast<uint8_t>(1 + n % 7);
    rom.PutCharacter(kFirstFoe + n, sheet);
  }
}

// The road's own characters each an affinity, several different ones (the
// joiners' and the foes' come with their sheets), so that every screen
// that shows a unit's or a partner's affinity draws its icon.
void PutRoadAffinities(RulesRom& rom, const std::vector<uint8_t>& image) {
  for (int character = 1; character < kFirstJoiner; ++character) {
    if (ReadRecord<CharacterSheet>(image, CharacterSheetAt(character)).number == 0) continue;
    rom.Builder().Put8(CharacterSheetAt(character) + offsetof(CharacterSheet, affinity),
                       static_cast<uint8_t>(1 + (character + 2) % 7));
  }
}

// Chapter 2 deploys twelve: the road's two tiles, then ten down the map's
// left edge, so that Pick Units and the map count units in two digits.
void PutTwelveDeployed(RulesRom& rom, const std::vector<uint8_t>& image) {
  const uint32_t record = rules_rom::kChapterRecords + kRomChapterRecordSize * main_road::kNextChapter;
  const uint8_t asset = image[record + offsetof(ChapterInfo, eventDataAsset) - 4 - kRomBase];
  const auto eventData = ReadRecord<uint32_t>(image, rules_rom::kChapterAssets + 4u * asset);
  std::vector<std::pair<int, int>> tiles;
  for (const main_road::Placement& p : main_road::kNextChapterUnits)
    if (p.side == main_road::kPlayerSide) tiles.emplace_back(p.x, p.y);
  for (int n = 0; static_cast<int>(tiles.size()) < kDeployed; ++n) tiles.emplace_back(n % 2, 3 + n / 2);
  rom.Builder().Put32(eventData + kChapterPlayerGroupOffset,
                      road_preparations_rom::PlaceDeploymentList(rom.Builder(), tiles));
}

// The map's fogged cells are drawn in its palette's sixth bank (the map's
// banks start at the screen's sixth): the road's map is one colour in every
// bank, which would hide the fog; chapter 2's fogged bank is that colour
// at half its brightness.
void PutFogShade(RulesRom& rom, const std::vector<uint8_t>& image) {
  constexpr uint32_t kFoggedBankColours = 16 * (11 - 6);
  const uint32_t record = rules_rom::kChapterRecords + kRomChapterRecordSize * main_road::kNextChapter;
  const uint8_t asset = image[record + offsetof(ChapterInfo, paletteAsset) - 4 - kRomBase];
  const auto palette = ReadRecord<uint32_t>(image, rules_rom::kChapterAssets + 4u * asset);
  const uint16_t lit = main_road::kMapColor;
  const auto half = static_cast<uint16_t>((lit >> 1) & 0x3DEF);  // each 5-bit channel halved
  for (uint32_t n = 0; n < 16; ++n) rom.Builder().Put16(palette + 2 * (kFoggedBankColours + n), half);
}

// Chapter 2 is won when Dorn falls, as a chapter led by a commander is: the
// full road's twelve foes keep their places on the top row, where the road's
// way does not lead, and would keep the main road's win (every foe routed)
// from ever coming. His quote entry in the character quotes' table, for
// chapter 2 on any route, has no words and no script: his fall only raises
// the chapter's goal flag, and the ending follows the action.
void PutCommandersFall(RulesRom& rom, const std::vector<uint8_t>& image) {
  constexpr uint32_t kEntryBytes = 12;
  constexpr uint8_t kAnyRoute = 255;
  RequireBlank(image, kCharacterQuoteTable, kCharacterQuoteTable + kEntryBytes + 2, "the character quotes");
  std::vector<uint8_t> entry(kEntryBytes, 0);
  entry[0] = static_cast<uint8_t>(road_battle::kDorn);
  entry[2] = kAnyRoute;
  entry[3] = static_cast<uint8_t>(main_road::kNextChapter);
  entry[4] = static_cast<uint8_t>(kFlagChapterGoalReached);
  entry.insert(entry.end(), {0xFF, 0xFF});
  rom.Builder().PutBytes(kCharacterQuoteTable, entry);
}

// Chapter 2's goal, which the chapter status and the map's goal window
// read, names that win in place of the main road's rout, and its kind is
// neither a rout (which the goal window counts the foes for, and which
// would end the chapter once none is left) nor a hold (which it counts the
// turns for): the window shows the goal's line alone.
void PutCommandersGoal(RulesRom& rom, int& nextText) {
  constexpr uint8_t kGoalOfItsOwn = 0;
  // The fields past the name: its address takes 4 bytes in the ROM's
  // record, 8 in the program's.
  const uint32_t record = rules_rom::kChapterRecords + kRomChapterRecordSize * main_road::kNextChapter - 4;
  const int goal = NextFreeText(rom, nextText);
  rom.SetText(goal, kChapterTwoGoal);
  rom.Builder().Put16(record + offsetof(ChapterInfo, textField140), static_cast<uint16_t>(goal));
  rom.Builder().Put8(record + offsetof(ChapterInfo, goalKind), kGoalOfItsOwn);
}

// The wall's cell drawn in bricks of two greys of its own (each map bank's
// colours 2 and 3; the fogged bank's at half their brightness), so that the
// wall and its fall show on the map.
void PutWallPicture(RulesRom& rom, const std::vector<uint8_t>& image) {
  constexpr int kMetatiles = 64;
  constexpr size_t kTileBytes = 32;
  constexpr int kBrick = 2, kMortar = 3;
  constexpr uint16_t kBrickGrey = 20 | 20 << 5 | 20 << 10;
  constexpr uint16_t kMortarGrey = 9 | 9 << 5 | 9 << 10;
  constexpr uint32_t kMapBanks = 10, kFoggedBank = 11 - 6;
  const uint32_t record = rules_rom::kChapterRecords + kRomChapterRecordSize * main_road::kNextChapter;
  const auto asset = [&](size_t offset) {
    return image[record + static_cast<uint32_t>(offset) - 4 - kRomBase];
  };
  // The road's tiles, colour 1 throughout; the wall's metatile's four
  // corners (tiles 4n + 1 to 4n + 4) bricks.
  std::vector<uint8_t> tiles(kTileBytes * (4 * kMetatiles + 1), 0x11);
  for (int corner = 0; corner < 4; ++corner) {
    uint8_t* tile = &tiles[kTileBytes * static_cast<size_t>(4 * kTerrainWall + corner + 1)];
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const bool mortar = y % 4 == 3 || x == (y < 4 ? 0 : 4);
        const int colour = mortar ? kMortar : kBrick;
        uint8_t& byte = tile[y * 4 + x / 2];
        byte = static_cast<uint8_t>(x % 2 ? (byte & 0x0F) | colour << 4 : (byte & 0xF0) | colour);
      }
    }
  }
  rom.PutChapterAsset(asset(offsetof(ChapterInfo, tilesetAsset)), rom.AddCompressed(tiles));
  const auto palette = ReadRecord<uint32_t>(
      image, rules_rom::kChapterAssets + 4u * asset(offsetof(ChapterInfo, paletteAsset)));
  const auto half = [](uint16_t colour) { return static_cast<uint16_t>((colour >> 1) & 0x3DEF); };
  for (uint32_t bank = 0; bank < kMapBanks; ++bank) {
    const bool fogged = bank == kFoggedBank;
    rom.Builder().Put16(palette + 2 * (16 * bank + kBrick), fogged ? half(kBrickGrey) : kBrickGrey);
    rom.Builder().Put16(palette + 2 * (16 * bank + kMortar), fogged ? half(kMortarGrey) : kMortarGrey);
  }
}

// Chapter 2's map on the full road has a breakable wall near the road's
// first unit's start, where no walk of the road leads: a unit strikes it
// from the cell below. Its hit points stand at two digits; when it breaks
// the map changes it to plain ground.
void PutBreakableWall(RulesRom& rom, const std::vector<uint8_t>& image, int& nextText) {
  const uint32_t record = rules_rom::kChapterRecords + kRomChapterRecordSize * main_road::kNextChapter;
  const auto field = [&](size_t offset) { return record + static_cast<uint32_t>(offset) - 4; };
  const std::vector<std::string>& rows = main_road::MapRows();
  const int width = static_cast<int>(rows[0].size()), height = static_cast<int>(rows.size());
  std::vector<uint16_t> values;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
      const int terrain = x == kWallX && y == kWallY ? kTerrainWall
                          : c == 'f'                 ? road_battle_map::kForestTerrain
                                                     : road_battle_map::kPlainTerrain;
      values.push_back(static_cast<uint16_t>(4 * terrain));
    }
  }
  rom.PutChapterAsset(image[field(offsetof(ChapterInfo, mapAsset)) - kRomBase],
                      rom.AddMap(width, height, values));
  const rules_rom::MapChange rubble = {kWallChange, kWallX, kWallY,
                                       1,           1,      {4 * road_battle_map::kPlainTerrain}};
  rom.PutChapterAsset(image[field(offsetof(ChapterInfo, mapChangesAsset)) - kRomBase],
                      rom.AddMapChanges({&rubble, 1}));
  rom.Builder().Put8(field(offsetof(ChapterInfo, wallHp)), kWallHp);
  road_battle_map::PutTerrainName(rom, kTerrainWall, "Wall", NextFreeText(rom, nextText));
  PutWallPicture(rom, image);
  // The characters a wall and a snag stand for when they are struck: their
  // names, which the battle's windows read.
  constexpr struct {
    int character;
    const char* name;
  } kObjects[] = {{254, "Wall"}, {255, "Snag"}};
  for (const auto& object : kObjects) {
    RequireBlank(image, CharacterSheetAt(object.character), CharacterSheetAt(object.character + 1),
                 "the wall's and the snag's characters");
    CharacterSheet sheet{};
    sheet.number = static_cast<uint8_t>(object.character);
    sheet.nameTextId = static_cast<uint16_t>(NextFreeText(rom, nextText));
    rom.SetText(sheet.nameTextId, object.name);
    rom.PutCharacter(object.character, sheet);
  }
  // The terrain window's labels over a wall, in place of a terrain's
  // bonuses: "HP" (the window pictures' HP label, tiles 0x120 and 0x121)
  // on the row its hit points stand on, a blank tile of the pictures
  // (0x122) about it.
  constexpr uint32_t kWallLabels = 0x08ADC024;
  constexpr uint32_t kWallLabelsEnd = 0x08ADC034;  // the block a hundred hit points show
  constexpr uint16_t kHpLabel = 0x20, kBlank = 0x22;
  RequireBlank(image, kWallLabels, kWallLabelsEnd, "the wall's labels");
  rom.Builder().PutBytes(kWallLabels, choice_screens_rom::TileBlockBytes(
                                          3, 2, {kBlank, kBlank, kBlank, kHpLabel, kHpLabel + 1, kBlank}));
}

// ---- Items ----

// Every item's uses at the most two digits show; the weapons' prices at
// five digits.
void FillItemNumbers(RulesRom& rom, const std::vector<uint8_t>& image) {
  for (int kind = 1; kind < rules_rom::kItemCount; ++kind) {
    const auto sheet = ReadRecord<ItemSheet>(image, ItemSheetAt(kind));
    if (sheet.nameTextId == 0 || sheet.maxUses < 3) continue;  // one-use items stay so
    const uint32_t at = ItemSheetAt(kind);
    rom.Builder().Put8(at + offsetof(ItemSheet, maxUses), kMostUses);
    if (sheet.costPerUse != 0) rom.Builder().Put16(at + offsetof(ItemSheet, costPerUse), kCostPerUse);
  }
}

constexpr int kWeaponTypeBow = 3;
constexpr int kWeaponTypeAnima = 5;
constexpr int kWeaponTypeLight = 6;
constexpr int kWeaponTypeDark = 7;

// The bow and the three kinds of magic, made from the sword's sheet.
void PutMoreWeapons(RulesRom& rom, const std::vector<uint8_t>& image, int& nextText) {
  const auto sword = ReadRecord<ItemSheet>(image, ItemSheetAt(road_battle::kSword));
  const struct {
    int kind, type;
    uint32_t attributes;
    const char* name;
  } weapons[] = {{kBow, kWeaponTypeBow, kItemWeapon, "Longbow"},
                 {kAnima, kWeaponTypeAnima, kItemWeapon | kItemMagic, "Emberfall"},
                 {kLight, kWeaponTypeLight, kItemWeapon | kItemMagic, "Dawnmoth"},
                 {kDark, kWeaponTypeDark, kItemWeapon | kItemMagic, "Gloamwyrm"}};
  for (const auto& weapon : weapons) {
    ItemSheet sheet = sword;
    sheet.number = static_cast<uint8_t>(weapon.kind);
    sheet.weaponType = static_cast<uint8_t>(weapon.type);
    sheet.attributes = weapon.attributes;
    sheet.range = weapon.type == kWeaponTypeBow ? 0x22 : 0x12;
    sheet.nameTextId = static_cast<uint16_t>(NextFreeText(rom, nextText));
    sheet.descriptionTextId = static_cast<uint16_t>(NextFreeText(rom, nextText));
    rom.SetText(sheet.nameTextId, weapon.name);
    rom.SetText(sheet.descriptionTextId, std::string("A weapon of its kind: ") + weapon.name + ".");
    rom.PutItem(weapon.kind, sheet);
  }
}

// Weapons of every kind past the road's own (kMoreSwords and the others),
// each made from the road's weapon of its type under a name of its own.
void PutWeaponFamilies(RulesRom& rom, const std::vector<uint8_t>& image, int& nextText) {
  const struct {
    int model;
    const char* name;
    const int* kinds;
    size_t count;
  } families[] = {{road_battle::kSword, "Brand", kMoreSwords, std::size(kMoreSwords)},
                  {road_battle::kLance, "Spike", kMoreLances, std::size(kMoreLances)},
                  {road_battle::kAxe, "Cleaver", kMoreAxes, std::size(kMoreAxes)},
                  {kBow, "Yew", kMoreBows, std::size(kMoreBows)}};
  for (const auto& family : families) {
    // The bow is the full road's own, put after `image` was taken.
    const std::vector<uint8_t> now = family.model == kBow ? rom.Builder().Bytes() : image;
    const auto model = ReadRecord<ItemSheet>(now, ItemSheetAt(family.model));
    for (size_t n = 0; n < family.count; ++n) {
      const int kind = family.kinds[n];
      if (ReadRecord<ItemSheet>(now, ItemSheetAt(kind)).number != 0) {
        std::fprintf(stderr, "full road: item kind %d is the road's already\n", kind);
        std::abort();
      }
      ItemSheet sheet = model;
      sheet.number = static_cast<uint8_t>(kind);
      sheet.nameTextId = static_cast<uint16_t>(NextFreeText(rom, nextText));
      const char letter = static_cast<char>(n < 26 ? 'A' + n : 'a' + (n - 26));
      rom.SetText(sheet.nameTextId, std::string(family.name) + " " + letter);
      rom.PutItem(kind, sheet);
    }
  }
}

// Every item an icon of its own, in the order of their kinds: the road's
// items all drew the first.
constexpr int kItemIconCount = 112;  // icons 0 to 111 show items
void GiveEveryItemItsIcon(RulesRom& rom) {
  const std::vector<uint8_t> image = rom.Builder().Bytes();
  int icon = 0;
  for (int kind = 1; kind < rules_rom::kItemCount; ++kind) {
    if (ReadRecord<ItemSheet>(image, ItemSheetAt(kind)).number == 0) continue;
    if (icon == kItemIconCount) {
      std::fprintf(stderr, "full road: more items than item icons\n");
      std::abort();
    }
    rom.Builder().Put8(ItemSheetAt(kind) + offsetof(ItemSheet, iconId), static_cast<uint8_t>(icon++));
  }
}

// ---- Languages ----

// The road's words in every language the game offers: the main road copied
// them into 1 to 3 before they were widened; copy the widened ones again,
// and into language 4, where the table has room.
void CopyToEveryLanguage(RulesRom& rom, const std::map<int, std::string>& before,
                         const std::vector<uint8_t>& image) {
  constexpr uint32_t kMessageTable = 0x0835B8AC;
  const std::map<int, std::string> words = rom.Texts();
  for (const auto& [id, text] : words) {
    // Language 0's words only: a language's own words stay in its block.
    if (id <= 0 || id >= kMessagesPerLanguage) continue;
    const auto old = before.find(id);
    for (int language = 1; language <= kLastCopiedLanguage; ++language) {
      const int own = id + language * kMessagesPerLanguage;
      // A language's own words stay; the road's copies follow the widened.
      const bool copy = !rom.HasText(own) || (old != before.end() && rom.Texts().at(own) == old->second);
      if (copy) rom.SetText(own, text);
    }
  }
  // The table grows past the main road's highest message: its room must
  // be free.
  const int highest = before.empty() ? 0 : before.rbegin()->first;
  RequireBlank(image, kMessageTable + 4u * static_cast<uint32_t>(highest + 1),
               kMessageTable + 4u * static_cast<uint32_t>(rom.Texts().rbegin()->first + 1),
               "the messages' table");
}

}  // namespace
}  // namespace data_limits

using namespace data_limits;

void PutFullRoadData(RulesRom& rom) {
  const std::map<int, std::string> before = rom.Texts();
  std::vector<uint8_t> image = rom.Builder().Bytes();
  int nextText = kFirstFreeText;
  // What the full road adds gives each message one text, as the main road's
  // parts do; the widening after it replaces the words on purpose.
  rom.KeepOneTextPerId(true);
  // The dancer, the thief and the ring the action menu's lists show.
  road_map_lists::PutMapLists(rom);
  PutJoiners(rom, image, nextText);
  PutConversations(rom, image, nextText);
  PutMoreWeapons(rom, image, nextText);
  PutWeaponFamilies(rom, image, nextText);
  GiveEveryItemItsIcon(rom);
  PutFoes(rom, image, nextText);
  PutRoadAffinities(rom, image);
  PutCommandersFall(rom, image);
  PutCommandersGoal(rom, nextText);
  PutTwelveDeployed(rom, image);
  PutFogShade(rom, image);
  PutBreakableWall(rom, image, nextText);
  rom.KeepOneTextPerId(false);
  image = rom.Builder().Bytes();
  WidenNames(rom, image);
  WidenOptionWords(rom);
  WidenWordsChosenShort(rom);
  PutLongGuide(rom);
  PutWaitScreenWords(rom);
  PutLargerFigures(rom);
  status_screens_rom::PutStatusTitleHues(rom.Builder());
  FillItemNumbers(rom, image);
  // Chapter 2's map under fog: the units see three cells about them.
  rom.Builder().Put8(rules_rom::kChapterRecords + kRomChapterRecordSize * main_road::kNextChapter +
                         offsetof(ChapterInfo, fogVision) - 4,
                     kFogVision);
  CopyToEveryLanguage(rom, before, image);
}

JoinerKit JoinerItems(int n) {
  const auto pick = [n](const auto& kinds) { return kinds[static_cast<size_t>(n) % std::size(kinds)]; };
  JoinerKit kit{{pick(kMoreSwords), pick(kMoreLances),
                 n == kRingBearer ? road_map_lists::kRing : pick(kMoreAxes), road_battle::kVulnerary, 0}};
  const int bow = n - kFirstBowJoiner;
  if (bow >= 0 && bow < static_cast<int>(std::size(kMoreBows))) kit.items[4] = kMoreBows[bow];
  return kit;
}

main_road::OpeningChanges FullRoadOpening() {
  main_road::OpeningChanges changes;
  changes.gold = kFullGold;
  changes.beforePreparations = [](EventScript& opening, RomBuilder& builder) {
    opening.OpWord(0x2C, 0, {0}, PlaceJoiners(builder)).Op(0x30, 0);
    opening.OpWord(0x2C, 0, {0}, PlaceFoes(builder)).Op(0x30, 0);
  };
  return changes;
}

}  // namespace full_road
