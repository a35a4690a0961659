// Writes synthetic battle animation sets for tests: animation scripts word
// by word (every word of the format, with labels for loops and jumps) and
// sprite lists with affine blocks and 12-byte sprite entries, placed in the
// ROM through a RomBuilder or written into work RAM; and disassemblers that
// list placed scripts and sprite lists for failure messages. No data of any
// real cartridge is ever used.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class RomBuilder;

// Script words as the format writes them, kept apart from the game's own
// constants so that tests check one against the other.
namespace animword {
constexpr uint32_t kEnd = 0x80000000;
constexpr uint32_t kDelete = 0x81000000;
constexpr uint32_t kLoop = 0x82000000;
constexpr uint32_t kMove = 0x83000000;
constexpr uint32_t kWait = 0x84000000;
constexpr uint32_t kCommand = 0x85000000;
constexpr uint32_t kFrameWithSheet = 0x86000000;
constexpr uint32_t kCall = 0xC0000000;
constexpr uint32_t kJump = 0xD0000000;
// A frame word: the list's console address with the duration's bits 0-1 in
// bits 0-1 and its bits 2-4 in bits 28-30.
constexpr uint32_t Frame(uint32_t spriteList, int duration) {
  return (spriteList & 0x0FFFFFFCu) | (static_cast<uint32_t>(duration) & 3u) |
         ((static_cast<uint32_t>(duration) & 0x1Cu) << 26);
}
}  // namespace animword

class AnimScriptWriter {
 public:
  struct Label {
    int index;
  };

  Label NewLabel();
  AnimScriptWriter& Bind(Label label);
  Label Here();  // a new label bound at the current position

  AnimScriptWriter& Frame(uint32_t spriteList, int duration);
  AnimScriptWriter& End() { return Raw(animword::kEnd); }
  AnimScriptWriter& Delete() { return Raw(animword::kDelete); }
  AnimScriptWriter& Loop() { return Raw(animword::kLoop); }
  AnimScriptWriter& Move(int dx, int dy, int frames);
  AnimScriptWriter& Wait(int frames) {
    return Raw(animword::kWait | (static_cast<uint32_t>(frames) & 0xFFFF));
  }
  AnimScriptWriter& Command(int command) {
    return Raw(animword::kCommand | (static_cast<uint32_t>(command) & 0xFF));
  }
  // Three words: frames, frame number, the sheet's address and the sprite
  // list's offset from the instance's sprite base.
  AnimScriptWriter& FrameWithSheet(int frames, int frameNumber, uint32_t sheet, uint32_t spriteOffset);
  AnimScriptWriter& Call(uint32_t address) { return Raw(animword::kCall | (address & 0x0FFFFFFF)); }
  AnimScriptWriter& Jump(uint32_t address) { return Raw(animword::kJump | (address & 0x0FFFFFFF)); }
  AnimScriptWriter& JumpTo(Label target);  // resolved where the script is placed
  AnimScriptWriter& Raw(uint32_t word);

  size_t Words() const { return words_.size(); }
  size_t Bytes() const { return 4 * words_.size(); }
  // The words as they are when placed at `address`.
  std::vector<uint32_t> Resolve(uint32_t address) const;
  // The byte offset of a bound label.
  uint32_t Offset(Label label) const;

  uint32_t Place(RomBuilder& rom) const;  // free ROM space; returns its address
  void PlaceAt(RomBuilder& rom, uint32_t address) const;
  void WriteTo(uint32_t address) const;  // console memory (work RAM)

 private:
  std::vector<uint32_t> words_;
  std::vector<int> labelWords_;                 // word index of each label, -1 while unbound
  std::vector<std::pair<int, int>> labelUses_;  // (word index, label)
};

// A sprite list: an optional affine block, the sprites, the end marker.
class AnimSpriteListWriter {
 public:
  // One affine group (matrix) of the block.
  AnimSpriteListWriter& Affine(int16_t pa, int16_t pb, int16_t pc, int16_t pd);
  // A sprite from its packed attributes 0 (low half) and 1 (high half).
  AnimSpriteListWriter& Sprite(uint32_t packed, uint16_t attr2, int16_t dx, int16_t dy);
  // A plain sprite of a shape and size (0-3 each).
  AnimSpriteListWriter& Square(int size, uint16_t attr2, int16_t dx, int16_t dy);
  // An affine sprite using matrix `matrix` of its own list; double size on
  // request.
  AnimSpriteListWriter& AffineSquare(int size, int matrix, bool doubleSize, uint16_t attr2, int16_t dx,
                                     int16_t dy);

  std::vector<uint8_t> Bytes() const;
  uint32_t Place(RomBuilder& rom) const;
  void PlaceAt(RomBuilder& rom, uint32_t address) const;
  void WriteTo(uint32_t address) const;

 private:
  struct Matrix {
    int16_t pa, pb, pc, pd;
  };
  struct Entry {
    uint32_t packed;
    uint16_t attr2;
    int16_t dx, dy;
  };
  std::vector<Matrix> matrices_;
  std::vector<Entry> entries_;
};

// One line per word of the script at `address` (a frame with sheet takes
// three), at most `maxWords`; stops after an end or delete word.
std::string DisassembleAnimScript(uint32_t address, int maxWords = 64);
// One line per affine group and sprite of the list at `address`.
std::string DisassembleAnimSprites(uint32_t address, int maxEntries = 64);

// --- Whole animations, their sheets, palettes and the ROM's tables of them ----

