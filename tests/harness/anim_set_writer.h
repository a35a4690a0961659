// Writes synthetic battle animation sets for tests: animation scripts word
// by word (every word of the format, with labels for loops and jumps) and
// sprite lists with affine blocks and 12-byte sprite entries, placed in the
// ROM through a RomBuilder or written into work RAM; and disassemblers that
// list placed scripts and sprite lists for failure messages. No data of any
// real cartridge is ever used.
#pragma once

#include <cstdint>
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
