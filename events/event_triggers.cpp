/*
 * Decides which of a chapter's scripted events start at each point of play, and starts them. The
 * chapter's event record in ROM points to lists of variable-length entries; a check carries the
 * tile, the two characters and a cursor through a list, and the routine for each entry's kind
 * fills in the script and location data. A match raises its flag, which keeps it from matching
 * again while set, and its script is noted in the run list in work RAM and started as a map event.
 * One script can also be armed in two bytes of the play state, to start at its trigger point ahead
 * of the list. The turn, unit and talk checks do nothing on skirmish nodes.
 */
#include "events/event_triggers.h"

#include <cstring>

#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "engine/sound/music_control.h"
#include "events/commands/native_event_routines.h"
#include "events/event_flags.h"
#include "events/event_interpreter.h"
#include "flow/world_map.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/active_unit.h"
#include "rules/chapter_data.h"
#include "rules/convoy.h"
#include "rules/map_grids.h"
#include "rules/rom_address.h"
#include "rules/save/game_slots.h"
#include "rules/unit_create.h"
#include "rules/unit_states.h"
#include "rules/unit_table.h"
#include "screens/shops.h"

namespace {

// Set for kind 6 entries and tested by RunTileEvent, which then starts the tile's map change after
// the script. Entries of kinds 7 to 9 can carry the same value in their own data.
constexpr uint32_t kExtraApplyMapChange = 3;
// A last-turn field of 0 limits the entry to its first turn.
constexpr int kTurnOnlyFirst = 0;
constexpr int kTurnNoEnd = 255;
constexpr int kConditionNever1 = 1;
constexpr int kConditionNever2 = 2;
constexpr int kConditionFlag = 3;
constexpr uint16_t kKeyItemValue = kUniqueChestItem;

// Entry sizes in words, kinds 0..16.
constexpr uint8_t kEntryWords[kEventCheckKindCount] = {1, 3, 3, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4};

// The run list in internal work RAM.
struct RunList {
  // Scripts are kept as 32-bit console addresses, not host pointers, so the layout does not depend
  // on the host's pointer size.
  uint32_t scripts[kRunListCapacity];
  uint16_t flags[kRunListCapacity];
  int16_t count;
};
// ClearRunList wipes kRunListBytes, so the whole structure has to fit in that area.
static_assert(sizeof(RunList) <= kRunListBytes);
RunList& TheRunList() { return *ConsoleAddress<RunList>(kRunListAddress); }

// Fits in 32 bits for pointers into console memory; do not use it on ordinary host objects.
uint32_t AddressOf(const void* at) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)); }

uint8_t Byte(const uint8_t* at, int offset) { return at[offset]; }
// Copied rather than read through a cast pointer, so the offset needs no alignment.
uint16_t Half(const uint8_t* at, int offset) {
  uint16_t value;
  std::memcpy(&value, at + offset, sizeof value);
  return value;
}
uint32_t Word(const uint8_t* at, int offset) {
  uint32_t value;
  std::memcpy(&value, at + offset, sizeof value);
  return value;
}

bool OnSkirmishNode() { return GetChapterNodeKind() == kSkirmishNode; }

// Flags 0 and 100 never hold a value: they count as clear everywhere.
bool FlagIsClear(uint32_t flag) { return !EventFlagIsSet(static_cast<int>(flag)); }

// Compared as unsigned bytes, so a check made with -1 for "no tile" becomes 255 and does not match
// an entry for a real map tile.
bool TileMatches(const EventCheck* check, const uint8_t* entry) {
  return Byte(entry, 8) == static_cast<uint8_t>(check->x) && Byte(entry, 9) == static_cast<uint8_t>(check->y);
}

// The order counts: an entry {0, 7} accepts any first character with 7 second, so it fits (3, 7)
// but not (7, 3).
bool CharactersMatch(const EventCheck* check, const uint8_t* entry) {
  const uint8_t a = Byte(entry, 8);
  return (a == 0 || a == check->characterA) && Byte(entry, 9) == check->characterB;
}

// Compares the whole item half, while PartyHoldsItemKind looks at the low byte alone.
bool ActiveUnitCarries(uint16_t item) {
  const MapUnit* unit = ActiveUnit();
  if (!unit) return false;
  for (uint16_t held : unit->items) {
    if (held == item) return true;
  }
  return false;
}

// Faults of the ROM's lists, each logged once.
enum ListFault : int { kFaultListOutsideRom, kFaultKindPastLast, kFaultConditionRoutine };
uint32_t gListFaultsLogged;

