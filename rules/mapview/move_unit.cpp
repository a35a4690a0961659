/*
 * Moves up to four map figures along byte scripts, with their walking pictures, footsteps, flashes
 * and death fades. A spawn takes a free slot and starts a process whose user area is the MoveUnit;
 * the process's end gives the slot back. Once a frame MoveUnitTick reads script bytes when no step
 * or wait is in progress, advances the figure, then draws it from its walking animation or as a
 * standing sprite. Positions count sixteenths of a pixel, so a 16-pixel tile is 256. Flashes and
 * fades run as child processes of the figure and share one flash palette bank.
 */
#include "rules/mapview/move_unit.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "engine/core/curves.h"
#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_player.h"
#include "engine/sound/shortcuts.h"
#include "flow/game_options.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/camera_glide.h"
#include "port/core/firmware.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "port/video/sprite_shapes.h"
#include "rules/battle_setup.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/traps.h"
#include "rules/unit_table.h"

// The slots outlive the processes that use them: inUse and owner tell who holds one, and
// MoveUnitSpawn takes the first whose inUse is 0.
MoveUnitSlot gMoveUnitSlots[kMoveUnitSlotCount];
// Indexed by class id. A ROM record that lacks its graphics or its animation leaves both pointers
// null here.
MoveUnitSpriteRecord gMoveUnitSpriteTable[kMoveUnitSpriteTableCount];
uint8_t gMoveUnitSpriteTableFound;

