// The console's I/O registers: each named once, as its offset from kIoBase,
// with the meanings of its bits and one typed accessor per register width.
// Code that needs a register's console address (a DMA destination, a block
// copied by address) writes kIoBase + offset.
#pragma once

#include <cstdint>

#include "port/core/log.h"
#include "port/core/memory_map.h"

// Display.
constexpr uint32_t kRegDisplayControl = 0x000;
constexpr uint32_t kRegDisplayStatus = 0x004;
constexpr uint32_t kRegLineCounter = 0x006;
constexpr uint32_t kRegBgControl = 0x008;  // + 2 x background
constexpr uint32_t kRegBgOffset = 0x010;   // + 4 x background: x, then y
// Affine backgrounds: a block of pa, pb, pc, pd (16-bit), then the reference
// point x and y (28-bit signed in 32).
constexpr uint32_t kRegBg2Affine = 0x020;
constexpr uint32_t kRegBg2A = 0x020;
constexpr uint32_t kRegBg2B = 0x022;
constexpr uint32_t kRegBg2C = 0x024;
constexpr uint32_t kRegBg2D = 0x026;
constexpr uint32_t kRegBg2X = 0x028;
constexpr uint32_t kRegBg2Y = 0x02C;
constexpr uint32_t kRegBg3Affine = 0x030;
constexpr uint32_t kRegWindowH = 0x040;  // + 2 x window
constexpr uint32_t kRegWindowV = 0x044;  // + 2 x window
constexpr uint32_t kRegWindowIn = 0x048;
constexpr uint32_t kRegWindowOut = 0x04A;
constexpr uint32_t kRegMosaic = 0x04C;
constexpr uint32_t kRegBlendControl = 0x050;
constexpr uint32_t kRegBlendAlpha = 0x052;
constexpr uint32_t kRegBlendBrightness = 0x054;

// Sound: the tone channels, mixing, the direct-sound FIFOs with the DMA
// channels and timer that feed them.
constexpr uint32_t kRegTone1Sweep = 0x060;     // 8-bit; tone registers are bytes
constexpr uint32_t kRegTone1Envelope = 0x062;  // 16-bit
constexpr uint32_t kRegTone1Control = 0x064;   // 16-bit
constexpr uint32_t kRegTone2Envelope = 0x068;  // 16-bit
constexpr uint32_t kRegTone2Control = 0x06C;   // 16-bit
constexpr uint32_t kRegWaveEnable = 0x070;     // 8-bit
constexpr uint32_t kRegWaveVolume = 0x072;     // 16-bit
constexpr uint32_t kRegWaveControl = 0x074;    // 16-bit
constexpr uint32_t kRegNoiseEnvelope = 0x078;  // 16-bit
constexpr uint32_t kRegNoiseControl = 0x07C;   // 16-bit
constexpr uint32_t kRegToneMixing = 0x080;     // 8-bit: tone master volumes
constexpr uint32_t kRegToneRouting = 0x081;    // 8-bit: tone channels to the outputs
constexpr uint32_t kRegDirectMixing = 0x082;   // 16-bit
constexpr uint32_t kRegSoundEnable = 0x084;    // 8-bit
constexpr uint32_t kRegSoundBiasHigh = 0x089;  // 8-bit: resolution in bits 6..7
constexpr uint32_t kRegWaveSamples = 0x090;    // 16 bytes
constexpr uint32_t kRegFifoA = 0x0A0;
constexpr uint32_t kRegFifoB = 0x0A4;
constexpr uint32_t kRegDma1Source = 0x0BC;  // 32-bit
constexpr uint32_t kRegDma1Destination = 0x0C0;
constexpr uint32_t kRegDma1Control = 0x0C4;  // 32-bit; its high half at + 2
constexpr uint32_t kRegDma2Source = 0x0C8;
constexpr uint32_t kRegDma2Destination = 0x0CC;
constexpr uint32_t kRegDma2Control = 0x0D0;
constexpr uint32_t kRegTimer0Reload = 0x100;   // 16-bit
constexpr uint32_t kRegTimer0Control = 0x102;  // 16-bit
constexpr uint32_t kRegTimer3Reload = 0x10C;   // 16-bit
constexpr uint32_t kRegTimer3Control = 0x10E;  // 16-bit

