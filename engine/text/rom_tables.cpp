/*
 * Turns ROM tables whose entries are 32-bit console addresses into tables of native pointers. Font
 * glyph tables go through a small cache keyed by their ROM address: the records are checked
 * against the installed ROM, copied into a slot and reached from then on through that slot's
 * pointer array. The name-entry keys form one fixed table, converted in full on the first request.
 * Results live in static storage, so callers free nothing.
 */
#include "engine/text/rom_tables.h"

#include <cstring>

#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint32_t kNameEntryKeyTable = 0x080D941C;
constexpr uint32_t kNameEntryKeyBytes = 64;
constexpr uint32_t kRomGlyphBytes = 72;
constexpr uint32_t kRomGlyphRows = 8;

struct GlyphTableSlot {
  uint32_t source;  // ROM address of the pointer table; 0 = free
  const FontGlyph* pointers[kGlyphTableEntries];
  FontGlyph glyphs[kGlyphTableEntries];
};

GlyphTableSlot gGlyphTableSlots[kGlyphTableSlots];
NameEntryKey gNameEntryKeys[kNameEntryKeyCount];
bool gNameEntryKeysBuilt;

// Slots fill from the front, so meeting a free one proves that the table sits in no later slot.
// With `fresh` set the caller must convert the table; otherwise the slot is ready for use.
GlyphTableSlot& SlotFor(uint32_t romTable, bool& fresh) {
  fresh = true;
  for (GlyphTableSlot& slot : gGlyphTableSlots) {
    if (slot.source == romTable) {
      fresh = false;
      return slot;
    }
    if (slot.source == 0) return slot;
  }
  // Kept: an eighth table takes slot 0 over, whoever still points into it.
  return gGlyphTableSlots[0];
}

}  // namespace

GlyphTable ConvertFontGlyphTable(uint32_t romTable, int count) {
  bool fresh;
  GlyphTableSlot& slot = SlotFor(romTable, fresh);
  if (!fresh) return slot.pointers;
  slot.source = romTable;
  // The table and every glyph it points at are followed only inside the
  // installed ROM: a damaged or foreign ROM leaves those glyphs out.
  const bool tableInRom = IsInstalledRomRange(romTable, 4u * static_cast<uint32_t>(count));
  if (!tableInRom && count > 0) {
    LogWarning("glyph table at 0x%08X lies outside the ROM; its glyphs are left out",
               static_cast<unsigned>(romTable));
  }
  // Runs over the whole slot, not just `count` entries: a slot taken over from another table would
  // otherwise keep pointers to that table's glyphs.
  for (int i = 0; i < kGlyphTableEntries; ++i) {
    const uint32_t record = tableInRom && i < count ? ConsoleWord(romTable + 4u * i) : 0;
    slot.pointers[i] = nullptr;
    if (record == 0) continue;
    if (!IsInstalledRomRange(record, kRomGlyphBytes)) {
      LogWarning("glyph %d of the table at 0x%08X: its record at 0x%08X lies outside the ROM; left out", i,
                 static_cast<unsigned>(romTable), static_cast<unsigned>(record));
      continue;
    }
    FontGlyph& glyph = slot.glyphs[i];
    glyph.next = nullptr;
    glyph.byte = *ConsoleAddress<const uint8_t>(record + 4);
    glyph.width = *ConsoleAddress<const uint8_t>(record + 5);
    std::memcpy(glyph.rows, ConsoleAddress<const void>(record + kRomGlyphRows), sizeof glyph.rows);
    slot.pointers[i] = &glyph;
  }
  static_assert(kRomGlyphRows + sizeof(FontGlyph::rows) == kRomGlyphBytes);
  return slot.pointers;
}

const NameEntryKey* GetWidenedRecordTable() {
  if (gNameEntryKeysBuilt) return gNameEntryKeys;
  for (int k = 0; k < kNameEntryKeyCount; ++k) {
    const uint32_t record = kNameEntryKeyTable + kNameEntryKeyBytes * k;
    const uint8_t* rom = ConsoleAddress<const uint8_t>(record);
    NameEntryKey& key = gNameEntryKeys[k];
    // The twelve labels take 4 bytes each in ROM, which puts x at byte 48, but 8 bytes each here,
    // so the fields have to be copied one by one.
    CopyWordArray(key.labels, rom, kNameEntryKeyLabels);
    std::memcpy(&key.x, rom + 48, 2);
    std::memcpy(&key.y, rom + 50, 2);
    key.highlightSize = rom[52];
    std::memcpy(key.neighbours, rom + 54, sizeof key.neighbours);
    key.type = rom[62];
  }
  gNameEntryKeysBuilt = true;
  return gNameEntryKeys;
}

// Widens 32-bit values with zeros: 12 values read 48 bytes and write 96. The destination needs 8 *
// count bytes.
void* CopyWordArray(void* destination, const void* source, int count) {
  auto* to = static_cast<uint8_t*>(destination);
  const auto* from = static_cast<const uint8_t*>(source);
  for (int i = 0; i < count; ++i) {
    uint32_t word;
    std::memcpy(&word, from + 4 * i, 4);
    const uint64_t wide = word;
    std::memcpy(to + 8 * i, &wide, 8);
  }
  return destination;
}