namespace {

// Each slot's walking graphics, decompressed once at spawn.
EWRAM_DATA uint8_t gMoveUnitGraphics[kMoveUnitSlotCount][kMoveUnitGraphicsBytes];

constexpr uint32_t kMoveUnitTileVram = ObjTileAddress(0x380);  // sprite tile 0x380
constexpr int kMoveUnitVramTile = 0x380;
// The slots sit eight tiles apart but not in slot order: slot 1 starts at 0x390 and slot 2 at
// 0x388. kSlotGraphicsBuffers below swaps the same two, so a slot's buffer number is (tile base -
// 0x380) / 8; change the two arrays together.
constexpr uint16_t kSlotTileBases[kMoveUnitSlotCount] = {0x380, 0x390, 0x388, 0x398};
constexpr int kSlotGraphicsBuffers[kMoveUnitSlotCount] = {0, 2, 1, 3};
constexpr uint16_t kMoveUnitPriority = 0x800;
constexpr int kMoveUnitLayer = 10;
constexpr int kFadeLayer = 13;
constexpr int kSpawnAnimation = 4;

// Indexed by facing: 0 left, 1 right, 2 down, 3 up. The step codes of a movement script are the
// same four numbers.
constexpr int kDirectionX[4] = {-1, 1, 0, 0};
constexpr int kDirectionY[4] = {0, 0, 1, -1};
// Whole pixels per frame by the class sheet's walkSpeed; ClassWalkSpeed turns them into
// sixteenths.
constexpr int kWalkSpeedTable[2] = {2, 1};

constexpr int kMoveFadeOutFrames = 32;
constexpr int kFlashFadeFrames = 20;
constexpr int kFlashRestoreFrames = 17;
constexpr int kFlashToFrames = 8;
constexpr int kDeathSound = 214;
constexpr int kMarkerSound = 119;

// The blocked marker's graphics and animation in the user's ROM.
constexpr uint32_t kMarkerGraphics = kBlockedMarkerGraphics;
constexpr uint32_t kMarkerAnimation = kBlockedMarkerAnimation;
constexpr uint32_t kBlockedMarkerVram = ObjTileAddress(0x180);
// Palette bank 1 in the top four bits and tile 0x180, the tile that kBlockedMarkerVram addresses.
constexpr int kMarkerTileAttribute = 0x1180;
constexpr int kMoveMarkerLayer = 2;
constexpr int kMarkerShrinkFrames = 8;
constexpr int kMarkerLastFrame = 40;

// Null for an id outside the table and for a record missing either part, so callers need one check
// before using both pointers.
const MoveUnitSpriteRecord* SpriteRecordOf(int klass) {
  if (klass < 0 || klass >= kMoveUnitSpriteTableCount) return nullptr;
  const MoveUnitSpriteRecord* record = &gMoveUnitSpriteTable[klass];
  return record->graphics && record->animation ? record : nullptr;
}

// Class ids past the table have no sheet.
const ClassSheet* SheetOf(int klass) {
  return klass > 0 && klass < kMoveUnitSpriteTableCount ? ClassSheetOf(klass) : nullptr;
}

// Sixteenths of a pixel per frame: index 0 gives 32, a tile in 8 frames, and index 1 gives 16, a
// tile in 16. A class without a sheet walks at 32.
int ClassWalkSpeed(int klass) {
  const ClassSheet* sheet = SheetOf(klass);
  // A walk-speed index the table does not hold walks at the first speed.
  const int index = sheet && sheet->walkSpeed < 2 ? sheet->walkSpeed : 0;
  return kWalkSpeedTable[index] * 16;
}

uint32_t ClassAbilities(int klass) {
  const ClassSheet* sheet = SheetOf(klass);
  return sheet ? sheet->abilities : 0;
}

// Builds the sprite's tile word from palette bank, slot tile and priority bits. Bank 12 in slot 0
// gives 0xC000 + 0x380 + 0x800 = 0xCB80. The parts are added, so the bank must stay within 0 to
// 15.
uint16_t SpriteAttribute(const MoveUnit* mu, int bank) {
  return static_cast<uint16_t>(bank * 4096 + mu->slot->tileBase + mu->attributes);
}

// Changes the bank the sprite is drawn with and leaves slot->paletteBank alone. The flash effects
// rely on that: the slot still knows the unit's own bank when they restore it.
void SetSpritePalette(MoveUnit* mu, int bank) {
  if (mu->sprite) mu->sprite->tileBase = SpriteAttribute(mu, bank);
}

void FreezeSprite(MoveUnit* mu) {
  if (!mu->sprite) return;
  mu->sprite->countdown = 0;
  mu->sprite->speed = 0;
}

void SetSpriteSpeed(MoveUnit* mu, int speed) {
  if (!mu->sprite) return;
  mu->sprite->countdown = 0;
  mu->sprite->speed = static_cast<uint16_t>(speed);
}

void SwitchAnimation(MoveUnit* mu, int id) {
  if (mu->sprite) SpriteAnimSetAnimation(mu->sprite, id);
}

// Decompresses into the slot's own buffer without a length check; the size limit was applied by
// MoveUnitSpriteTableFingerprint. Without a record the buffer keeps what it held.
void LoadGraphics(MoveUnit* mu, const MoveUnitSpriteRecord* record) {
  uint8_t* buffer = gMoveUnitGraphics[kSlotGraphicsBuffers[mu->slotNumber]];
  if (record) Decompress(record->graphics, buffer);
  if (mu->sprite) mu->sprite->tileSource = buffer;
}

MoveUnit* UserOf(Proc* proc) { return ProcUserArea<MoveUnit>(proc); }

// The colours of the unit's own bank, the target of the flash fades.
const uint16_t* OwnColours(const MoveUnit* mu) {
  // The palette buffer holds 16 background banks before the 16 sprite banks, hence the 16 added to
  // the bank number.
  return &gPaletteBuffer[(16 + mu->slot->paletteBank) * kColorsPerPalette];
}

uint16_t gFlashPalettes[kMoveUnitFlashCount][kColorsPerPalette];

// Gives 16 colours for a flash number; a number out of range counts as flash 0. Apart from flash
// 1, the bank is one colour repeated, refilled on each call, so the pointer stays good after the
// return.
const uint16_t* FlashPalette(int flash) {
  constexpr uint16_t kFlashColours[kMoveUnitFlashCount] = {0x7FFF, 0, 0x001F, 0x03E0, 0x7C00, 0x07FE};
  if (flash < 0 || flash >= kMoveUnitFlashCount) flash = 0;
  // Flash 1 is the palette-fade system's working colours, as they are now.
  if (flash == 1) return gPaletteFadeEntries[16 + kMoveUnitFlashPalette].captured;
  for (uint16_t& colour : gFlashPalettes[flash]) colour = kFlashColours[flash];
  return gFlashPalettes[flash];
}

void LoadFlashPalette(int flash) {
  LoadPaletteData(FlashPalette(flash), (16 + kMoveUnitFlashPalette) * 32, 32);
}

// --- Child processes of a moving unit -------------------------------------

struct FadeOutState {
  MoveUnit* mu;
  int16_t counter;
};

// Lowers the sprite's blend weight by one every two frames. Starting from 32 it writes 16, 15, 15,
// 14 and so on down to 0 on the 32nd call, which also ends the unit. MoveUnitEnd comes last
// because the state must not be used after it.
void FadeOutStep(Proc* proc) {
  FadeOutState* s = ProcUserArea<FadeOutState>(proc);
  const int before = s->counter--;
  gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(before / 2);
  if (s->counter <= 0) MoveUnitEnd(s->mu);
}

struct PaletteRestoreState {
  MoveUnit* mu;
};

// Reads the bank when it runs, not when the effect began, so a MoveUnitSetPalette made during a
// flash is the one restored.
void PaletteRestore(Proc* proc) {
  MoveUnit* mu = ProcUserArea<PaletteRestoreState>(proc)->mu;
  SetSpritePalette(mu, mu->slot->paletteBank);
}

constexpr ProcCommand kPaletteRestoreScript[] = {
    ProcCmdName("MoveUnitPaletteRestore"),
    ProcCmdSleep(kFlashRestoreFrames),
    ProcCmdCall(PaletteRestore),
    ProcCmdEnd(),
};

constexpr ProcCommand kPaletteRestoreLateScript[] = {
    ProcCmdName("MoveUnitPaletteRestoreLate"),
    ProcCmdSleep(kFlashToFrames),
    ProcCmdCall(PaletteRestore),
    ProcCmdEnd(),
};

// The process is a child of the unit's own process. If none can be started the sprite stays on the
// flash bank until something else sets its palette.
void StartPaletteRestore(MoveUnit* mu, const ProcCommand* script) {
  Proc* proc = ProcSpawn(script, mu->proc);
  if (proc) ProcUserArea<PaletteRestoreState>(proc)->mu = mu;
}

// The flash sequence: one frame, on 2, off 3, on 2, off 3, on 1, then the
// fade back while the unit shakes for 12 frames, then the restore.
struct FlashSequenceState {
  MoveUnit* mu;
  int16_t frame;
};

// One entry per frame, 1 for the flash bank and 0 for the unit's own: frames 1, 2, 6, 7 and 11
// flash. The length of the table sets when the shake begins.
constexpr int kFlashSequenceOn[] = {0, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1};
constexpr int kFlashSequenceFrames = static_cast<int>(sizeof kFlashSequenceOn / sizeof kFlashSequenceOn[0]);
constexpr int kShakeFrames = 12;

// Frames 0 to 11 follow the table, frames 12 to 23 shake, and frame 24 ends the sequence. The fade
// begun on frame 12 lasts 20 frames; the restore begun on frame 24 sleeps 17 more, so the fade has
// run out by the time the sprite leaves the flash bank.
void FlashSequenceStep(Proc* proc) {
  FlashSequenceState* s = ProcUserArea<FlashSequenceState>(proc);
  MoveUnit* mu = s->mu;
  const int frame = s->frame++;
  if (frame < kFlashSequenceFrames) {
    SetSpritePalette(mu, kFlashSequenceOn[frame] ? kMoveUnitFlashPalette : mu->slot->paletteBank);
    return;
  }
  const int shake = frame - kFlashSequenceFrames;
  if (shake == 0) {
    SetSpritePalette(mu, kMoveUnitFlashPalette);
    StartPaletteFade(OwnColours(mu), 16 + kMoveUnitFlashPalette, kFlashFadeFrames, mu->proc);
  }
  if (shake < kShakeFrames) {
    // Two pixels right on even frames and two left on odd ones. The offset is kept apart from x,
    // so the unit's true position is untouched and clearing the offset ends the shake exactly.
    mu->xOffset = static_cast<int16_t>(shake % 2 == 0 ? 2 * 16 : -2 * 16);
    return;
  }
  mu->xOffset = 0;
  // Started under the unit's process, not this one, because this one is ended on the next line.
  StartPaletteRestore(mu, kPaletteRestoreScript);
  ProcTerminate(proc);
}

// Animation speed changes that freeze after a while.
struct FreezeLaterState {
  MoveUnit* mu;
};

void FreezeLater(Proc* proc) { FreezeSprite(ProcUserArea<FreezeLaterState>(proc)->mu); }

// The striker is turned before the freeze, so that the animation stops on the new facing.
void FaceActorsThenFreeze(Proc* proc) {
  FaceMapAnimStrikerAgain();
  FreezeLater(proc);
}

constexpr ProcCommand kFreezeAfter30Script[] = {
    ProcCmdName("MoveUnitSpinAway"),
    ProcCmdSleep(30),
    ProcCmdCall(FreezeLater),
    ProcCmdEnd(),
};

constexpr ProcCommand kFaceThenFreezeScript[] = {
    ProcCmdName("MoveUnitNormalSpeedThenFreeze"),
    ProcCmdSleep(30),
    ProcCmdCall(FaceActorsThenFreeze),
    ProcCmdEnd(),
};

constexpr ProcCommand kFreezeAfter20Script[] = {
    ProcCmdName("MoveUnitQuarterSpeedThenFreeze"),
    ProcCmdSleep(20),
    ProcCmdCall(FreezeLater),
    ProcCmdEnd(),
};

void StartFreezeLater(MoveUnit* mu, const ProcCommand* script) {
  Proc* proc = ProcSpawn(script, mu->proc);
  if (proc) ProcUserArea<FreezeLaterState>(proc)->mu = mu;
}

constexpr ProcCommand kFlashSequenceScript[] = {
    ProcCmdName("MoveUnitFlashSequence"),
    ProcCmdSetRoutine(FlashSequenceStep),
    ProcCmdEnd(),
};

// --- Blocked marker -------------------------------------------------------

struct MarkerState {
  SpriteAnimHandle* sprite;
  int16_t x;
  int16_t y;
  int16_t counter;
};

// Shows the marker for counts 0 to 39 and ends the process at 40, which is what a unit in
// kMoveUnitWaitingForMarker waits for. With no sprite it still counts, so the unit's wait is
// equally long.
void MarkerStep(Proc* proc) {
  MarkerState* s = ProcUserArea<MarkerState>(proc);
  const int counter = s->counter++;
  if (counter >= kMarkerLastFrame) {
    ProcTerminate(proc);
    return;
  }
  // Shrinks from 512 to 256 over counts 0 to 8, that is from twice the size to its own, then stays
  // there.
  const int scale =
      counter <= kMarkerShrinkFrames ? Interpolate(5, 512, 256, counter, kMarkerShrinkFrames) : 256;
  const int c = RomCosineTable()[0];
  const int sn = RomSineTable()[0];
  // The matrix maps screen pixels back to picture pixels, so a larger scale needs smaller entries.
  // For a c of 4096, scale 512 gives 65536 / 512 = 128, half a picture pixel per screen pixel, and
  // scale 256 gives 256.
  SetSpriteAffine(0, BiosDivide(c * 16, scale), BiosDivide(-sn * 16, scale), BiosDivide(sn * 16, scale),
                  BiosDivide(c * 16, scale));
  if (!s->sprite) return;
  // Affine mode (attribute 0 bit 8) and, while shrinking, double size (bit 9).
  const int mode = counter <= kMarkerShrinkFrames ? 0x300 : 0x100;
  // The masks keep a negative position inside its 9-bit or 8-bit field, for example y -3 becomes
  // 253. Unmasked, its high bits would spill into the mode bits.
  SpriteAnimDisplay(s->sprite, s->x & 0x1FF, (s->y & 0xFF) | mode);
}

void MarkerEnd(Proc* proc) { SpriteAnimFree(ProcUserArea<MarkerState>(proc)->sprite); }

void MarkerStart(Proc* proc) {
  if (!SoundEffectsOff()) StartSong(kMarkerSound);
  (void)proc;
}

// The screen place is worked out here once from the camera, so the marker does not follow a later
// scroll.
void StartBlockedMarker(const MoveUnit* mu) {
  SpriteAnimHandle* sprite = nullptr;
  // The marker's pictures come from the user's ROM; without them it only counts.
  if (IsInstalledRomRange(kMarkerGraphics, 4) && IsInstalledRomRange(kMarkerAnimation, 4)) {
    Decompress(ConsoleAddress<const void>(kMarkerGraphics), ConsoleAddress<void>(kBlockedMarkerVram));
    sprite = SpriteAnimCreate(ConsoleAddress<const void>(kMarkerAnimation), kMoveMarkerLayer);
    if (sprite) {
      SpriteAnimSetAnimation(sprite, 0);
      sprite->tileBase = kMarkerTileAttribute;
    }
  }
  Proc* proc = ProcSpawn(kMoveUnitBlockedMarkerScript, 3);
  if (!proc) {
    // No process means no MarkerEnd to free the sprite, so it is freed here. The waiting unit then
    // finds no marker running and goes on with its script.
    SpriteAnimFree(sprite);
    return;
  }
  MarkerState* s = ProcUserArea<MarkerState>(proc);
  s->sprite = sprite;
  s->x = static_cast<int16_t>(mu->x / 16 - gMapScreenState.cameraX + 8);
  s->y = static_cast<int16_t>(mu->y / 16 - gMapScreenState.cameraY - 4);
  s->counter = 0;
  MarkerStart(proc);
}

// --- Footstep sounds ------------------------------------------------------

void StepSoundClear(Proc* proc) { *ProcUserArea<MoveStepSoundState>(proc) = {}; }

// The state holds two sounds, played one yield apart, so that two units stepping in the same frame
// are heard one after the other.
void StepSoundFirst(Proc* proc) {
  const MoveStepSoundState* s = ProcUserArea<MoveStepSoundState>(proc);
  if (s->first) PlaySoundPanned(s->first, s->firstX);
}

void StepSoundSecond(Proc* proc) {
  const MoveStepSoundState* s = ProcUserArea<MoveStepSoundState>(proc);
  if (s->second) PlaySoundPanned(s->second, s->secondX);
}

// --- Script reading and motion ----------------------------------------------

// Reads the next script byte; a script without 4 or 0xFF in its 64 bytes
// reads as a stop past its end.
int NextScriptByte(MoveUnit* mu) {
  // Returns 0 to 255, or -1 past the end. The callers must test for -1 before using the value as
  // an operand.
  MoveUnitSlot* slot = mu->slot;
  if (slot->scriptPosition >= kMovementScriptBytes) {
    LogWarning("movement script of slot %d has no stop or end in its %d bytes; it stops", mu->slotNumber,
               kMovementScriptBytes);
    return -1;
  }
  return slot->script[slot->scriptPosition++];
}

// Does nothing when the facing is unchanged, so a straight walk does not restart its animation on
// each tile.
void ChangeFacing(MoveUnit* mu, int facing) {
  if (mu->facing == facing) return;
  mu->facing = static_cast<uint8_t>(facing);
  SwitchAnimation(mu, facing);
}

// Returns false when the unit's process ended.
bool ReadScript(MoveUnit* mu) {
  // Takes bytes until one needs time. Facing, speed and camera commands are handled at once and
  // the loop reads on; a step, wait, marker or stop returns. Since each pass consumes a byte and
  // NextScriptByte fails past the end, the loop is bounded.
  for (;;) {
    const int code = NextScriptByte(mu);
    if (code < 0 || code == kMoveStop) {
      mu->state = kMoveUnitIdle;
      return true;
    }
    switch (code) {
      case kMoveStepLeft:
      case kMoveStepRight:
      case kMoveStepDown:
      case kMoveStepUp:
        if (mu->facing != code) {
          ChangeFacing(mu, code);
          mu->state = kMoveUnitMoving;
        }
        return true;
      case 5:
      case 6:
      case 7:
      // Codes 5 to 8 turn the unit on the spot, to the facings 0 to 3.
      case 8: ChangeFacing(mu, code - kMoveFaceLeft); break;
      case kMoveWait: {
        const int n = NextScriptByte(mu);
        if (n < 0) {
          mu->state = kMoveUnitIdle;
          return true;
        }
        // While waiting, progress is a countdown in frames, not a distance. The tick that reads
        // the wait already takes one off, so a wait of 1 has the next byte read on the following
        // frame.
        mu->progress = static_cast<uint16_t>(static_cast<int8_t>(n));
        mu->state = kMoveUnitWaiting;
        return true;
      }
      case kMoveBlockedMarker:
        mu->state = kMoveUnitWaitingForMarker;
        StartBlockedMarker(mu);
        return true;
      case kMoveSpeed: {
        const int n = NextScriptByte(mu);
        if (n < 0) {
          mu->state = kMoveUnitIdle;
          return true;
        }
        mu->speed = static_cast<int8_t>(n);
        break;
      }
      case kMoveCameraOn: mu->cameraFollow = 1; break;
      case kMoveCameraOff: mu->cameraFollow = 0; break;
      // Ends the process and with it the MoveUnit; false tells MoveUnitTick not to touch mu again.
      case kMoveEnd: ProcTerminate(mu->proc); return false;
      default: break;
    }
  }
}

// Moves one frame along the facing. Progress counts the distance within the tile; reaching 256
// sets it to 0, which makes the next tick read the script.
void Advance(MoveUnit* mu) {
  const int s = MoveUnitGetSpeed(mu);
  // Facings of 4 and up are animations without a direction, so they index the tables as 0.
  const int facing = mu->facing < 4 ? mu->facing : 0;
  int progress = mu->progress + s;
  int x = mu->x + s * kDirectionX[facing];
  int y = mu->y + s * kDirectionY[facing];
  if (progress >= 256) {
    // Takes back what went beyond the tile. At speed 96 the third frame reaches 288, 32 too far: a
    // unit that left x 256 to the right stands at 544 and is set back to 512. Clearing the low
    // four bits then leaves a whole pixel.
    const int over = progress - 256;
    x = (x - over * kDirectionX[facing]) & ~15;
    y = (y - over * kDirectionY[facing]) & ~15;
    progress = 0;
  }
  mu->progress = static_cast<uint16_t>(progress);
  mu->x = static_cast<int16_t>(x);
  mu->y = static_cast<int16_t>(y);
  // While a camera glide is running the camera is left to it. Otherwise the camera is set from the
  // unit's new position, so this has to follow the move.
  if (mu->cameraFollow && !ProcFindByScript(kCameraGlideScript)) {
    gMapScreenState.cameraX = static_cast<int16_t>(CameraTargetX(x / 16));
    gMapScreenState.cameraY = static_cast<int16_t>(CameraTargetY(y / 16));
  }
  if (!(mu->speed & kMoveSpeedSilent)) PlayMoveStepSound(mu);
}

// Turns map pixels into screen pixels and tells whether to draw. The limits let a figure's foot
// cell lie up to 24 pixels off the left or top before it is dropped. The outputs are written even
// when the answer is false.
bool VisibleOnMap(const MoveUnit* mu, int px, int py, int* sx, int* sy) {
  *sx = px - gMapScreenState.cameraX;
  *sy = py - gMapScreenState.cameraY;
  if (*sx < -24 || *sx > 248 || *sy < -24 || *sy > 168) return false;
  const MapUnit* unit = mu->unit;
  // Fog hides enemy units alone. The tile tested is the one under the middle of the foot cell, so
  // a walking unit appears or vanishes halfway between two tiles. With no fog grid, or off the
  // map, the unit counts as hidden.
  if (unit && (unit->id & kSideMask) == kSideEnemy && gPlayState.fogVision) {
    const int tx = (px + 8) / 16;
    const int ty = (py + 8) / 16;
    uint8_t** fog = gBattleMapGrids.FogMap;
    const bool onMap = tx >= 0 && ty >= 0 && tx < gBattleMapGrids.width && ty < gBattleMapGrids.height;
    if (!fog || !onMap || fog[ty][tx] == 0) return false;
  }
  return true;
}

// The class whose standing sprite each slot's cell holds (0 none), so that
// its pictures are decompressed once rather than every frame.
uint8_t gStandingClass[kMoveUnitSlotCount];

// Reloads when the slot's class differs from the one last loaded, so a class change is picked up
// on the next draw. Class 0 has no sheet and returns early, which leaves 0 free to mean an empty
// cell.
bool LoadStandingSprite(MoveUnit* mu) {
  const ClassSheet* sheet = SheetOf(mu->klass);
  if (!sheet) return false;
  if (gStandingClass[mu->slotNumber] != mu->klass) {
    LoadMoveSlotSprite(sheet->mapSprite, mu->slotNumber);
    gStandingClass[mu->slotNumber] = mu->klass;
  }
  return true;
}

// The still counterpart of the walking animation, drawn from the map sprite cache. It honours the
// same offsets, hiding, fog and draw list, so a unit keeps its place when it switches between the
// two.
void DrawStanding(MoveUnit* mu) {
  if (mu->hidden) return;
  const int px = (mu->x + mu->xOffset) / 16;
  const int py = (mu->y + mu->yOffset) / 16;
  int sx = px;
  int sy = py;
  if (mu->state != kMoveUnitFixedOnScreen && !VisibleOnMap(mu, px, py, &sx, &sy)) return;
  if (!LoadStandingSprite(mu)) return;
  // The pictures are loaded once, but the frame is copied on each draw because the idle animation
  // moves on.
  CopyMoveSlotFrame(mu->slotNumber, ConsoleAddress<void>(kMoveUnitTileVram));
  PutMoveSlotSprite(mu->sprite ? mu->sprite->drawList : kMoveUnitLayer, sx, sy,
                    mu->slot->paletteBank * 4096 + kMoveUnitVramTile + mu->attributes, mu->klass,
                    mu->slotNumber);
}

// Runs when the process ends, whichever way it ends. The owner test matters after
// MoveUnitClearSlots: the slot may belong to a newer unit by then and must not be released for it.
void OnEnd(Proc* proc) {
  MoveUnit* mu = UserOf(proc);
  if (mu->slot && mu->slot->owner == proc) {
    mu->slot->inUse = 0;
    mu->slot->owner = nullptr;
  }
  SpriteAnimFree(mu->sprite);
  mu->sprite = nullptr;
}

MoveUnit* FirstLive() {
  Proc* proc = ProcFindByScript(kMoveUnitScript);
  return proc ? UserOf(proc) : nullptr;
}

// Hurrying lasts as long as the unit: nothing here sets it back, and a new spawn starts from a
// cleared state.
void HurryOne(Proc* proc) { UserOf(proc)->hurry = 1; }

}  // namespace

