#include "port/core/frame_driver.h"

#include "port/audio/sound_chip.h"
#include "port/core/dma.h"
#include "port/core/host_hooks.h"
#include "port/core/interrupt_table.h"
#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/video/ppu.h"
#include "port/video/widescreen.h"

namespace {

bool gInFrame = false;
uint64_t gFrameCounter = 0;
uint64_t gDeadline = 0;

constexpr int kLastBlankingLine = kLinesPerFrame - 1;

// Calls a handler of the table the game put in its cell, when every enable
// allows it; an empty cell or slot runs nothing.
void DeliverInterrupt(int slot, uint16_t statusEnable) {
  if (!(Reg16(kRegInterruptMasterEnable) & 1)) return;
  if (!(Reg16(kRegInterruptEnable) & (1u << slot))) return;
  if (!(Reg16(kRegDisplayStatus) & statusEnable)) return;
  const InterruptHandlerTable* table = kInterruptTableCell.Get();
  if (!table) return;
  if (const InterruptHandler handler = table->slots[slot]) handler();
}

// Line counter and display-status flags for line `line`; true on a line match.
bool EnterLine(int line) {
  uint16_t status = Reg16(kRegDisplayStatus);
  const bool match = line == (status >> kStatusLineMatchShift);
  status &= static_cast<uint16_t>(~(kStatusVBlankFlag | kStatusLineMatchFlag));
  if (line >= kVisibleLines && line < kLastBlankingLine) status |= kStatusVBlankFlag;
  if (match) status |= kStatusLineMatchFlag;
  Reg16(kRegLineCounter) = static_cast<uint16_t>(line);
  Reg16(kRegDisplayStatus) = status;
  return match;
}

void EnterLineWithMatch(int line) {
  if (EnterLine(line)) DeliverInterrupt(kInterruptSlotLineMatch, kStatusLineMatchEnable);
}

void EndOfLineWithHBlankDma() {
  RunHBlankDmas();
  DeliverInterrupt(kInterruptSlotHBlank, kStatusHBlankEnable);
}

void PlayBlankingPeriod() {
  EndOfLineWithHBlankDma();  // the end of line 159
  EnterLineWithMatch(kVisibleLines);
  RunVBlankDmas();
  DeliverInterrupt(kInterruptSlotVBlank, kStatusVBlankEnable);
  for (int line = kVisibleLines + 1; line < kLinesPerFrame; ++line) {
    // No horizontal-blank DMA in the blanking period.
    DeliverInterrupt(kInterruptSlotHBlank, kStatusHBlankEnable);
    EnterLineWithMatch(line);
  }
}

uint16_t PressedKeys() {
  const PortHostHooks& host = PortHost();
  uint16_t keys = host.readBoundInputs ? host.readBoundInputs() : 0;
  if (host.secondScreenHeldKeys) keys |= host.secondScreenHeldKeys();
  return keys;
}

uint64_t FramePeriod() {
  const PortHostHooks& host = PortHost();
  if (!host.fastForwardActive || !host.fastForwardActive()) return kFramePeriodNs;
  const int speed = host.fastForwardSpeed ? host.fastForwardSpeed() : 1;
  if (speed < 0 || static_cast<uint64_t>(speed) > kFramePeriodNs) return 0;
  // A speed of 0 would divide by zero; it runs at full speed instead.
  if (speed == 0) return kFramePeriodNs;
  return kFramePeriodNs / static_cast<uint64_t>(speed);
}

}  // namespace

void Port_RunFrame() {
  if (gInFrame) {
    LogWarning("Port_RunFrame re-entered; ignoring");
    return;
  }
  gInFrame = true;
  PlayBlankingPeriod();

  int width = 240;
  const uint32_t* pixels = ComposeWideFrame(&width);
  MixSoundChipFrame();
  const PortHostHooks& host = PortHost();
  if (host.pumpEventsAndPresent && !host.pumpEventsAndPresent(pixels, width, kVisibleLines)) RequestQuit();
  RefreshKeyRegister();
  if (host.flushSaveRamIfDirty) host.flushSaveRamIfDirty();
  PaceFrame();

  ++gFrameCounter;
  gInFrame = false;
  if (IsQuitRequested()) LeaveGameLoop();
}

uint64_t FrameCounter() { return gFrameCounter; }

void RefreshKeyRegister() { Reg16(kRegKeyInput) = static_cast<uint16_t>(~PressedKeys() & kAllKeys); }

void OnScanline(int line) {
  // Line 0 gets no horizontal blank: the one after line 227 is not played.
  if (line >= 1) EndOfLineWithHBlankDma();
  EnterLineWithMatch(line);
}

void BindPpuToConsoleMemory() {
  const PpuMemoryBinding binding = {
      ConsoleAddress<const uint8_t>(kIoBase),       ConsoleAddress<const uint8_t>(kVramBase),
      ConsoleAddress<const uint16_t>(kPaletteBase), ConsoleAddress<const uint16_t>(kPaletteBase + 0x200),
      ConsoleAddress<const uint8_t>(kOamBase),
  };
  bind_qvk_memory(&binding);
  const PpuOutputGeometry geometry = {240, 240};
  SetPpuOutputGeometry(&geometry);
  SetPpuLineCallback(OnScanline);
}

void PaceFrame() {
  const PortHostHooks& host = PortHost();
  if (!host.clockNanoseconds) return;
  // The schedule advances from the last deadline, not from now, so short
  // lateness is caught up by frames that do not sleep.
  gDeadline += FramePeriod();
  const uint64_t now = host.clockNanoseconds();
  if (now < gDeadline) {
    if (host.sleepUntilNanoseconds) host.sleepUntilNanoseconds(gDeadline);
  } else if (now - gDeadline > kCatchUpLimitNs) {
    gDeadline = now;
  }
}

void ResetPacingDeadline() {
  const PortHostHooks& host = PortHost();
  gDeadline = host.clockNanoseconds ? host.clockNanoseconds() : 0;
}

void ClearInFrameFlag() { gInFrame = false; }
