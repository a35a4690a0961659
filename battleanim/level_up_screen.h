// The level-up screen shown in a battle scene after the experience bar
// ("ekrLevelup"): a banner over the battle, then a window with the unit's
// face, class, level and eight statistics that slides in through line
// bands, counts the rising statistics with arrows, gain numbers and sounds
// (or, for a promotion, swaps class and level under a wave), slides out and
// gives the battle layout back.
#pragma once

#include <cstdint>

#include "battleanim/battle_platforms.h"
#include "rules/battle_unit.h"

struct AnimInstance;
struct EffectProc;
struct EfxTimelineRow;
struct Proc;

struct EkrLevelupProc {
  uint8_t done;       // the last step ran; the owner ends the proc
  uint8_t promotion;  // distance mode 4
  int16_t counter;
  int16_t stepLength;
  int32_t faceTimer, fadeTimer, upperTimer, lowerTimer;  // slide timers
  AnimInstance* anim;                                    // the side that levels up
  AnimInstance* opponent;
  int16_t rowIndex;   // the statistic row the next tick looks at first
  Proc* scrollProc;   // "efxPartsofScroll" or "efxPartsofScroll2"; null once ended
  Proc* swapperProc;  // "efxLevelupHB"; null once ended
};

constexpr int kLevelupRows = 8;

struct LevelupStats {
  BattleUnit unitShown;  // the right side's, whose window is shown
  BattleUnit unitOther;  // the left side's (in a promotion: the promoted unit)
  int16_t levelShown;
  int16_t levelAfter;
  int16_t shown[kLevelupRows];
  int16_t target[kLevelupRows];
  uint16_t upperScroll;  // lines 40-71; in a promotion the wave's amplitude (4096 whole)
  uint16_t lowerScroll;  // lines 72-159
  uint8_t arrowsStop;    // 1: every "eobjLvup" ends
};

extern Proc* gEkrLevelupProc;
extern LevelupStats gLevelupStats;
// The platforms as sprites behind the window, and the battle's background
// platforms drawn again afterwards.
extern BattlePlatformDescriptor gLevelupPlatforms;
extern BattlePlatformDescriptor gLevelupRestoredPlatforms;

void StartEkrLevelup(AnimInstance* anim);  // the main animation of the side that levelled up
bool IsEkrLevelupDone();
void EndEkrLevelup();

// The window's texts for gLevelupStats: class, level and the eight rows.
void DrawLevelupWindowText();

// The line hooks: BG2's and BG1's horizontal offsets, or their vertical
// offsets (each entry plus the shadow's), one table entry per visible line.
void LevelupHBlankScrollX();
void LevelupHBlankScrollY();
// "efxLevelupHB" in the vertical-blank tree: clears the band tables and
// shows the first of each pair; after each finished frame it shows the
// tables just written, after an unfinished one it only rewinds the cursors.
Proc* StartEfxLevelupHB();

// The stat arrows' colour cycler; StopLvupArrows also ends every "eobjLvup".
Proc* StartLvupArrowGfx(int tileBase, int palette);
void StopLvupArrows();
// A sparkle at (x, y); for row e > 0 also the arrow and the signed gain f of
// that row, held until the arrows stop.
void StartEobjLvup(int tileBase, int palette, int x, int y, int row, int gain);

// The banner's pieces that its schedule and layers name.
void StartLevelupBannerGlow(Proc* levelup, const EfxTimelineRow& row);
void EndLevelupBannerGlow(Proc* levelup, const EfxTimelineRow& row);
void StartLevelupBannerSprite(Proc* levelup, const EfxTimelineRow& row);  // at (args 0, 1)
void StartLvupObj2Layer(Proc* proc, EffectProc* e);
void StepLvupObj2Layer(Proc* proc, EffectProc* e);
void StepLvupBgColLayer(Proc* proc, EffectProc* e);
// The banner lists of the current language from the ROM; zero where the ROM
// has none (those layers keep their time and draw nothing).
void LoadLevelupBannerLists();

constexpr uint32_t kLvupBannerPalette = 0x0880142C;