void NoteListFault(int cause, const char* what, uint32_t address) {
  // One bit per cause, for example cause 2 uses bit value 4. The lists are walked again and again
  // during play, so a bad one would otherwise fill the log.
  const uint32_t bit = 1u << cause;
  if (gListFaultsLogged & bit) return;
  gListFaultsLogged |= bit;
  LogWarning("event triggers: %s (0x%X); further cases are not logged", what, static_cast<unsigned>(address));
}

// The check of each kind; true ends the walk.
bool CheckNever(EventCheck*, const uint8_t*) { return false; }

// Kinds 4 and 14 name a condition routine by console address; no routine of
// the program's native table is a condition (one would be handed this check
// as an event process), so they never match and nothing is called.
bool CheckRoutine(EventCheck*, const uint8_t* entry) {
  NoteListFault(kFaultConditionRoutine, "condition-routine entries never match", Word(entry, 0) & 0xFFFF);
  return false;
}

// Answers true with the script still 0, which FindFirstTriggeredEvent turns into "nothing
// matched".
bool CheckEnd(EventCheck*, const uint8_t*) { return true; }

bool CheckFlagCondition(EventCheck* check, const uint8_t* entry) {
  const uint32_t flag = Word(entry, 8);
  // The condition flag is separate from the entry's own flag in its head word. Conditions 0 and
  // 100 count as met; tested like the others they would block the entry for good, as those flags
  // never hold a value.
  if (flag != 0 && flag != 100 && !EventFlagIsSet(static_cast<int>(flag))) return false;
  check->script = Word(entry, 4);
  return true;
}

bool CheckTurn(EventCheck* check, const uint8_t* entry) {
  const int first = Byte(entry, 8);
  int last = Byte(entry, 9);
  // With first 3, a last of 0 means turn 3 alone, 5 means turns 3 to 5, and 255 means turn 3
  // onwards.
  if (last == kTurnOnlyFirst) last = first;
  const int turn = gPlayState.turn;
  if (turn < first || (last != kTurnNoEnd && turn > last)) return false;
  if (Half(entry, 10) != gPlayState.phase) return false;
  check->script = Word(entry, 4);
  return true;
}

bool CheckCharacters(EventCheck* check, const uint8_t* entry) {
  const int type = Half(entry, 12);
  if (type == kConditionNever1 || type == kConditionNever2) return false;
  // Type 3 needs the flag in the half at 14 as well as the characters; types other than 1 to 3
  // need the characters alone.
  if (type == kConditionFlag && !EventFlagIsSet(Half(entry, 14))) return false;
  if (!CharactersMatch(check, entry)) return false;
  check->script = Word(entry, 4);
  return true;
}

bool CheckLocation(EventCheck* check, const uint8_t* entry, uint32_t extra) {
  if (!TileMatches(check, entry)) return false;
  // Not always an event script: for a chest this word is the address of the random item table, and
  // for a shop that of its goods.
  check->script = Word(entry, 4);
  check->locationKind = Half(entry, 10);
  check->extra = extra;
  // Tells OpenChest to draw from that table instead of giving a fixed item.
  if (check->locationKind == kLocationChest) check->item = kChestRandomItem;
  return true;
}

bool CheckLocationPlain(EventCheck* check, const uint8_t* entry) { return CheckLocation(check, entry, 0); }

bool CheckLocationMapChange(EventCheck* check, const uint8_t* entry) {
  return CheckLocation(check, entry, kExtraApplyMapChange);
}

bool CheckLocationItem(EventCheck* check, const uint8_t* entry) {
  if (!TileMatches(check, entry)) return false;
  // The word at 4 holds an item and an extra value here, not an address. The marker stands in for
  // the script because a script of 0 would read as the end of the list.
  check->script = kEventMatchedWithoutScript;
  check->item = Half(entry, 4);
  check->extra = Half(entry, 6);
  check->locationKind = Half(entry, 10);
  return true;
}

// Same fields as a plain location, but the half at 10 is split into a kind byte and an extra byte.
bool CheckLocationBytes(EventCheck* check, const uint8_t* entry) {
  if (!TileMatches(check, entry)) return false;
  check->script = Word(entry, 4);
  check->locationKind = Byte(entry, 10);
  check->extra = Byte(entry, 11);
  return true;
}

bool CheckLocationKeyed(EventCheck* check, const uint8_t* entry) {
  if (!TileMatches(check, entry)) return false;
  const uint16_t kind = Half(entry, 10);
  // Without the item the entry is passed over and the walk goes on, so the shop stays hidden from
  // the unit while another entry for the tile can still match.
  if (kind == kLocationSecretShop && !ActiveUnitCarries(kKeyItemValue)) return false;
  check->script = Word(entry, 4);
  check->locationKind = kind;
  return true;
}

