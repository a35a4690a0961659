/*
 * Encodes animation scripts, sprite lists, palettes and lookup tables as bytes for a test ROM, and
 * prints scripts and sprite lists back as text. The writers collect words and entries in memory;
 * labels become addresses only when a script is resolved for the place it will run from.
 * AnimSetWriter joins a script, two sprite areas and a palette block, packs each with LZ77 and
 * adds a table of section offsets into the unpacked script. Jumps hold absolute addresses, so a
 * packed script is resolved for its unpacked address and not for its place in the ROM. The table
 * functions write rows that point at pieces already placed.
 */
#include "tests/harness/anim_set_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "port/core/memory_map.h"
#include "tests/harness/encoders.h"
#include "tests/harness/rom_builder.h"

namespace {

void PutWordsAt(RomBuilder& rom, uint32_t address, const std::vector<uint32_t>& words) {
  for (size_t i = 0; i < words.size(); ++i) rom.Put32(address + 4 * static_cast<uint32_t>(i), words[i]);
}

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
void Append16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
  Append16(bytes, static_cast<uint16_t>(value));
  Append16(bytes, static_cast<uint16_t>(value >> 16));
}

// Bytes readable at a console address, for the disassemblers.
bool CanRead(uint32_t address, size_t size) {
  // Inside the ROM window the range must have been installed; elsewhere it is enough that size
  // bytes remain before the region ends.
  if (address >= kRomBase && address < kRomBase + kRomRegionSize) return IsInstalledRomRange(address, size);
  return ConsoleBytesToRegionEnd(ConsoleAddress<const void>(address)) >= size;
}

uint32_t Read32(uint32_t address) {
  uint32_t value;
  // Copying with memcpy also works for an address that is not a multiple of four.
  std::memcpy(&value, ConsoleAddress<const void>(address), sizeof value);
  return value;
}

uint16_t Read16(uint32_t address) {
  uint16_t value;
  std::memcpy(&value, ConsoleAddress<const void>(address), sizeof value);
  return value;
}

}  // namespace

AnimScriptWriter::Label AnimScriptWriter::NewLabel() {
  // -1 marks a label without a position, which Offset reports as a test failure.
  labelWords_.push_back(-1);
  return {static_cast<int>(labelWords_.size()) - 1};
}

AnimScriptWriter& AnimScriptWriter::Bind(Label label) {
  // The label takes the position of the next word to be added. Binding it again moves it, and
  // jumps already written follow, because they are filled in only by Resolve.
  labelWords_[static_cast<size_t>(label.index)] = static_cast<int>(words_.size());
  return *this;
}

AnimScriptWriter::Label AnimScriptWriter::Here() {
  const Label label = NewLabel();
  Bind(label);
  return label;
}

AnimScriptWriter& AnimScriptWriter::Frame(uint32_t spriteList, int duration) {
  return Raw(animword::Frame(spriteList, duration));
}

AnimScriptWriter& AnimScriptWriter::Move(int dx, int dy, int frames) {
  // Each argument keeps only its low byte, with dx lowest, then dy, then frames. A move of -2,3
  // for 4 frames adds 0x000403FE to the command, so dx and dy must lie between -128 and 127 to
  // read back unchanged.
  return Raw(animword::kMove | static_cast<uint32_t>(dx & 0xFF) | static_cast<uint32_t>(dy & 0xFF) << 8 |
             static_cast<uint32_t>(frames & 0xFF) << 16);
}

AnimScriptWriter& AnimScriptWriter::FrameWithSheet(int frames, int frameNumber, uint32_t sheet,
                                                   uint32_t spriteOffset) {
  // This command takes three words: the frame number in bits 16 to 23 with the duration in the low
  // half, then the sheet, then the sprite offset.
  Raw(animword::kFrameWithSheet | static_cast<uint32_t>(frameNumber & 0xFF) << 16 |
      (static_cast<uint32_t>(frames) & 0xFFFF));
  Raw(sheet);
  return Raw(spriteOffset);
}

