// The preparations before a chapter's battle: the deployment map
// ("SALLYCURSOR") with its cursor, formation swaps and map menu, and the
// routines that end the preparations.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;
struct SpriteAnimHandle;

// Its process script ("SALLYCURSOR"); event command 0x3E starts it as a
// blocking child of the event.
extern const ProcCommand kSallyCursorScript[];
// The key legend under the map menu ("PrepKeyLegend").
const ProcCommand* PrepKeyLegendScript();

// Labels of "SALLYCURSOR".
enum SallyCursorLabel : uint16_t {
  kSallyLabelMapMenu = 0,         // dim the map and open the map menu
  kSallyLabelSelected = 1,        // a unit's ranges shown
  kSallyLabelMainMenu = 2,        // the main menu first, then the map
  kSallyLabelSwap = 3,            // formation: choose the target and swap
  kSallyLabelSwapCancelled = 4,   // back to the cursor on the unit
  kSallyLabelFromStatus = 5,      // back from the status screen
  kSallyLabelStatusLifted = 6,    // back from the status screen, a unit lifted
  kSallyLabelCursor = 9,          // the free cursor
  kSallyLabelReselect = 11,       // the lifted unit's ranges again
  kSallyLabelShowFixedTile = 52,  // unused: the fixed tile redrawn, then the menu
  kSallyLabelPlaceFixed = 53,     // unused: the fixed unit placed on its tile
  kSallyLabelRemoveFixed = 54,    // unused: the fixed unit taken off its tile
  kSallyLabelMenuFromMain = 50,   // the map redrawn under the map menu
  kSallyLabelBackToMain = 51,     // the main menu again
  kSallyLabelBegin = 55,          // begin the chapter
  kSallyLabelChapterStatus = 56,  // unused: chapter status
  kSallyLabelOptions = 57,
  kSallyLabelReopenMenu = 58,  // reached by the debug entry only
  kSallyLabelSave = 59,
  kSallyLabelShop = 60,
  kSallyLabelMenuInput = 61,  // the map menu takes keys
  kSallyLabelMenuBack = 62,   // back from options or saving
};

// Modes; the map menu's cursor starts on the entry whose id is the mode.
constexpr int32_t kSallyModeView = 1;
constexpr int32_t kSallyModeFormation = 2;
constexpr int32_t kSallyModeOptions = 8;
constexpr int32_t kSallyModeSave = 9;
constexpr int32_t kSallyModeDebug = 10;

// A swap target's marker: allowed, refused, or not judged yet.
constexpr uint8_t kSwapMarkerRefused = 0;
constexpr uint8_t kSwapMarkerAllowed = 1;
constexpr uint8_t kSwapMarkerUnjudged = 2;

struct SallyCursorState {
  int32_t mode;  // kSallyMode*
  SpriteAnimHandle* marker;
  uint8_t markerAllowed;  // kSwapMarker*
  uint8_t fromX;          // the tile the moved unit stands on
  uint8_t fromY;
};

Proc* FindSallyCursor();  // null when the preparations do not run
SallyCursorState* SallyCursorStateOf(Proc* sally);
void SendSallyCursorToMainMenu();  // state 51

// Whether the character may be moved on the preparations map.
bool IsUnitFreeToSwap(int character);

// The per-frame routine of the free cursor: the keys of state 9.
void PrepMapCursorInput(Proc* sally);
// The formation set-up of one preparations: once (the played state's
// formation-done flag keeps it over a save), then the camera at the top
// left and the preparations flag set.
void PrepMapStartFormation();
// The cursor on the leader's tile, or on the first free deployment tile.
void PlacePrepCursorOnLeader();
// Marks the chapter's free deployment tiles with 1 in the range grid.
void MarkFormationTiles();

// The song of the preparation screens: none in the link arena, the world
// map's on the world map, else this one.
constexpr int kPrepSong = 52;
void PlayPrepMusic();
// The save-slot picker under the parent, for a save during preparations,
// and the music and the chapter loop's way on after it.
void StartPrepSave(Proc* parent);
void EndPrepSave();
// A shop tile under the cursor opens the vendor or armory its location
// event names; anything else does nothing.
void OpenPrepShopAtCursor(Proc* parent);
// Ends the preparations: the records of who went out, the units kept on an
// extra map, and "SALLYCURSOR" ends so that the event script goes on.
void FinishPreparations();

// A unit's arc from its tile to tile (x, y), its map sprite hidden meanwhile.
extern const ProcCommand kSwapArcScript[];
void StartSwapArc(Proc* parent, MapUnit* unit, int x, int y);
// The marker over a moved unit's tile, at its screen position.
void DrawSwapShadow(int x, int y);

// An arc over a straight distance d (pixels): its length in frames and the
// divisor of its sideways swing, both linear in d (0 to 512, and beyond).
struct SwapArcPlan {
  int32_t distance;
  int32_t duration;
  int32_t divisor;
};
SwapArcPlan PlanSwapArc(int dx, int dy);

struct SwapArcState {
  MapUnit* unit;
  int32_t startX;  // map pixels
  int32_t startY;
  int32_t endX;
  int32_t endY;
  int32_t divisor;
  int32_t duration;
  int32_t frame;
};
// The arc's point at its frame, in map pixels.
void SwapArcPoint(const SwapArcState& arc, int* x, int* y);

// The automatic promotion checks' scene over: talk, faces, bubble text and
// animated sprites ended, default priorities, the screen fully darkened.
void EndPromotionSceneToBlack(Proc* proc);
