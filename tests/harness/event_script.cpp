/*
 * Assembles event scripts as a growing list of halfwords, then copies them into a ROM under
 * construction or directly into console memory. The disassembler walks memory by the same command
 * layout, stepping by each command's length field.
 */
#include "tests/harness/event_script.h"

#include <cstdio>
#include <cstring>

#include "port/core/memory_map.h"
#include "tests/harness/rom_builder.h"

EventScript& EventScript::Op(int opcode, int variant, std::initializer_list<uint16_t> halves) {
  // The length counts the command word itself: Goto(5) becomes 0x0920, 0x0005. Its field has four
  // bits, so a command can carry at most 14 argument halfwords.
  const int length = 1 + static_cast<int>(halves.size());
  halves_.push_back(static_cast<uint16_t>(opcode << 8 | (length & 15) << 4 | (variant & 15)));
  halves_.insert(halves_.end(), halves.begin(), halves.end());
  return *this;
}

EventScript& EventScript::OpWord(int opcode, int variant, std::initializer_list<uint16_t> halves,
                                 uint32_t word) {
  std::vector<uint16_t> all(halves);
  // Low half first: Call(0x08123456) gives 0x0A40, 0x0000, 0x3456, 0x0812.
  all.push_back(static_cast<uint16_t>(word));
  all.push_back(static_cast<uint16_t>(word >> 16));
  const int length = 1 + static_cast<int>(all.size());
  halves_.push_back(static_cast<uint16_t>(opcode << 8 | (length & 15) << 4 | (variant & 15)));
  halves_.insert(halves_.end(), all.begin(), all.end());
  return *this;
}

EventScript& EventScript::Raw(uint16_t half) {
  halves_.push_back(half);
  return *this;
}

uint32_t EventScript::Place(RomBuilder& rom) const {
  const uint32_t address = rom.Allocate(Bytes());
  PlaceAt(rom, address);
  return address;
}

void EventScript::PlaceAt(RomBuilder& rom, uint32_t address) const {
  for (size_t i = 0; i < halves_.size(); ++i) rom.Put16(address + 2 * static_cast<uint32_t>(i), halves_[i]);
}

// Nothing is allocated here; the target must have room for Bytes() bytes.
void EventScript::WriteTo(uint32_t address) const {
  std::memcpy(ConsoleAddress<void>(address), halves_.data(), Bytes());
}

std::string DisassembleEventScript(uint32_t address, int maxCommands) {
  std::string out;
  const uint8_t* at = ConsoleAddress<const uint8_t>(address);
  for (int n = 0; n < maxCommands; ++n) {
    // Ends the listing where the memory region does, so a script without an end cannot lead to
    // reads beyond it.
    if (ConsoleBytesToRegionEnd(at) < 2) break;
    uint16_t word;
    std::memcpy(&word, at, 2);
    const int length = (word >> 4) & 15;
    char line[160];
    int used = std::snprintf(line, sizeof line, "%08X: op %02X v%X len %d", static_cast<unsigned>(address),
                             word >> 8, word & 15, length);
    for (int i = 1; i < length && ConsoleBytesToRegionEnd(at + 2 * i) >= 2 && used < 140; ++i) {
      uint16_t half;
      std::memcpy(&half, at + 2 * i, 2);
      used += std::snprintf(line + used, sizeof line - static_cast<size_t>(used), " %04X", half);
    }
    out += line;
    out += '\n';
    // A zero length would never advance, so the command is printed once and the listing stops. An
    // End command does not stop it.
    if (length == 0) break;
    at += 2 * length;
    address += 2 * static_cast<uint32_t>(length);
  }
  return out;
}