bool CheckArea(EventCheck* check, const uint8_t* entry) {
  const MapUnit* unit = ActiveUnit();
  if (!unit) return false;
  // Signed corners, in either order and both inclusive: x1 = 8 and x2 = 3 cover columns 3 to 8.
  const int x1 = static_cast<int8_t>(Byte(entry, 8));
  const int y1 = static_cast<int8_t>(Byte(entry, 9));
  const int x2 = static_cast<int8_t>(Byte(entry, 10));
  const int y2 = static_cast<int8_t>(Byte(entry, 11));
  const int x = unit->x;
  const int y = unit->y;
  const bool insideX = x1 <= x2 ? (x >= x1 && x <= x2) : (x >= x2 && x <= x1);
  const bool insideY = y1 <= y2 ? (y >= y1 && y <= y2) : (y >= y2 && y <= y1);
  if (!insideX || !insideY) return false;
  check->script = Word(entry, 4);
  return true;
}

bool CheckLateFlag(EventCheck* check, const uint8_t* entry) {
  // The condition flag sits at 12 and the script at 8, past the word at 4 where the other kinds
  // keep it.
  if (!EventFlagIsSet(Half(entry, 12))) return false;
  check->script = Word(entry, 8);
  return true;
}

using EventCheckRoutine = bool (*)(EventCheck* check, const uint8_t* entry);

// Indexed by entry kind, in step with kEntryWords. A routine may read only as many words as its
// kind has there, since the walk checks just that much against the ROM.
constexpr EventCheckRoutine kCheckRoutines[kEventCheckKindCount] = {
    CheckEnd,                // 0
    CheckFlagCondition,      // 1
    CheckTurn,               // 2
    CheckCharacters,         // 3
    CheckRoutine,            // 4
    CheckLocationPlain,      // 5
    CheckLocationMapChange,  // 6
    CheckLocationItem,       // 7
    CheckLocationBytes,      // 8
    CheckLocationBytes,      // 9
    CheckLocationKeyed,      // 10
    CheckArea,               // 11
    CheckNever,              // 12
    CheckNever,              // 13
    CheckRoutine,            // 14
    CheckLateFlag,           // 15
    CheckLateFlag,           // 16
};

const uint8_t* ChapterEventRecord() {
  const void* record = GetChapterEventData(gPlayState.chapter);
  // The whole record must fit in its memory region, which lets callers read any field of it
  // without another check.
  if (!record || ConsoleBytesToRegionEnd(record) < static_cast<size_t>(kChapterEventDataBytes))
    return nullptr;
  return static_cast<const uint8_t*>(record);
}

// A fresh check for the tile and the two characters.
EventCheck NewCheck(uint32_t list, int x, int y, int characterA, int characterB) {
  // Zeroed first, so fields a kind's routine does not fill in, such as item or extra, read as 0.
  EventCheck check{};
  check.entry = ConsoleAddress<const uint8_t>(list);
  check.x = static_cast<int8_t>(x);
  check.y = static_cast<int8_t>(y);
  check.characterA = static_cast<uint8_t>(characterA);
  check.characterB = static_cast<uint8_t>(characterB);
  return check;
}

// The first match of a list, null when the list is absent or nothing matches.
EventCheck* FindInList(EventCheck* check) {
  // An absent list is normal; stopping here keeps it from being logged as a list outside the ROM.
  if (AddressOf(check->entry) == 0) return nullptr;
  return FindFirstTriggeredEvent(check);
}

// Steps past the matched entry so a walk can go on.
void StepPastMatch(EventCheck* check) {
  // Relies on the walk having left the cursor on the matched entry. A kind 3 entry, for instance,
  // moves it by 4 words, 16 bytes.
  const int kind = Half(check->entry, 0);
  check->entry += 4 * EventCheckEntryWords(kind);
}

// The count lives in work RAM, so a value out of range, negative included, is refused before it is
// used as an index.
void AppendToRunList(uint32_t script, uint32_t flag) {
  RunList& list = TheRunList();
  // The first ten are recorded; later matches still start.
  if (list.count < 0 || list.count >= kRunListCapacity) return;
  list.scripts[list.count] = script;
  list.flags[list.count] = static_cast<uint16_t>(flag);
  ++list.count;
}

void HidePlayersForChapterEnd() {
  ResetPlayerUnitStates();
  RaiseEventFlag(kFlagHideUnitSprites);
}

// Starting a matched entry as a map event.
void StartMatchedEvent(const EventCheck* check) {
  // Raised before the script starts and even when there is none, so the entry is spent either way.
  RaiseEventFlag(static_cast<int>(check->flag));
  if (check->script == kEventMatchedWithoutScript) return;
  AppendToRunList(check->script, check->flag);
  StartEvent(ConsoleAddress<const uint8_t>(check->script), kEventKindMap);
  // The flag raised above may itself be the goal flag, in which case this entry ends the chapter.
  if (EventFlagIsSet(kFlagChapterGoalReached)) HidePlayersForChapterEnd();
}

