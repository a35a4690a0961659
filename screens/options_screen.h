// The options screen ("E_config"): thirteen rows of the options word that
// scroll six at a time, opened from the map menu, the preparations and the
// world map; the battle display row leads to the per-unit list.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"

constexpr int kOptionDefCount = 17;
constexpr int kOptionRowCount = 13;
constexpr int kOptionVisibleRows = 6;
constexpr int kOptionValueSlots = 4;
constexpr int kOptionTextLines = 7;

struct OptionValueDef {
  uint16_t explanationId;
  uint16_t labelId;  // 0: no such value
  uint8_t labelX;
  uint8_t unused0;
  uint16_t unused1;
};
static_assert(sizeof(OptionValueDef) == 8);

struct OptionDef {
  uint16_t nameId;
  OptionValueDef values[kOptionValueSlots];
  uint8_t iconTile;
  uint8_t unused[5];
  int (*onChange)(Proc* config);
};
static_assert(sizeof(OptionDef) == 48);

extern const OptionDef kOptionDefs[kOptionDefCount];
extern const uint8_t kOptionRowOrder[kOptionRowCount];

// Where the screen was opened from.
constexpr uint8_t kOptionsFromPrep = 0x1;
constexpr uint8_t kOptionsFromWorldMap = 0x2;

// The screen's state, in a record of its own: the scratch area other screens
// decompress into is overwritten by a window-colour change.
struct OptionsScreenState {
  int16_t row;  // 0..12
  int16_t topRow;
  int16_t rowsScrollY;
  int16_t unused;
  int16_t rowCount;
  uint8_t origin;
  TextLine nameLines[kOptionTextLines];
  TextLine valueLines[kOptionTextLines];
  TextLine explanationLine;
};
extern OptionsScreenState gOptionsScreen;

// The user area of the E_config process.
struct OptionsProcState {
  int16_t scrollStep;  // 0 idle, 1..3 scrolling up, 4..6 down
  uint8_t openUnitList;
};

extern const ProcCommand kOptionsMapScript[];
extern const ProcCommand kOptionsPrepScript[];
extern const ProcCommand kOptionsWorldMapScript[];

void StartOptionsScreen();                          // the map menu's: in tree 3
void StartOptionsFromPrep(Proc* parent);            // a blocking child of the preparations
void StartOptionsScreenFromWorldMap(Proc* parent);  // a blocking child of the world map

void SetupOptionsMenu(Proc* config);
void OptionsMenuLoop(Proc* config);
int OptionsMenuExit(Proc* config);  // 0 after switching to the unit list
void MarkOptionsFromPrep(Proc* config);
void MarkOptionsFromWorldMap(Proc* config);

int ChangeOptionValue(Proc* config);  // 1 when the value changed
int ChangeMusicOption(Proc* config);
int ChangeWindowColourOption(Proc* config);

void DrawOptionRow(int row, int lineSlot, int tileRow);
void DrawOptionRows(int row, int offset);