AnimScriptWriter& AnimScriptWriter::JumpTo(Label target) {
  // Records where the jump word sits rather than its target address, since the label may be bound
  // later and the script's own address is not known yet. This is what makes forward jumps
  // possible.
  labelUses_.emplace_back(static_cast<int>(words_.size()), target.index);
  return Raw(animword::kJump);
}

AnimScriptWriter& AnimScriptWriter::Raw(uint32_t word) {
  words_.push_back(word);
  return *this;
}

uint32_t AnimScriptWriter::Offset(Label label) const {
  const int word = labelWords_[static_cast<size_t>(label.index)];
  // The failure is recorded without stopping the test; the label then counts as offset 0, the
  // start of the script.
  if (word < 0) ADD_FAILURE() << "animation script label " << label.index << " is not bound";
  return 4 * static_cast<uint32_t>(word < 0 ? 0 : word);
}

std::vector<uint32_t> AnimScriptWriter::Resolve(uint32_t address) const {
  std::vector<uint32_t> words = words_;
  for (const auto& [at, label] : labelUses_) {
    // Only the low 28 bits of the target are merged in, which leaves the top four bits to the
    // command. For a script at 0x08001000, a label at word 3 contributes 0x0800100C. The change is
    // made to a copy, so the same script can be resolved again for another address.
    words[static_cast<size_t>(at)] |= (address + Offset({label})) & 0x0FFFFFFF;
  }
  return words;
}

uint32_t AnimScriptWriter::Place(RomBuilder& rom) const {
  // Space has to be reserved before the words are resolved, because the jumps depend on the final
  // address.
  const uint32_t address = rom.Allocate(Bytes());
  PlaceAt(rom, address);
  return address;
}

void AnimScriptWriter::PlaceAt(RomBuilder& rom, uint32_t address) const {
  PutWordsAt(rom, address, Resolve(address));
}

void AnimScriptWriter::WriteTo(uint32_t address) const {
  const std::vector<uint32_t> words = Resolve(address);
  std::memcpy(ConsoleAddress<void>(address), words.data(), 4 * words.size());
}

AnimSpriteListWriter& AnimSpriteListWriter::Affine(int16_t pa, int16_t pb, int16_t pc, int16_t pd) {
  matrices_.push_back({pa, pb, pc, pd});
  return *this;
}

AnimSpriteListWriter& AnimSpriteListWriter::Sprite(uint32_t packed, uint16_t attr2, int16_t dx, int16_t dy) {
  entries_.push_back({packed, attr2, dx, dy});
  return *this;
}

AnimSpriteListWriter& AnimSpriteListWriter::Square(int size, uint16_t attr2, int16_t dx, int16_t dy) {
  // The size goes in the top two bits, so size 2 gives 0x80000000. The other bits stay zero,
  // including the shape bits, and a zero shape means square.
  return Sprite(static_cast<uint32_t>(size & 3) << 30, attr2, dx, dy);
}

AnimSpriteListWriter& AnimSpriteListWriter::AffineSquare(int size, int matrix, bool doubleSize,
                                                         uint16_t attr2, int16_t dx, int16_t dy) {
  // Bit 8 selects affine drawing, bit 9 double size, bits 25 to 29 the matrix and bits 30 and 31
  // the size. Size 2 with matrix 1 and double size gives 0x82000300.
  const uint32_t packed = 0x100u | (doubleSize ? 0x200u : 0u) | static_cast<uint32_t>(matrix & 31) << 25 |
                          static_cast<uint32_t>(size & 3) << 30;
  return Sprite(packed, attr2, dx, dy);
}

