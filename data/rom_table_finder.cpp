/*
 * Scans the installed ROM for a list of data tables by content, then hands each row's builder the
 * place where its table was found. A row passes through a start step that sizes the search and
 * picks its anchor, then through stretches of offsets where the anchor is tested before the
 * fingerprint. Progress is kept per row, so the rows can take turns over the same stretch of ROM.
 * Building begins only after all searches have ended, and a row without exactly one match is built
 * from null. The frame-map and address-list checks here are the pieces that fingerprints are made
 * of.
 */
#include "data/rom_table_finder.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "battleanim/battle_anim_data.h"
#include "data/battle_platform_table.h"
#include "data/class_change_data.h"
#include "data/efx_address_lists.h"
#include "data/side_sequence_tables.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "events/commands/scene_commands.h"
#include "events/text/face_portraits.h"
#include "flow/class_reel.h"
#include "flow/opening.h"
#include "mapplay/anims/event_map_effects.h"
#include "mapplay/anims/item_effect_anims.h"
#include "mapplay/anims/trap_damage_anims.h"
#include "mapplay/range_display.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"

namespace {

// Anchors: each mirrors the first test of its row's fingerprint. A word the
// fingerprint requires to be a ROM address lies in the 32 MB ROM region
// (and on a word boundary where it requires that too).
constexpr uint32_t kRomRegionMask = 0xFE000000;
constexpr uint32_t kRomWordMask = kRomRegionMask | 3;

// Bakes an anchor into a function of its own, so a table row can hold it as a plain function
// pointer. Value must have no bits outside Mask, or the masked comparison could never hold.
template <uint32_t ByteOffset, uint32_t Mask, uint32_t Value>
bool FixedAnchor(RomTableAnchor* anchor) {
  *anchor = {ByteOffset, Mask, Value};
  return true;
}

// Packs four letters in little-endian order, as a word read from the ROM holds them: "ABCD" gives
// 0x44434241. The casts to uint8_t keep a char above 0x7F from spreading its sign over the other
// bytes.
constexpr uint32_t LabelWord(const char* label) {
  return static_cast<uint8_t>(label[0]) | static_cast<uint8_t>(label[1]) << 8 |
         static_cast<uint8_t>(label[2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(label[3])) << 24;
}

// The first record's first word: compressed data or a frame map.
constexpr auto FirstWordIsRomWord = FixedAnchor<0, kRomWordMask, kRomBase>;
// A word that is a fixed ROM address (the opening's row tables, the class
// name letters' space glyph, the self-thunder's first graphics).
template <uint32_t ByteOffset>
constexpr auto WordIsRomAddress = FixedAnchor<ByteOffset, kRomRegionMask, kRomBase>;
// The first frame's map (its third word).
constexpr auto ThirdWordIsRomWord = FixedAnchor<8, kRomWordMask, kRomBase>;
// Face 1's palette.
constexpr auto FaceOnePaletteIsRomAddress = FixedAnchor<kFaceRomRecordSize + 8, kRomRegionMask, kRomBase>;
// Sprite 0's size kind, the halfword after its first.
constexpr auto MapSpriteZeroKind = FixedAnchor<0, 0xFFFF0000, uint32_t{kMapSpriteZeroKind} << 16>;
// The first four letters of the first animation's label.
constexpr auto FirstAnimLabel = FixedAnchor<0, 0xFFFFFFFF, LabelWord(kFirstAnimLabel)>;
// Character 2's first class, the first byte of the table's second row.
constexpr auto CharacterTwoFirstClass = FixedAnchor<kCharacterPaletteSlots, 0xFF, kCharacterTwoFirstClass>;
constexpr auto RangeSquareFirstFrame = FixedAnchor<0, 0xFFFFFFFF, kRangeSquareFirstFrameRom>;
// The first motion row's pair count.
constexpr auto DragonMotionFirstRowCount = FixedAnchor<0, 0xFFFF, std::size(kDragonMotionRow0)>;

}  // namespace

// Builders run in this order. Rows that stop after the build function have no anchor, so their
// fingerprint is called at every aligned offset. Only the address lists set equalCopiesAsOne; for
// the others a second copy makes the table ambiguous. A row with a count of 1 treats its whole
// table as one record, since only the product of record size and count matters to the search.
const RomTableRow kRomTableRows[] = {
    {"map sprites", kMapSpriteRecordSize, kMapSpriteTableCount, 4, MapSpriteTableFingerprint,
     BuildMapSpriteTable, 0, MapSpriteZeroKind},
    {"moving-unit sprites", kMoveUnitSpriteRecordSize, kMoveUnitSpriteTableCount, 4,
     MoveUnitSpriteTableFingerprint, BuildMoveUnitSpriteTable},
    {"faces", kFaceRomRecordSize, kFaceIdCount, 4, FaceTableFingerprint, BuildFaceTable, 0,
     FaceOnePaletteIsRomAddress},
    {"event pictures", kEventBackgroundRecordSize, kEventBackgroundCount, 4, EventBackgroundTableFingerprint,
     BuildEventBackgroundTable, 0, FirstWordIsRomWord},
    {"wide event picture", kEventWideBackgroundRecordSize, 1, 4, EventWideBackgroundFingerprint,
     BuildEventWideBackground, 0, FirstWordIsRomWord},
    {"range square frames", 4, kRangeSquareFrameCount, 4, RangeSquareFrameTableFingerprint,
     BuildRangeSquareFrameTable, 0, RangeSquareFirstFrame},
    {"replace-effect frames", 4, kUnitReplaceFrameCount, 4, UnitReplaceFrameTableFingerprint,
     BuildUnitReplaceFrameTable, 0, FirstWordIsRomWord},
    {"frame-sequence effect frames", 4, kMapEfxFrameSeqMapCount, 4, MapEfxFrameSeqMapsFingerprint,
     BuildMapEfxFrameSeqMaps, 0, FirstWordIsRomWord},
    {"ten-frame effect frames", 4, kMapEfxFrames10Count, 4, MapEfxFrames10MapsFingerprint,
     BuildMapEfxFrames10Maps, 0, FirstWordIsRomWord},
    {"warp frames", 4, kWarpFrameMapCount, 4, WarpFrameMapsFingerprint, BuildWarpFrameMaps, 0,
     FirstWordIsRomWord},
    {"event effect frames", 12, kEventEfxFrameCount, 4, EventEfxFramesFingerprint, BuildEventEfxFrames, 0,
     ThirdWordIsRomWord},
    {"class name letters", kClassNameLetterRecordSize, kClassNameLetterGlyphCount, 4,
     ClassNameLetterGlyphsFingerprint, BuildClassNameLetterGlyphs, 0, WordIsRomAddress<4 * ' '>},
    {"opening backdrop row tiles", 4, kOpeningBackdropRows, 4, OpeningBackdropRowTilesFingerprint,
     BuildOpeningBackdropRowTiles, 0, WordIsRomAddress<0>},
    {"opening backdrop row maps", 4, kOpeningBackdropRows, 4, OpeningBackdropRowMapsFingerprint,
     BuildOpeningBackdropRowMaps, 0, WordIsRomAddress<0>},
    {"battle animations", kBattleAnimRomRowMinBytes, kBattleAnimEntryCount, 4, BattleAnimEntryFingerprint,
     BuildBattleAnimEntries, 0, FirstAnimLabel},
    {"battle animation palettes", kBattleAnimPaletteRomRowMinBytes, kBattleAnimPaletteCount, 4,
     BattleAnimPaletteTableFingerprint, BuildBattleAnimPaletteTable},
    {"character palettes", kCharacterPaletteRomBytes, 1, 1, CharacterPaletteTableFingerprint,
     BuildCharacterPaletteTable, 0, CharacterTwoFirstClass},
    {"battle platforms", kBattlePlatformRomRowMinBytes, kBattlePlatformCount, 4,
     BattlePlatformTableFingerprint, BuildBattlePlatformTable},
    {"Purge maps", 4, kPurgeBgMapCount, 4, RomAddressListRowFingerprint<kPurgeBgMapList>,
     RomAddressListRowBuild<kPurgeBgMapList>, 1, RomAddressListRowAnchor<kPurgeBgMapList>},
    {"Purge graphics", 4, kPurgeBgGfxCount, 4, RomAddressListRowFingerprint<kPurgeBgGfxList>,
     RomAddressListRowBuild<kPurgeBgGfxList>, 1, RomAddressListRowAnchor<kPurgeBgGfxList>},
    {"Lightning maps", 4, kLightningBgMapCount, 4, RomAddressListRowFingerprint<kLightningBgMapList>,
     RomAddressListRowBuild<kLightningBgMapList>, 1, RomAddressListRowAnchor<kLightningBgMapList>},
    {"Devine maps", 4, kDevineBgMapCount, 4, RomAddressListRowFingerprint<kDevineBgMapList>,
     RomAddressListRowBuild<kDevineBgMapList>, 1, RomAddressListRowAnchor<kDevineBgMapList>},
    {"Devine third maps", 4, kDevineBg3MapCount, 4, RomAddressListRowFingerprint<kDevineBg3MapList>,
     RomAddressListRowBuild<kDevineBg3MapList>, 1, RomAddressListRowAnchor<kDevineBg3MapList>},
    {"Devine third graphics", 4, kDevineBg3GfxCount, 4, RomAddressListRowFingerprint<kDevineBg3GfxList>,
     RomAddressListRowBuild<kDevineBg3GfxList>, 1, RomAddressListRowAnchor<kDevineBg3GfxList>},
    {"Superdruid maps", 4, kSuperdruidBgMapCount, 4, RomAddressListRowFingerprint<kSuperdruidBgMapList>,
     RomAddressListRowBuild<kSuperdruidBgMapList>, 1, RomAddressListRowAnchor<kSuperdruidBgMapList>},
    {"Superdruid graphics", 4, kSuperdruidBgGfxCount, 4, RomAddressListRowFingerprint<kSuperdruidBgGfxList>,
     RomAddressListRowBuild<kSuperdruidBgGfxList>, 1, RomAddressListRowAnchor<kSuperdruidBgGfxList>},
    {"Oura maps", 4, kOuraBgMapCount, 4, RomAddressListRowFingerprint<kOuraBgMapList>,
     RomAddressListRowBuild<kOuraBgMapList>, 1, RomAddressListRowAnchor<kOuraBgMapList>},
    {"Resire maps", 4, kResireBgMapCount, 4, RomAddressListRowFingerprint<kResireBgMapList>,
     RomAddressListRowBuild<kResireBgMapList>, 1, RomAddressListRowAnchor<kResireBgMapList>},
    {"Hazymoon maps", 4, kHazymoonBgMapCount, 4, RomAddressListRowFingerprint<kHazymoonBgMapList>,
     RomAddressListRowBuild<kHazymoonBgMapList>, 1, RomAddressListRowAnchor<kHazymoonBgMapList>},
    {"Hazymoon graphics", 4, kHazymoonBgGfxCount, 4, RomAddressListRowFingerprint<kHazymoonBgGfxList>,
     RomAddressListRowBuild<kHazymoonBgGfxList>, 1, RomAddressListRowAnchor<kHazymoonBgGfxList>},
    {"Fenrir second maps", 4, kFenrirBg2MapCount, 4, RomAddressListRowFingerprint<kFenrirBg2MapList>,
     RomAddressListRowBuild<kFenrirBg2MapList>, 1, RomAddressListRowAnchor<kFenrirBg2MapList>},
    {"Mistyrain maps", 4, kMistyrainBgMapCount, 4, RomAddressListRowFingerprint<kMistyrainBgMapList>,
     RomAddressListRowBuild<kMistyrainBgMapList>, 1, RomAddressListRowAnchor<kMistyrainBgMapList>},
    {"class change maps", 4, kClasschgBgFrameCount, 4, RomAddressListRowFingerprint<kClasschgBgMapList>,
     RomAddressListRowBuild<kClasschgBgMapList>, 1, RomAddressListRowAnchor<kClasschgBgMapList>},
    {"class change graphics", 4, kClasschgBgFrameCount, 4, RomAddressListRowFingerprint<kClasschgBgGfxList>,
     RomAddressListRowBuild<kClasschgBgGfxList>, 1, RomAddressListRowAnchor<kClasschgBgGfxList>},
    {"Stone maps", 4, kStoneBgMapCount, 4, RomAddressListRowFingerprint<kStoneBgMapList>,
     RomAddressListRowBuild<kStoneBgMapList>, 1, RomAddressListRowAnchor<kStoneBgMapList>},
    {"Stone graphics", 4, kStoneBgGfxCount, 4, RomAddressListRowFingerprint<kStoneBgGfxList>,
     RomAddressListRowBuild<kStoneBgGfxList>, 1, RomAddressListRowAnchor<kStoneBgGfxList>},
    {"Song maps", 4, kSongBgMapCount, 4, RomAddressListRowFingerprint<kSongBgMapList>,
     RomAddressListRowBuild<kSongBgMapList>, 1, RomAddressListRowAnchor<kSongBgMapList>},
    {"dragon motion rows", kDragonMotionRomBytes, 1, 2, DragonMotionTableFingerprint, BuildDragonMotionTable,
     0, DragonMotionFirstRowCount},
    {"self-thunder frames", kSelfThunderBgRomRecordBytes, kSelfThunderBgFrameCount + 1, 4,
     SelfThunderBgTableFingerprint, BuildSelfThunderBgTable, 0, WordIsRomAddress<4>},
};
const int kRomTableRowCount = static_cast<int>(sizeof kRomTableRows / sizeof kRomTableRows[0]);
// FindRomTables keeps its searches in a fixed array of this capacity, which a longer list would
// overrun.
static_assert(sizeof kRomTableRows / sizeof kRomTableRows[0] <= kRomTableRowCapacity);

namespace {

// A frame map is two size bytes followed by two bytes per tile entry.
constexpr uint32_t kFrameMapMaxBytes = 2 + 2 * kBgMapEntries;
// The smallest map is 1 x 1: two size bytes and one entry.
constexpr uint32_t kFrameMapMinBytes = 2 + 2;
constexpr uint32_t kAddressListMapMaxBytes = 2048;
constexpr uint32_t kAddressListGfxMaxBytes = 8192;

}  // namespace

// Judges a map by its header and first few stream bytes, without decompressing it. A 30 x 20 map
// stores 29 and 19, needs 2 + 2 x 600 = 1202 bytes, and so passes with a stored size of 1202 or
// 1204.
bool IsFrameMapHeader(uint32_t address) {
  // The range test comes before any read; the bytes used below all lie within these 8.
  if (address % 4 != 0 || !IsInstalledRomRange(address, 8)) return false;
  const uint8_t* at = ConsoleAddress<const uint8_t>(address);
  const uint32_t header = ReadUnaligned32(at);
  // The low byte is the compression type of the console's BIOS formats, 0x10 for LZ77 and 0x30 for
  // run-length; the upper 24 bits are the decompressed size.
  const uint32_t kind = header & 0xFF;
  const uint32_t size = header >> 8;
  if ((kind != 0x10 && kind != 0x30) || size % 2 != 0 || size < kFrameMapMinBytes || size > kFrameMapMaxBytes)
    return false;
  const uint8_t flags = at[4];
  uint32_t widthByte = 0;
  uint32_t heightByte = 0;
  if (kind == 0x10) {
    // LZ77 flag bits are taken from the top, one per block, so both of the first two must be clear
    // for at[5] and at[6] to be literal bytes.
    if (flags & 0xC0) return false;  // the first two bytes are references
    widthByte = at[5];
    heightByte = at[6];
  } else if (flags & 0x80) {
    // A compressed run repeats its byte at least three times, so it covers both size bytes: at[5]
    // = 9 means a 10 x 10 map.
    widthByte = heightByte = at[5];  // a run of one byte
  } else {
    // A plain run holds the low seven bits plus one bytes. With only one, at[6] would be the next
    // block's flag and not the height.
    if ((flags & 0x7F) + 1 < 2) return false;
    widthByte = at[5];
    heightByte = at[6];
  }
  // Width and height are stored less one, so a byte of 0 means 1.
  const uint32_t exact = 2 + 2 * (widthByte + 1) * (heightByte + 1);
  // The upper bound allows only padding to the next multiple of 4.
  return size >= exact && size <= (exact + 3) / 4 * 4;
}

bool IsFrameMapListAlone(const uint8_t* records, uint32_t address, int count) {
  for (int n = 0; n < count; ++n) {
    if (!IsFrameMapHeader(ReadUnaligned32(records + 4 * n))) return false;
  }
  // The address test keeps the read of the preceding word from going below the start of the ROM.
  if (address >= kRomBase + 4 && IsFrameMapHeader(ReadUnaligned32(records - 4))) return false;
  const uint32_t after = address + 4 * static_cast<uint32_t>(count);
  // A list that ends at the end of the ROM has no following word to check and counts as alone.
  return !IsInstalledRomRange(after, 4) || !IsFrameMapHeader(ReadUnaligned32(records + 4 * count));
}

// Runs the cheap word comparisons first and leaves the look at the data behind each address for
// candidates that passed them.
bool RomAddressListFingerprint(const RomAddressList& list, const uint8_t* words) {
  for (int i = 0; i < list.pinCount; ++i) {
    const RomAddressPin& pin = list.pins[i];
    // A pin outside the list fails the match, so no word past the table is read.
    if (pin.index >= list.count || ReadUnaligned32(words + 4 * pin.index) != pin.address) return false;
  }
  for (int i = 0; i < list.pairCount; ++i) {
    const uint16_t a = list.equalPairs[i][0];
    const uint16_t b = list.equalPairs[i][1];
    if (a >= list.count || b >= list.count ||
        ReadUnaligned32(words + 4 * a) != ReadUnaligned32(words + 4 * b))
      return false;
  }
  const uint32_t most = list.kind == kRomAddressMap ? kAddressListMapMaxBytes : kAddressListGfxMaxBytes;
  for (int i = 0; i < list.count; ++i) {
    // Unread entries escape the size check only; a pin or an equal pair that names one is still
    // enforced.
    if (i >= list.unreadFirst && i < list.unreadFirst + list.unreadCount) continue;
    const uint32_t size = RomCompressedSizeAt(ReadUnaligned32(words + 4 * i));
    // A size of 0 rejects the word as no usable compressed data.
    if (size == 0 || size > most) return false;
  }
  return true;
}

// Uses the test the fingerprint makes first, so the anchor can't turn away a table the fingerprint
// would accept. A first pin at index 3 gives byte offset 12, compared over the full 32 bits.
bool RomAddressListAnchor(const RomAddressList& list, RomTableAnchor* anchor) {
  // Returning false leaves the search without an anchor, and the fingerprint then decides at every
  // offset.
  if (list.pinCount == 0 || list.pins[0].index >= list.count) return false;
  *anchor = {4u * list.pins[0].index, 0xFFFFFFFF, list.pins[0].address};
  return true;
}

void BuildRomAddressList(const RomAddressList& list, const uint8_t* words) {
  // Clearing before the null test covers both cases: the whole list is zero without a match, and
  // the unread entries are zero with one.
  std::memset(list.destination, 0, sizeof(uint32_t) * list.count);
  if (!words) return;
  for (int i = 0; i < list.count; ++i) {
    if (i >= list.unreadFirst && i < list.unreadFirst + list.unreadCount) continue;
    list.destination[i] = ReadUnaligned32(words + 4 * i);
  }
}

namespace {

// One row's search, run a stretch of the ROM at a time.
struct RowSearch {
  // Held by pointer, so the row must outlive the search.
  const RomTableRow* row;
  RomTableResult result;
  uint64_t tableSize;
  uint64_t last;  // the last offset a table fits at
  // Starts at 0 and grows by the row's alignment, so it stays a multiple of it from one stretch to
  // the next.
  uint64_t next;  // the next offset to look at
  RomTableAnchor anchor;
  bool done;
};

// Begins with the search marked done, so a row that can't be searched ends with 0 matches like one
// that was not found.
RowSearch StartRowSearch(const RomTableRow& row) {
  RowSearch search{&row, {0, 0}, 0, 0, 0, {0, 0, 0}, true};
  // The product is taken in 64 bits. A negative size or count becomes a huge unsigned number and
  // fails the size test below.
  search.tableSize = uint64_t{static_cast<uint32_t>(row.recordSize)} * static_cast<uint32_t>(row.count);
  const uint64_t romSize = InstalledRomSize();
  // A table larger than the ROM would make the subtraction below wrap, and a step of 0 would never
  // advance. An installed size of 0 ends every search here.
  if (search.tableSize == 0 || search.tableSize > romSize || row.alignment <= 0) return search;
  // Inclusive: a 40-byte table in a ROM of 0x1000000 bytes can start no later than 0xFFFFD8.
  search.last = romSize - search.tableSize;
  // Without an anchor the mask of 0 lets every offset through.
  if (row.anchor &&
      (!row.anchor(&search.anchor) || search.anchor.byteOffset + uint64_t{4} > search.tableSize))
    search.anchor = {0, 0, 0};
  search.done = false;
  return search;
}

// Looks at the offsets below `end`; done after the second match.
void ContinueRowSearch(RowSearch& search, uint64_t end) {
  const RomTableRow& row = *search.row;
  const uint8_t* rom = ConsoleAddress(kRomBase);
  const uint8_t* anchorAt = rom + search.anchor.byteOffset;
  const uint32_t mask = search.anchor.mask;
  const uint32_t value = search.anchor.value;
  const uint64_t step = static_cast<uint32_t>(row.alignment);
  // `end` limits where a table may start, not how far it reaches, so one that straddles two
  // stretches is still seen whole. The + 1 lets the last fitting offset be tested.
  if (end > search.last + 1) end = search.last + 1;
  uint64_t offset = search.next;
  for (; offset < end; offset += step) {
    // An anchor that was kept lies wholly inside the table, so this read stays within the ROM at
    // every offset up to `last`.
    if ((ReadUnaligned32(anchorAt + offset) & mask) != value) continue;
    const uint32_t address = kRomBase + static_cast<uint32_t>(offset);
    if (!row.fingerprint(rom + offset, address)) continue;
    RomTableResult& result = search.result;
    // Compares the whole table with the first match, unread entries included. An equal copy leaves
    // the count at 1 and the search goes on, so a differing table further on still makes the row
    // ambiguous.
    if (result.matches == 1 && row.equalCopiesAsOne &&
        std::memcmp(rom + (result.address - kRomBase), rom + offset, search.tableSize) == 0) {
      continue;
    }
    // Offsets rise, so the recorded address is the lowest match; a second match raises the count
    // only.
    if (++result.matches == 1) {
      result.address = address;
    } else {
      search.done = true;
      return;
    }
  }
  // Resuming here neither skips nor repeats an offset, even when the last step went past `end`.
  search.next = offset;
  if (offset > search.last) search.done = true;
}

// The searches read the ROM a stretch at a time, every row over the stretch
// while it is in the cache, rather than each row over the whole ROM.
constexpr uint64_t kSearchStretch = 64 * 1024;

// Gives the same results as searching row by row, because each search carries its own position and
// matches.
void RunRowSearches(RowSearch* searches, int count) {
  const uint64_t romSize = InstalledRomSize();
  for (uint64_t end = kSearchStretch;; end += kSearchStretch) {
    bool any = false;
    for (int n = 0; n < count; ++n) {
      if (searches[n].done) continue;
      ContinueRowSearch(searches[n], end);
      any = true;
    }
    // The last stretch may reach past the ROM; each search clamps it to its own `last`, which is
    // always below the ROM size.
    if (!any || end >= romSize) return;
  }
}

}  // namespace

// Runs the same search for a single row and builds nothing from the result.
RomTableResult FindRomTable(const RomTableRow& row) {
  RowSearch search = StartRowSearch(row);
  RunRowSearches(&search, 1);
  return search.result;
}

namespace {

// Appends the names of the rows whose search ended with `matches` (0 or 2),
// each once, after `heading`; with the first match of an ambiguous one.
int AppendRows(char* summary, int used, int size, const RowSearch* searches, int matches,
               const char* heading) {
  bool first = true;
  // The searches are matched to row names by index, so the array must be in the order of
  // kRomTableRows. snprintf returns the length it wanted, not what fitted: with 1010 of 1024 used,
  // a 30-character entry gives 1040, the text is cut off, and this test ends the loop before the
  // remaining size could go negative.
  for (int n = 0; n < kRomTableRowCount && used >= 0 && used < size; ++n) {
    const RomTableResult& result = searches[n].result;
    if (result.matches != matches) continue;
    const char* name = kRomTableRows[n].name;
    // The heading stands in for the first separator, so nothing is added when no row qualifies.
    const char* separator = first ? heading : ", ";
    used += matches
                ? std::snprintf(summary + used, static_cast<size_t>(size - used), "%s%s (0x%08X and more)",
                                separator, name, result.address)
                : std::snprintf(summary + used, static_cast<size_t>(size - used), "%s%s", separator, name);
    first = false;
  }
  return used;
}

}  // namespace

int FindRomTables() {
  int found = 0;
  RowSearch searches[kRomTableRowCapacity];
  // Every search is prepared before any runs, since they advance together.
  for (int n = 0; n < kRomTableRowCount; ++n) searches[n] = StartRowSearch(kRomTableRows[n]);
  RunRowSearches(searches, kRomTableRowCount);
  for (int n = 0; n < kRomTableRowCount; ++n) {
    const bool single = searches[n].result.matches == 1;
    // Called for every row, found or not: both a missing and an ambiguous table arrive as null, so
    // that the builder can set its fallback.
    kRomTableRows[n].build(single ? ConsoleAddress<const uint8_t>(searches[n].result.address) : nullptr);
    found += single;
  }
  // One line: how many were found, and the name of each that was not.
  char summary[1024];
  if (found == kRomTableRowCount) {
    LogWarning("ROM tables: all %d found", found);
    return found;
  }
  int used = std::snprintf(summary, sizeof summary, "ROM tables: %d of %d found", found, kRomTableRowCount);
  used = AppendRows(summary, used, sizeof summary, searches, 0, "; not found: ");
  // 2 stands for any larger number too, as a search stops at its second match.
  AppendRows(summary, used, sizeof summary, searches, 2, "; ambiguous: ");
  LogWarning("%s", summary);
  return found;
}
