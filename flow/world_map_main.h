// The world map's main process: between two chapters it sets the world map
// up, plays the story step, lets monsters appear and then runs the free
// cursor, the lord's walks, the menus and their sub-screens, and finally
// enters a node, which leaves the world map for the chapter played there.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;

// The world map's background tiles (the roads), which the region map
// overwrites and loads again when it closes.
constexpr uint32_t kWorldMapBgTilesRom = 0x0911A0B0;
constexpr uint32_t kWorldMapBgTilesVram = 0x06005000;
// The world map's sprites: their colours (sprite banks 3 and 4), the sheet
// at sprite tile 0x80 and the marks' sheet, copied as 12 rows of 4 tiles
// from sprite tile 0x14.
constexpr uint32_t kWorldMapSpriteColorsRom = 0x09119C18;
constexpr uint32_t kWorldMapUnitTilesRom = 0x091184E0;
constexpr uint32_t kWorldMapMarkTilesRom = 0x091195E8;
constexpr int kWorldMapMarkTileRows = 12;
constexpr int kWorldMapMarkTilesPerRow = 4;

// Entry modes: set by whoever starts or restarts the process.
constexpr int kWorldMapEntryPostGame = 4;
constexpr int kWorldMapEntryFreeRoam = 12;
constexpr int kWorldMapEntryStory = 16;
constexpr int kWorldMapEntryFadeIn = 0x4;  // fade in at the next pass through label 2 or 3
constexpr int kWorldMapEntryTaken = 0x44;  // cleared when the fade-in is taken

// WorldMapMainProc::walkFlags.
constexpr uint8_t kWorldMapWalkHurry = 0x2;  // A may hurry the walk

// The labels of the main script.
enum WorldMapMainLabel : uint16_t {
  kWorldMapLabelEvents = 0,  // 0 and 1 share their place
  kWorldMapLabelEventsAlt = 1,
  kWorldMapLabelMonsters = 2,
  kWorldMapLabelFreeCursor = 3,
  kWorldMapLabelCursorLoop = 4,
  kWorldMapLabelFieldMenu = 5,
  kWorldMapLabelWalk = 6,
  kWorldMapLabelWalkSteps = 7,
  kWorldMapLabelJump = 8,
  kWorldMapLabelUnitList = 9,
  kWorldMapLabelGuide = 10,
  kWorldMapLabelOptions = 11,
  kWorldMapLabelStatus = 12,
  kWorldMapLabelSave = 13,
  kWorldMapLabelEnter = 14,
  kWorldMapLabelEnterNow = 15,
  kWorldMapLabelFight = 16,
  kWorldMapLabelEncounter = 17,
  kWorldMapLabelNodeMenu = 18,
  kWorldMapLabelArmory = 19,
  kWorldMapLabelVendor = 20,
  kWorldMapLabelSecretShop = 21,
  kWorldMapLabelItems = 22,
  kWorldMapLabelAfterScreen = 23,
  kWorldMapLabelAfterBase = 24,
  kWorldMapLabelLeave = 25,
  kWorldMapLabelAfterHeldScreen = 26,  // the guide's, the options' and the status window's shared return
};

// User area of the main process.
struct WorldMapMainProc {
  uint8_t walkFlags;
  int8_t cursorDelay;  // frames before a held direction moves the cursor again
  int32_t entryMode;
  uint8_t scrollState;  // bit 0: the last camera scroll has ended
  uint8_t targetNode;   // the node chosen to enter or walk to
  int8_t walkStep;      // the lord's place in the found path
  int8_t walkPause;     // frames before the walk's next step
  Proc* screen;
  Proc* nodeIcons;
  Proc* unitSprites;
  Proc* cursor;
  Proc* mapUnits;
};

extern const ProcCommand kWorldMapMainScript[];

WorldMapMainProc* WorldMapMainOf(Proc* main);
Proc* FindWorldMapMainProc();  // null when it does not run
bool IsWorldMapMainActive();

// The step of the controller's world-map child: the main process in tree 3,
// its entry mode from the play state and the world map's free roam.
void StartWorldMapFromGameCtrl(Proc* parent);
// Ends the main process, the dialogue, the faces and the animated sprites.
void EndWorldMapAndEvents();
// The running main process restarts at label 0 with the mode.
void JumpWorldMapMain(int mode);
void SetupWorldMapMain(Proc* main);
// Ends the per-line tables and every world-map support process.
void EndWorldMapHelperProcs();
// The story destination's chapter (node 0's without one), reached through
// the world map.
void SelectChapterOfCurrentNode();
void PlayWorldMapMusic();  // unless it already plays
int WorldMapSong();        // what PlayWorldMapMusic plays
// After `delay` frames shows or hides a portrait window; other kinds do
// nothing.
constexpr int kWorldMapTalkShow = 6;
constexpr int kWorldMapTalkHide = 7;
void StartWorldMapTalk(int delay, int kind, int window, int portrait, int ignoredA, int ignoredB, int flags);
void ReloadWorldMapSpriteGraphics();

// The free cursor and its pieces, each for the main process.
void WorldMapFreeCursorLoop(Proc* main);
// True when the choice sent the script to a label.
bool SelectWorldMapNode(Proc* main, int node);
int NextNodeForCursorJump(int node);        // -1: none shown
int NearestShownNodeToPoint(int x, int y);  // 0 when none is shown
void MoveWorldMapCursorByPad(Proc* main);