// Matrices come first, then the sprites, then the end marker, whatever the order in which they
// were added. Each of the three kinds of record is 12 bytes long, so an empty list is just the
// 12-byte marker. With two matrices the leading word is 0xFFFF0002.
std::vector<uint8_t> AnimSpriteListWriter::Bytes() const {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < matrices_.size(); ++i) {
    // The first group's leading word introduces the block; the others' are
    // not read.
    Append32(bytes, i == 0 ? 0xFFFF0000u | static_cast<uint32_t>(matrices_.size()) : 0);
    const Matrix& m = matrices_[i];
    for (const int16_t p : {m.pa, m.pb, m.pc, m.pd}) Append16(bytes, static_cast<uint16_t>(p));
  }
  for (const Entry& e : entries_) {
    Append32(bytes, e.packed);
    Append16(bytes, e.attr2);
    Append16(bytes, static_cast<uint16_t>(e.dx));
    Append16(bytes, static_cast<uint16_t>(e.dy));
    // Pads the entry from 10 bytes to the 12-byte stride.
    Append16(bytes, 0);
  }
  Append32(bytes, 1);  // the end marker's first word
  for (int i = 0; i < 8; ++i) bytes.push_back(0);
  return bytes;
}

uint32_t AnimSpriteListWriter::Place(RomBuilder& rom) const { return rom.Add(Bytes()); }

void AnimSpriteListWriter::PlaceAt(RomBuilder& rom, uint32_t address) const {
  rom.PutBytes(address, Bytes());
}

void AnimSpriteListWriter::WriteTo(uint32_t address) const {
  const std::vector<uint8_t> bytes = Bytes();
  std::memcpy(ConsoleAddress<void>(address), bytes.data(), bytes.size());
}

// Walks straight through memory, printing jumps and calls without following them. It stops after
// an end or delete command, at unreadable memory, or once maxWords commands are printed; a
// three-word command counts as one.
std::string DisassembleAnimScript(uint32_t address, int maxWords) {
  std::string out;
  for (int n = 0; n < maxWords; ++n) {
    if (!CanRead(address, 4)) {
      char line[64];
      std::snprintf(line, sizeof line, "%08X: (outside readable memory)\n", address);
      return out + line;
    }
    const uint32_t word = Read32(address);
    const uint32_t kind = word >> 24;
    char line[160];
    int words = 1;
    bool stop = false;
    if ((word & 0x80000000u) == 0) {
      // The duration is split around the list address: its low two bits sit in bits 0 and 1, its
      // upper three in bits 28 to 30. The word 0x18001002 therefore reads as list 08001000 for 6,
      // from 2 plus 4. The address must be a multiple of four, and the duration can reach 31.
      std::snprintf(line, sizeof line, "frame %08X for %u", word & 0x0FFFFFFCu,
                    (word & 3u) | ((word >> 26) & 0x1Cu));
    } else if (kind == 0x80 || kind == 0x81) {
      std::snprintf(line, sizeof line, "%s", kind == 0x80 ? "end" : "delete");
      stop = true;
    } else if (kind == 0x82) {
      std::snprintf(line, sizeof line, "loop");
    } else if (kind == 0x83) {
      std::snprintf(line, sizeof line, "move %d,%d for %u", static_cast<int8_t>(word),
                    static_cast<int8_t>(word >> 8), (word >> 16) & 0xFF);
    } else if (kind == 0x84) {
      std::snprintf(line, sizeof line, "wait %u", word & 0xFFFF);
    } else if (kind == 0x85) {
      std::snprintf(line, sizeof line, "command %u", word & 0xFF);
    } else if (kind == 0x86 && CanRead(address, 12)) {
      std::snprintf(line, sizeof line, "frame %u with sheet %08X sprites +%X for %u", (word >> 16) & 0xFF,
                    Read32(address + 4), Read32(address + 8), word & 0xFFFF);
      // Skips the sheet and offset words so they are not read as commands. If the 12 bytes are not
      // all readable, this branch is not taken and the word is printed as having no effect.
      words = 3;
    } else if (kind >= 0xC0 && kind <= 0xCF) {
      std::snprintf(line, sizeof line, "call %08X", word & 0x0FFFFFFF);
    } else if (kind >= 0xD0 && kind <= 0xDF) {
      std::snprintf(line, sizeof line, "jump %08X", word & 0x0FFFFFFF);
    } else {
      std::snprintf(line, sizeof line, "(no effect) %08X", word);
    }
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%08X: ", address);
    out += prefix;
    out += line;
    out += '\n';
    if (stop) break;
    address += 4 * static_cast<uint32_t>(words);
  }
  return out;
}