// Every match in list order; true when any entry matched.
bool StartEveryMatch(EventCheck* check) {
  // Also true for entries that match without a script, though those leave the run list alone.
  bool matched = false;
  bool recorded = false;
  // Each pass resumes after the last match, with the flags raised so far in effect, so one entry
  // can enable a flag condition further down the list in the same scan.
  while (FindInList(check)) {
    matched = true;
    if (!recorded && check->script != kEventMatchedWithoutScript) {
      ClearRunList();  // only a recording match replaces the last scan's list
      recorded = true;
    }
    StartMatchedEvent(check);
    StepPastMatch(check);
    check->script = 0;
  }
  return matched;
}

// The first match alone.
bool StartFirstMatch(EventCheck* check) {
  if (!FindInList(check)) return false;
  // Clears the list even if the match has no script, unlike StartEveryMatch.
  ClearRunList();
  StartMatchedEvent(check);
  return true;
}

// The armed scripted event: byte 74 of the play state holds the trigger
// point in its high nibble, byte 75 the list index + 1.
uint8_t& ArmedPointByte() { return gPlayState.eventPending[0]; }
uint8_t& ArmedIndexByte() { return gPlayState.eventPending[1]; }

// The index byte decides whether something is armed; the nibble alone could not tell an empty
// state from point 0. The third script armed for point 2 reads as index byte 3 and high nibble 2.
bool IsArmedFor(int point) { return ArmedIndexByte() != 0 && (ArmedPointByte() >> 4) == point; }

bool StartArmedEvent(int point) {
  if (!IsArmedFor(point)) return false;
  const int index = ArmedIndexByte() - 1;
  // Disarmed before the lookups and the start, so a failed lookup does not leave it armed, and
  // anything the started script arms is not wiped afterwards.
  ArmedIndexByte() = 0;
  ArmedPointByte() &= 0x0F;
  // The index refers to the list of the current chapter, so an armed event has meaning only within
  // the chapter that armed it.
  const uint32_t list = GetChapterEventList(kEventListScripted);
  const uint32_t at = list + 4 * static_cast<uint32_t>(index);
  if (list == 0 || !IsRomRange(at, 4)) return false;
  const uint32_t script = Word(ConsoleAddress<const uint8_t>(at), 0);
  if (script == 0) return false;
  StartEvent(ConsoleAddress<const uint8_t>(script), kEventKindMap);
  return true;
}

void StartChapterEndingEvent() {
  // A chapter may have no ending script; the player units are hidden all the same.
  const uint32_t ending = GetChapterEventField(kChapterEventEndingOffset);
  if (ending) StartEvent(ConsoleAddress<const uint8_t>(ending), kEventKindMap);
  HidePlayersForChapterEnd();
}

// The location list's first match for a tile.
bool FindLocation(int x, int y, EventCheck* check) {
  *check = NewCheck(GetChapterEventList(kEventListLocation), x, y, 0, 0);
  return FindInList(check) != nullptr;
}

// Looks at the low byte of each item half, in the convoy first and then in the player slots that
// hold a character.
bool PartyHoldsItemKind(int kind) {
  for (uint16_t item : gConvoy) {
    if ((item & 0xFF) == kind) return true;
  }
  for (int id = 1; id <= kLastPlayerId; ++id) {
    const MapUnit* unit = UnitBySlot(id);
    if (!unit || !unit->character) continue;
    for (uint16_t item : unit->items) {
      if ((item & 0xFF) == kind) return true;
    }
  }
  return false;
}

// A chest's random item: {item, weight} byte pairs ending with item 0.
int DrawChestItem(uint32_t table) {
  // The first item whose running total passes the roll wins. With {5, 30} and {7, 70}, a roll of
  // 29 gives item 5 and a roll of 30 gives item 7. If the weights never pass the roll, the result
  // is 0.
  const int roll = RandomPercent();
  int sum = 0;
  for (uint32_t at = table; IsRomRange(at, 2); at += 2) {
    const uint8_t* pair = ConsoleAddress<const uint8_t>(at);
    if (pair[0] == 0) break;
    sum += pair[1];
    if (sum > roll) return pair[0];
  }
  return 0;
}

