// Trigger lists: what each entry kind matches, how a scan walks a list, and
// what the runners start at each moment of play.
#include "events/event_triggers.h"

#include <functional>
#include <string>

#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "events/event_flags.h"
#include "flow/world_map.h"
#include "port/core/lifecycle.h"
#include "rules/active_unit.h"
#include "rules/convoy.h"
#include "rules/map_grids.h"
#include "rules/unit_table.h"
#include "tests/events/event_trigger_fixture.h"
#include "tests/harness/world_map_nodes.h"

namespace {

namespace te = trigger_entry;

// Builds trigger lists in a test ROM image and checks which entries match, which scripts start,
// and which flags and run-list records result. The first tests call FindFirstTriggeredEvent on an
// EventCheck directly; the later ones mostly go through the runners and read the outcome back with
// Started(), EventFlagIsSet and GetRunListFlag. Play state, event flags, unit records and the run
// list are global, so loops over cases reset what the previous case changed before they arrange
// the next. The fixtures build on each other: plain lists first, then a map with two map changes,
// then the same map on a skirmish node.
constexpr uint32_t kEventTriggersScript = 0x08123450;  // any address: scans never run it

class EventTriggersTest : public EventTriggerTest {
 protected:
  void SetUp() override {
    EventTriggerTest::SetUp();
    // Characters 1 and 7 are the two that the tests hand to ActiveAt, which looks up their sheets.
    // Install comes after the last Put so that the lookups see all of them.
    rom_.PutCharacter(1, Character(1, 1));
    rom_.PutCharacter(7, Character(7, 1));
    rom_.PutClass(1, Class(1));
    rom_.Install();
  }