std::string DisassembleAnimSprites(uint32_t address, int maxEntries) {
  std::string out;
  char line[160];
  if (!CanRead(address, 4)) {
    std::snprintf(line, sizeof line, "%08X: (outside readable memory)\n", address);
    return line;
  }
  const uint32_t first = Read32(address);
  // A matrix block needs all ones in the upper half and a nonzero count in the lower; any other
  // first word is already a sprite entry or the end marker.
  if ((first & 0xFFFF0000u) == 0xFFFF0000u && (first & 0xFFFF) != 0) {
    const uint32_t groups = first & 0xFFFF;
    for (uint32_t g = 0; g < groups && static_cast<int>(g) < maxEntries && CanRead(address, 12); ++g) {
      // The group's first four bytes are passed over, and its four values start at offset 4. After
      // two groups the address has moved 24 bytes, to the first sprite entry.
      std::snprintf(line, sizeof line, "%08X: matrix %u: %d %d %d %d\n", address, g,
                    static_cast<int16_t>(Read16(address + 4)), static_cast<int16_t>(Read16(address + 6)),
                    static_cast<int16_t>(Read16(address + 8)), static_cast<int16_t>(Read16(address + 10)));
      out += line;
      address += 12;
    }
  }
  for (int n = 0; n < maxEntries; ++n, address += 12) {
    // Four bytes are enough to recognise the end marker, so the full 12 are required only after
    // that test.
    if (!CanRead(address, 4)) {
      std::snprintf(line, sizeof line, "%08X: (outside readable memory)\n", address);
      return out + line;
    }
    const uint32_t packed = Read32(address);
    if (packed == 1) {
      std::snprintf(line, sizeof line, "%08X: end\n", address);
      return out + line;
    }
    if (!CanRead(address, 12)) {
      std::snprintf(line, sizeof line, "%08X: (entry cut short)\n", address);
      return out + line;
    }
    std::snprintf(line, sizeof line, "%08X: sprite attrs %04X %04X %04X at %d,%d%s\n", address,
                  packed & 0xFFFF, packed >> 16, Read16(address + 4),
                  static_cast<int16_t>(Read16(address + 6)), static_cast<int16_t>(Read16(address + 8)),
                  (packed & 0x100) ? " affine" : "");
    out += line;
  }
  return out;
}

// --- Whole animations and the ROM's tables ----------------------------------------

namespace {

// The supported edition's first catalogue row.
constexpr char kFirstRowLabel[] = "lorm_sp1";
// The pieces lie close together: the lowest two addresses are 0x5C apart, so the lowest piece may
// take at most 92 bytes once packed.
constexpr AnimSetAddresses kFirstRowAddresses = {0x08C0B030, 0x08C0AC08, 0x08C0A3A4, 0x08C09B6C, 0x08C09B10};

std::vector<uint8_t> ColorBytes(std::span<const uint16_t> colors) {
  std::vector<uint8_t> bytes;
  for (uint16_t color : colors) Append16(bytes, color);
  return bytes;
}

void PutLabelField(RomBuilder& rom, uint32_t address, const std::string& label, int labelBytes) {
  std::vector<uint8_t> field(static_cast<size_t>(labelBytes), 0);
  // A short label is padded with zeros and a long one is cut. A label that exactly fills the field
  // has no terminating zero.
  std::memcpy(field.data(), label.data(), std::min(label.size(), field.size()));
  rom.PutBytes(address, field);
}

}  // namespace

