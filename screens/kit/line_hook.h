// A horizontal-blank hook writing precomputed values to up to three display
// registers on every line; the table is filled once, nothing is allocated.
#pragma once

#include <cstdint>

constexpr int kLineHookRegisters = 3;
constexpr int kLineHookLines = 228;

struct LineHookTable {
  uint8_t count;                           // registers in use, 0..3
  uint16_t registers[kLineHookRegisters];  // offsets into the I/O block
  uint16_t values[kLineHookRegisters][kLineHookLines];
};

// Installs the table as the first horizontal-blank hook; null removes it.
void InstallLineHook(const LineHookTable* table);
// Writes the values for the line that follows `line` (wrapping at 228).
void RunLineHook(const LineHookTable* table, int line);
