// Event-script assembler for tests: commands built from opcode, variant and
// halfword arguments (the length is counted), placed in the ROM through a
// RomBuilder or written into work RAM; and a disassembler that lists a
// placed script for failure messages.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class RomBuilder;

class EventScript {
 public:
  // One command: the opcode and variant with halfword arguments.
  EventScript& Op(int opcode, int variant, std::initializer_list<uint16_t> halves = {});
  // A command whose arguments are halfwords followed by one 32-bit word at
  // the next offset (w4 for a single halfword before it).
  EventScript& OpWord(int opcode, int variant, std::initializer_list<uint16_t> halves, uint32_t word);
  // A raw halfword (for malformed commands).
  EventScript& Raw(uint16_t half);

  // Common commands.
  EventScript& End(int variant = 0) { return Op(0x01, variant); }
  EventScript& Label(int id) { return Op(0x08, 0, {static_cast<uint16_t>(id)}); }
  EventScript& Goto(int id) { return Op(0x09, 0, {static_cast<uint16_t>(id)}); }
  EventScript& Call(uint32_t address) { return OpWord(0x0A, 0, {0}, address); }
  EventScript& SetSlot(int slot, uint32_t value) {
    return OpWord(0x05, 0, {static_cast<uint16_t>(slot)}, value);
  }
  EventScript& Arith(int op, int dest, int a, int b) {
    return Op(0x06, op, {static_cast<uint16_t>(dest | a << 4 | b << 8)});
  }
  EventScript& IfGoto(int relation, int label, int slotA, int slotB) {
    return Op(0x0C, relation,
              {static_cast<uint16_t>(label), static_cast<uint16_t>(slotA), static_cast<uint16_t>(slotB)});
  }
  EventScript& Sleep(int variant, int frames) { return Op(0x0E, variant, {static_cast<uint16_t>(frames)}); }
  EventScript& Push(int slot) { return Op(0x07, 0, {static_cast<uint16_t>(slot)}); }
  EventScript& Pop(int slot) { return Op(0x07, 2, {static_cast<uint16_t>(slot)}); }
  // Yields for one frame without other effects (a 1-frame native call would
  // need a table row; a one-frame sleep takes two frames).
  EventScript& Yield() { return Sleep(0, 1); }

  const std::vector<uint16_t>& Halves() const { return halves_; }
  size_t Bytes() const { return 2 * halves_.size(); }

  uint32_t Place(RomBuilder& rom) const;  // free ROM space; returns its address
  void PlaceAt(RomBuilder& rom, uint32_t address) const;
  void WriteTo(uint32_t address) const;  // console memory (work RAM)

 private:
  std::vector<uint16_t> halves_;
};

// One line per command of the script at `address`, at most `maxCommands`.
std::string DisassembleEventScript(uint32_t address, int maxCommands = 64);