  // Unit `id` of character `character` at (x, y), made the active unit.
  MapUnit* ActiveAt(int id, int character, int x, int y) {
    // Scans read the active unit for some kinds: its position decides an area entry and its items
    // decide a secret shop, so a test must call this before such a scan.
    MapUnit* unit = PlainUnit(id);
    unit->character = CharacterSheetOf(character);
    unit->x = static_cast<uint8_t>(x);
    unit->y = static_cast<uint8_t>(y);
    SetActiveUnitPointer(unit);
    return unit;
  }
};

// One entry per list, so a null result can only mean that this entry did not match. The expected
// fields default to 0, which holds for kinds that carry no location, extra value or item.
TEST_F(EventTriggersTest, EachKindMatchesAsItsEntrySays) {
  struct Case {
    const char* name;
    te::Words entry;
    std::function<void(EventCheck&)> arrange;
    uint32_t script;  // 0: no match
    uint32_t location = 0;
    uint32_t extra = 0;
    uint32_t item = 0;
  };
  // The area cases depend on the active unit standing at (4, 4). Corners (6, 5) and (2, 3) span x
  // 2 to 6 and y 3 to 5 in whichever order they are given; x 5 to 9 leaves the unit out. The
  // secret shop compares the whole item value: 0x0172 has the low byte 114 but does not match,
  // while plain 114 does. In the random chest case the item is preset to 9 and must come back as
  // 0, so a match overwrites it.
  const Case cases[] = {
      {"kind 1: condition flag set", te::Flag(5, kEventTriggersScript, 7),
       [](EventCheck&) { RaiseEventFlag(7); }, kEventTriggersScript},
      {"kind 1: condition flag clear", te::Flag(5, kEventTriggersScript, 7), [](EventCheck&) {}, 0},
      {"kind 1: condition 0 always", te::Flag(5, kEventTriggersScript, 0), [](EventCheck&) {},
       kEventTriggersScript},
      {"kind 1: condition 100 always", te::Flag(5, kEventTriggersScript, 100), [](EventCheck&) {},
       kEventTriggersScript},
      {"kind 2: first turn of the phase", te::Turn(5, kEventTriggersScript, 3, 0, 0x80),
       [](EventCheck&) { gPlayState.turn = 3, gPlayState.phase = 0x80; }, kEventTriggersScript},
      {"kind 2: last 0 means the first turn only", te::Turn(5, kEventTriggersScript, 3, 0, 0x80),
       [](EventCheck&) { gPlayState.turn = 4, gPlayState.phase = 0x80; }, 0},
      {"kind 2: last 255 has no end", te::Turn(5, kEventTriggersScript, 3, 255, 0x80),
       [](EventCheck&) { gPlayState.turn = 200, gPlayState.phase = 0x80; }, kEventTriggersScript},
      {"kind 2: before the first turn", te::Turn(5, kEventTriggersScript, 3, 255, 0),
       [](EventCheck&) { gPlayState.turn = 2; }, 0},
      {"kind 2: at the last turn", te::Turn(5, kEventTriggersScript, 3, 6, 0x40),
       [](EventCheck&) { gPlayState.turn = 6, gPlayState.phase = 0x40; }, kEventTriggersScript},
      {"kind 2: another phase", te::Turn(5, kEventTriggersScript, 1, 255, 0x40), [](EventCheck&) {}, 0},
      {"kind 3: the pair", te::Talk(5, kEventTriggersScript, 7, 9),
       [](EventCheck& c) { c.characterA = 7, c.characterB = 9; }, kEventTriggersScript},
      {"kind 3: the pair the other way", te::Talk(5, kEventTriggersScript, 7, 9),
       [](EventCheck& c) { c.characterA = 9, c.characterB = 7; }, 0},
      {"kind 3: anyone talks to B", te::Talk(5, kEventTriggersScript, 0, 9),
       [](EventCheck& c) { c.characterA = 3, c.characterB = 9; }, kEventTriggersScript},
      {"kind 3: condition type 1 never", te::Talk(5, kEventTriggersScript, 7, 9, 1),
       [](EventCheck& c) { c.characterA = 7, c.characterB = 9; }, 0},
      {"kind 3: condition type 2 never", te::Talk(5, kEventTriggersScript, 7, 9, 2),
       [](EventCheck& c) { c.characterA = 7, c.characterB = 9; }, 0},
      {"kind 3: type 3 with its flag set", te::Talk(5, kEventTriggersScript, 7, 9, 3, 12),
       [](EventCheck& c) { c.characterA = 7, c.characterB = 9, RaiseEventFlag(12); }, kEventTriggersScript},
      {"kind 3: type 3 with its flag clear", te::Talk(5, kEventTriggersScript, 7, 9, 3, 12),
       [](EventCheck& c) { c.characterA = 7, c.characterB = 9; }, 0},
      {"kind 3: type 3 with flag 0 never", te::Talk(5, kEventTriggersScript, 7, 9, 3, 0),
       [](EventCheck& c) { c.characterA = 7, c.characterB = 9; }, 0},
      {"kind 3: another type has no condition", te::Talk(5, kEventTriggersScript, 7, 9, 4, 12),
       [](EventCheck& c) { c.characterA = 7, c.characterB = 9; }, kEventTriggersScript},
      {"kind 4: a routine is never called", te::Routine(4, 5, kEventTriggersScript, 0x080C7549),
       [](EventCheck& c) { c.characterA = 0, c.characterB = 0; }, 0},
      {"kind 14: a routine is never called", te::Routine(14, 5, kEventTriggersScript, 0x080C7549),
       [](EventCheck&) {}, 0},
      {"kind 5: the tile", te::Location(5, 5, kEventTriggersScript, 3, 4, 17),
       [](EventCheck& c) { c.x = 3, c.y = 4; }, kEventTriggersScript, 17, 0},
      {"kind 5: another tile", te::Location(5, 5, kEventTriggersScript, 3, 4, 17),
       [](EventCheck& c) { c.x = 4, c.y = 3; }, 0},
      {"kind 5: a chest holds a random item", te::Location(5, 5, kEventTriggersScript, 3, 4, kLocationChest),
       [](EventCheck& c) { c.x = 3, c.y = 4, c.item = 9; }, kEventTriggersScript, kLocationChest, 0, 0},
      {"kind 6: the map change follows", te::Location(6, 5, kEventTriggersScript, 3, 4, 17),
       [](EventCheck& c) { c.x = 3, c.y = 4; }, kEventTriggersScript, 17, 3},
      {"kind 7: an item without a script", te::Chest(5, 119, 500, 3, 4),
       [](EventCheck& c) { c.x = 3, c.y = 4; }, kEventMatchedWithoutScript, kLocationChest, 500, 119},
      {"kind 8: byte kind and extra", te::ByteLocation(8, 5, kEventTriggersScript, 3, 4, 18, 3),
       [](EventCheck& c) { c.x = 3, c.y = 4; }, kEventTriggersScript, 18, 3},
      {"kind 9: byte kind and extra", te::ByteLocation(9, 5, kEventTriggersScript, 3, 4, 19, 0),
       [](EventCheck& c) { c.x = 3, c.y = 4; }, kEventTriggersScript, 19, 0},
      {"kind 10: the tile", te::Location(10, 5, kEventTriggersScript, 3, 4, 22),
       [](EventCheck& c) { c.x = 3, c.y = 4; }, kEventTriggersScript, 22},
      {"kind 10: a secret shop needs item value 114",
       te::Location(10, 5, kEventTriggersScript, 3, 4, kLocationSecretShop),
       [](EventCheck& c) { c.x = 3, c.y = 4, ActiveUnit()->items[2] = 0x0172; }, 0},
      {"kind 10: the secret shop with item value 114",
       te::Location(10, 5, kEventTriggersScript, 3, 4, kLocationSecretShop),
       [](EventCheck& c) { c.x = 3, c.y = 4, ActiveUnit()->items[2] = 114; }, kEventTriggersScript,
       kLocationSecretShop},
      {"kind 11: inside the rectangle", te::Area(5, kEventTriggersScript, 6, 5, 2, 3), [](EventCheck&) {},
       kEventTriggersScript},
      {"kind 11: on its corner", te::Area(5, kEventTriggersScript, 2, 4, 4, 6), [](EventCheck&) {},
       kEventTriggersScript},
      {"kind 11: outside", te::Area(5, kEventTriggersScript, 5, 0, 9, 9), [](EventCheck&) {}, 0},
      {"kind 12 never", te::Raw(12, 5, 3), [](EventCheck&) {}, 0},
      {"kind 13 never", te::Raw(13, 5, 3), [](EventCheck&) {}, 0},
      {"kind 15: condition flag set", te::Late(15, 5, kEventTriggersScript, 150),
       [](EventCheck&) { RaiseEventFlag(150); }, kEventTriggersScript},
      {"kind 16: condition flag clear", te::Late(16, 5, kEventTriggersScript, 150), [](EventCheck&) {}, 0},
      {"kind 16: condition flag 100 never", te::Late(16, 5, kEventTriggersScript, 100), [](EventCheck&) {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both clears are needed. The kind 15 case raises flag 150, which is permanent, and the kind
    // 16 case right after it expects the same flag to be clear.
    ClearChapterEventFlags();
    ClearPermanentEventFlags();
    // Turn 1 of phase 0 is the default that cases with an empty arrange step rely on: the "another
    // phase" entry covers turn 1 but asks for phase 0x40, so only the phase can reject it.
    gPlayState.turn = 1;
    gPlayState.phase = 0;
    ActiveAt(1, 1, 4, 4);
    // The list goes into the image first, then Install, and only then does At turn its address
    // into a pointer for the scan.
    const uint32_t list = AddList({c.entry});
    rom_.Install();
    EventCheck check{};
    check.entry = At(list);
    // Runs last because it may change the check itself as well as flags, play state or the active
    // unit; an earlier call would be undone by the resets above.
    c.arrange(check);
    EventCheck* found = FindFirstTriggeredEvent(&check);
    if (c.script == 0) {
      EXPECT_EQ(found, nullptr);
      continue;
    }
    // On a match the scan returns the check it was given, filled in, and leaves its entry on the
    // matching entry. Flag 5 is the entry's own flag, separate from any condition flag such as 7,
    // 12 or 150.
    ASSERT_EQ(found, &check);
    EXPECT_EQ(check.entry, At(list));
    EXPECT_EQ(check.script, c.script);
    EXPECT_EQ(check.flag, 5u);
    EXPECT_EQ(check.locationKind, c.location);
    EXPECT_EQ(check.extra, c.extra);
    EXPECT_EQ(check.item, c.item);
  }
}

TEST_F(EventTriggersTest, AWalkSkipsSetFlagsAndStopsAtTheEnd) {
  const uint32_t first = 0x08200000;
  const uint32_t second = 0x08200010;
  struct Case {
    const char* name;
    std::vector<te::Words> entries;
    bool terminate;
    uint32_t script;  // 0: null
  };
  // In the cases that expect null because the walk ends early, the entry behind the stopping one
  // would match by itself, so a walk that went on would return the second script and fail the
  // case.
  const Case cases[] = {
      {"the first match wins", {te::Flag(5, first, 0), te::Flag(6, second, 0)}, true, first},
      {"a set flag skips its entry", {te::Flag(3, first, 0), te::Flag(6, second, 0)}, true, second},
      {"flag 0 always counts as clear", {te::Flag(0, first, 0)}, true, first},
      {"flag 100 always counts as clear", {te::Flag(100, first, 0)}, true, first},
      {"the end entry ends with nothing", {te::End(), te::Flag(6, second, 0)}, true, 0},
      {"a kind past 16 ends the walk", {te::Raw(17, 0, 3), te::Flag(6, second, 0)}, true, 0},
      {"kind 65535 ends the walk", {te::Raw(0xFFFF, 0, 1), te::Flag(6, second, 0)}, true, 0},
      {"no match at all", {te::Flag(6, first, 9)}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearChapterEventFlags();
    // This is the own flag of the first entry in the "set flag" case. The other cases use flags 0,
    // 6 and 100 and are not affected by it.
    RaiseEventFlag(3);
    const uint32_t list = AddList(c.entries, c.terminate);
    rom_.Install();
    EventCheck check{};
    check.entry = At(list);
    // A match that forgot to write the script would show up as 0xDEAD. On null the script field is
    // not looked at and 0 stands for the result.
    check.script = 0xDEAD;
    EventCheck* found = FindFirstTriggeredEvent(&check);
    EXPECT_EQ(found ? check.script : 0u, c.script);
  }
}

// Both bad positions must give null, the same answer as a list without a match, so callers need no
// separate error path.
TEST_F(EventTriggersTest, AListRunningOffTheRomEndsTheWalk) {
  // The last word of the image holds an entry whose size runs past it.
  const uint32_t last = kRomBase + static_cast<uint32_t>(InstalledRomSize()) - 4;
  // Only the four bytes of the entry's head fit in the image. The head claims kind 1, whose
  // remaining words would lie past the end, so the walk has to compare the entry's size with the
  // space left before it reads them.
  Rom().Put32(last, te::Head(1, 0));
  rom_.Install();
  EventCheck check{};
  check.entry = At(last);
  EXPECT_EQ(FindFirstTriggeredEvent(&check), nullptr);
  check.entry = At(0x02000000);  // work RAM is no list
  EXPECT_EQ(FindFirstTriggeredEvent(&check), nullptr);
}

TEST_F(EventTriggersTest, TurnEventsStartEveryMatchInOrderAndRecordThem) {
  const uint32_t a = NewScript();
  const uint32_t b = NewScript();
  const uint32_t c = NewScript();
  // Script value 1 marks an entry that matches with nothing to start: its flag 11 is raised, but
  // it adds neither a started event nor a run-list record. That is why four entries give two
  // scripts and a count of 2 on turn 1.
  SetOneList(kEventListTurn, AddList({te::Turn(10, a, 1, 0, 0), te::Turn(0, b, 1, 255, 0),
                                      te::Turn(11, 1, 1, 0, 0), te::Turn(12, c, 2, 0, 0)}));
  EXPECT_TRUE(RunTurnEvents());
  EXPECT_EQ(Started(), (std::vector<uint32_t>{a, b}));
  EXPECT_EQ(Main()->kind, kEventKindMap);
  EXPECT_TRUE(EventFlagIsSet(10));
  EXPECT_TRUE(EventFlagIsSet(11));  // matched without a script
  EXPECT_FALSE(EventFlagIsSet(12));
  EXPECT_EQ(GetRunListCount(), 2);
  EXPECT_EQ(GetRunListFlag(At(a)), 10);
  // A 0 has two meanings here: b is recorded with its own flag 0, while c is not in the list at
  // all. The count of 2 tells them apart.
  EXPECT_EQ(GetRunListFlag(At(b)), 0);
  EXPECT_EQ(GetRunListFlag(At(c)), 0);

  // The flagged entries never fire again; the flag-0 entry fires each time.
  EndAllEvents();
  // On turn 2, b still matches because its range is 1 to 255, and c matches because its first turn
  // is 2. The entry for a is out on two grounds: flag 10 is set and its range was turn 1 only.
  gPlayState.turn = 2;
  EXPECT_TRUE(RunTurnEvents());
  EXPECT_EQ(Started(), (std::vector<uint32_t>{b, c}));
  EXPECT_EQ(GetRunListFlag(At(c)), 12);
  EXPECT_EQ(GetRunListFlag(At(a)), 0);  // cleared before the first record

  EndAllEvents();
  // Every entry asks for phase 0, so in phase 0x80 even the entry for b, which has no flag to
  // spend, does not match and the runner returns false.
  gPlayState.phase = 0x80;
  EXPECT_FALSE(RunTurnEvents());
  EXPECT_TRUE(Started().empty());
}

TEST_F(EventTriggersTest, AHostileScriptAddressEndsItsEventSafely) {
  // An address in no console region, and one in the last bytes of the ROM.
  const uint32_t tail = kRomBase + static_cast<uint32_t>(InstalledRomSize()) - 1;
  // Starting does not judge the address: both entries match, both count as started and both appear
  // in Started(). The bad address has its effect only once the events run, and RunToEnd must still
  // report that they finished.
  SetOneList(kEventListTurn, AddList({te::Turn(5, 0x00001000, 1, 0, 0), te::Turn(6, tail, 1, 0, 0)}));
  EXPECT_TRUE(RunTurnEvents());
  EXPECT_EQ(Started(), (std::vector<uint32_t>{0x00001000, tail}));
  EXPECT_TRUE(RunToEnd());
}

TEST_F(EventTriggersTest, MoreThanTenMatchesAllStartButTenAreRecorded) {
  std::vector<te::Words> entries;
  std::vector<uint32_t> scripts;
  // Entry i gets flag 20 + i, so the twelve entries use flags 20 to 31, and a record's flag shows
  // which entry made it.
  for (int i = 0; i < 12; ++i) {
    scripts.push_back(NewScript());
    entries.push_back(te::Turn(20 + i, scripts.back(), 1, 0, 0));
  }
  SetOneList(kEventListTurn, AddList(entries));
  EXPECT_TRUE(RunTurnEvents());
  EXPECT_EQ(Started(), scripts);
  // The first ten matches fill the list, the last of them scripts[9] with flag 29. The eleventh,
  // scripts[10], is started but not recorded and so reads 0. Flag 31 shows that even the twelfth
  // match still has its flag raised.
  EXPECT_EQ(GetRunListCount(), kRunListCapacity);
  EXPECT_EQ(GetRunListFlag(At(scripts[9])), 29);
  EXPECT_EQ(GetRunListFlag(At(scripts[10])), 0);
  EXPECT_TRUE(EventFlagIsSet(31));
}

TEST_F(EventTriggersTest, ChoiceAndMenuPointsStartOnlyTheFirstMatch) {
  const uint32_t a = NewScript();
  const uint32_t b = NewScript();
  for (int list : {kEventListMoveChoice, kEventListAfterMove}) {
    SCOPED_TRACE(list);
    // The first pass raises flag 5. Left set, it would make the second pass skip the first entry
    // and start b instead.
    ClearChapterEventFlags();
    EndAllEvents();
    SetOneList(list, AddList({te::Flag(5, a, 0), te::Flag(6, b, 0)}));
    EXPECT_TRUE(list == kEventListMoveChoice ? RunMoveChoiceEvents() : RunAfterMoveEvents());
    EXPECT_EQ(Started(), (std::vector<uint32_t>{a}));
    // The count must be 1 in the second pass too, although this loop does not clear the run list
    // itself.
    EXPECT_EQ(GetRunListCount(), 1);
    EXPECT_FALSE(EventFlagIsSet(6));
  }
}

TEST_F(EventTriggersTest, RunListSurvivesScansThatRecordNothingButSelection) {
  const uint32_t a = NewScript();
  SetOneList(kEventListTurn, AddList({te::Turn(5, a, 1, 0, 0)}));
  RunTurnEvents();
  ASSERT_EQ(GetRunListCount(), 1);
  // A match without a script records nothing and keeps the list.
  SetOneList(kEventListTurn, AddList({te::Turn(0, 1, 1, 255, 0)}));
  // The runner returns true for a match without a script, so true means that something matched,
  // not that an event was started.
  EXPECT_TRUE(RunTurnEvents());
  EXPECT_EQ(GetRunListFlag(At(a)), 5);

  // Condition flag 9 was not raised, so nothing matches and the runner returns false. The list is
  // emptied all the same: unit selection clears it whether or not the scan finds anything.
  SetOneList(kEventListUnitSelected, AddList({te::Flag(6, a, 9)}));
  EXPECT_FALSE(RunSelectEvents());
  EXPECT_EQ(GetRunListCount(), 0);
}

TEST_F(EventTriggersTest, AnArmedScriptStartsAtItsOwnPointOnce) {
  const uint32_t armed = NewScript();
  const uint32_t other = NewScript();
  const uint32_t listed = NewScript();
  std::array<uint32_t, 10> lists{};
  // A scripted entry is a single word, the script's address. Its place in this list is what arming
  // stores, counted from 1: other is 1 and armed is 2, which leaves 0 for "nothing armed".
  lists[kEventListScripted] = AddList({{other}, {armed}});
  lists[kEventListUnitSelected] = AddList({te::Flag(5, listed, 0)});
  SetEventData(lists);

  // Arming for the unit-selected point adds 0x20 to this byte, giving 0x25, and starting the event
  // takes only that bit away again. The 0x05 must come through both steps unchanged.
  gPlayState.eventPending[0] = 0x05;  // game-control bits stay
  ArmScriptedEvent(At(NewScript()), kScriptedPointUnitSelected);
  EXPECT_EQ(gPlayState.eventPending[1], 0) << "a script outside the list arms nothing";
  ArmScriptedEvent(At(armed), kScriptedPointUnitSelected);
  EXPECT_EQ(gPlayState.eventPending[1], 2);
  EXPECT_EQ(gPlayState.eventPending[0], 0x25);

  EXPECT_FALSE(RunMoveChoiceEvents()) << "another point leaves it armed";
  EXPECT_EQ(gPlayState.eventPending[1], 2);
  EXPECT_TRUE(RunSelectEvents());
  // The armed script goes first and the normal scan of the selection list still follows, so one
  // call can start both.
  EXPECT_EQ(Started(), (std::vector<uint32_t>{armed, listed}));
  EXPECT_EQ(gPlayState.eventPending[1], 0);
  EXPECT_EQ(gPlayState.eventPending[0], 0x05);

  EndAllEvents();
  ArmScriptedEvent(At(other), kScriptedPointForecast);
  EXPECT_TRUE(IsPendingChapterEventKind5());
  // The idle runner must leave an event armed for the forecast alone. Only RunPendingForecastEvent
  // starts it, and after that the pending query turns false.
  RunPlayerIdleEvents();
  EXPECT_TRUE(Started().empty());
  RunPendingForecastEvent();
  EXPECT_EQ(Started(), (std::vector<uint32_t>{other}));
  EXPECT_FALSE(IsPendingChapterEventKind5());
}

TEST_F(EventTriggersTest, KillingTheLastEnemyOfADefeatAllChapterEndsIt) {
  struct Case {
    int chapter;
    int goal;
    bool ends;
  };
  // Chapter 0 never ends this way: it is the prologue.
  const Case cases[] = {{1, 1, true}, {2, 3, true}, {3, 2, false}, {0, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chapter);
    EndAllEvents();
    ClearChapterEventFlags();
    ClearPermanentEventFlags();
    WipeAllUnitRecords();
    if (c.chapter == 0) {
      // The set-up read chapter 0's record already: the game keeps the copy.
      LoadMap(0);
      const_cast<ChapterInfo*>(GetChapterInfo(0))->goalKind = static_cast<uint8_t>(c.goal);
    } else {
      // The goal kind is written into the chapter record before LoadMap, since a later change to
      // the ROM record would not reach a copy that has already been read.
      ChapterInfo info = AddChapterMap(c.chapter, {});
      info.goalKind = static_cast<uint8_t>(c.goal);
      rom_.AddChapter(c.chapter, info);
      LoadMap(c.chapter);
    }
    ASSERT_EQ(GetChapterInfo(c.chapter)->goalKind, c.goal);
    const uint32_t ending = NewScript();
    const uint32_t turn = NewScript();
    SetOneList(kEventListTurn, AddList({te::Turn(5, turn, 1, 0, 0)}), ending);
    // The acted bit is set so that its removal can be seen: reaching the goal resets the player
    // units, and an ordinary turn event must leave the bit alone.
    PlainUnit(0x01)->state = kUnitActed;
    MapUnit* enemy = PlainUnit(0x81);

    EXPECT_TRUE(RunTurnEvents());
    EXPECT_EQ(Started(), (std::vector<uint32_t>{turn})) << "an enemy lives";
    EndAllEvents();
    // The first run spent the turn entry. With flag 5 lowered it can match again, so the second
    // run shows whether the turn list is scanned at all.
    LowerEventFlag(5);

    enemy->state = kUnitDead;
    EXPECT_TRUE(RunTurnEvents());
    // When the chapter ends, the ending script takes the place of the turn list: the turn entry
    // would match, yet it does not start and its flag 5 stays clear. Otherwise the list runs as
    // usual and none of the goal's effects appear.
    EXPECT_EQ(Started(), (std::vector<uint32_t>{c.ends ? ending : turn}));
    EXPECT_EQ(EventFlagIsSet(kFlagChapterGoalReached), c.ends);
    EXPECT_EQ(EventFlagIsSet(kFlagHideUnitSprites), c.ends);
    EXPECT_EQ(!(UnitBySlot(0x01)->state & kUnitActed), c.ends);
    EXPECT_EQ(EventFlagIsSet(5), !c.ends);
    EXPECT_EQ(IsChapterGoalReached(), c.ends);
  }
}

TEST_F(EventTriggersTest, AMatchThatReachesTheGoalResetsThePlayers) {
  const uint32_t seize = NewScript();
  const uint32_t ending = NewScript();
  // The entry's own flag is 3. Raising it through the match is what brings the goal's effects
  // here, the hidden sprites and the cleared acted bit, while the enemy placed below is still
  // alive.
  SetOneList(kEventListAfterAction, AddList({te::Flag(3, seize, 0)}), ending);
  PlainUnit(0x01)->state = kUnitActed;
  PlainUnit(0x81);
  SetActiveUnitPointer(UnitBySlot(0x01));
  // MiscEventPending only asks and RunMiscEvents acts. The ending script is not part of that run;
  // it waits for RunChapterEndEvent.
  EXPECT_TRUE(MiscEventPending());
  RunMiscEvents();
  EXPECT_EQ(Started(), (std::vector<uint32_t>{seize}));
  EXPECT_TRUE(EventFlagIsSet(kFlagHideUnitSprites));
  EXPECT_FALSE(UnitBySlot(0x01)->state & kUnitActed);

  EndAllEvents();
  RunChapterEndEvent();
  EXPECT_EQ(Started(), (std::vector<uint32_t>{ending}));
}

TEST_F(EventTriggersTest, AfterAnActionTheTileListOrDefeatFollows) {
  const uint32_t here = NewScript();
  const uint32_t there = NewScript();
  SetOneList(kEventListAfterAction,
             AddList({te::Location(5, 5, there, 2, 2, 17), te::Location(5, 45, here, 4, 4, 17)}));
  ActiveAt(0x01, 1, 4, 4);
  // A living enemy keeps the no-enemy flag clear, so the tile entry is the only reason for an
  // event to be pending here.
  PlainUnit(0x81);
  EXPECT_TRUE(MiscEventPending());
  EXPECT_FALSE(EventFlagIsSet(kFlagNoEnemyLeft));
  RunMiscEvents();
  EXPECT_EQ(Started(), (std::vector<uint32_t>{here}));
  // Running the entry raised its flag 45, so the tile has nothing left to offer and the query
  // turns false while the unit still stands there.
  EXPECT_FALSE(MiscEventPending());

  // The last enemy falls: flag 6 follows.
  EndAllEvents();
  UnitBySlot(0x81)->state = kUnitDead;
  // The query has a side effect: it raises the no-enemy flag even though it returns false. On a
  // chapter map the fall of the last enemy does not by itself make an event pending.
  EXPECT_FALSE(MiscEventPending());
  EXPECT_TRUE(EventFlagIsSet(kFlagNoEnemyLeft));

  // No player unit is left: the defeat.
  UnitBySlot(0x01)->state = kUnitDead;
  // Cleared so that the music-off bit checked below can only come from the defeat. The query alone
  // does not raise the game-lost flag; RunMiscEvents does that.
  GameOptions() = 0;
  EXPECT_TRUE(MiscEventPending());
  EXPECT_FALSE(EventFlagIsSet(kFlagGameLost));
  RunMiscEvents();
  EXPECT_TRUE(EventFlagIsSet(kFlagGameLost));
  EXPECT_TRUE(GameOptions() & kOptionMusicOff);
  EXPECT_EQ(Started(), (std::vector<uint32_t>{kFixedEventDirectScript}));
  EXPECT_TRUE(MiscEventPending()) << "flag 101 keeps the game lost";
}

TEST_F(EventTriggersTest, TalkEventsNeedAScriptAndStartTheFirstMatch) {
  const uint32_t talk = NewScript();
  const uint32_t later = NewScript();
  SetOneList(kEventListTalk,
             AddList({te::Talk(30, 1, 3, 4), te::Talk(31, talk, 0, 9), te::Talk(32, later, 7, 9)}));
  // Pair 3 and 4 matches the first entry, but its script value is 1, so there is no conversation
  // to offer. The order of the pair counts as well: 9 talking to 7 fits no entry.
  EXPECT_FALSE(HasTalkEvent(3, 4)) << "matched without a script";
  EXPECT_TRUE(HasTalkEvent(7, 9));
  EXPECT_FALSE(HasTalkEvent(9, 7));
  EXPECT_TRUE(Started().empty());
  EXPECT_FALSE(EventFlagIsSet(31));

  // Character 0 in the second entry stands for anyone, so 7 talking to 9 fits both that entry and
  // the exact pair after it. List order decides, not the closer fit: flag 31 is raised and 32
  // stays clear until another call.
  EXPECT_TRUE(RunCharacterEvent(7, 9));
  EXPECT_EQ(Started(), (std::vector<uint32_t>{talk}));
  EXPECT_TRUE(EventFlagIsSet(31));
  EXPECT_FALSE(EventFlagIsSet(32));
  EXPECT_EQ(GetRunListFlag(At(talk)), 31);
  EXPECT_TRUE(HasTalkEvent(7, 9)) << "the next entry now matches";
  EXPECT_FALSE(RunCharacterEvent(5, 6));
}

class TileEventsTest : public EventTriggersTest {
 protected:
  void SetUp() override {
    EventTriggersTest::SetUp();
    // Map changes 3 and 4 cover the chest and the door.
    MapPlan plan;
    // Each change is one tile: change 3 at (2, 2) and change 4 at (5, 2). Tests that expect a
    // queued 3 rely on their entry being at (2, 2).
    plan.changes = {{3, 2, 2, 1, 1, {4}}, {4, 5, 2, 1, 1, {8}}};
    AddChapterMap(kChapter, plan);
    // A special node's chapter on the same map.
    AddChapterMap(kSpecialChapter, plan);
    LoadMap(kChapter);
  }

  static constexpr int kChapter = 2;
  static constexpr int kSpecialChapter = 36;
};

TEST_F(TileEventsTest, LocationsAnswerTheirKind) {
  const uint32_t door = NewScript();
  // The chest entry has script value 1 and still answers as a chest, so the tile queries go by
  // location kind and do not ask for a script, unlike HasTalkEvent.
  SetOneList(kEventListLocation, AddList({te::Location(5, 40, 1, 2, 2, kLocationChest),
                                          te::Location(5, 41, door, 5, 2, kLocationDoor),
                                          te::Location(5, 42, kEventTriggersScript, 7, 7, kLocationArmory)}));
  EXPECT_TRUE(IsChestEventAt(2, 2));
  EXPECT_FALSE(IsDoorEventAt(2, 2));
  EXPECT_TRUE(IsDoorEventAt(5, 2));
  EXPECT_FALSE(IsChestEventAt(5, 2));
  EXPECT_EQ(GetTileEventKind(2, 2), kLocationChest);
  EXPECT_EQ(GetTileEventKind(7, 7), kLocationArmory);
  EXPECT_EQ(GetTileEventKind(1, 1), 0);

  // The kind is checked before the entry is used up. Had this call raised flag 41, the next one
  // would find the door spent and start nothing.
  RunTileEventIfChest(5, 2);
  EXPECT_TRUE(Started().empty()) << "a door is no chest";
  RunTileEventIfKind18(5, 2);
  EXPECT_EQ(Started(), (std::vector<uint32_t>{door}));
  EXPECT_TRUE(EventFlagIsSet(41));
  EXPECT_FALSE(IsDoorEventAt(5, 2)) << "an opened door's entry is spent";
}

TEST_F(TileEventsTest, ChestsGiveTheirItemThroughTheFixedScript) {
  struct Case {
    const char* name;
    te::Words entry;
    std::function<void()> arrange;
    int item;  // slot 3
  };
  // Pairs of item and weight, closed by a zero pair: item 5 with 30, item 6 with 50, item 9 with
  // 20. The running sums are 30, 80 and 100. A random chest entry carries the address of this
  // table in its script field.
  const uint32_t table = Rom().Add(std::vector<uint8_t>{5, 30, 6, 50, 9, 20, 0, 0});
  // Holders are found by the low byte of the item value: 0x0272 and 0x0172 both end in 0x72, which
  // is 114. The convoy and the player units are searched; unit 0x85 is an enemy and leaves the
  // chest's item as it is.
  const Case cases[] = {
      {"gold: the amount", te::Chest(40, kChestGold, 700, 2, 2), [] {}, 700},
      {"a fixed item", te::Chest(40, 0x0107 & 0xFF, 0, 2, 2), [] {}, 7},
      {"item 114 while nobody holds one", te::Chest(40, kUniqueChestItem, 0, 2, 2), [] {}, kUniqueChestItem},
      {"item 114 becomes 116 when the convoy holds it", te::Chest(40, kUniqueChestItem, 0, 2, 2),
       [] { gConvoy[3] = 0x0272; }, kUniqueChestItemSecond},
      {"item 114 becomes 116 when a player unit holds it", te::Chest(40, kUniqueChestItem, 0, 2, 2),
       [this] { PlainUnit(0x05)->items[4] = 0x0172; }, kUniqueChestItemSecond},
      {"an enemy's item 114 does not count", te::Chest(40, kUniqueChestItem, 0, 2, 2),
       [this] { PlainUnit(0x85)->items[0] = 0x0172; }, kUniqueChestItem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndAllEvents();
    ClearChapterEventFlags();
    // Without these two clears, the 114 left in the convoy or on unit 0x05 would turn the chest's
    // item into 116 in the enemy case, which expects 114.
    ClearConvoy();
    WipeAllUnitRecords();
    ActiveAt(0x01, 1, 2, 2);
    c.arrange();
    SetOneList(kEventListLocation, AddList({c.entry}));
    RunTileEvent(2, 2);
    EXPECT_EQ(Started(), (std::vector<uint32_t>{kFixedEventChestScript}));
    // A chest starts a shared fixed script, so what is special to this chest travels beside it:
    // the map change id in the event queue and the item or gold amount in the second argument
    // slot.
    EXPECT_EQ(PopEventQueueValue(), 3u) << "the map change at the tile";
    EXPECT_EQ(Slot(kEventSlotSecondArgument), static_cast<uint32_t>(c.item));
    EXPECT_TRUE(EventFlagIsSet(40));
  }

  // A random chest: the first item whose running weight passes the roll.
  for (int seed = 0; seed < 23; ++seed) {
    SCOPED_TRACE(seed);
    EndAllEvents();
    ClearChapterEventFlags();
    SetOneList(kEventListLocation, AddList({te::Location(5, 40, table, 2, 2, kLocationChest)}));
    SeedRandom(seed);
    // Draws the coming roll, then puts the generator back, so that RunTileEvent meets the same
    // number and the expected item can be worked out beforehand.
    RandomState state;
    CaptureRandomState(&state);
    const int roll = RandomPercent();
    RestoreRandomState(&state);
    // The comparison is strict: a roll of 29 gives item 5, 30 to 79 give item 6, and 80 or more
    // gives item 9.
    const int expected = roll < 30 ? 5 : roll < 80 ? 6 : 9;
    RunTileEvent(2, 2);
    EXPECT_EQ(Slot(kEventSlotSecondArgument), static_cast<uint32_t>(expected)) << "roll " << roll;
    RandomState after;
    CaptureRandomState(&after);
    // Goes back to the state before the event and draws exactly once. The state the event left
    // behind must equal this one, so the chest may not use up more rolls than one.
    RestoreRandomState(&state);
    RandomPercent();
    RandomState once;
    CaptureRandomState(&once);
    EXPECT_EQ(after.s0, once.s0) << "one draw";
  }
}

TEST_F(TileEventsTest, VisitsDoorsAndMapChangesStartWhatTheirKindSays) {
  struct Case {
    const char* name;
    te::Words entry;
    std::vector<uint32_t> started;  // 0 stands for the entry's script
    int queued;                     // map change id queued, -2 none
  };
  const uint32_t script = NewScript();
  // A location of entry kind 6 runs its own script first and then the map change. The map-change
  // location ignores the script it carries and starts only the fixed one. A door whose script
  // value is 1 also falls back to the map change at its tile, which is change 3 at (2, 2).
  const Case cases[] = {
      {"visit", te::Location(5, 40, script, 2, 2, kLocationVisit), {0}, -2},
      {"visit with its map change",
       te::Location(6, 40, script, 2, 2, kLocationVisit),
       {0, kFixedEventMapChangeScript},
       3},
      {"door without a script opens by map change",
       te::Location(5, 40, 1, 2, 2, kLocationDoor),
       {kFixedEventMapChangeScript},
       3},
      {"gate with a script", te::Location(5, 40, script, 2, 2, kLocationGate), {0}, -2},
      {"map change", te::Location(5, 40, script, 2, 2, kLocationMapChange), {kFixedEventMapChangeScript}, 3},
      {"kind 21 does nothing", te::Location(5, 40, script, 2, 2, 21), {}, -2},
      {"a tile without an entry", te::Location(5, 40, script, 3, 2, kLocationVisit), {}, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndAllEvents();
    ClearChapterEventFlags();
    SetOneList(kEventListLocation, AddList({c.entry}));
    RunTileEvent(2, 2);
    std::vector<uint32_t> expected;
    // Puts the real script address where the table has 0. The fixed event ids pass through
    // unchanged, and the order matters because Started() is compared as a sequence.
    for (uint32_t s : c.started) expected.push_back(s ? s : script);
    EXPECT_EQ(Started(), expected);
    if (c.queued != -2) {
      EXPECT_EQ(PopEventQueueValue(), static_cast<uint32_t>(c.queued));
    }
  }
}

TEST_F(TileEventsTest, AVillageWritesTheVisitorIntoTheUnitGrid) {
  const uint32_t script = NewScript();
  SetOneList(kEventListLocation, AddList({te::Location(5, 40, script, 2, 2, kLocationVillage)}));
  // Unit 1 carries character 7, so the 7 expected in the grid proves that the character's number
  // is written and not the unit's id.
  ActiveAt(0x01, 7, 2, 2);
  RunTileEvent(2, 2);
  EXPECT_EQ(gBattleMapGrids.UnitMap[2][2], 7);
  EXPECT_EQ(Started(), (std::vector<uint32_t>{script}));
  EXPECT_EQ(GetRunListFlag(At(script)), 40);
}

TEST_F(EventTriggersTest, SupportConversationsTakeTheLevelsTextAndSong) {
  // Pair 3-8: level 1 code 1, level 2 code 4, level 3 code 5 (no song).
  const uint16_t codes = static_cast<uint16_t>(1 | 4 << 5 | 5 << 10);
  // One 16-byte row of little-endian 16-bit values: the two characters, the three text ids, a
  // zero, the packed song codes at byte 12 and another zero; 0xFFFF closes the table. Each level
  // has five bits of the codes, so 1, 4 and 5 pack to 1 + 128 + 5120 = 0x1481, stored as 0x81,
  // 0x14.
  const std::vector<uint8_t> table = {3,
                                      0,
                                      8,
                                      0,
                                      0x11,
                                      0,
                                      0x22,
                                      0,
                                      0x33,
                                      0,
                                      0,
                                      0,
                                      static_cast<uint8_t>(codes),
                                      static_cast<uint8_t>(codes >> 8),
                                      0,
                                      0,
                                      0xFF,
                                      0xFF};
  rom_.PutBytes(kSupportConversationTable, table);
  rom_.Install();
  struct Case {
    int a, b, level;
    int song, text;
  };
  // The second case names the pair as 8 and 3 although the row holds 3 and 8, so the lookup must
  // accept either order. Code 1 gives song 0x27 and code 4 gives 0x6A.
  const Case cases[] = {{3, 8, 1, 0x27, 0x11}, {8, 3, 2, 0x6A, 0x22}, {3, 8, 3, 0, 0x33}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    EndAllEvents();
    EXPECT_EQ(SupportConversationSong(c.a, c.b, c.level), c.song);
    StartSupportConversation(c.a, c.b, c.level);
    EXPECT_EQ(Started(), (std::vector<uint32_t>{kFixedEventSupportScript}));
    EXPECT_EQ(Slot(kEventSlotArgument), static_cast<uint32_t>(c.song));
    EXPECT_EQ(Slot(kEventSlotSecondArgument), static_cast<uint32_t>(c.text));
  }
  EndAllEvents();
  // The viewer uses a script of its own, runs as a screen event instead of a map event, and takes
  // the text in the first argument slot, where the normal conversation has its song.
  StartSupportViewerConversation(8, 3, 2);
  EXPECT_EQ(Started(), (std::vector<uint32_t>{kFixedEventSupportViewerScript}));
  EXPECT_EQ(Main()->kind, kEventKindScreen);
  EXPECT_EQ(Slot(kEventSlotArgument), 0x22u);
  EndAllEvents();
  EXPECT_EQ(SupportConversationSong(3, 9, 1), 0);
  EXPECT_EQ(SupportConversationSong(3, 8, 4), 0) << "no fourth level";
  // A pair that is not in the table starts nothing at all, rather than a conversation with text 0.
  StartSupportConversation(3, 9, 1);
  EXPECT_TRUE(Started().empty());
}

TEST_F(EventTriggersTest, PermanentFlagQueries) {
  EXPECT_FALSE(IsPermanentEventFlagSet(5));
  RaiseEventFlag(5);
  EXPECT_FALSE(IsPermanentEventFlagSet(5)) << "a chapter flag";
  RaiseEventFlag(150);
  EXPECT_TRUE(IsPermanentEventFlagSet(150));
  SetPermanentFlag130();
  EXPECT_TRUE(IsPermanentFlag130Set());
  // This flag stays raised through the checks below, so only the options and the play-state flags
  // change the answer: bit 21 of the options turns it false, and so does 0x40 in the play state.
  RaiseEventFlag(kFlagNormalModeOnly);
  GameOptions() = 0;
  EXPECT_TRUE(IsPermanentFlag135SetInNormalMode());
  GameOptions() = 1u << 21;
  EXPECT_FALSE(IsPermanentFlag135SetInNormalMode());
  GameOptions() = 0;
  gPlayState.flags |= 0x40;
  EXPECT_FALSE(IsPermanentFlag135SetInNormalMode()) << "hard mode";
  gPlayState.flags &= static_cast<uint8_t>(~0x40);
  EXPECT_EQ(ChapterEventFlagsSize(), 5);
  EXPECT_EQ(PermanentEventFlagsSize(), 25);
}

// On a world-map skirmish node the chapter's lists are silent: the map is
// won by clearing it.
class SkirmishNodeTest : public TileEventsTest {
 protected:
  void SetUp() override {
    TileEventsTest::SetUp();
    // Comes after the base set-up because it arranges the node for the chapter loaded there. A
    // failed ASSERT in SetUp keeps the test body from running, so no test goes on with the wrong
    // kind of node.
    ASSERT_TRUE(ArrangeChapterNodeKind(kSkirmishNodeKind));
  }

  static constexpr uint8_t kSkirmishNodeKind = 2;
};

TEST_F(SkirmishNodeTest, TheLastEnemyFallingWinsTheSkirmish) {
  const uint32_t listed = NewScript();
  const uint32_t ending = NewScript();
  // The entry has condition 0 and would match on any other node, so the silence checked below
  // comes from the node kind and not from the entry.
  SetOneList(kEventListAfterAction, AddList({te::Flag(5, listed, 0)}), ending);
  MapUnit* player = ActiveAt(0x01, 1, 4, 4);
  player->state = kUnitActed;
  MapUnit* enemy = PlainUnit(0x81);

  EXPECT_FALSE(MiscEventPending()) << "the after-action list does not run here";
  RunMiscEvents();
  EXPECT_TRUE(Started().empty());
  EXPECT_FALSE(EventFlagIsSet(5));

  enemy->state = kUnitDead;
  // On a skirmish node the query itself returns true once the last enemy is dead, while on a
  // chapter map it only raises the flag and returns false.
  EXPECT_TRUE(MiscEventPending());
  EXPECT_TRUE(EventFlagIsSet(kFlagNoEnemyLeft));
  RunMiscEvents();
  EXPECT_EQ(Started(), (std::vector<uint32_t>{kSkirmishVictoryScript}));
  ASSERT_NE(Main(), nullptr);
  EXPECT_EQ(Main()->kind, kEventKindMap);
  EXPECT_TRUE(EventFlagIsSet(kFlagHideUnitSprites));
  EXPECT_FALSE(player->state & kUnitActed);
  EXPECT_FALSE(EventFlagIsSet(kFlagChapterGoalReached)) << "a skirmish has no chapter goal";
  EXPECT_FALSE(IsChapterGoalReached());

  // The victory comes before the defeat when the last units fall together.
  EndAllEvents();
  // Both sides are now without a living unit, which meets the conditions of victory and defeat
  // alike. The victory is tested first, so the game-lost flag stays clear.
  player->state = kUnitDead;
  EXPECT_TRUE(MiscEventPending());
  RunMiscEvents();
  EXPECT_EQ(Started(), (std::vector<uint32_t>{kSkirmishVictoryScript}));
  EXPECT_FALSE(EventFlagIsSet(kFlagGameLost));

  // With an enemy standing, losing the last player unit is still the defeat.
  EndAllEvents();
  // State 0 brings the enemy back while the player unit stays dead, which leaves the defeat as the
  // only outcome.
  enemy->state = 0;
  GameOptions() = 0;
  EXPECT_TRUE(MiscEventPending());
  RunMiscEvents();
  EXPECT_EQ(Started(), (std::vector<uint32_t>{kFixedEventDirectScript}));
  EXPECT_TRUE(EventFlagIsSet(kFlagGameLost));
  EXPECT_TRUE(GameOptions() & kOptionMusicOff);
}

TEST_F(SkirmishNodeTest, NoListRunsOnASkirmishNodeButOnAnyOther) {
  struct Case {
    const char* name;
    int list;
    te::Words entry;
    // Wraps runners with different signatures so that each case answers the same question. The
    // order inside matters for the queries: they are asked before the run, as a caller in play
    // would do.
    std::function<bool()> run;  // true when the runner says it started something
  };
  const uint32_t script = NewScript();
  const Case cases[] = {
      {"turn", kEventListTurn, te::Turn(5, script, 1, 0, 0), [] { return RunTurnEvents(); }},
      {"unit selected", kEventListUnitSelected, te::Flag(5, script, 0), [] { return RunSelectEvents(); }},
      {"move choice", kEventListMoveChoice, te::Flag(5, script, 0), [] { return RunMoveChoiceEvents(); }},
      {"after move", kEventListAfterMove, te::Flag(5, script, 0), [] { return RunAfterMoveEvents(); }},
      {"after action", kEventListAfterAction, te::Flag(5, script, 0),
       [] {
         if (!MiscEventPending()) return false;
         RunMiscEvents();
         return true;
       }},
      {"talk", kEventListTalk, te::Talk(5, script, 1, 9),
       [] { return HasTalkEvent(1, 9) && RunCharacterEvent(1, 9); }},
      {"visit", kEventListLocation, te::Location(5, 5, script, 4, 4, kLocationVisit),
       [] {
         // The kind is read first because running the event raises the entry's flag, and a spent
         // entry no longer answers with its kind.
         const bool visit = GetTileEventKind(4, 4) == kLocationVisit;
         RunTileEvent(4, 4);
         return visit;
       }},
      {"gate", kEventListLocation, te::Location(5, 5, script, 4, 4, kLocationGate),
       [] {
         const bool gate = GetTileEventKind(4, 4) == kLocationGate;
         RunTileEvent(4, 4);
         return gate;
       }},
  };
  for (const Case& c : cases) {
    // Each entry is tried on all three node kinds with the same script. Kind 2 must stay silent,
    // while 1 and 0 must start the script, raise flag 5 and record it.
    for (const uint8_t kind : {uint8_t{2}, uint8_t{1}, uint8_t{0}}) {
      SCOPED_TRACE(std::string(c.name) + ", node kind " + std::to_string(kind));
      EndAllEvents();
      ClearChapterEventFlags();
      // Node kind 0 of one case is followed by kind 2 of the next with the same script. A record
      // left from the first would make the skirmish check read 5 where it expects 0.
      ClearRunList();
      WipeAllUnitRecords();
      ActiveAt(0x01, 1, 4, 4);
      // A living enemy keeps the skirmish victory out of the after-action case, which would
      // otherwise report an event on node kind 2.
      PlainUnit(0x81);
      // The chapter is set before the node is arranged, since a special node goes with another
      // chapter than the other two kinds. Both chapters use the same map plan.
      gPlayState.chapter = kind == kSpecialNode ? kSpecialChapter : kChapter;
      ASSERT_TRUE(ArrangeChapterNodeKind(kind));
      SetOneList(c.list, AddList({c.entry}));
      const bool skirmish = kind == kSkirmishNodeKind;
      EXPECT_EQ(c.run(), !skirmish);
      EXPECT_EQ(Started(), skirmish ? std::vector<uint32_t>{} : std::vector<uint32_t>{script});
      EXPECT_EQ(EventFlagIsSet(5), !skirmish);
      EXPECT_EQ(GetRunListFlag(At(script)), skirmish ? 0 : 5);
    }
  }
}

TEST_F(SkirmishNodeTest, ArmedEventsChestsAndTheEndingWaitForAStoryMap) {
  const uint32_t armed = NewScript();
  const uint32_t ending = NewScript();
  std::array<uint32_t, 10> lists{};
  lists[kEventListScripted] = AddList({{armed}});
  lists[kEventListLocation] = AddList({te::Chest(40, kChestGold, 700, 2, 2)});
  SetEventData(lists, ending);

  // Arming is accepted on a skirmish node, but the event neither shows as pending nor starts. It
  // is not lost: on the story node below it is pending again without being armed a second time.
  ArmScriptedEvent(At(armed), kScriptedPointForecast);
  EXPECT_FALSE(IsPendingChapterEventKind5());
  RunPendingForecastEvent();
  EXPECT_TRUE(Started().empty());
  EXPECT_FALSE(IsChestEventAt(2, 2));
  EXPECT_EQ(GetTileEventKind(2, 2), 0);
  ActiveAt(0x01, 1, 2, 2);
  RunTileEventIfChest(2, 2);
  // Neither the guarded nor the plain tile runner may touch the chest. Flag 40 stays clear, which
  // leaves the entry unspent for the story node below.
  RunTileEvent(2, 2);
  EXPECT_TRUE(Started().empty());
  EXPECT_FALSE(EventFlagIsSet(40));

  // The flag alone does not count as a reached goal on a skirmish node. It stays raised, and after
  // the node changes the same flag makes the goal reached and lets the ending script start.
  RaiseEventFlag(kFlagChapterGoalReached);
  EXPECT_FALSE(IsChapterGoalReached());
  RunChapterEndEvent();
  EXPECT_TRUE(Started().empty());

  // The same chapter on a story node.
  ASSERT_TRUE(ArrangeChapterNodeKind(0));
  EXPECT_TRUE(IsPendingChapterEventKind5());
  RunPendingForecastEvent();
  EXPECT_EQ(Started(), (std::vector<uint32_t>{armed}));
  EndAllEvents();
  EXPECT_TRUE(IsChestEventAt(2, 2));
  EXPECT_TRUE(IsChapterGoalReached());
  RunChapterEndEvent();
  EXPECT_EQ(Started(), (std::vector<uint32_t>{ending}));
}

TEST_F(SkirmishNodeTest, AVillageOnASkirmishNodeOnlyMarksTheVisitor) {
  const uint32_t script = NewScript();
  SetOneList(kEventListLocation, AddList({te::Location(5, 40, script, 2, 2, kLocationVillage)}));
  ActiveAt(0x01, 7, 2, 2);
  // The visitor's character number is written to the grid even though the location list is silent
  // here, so that write does not depend on an entry having matched. The script does not start and
  // flag 40 stays clear.
  RunTileEvent(2, 2);
  EXPECT_EQ(gBattleMapGrids.UnitMap[2][2], 7);
  EXPECT_TRUE(Started().empty());
  EXPECT_FALSE(EventFlagIsSet(40));
}

}  // namespace