const ProcCommand kMoveUnitScript[] = {
    ProcCmdName("MOVEUNIT"),
    ProcCmdSetTag(kMoveUnitProcTag),
    ProcCmdSetOnEnd(OnEnd),
    ProcCmdSetRoutine(MoveUnitTick),
    ProcCmdEnd(),
};

const ProcCommand kMoveUnitFadeOutScript[] = {
    ProcCmdName("MoveUnitFadeOut"),
    ProcCmdSetRoutine(FadeOutStep),
    ProcCmdEnd(),
};

const ProcCommand kMoveUnitBlockedMarkerScript[] = {
    ProcCmdName("MoveUnitBlockedMarker"),
    ProcCmdSetOnEnd(MarkerEnd),
    ProcCmdSetRoutine(MarkerStep),
    ProcCmdEnd(),
};

const ProcCommand kMoveStepSoundScript[] = {
    ProcCmdName("MoveUnitStepSound"),
    ProcCmdCall(StepSoundClear),
    ProcCmdYield(),
    ProcCmdCall(StepSoundFirst),
    ProcCmdYield(),
    ProcCmdCall(StepSoundSecond),
    ProcCmdEnd(),
};

// --- Footstep table ---------------------------------------------------------

namespace {
// Steps left out stay 0, which means silence. A step must be below the period, or the counter
// never reaches it.
constexpr MoveStepSoundCycle Cycle(int period, int offset, std::initializer_list<std::pair<int, int>> steps) {
  MoveStepSoundCycle cycle{static_cast<uint16_t>(period), static_cast<uint16_t>(offset), {}};
  for (const auto& [step, id] : steps) cycle.sounds[step] = static_cast<uint16_t>(id);
  return cycle;
}
// The values index kMoveStepSoundTable, so both must keep the same order.
enum CycleIndex {
  kCycleA,
  kCycleA2,
  kCycleB,
  kCycleC,
  kCycleD,
  kCycleE,
  kCycleF,
  kCycleG,
  kCycleH,
  kCycleI,
  kCycleJ,
  kCycleK,
  kCycleL
};
}  // namespace

