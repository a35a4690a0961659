// The crest picture on background 2 and its 60-frame spin: turning, zooming
// and gliding across the screen while it blends in and out. The class reel
// shows it behind a class's name, the new-game intro behind its third page,
// and the chapter intro zooms the same picture.
#pragma once

#include <cstdint>

struct Proc;

constexpr uint32_t kCrestTilesRom = 0x08B91BD8;
constexpr uint32_t kCrestColorsRom = 0x08B92F48;  // 48 colours: background palettes 0-2
constexpr uint32_t kCrestByteMapRom = 0x08B92DDC;
constexpr int kCrestPalettes = 3;
constexpr int kCrestSpinFrames = 60;

// Where the spin stands at frame t (0..59).
struct CrestSpinFrame {
  int angle;        // 65536 to a full turn
  int scale;        // matrix factor, 256 = 1:1; more shows the picture smaller
  int x, y;         // screen point that shows the crest's centre
  int firstWeight;  // the crest's blend weight over the layers behind it (the second stays 16)
};

CrestSpinFrame CrestSpinAt(int t);
void ApplyCrestSpinFrame(int t);  // background 2's rotation shadow and the blend weights

// A process whose user area starts with CrestSpinState runs the spin as its
// routine: BeginCrestSpin, then StepCrestSpin until it clears itself.
struct CrestSpinState {
  int16_t frame;
};
void BeginCrestSpin(Proc* proc);
void StepCrestSpin(Proc* proc);  // one frame; the routine ends after the 60th

void LoadCrestPicture();  // tiles to background 2's tile data, colours to palettes 0-2
void StampCrestMap();     // the byte map into background 2's map buffer (not uploaded)