void OpenChest(const EventCheck& check, int x, int y) {
  uint32_t item = check.item;
  int value;
  if (item == kChestGold) {
    // The amount of gold, kept apart from the item path so that it is never compared with the
    // unique item's number.
    value = static_cast<int>(check.extra);
  } else {
    if (item == kChestRandomItem) item = static_cast<uint32_t>(DrawChestItem(check.script));
    // Tested after the draw, so a drawn unique item is swapped as well as a fixed one when the
    // party already holds it.
    if (item == kUniqueChestItem && PartyHoldsItemKind(kUniqueChestItem)) item = kUniqueChestItemSecond;
    value = static_cast<int>(item);
  }
  // The map change that opens the chest goes in the value queue and the item or gold in slot 3. No
  // matched event is started, hence the flag is raised here by hand.
  StartFixedEventQueueArgSlot3(GetMapChangeIdAt(x, y), value);
  RaiseEventFlag(static_cast<int>(check.flag));
}

void OpenShop(int kind, uint32_t items) {
  MapUnit* unit = ActiveUnit();
  // A shop's goods come from the entry's script word; an address outside the ROM is passed on as a
  // null list.
  const uint16_t* list = IsRomRange(items, 2) ? ConsoleAddress<const uint16_t>(items) : nullptr;
  switch (kind) {
    case kLocationArmory: OpenArmoryShop(unit, list); break;
    case kLocationVendor: OpenVendorShop(unit, list); break;
    default: OpenSecretShop(unit, list); break;
  }
}

// Also requires the grid itself, since callers write to the cell right after this test.
bool OnMap(int x, int y) {
  return x >= 0 && y >= 0 && x < gBattleMapGrids.width && y < gBattleMapGrids.height &&
         gBattleMapGrids.UnitMap;
}

}  // namespace

int EventCheckEntryWords(int kind) {
  // An unknown kind has size 0 and would not move a cursor, so a walk has to stop at one rather
  // than step over it.
  return kind >= 0 && kind < kEventCheckKindCount ? kEntryWords[kind] : 0;
}

EventCheck* FindFirstTriggeredEvent(EventCheck* check) {
  check->script = 0;
  const uint8_t* entry = check->entry;
  for (;;) {
    const uint32_t address = AddressOf(entry);
    // Only the head word is checked at first, because the entry's full size is known only from the
    // kind in it.
    if (!IsRomRange(address, 4)) {
      NoteListFault(kFaultListOutsideRom, "list outside the ROM", address);
      return nullptr;
    }
    const uint32_t head = Word(entry, 0);
    const int kind = static_cast<int>(head & 0xFFFF);
    if (kind >= kEventCheckKindCount) {
      NoteListFault(kFaultKindPastLast, "entry kind past the last ends the list",
                    static_cast<uint32_t>(kind));
      return nullptr;
    }
    const int words = kEntryWords[kind];
    // Now the complete entry, so the kind's routine can read all its fields.
    if (!IsRomRange(address, 4u * static_cast<uint32_t>(words))) {
      NoteListFault(kFaultListOutsideRom, "list outside the ROM", address);
      return nullptr;
    }
    const uint32_t flag = head >> 16;
    if (FlagIsClear(flag)) {
      // Set before the routine runs, so that after a match the caller's cursor stands on that
      // entry for StepPastMatch.
      check->entry = entry;
      if (kCheckRoutines[kind](check, entry)) {
        // Covers both the end entry and a match whose script word is 0; either one ends the walk
        // with nothing found.
        if (check->script == 0) return nullptr;
        check->flag = flag;
        return check;
      }
    }
    // The pointer counts bytes, so a three-word entry moves it by 12.
    entry += 4 * words;
  }
}

uint32_t GetChapterEventField(int offset) {
  // The offset must lie inside the record; only the record as a whole is checked.
  const uint8_t* record = ChapterEventRecord();
  return record ? Word(record, offset) : 0;
}

uint32_t GetChapterEventList(int list) {
  // List numbers index the words at the start of the record: list 3 is the word at offset 12.
  const uint32_t address = GetChapterEventField(4 * list);
  return IsRomRange(address, 4) ? address : 0;
}

namespace {

const uint8_t* RomRecordAt(uint32_t address) {
  return IsRomRange(address, 4) ? ConsoleAddress<const uint8_t>(address) : nullptr;
}

// The world map's choice among the three skirmish groups: the byte at 0x72
// plus the selector byte at 0x75 of its state.
int SkirmishGroupChoice() {
  constexpr int kChoiceBase = 0x72;
  constexpr int kChoiceSelector = 0x75;
  const uint8_t* state = reinterpret_cast<const uint8_t*>(&GetWorldMapState());
  // A selector of 1 picks the byte at 0x73. Both the offset and the byte found there are checked,
  // and -1 stands for no valid choice.
  const int at = kChoiceBase + state[kChoiceSelector];
  if (at >= static_cast<int>(sizeof(WorldMapState))) return -1;
  const int choice = state[at];
  return choice < kSkirmishGroupChoices ? choice : -1;
}

uint32_t SkirmishGroupAddress(int firstOffset) {
  // Choice 2 reads the field 8 bytes past the first; no valid choice gives address 0, which the
  // range checks of the callers turn into null.
  const int choice = SkirmishGroupChoice();
  return choice < 0 ? 0 : GetChapterEventField(firstOffset + 4 * choice);
}

const uint8_t* SkirmishGroup(int firstOffset) { return RomRecordAt(SkirmishGroupAddress(firstOffset)); }

}  // namespace

