// The effect data's address lists as rows of the start-up finder: each list
// is found where it is placed and copied word for word; equal copies count
// as one; a wrong pin, a spoiled pair, a word outside the ROM or data too
// big for its kind leave the list cleared.
#include "data/efx_address_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "data/class_change_data.h"
#include "data/rom_table_finder.h"
#include "port/core/memory_map.h"
#include "tests/harness/console_fixture.h"
#include "tests/harness/rom_builder.h"
#include "tests/harness/rom_table_log.h"

namespace {

// The order here fixes where the placement test puts a list: entry n goes to 0x08300000 + 0x1000 *
// n, so the nineteenth lands at 0x08312000.
const RomAddressList* const kEfxAddressListsAll[] = {
    &kPurgeBgMapList,   &kPurgeBgGfxList,     &kLightningBgMapList,  &kDevineBgMapList,
    &kDevineBg3MapList, &kDevineBg3GfxList,   &kSuperdruidBgMapList, &kSuperdruidBgGfxList,
    &kOuraBgMapList,    &kResireBgMapList,    &kHazymoonBgMapList,   &kHazymoonBgGfxList,
    &kFenrirBg2MapList, &kMistyrainBgMapList, &kStoneBgMapList,      &kStoneBgGfxList,
    &kSongBgMapList,    &kClasschgBgMapList,  &kClasschgBgGfxList,
};

// Finds the finder row that carries the list's name. A name without a row records a failure but
// still returns row 0, because the reference must bind to something; what the caller checks after
// that is about the wrong row.
const RomTableRow& EfxAddressListsRow(const RomAddressList& list) {
  for (int n = 0; n < kRomTableRowCount; ++n) {
    if (std::string(kRomTableRows[n].name) == list.name) return kRomTableRows[n];
  }
  ADD_FAILURE() << "no row " << list.name;
  return kRomTableRows[0];
}

// The unread entries form the half-open range from unreadFirst to unreadFirst + unreadCount, so a
// count of 0 makes no entry unread.
bool EfxAddressListsUnread(const RomAddressList& list, int i) {
  return i >= list.unreadFirst && i < list.unreadFirst + list.unreadCount;
}

// The list's words: the pins where pinned, the first entry of an equal pair
// for its second, fresh data elsewhere. Every word gets a compressed header
// of its kind at the address it names.
std::vector<uint32_t> EfxAddressListsWords(RomBuilder& rom, const RomAddressList& list) {
  // Entries start at zero and unread ones get no allocation; the header loop takes a zero as
  // having no data to mark.
  std::vector<uint32_t> words(list.count, 0);
  // The sizes stay within what the finder takes: 1200 bytes is below the 2 KB of a map, and 8192
  // is exactly the 8 KB of graphics, so that limit is tested as inclusive.
  const uint32_t size = list.kind == kRomAddressMap ? 1200 : 8192;
  for (int i = 0; i < list.count; ++i) {
    if (EfxAddressListsUnread(list, i)) continue;
    words[static_cast<size_t>(i)] = rom.Allocate(16);
  }
  // Pins overwrite the fresh addresses first and pairs are copied after them. The other way round,
  // a pair whose first entry is pinned would keep two different words.
  for (int i = 0; i < list.pinCount; ++i) words[list.pins[i].index] = list.pins[i].address;
  for (int i = 0; i < list.pairCount; ++i) words[list.equalPairs[i][1]] = words[list.equalPairs[i][0]];
  for (uint32_t word : words) {
    // The low byte 0x10 is the compression kind and the upper 24 bits are the unpacked size: 1200
    // gives 0x0004B010.
    if (word) rom.Put32(word, size << 8 | 0x10);
  }
  return words;
}

void EfxAddressListsPut(RomBuilder& rom, uint32_t at, const std::vector<uint32_t>& words) {
  for (size_t i = 0; i < words.size(); ++i) rom.Put32(at + 4 * static_cast<uint32_t>(i), words[i]);
}

class EfxAddressListsTest : public ConsoleTest {};

TEST_F(EfxAddressListsTest, EachListIsFoundWhereItIsPlacedAndCopied) {
  RomBuilder rom;
  std::vector<std::vector<uint32_t>> placed;
  std::vector<uint32_t> at;
  for (size_t n = 0; n < std::size(kEfxAddressListsAll); ++n) {
    placed.push_back(EfxAddressListsWords(rom, *kEfxAddressListsAll[n]));
    at.push_back(0x08300000 + 0x1000 * static_cast<uint32_t>(n));
    EfxAddressListsPut(rom, at.back(), placed.back());
  }
  rom.Install();
  for (size_t n = 0; n < std::size(kEfxAddressListsAll); ++n) {
    const RomAddressList& list = *kEfxAddressListsAll[n];
    SCOPED_TRACE(list.name);
    // A stale value in entry 0 shows whether build really writes the list; what an earlier test
    // left behind could look right.
    list.destination[0] = 1;
    const RomTableRow& row = EfxAddressListsRow(list);
    const RomTableResult result = FindRomTable(row);
    // Fatal, because build then reads from the address that was found.
    ASSERT_EQ(result.matches, 1);
    EXPECT_EQ(result.address, at[n]);
    row.build(ConsoleAddress<const uint8_t>(result.address));
    for (int i = 0; i < list.count; ++i) {
      EXPECT_EQ(list.destination[i], EfxAddressListsUnread(list, i) ? 0u : placed[n][static_cast<size_t>(i)])
          << "entry " << i;
    }
  }
  StderrCapture capture;
  // The full search covers rows this ROM has no table for as well, yet its report must fit on a
  // single line.
  FindRomTables();
  const std::string log = capture.Take();
  EXPECT_EQ(RomTableLoggedState(log, "Purge maps"), RomTableLogged::kFound) << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

TEST_F(EfxAddressListsTest, CopiesCountOnceOnlyWhenTheyAreEqual) {
  struct Case {
    const char* name;
    bool sameWords;
    int matches;
  };
  const Case cases[] = {{"two equal copies", true, 1}, {"two copies that differ", false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    const std::vector<uint32_t> words = EfxAddressListsWords(rom, kPurgeBgGfxList);
    std::vector<uint32_t> other = words;
    // The replacement is another valid graphics address, so the second copy still fits the list on
    // its own and counts as a separate match.
    if (!c.sameWords) other[64] = other[65];  // an unpinned word
    EfxAddressListsPut(rom, 0x08300000, words);
    EfxAddressListsPut(rom, 0x08310000, other);
    rom.Install();
    const RomTableRow& row = EfxAddressListsRow(kPurgeBgGfxList);
    const RomTableResult result = FindRomTable(row);
    EXPECT_EQ(result.matches, c.matches);
    EXPECT_EQ(result.address, 0x08300000u);
  }
}

TEST_F(EfxAddressListsTest, NearMissesAreNotTakenAndLeaveTheListCleared) {
  struct Case {
    const char* name;
    const RomAddressList* list;
    // Runs on the words before they are written to the ROM; it may also change the header a word
    // points at.
    std::function<void(RomBuilder&, std::vector<uint32_t>&)> spoil;
  };
  const Case cases[] = {
      {"a wrong last pin", &kResireBgMapList,
       [](RomBuilder& rom, std::vector<uint32_t>& w) {
         // The shifted address gets a proper map header, leaving the pin as the sole reason for
         // refusal.
         w[50] += 0x40;
         rom.Put32(w[50], 1200 << 8 | 0x10);
       }},
      {"a wrong pin between", &kPurgeBgMapList,
       [](RomBuilder& rom, std::vector<uint32_t>& w) {
         w[63] = rom.Allocate(16);
         rom.Put32(w[63], 1200 << 8 | 0x10);
       }},
      {"an equal pair that differs", &kPurgeBgGfxList,
       [](RomBuilder&, std::vector<uint32_t>& w) { w[71] = w[72]; }},
      {"a word outside the ROM", &kOuraBgMapList,
       [](RomBuilder&, std::vector<uint32_t>& w) { w[5] = 0x0A000000; }},
      {"a word past the ROM's end", &kOuraBgMapList,
       [](RomBuilder&, std::vector<uint32_t>& w) { w[5] = 0x09FFFFFE; }},
      {"a word at no compression header", &kDevineBgMapList,
       [](RomBuilder& rom, std::vector<uint32_t>& w) { rom.Put32(w[7], 1200 << 8 | 0x40); }},
      {"a map bigger than 2 KB", &kHazymoonBgMapList,
       [](RomBuilder& rom, std::vector<uint32_t>& w) { rom.Put32(w[3], 2052 << 8 | 0x10); }},
      {"graphics bigger than 8 KB", &kStoneBgGfxList,
       [](RomBuilder& rom, std::vector<uint32_t>& w) { rom.Put32(w[3], 8196 << 8 | 0x10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RomBuilder rom;
    std::vector<uint32_t> words = EfxAddressListsWords(rom, *c.list);
    c.spoil(rom, words);
    EfxAddressListsPut(rom, 0x08300000, words);
    rom.Install();
    const RomTableRow& row = EfxAddressListsRow(*c.list);
    EXPECT_EQ(FindRomTable(row).matches, 0);
    // Entry 1 is made non-zero so that the build from null has something to clear.
    c.list->destination[1] = 0x08000000;
    row.build(nullptr);
    for (int i = 0; i < c.list->count; ++i) EXPECT_EQ(c.list->destination[i], 0u) << i;
  }
}

// The entries the layer never reads are neither checked nor copied.
TEST_F(EfxAddressListsTest, UnreadEntriesMayHoldAnything) {
  RomBuilder rom;
  std::vector<uint32_t> words = EfxAddressListsWords(rom, kPurgeBgMapList);
  // In an entry that is read, 0x0A000000 spoils the list, as the near misses above show; entries
  // 58 and 62 lie in the unread range.
  words[58] = 0x0A000000;
  words[62] = 0x12345678;
  EfxAddressListsPut(rom, 0x08300000, words);
  rom.Install();
  const RomTableRow& row = EfxAddressListsRow(kPurgeBgMapList);
  ASSERT_EQ(FindRomTable(row).matches, 1);
  row.build(ConsoleAddress<const uint8_t>(0x08300000));
  EXPECT_EQ(gPurgeBgMaps[58], 0u);
  EXPECT_EQ(gPurgeBgMaps[62], 0u);
  // Entry 63 follows the unread ones and is pinned, so the copy must have resumed here.
  EXPECT_EQ(gPurgeBgMaps[63], 0x088AC8DCu);
}

}  // namespace
