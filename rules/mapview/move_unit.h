// Moving units: the sprites of units that walk, turn, fade or flash on the
// battle map. Each one is a "MOVEUNIT" process holding one of four fixed
// slots with its own copy of the class's walking graphics, a position in
// 1/16 pixel and a byte-coded movement script played frame by frame.
#pragma once

#include <cstdint>

struct MapUnit;
struct Proc;
struct ProcCommand;
struct SpriteAnimHandle;

constexpr int kMoveUnitSlotCount = 4;
constexpr int kMovementScriptBytes = 64;
constexpr int kMoveUnitGraphicsBytes = 0x2200;  // one slot's decompressed walking graphics
constexpr uint8_t kMoveUnitProcTag = 4;
constexpr int kMoveUnitProcTree = 5;

// Movement script codes.
constexpr uint8_t kMoveStepLeft = 0;
constexpr uint8_t kMoveStepRight = 1;
constexpr uint8_t kMoveStepDown = 2;
constexpr uint8_t kMoveStepUp = 3;
constexpr uint8_t kMoveStop = 4;
constexpr uint8_t kMoveFaceLeft = 5;  // 5..8 face left, right, down, up
constexpr uint8_t kMoveWait = 9;      // then a signed frame count
constexpr uint8_t kMoveBlockedMarker = 10;
constexpr uint8_t kMoveNothing = 11;
constexpr uint8_t kMoveSpeed = 12;  // then a signed speed setting
constexpr uint8_t kMoveCameraOn = 13;
constexpr uint8_t kMoveCameraOff = 14;
constexpr uint8_t kMoveEnd = 0xFF;

// The blocked marker's graphics and animation in the user's ROM; the world
// map's encounter mark is the same picture.
constexpr uint32_t kBlockedMarkerGraphics = 0x08A54240;
constexpr uint32_t kBlockedMarkerAnimation = 0x08A4D444;

// Speed settings: bit 7 silences the footsteps, bit 6 makes the rest a
// fixed speed; 64 is the class's walking speed whatever the options.
constexpr int kMoveSpeedSilent = 0x80;
constexpr int kMoveSpeedFixed = 0x40;

// States.
constexpr uint8_t kMoveUnitEmpty = 0;
constexpr uint8_t kMoveUnitIdle = 1;
constexpr uint8_t kMoveUnitMoving = 2;
constexpr uint8_t kMoveUnitWaiting = 3;
constexpr uint8_t kMoveUnitResume = 4;
constexpr uint8_t kMoveUnitWaitingForMarker = 5;
constexpr uint8_t kMoveUnitFixedOnScreen = 6;
constexpr uint8_t kMoveUnitFading = 7;

// Facings (animation ids).
constexpr uint8_t kFacingAfterSpawn = 11;
constexpr uint8_t kFacingStanding = 15;

struct MoveUnitSlot {
  uint8_t inUse;        // 0 free, else slot number + 1
  uint8_t paletteBank;  // sprite palette 0..15
  uint16_t tileBase;    // sprite tile of the slot's band
  uint8_t scriptPosition;
  uint8_t script[kMovementScriptBytes];
  uint8_t unused[3];
  Proc* owner;  // the MOVEUNIT process holding the slot
};
static_assert(sizeof(MoveUnitSlot) == 80);

extern MoveUnitSlot gMoveUnitSlots[kMoveUnitSlotCount];

// The user area of a MOVEUNIT process.
struct MoveUnit {
  MapUnit* unit;  // or null
  SpriteAnimHandle* sprite;
  MoveUnitSlot* slot;
  uint32_t tileAddress;  // console VRAM of the slots' tile area
  uint8_t slotNumber;
  uint8_t cameraFollow;
  uint8_t state;
  uint8_t hidden;
  uint8_t klass;
  uint8_t facing;
  uint8_t stepCounter;
  uint8_t hurry;
  uint16_t attributes;  // added to every sprite tile attribute (priority 2)
  uint16_t progress;    // 1/256 tile within the step; frames left while waiting
  int16_t speed;        // the speed setting
  int16_t x;            // 1/16 pixel
  int16_t y;
  int16_t xOffset;
  int16_t yOffset;
  uint8_t unused[6];
  Proc* proc;  // its own process
};
static_assert(sizeof(MoveUnit) == 64);

extern const ProcCommand kMoveUnitScript[];
extern const ProcCommand kMoveUnitFadeOutScript[];
extern const ProcCommand kMoveUnitBlockedMarkerScript[];
extern const ProcCommand kMoveStepSoundScript[];