const MoveStepSoundCycle kMoveStepSoundTable[kMoveStepSoundCycleCount] = {
    Cycle(16, 2, {{0, 150}, {8, 151}}), Cycle(32, 2, {{0, 164}, {16, 165}}),
    Cycle(20, 1, {{0, 160}}),           Cycle(20, 1, {{0, 166}}),
    Cycle(20, 1, {{0, 774}}),           Cycle(21, 3, {{0, 154}, {3, 155}, {10, 156}}),
    Cycle(16, 1, {{0, 955}}),           Cycle(24, 1, {{0, 783}, {12, 782}}),
    Cycle(15, 1, {{0, 770}}),           Cycle(15, 1, {{0, 772}}),
    Cycle(10, 1, {{0, 776}}),           Cycle(21, 1, {{0, 778}, {3, 778}, {10, 778}}),
    Cycle(15, 1, {{0, 780}}),
};

// The ability bit is tested first, and the remaining ranges apply to classes without it. Class 33,
// for example, gets kCycleB with the bit and the default kCycleA without it. Null means a class
// that makes no sound.
const MoveStepSoundCycle* MoveStepSoundCycleOfClass(int klass) {
  auto in = [klass](int low, int high) { return klass >= low && klass <= high; };
  int cycle = kCycleA;
  if (ClassAbilities(klass) & 1) {
    cycle = in(31, 36) ? kCycleB : in(72, 73) ? kCycleC : in(95, 96) ? kCycleD : kCycleE;
  } else if (in(9, 12) || klass == 59 || klass == 90 || in(101, 105)) {
    cycle = kCycleA2;
  } else if (klass == 60) {
    cycle = kCycleF;
  } else if (klass == 80) {
    cycle = kCycleG;
  } else if (in(82, 83)) {
    cycle = kCycleH;
  } else if (in(84, 87)) {
    cycle = kCycleI;
  } else if (in(88, 89)) {
    cycle = kCycleJ;
  } else if (in(91, 92)) {
    cycle = kCycleK;
  } else if (in(93, 94)) {
    cycle = kCycleE;
  } else if (in(95, 96)) {
    cycle = kCycleD;
  } else if (klass == 97) {
    cycle = kCycleL;
  } else if (in(99, 100)) {
    cycle = kCycleB;
  } else if (klass == 120 || klass == 123) {
    return nullptr;
  }
  return &kMoveStepSoundTable[cycle];
}

