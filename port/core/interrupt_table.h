// The game's interrupt handler table as the console reaches it: through a
// cell at the top of internal RAM that the game fills with the table's
// address. The frame driver delivers every interrupt through it.
#pragma once

#include <cstdint>

#include "port/core/console_cell.h"

using InterruptHandler = void (*)();

// Slot n belongs to interrupt-enable bit n.
constexpr int kInterruptSlotVBlank = 0;
constexpr int kInterruptSlotHBlank = 1;
constexpr int kInterruptSlotLineMatch = 2;
constexpr int kInterruptSlotTimer3 = 6;
constexpr int kInterruptSlotSerial = 7;
constexpr int kInterruptSlotCount = 14;

struct InterruptHandlerTable {
  InterruptHandler slots[kInterruptSlotCount];
};

// The console's firmware reaches the game's interrupt code through the top
// of internal RAM; the cell there holds the table's host address, eight
// bytes, so it takes the last two words. Every (re)start clears internal RAM,
// leaving the cell empty (null: no handler runs); the game's own clear at
// start spares the top 128 bytes, and the game fills the cell when it resets
// its handlers.
constexpr uint32_t kInterruptTableCellAddress = 0x03007FF8;
inline constexpr ConsolePointerCell<InterruptHandlerTable> kInterruptTableCell{kInterruptTableCellAddress};
