// Target lists that depend on the chapter's events: talks need a talk
// event, doors opened by a key or a staff need a door event at the tile.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "events/event_triggers.h"
#include "mapplay/menus/target_candidates.h"
#include "rules/target_lists.h"
#include "rules/unit_table.h"
#include "tests/harness/map/ascii_chapter.h"

namespace {

// Value copy of one list entry. The defaulted equality lets a whole vector be compared at once, so
// a wrong order fails a case just as a missing entry does.
struct TargetListsEventsCandidate {
  int x, y, unitId, extra;
  bool operator==(const TargetListsEventsCandidate&) const = default;
};

// Used by the test library to print mismatches. The unit id is shown in hex, and the stream is put
// back to decimal because the base setting would otherwise stick to the extra value and later
// output.
std::ostream& operator<<(std::ostream& out, const TargetListsEventsCandidate& c) {
  return out << "{" << c.x << ", " << c.y << ", 0x" << std::hex << c.unitId << std::dec << ", " << c.extra
             << "}";
}

// Copies the global candidate list out through its count and index getters, keeping the builders'
// order.
std::vector<TargetListsEventsCandidate> Candidates() {
  std::vector<TargetListsEventsCandidate> list;
  for (int i = 0; i < CountTargetCandidates(); ++i) {
    const TargetCandidate* c = GetTargetCandidate(i);
    list.push_back({c->x, c->y, c->unitId, c->extra});
  }
  return list;
}

constexpr uint32_t kScript = 0x08123450;  // never run: the builders only ask

// Packs two character numbers as the talk entry's third word, the first in the low byte: (1, 2)
// gives 0x0201.
uint32_t TargetListsEventsTalk(int a, int b) { return static_cast<uint32_t>(a | b << 8); }
// Packs a tile and a location kind into one word: x in byte 0, y in byte 1, kind from bit 16.
// Tile(1, 2, 18) gives 0x120201.
uint32_t Tile(int x, int y, int kind) { return static_cast<uint32_t>(x | y << 8 | kind << 16); }

class EventTargetListsTest : public AsciiChapterTest {
 protected:
  void SetUp() override {
    AsciiChapterTest::SetUp();
    // Talk events match on characters, so the partners need sheets of their own.
    for (int n = 2; n <= 5; ++n) rom_.PutCharacter(n, Character(n, kFootClass));
  }

  // The current chapter's talk list [1] and location list [2], each entry
  // given as its words.
  void SetEvents(const std::vector<std::vector<uint32_t>>& talks,
                 const std::vector<std::vector<uint32_t>>& locations) {
    // Writes one event list into the ROM image and returns where it was put, for the chapter
    // record to point at.
    auto add = [this](const std::vector<std::vector<uint32_t>>& entries) {
      std::vector<uint8_t> bytes;
      // Words are stored low byte first.
      auto put = [&bytes](uint32_t w) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> 8 * i));
      };
      for (const auto& entry : entries)
        for (uint32_t w : entry) put(w);
      // A zero word ends the list. An empty list is therefore still a real list of four zero
      // bytes, not a null pointer.
      put(0);
      return rom_.Builder().Add(bytes);
    };
    // The other fields of the record stay zero; just words 1 and 2 are filled.
    std::vector<uint8_t> record(kChapterEventDataBytes, 0);
    const uint32_t lists[2] = {add(talks), add(locations)};
    // Word n starts at byte 4 * n, so the talk pointer fills bytes 4 to 7 and the location pointer
    // bytes 8 to 11.
    for (int list = 0; list < 2; ++list)
      for (int i = 0; i < 4; ++i)
        record[static_cast<size_t>(4 * (list + 1) + i)] = static_cast<uint8_t>(lists[list] >> 8 * i);
    // The asset number comes from the current chapter, so the chapter must be built before this
    // runs.
    rom_.PutChapterAsset(GetChapterInfo(gPlayState.chapter)->eventDataAsset, rom_.Builder().Add(record));
    rom_.Install();
  }

  // Gives a unit another character after the map is built, so that talk entries can name it.
  static void SetCharacter(int id, int character) { UnitBySlot(id)->character = CharacterSheetOf(character); }
};