// The serial port in multi-player mode.
constexpr uint32_t kRegSerialMulti0 = 0x120;  // + 2 x position: the words of the last transfer
constexpr uint32_t kRegSerialControl = 0x128;
constexpr uint32_t kRegSerialSend = 0x12A;  // the word sent in the next transfer
constexpr uint32_t kRegSerialMode = 0x134;

// Keys, interrupts and wait states.
constexpr uint32_t kRegKeyInput = 0x130;
constexpr uint32_t kRegKeyControl = 0x132;
constexpr uint32_t kRegInterruptEnable = 0x200;
constexpr uint32_t kRegWaitControl = 0x204;
constexpr uint32_t kRegInterruptMasterEnable = 0x208;

// The screen: 240 by 160 pixels, 30 tiles across.
constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 160;
constexpr int kScreenColumns = kScreenWidth / 8;
constexpr int kScreenMiddleX = kScreenWidth / 2;

// Display control.
constexpr uint16_t kDisplayModeMask = 0x0007;
constexpr uint16_t kDisplayOneDimensionalSprites = 1 << 6;
constexpr uint16_t kDisplayForcedBlank = 1 << 7;
constexpr uint16_t kDisplayBg0 = 1 << 8;  // << n for background n
constexpr uint16_t kDisplaySprites = 1 << 12;
constexpr uint16_t kDisplayWindow0 = 1 << 13;
constexpr uint16_t kDisplayWindow1 = 1 << 14;
constexpr uint16_t kDisplaySpriteWindow = 1 << 15;
constexpr uint16_t kDisplayBg2 = kDisplayBg0 << 2;
constexpr uint16_t kDisplayAllLayers = 0x1F00;  // backgrounds 0-3 and sprites
constexpr uint16_t kDisplayWindowBits = kDisplayWindow0 | kDisplayWindow1 | kDisplaySpriteWindow;

// Display status: flags, interrupt enables and the line-match setting.
constexpr uint16_t kStatusVBlankFlag = 0x0001;
constexpr uint16_t kStatusHBlankFlag = 0x0002;
constexpr uint16_t kStatusLineMatchFlag = 0x0004;
constexpr uint16_t kStatusVBlankEnable = 0x0008;
constexpr uint16_t kStatusHBlankEnable = 0x0010;
constexpr uint16_t kStatusLineMatchEnable = 0x0020;
constexpr int kStatusLineMatchShift = 8;

// Interrupt enable bits, one per slot of the game's handler table.
constexpr uint16_t kIrqVBlank = 0x0001;
constexpr uint16_t kIrqHBlank = 0x0002;
constexpr uint16_t kIrqLineMatch = 0x0004;
constexpr uint16_t kIrqTimer3 = 0x0040;
constexpr uint16_t kIrqSerial = 0x0080;
constexpr uint16_t kIrqKeypad = 0x1000;
constexpr uint16_t kIrqCartridge = 0x2000;

// Console keys, in key-register order; the register holds them active low,
// so all bits set means no key is pressed.
constexpr uint16_t kKeyA = 0x001;
constexpr uint16_t kKeyB = 0x002;
constexpr uint16_t kKeySelect = 0x004;
constexpr uint16_t kKeyStart = 0x008;
constexpr uint16_t kKeyRight = 0x010;
constexpr uint16_t kKeyLeft = 0x020;
constexpr uint16_t kKeyUp = 0x040;
constexpr uint16_t kKeyDown = 0x080;
constexpr uint16_t kKeyR = 0x100;
constexpr uint16_t kKeyL = 0x200;
constexpr uint16_t kAllKeys = 0x3FF;

// Lines of a console frame, as the line counter counts them.
constexpr int kVisibleLines = 160;
constexpr int kLinesPerFrame = 228;

// The register's console address. An offset beyond the block (such as a
// console address given where an offset belongs) would reach another
// region, so it stops the program instead.
inline uint32_t IoRegisterAddress(uint32_t offset) {
  if (offset >= kIoSize) [[unlikely]] {
    LogFatal("I/O register offset %#x is outside the register block", static_cast<unsigned>(offset));
  }
  return kIoBase + offset;
}

inline uint8_t& Reg8(uint32_t offset) { return *ConsoleAddress<uint8_t>(IoRegisterAddress(offset)); }
inline uint16_t& Reg16(uint32_t offset) { return *ConsoleAddress<uint16_t>(IoRegisterAddress(offset)); }
inline uint32_t& Reg32(uint32_t offset) { return *ConsoleAddress<uint32_t>(IoRegisterAddress(offset)); }
