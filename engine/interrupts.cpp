/*
 * Keeps the interrupt handler table and switches the vertical-blank, line-match and
 * horizontal-blank interrupts on and off. An interrupt needs both its enable bit in the display
 * status and its bit in the interrupt enable register, so the install functions change the two
 * together. Display status changes mostly go to the shadow copy, while the enable register is
 * written directly. Horizontal blank has two hooks, and RefreshHBlankHandler must run after either
 * changes to choose what its slot holds.
 */
#include "engine/interrupts.h"

#include "engine/display.h"
#include "engine/hardware.h"
#include "port/core/firmware.h"

InterruptHandlerTable gInterruptHandlerTable;

// Fills unused slots, so that after a reset each one holds a function that can be called.
void NoInterruptHandler() {}

void ResetInterruptHandlers() {
  for (InterruptHandler& slot : gInterruptHandlerTable.slots) slot = NoInterruptHandler;
}

void SetInterruptHandler(int slot, InterruptHandler handler) { gInterruptHandlerTable.slots[slot] = handler; }

void InstallVBlankHandler(InterruptHandler handler) {
  if (handler) {
    gDisplayRegisterShadow.displayStatus |= kStatusVBlankEnable;
    gInterruptHandlerTable.slots[kInterruptSlotVBlank] = handler;
    // Enabled last, so the first interrupt already finds the new handler in its slot.
    Reg16(kRegInterruptEnable) |= kIrqVBlank;
  } else {
    // Kept: the slot keeps its old handler; only the enables go.
    gDisplayRegisterShadow.displayStatus &= ~kStatusVBlankEnable;
    Reg16(kRegInterruptEnable) &= ~kIrqVBlank;
  }
}

void InstallVCountHandler(InterruptHandler handler) {
  if (handler) {
    gDisplayRegisterShadow.displayStatus |= kStatusLineMatchEnable;
    gInterruptHandlerTable.slots[kInterruptSlotLineMatch] = handler;
    Reg16(kRegInterruptEnable) |= kIrqLineMatch;
  } else {
    gDisplayRegisterShadow.displayStatus &= ~kStatusLineMatchEnable;
    // Clears the line to compare in the high byte as well; the other status bits stay.
    gDisplayRegisterShadow.displayStatus &= 0x00FF;
    Reg16(kRegInterruptEnable) &= ~kIrqLineMatch;
  }
}

// Writes the hardware register directly, while SetVCountCompare changes the shadow. Both keep the
// low byte with its enable bits.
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
  if (!a && !b) {
    gDisplayRegisterShadow.displayStatus &= ~kStatusHBlankEnable;
    Reg16(kRegInterruptEnable) &= ~kIrqHBlank;
    return;
  }
  gDisplayRegisterShadow.displayStatus |= kStatusHBlankEnable;
  // A single hook goes straight into the slot; the wrapper is used only when both are set, and
  // runs A before B.
  gInterruptHandlerTable.slots[kInterruptSlotHBlank] = !b ? a : !a ? b : RunHBlankHooks;
  Reg16(kRegInterruptEnable) |= kIrqHBlank;
}

void RunHBlankHooks() {
  if (const InterruptHandler a = kHBlankHookA.Get()) a();
  if (const InterruptHandler b = kHBlankHookB.Get()) b();
}

void EnterSleepMode(uint16_t wakeKeys) {
  const uint16_t enabled = Reg16(kRegInterruptEnable);
  // Keypad interrupt once every key of the mask is held.
  Reg16(kRegKeyControl) = static_cast<uint16_t>(wakeKeys + 0xC000);
  // Serial and cartridge interrupts are masked during sleep so that they cannot end it; the saved
  // mask is put back after waking.
  Reg16(kRegInterruptEnable) = static_cast<uint16_t>((enabled & ~(kIrqSerial | kIrqCartridge)) | kIrqKeypad);
  Reg16(kRegDisplayControl) |= kDisplayForcedBlank;
  SleepHaltStub();
  SleepWakeStub();
  Reg16(kRegInterruptEnable) = enabled;
  // Kept: forced blank stays on for the caller to clear.
}