// The first sound of a frame starts the process and takes the first place; the next takes the
// second with the offset added, so 150 with an offset of 2 plays as 152. Further sounds are
// dropped until the process ends.
void QueueMoveStepSound(int id, int offset, int position) {
  Proc* proc = ProcFindByScript(kMoveStepSoundScript);
  if (!proc) proc = ProcSpawn(kMoveStepSoundScript, 3);
  if (!proc) return;
  MoveStepSoundState* s = ProcUserArea<MoveStepSoundState>(proc);
  if (!s->first) {
    s->first = static_cast<int16_t>(id);
    s->firstX = static_cast<int16_t>(position);
  } else if (!s->second) {
    s->second = static_cast<int16_t>(id + offset);
    s->secondX = static_cast<int16_t>(position);
  }
}

// Called once per moving frame, so the rhythm runs in frames and not in distance. With kCycleA,
// counts 0 and 8 give 150 and 151, and count 16 starts over.
void PlayMoveStepSound(MoveUnit* mu) {
  const MoveStepSoundCycle* cycle = MoveStepSoundCycleOfClass(mu->klass);
  if (!cycle) return;
  const int id = cycle->sounds[mu->stepCounter % cycle->period];
  // Counted before the silence test, since most steps of a cycle have no sound and the cycle would
  // otherwise stop at the first of them.
  ++mu->stepCounter;
  if (!id) return;
  // The middle of the unit's cell on the screen, used for panning. A unit fixed on the screen
  // already holds screen coordinates, so the camera is not subtracted.
  const int position =
      mu->state == kMoveUnitFixedOnScreen ? mu->x / 16 : mu->x / 16 - gMapScreenState.cameraX + 8;
  QueueMoveStepSound(id, cycle->secondOffset, position);
}

// --- ROM table ----------------------------------------------------------------

bool MoveUnitSpriteTableFingerprint(const uint8_t* records, uint32_t) {
  // Entry 0 is not a class and has no graphics; class 1 has some.
  if (ReadUnaligned32(records) != 0 || ReadUnaligned32(records + kMoveUnitSpriteRecordSize) == 0)
    return false;
  // A single bad record rejects the candidate. An address is checked to lie in the ROM before its
  // header is read; records without graphics are allowed.
  for (int klass = 0; klass < kMoveUnitSpriteTableCount; ++klass) {
    const uint8_t* record = records + klass * kMoveUnitSpriteRecordSize;
    const uint32_t graphics = ReadUnaligned32(record);
    const uint32_t animation = ReadUnaligned32(record + 4);
    if (animation != 0 && !IsInstalledRomRange(animation, 4)) return false;
    if (graphics == 0) continue;
    if (animation == 0 || !IsInstalledRomRange(graphics, 4)) return false;
    // The header holds the compression type in bits 4 to 7 and the unpacked size from bit 8 up.
    const uint32_t header = ReadUnaligned32(ConsoleAddress<const uint8_t>(graphics));
    const uint32_t compression = header >> 4 & 0xF;
    if (compression > 3 || (header & 0xF) != 0) return false;
    uint32_t size = header >> 8;
    if (compression == 0) size = size >= 4 ? size - 4 : 0;  // a raw size counts its header
    // Keeps LoadGraphics within a slot's buffer, as that function does not measure what it
    // unpacks.
    if (size == 0 || size > kMoveUnitGraphicsBytes) return false;
  }
  return true;
}

void BuildMoveUnitSpriteTable(const uint8_t* records) {
  // Cleared before the null test, so a failed search leaves no pointers from an earlier table.
  std::memset(gMoveUnitSpriteTable, 0, sizeof gMoveUnitSpriteTable);
  gMoveUnitSpriteTableFound = records != nullptr;
  if (!records) return;
  for (int klass = 0; klass < kMoveUnitSpriteTableCount; ++klass) {
    const uint8_t* record = records + klass * kMoveUnitSpriteRecordSize;
    const uint32_t graphics = ReadUnaligned32(record);
    const uint32_t animation = ReadUnaligned32(record + 4);
    if (!graphics || !animation) continue;
    gMoveUnitSpriteTable[klass] = {ConsoleAddress<const void>(graphics),
                                   ConsoleAddress<const void>(animation)};
  }
}

// --- Creation -------------------------------------------------------------------

MoveUnit* MoveUnitSpawn(int x, int y, int klass, int paletteBank) {
  // Takes tile coordinates and returns null when the slots are full or no process can start. A
  // class without pictures still gets a live unit that can follow a script; its sprite is null,
  // and the helpers that touch the sprite test for that.
  int number = 0;
  while (number < kMoveUnitSlotCount && gMoveUnitSlots[number].inUse) ++number;
  if (number == kMoveUnitSlotCount) return nullptr;
  // Asked before the spawn, because afterwards the new process itself would be found.
  const bool another = ProcFindByScript(kMoveUnitScript) != nullptr;
  Proc* proc = ProcSpawn(kMoveUnitScript, kMoveUnitProcTree);
  if (!proc) return nullptr;
  MoveUnitSlot* slot = &gMoveUnitSlots[number];
  slot->inUse = static_cast<uint8_t>(number + 1);
  slot->paletteBank = static_cast<uint8_t>(paletteBank & 0xF);
  slot->tileBase = kSlotTileBases[number];
  slot->scriptPosition = 0;
  slot->owner = proc;

  // The slot's standing cell may hold the last user's pictures, so the first standing draw has to
  // load its own.
  gStandingClass[number] = 0;
  MoveUnit* mu = UserOf(proc);
  *mu = {};
  mu->proc = proc;
  mu->slot = slot;
  mu->slotNumber = static_cast<uint8_t>(number);
  mu->state = kMoveUnitIdle;
  mu->x = static_cast<int16_t>(x * 256);
  mu->y = static_cast<int16_t>(y * 256);
  mu->facing = kFacingAfterSpawn;
  // Puts a second unit out of step with one already there. In a 16-frame cycle 254 is position 14,
  // so its first sound comes two frames after that of a unit starting at 0.
  mu->stepCounter = another ? 254 : 0;
  mu->klass = static_cast<uint8_t>(klass);
  mu->tileAddress = kMoveUnitTileVram;
  mu->attributes = kMoveUnitPriority;

  const MoveUnitSpriteRecord* record = SpriteRecordOf(klass);
  if (record) {
    mu->sprite = SpriteAnimCreate(record->animation, kMoveUnitLayer);
    if (mu->sprite) SpriteAnimSetAnimation(mu->sprite, kSpawnAnimation);
    LoadGraphics(mu, record);
  }
  SetSpritePalette(mu, slot->paletteBank);
  return mu;
}