// The walking graphics of each class id (0..127), built at start-up from
// the ROM's table; both null where the class has none or the table was
// not found.
constexpr int kMoveUnitSpriteTableCount = 128;
constexpr int kMoveUnitSpriteRecordSize = 8;  // in the ROM: two 32-bit addresses
struct MoveUnitSpriteRecord {
  const void* graphics;   // compressed walking graphics
  const void* animation;  // sprite animation data
};
extern MoveUnitSpriteRecord gMoveUnitSpriteTable[kMoveUnitSpriteTableCount];
extern uint8_t gMoveUnitSpriteTableFound;
bool MoveUnitSpriteTableFingerprint(const uint8_t* records, uint32_t address);
void BuildMoveUnitSpriteTable(const uint8_t* records);  // null: no table

// Footstep cycles.
struct MoveStepSoundCycle {
  uint16_t period;
  uint16_t secondOffset;
  uint16_t sounds[32];  // by step within the period; 0 silent
};
constexpr int kMoveStepSoundCycleCount = 13;
extern const MoveStepSoundCycle kMoveStepSoundTable[kMoveStepSoundCycleCount];
const MoveStepSoundCycle* MoveStepSoundCycleOfClass(int klass);  // null: silent class

// The single footstep process: up to two sounds for its next two frames.
struct MoveStepSoundState {
  int16_t first;  // 0 empty
  int16_t second;
  int16_t firstX;
  int16_t secondX;
};

// Creation: null when all four slots are busy or no process can be had.
MoveUnit* MoveUnitSpawn(int x, int y, int klass, int paletteBank);
MoveUnit* MoveUnitSpawnForUnit(MapUnit* unit);
MoveUnit* MoveUnitSpawnWithAppearance(MapUnit* unit, int klass, int paletteBank);
MoveUnit* MoveUnitSpawnForUnitAt(MapUnit* unit, int screenX, int screenY);
int UnitMapPaletteBank(const MapUnit* unit);  // 12 player, 14 other army, 13 enemy, 11 ids 0xC0 on

// Scripts and motion.
void MoveUnitRunScript(MoveUnit* mu, const uint8_t* script);  // 64 bytes
void MoveUnitRunScriptOnActive(const uint8_t* script);
void MoveUnitSetSpeed(MoveUnit* mu, int value);
void MoveUnitSetPixelPosition(MoveUnit* mu, int x, int y);
void MoveUnitHide(MoveUnit* mu);
void MoveUnitShow(MoveUnit* mu);
void MoveUnitClearCameraFollow(MoveUnit* mu);
void MoveUnitSetLinkFlag(MoveUnit* mu);
void MoveUnitSetAnimation(MoveUnit* mu, int id);
void MoveUnitSetFacingByClass(MoveUnit* mu);
void MoveUnitFaceDefault();
void MoveUnitChangeClass(MoveUnit* mu, int klass, const uint16_t* colours);
void MoveUnitSetPalette(MoveUnit* mu, int bank);
void MoveUnitResetAnimSpeedAll();
int MoveUnitGetSpeed(const MoveUnit* mu);  // 1/256 tile per frame
void PlayMoveStepSound(MoveUnit* mu);
void QueueMoveStepSound(int id, int offset, int position);

// Queries.
bool MoveUnitIsAnyMoving();
bool MoveUnitIsMoving(const MoveUnit* mu);
bool IsAnyMoveUnitActive();
bool MoveUnitHasFreeSlot();
MoveUnit* MoveUnitFindForUnit(const MapUnit* unit);

// Ending and holding.
void MoveUnitEnd(MoveUnit* mu);
void MoveUnitEndAll();
void MoveUnitClearSlots();  // all four slots free (start-up)
void MoveUnitPauseAll();
void MoveUnitResumeAll();
void MoveUnitHurryAll();
void MoveUnitSortPriorities();

// Effects.
void MoveUnitStartDeathFade(MoveUnit* mu);
bool IsMoveUnitDeathFadeActive();  // a defeated unit is fading out
void MoveUnitStartFlash(MoveUnit* mu, int flash);
void MoveUnitSetFlashPalette(MoveUnit* mu, int flash);
void MoveUnitStartPaletteFade(MoveUnit* mu);
void MoveUnitStartFlashSequence(MoveUnit* mu, int flash);
void MoveUnitSpinAway(MoveUnit* mu);
void MoveUnitNormalSpeedThenFreeze(MoveUnit* mu);
void MoveUnitQuarterSpeedThenFreeze(MoveUnit* mu);
constexpr int kMoveUnitFlashCount = 6;
constexpr int kMoveUnitFlashPalette = 5;  // sprite palette of every flash

// The per-frame routine and drawing, for the process and the tests.
void MoveUnitTick(Proc* proc);
// Where the walking sprite goes this frame: false when it is not drawn;
// else the SpriteAnimDisplay position (y with the semi-transparent bit).
bool MoveUnitDrawPosition(const MoveUnit* mu, int* x, int* y);
