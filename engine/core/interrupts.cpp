#include "engine/core/interrupts.h"

#include "engine/display/shadows.h"
#include "port/core/firmware.h"
#include "port/core/io_registers.h"

InterruptHandlerTable gInterruptHandlerTable;

namespace {

// An interrupt source's enable bits: in the display-status shadow (written at
// the next register flush) and in the interrupt-enable register (at once).
void SetSourceEnabled(bool enabled, uint16_t statusEnable, uint16_t irq) {
  if (enabled) {
    gDisplayRegisterShadow.displayStatus |= statusEnable;
    Reg16(kRegInterruptEnable) |= irq;
  } else {
    gDisplayRegisterShadow.displayStatus &= static_cast<uint16_t>(~statusEnable);
    Reg16(kRegInterruptEnable) &= static_cast<uint16_t>(~irq);
  }
}

}  // namespace

void NoInterruptHandler() {}

void ResetInterruptHandlers() {
  for (InterruptHandler& slot : gInterruptHandlerTable.slots) slot = NoInterruptHandler;
  // Every start clears internal RAM, cell included, then resets the handlers
  // before it enables any interrupt: this is where the console learns the table.
  kInterruptTableCell.Set(&gInterruptHandlerTable);
}

void SetInterruptHandler(int slot, InterruptHandler handler) { gInterruptHandlerTable.slots[slot] = handler; }

void InstallVBlankHandler(InterruptHandler handler) {
  // Kept: removing the handler leaves the slot as it was; only the enables go.
  if (handler) gInterruptHandlerTable.slots[kInterruptSlotVBlank] = handler;
  SetSourceEnabled(handler != nullptr, kStatusVBlankEnable, kIrqVBlank);
}

void InstallVCountHandler(InterruptHandler handler) {
  if (handler) gInterruptHandlerTable.slots[kInterruptSlotLineMatch] = handler;
  SetSourceEnabled(handler != nullptr, kStatusLineMatchEnable, kIrqLineMatch);
  if (!handler) gDisplayRegisterShadow.displayStatus &= 0x00FF;
}

void SetVCountCompareNow(int line) {
  uint16_t& status = Reg16(kRegDisplayStatus);
  status = static_cast<uint16_t>((line << kStatusLineMatchShift) | (status & 0x00FF));
}

void SetVCountCompare(int line) {
  uint16_t& status = gDisplayRegisterShadow.displayStatus;
  status = static_cast<uint16_t>((line << kStatusLineMatchShift) | (status & 0x00FF));
}

void SetHBlankHookA(InterruptHandler hook) {
  kHBlankHookA.Set(hook);
  RefreshHBlankHandler();
}

void SetHBlankHookB(InterruptHandler hook) {
  kHBlankHookB.Set(hook);
  RefreshHBlankHandler();
}

void RefreshHBlankHandler() {
  const InterruptHandler a = kHBlankHookA.Get();
  const InterruptHandler b = kHBlankHookB.Get();
  if (a || b) gInterruptHandlerTable.slots[kInterruptSlotHBlank] = !b ? a : !a ? b : RunHBlankHooks;
  SetSourceEnabled(a || b, kStatusHBlankEnable, kIrqHBlank);
}

void RunHBlankHooks() {
  if (const InterruptHandler a = kHBlankHookA.Get()) a();
  if (const InterruptHandler b = kHBlankHookB.Get()) b();
}

void EnterSleepMode(uint16_t wakeKeys) {
  const uint16_t enabled = Reg16(kRegInterruptEnable);
  // Keypad interrupt once every key of the mask is held.
  Reg16(kRegKeyControl) = static_cast<uint16_t>(wakeKeys + 0xC000);
  Reg16(kRegInterruptEnable) = static_cast<uint16_t>((enabled & ~(kIrqSerial | kIrqCartridge)) | kIrqKeypad);
  Reg16(kRegDisplayControl) |= kDisplayForcedBlank;
  SleepHaltStub();
  SleepWakeStub();
  Reg16(kRegInterruptEnable) = enabled;
  // Kept: forced blank stays on for the caller to clear.
}

void ClearHBlankHook() { SetHBlankHookA(nullptr); }
