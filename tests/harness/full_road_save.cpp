// The full road's saves and map states: the cleared game, the bonus items
// and the arena's teams at their limits, the convoy full in every tab and a
// unit carrying another. No data of any real cartridge is used.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/sound_room_songs.h"
#include "engine/core/fast_routines.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/core/save_header.h"
#include "flow/world_map.h"
#include "link/arena_results.h"
#include "link/team_name_entry.h"
#include "rules/convoy.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_sprites.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/bonus_items.h"
#include "tests/harness/arena_records.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/full_road_data.h"
#include "tests/harness/full_road_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/road_map_lists.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/save_image_builder.h"

namespace full_road {
// Own names for the helpers: the harness is built as one unit, where the
// full road's other files' helpers would meet these.
namespace save_limits {
namespace {

// The play clock at its most digits, two minutes before it stops counting.
constexpr uint32_t kFramesPerMinute = 60 * 60;
constexpr uint32_t kClock = (kFullPlayHours * 60u + 58) * kFramesPerMinute;
constexpr int kMostExp = 99;
constexpr uint8_t kTopRank = 251;
constexpr int kMostLuck = 30;
constexpr int kMostSupportPoints = 240;
constexpr uint32_t kMostArenaScore = 9999;  // the rankings' scores at four digits

// The road's three, then the joiners.
std::vector<int> Party() {
  std::vector<int> party = {road_battle::kArdan, road_battle::kBrisa, road_preparations_rom::kRecruit};
  for (int n = 0; n < kJoinerCount; ++n) party.push_back(kFirstJoiner + n);
  return party;
}

// A unit of the party at its limits: level 20, 99 experience... where the
// game keeps a unit it may still level; its class's caps, top ranks and
// five items at two-digit uses.
void MakeUnitAtItsLimits(MapUnit* unit, int character) {
  unit->character = CharacterSheetOf(character);
  const int klass = unit->character && unit->character->defaultClass ? unit->character->defaultClass
                                                                     : main_road::kFootClass;
  unit->unitClass = ClassSheetOf(klass);
  const ClassSheet* sheet = unit->unitClass;
  unit->level = static_cast<int8_t>(kJoinerLevel);
  unit->exp = kMostExp;
  unit->maxHp = unit->hp = sheet->maxHp;
  unit->power = sheet->maxPower;
  unit->skill = sheet->maxSkill;
  unit->speed = sheet->maxSpeed;
  unit->defense = sheet->maxDefense;
  unit->resistance = sheet->maxResistance;
  unit->luck = kMostLuck;
  for (uint8_t& rank : unit->weaponExp) rank = kTopRank;
  int kit[kUnitItemSlots] = {road_battle::kSword, road_battle::kLance, road_battle::kAxe,
                             road_battle::kHealStaff, road_battle::kVulnerary};
  // A joiner's weapons are his own kinds, each with its own icon.
  if (character >= kFirstJoiner && character <= kJoinerEnd) {
    const JoinerKit joiner = JoinerItems(character - kFirstJoiner);
    for (int slot = 0; slot < 3; ++slot) kit[slot] = joiner.items[slot];
  }
  for (int slot = 0; slot < kUnitItemSlots; ++slot)
    unit->items[slot] = static_cast<uint16_t>(kit[slot] | (ItemMaxUses(kit[slot]) & 0xFF) << 8);
  for (uint8_t& points : unit->supports) points = kMostSupportPoints;
}

}  // namespace
}  // namespace save_limits

using namespace save_limits;

void PutFullClearedGame(SaveImageBuilder& image) {
  gPlayState = {};
  gPlayState.chapter = main_road::kNextChapter;
  gPlayState.gold = kFullGold;
  PlayFrameCounter() = kClock;
  WipeAllUnitRecords();
  const std::vector<int> party = Party();
  for (size_t n = 0; n < party.size(); ++n)
    MakeUnitAtItsLimits(UnitBySlot(static_cast<int>(n) + 1), party[n]);
  PutChapterAhead();
  SaveGame(0);
  image.Header([](SaveHeader& header) { header.completionMarks |= 1; });
  for (const int character : party) SetCharacterSeenBit(character, nullptr);
  RecordSupportViewed(road_battle::kArdan, road_battle::kBrisa, 3);
  for (int n = 0; n < kJoinerCount; ++n)
    RecordSupportViewed(kFirstJoiner + n, kFirstJoiner + (n + 1) % kJoinerCount, 3);
  for (int k = 0; k < kSoundRoomSongCount; ++k) image.UnlockSong(kSoundRoomSongs[k].song);
  gPlayState = {};
  PlayFrameCounter() = 0;
  WipeAllUnitRecords();
  ResetWorldMapState();
}

void PutFullBonusItems(SaveImageBuilder& image) {
  // The gifts' recipients, the two lords: the first a 16 x 16 figure, the
  // second in the class drawn 16 x 32, so that the recipients' list shows a
  // larger figure. (The 32 x 32 one waits for the list's mend: the screens'
  // sweep has a row for it, left out until then.)
  image.Slot({.slot = 1,
              .chapter = main_road::kNextChapter,
              .gold = kFullGold,
              .clock = kClock,
              .characters = {1, 2, kSecondLord},
              .classes = {1, 1, road_preparations_rom::kPromotedClass},
              .permanentFlags = {138},
              .chapterAhead = true});
  const int kinds[] = {road_battle::kSword, road_battle::kLance, road_battle::kAxe, road_battle::kVulnerary};
  for (int n = 0; n < kBonusRecordCount; ++n) {
    BonusEntryBytes item{kBonusStatusNew, kBonusKindItem, static_cast<uint8_t>(kinds[n % 4])};
    // Labels of every byte the record holds, in the widest letters: the
    // first a number's, the rest the label's room and past it.
    std::string label = "GIFT " + std::to_string(10 + n) + " ";
    while (label.size() < kBonusLabelBytes - 1) label += label.size() % 2 ? 'M' : 'W';
    std::memcpy(&item[3], label.data(), label.size());
    image.Bonus(n, item);
  }
}

void PutFullArenaTeams() {
  if (!IsSaveBlockValid(kLinkArenaBlock)) InitLinkArenaSave();
  const std::vector<int> party = Party();
  for (int slot = 0; slot < kLinkArenaTeamSlots; ++slot) {
    // Three of the party in turn, then a joiner of each larger figure
    // (none of the three): every team shows every figure size.
    const int joiners = 4 * (slot % 6);
    const int members[kLinkArenaTeamUnits] = {party[static_cast<size_t>(3 * slot) % party.size()],
                                              party[static_cast<size_t>(3 * slot + 1) % party.size()],
                                              party[static_cast<size_t>(3 * slot + 2) % party.size()],
                                              kFirstJoiner + joiners + kTallFigureJoiner,
                                              kFirstJoiner + joiners + kWideFigureJoiner};
    MapUnit units[kLinkArenaTeamUnits] = {};
    for (int n = 0; n < kLinkArenaTeamUnits; ++n) MakeUnitAtItsLimits(&units[n], members[n]);
    // Names of every character the name entry gives (its limit in the
    // arena, fewer than a slot's bytes hold), in the widest letters.
    std::string text = "WM" + std::to_string(10 + slot);
    while (text.size() < kNameEntryLinkLimit) text += text.size() % 2 ? 'M' : 'W';
    char name[kLinkArenaNameBytes] = {};
    std::memcpy(name, text.data(), text.size());
    WriteLinkArenaTeam(slot, units, name);
  }
  // The rankings as a long run of battles leaves them: names of the name
  // entry's nine letters, in the widest, and scores of four digits.
  ArenaRankingRow rows[kLinkArenaRankingRows] = {};
  for (int row = 0; row < kLinkArenaRankingRows; ++row) {
    for (int n = 0; n < kNameEntryLinkLimit; ++n)
      rows[row].name[n] = n < 5 ? "WMWMW"[n] : (row >> (n - 5) & 1 ? 'M' : 'W');
    rows[row].result = PackArenaResult(row < 5 ? 0 : 1, 3, row % 2, kMostArenaScore - 99u * row);
  }
  WriteLinkArenaRanking(rows);
}

void PutFullPracticeTeam(bool withHealer) {
  arena_records::PutPracticeTeam(road_battle::kArdan, main_road::kFootClass, road_extras_rom::kArenaSword);
  MapUnit units[kLinkArenaTeamUnits] = {};
  char name[kLinkArenaNameBytes + 1] = {};
  ReadLinkArenaTeam(0, units, name);
  if (withHealer) {
    // The healer: the second unit, carrying a staff alone.
    units[1] = units[0];
    units[1].character = CharacterSheetOf(road_battle::kBrisa);
    units[1].items[0] =
        static_cast<uint16_t>(road_battle::kHealStaff | (ItemMaxUses(road_battle::kHealStaff) & 0xFF) << 8);
  }
  std::string text;
  while (static_cast<int>(text.size()) < kNameEntryLinkLimit) text += text.size() % 2 ? 'M' : 'W';
  std::memset(name, 0, sizeof name);
  std::memcpy(name, text.data(), text.size());
  WriteLinkArenaTeam(0, units, name);
}

void PutStatusesWithTurnsLeft() {
  const struct {
    int character, kind;
  } statuses[] = {{road_map_lists::kThief, kStatusSilence}, {road_map_lists::kDancer, kStatusPoison}};
  for (const auto& status : statuses)
    if (MapUnit* unit = FindUnitByCharacter(status.character)) SetUnitStatus(unit, status.kind, kPoisonTurns);
}

void CarryTheLord() {
  constexpr uint32_t kNotOnTheMap =
      kUnitHidden | kUnitDead | kUnitUndeployed | kUnitCarried | kUnitCarrying | kUnitGone;
  MapUnit* lord = FindUnitByCharacter(road_battle::kArdan);
  MapUnit* carrier = nullptr;
  for (int slot = 1; slot < 64; ++slot) {
    MapUnit* unit = UnitBySlot(slot);
    if (unit && unit->character && unit != lord && !(unit->state & kNotOnTheMap)) carrier = unit;
  }
  if (!lord || !carrier || (lord->state & (kUnitCarrying | kUnitCarried))) return;
  RescueUnit(carrier, lord);
  // As the rescue action leaves the map: the lord gone from the unit grid
  // and from the map's figures, so that the cursor on his old cell finds
  // nobody to stand up there, over his carrier's figure.
  RefreshUnitAndFogMaps();
  RefreshUnitSprites();
}

std::vector<uint8_t> FullSaveImage() {
  EnsureConsoleReady();
  RulesRom rom;
  PutFullRoadContent(rom);
  rom.Install();
  // The arena's block takes the game's words: its message decoder.
  InstallFastRoutines();
  SaveImageBuilder image;
  PutFullClearedGame(image);
  PutFullBonusItems(image);
  PutFullStockedGame();
  PutFullArenaTeams();
  return SaveImageBuilder::Image();
}

void PutFullStockedGame() {
  gPlayState = {};
  gPlayState.chapter = main_road::kNextChapter;
  gPlayState.slot = 2;
  gPlayState.gold = kFullGold;
  PlayFrameCounter() = kClock;
  WipeAllUnitRecords();
  const std::vector<int> party = Party();
  for (size_t n = 0; n < party.size(); ++n)
    MakeUnitAtItsLimits(UnitBySlot(static_cast<int>(n) + 1), party[n]);
  FillFullConvoy();
  PutChapterAhead();
  SaveGame(2);
  ClearConvoy();
  ResetWorldMapState();
  gPlayState = {};
  PlayFrameCounter() = 0;
  WipeAllUnitRecords();
}

void FillFullConvoy() {
  struct Kept {
    int kind;
    int count;
  };
  // The weapon tabs hold the road's weapon of their type and the full
  // road's others in turn: the swords' tab scrolled alone shows more
  // distinct icons than the icon cache holds, every tab more still.
  constexpr int kSwords = 1 + static_cast<int>(std::size(kMoreSwords));
  const Kept kept[] = {{road_battle::kSword, kSwords},
                       {road_battle::kLance, 11},
                       {road_battle::kAxe, 12},
                       {kBow, 7},
                       {road_battle::kHealStaff, 6},
                       {kAnima, 6},
                       {kLight, 6},
                       {kDark, 6},
                       {road_battle::kVulnerary, 4},
                       {road_preparations_rom::kRope, 3},
                       {road_map_lists::kRing, 3}};
  const auto family = [](int kind) -> std::vector<int> {
    const auto with = [kind](const auto& more) {
      std::vector<int> kinds = {kind};
      kinds.insert(kinds.end(), std::begin(more), std::end(more));
      return kinds;
    };
    if (kind == road_battle::kSword) return with(kMoreSwords);
    if (kind == road_battle::kLance) return with(kMoreLances);
    if (kind == road_battle::kAxe) return with(kMoreAxes);
    if (kind == kBow) return with(kMoreBows);
    return {kind};
  };
  static_assert(kSwords + 11 + 12 + 7 + 4 * 6 + 4 + 3 + 3 == kConvoySize, "the convoy full");
  ClearConvoy();
  for (const Kept& item : kept) {
    const std::vector<int> kinds = family(item.kind);
    for (int n = 0; n < item.count; ++n) {
      const int kind = kinds[static_cast<size_t>(n) % kinds.size()];
      AddToConvoy(static_cast<uint16_t>(kind | (ItemMaxUses(kind) & 0xFF) << 8));
    }
  }
}

void FillFullMap() {
  MapUnit* carrier = FindUnitByCharacter(road_battle::kArdan);
  MapUnit* carried = FindUnitByCharacter(road_battle::kBrisa);
  if (carrier && carried && !(carrier->state & kUnitCarrying)) RescueUnit(carrier, carried);
  // A carrier at his class's caps: his skill and speed show halved at two
  // digits.
  constexpr uint32_t kNotOnTheMap = kUnitHidden | kUnitDead | kUnitUndeployed | kUnitCarried | kUnitCarrying;
  MapUnit* capped = FindUnitByCharacter(kCarrier);
  MapUnit* taken = FindUnitByCharacter(kCarried);
  if (capped && taken && !(capped->state & kNotOnTheMap) && !(taken->state & kNotOnTheMap)) {
    capped->skill = capped->unitClass->maxSkill;
    capped->speed = capped->unitClass->maxSpeed;
    RescueUnit(capped, taken);
  }
  for (int slot = 1; slot < 64; ++slot) {
    MapUnit* unit = UnitBySlot(slot);
    if (unit && unit->character) unit->exp = kMostExp;
  }
  if (MapUnit* poisoned = FindUnitByCharacter(kPoisoned))
    SetUnitStatus(poisoned, kStatusPoison, kPoisonTurns);
  // A chapter played as long as the counts go.
  gPlayState.turn = kMostTurns;
  PlayFrameCounter() = kClock;
}

}  // namespace full_road
