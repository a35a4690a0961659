// The battle gauge ("ekrGauge"): the lower windows of the battle screen
// and, over them, each side's HP number and bar rows, the hit, damage and
// critical numbers, the weapon icon and the weapon-triangle arrow, redrawn
// every frame from the set-up's gauge numbers.
#pragma once

#include <cstdint>

struct Proc;

struct EkrGaugeProc {
  uint8_t spritesOnly;  // 1: BG0 windows left as they are, sprites at the exact offset (quakes)
  uint8_t disabled;     // 1: nothing drawn, nothing noticed
  int16_t x;            // displacement of the lower windows, pixels
  int16_t y;            // positive moves down
  uint32_t attrBase;    // ORed into every sprite's attribute 2 (priority << 10)
  uint32_t leftHidden;
  uint32_t rightHidden;
};

extern Proc* gEkrGaugeProc;  // null while no gauge runs

void StartEkrGauge();
void EndEkrGauge();
void EnableEkrGauge();
void DisableEkrGauge();
void ShowEkrGaugeLeftPanel();
void HideEkrGaugeLeftPanel();
void HideEkrGaugeRightPanel();
void HideEkrGaugePanels();
void SetEkrGaugePosition(int x, int y);  // window slides
void SetGaugeOffset(int x, int y);       // quakes: the sprites follow the scrolled BG0
void ResumeEkrGaugeBg();
void FreezeEkrGaugeBg();
void SetEkrGaugePriority(int priority);

// Glyph numbers of the gauge's digit tiles.
constexpr uint8_t kGaugeGlyphNone = 10;      // a missing value
constexpr uint8_t kGaugeGlyphBlank = 11;     // a suppressed leading zero
constexpr uint8_t kGaugeGlyphOverflow = 12;  // both HP places above 80

// A stat number's three glyphs: hundreds, tens, units.
void SplitGaugeStatGlyphs(int value, uint8_t out[3]);
// An HP number's two glyphs: tens, units.
void SplitGaugeHpGlyphs(int hp, uint8_t out[2]);
