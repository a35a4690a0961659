// The battle forecast window shown before an attack is confirmed: both
// units' names, weapons, hit points and forecast numbers, with bobbing
// strike marks, weapon-triangle arrows and a flashing icon for an effective
// weapon. It slides in on the half of the screen away from the target.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"
#include "engine/ui/help_box.h"
#include "engine/ui/menu.h"

// ForecastWindowProc::layout
constexpr uint8_t kForecastCompact = 1;   // 16 rows, with marks, arrows and flashing
constexpr uint8_t kForecastDetailed = 2;  // 20 rows: attack, defence and speed too

constexpr int kForecastWindowColumns = 10;
constexpr int kForecastFlashPaletteCount = 8;
constexpr int kForecastFlashTableLength = 32;

// The user area of a "BKSEL" proc. The second screen reads the last four
// fields each frame.
struct ForecastWindowProc {
  int32_t frameCounter;  // frames since the last (re)draw
  int8_t column;         // 20 right half, 0 left half
  int8_t row;
  uint8_t layout;  // kForecastCompact or kForecastDetailed
  uint8_t open;    // the set-up step has run
  uint8_t refreshRequest;
  int8_t side;       // +1 target left of the centre, 0 on it, -1 right of it
  int8_t slideStep;  // 0..3
  uint8_t ignoresA;  // the window added A to the ignored keys and has yet to take it away
  TextLine namesLine;
  TextLine weaponLine;
  uint8_t actorMarks;  // 0 none, 1, 2 or 4 strikes
  uint8_t targetMarks;
  uint8_t actorEffective;
  uint8_t targetEffective;
};
static_assert(sizeof(ForecastWindowProc) <= kProcUserAreaSize);

extern const ProcCommand kForecastWindowScript[];  // "BKSEL"

// Drawn once at set-up, placed by each layout.
extern TextLine ForecastLabelDamage;
extern TextLine ForecastLabelHit;
extern TextLine ForecastLabelCrit;
extern TextLine ForecastLabelAttack;
extern TextLine ForecastLabelDefence;
extern TextLine ForecastLabelSpeed;

// Icon palette 0 brightened by 3 k per channel for k = 0..7.
extern uint16_t ForecastFlashPalettes[kForecastFlashPaletteCount][16];
extern const uint8_t ForecastFlashTable[kForecastFlashTableLength];  // variant by frame

// The R-button help entries, top to bottom; the browser starts at entry 1.
// The help lists of the right half (the browser scrolled to the window) and
// of the left half.
extern const HelpItem kForecastCompactHelp[6];
extern const HelpItem kForecastCompactHelpLeft[6];
extern const HelpItem kForecastDetailedHelp[8];
extern const HelpItem kForecastDetailedHelpLeft[8];

void LoadForecastWindowPalettes();  // both sides' palettes, while a window exists

// The attack target selection's window: opened with the selection,
// refreshed when the target changes, closed at its end.
void OpenBattleForecast(Proc* selection);
void SignalForecastRefresh();
void CloseBattleForecast();
MenuAction ShowForecastHelp(Proc* parent);  // R: the window's help; 0

// The steps of "BKSEL".
void RestoreForecastWindowSkin(Proc* proc);  // on-end
void InitForecastWindow(Proc* proc);
void PrepareForecastWindow(Proc* proc);
void SlideInForecastWindow(Proc* proc);
void SlideOutForecastWindow(Proc* proc);
void RunForecastTutorialEvent(Proc* proc);
void UpdateForecastWindow(Proc* proc);

void BuildForecastFlashPalettes();
void DrawForecastLabels();
void ComputeForecastMarks(ForecastWindowProc* window);  // from the two battle units
void DrawForecastCompactLayout(ForecastWindowProc* window);
void DrawForecastDetailedLayout(ForecastWindowProc* window);

// Help entry callbacks: the weapon's text by its effectiveness and triangle.
void ActorWeaponHelpText(HelpBoxProc* box);
void TargetWeaponHelpText(HelpBoxProc* box);