// The catalogue's numbers as the format has them, apart from the game's.
namespace animset {
constexpr int kSections = 12;
constexpr int kPaletteBanks = 5;
constexpr int kPaletteColors = kPaletteBanks * 16;
constexpr int kCatalogueRows = 201;
constexpr int kPaletteSets = 109;
constexpr int kCharacterRows = 256;
constexpr int kCharacterSlots = 7;
constexpr uint32_t kSheetBytes = 0x2000;
}  // namespace animset

// Where one placed animation's pieces are, in the catalogue's row order.
struct AnimSetAddresses {
  uint32_t sections;  // 12 byte offsets into the unpacked script
  uint32_t script;    // LZ77 each from here on
  uint32_t rightSprites;
  uint32_t leftSprites;
  uint32_t palettes;  // five 16-colour banks
};

// Five palette banks whose colour i of bank b is seed + 16 b + i, so that a
// test sees which bank of which set landed where.
std::array<uint16_t, animset::kPaletteColors> AnimPaletteBanks(uint16_t seed);
// An 8 KB sheet, byte i = seed + i.
std::vector<uint8_t> AnimSheetBytes(uint8_t seed, uint32_t bytes = animset::kSheetBytes);
// LZ77-compressed into free ROM space; the address.
uint32_t PlaceLz77(RomBuilder& rom, std::span<const uint8_t> bytes);
uint32_t PlaceAnimPalettes(RomBuilder& rom, std::span<const uint16_t> colors);
uint32_t PlaceAnimSheet(RomBuilder& rom, uint8_t seed);

// One battle animation: its script as the game unpacks it, the sections'
// starts in it, each side's sprite-list area and the palettes.
class AnimSetWriter {
 public:
  AnimScriptWriter& Script() { return script_; }
  AnimSetWriter& Section(int section, AnimScriptWriter::Label label);
  AnimSetWriter& SectionOffset(int section, uint32_t offset);  // any offset, even past the script
  // A sprite list at `offset` of side `side`'s unpacked area (0 left, 1 right).
  AnimSetWriter& SpriteList(int side, uint32_t offset, const AnimSpriteListWriter& list);
  AnimSetWriter& Palettes(const std::array<uint16_t, animset::kPaletteColors>& colors);

  // Places the pieces in free ROM space; labels resolve against the work
  // RAM address the script is unpacked to.
  AnimSetAddresses Place(RomBuilder& rom, uint32_t unpackedAt) const;
  // The same at given addresses; fails the test when a piece does not fit
  // before the next.
  void PlaceAt(RomBuilder& rom, const AnimSetAddresses& at, uint32_t unpackedAt) const;

  std::vector<uint8_t> ScriptBytes(uint32_t unpackedAt) const;
  const std::vector<uint8_t>& SpriteArea(int side) const { return sprites_[side]; }

 private:
  AnimScriptWriter script_;
  std::array<AnimScriptWriter::Label, animset::kSections> sectionLabels_{};
  std::array<int64_t, animset::kSections> sectionOffsets_{};  // -1: from the label
  std::array<bool, animset::kSections> sectionSet_{};
  std::array<std::vector<uint8_t>, 2> sprites_;
  std::array<uint16_t, animset::kPaletteColors> palettes_{};
};

// The catalogue's rows as the ROM holds them: a label field of `labelBytes`
// and five 32-bit addresses, `rowBytes` apart.
struct AnimCatalogueRow {
  std::string label;
  AnimSetAddresses at;
};
void PutAnimCatalogue(RomBuilder& rom, uint32_t address, const std::vector<AnimCatalogueRow>& rows,
                      int labelBytes, int rowBytes);
// The supported edition's first row: its label, and a small animation placed
// at the addresses it names (the catalogue is known by them).
AnimCatalogueRow PlaceFirstCatalogueRow(RomBuilder& rom);
// 201 rows: the first row, then `filler` under labels in the catalogue's
// pattern.
std::vector<AnimCatalogueRow> StandardAnimCatalogue(RomBuilder& rom, const AnimSetAddresses& filler);

// The palette sets' rows: a label field of `labelBytes` and an address.
struct AnimPaletteRow {
  std::string label;
  uint32_t palettes;
};
void PutAnimPaletteTable(RomBuilder& rom, uint32_t address, const std::vector<AnimPaletteRow>& rows,
                         int labelBytes);
// 109 rows all naming `palettes`.
std::vector<AnimPaletteRow> StandardAnimPaletteTable(uint32_t palettes);

// The characters' palettes by class: seven classes per character 1..256 and
// the 1-based palette set numbers 1,792 bytes further on.
struct CharacterPaletteRows {
  std::array<std::array<uint8_t, animset::kCharacterSlots>, animset::kCharacterRows> classes{};
  std::array<std::array<uint8_t, animset::kCharacterSlots>, animset::kCharacterRows> indexes{};
  void Set(int character, int slot, int classNumber, int paletteNumber);
};
// The edition's two examples (characters 2 and 3) and filler rows for
// characters 190..256, 69 rows used; a test that adds rows of its own
// clears as many filler rows, from the last.
constexpr int kFirstFillerCharacter = 190;
CharacterPaletteRows StandardCharacterPaletteRows();
void PutCharacterPaletteTable(RomBuilder& rom, uint32_t address, const CharacterPaletteRows& rows);

// A class's animation list: {key, animation id + 1} pairs, ended by key 0.
uint32_t PlaceAnimList(RomBuilder& rom, const std::vector<std::pair<int, int>>& entries);