// The top two bits of the id give the side: 0x05 has bank 12, 0x45 bank 14, 0x85 bank 13, and 0xC0
// and up bank 11. The unit must not be null.
int UnitMapPaletteBank(const MapUnit* unit) {
  if (unit->id >= 0xC0) return 11;
  constexpr int kBanks[4] = {12, 14, 13, 11};
  return kBanks[(unit->id & kSideMask) >> 6];
}

// Class and colours come from the caller and may differ from the unit's own. Keeping the unit
// pointer is what lets the fog test and MoveUnitFindForUnit work.
MoveUnit* MoveUnitSpawnWithAppearance(MapUnit* unit, int klass, int paletteBank) {
  MoveUnit* mu = MoveUnitSpawn(unit->x, unit->y, klass, paletteBank);
  if (!mu) return nullptr;
  mu->unit = unit;
  mu->cameraFollow = 1;
  return mu;
}

MoveUnit* MoveUnitSpawnForUnit(MapUnit* unit) {
  if (!unit) return nullptr;
  int klass = UnitClassNumber(unit);
  if (unit->state & kUnitOnBallista) {
    const TrapEntry* ballista = GetTrapEntry(unit->ballistaEntry);
    // Kinds 53, 54 and 55 become classes 103, 104 and 105. With no trap entry or another kind the
    // unit keeps its own class.
    const int kind = ballista ? ballista->data[0] - 53 : -1;
    if (kind >= 0 && kind <= 2) klass = 103 + kind;
  }
  return MoveUnitSpawnWithAppearance(unit, klass, UnitMapPaletteBank(unit));
}

MoveUnit* MoveUnitSpawnForUnitAt(MapUnit* unit, int screenX, int screenY) {
  MoveUnit* mu = MoveUnitSpawnForUnit(unit);
  if (!mu) return nullptr;
  mu->x = static_cast<int16_t>(screenX * 16);
  mu->y = static_cast<int16_t>(screenY * 16);
  // In this state the tick neither reads a script nor moves the unit, and drawing skips the camera
  // and the fog. Running a script on it would replace the state and make the position count as map
  // pixels.
  mu->state = kMoveUnitFixedOnScreen;
  return mu;
}

// --- Scripts and motion -----------------------------------------------------------

void MoveUnitRunScript(MoveUnit* mu, const uint8_t* script) {
  // Copies the full script length whatever the script's own end, so the caller's array must be
  // that long. The copy lets the caller reuse its array at once. Progress is not reset: a tile
  // already begun is finished before the first byte is read.
  std::memcpy(mu->slot->script, script, kMovementScriptBytes);
  mu->slot->scriptPosition = 0;
  mu->state = kMoveUnitMoving;
  PlayMoveStepSound(mu);
}

void MoveUnitRunScriptOnActive(const uint8_t* script) {
  if (MoveUnit* mu = FirstLive()) MoveUnitRunScript(mu, script);
}

void MoveUnitSetSpeed(MoveUnit* mu, int value) {
  mu->speed = static_cast<int16_t>(value < 256 ? value : 256);
}

void MoveUnitSetPixelPosition(MoveUnit* mu, int x, int y) {
  mu->x = static_cast<int16_t>(x * 16);
  mu->y = static_cast<int16_t>(y * 16);
}

void MoveUnitHide(MoveUnit* mu) { mu->hidden = 1; }
void MoveUnitShow(MoveUnit* mu) { mu->hidden = 0; }
void MoveUnitClearCameraFollow(MoveUnit* mu) { mu->cameraFollow = 0; }
void MoveUnitSetLinkFlag(MoveUnit* mu) { mu->cameraFollow = 1; }

void MoveUnitSetAnimation(MoveUnit* mu, int id) {
  // The tick chooses its way of drawing by this value: kFacingStanding draws the map sprite, other
  // values the walking animation.
  mu->facing = static_cast<uint8_t>(id);
  if (id == kFacingStanding) {
    LoadStandingSprite(mu);
    QueueMoveSlotFrame(mu->slotNumber, ConsoleAddress<void>(kMoveUnitTileVram));
  } else {
    SwitchAnimation(mu, id);
  }
}

void MoveUnitSetFacingByClass(MoveUnit* mu) {
  // 2, facing down, or 1, facing right, for classes with ability bit 0.
  const int facing = 2 - static_cast<int>(ClassAbilities(mu->klass) & 1);
  mu->facing = static_cast<uint8_t>(facing);
  SwitchAnimation(mu, facing);
}

void MoveUnitFaceDefault() {
  if (MoveUnit* mu = FirstLive()) MoveUnitSetFacingByClass(mu);
}

// Keeps the slot, place and palette bank and swaps the pictures under them. The sprite is left
// frozen, so a caller that wants it to walk must set the speed again. Null colours keep the bank
// as it is.
void MoveUnitChangeClass(MoveUnit* mu, int klass, const uint16_t* colours) {
  FreezeSprite(mu);
  mu->klass = static_cast<uint8_t>(klass);
  const MoveUnitSpriteRecord* record = SpriteRecordOf(klass);
  if (record && mu->sprite) SpriteAnimReplaceData(mu->sprite, record->animation);
  if (record) LoadGraphics(mu, record);
  if (colours) LoadPaletteData(colours, (16 + mu->slot->paletteBank) * 32, 32);
}

void MoveUnitSetPalette(MoveUnit* mu, int bank) {
  // Stored in the slot as well as on the sprite, so that flashes ending later return to this bank.
  mu->slot->paletteBank = static_cast<uint8_t>(bank & 0xF);
  SetSpritePalette(mu, mu->slot->paletteBank);
}

// Gets sprites going again that an effect has slowed or frozen.
void MoveUnitResetAnimSpeedAll() {
  for (const MoveUnitSlot& slot : gMoveUnitSlots) {
    if (slot.inUse && slot.owner) SetSpriteSpeed(UserOf(slot.owner), kSpriteAnimNormalSpeed);
  }
}

int MoveUnitGetSpeed(const MoveUnit* mu) {
  // Hurrying covers a whole tile per frame and overrides the unit's speed, the options and the A
  // button.
  if (mu->hurry) return 256;
  const int v = mu->speed & 0x7F;
  const bool aHeld = gKeyState && (gKeyState->held & kKeyA);
  const bool fast = GetGameOption(OptionField::kFastSpeed) != 0;
  // No speed set: the player decides. Holding A gives 128, two frames a tile, unless option bit 12
  // is set; the fast option gives 64, four frames a tile; otherwise the class walks at its own
  // speed.
  if (v == 0) {
    if (!IsOptionBit12Set() && aHeld) return 128;
    if (fast) return 64;
    return ClassWalkSpeed(mu->klass);
  }
  // Speeds with the fixed bit ignore the A button and the fast option: the bit alone means the
  // class's speed, and the bit plus n means n.
  if (v == kMoveSpeedFixed) return ClassWalkSpeed(mu->klass);
  if (v & kMoveSpeedFixed) return v - 64 < 128 ? v - 64 : 128;
  // A plain speed is quadrupled by either the fast option or A, not by both in turn, and stops at
  // 128: 16 becomes 64, and 40 becomes 128 instead of 160.
  const int speed = fast || aHeld ? v * 4 : v;
  return speed < 128 ? speed : 128;
}