const uint8_t* GetChapterTrapList() { return RomRecordAt(GetChapterEventField(4 * kEventListTraps)); }

const uint8_t* GetChapterHardModeTrapList() {
  // Null outside hard mode even if the chapter has such a list.
  return IsHardMode() ? RomRecordAt(GetChapterEventField(4 * kEventListHardModeTraps)) : nullptr;
}

const UnitDefinition* ChapterUnitGroup() {
  // Hard mode selects another group only away from skirmish nodes; a skirmish uses the same choice
  // of three in both modes.
  const uint32_t address =
      OnSkirmishNode()
          ? SkirmishGroupAddress(kChapterSkirmishPlayerGroupOffset)
          : GetChapterEventField(IsHardMode() ? kChapterHardPlayerGroupOffset : kChapterPlayerGroupOffset);
  // Readers walk up to a full army's worth of definitions and its end.
  if (!IsRomRange(address, kUnitGroupMaxDefinitions * sizeof(UnitDefinition))) return nullptr;
  return WidenRomAddress<UnitDefinition>(address);
}

const uint8_t* ChapterSkirmishUnitGroup() { return SkirmishGroup(kChapterSkirmishGroupOffset); }

// Works on the chapter passed in, not the current one. All the output bytes are written, with 0
// where a record or group is missing.
void GetChapterWorldMapBytes(int chapter, uint8_t out[kSkirmishGroupChoices]) {
  const void* record = GetChapterEventData(chapter);
  for (int i = 0; i < kSkirmishGroupChoices; ++i) {
    out[i] = 0;
    if (!record || ConsoleBytesToRegionEnd(record) < static_cast<size_t>(kChapterEventDataBytes)) continue;
    const uint32_t group = Word(static_cast<const uint8_t*>(record), kChapterSkirmishGroupOffset + 4 * i);
    // Reads the group's second byte, hence the range of two.
    if (IsRomRange(group, 2)) out[i] = ConsoleAddress<const uint8_t>(group)[1];
  }
}

// Keeps the script's place in the scripted list rather than its address, which lets it fit in one
// byte. A script not found in the list changes nothing, so an earlier armed event stays.
void ArmScriptedEvent(const uint8_t* script, int triggerPoint) {
  const uint32_t list = GetChapterEventList(kEventListScripted);
  if (list == 0) return;
  const uint32_t wanted = AddressOf(script);
  // Stops at index 254, which is stored as 255, the most the byte can hold with 0 kept for
  // "nothing armed".
  for (int index = 0; index < 255; ++index) {
    const uint32_t at = list + 4 * static_cast<uint32_t>(index);
    if (!IsRomRange(at, 4)) return;
    const uint32_t entry = Word(ConsoleAddress<const uint8_t>(at), 0);
    if (entry == 0) return;
    if (entry != wanted) continue;
    ArmedIndexByte() = static_cast<uint8_t>(index + 1);
    // Only the high nibble is replaced; the low one belongs to other data in the play state.
    ArmedPointByte() = static_cast<uint8_t>((triggerPoint & 0x0F) << 4 | (ArmedPointByte() & 0x0F));
    return;
  }
}

int GetRunListFlag(const uint8_t* script) {
  const RunList& list = TheRunList();
  const uint32_t wanted = AddressOf(script);
  for (int i = 0; i < list.count && i < kRunListCapacity; ++i) {
    if (list.scripts[i] == wanted) return list.flags[i];
  }
  // Also the answer for a script recorded with flag 0, so 0 does not prove the script was absent.
  return 0;
}

int GetRunListCount() { return TheRunList().count; }

void ClearRunList() { std::memset(ConsoleAddress<void>(kRunListAddress), 0, kRunListBytes); }