std::array<uint16_t, animset::kPaletteColors> AnimPaletteBanks(uint16_t seed) {
  // Consecutive values make a colour copied to the wrong place show up by its value.
  std::array<uint16_t, animset::kPaletteColors> colors{};
  for (int i = 0; i < animset::kPaletteColors; ++i)
    colors[static_cast<size_t>(i)] = static_cast<uint16_t>(seed + i);
  return colors;
}

std::vector<uint8_t> AnimSheetBytes(uint8_t seed, uint32_t bytes) {
  std::vector<uint8_t> sheet(bytes);
  // The values wrap at 256: seed 250 gives 250 to 255, then 0, 1 and so on.
  for (uint32_t i = 0; i < bytes; ++i) sheet[i] = static_cast<uint8_t>(seed + i);
  return sheet;
}

uint32_t PlaceLz77(RomBuilder& rom, std::span<const uint8_t> bytes) { return rom.Add(EncodeLz77(bytes)); }

uint32_t PlaceAnimPalettes(RomBuilder& rom, std::span<const uint16_t> colors) {
  return PlaceLz77(rom, ColorBytes(colors));
}

uint32_t PlaceAnimSheet(RomBuilder& rom, uint8_t seed) { return PlaceLz77(rom, AnimSheetBytes(seed)); }

AnimSetWriter& AnimSetWriter::Section(int section, AnimScriptWriter::Label label) {
  sectionLabels_[static_cast<size_t>(section)] = label;
  // -1 tells PlaceAt to look up the label instead of a fixed offset. SectionOffset overwrites it,
  // so the later of the two calls for a section decides.
  sectionOffsets_[static_cast<size_t>(section)] = -1;
  sectionSet_[static_cast<size_t>(section)] = true;
  return *this;
}

AnimSetWriter& AnimSetWriter::SectionOffset(int section, uint32_t offset) {
  sectionOffsets_[static_cast<size_t>(section)] = offset;
  sectionSet_[static_cast<size_t>(section)] = true;
  return *this;
}

AnimSetWriter& AnimSetWriter::SpriteList(int side, uint32_t offset, const AnimSpriteListWriter& list) {
  std::vector<uint8_t>& area = sprites_[static_cast<size_t>(side)];
  const std::vector<uint8_t> bytes = list.Bytes();
  // The area grows to hold the list but does not shrink, and gaps are filled with zeros. An empty
  // list at offset 0x20 needs 0x2C bytes. Lists that overlap overwrite each other in call order.
  if (area.size() < offset + bytes.size()) area.resize(offset + bytes.size());
  std::memcpy(area.data() + offset, bytes.data(), bytes.size());
  return *this;
}

AnimSetWriter& AnimSetWriter::Palettes(const std::array<uint16_t, animset::kPaletteColors>& colors) {
  palettes_ = colors;
  return *this;
}

std::vector<uint8_t> AnimSetWriter::ScriptBytes(uint32_t unpackedAt) const {
  std::vector<uint8_t> bytes;
  for (uint32_t word : script_.Resolve(unpackedAt)) Append32(bytes, word);
  return bytes;
}

AnimSetAddresses AnimSetWriter::Place(RomBuilder& rom, uint32_t unpackedAt) const {
  AnimSetAddresses at{};
  at.sections = rom.Allocate(4 * animset::kSections);
  at.script = PlaceLz77(rom, ScriptBytes(unpackedAt));
  // An empty area still unpacks to something: the end marker of one list.
  const std::vector<uint8_t> none = AnimSpriteListWriter().Bytes();
  at.rightSprites = PlaceLz77(rom, sprites_[1].empty() ? none : sprites_[1]);
  at.leftSprites = PlaceLz77(rom, sprites_[0].empty() ? none : sprites_[0]);
  at.palettes = PlaceAnimPalettes(rom, palettes_);
  // The section table has only been reserved so far, and this call fills it. It also writes the
  // four packed pieces again from the same data and checks that none runs into what follows.
  PlaceAt(rom, at, unpackedAt);
  return at;
}