// --- Per frame --------------------------------------------------------------------

bool MoveUnitDrawPosition(const MoveUnit* mu, int* x, int* y) {
  if (mu->hidden) return false;
  const int px = (mu->x + mu->xOffset) / 16;
  const int py = (mu->y + mu->yOffset) / 16;
  // The caller's coordinates are used as they stand, without the shift to the foot cell's bottom
  // middle that map units get below.
  if (mu->state == kMoveUnitFixedOnScreen) {
    *x = px & 0x1FF;
    *y = py & 0xFF;
    return true;
  }
  int sx = 0;
  int sy = 0;
  if (!VisibleOnMap(mu, px, py, &sx, &sy)) return false;
  *x = (sx + 8) & 0x1FF;
  *y = ((sy + 16) & 0xFF) | (mu->state == kMoveUnitFading ? 0x400 : 0);
  return true;
}

namespace {

// On the link arena's map a standing figure larger than its cell is drawn
// whole at half its size in its foot cell (DrawCellFigure). A moving
// figure there takes the same half size about the same point, the foot
// cell's bottom middle: a unit stepping out of its team's row, warping or
// fighting keeps the size it stands at, and does not stand over its
// neighbours at its own size.
constexpr int kHalfFigureMirroredGroup = kCellFigureAffineGroup - 1;
constexpr int kHalfFigurePieces = 8;
// The matrix steps two picture pixels for each screen pixel, which halves the picture.
constexpr int kHalfScale = 2 * 256;
constexpr uint16_t kAffineFlag = 0x100;
constexpr uint16_t kDoubleOrOff = 0x200;
constexpr uint16_t kMirrorFlags = 0x3000;
constexpr uint16_t kMirrorH = 0x1000;
constexpr uint16_t kMirrorV = 0x2000;
// Per slot: the halved pieces, then the frame's source tile numbers, which
// the frame's tile upload reads after them. Kept until the frame's sprites
// are written.
uint16_t gHalfFigureLists[kMoveUnitSlotCount][1 + 4 * kHalfFigurePieces];

// The caller must have checked that the sprite exists. Frames that already use affine entries or
// have more than eight pieces are left at full size, since the halved list has no room for them.
bool DrawsHalfFigure(const MoveUnit* mu) {
  if (!(gMapScreenState.flags & kMapFlagLinkArena) || !mu->unit) return false;
  const SpriteAnimHandle* handle = mu->sprite;
  if (!handle->spriteList || handle->affineEntries || handle->spriteList[0] > kHalfFigurePieces) return false;
  return UnitListFigureKind(mu->unit) != kMapSprite16x16;
}

// Sign-extends a sprite coordinate field: 9-bit 0x1F0 is 496, at or above 256, and so becomes -16.
int SignedBits(int value, int bits) { return value >= 1 << (bits - 1) ? value - (1 << bits) : value; }

void DrawHalfFigure(MoveUnit* mu, int x, int y) {
  SpriteAnimHandle* handle = mu->sprite;
  const uint16_t* list = handle->spriteList;
  const int count = list[0];
  // The mask works as a bound because the slot count is a power of two.
  uint16_t* halved = gHalfFigureLists[mu->slotNumber & (kMoveUnitSlotCount - 1)];
  halved[0] = static_cast<uint16_t>(count);
  for (int i = 0; i < count; ++i) {
    const uint16_t* piece = list + 1 + 3 * i;
    uint16_t* out = halved + 1 + 3 * i;
    int width = 0, height = 0;
    SpriteShapeSize(piece[0] >> 14, piece[1] >> 14, &width, &height);
    // Halved about the anchor: the piece's middle comes to half its
    // distance, and its box (not doubled) shows the halved picture about
    // that middle.
    const int px = SignedBits(piece[1] & 0x1FF, 9) / 2 - width / 4;
    const int py = SignedBits(piece[0] & 0xFF, 8) / 2 - height / 4;
    // An affine sprite has no flip bits, as its group number takes their place. Mirrored pieces
    // therefore use a second group whose matrix has negative scales.
    const bool mirror = (piece[1] & kMirrorFlags) != 0;
    const int group = mirror ? kHalfFigureMirroredGroup : kCellFigureAffineGroup;
    out[0] = static_cast<uint16_t>((piece[0] & ~(0xFF | kDoubleOrOff)) | kAffineFlag | (py & 0xFF));
    out[1] = static_cast<uint16_t>((piece[1] & 0xC000) | group << 9 | (px & 0x1FF));
    out[2] = piece[2];
    // The source tile numbers follow the pieces, one for each, and are copied unchanged because
    // the pictures themselves are the same.
    halved[1 + 3 * count + i] = list[1 + 3 * count + i];
    if (mirror) {
      SetSpriteAffine(kHalfFigureMirroredGroup, piece[1] & kMirrorH ? -kHalfScale : kHalfScale, 0, 0,
                      piece[1] & kMirrorV ? -kHalfScale : kHalfScale);
    }
  }
  SetSpriteAffine(kCellFigureAffineGroup, kHalfScale, 0, 0, kHalfScale);
  const uint16_t* own = handle->spriteList;
  // Swapped in for the draw alone. The animation's own list is put back so that stepping and the
  // next frame's halving start from the full-size pieces.
  handle->spriteList = halved;
  SpriteAnimDraw(handle, x, y);
  handle->spriteList = own;
}

}  // namespace

void MoveUnitTick(Proc* proc) {
  MoveUnit* mu = UserOf(proc);
  // Progress 0 means that no step or wait is under way. Reading comes before moving, so a step
  // read now already moves the unit in this frame.
  if ((mu->state == kMoveUnitMoving || mu->state == kMoveUnitWaiting) && mu->progress == 0) {
    if (!ReadScript(mu)) return;
  }
  switch (mu->state) {
    case kMoveUnitMoving: Advance(mu); break;
    case kMoveUnitWaiting:
      if (mu->progress == 0) {
        mu->state = kMoveUnitMoving;
      } else {
        --mu->progress;
      }
      break;
    case kMoveUnitWaitingForMarker:
      if (!ProcFindByScript(kMoveUnitBlockedMarkerScript)) {
        // Handed over as a finished wait, so the next tick reads the byte after the marker
        // command.
        mu->state = kMoveUnitWaiting;
        mu->progress = 0;
      }
      break;
    case kMoveUnitResume: mu->state = kMoveUnitMoving; break;
    default: break;
  }
  if (mu->facing == kFacingStanding) {
    DrawStanding(mu);
    return;
  }
  int x = 0;
  int y = 0;
  if (!mu->sprite || !MoveUnitDrawPosition(mu, &x, &y)) return;
  if (DrawsHalfFigure(mu)) {
    DrawHalfFigure(mu, x, y);
    // DrawHalfFigure does not advance the animation, so it is stepped here after the draw.
    SpriteAnimStep(mu->sprite);
    return;
  }
  SpriteAnimDisplay(mu->sprite, x, y);
}