bool RunTurnEvents() {
  if (OnSkirmishNode()) return false;
  const ChapterInfo* info = GetChapterInfo(gPlayState.chapter);
  // With the enemies gone in a defeat-all chapter, the ending starts at once and neither the armed
  // event nor the turn list is looked at. Chapter 0 is exempt.
  if (gPlayState.chapter != 0 && info &&
      (info->goalKind == kGoalDefeatAll || info->goalKind == kGoalDefeatAllAlt) && !HasLivingEnemy()) {
    // Only a story node counts as reaching the goal, but the ending event starts on other nodes
    // too.
    if (GetChapterNodeKind() == kStoryNode) RaiseEventFlag(kFlagChapterGoalReached);
    StartChapterEndingEvent();
    return true;
  }
  // Kept in a variable rather than joined in one expression, because a short-circuit would skip
  // the list whenever an armed event had started.
  const bool armed = StartArmedEvent(kScriptedPointPhaseStart);
  EventCheck check = NewCheck(GetChapterEventList(kEventListTurn), -1, -1, 0, 0);
  const bool matched = StartEveryMatch(&check);
  return armed || matched;
}

bool RunSelectEvents() {
  if (OnSkirmishNode()) return false;
  const bool armed = StartArmedEvent(kScriptedPointUnitSelected);
  // Emptied even if nothing matches below, so after a selection the run list holds no scripts from
  // an earlier scan.
  ClearRunList();
  const MapUnit* unit = ActiveUnit();
  EventCheck check =
      NewCheck(GetChapterEventList(kEventListUnitSelected), unit ? unit->x : -1, unit ? unit->y : -1, 0, 0);
  const bool matched = StartEveryMatch(&check);
  return armed || matched;
}

namespace {

bool RunFirstOfList(int point, int list) {
  if (OnSkirmishNode()) return false;
  const bool armed = StartArmedEvent(point);
  const MapUnit* unit = ActiveUnit();
  EventCheck check = NewCheck(GetChapterEventList(list), unit ? unit->x : -1, unit ? unit->y : -1, 0, 0);
  // Unlike the turn and selection scans, only one entry starts per call; later ones wait for the
  // next call.
  const bool matched = StartFirstMatch(&check);
  return armed || matched;
}

EventCheck AfterActionCheck() {
  const MapUnit* unit = ActiveUnit();
  return NewCheck(GetChapterEventList(kEventListAfterAction), unit ? unit->x : -1, unit ? unit->y : -1, 0, 0);
}

// A loss already flagged and an army with no available unit are treated alike by both after-action
// routines.
bool PlayerCanGoOn() { return !EventFlagIsSet(kFlagGameLost) && CountAvailablePlayerUnits() > 0; }

// Step 1 of the after-action check: keeps the no-enemy flag; true when the
// skirmish is won.
bool UpdateNoEnemyFlag() {
  // The flag follows the present state both ways, so it drops again when new enemies arrive. It
  // must be up to date before the after-action list is walked, as entries there can depend on it.
  const bool noEnemy = !HasLivingEnemy();
  if (noEnemy) {
    RaiseEventFlag(kFlagNoEnemyLeft);
  } else {
    LowerEventFlag(kFlagNoEnemyLeft);
  }
  return noEnemy && OnSkirmishNode();
}

}  // namespace

bool RunMoveChoiceEvents() { return RunFirstOfList(kScriptedPointMoveChoice, kEventListMoveChoice); }

bool RunAfterMoveEvents() { return RunFirstOfList(kScriptedPointAfterMove, kEventListAfterMove); }

// Asks the same questions in the same order as RunMiscEvents, so the two have to be changed
// together. It starts nothing and spends no entry, but it does refresh the no-enemy flag.
bool MiscEventPending() {
  if (UpdateNoEnemyFlag()) return true;
  if (!PlayerCanGoOn()) return true;
  if (OnSkirmishNode()) return false;
  if (IsArmedFor(kScriptedPointAfterAction)) return true;
  EventCheck check = AfterActionCheck();
  return FindInList(&check) != nullptr;
}

void RunMiscEvents() {
  // A won skirmish is tested ahead of the loss, so it takes precedence when both hold.
  if (UpdateNoEnemyFlag()) {
    StartEvent(ConsoleAddress<const uint8_t>(kSkirmishVictoryScript), kEventKindMap);
    HidePlayersForChapterEnd();
    return;
  }
  if (!PlayerCanGoOn()) {
    RaiseEventFlag(kFlagGameLost);
    ChangeMusic(kDefeatSong, nullptr);
    SetGameOption(OptionField::kMusicOff, 1);  // the defeat song stays
    StartFixedEventDirect();
    return;
  }
  if (OnSkirmishNode()) return;
  // The result is not needed: the list is scanned whether or not an armed event started.
  StartArmedEvent(kScriptedPointAfterAction);
  EventCheck check = AfterActionCheck();
  StartEveryMatch(&check);
}

bool IsPendingChapterEventKind5() { return !OnSkirmishNode() && IsArmedFor(kScriptedPointForecast); }

void RunPendingForecastEvent() {
  if (!OnSkirmishNode()) StartArmedEvent(kScriptedPointForecast);
}