void AnimSetWriter::PlaceAt(RomBuilder& rom, const AnimSetAddresses& at, uint32_t unpackedAt) const {
  for (int n = 0; n < animset::kSections; ++n) {
    const size_t i = static_cast<size_t>(n);
    // A section that was not set keeps offset 0, the start of the script.
    uint32_t offset = 0;
    if (sectionSet_[i]) {
      offset = sectionOffsets_[i] >= 0 ? static_cast<uint32_t>(sectionOffsets_[i])
                                       : script_.Offset(sectionLabels_[i]);
    }
    rom.Put32(at.sections + 4 * static_cast<uint32_t>(n), offset);
  }
  const std::vector<uint8_t> none = AnimSpriteListWriter().Bytes();
  struct Piece {
    uint32_t address;
    std::vector<uint8_t> packed;
  };
  const Piece pieces[] = {
      {at.script, EncodeLz77(ScriptBytes(unpackedAt))},
      {at.rightSprites, EncodeLz77(sprites_[1].empty() ? none : sprites_[1])},
      {at.leftSprites, EncodeLz77(sprites_[0].empty() ? none : sprites_[0])},
      {at.palettes, EncodeLz77(ColorBytes(palettes_))},
  };
  const uint32_t starts[] = {at.sections, at.script, at.rightSprites, at.leftSprites, at.palettes};
  for (const Piece& piece : pieces) {
    // The nearest start above the piece is its limit, whatever order the addresses come in. The
    // highest piece finds none and is compared with UINT32_MAX.
    uint32_t next = UINT32_MAX;
    for (uint32_t start : starts) {
      if (start > piece.address && start < next) next = start;
    }
    EXPECT_LE(piece.address + piece.packed.size(), next)
        << "a piece runs into the next at 0x" << std::hex << next;
    // The piece is written even when the check above fails, since EXPECT_LE only records the
    // failure.
    rom.PutBytes(piece.address, piece.packed);
  }
}

// The five address words follow the label field directly, while rowBytes sets the distance between
// rows and must be at least labelBytes + 20. With 12-byte labels and 32-byte rows, row 2 starts at
// address + 64 and its words at address + 76. Bytes left over at the end of a row are not written.
void PutAnimCatalogue(RomBuilder& rom, uint32_t address, const std::vector<AnimCatalogueRow>& rows,
                      int labelBytes, int rowBytes) {
  for (size_t n = 0; n < rows.size(); ++n) {
    const uint32_t row = address + static_cast<uint32_t>(n * static_cast<size_t>(rowBytes));
    PutLabelField(rom, row, rows[n].label, labelBytes);
    const AnimSetAddresses& at = rows[n].at;
    const uint32_t words[] = {at.sections, at.script, at.rightSprites, at.leftSprites, at.palettes};
    for (int w = 0; w < 5; ++w) rom.Put32(row + static_cast<uint32_t>(labelBytes + 4 * w), words[w]);
  }
}

AnimCatalogueRow PlaceFirstCatalogueRow(RomBuilder& rom) {
  AnimSetWriter set;
  set.Script().FrameWithSheet(1, 0, 0, 0).End();
  set.SpriteList(0, 0, AnimSpriteListWriter()).SpriteList(1, 0, AnimSpriteListWriter());
  std::array<uint16_t, animset::kPaletteColors> plain{};
  plain.fill(0x1234);  // one colour packs small enough for the room the row's addresses leave
  set.Palettes(plain);
  // The script has no jumps, so its words are the same for any unpacked address and 0 will do. No
  // section was set, so the whole section table is zero.
  set.PlaceAt(rom, kFirstRowAddresses, 0);
  return {kFirstRowLabel, kFirstRowAddresses};
}

