#include "tests/harness/anim_set_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "port/core/memory_map.h"
#include "tests/harness/rom_builder.h"

namespace {

void PutWordsAt(RomBuilder& rom, uint32_t address, const std::vector<uint32_t>& words) {
  for (size_t i = 0; i < words.size(); ++i) rom.Put32(address + 4 * static_cast<uint32_t>(i), words[i]);
}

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
  if (address >= kRomBase && address < kRomBase + kRomRegionSize) return IsInstalledRomRange(address, size);
  return ConsoleBytesToRegionEnd(ConsoleAddress<const void>(address)) >= size;
}

uint32_t Read32(uint32_t address) {
  uint32_t value;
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
  labelWords_.push_back(-1);
  return {static_cast<int>(labelWords_.size()) - 1};
}

AnimScriptWriter& AnimScriptWriter::Bind(Label label) {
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
  return Raw(animword::kMove | static_cast<uint32_t>(dx & 0xFF) | static_cast<uint32_t>(dy & 0xFF) << 8 |
             static_cast<uint32_t>(frames & 0xFF) << 16);
}

AnimScriptWriter& AnimScriptWriter::FrameWithSheet(int frames, int frameNumber, uint32_t sheet,
                                                   uint32_t spriteOffset) {
  Raw(animword::kFrameWithSheet | static_cast<uint32_t>(frameNumber & 0xFF) << 16 |
      (static_cast<uint32_t>(frames) & 0xFFFF));
  Raw(sheet);
  return Raw(spriteOffset);
}

AnimScriptWriter& AnimScriptWriter::JumpTo(Label target) {
  labelUses_.emplace_back(static_cast<int>(words_.size()), target.index);
  return Raw(animword::kJump);
}

AnimScriptWriter& AnimScriptWriter::Raw(uint32_t word) {
  words_.push_back(word);
  return *this;
}

uint32_t AnimScriptWriter::Offset(Label label) const {
  const int word = labelWords_[static_cast<size_t>(label.index)];
  if (word < 0) ADD_FAILURE() << "animation script label " << label.index << " is not bound";
  return 4 * static_cast<uint32_t>(word < 0 ? 0 : word);
}

std::vector<uint32_t> AnimScriptWriter::Resolve(uint32_t address) const {
  std::vector<uint32_t> words = words_;
  for (const auto& [at, label] : labelUses_) {
    words[static_cast<size_t>(at)] |= (address + Offset({label})) & 0x0FFFFFFF;
  }
  return words;
}

uint32_t AnimScriptWriter::Place(RomBuilder& rom) const {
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
  return Sprite(static_cast<uint32_t>(size & 3) << 30, attr2, dx, dy);
}

AnimSpriteListWriter& AnimSpriteListWriter::AffineSquare(int size, int matrix, bool doubleSize,
                                                         uint16_t attr2, int16_t dx, int16_t dy) {
  const uint32_t packed = 0x100u | (doubleSize ? 0x200u : 0u) | static_cast<uint32_t>(matrix & 31) << 25 |
                          static_cast<uint32_t>(size & 3) << 30;
  return Sprite(packed, attr2, dx, dy);
}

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
  if ((first & 0xFFFF0000u) == 0xFFFF0000u && (first & 0xFFFF) != 0) {
    const uint32_t groups = first & 0xFFFF;
    for (uint32_t g = 0; g < groups && static_cast<int>(g) < maxEntries && CanRead(address, 12); ++g) {
      std::snprintf(line, sizeof line, "%08X: matrix %u: %d %d %d %d\n", address, g,
                    static_cast<int16_t>(Read16(address + 4)), static_cast<int16_t>(Read16(address + 6)),
                    static_cast<int16_t>(Read16(address + 8)), static_cast<int16_t>(Read16(address + 10)));
      out += line;
      address += 12;
    }
  }
  for (int n = 0; n < maxEntries; ++n, address += 12) {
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
