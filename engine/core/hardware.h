// The console's I/O registers the game and the frame driver use: addresses,
// bit meanings and one typed accessor per register width.
#pragma once

#include <cstdint>

#include "port/core/memory_map.h"

constexpr uint32_t kRegDisplayControl = 0x04000000;
constexpr uint32_t kRegDisplayStatus = 0x04000004;
constexpr uint32_t kRegLineCounter = 0x04000006;
constexpr uint32_t kRegBgControl = 0x04000008;  // + 2 x background
constexpr uint32_t kRegBgOffset = 0x04000010;   // + 4 x background: x, then y
constexpr uint32_t kRegBg2Affine = 0x04000020;  // pa, pb, pc, pd, then reference x and y
constexpr uint32_t kRegBg3Affine = 0x04000030;
constexpr uint32_t kRegWindowH = 0x04000040;  // + 2 x window
constexpr uint32_t kRegWindowV = 0x04000044;  // + 2 x window
constexpr uint32_t kRegWindowIn = 0x04000048;
constexpr uint32_t kRegWindowOut = 0x0400004A;
constexpr uint32_t kRegMosaic = 0x0400004C;
constexpr uint32_t kRegBlendControl = 0x04000050;
constexpr uint32_t kRegBlendAlpha = 0x04000052;
constexpr uint32_t kRegBlendBrightness = 0x04000054;
// Sound registers: the tone channels, mixing, the direct-sound FIFOs with the
// DMA channels and timer that feed them.
constexpr uint32_t kRegTone1Sweep = 0x04000060;     // 8-bit; tone registers are bytes
constexpr uint32_t kRegTone1Envelope = 0x04000062;  // 16-bit
constexpr uint32_t kRegTone1Control = 0x04000064;   // 16-bit
constexpr uint32_t kRegTone2Envelope = 0x04000068;  // 16-bit
constexpr uint32_t kRegTone2Control = 0x0400006C;   // 16-bit
constexpr uint32_t kRegWaveEnable = 0x04000070;     // 8-bit
constexpr uint32_t kRegWaveVolume = 0x04000072;     // 16-bit
constexpr uint32_t kRegWaveControl = 0x04000074;    // 16-bit
constexpr uint32_t kRegNoiseEnvelope = 0x04000078;  // 16-bit
constexpr uint32_t kRegNoiseControl = 0x0400007C;   // 16-bit
constexpr uint32_t kRegToneMixing = 0x04000080;     // 8-bit: tone master volumes
constexpr uint32_t kRegToneRouting = 0x04000081;    // 8-bit: tone channels to the outputs
constexpr uint32_t kRegDirectMixing = 0x04000082;   // 16-bit
constexpr uint32_t kRegSoundEnable = 0x04000084;    // 8-bit
constexpr uint32_t kRegSoundBiasHigh = 0x04000089;  // 8-bit: resolution in bits 6..7
constexpr uint32_t kRegWaveSamples = 0x04000090;    // 16 bytes
constexpr uint32_t kRegFifoA = 0x040000A0;
constexpr uint32_t kRegFifoB = 0x040000A4;
constexpr uint32_t kRegDma1Source = 0x040000BC;  // 32-bit
constexpr uint32_t kRegDma1Destination = 0x040000C0;
constexpr uint32_t kRegDma1Control = 0x040000C4;  // 32-bit; its high half at 0x040000C6
constexpr uint32_t kRegDma2Source = 0x040000C8;
constexpr uint32_t kRegDma2Destination = 0x040000CC;
constexpr uint32_t kRegDma2Control = 0x040000D0;
constexpr uint32_t kRegTimer0Reload = 0x04000100;   // 16-bit
constexpr uint32_t kRegTimer0Control = 0x04000102;  // 16-bit

constexpr uint32_t kRegKeyInput = kKeyRegisterAddress;
constexpr uint32_t kRegKeyControl = 0x04000132;
constexpr uint32_t kRegInterruptEnable = 0x04000200;
constexpr uint32_t kRegWaitControl = 0x04000204;
constexpr uint32_t kRegInterruptMasterEnable = 0x04000208;

// Display control.
constexpr uint16_t kDisplayModeMask = 0x0007;
constexpr uint16_t kDisplayForcedBlank = 0x0080;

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
constexpr uint16_t kIrqSerial = 0x0080;
constexpr uint16_t kIrqKeypad = 0x1000;
constexpr uint16_t kIrqCartridge = 0x2000;

// Console keys, in key-register order; the register holds them active low.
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

// Lines of a console frame.
constexpr int kVisibleLines = 160;
constexpr int kLinesPerFrame = 228;

inline uint8_t& Reg8(uint32_t address) { return *ConsoleAddress<uint8_t>(address); }
inline uint16_t& Reg16(uint32_t address) { return *ConsoleAddress<uint16_t>(address); }
inline uint32_t& Reg32(uint32_t address) { return *ConsoleAddress<uint32_t>(address); }
