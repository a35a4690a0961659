// Chapter event data for the trigger tests: trigger lists written as 32-bit
// words in the ROM's own form, the record of list addresses pointed to by
// the chapter's event-data asset, and the scripts a scan started.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "events/event_flags.h"
#include "events/event_triggers.h"
#include "tests/events/event_fixture.h"

namespace trigger_entry {

inline uint32_t Head(int kind, int flag) {
  return static_cast<uint32_t>(kind) | static_cast<uint32_t>(flag) << 16;
}
inline uint32_t Bytes(int b0, int b1, int b2, int b3) {
  return static_cast<uint32_t>(b0 & 0xFF) | static_cast<uint32_t>(b1 & 0xFF) << 8 |
         static_cast<uint32_t>(b2 & 0xFF) << 16 | static_cast<uint32_t>(b3 & 0xFF) << 24;
}
inline uint32_t Halves(int h0, int h1) {
  return static_cast<uint32_t>(h0 & 0xFFFF) | static_cast<uint32_t>(h1 & 0xFFFF) << 16;
}

using Words = std::vector<uint32_t>;
inline Words End() { return {0}; }
inline Words Flag(int flag, uint32_t script, uint32_t condition) {
  return {Head(1, flag), script, condition};
}
inline Words Turn(int flag, uint32_t script, int first, int last, int phase) {
  return {Head(2, flag), script, Bytes(first, last, phase, phase >> 8)};
}
inline Words Talk(int flag, uint32_t script, int a, int b, int type = 0, int condition = 0) {
  return {Head(3, flag), script, Bytes(a, b, 0, 0), Halves(type, condition)};
}
inline Words Routine(int kind, int flag, uint32_t script, uint32_t routine) {
  return kind == 4 ? Words{Head(4, flag), script, 0, routine} : Words{Head(14, flag), script, routine};
}
// Kinds 5, 6 and 10: a 16-bit location kind.
inline Words Location(int kind, int flag, uint32_t script, int x, int y, int location) {
  return {Head(kind, flag), script, Bytes(x, y, location, location >> 8)};
}
inline Words Chest(int flag, int item, int amount, int x, int y) {
  return {Head(7, flag), Halves(item, amount), Bytes(x, y, kLocationChest, 0)};
}
// Kinds 8 and 9: a byte location kind and a byte extra.
inline Words ByteLocation(int kind, int flag, uint32_t script, int x, int y, int location, int extra) {
  return {Head(kind, flag), script, Bytes(x, y, location, extra)};
}
inline Words Area(int flag, uint32_t script, int x1, int y1, int x2, int y2) {
  return {Head(11, flag), script, Bytes(x1, y1, x2, y2)};
}
inline Words Late(int kind, int flag, uint32_t script, int condition) {
  return {Head(kind, flag), 0, script, static_cast<uint32_t>(condition)};
}
inline Words Raw(int kind, int flag, int words) {
  Words w(static_cast<size_t>(words), 0);
  w[0] = Head(kind, flag);
  return w;
}

}  // namespace trigger_entry

class EventTriggerTest : public EventTest {
 protected:
  using Words = trigger_entry::Words;

  void SetUp() override {
    EventTest::SetUp();
    ClearChapterEventFlags();
    ClearPermanentEventFlags();
    ClearRunList();
    gPlayState.eventPending[0] = gPlayState.eventPending[1] = 0;
    gPlayState.turn = 1;
    gPlayState.phase = 0;
  }

  // A script that only ends: each call gives a new address.
  uint32_t NewScript() { return EventScript().SetSlot(4, ++scripts_).End().Place(Rom()); }

  // A list of entries ended by a kind-0 entry; its ROM address.
  uint32_t AddList(const std::vector<Words>& entries, bool terminate = true) {
    std::vector<uint8_t> bytes;
    auto put = [&bytes](uint32_t w) {
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(w >> 8 * i));
    };
    for (const Words& entry : entries)
      for (uint32_t w : entry) put(w);
    if (terminate) put(0);
    return Rom().Add(bytes);
  }

  // The chapter's event data: `lists` by index, then the ending event.
  void SetEventData(const std::array<uint32_t, 10>& lists, uint32_t ending = 0) {
    std::vector<uint8_t> record(kChapterEventDataBytes, 0);
    auto put = [&record](int offset, uint32_t w) {
      for (int i = 0; i < 4; ++i) record[static_cast<size_t>(offset + i)] = static_cast<uint8_t>(w >> 8 * i);
    };
    for (int i = 0; i < 10; ++i) put(4 * i, lists[static_cast<size_t>(i)]);
    put(kChapterEventEndingOffset, ending);
    const uint32_t address = Rom().Add(record);
    rom_.PutChapterAsset(GetChapterInfo(gPlayState.chapter)->eventDataAsset, address);
    rom_.Install();
  }
  // One list in slot `index`, the others empty.
  void SetOneList(int index, uint32_t list, uint32_t ending = 0) {
    std::array<uint32_t, 10> lists{};
    lists[static_cast<size_t>(index)] = list;
    SetEventData(lists, ending);
  }

  // The main event's script, then the waiting ones in order.
  static std::vector<uint32_t> Started() {
    std::vector<uint32_t> scripts;
    if (EventProc* main = Main()) scripts.push_back(Address(main->originScript));
    for (const PendingEvent& entry : gPendingEvents) {
      if (entry.used) scripts.push_back(Address(entry.script));
    }
    return scripts;
  }
  static uint32_t Address(const void* at) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(at)); }
  static const uint8_t* At(uint32_t address) { return ConsoleAddress<const uint8_t>(address); }

 private:
  int scripts_ = 0;
};