// --- Queries ----------------------------------------------------------------------

bool MoveUnitIsMoving(const MoveUnit* mu) { return mu->state != kMoveUnitIdle; }

// Counts any state other than idle as moving, so units that are fading or fixed on the screen keep
// this true.
bool MoveUnitIsAnyMoving() {
  for (const MoveUnitSlot& slot : gMoveUnitSlots) {
    if (slot.inUse && slot.owner && MoveUnitIsMoving(UserOf(slot.owner))) return true;
  }
  return false;
}

bool IsAnyMoveUnitActive() { return ProcFindByScript(kMoveUnitScript) != nullptr; }

bool MoveUnitHasFreeSlot() {
  for (const MoveUnitSlot& slot : gMoveUnitSlots) {
    if (!slot.inUse) return true;
  }
  return false;
}

// A null unit matches the first figure spawned without one.
MoveUnit* MoveUnitFindForUnit(const MapUnit* unit) {
  for (const MoveUnitSlot& slot : gMoveUnitSlots) {
    if (!slot.inUse || !slot.owner) continue;
    MoveUnit* mu = UserOf(slot.owner);
    if (mu->unit == unit) return mu;
  }
  return nullptr;
}

// --- Ending and holding -------------------------------------------------------------

void MoveUnitEnd(MoveUnit* mu) {
  // The process may have ended already and its entry been taken by another.
  if (mu && mu->proc && ProcIsLive(mu->proc) && mu->proc->scriptStart == kMoveUnitScript) {
    ProcTerminate(mu->proc);
  }
}

void MoveUnitEndAll() { ProcTerminateAllByScript(kMoveUnitScript); }

void MoveUnitClearSlots() {
  // Frees the slots without ending their processes. A process still running finds on its end that
  // it no longer owns the slot and leaves it alone.
  for (MoveUnitSlot& slot : gMoveUnitSlots) {
    slot.inUse = 0;
    slot.owner = nullptr;
  }
  for (uint8_t& klass : gStandingClass) klass = 0;
}

void MoveUnitPauseAll() { ProcHoldAllWithTag(kMoveUnitProcTag); }
void MoveUnitResumeAll() { ProcReleaseAllWithTag(kMoveUnitProcTag); }
void MoveUnitHurryAll() { ProcForEachWithScript(kMoveUnitScript, HurryOne); }

void MoveUnitSortPriorities() {
  MoveUnit* order[kMoveUnitSlotCount];
  int count = 0;
  for (const MoveUnitSlot& slot : gMoveUnitSlots) {
    if (slot.inUse && slot.owner) order[count++] = UserOf(slot.owner);
  }
  // Orders by map height, smallest y first, and hands out lists from 10 downward: three units get
  // 10, 9 and 8, the lowest on the map getting 8.
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (order[j]->y < order[i]->y) {
        MoveUnit* swap = order[i];
        order[i] = order[j];
        order[j] = swap;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    if (order[i]->sprite) order[i]->sprite->drawList = static_cast<uint16_t>(kMoveUnitLayer - i);
  }
}

// --- Effects ------------------------------------------------------------------------

void MoveUnitStartDeathFade(MoveUnit* mu) {
  // The fading state stops script and movement and makes MoveUnitDrawPosition add the
  // semi-transparent mode, without which the blend weights would not show on the sprite.
  mu->state = kMoveUnitFading;
  Proc* fade = ProcSpawn(kMoveUnitFadeOutScript, mu->proc);
  if (fade) *ProcUserArea<FadeOutState>(fade) = {mu, kMoveFadeOutFrames};
  SetBlendEffect(0, 16, 16, 0);
  FreezeSprite(mu);
  // The flash colours go in before the sprite is switched to that bank and before the fade towards
  // the unit's own colours begins.
  LoadFlashPalette(0);
  SetSpritePalette(mu, kMoveUnitFlashPalette);
  StartPaletteFade(OwnColours(mu), 16 + kMoveUnitFlashPalette, kFlashFadeFrames, mu->proc);
  StartPaletteRestore(mu, kPaletteRestoreScript);
  if (mu->sprite) mu->sprite->drawList = kFadeLayer;
  if (!SoundEffectsOff()) StartSong(kDeathSound);
  if (mu->unit && (mu->unit->state & kUnitOnBallista)) {
    // Dismounted first, so that the map sprite is hidden in the state the unit is left with.
    UnmountBallista(mu->unit);
    HideUnitSprite(mu->unit);
  }
}

bool IsMoveUnitDeathFadeActive() { return ProcFindByScript(kMoveUnitFadeOutScript) != nullptr; }

// Shows the flash at once, then fades it towards the unit's colours. The flash bank is the same
// for all slots, so a second unit's flash also changes the first one's colours.
void MoveUnitStartFlash(MoveUnit* mu, int flash) {
  LoadFlashPalette(flash);
  SetSpritePalette(mu, kMoveUnitFlashPalette);
  StartPaletteFade(OwnColours(mu), 16 + kMoveUnitFlashPalette, kFlashFadeFrames, mu->proc);
  StartPaletteRestore(mu, kPaletteRestoreScript);
}

// The reverse way: the flash bank starts as a copy of the unit's colours, so switching to it shows
// no change, and then fades to the flash in 8 frames. No restore is started;
// MoveUnitStartPaletteFade leads back.
void MoveUnitSetFlashPalette(MoveUnit* mu, int flash) {
  SetSpritePalette(mu, kMoveUnitFlashPalette);
  LoadPaletteData(OwnColours(mu), (16 + kMoveUnitFlashPalette) * 32, 32);
  StartPaletteFade(FlashPalette(flash), 16 + kMoveUnitFlashPalette, kFlashToFrames, mu->proc);
}

void MoveUnitStartPaletteFade(MoveUnit* mu) {
  // Expects the sprite to be on the flash bank already, as MoveUnitSetFlashPalette leaves it. The
  // restore waits the same 8 frames as the fade, when both banks are due to match.
  StartPaletteFade(OwnColours(mu), 16 + kMoveUnitFlashPalette, kFlashToFrames, mu->proc);
  StartPaletteRestore(mu, kPaletteRestoreLateScript);
}

void MoveUnitStartFlashSequence(MoveUnit* mu, int flash) {
  // Loads the colours only; FlashSequenceStep switches the sprite between the banks, so without
  // its process nothing is seen.
  LoadFlashPalette(flash);
  Proc* proc = ProcSpawn(kFlashSequenceScript, mu->proc);
  if (proc) *ProcUserArea<FlashSequenceState>(proc) = {mu, 0};
}

// Plays the spawn animation at normal speed for 30 frames, then holds whatever frame it has
// reached.
void MoveUnitSpinAway(MoveUnit* mu) {
  SwitchAnimation(mu, kSpawnAnimation);
  SetSpriteSpeed(mu, kSpriteAnimNormalSpeed);
  StartFreezeLater(mu, kFreezeAfter30Script);
}

void MoveUnitNormalSpeedThenFreeze(MoveUnit* mu) {
  SetSpriteSpeed(mu, kSpriteAnimNormalSpeed);
  StartFreezeLater(mu, kFaceThenFreezeScript);
}

void MoveUnitQuarterSpeedThenFreeze(MoveUnit* mu) {
  SetSpriteSpeed(mu, kSpriteAnimNormalSpeed / 4);
  StartFreezeLater(mu, kFreezeAfter20Script);
}
