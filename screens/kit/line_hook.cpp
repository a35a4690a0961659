// The per-line register hook.
#include "screens/kit/line_hook.h"

#include "engine/core/interrupts.h"
#include "port/core/io_registers.h"

namespace {

const LineHookTable* gLineHookTable;

void LineHookHandler() {
  if (gLineHookTable) RunLineHook(gLineHookTable, Reg16(kRegLineCounter));
}

}  // namespace

void InstallLineHook(const LineHookTable* table) {
  gLineHookTable = table;
  // The pointer is stored before the hook is set, so the handler finds the table from its first
  // call.
  SetHBlankHookA(table ? LineHookHandler : nullptr);
}

void RunLineHook(const LineHookTable* table, int line) {
  int next = line + 1;
  if (next >= kLineHookLines) next = 0;
  const int count = table->count < kLineHookRegisters ? table->count : kLineHookRegisters;
  for (int i = 0; i < count; ++i) Reg16(table->registers[i]) = table->values[i][next];
}