std::vector<AnimCatalogueRow> StandardAnimCatalogue(RomBuilder& rom, const AnimSetAddresses& filler) {
  std::vector<AnimCatalogueRow> rows;
  rows.push_back(PlaceFirstCatalogueRow(rom));
  for (int id = 1; id < animset::kCatalogueRows; ++id) {
    // These rows all share the filler's data and differ only by label. Odd and even ids take
    // different stems and the last digit is the id's, so labels repeat: id 1 gives tstm_sw1, id 2
    // gives tstf_ax2 and id 11 gives tstm_sw1 again.
    rows.push_back({std::string(id % 2 ? "tstm_sw" : "tstf_ax") + static_cast<char>('0' + id % 10), filler});
  }
  return rows;
}

void PutAnimPaletteTable(RomBuilder& rom, uint32_t address, const std::vector<AnimPaletteRow>& rows,
                         int labelBytes) {
  // Rows follow each other without gaps, so the stride comes from the label width alone, unlike
  // the catalogue's.
  const uint32_t rowBytes = static_cast<uint32_t>(labelBytes) + 4;
  for (size_t n = 0; n < rows.size(); ++n) {
    const uint32_t row = address + static_cast<uint32_t>(n) * rowBytes;
    PutLabelField(rom, row, rows[n].label, labelBytes);
    rom.Put32(row + static_cast<uint32_t>(labelBytes), rows[n].palettes);
  }
}

std::vector<AnimPaletteRow> StandardAnimPaletteTable(uint32_t palettes) {
  std::vector<AnimPaletteRow> rows;
  for (int n = 0; n < animset::kPaletteSets; ++n)
    rows.push_back({"Person" + std::to_string(n + 1), palettes});
  return rows;
}

// Characters count from 1 and slots from 0: character 1 uses row 0, and character 0 would fall
// outside the arrays. Both numbers are cut to a byte.
void CharacterPaletteRows::Set(int character, int slot, int classNumber, int paletteNumber) {
  classes[static_cast<size_t>(character - 1)][static_cast<size_t>(slot)] = static_cast<uint8_t>(classNumber);
  indexes[static_cast<size_t>(character - 1)][static_cast<size_t>(slot)] =
      static_cast<uint8_t>(paletteNumber);
}

CharacterPaletteRows StandardCharacterPaletteRows() {
  CharacterPaletteRows rows;
  rows.Set(2, 0, 7, 60);
  rows.Set(3, 0, 9, 3);
  rows.Set(3, 1, 11, 37);
  rows.Set(3, 2, 53, 42);
  for (int character = kFirstFillerCharacter; character <= animset::kCharacterRows; ++character) {
    // Classes stay within 100 to 149, which fits a byte, and palette numbers run from 1 to
    // kPaletteSets, so a filler never gets 0. Character 57, for example, would get class 107.
    rows.Set(character, 0, 100 + character % 50, 1 + character % animset::kPaletteSets);
  }
  return rows;
}

void PutCharacterPaletteTable(RomBuilder& rom, uint32_t address, const CharacterPaletteRows& rows) {
  // Two tables of equal size lie back to back, all class rows before all palette numbers, so one
  // row offset serves both.
  const uint32_t indexesAt = address + animset::kCharacterRows * animset::kCharacterSlots;
  for (size_t row = 0; row < rows.classes.size(); ++row) {
    const uint32_t offset = static_cast<uint32_t>(row * animset::kCharacterSlots);
    rom.PutBytes(address + offset, rows.classes[row]);
    rom.PutBytes(indexesAt + offset, rows.indexes[row]);
  }
}

uint32_t PlaceAnimList(RomBuilder& rom, const std::vector<std::pair<int, int>>& entries) {
  std::vector<uint8_t> bytes;
  for (const auto& [key, idPlusOne] : entries) {
    Append16(bytes, static_cast<uint16_t>(key));
    Append16(bytes, static_cast<uint16_t>(idPlusOne));
  }
  // A zero word closes the list, so an entry of 0,0 would look just like the end. Callers pass
  // each id already raised by one.
  Append32(bytes, 0);
  return rom.Add(bytes);
}