TEST_F(EventTargetListsTest, TalkAndDoorBuildersAskTheChapterEvents) {
  const std::vector<std::vector<uint32_t>> noTalks;
  // Door events (kind 5, location 18) on the listed tiles.
  auto doors = [](std::initializer_list<std::pair<int, int>> tiles) {
    std::vector<std::vector<uint32_t>> entries;
    for (auto [x, y] : tiles) entries.push_back({5 | 50u << 16, kScript, Tile(x, y, kLocationDoor)});
    return entries;
  };
  struct Case {
    const char* name;
    std::vector<std::string> map;
    std::vector<AsciiUnit> units;
    std::vector<std::vector<uint32_t>> talks;
    std::vector<std::vector<uint32_t>> locations;
    std::function<void()> arrange;  // after the chapter is built
    std::function<void(MapUnit*)> build;
    std::vector<TargetListsEventsCandidate> expected;
  };
  // Column and row in the map strings are x and y. For key 30, A stands at (1, 0): the door at (2,
  // 0) has no event and the one at (1, 2) is two tiles away, which leaves (1, 1) and (0, 0).
  const Case cases[] = {
      {"talk: partners with a talk event, awake and calm",
       {"CAB", "EDF"},
       {{'A', 0x01}, {'B', 0x02}, {'C', 0x03}, {'D', 0x81}, {'E', 0x04}, {'F', 0x05}},
       {{3, kScript, TargetListsEventsTalk(1, 2), 0},
        {3, kScript, TargetListsEventsTalk(1, 3), 0},
        {3, kScript, TargetListsEventsTalk(0, 4), 0},
        {3, kScript, TargetListsEventsTalk(1, 5), 0},
        {3, 1, TargetListsEventsTalk(1, 3), 0}},
       {},
       [] {
         SetCharacter(0x02, 2);
         SetCharacter(0x03, 3);
         // This unit is matched by the entry whose first character is 0, so that entry is not tied
         // to character 1.
         SetCharacter(0x81, 4);
         SetCharacter(0x04, 5);  // not adjacent
         // This partner has a scripted talk entry, so sleep is what keeps it off the list.
         UnitBySlot(0x03)->status = kStatusSleep;
       },
       [](MapUnit* a) { MakeTargetListForTalk(a); },
       {{1, 1, 0x81, 4}, {2, 0, 0x02, 2}}},
      {"talk: a berserk partner and a match without a script",
       {"CAB"},
       {{'A', 0x01}, {'B', 0x02}, {'C', 0x03}},
       {{3, 1, TargetListsEventsTalk(1, 3), 0}, {3, kScript, TargetListsEventsTalk(1, 2), 0}},
       {},
       [] {
         SetCharacter(0x02, 2);
         SetCharacter(0x03, 3);
         // The two partners drop out for different reasons: this one has a scripted entry but is
         // berserk, the other is calm but its entry holds 1 where the script address belongs.
         UnitBySlot(0x02)->status = kStatusBerserk;
       },
       [](MapUnit* a) { MakeTargetListForTalk(a); },
       {}},
      {"door key 30: doors with a door event",
       {"dAd", ".d.", ".d."},
       {{'A', 0x01}},
       noTalks,
       doors({{0, 0}, {1, 1}, {1, 2}}),
       [] {},
       [](MapUnit* a) { MakeTargetListForDoorKey(a, kTerrainDoor); },
       {{1, 1, kTerrainDoor, 0}, {0, 0, kTerrainDoor, 0}}},
      {"door key 20: only doors of terrain 20",
       {"dAd", ".d."},
       {{'A', 0x01}},
       noTalks,
       doors({{0, 0}, {1, 1}, {2, 0}}),
       [] { gBattleMapGrids.TerrainMap[1][1] = kTerrainDoorOther; },
       [](MapUnit* a) { MakeTargetListForDoorKey(a, kTerrainDoorOther); },
       {{1, 1, kTerrainDoorOther, 0}}},
      {"another key leaves the list as it was",
       {"dAd"},
       {{'A', 0x01}},
       noTalks,
       doors({{0, 0}, {2, 0}}),
       [] {
         // Plants an entry no builder would make here. Finding it afterwards shows that an unknown
         // key neither restarts the list nor adds to it.
         BeginTargetCandidates(9, 9);
         AddTargetCandidate(4, 5, 6, 7);
       },
       [](MapUnit* a) { MakeTargetListForDoorKey(a, 31); },
       {{4, 5, 6, 7}}},
      {"unlock staff: doors with an event two tiles out",
       {"d.A.d", ".....", "..d..", "..d.."},
       {{'A', 0x01}},
       noTalks,
       doors({{0, 0}, {2, 2}, {2, 3}}),
       [] {},
       [](MapUnit* a) { MakeTargetListForUnlockStaff(a); },
       {{2, 2, kTerrainDoor, 0}, {0, 0, kTerrainDoor, 0}}},
      {"unlock staff: terrain 20 is no door for it",
       {".dA"},
       {{'A', 0x01}},
       noTalks,
       doors({{1, 0}}),
       [] { gBattleMapGrids.TerrainMap[0][1] = kTerrainDoorOther; },
       [](MapUnit* a) { MakeTargetListForUnlockStaff(a); },
       {}},
  };
  // The order matters: the events need the built chapter, the arrange step changes units and
  // terrain of that chapter, and the refresh brings the unit grids up to date before the builder
  // reads them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildChapter(c.map, c.units);
    SetEvents(c.talks, c.locations);
    c.arrange();
    RefreshUnitAndFogMaps();
    MapUnit* subject = UnitBySlot(0x01);
    c.build(subject);
    // Holds for key 31 as well: the subject is recorded even when the list is left alone.
    EXPECT_EQ(gTargetListSubject, subject);
    EXPECT_EQ(Candidates(), c.expected);
  }
}

}  // namespace