void RunPlayerIdleEvents() {
  if (!OnSkirmishNode()) StartArmedEvent(kScriptedPointPlayerIdle);
}

bool IsChapterGoalReached() { return !OnSkirmishNode() && EventFlagIsSet(kFlagChapterGoalReached); }

void RunChapterEndEvent() {
  // Repeats the goal test itself, so a call before the goal is reached has no effect.
  if (OnSkirmishNode() || !EventFlagIsSet(kFlagChapterGoalReached)) return;
  StartChapterEndingEvent();
}

bool HasTalkEvent(int characterA, int characterB) {
  if (OnSkirmishNode()) return false;
  EventCheck check = NewCheck(GetChapterEventList(kEventListTalk), -1, -1, characterA, characterB);
  // An entry that matches without a script counts as no talk.
  return FindInList(&check) && check.script != kEventMatchedWithoutScript;
}

bool RunCharacterEvent(int characterA, int characterB) {
  if (OnSkirmishNode()) return false;
  // The first character is the one an entry may leave open, so both talk functions must be given
  // the pair in the same order.
  EventCheck check = NewCheck(GetChapterEventList(kEventListTalk), -1, -1, characterA, characterB);
  return StartFirstMatch(&check);
}

bool IsDoorEventAt(int x, int y) {
  EventCheck check;
  // Has no skirmish test, unlike the chest query, so a door is reported there too; RunTileEvent
  // then leaves it alone.
  return FindLocation(x, y, &check) && check.locationKind == kLocationDoor;
}

bool IsChestEventAt(int x, int y) {
  if (OnSkirmishNode()) return false;
  EventCheck check;
  return FindLocation(x, y, &check) && check.locationKind == kLocationChest;
}

int GetTileEventKind(int x, int y) {
  if (OnSkirmishNode()) return 0;
  EventCheck check;
  // 0 means no entry for the tile.
  return FindLocation(x, y, &check) ? static_cast<int>(check.locationKind) : 0;
}

void RunTileEvent(int x, int y) {
  EventCheck check;
  if (!FindLocation(x, y, &check)) return;
  const bool skirmish = OnSkirmishNode();
  switch (check.locationKind) {
    // The visitor's character number is written to the tile's unit-map cell before the event
    // starts. This happens on a skirmish node as well, since the skirmish test comes after the
    // fall-through.
    case kLocationVillage:
      if (const MapUnit* unit = ActiveUnit(); unit && unit->character && OnMap(x, y))
        gBattleMapGrids.UnitMap[y][x] = unit->character->number;
      [[fallthrough]];
    case kLocationVisit:
      if (skirmish) return;
      ClearRunList();
      StartMatchedEvent(&check);
      // Started after the visit's own event, and only for entries that ask for it with extra value
      // 3.
      if (check.extra == kExtraApplyMapChange) StartFixedEventQueueArg(GetMapChangeIdAt(x, y));
      return;
    case kLocationDoor:
    case kLocationGate:
      if (skirmish) return;
      // Without a script the fixed event opens the door, and the flag is raised here because
      // StartMatchedEvent is not involved. With a script, no map change is started from here.
      if (check.script == kEventMatchedWithoutScript) {
        StartFixedEventQueueArg(GetMapChangeIdAt(x, y));
        RaiseEventFlag(static_cast<int>(check.flag));
      } else {
        ClearRunList();
        StartMatchedEvent(&check);
      }
      return;
    case kLocationChest:
      if (!skirmish) OpenChest(check, x, y);
      return;
    case kLocationArmory:
    case kLocationVendor:
    case kLocationSecretShop:
      // The script word is the address of the goods, so it must not reach StartEvent. The flag is
      // not raised, so the shop can be entered again.
      if (!skirmish) OpenShop(static_cast<int>(check.locationKind), check.script);
      return;
    case kLocationMapChange:
      // Leaves the entry's flag alone, so this branch does not spend the entry.
      if (!skirmish) StartFixedEventQueueArg(GetMapChangeIdAt(x, y));
      return;
    default: return;
  }
}

void RunTileEventIfChest(int x, int y) {
  if (IsChestEventAt(x, y)) RunTileEvent(x, y);
}

void RunTileEventIfKind18(int x, int y) {
  // Tests the door kind alone; a gate, though handled by the same branch of RunTileEvent, is not
  // started from here.
  if (IsDoorEventAt(x, y)) RunTileEvent(x, y);
}

int AttackMenuSelectHook() { return 0; }
int WeaponSelectHook() { return 0; }
int MapMenuOpenHook() { return 0; }
int PhaseEndHook() { return 0; }
int IsPhaseEndHookPending() { return 0; }
void PrepEndHook() {}
