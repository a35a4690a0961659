/*
 * Shakes the battle screen, pans its camera between the two sides, fades it to white and back, and
 * colours units by their status. A quake publishes one shared offset from a table, and
 * FollowQuakeOffset moves the parts named by a mask until RestQuakeFollower puts them back. The
 * camera's place is gBattleScreenScrollX, which the pan writes and the platform sprite and wide
 * background read. Two flags keep the procs apart: efxHitQuakeActive admits one hit quake at a
 * time, and efxQuakeBlocked holds off StartEfxQuake during a pan. The status colours run in one
 * proc per side, which has to be started before a state can be set.
 */
#include "battleanim/effects/status_quakes.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "battleanim/anim_instance.h"
#include "battleanim/arena_battle.h"
#include "battleanim/battle_anim_data.h"
#include "battleanim/battle_anim_setup.h"
#include "battleanim/battle_platforms.h"
#include "battleanim/battle_scene.h"
#include "battleanim/battle_windows.h"
#include "battleanim/effects/quake_follower.h"
#include "battleanim/efx_display.h"
#include "battleanim/efx_framework.h"
#include "battleanim/efx_palette.h"
#include "data/battle_anim_modes.h"
#include "data/battle_platform_table.h"
#include "data/quake_offset_tables.h"
#include "engine/core/curves.h"
#include "engine/core/proc.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/display/vram_queue.h"
#include "engine/graphics/tilemaps.h"
#include "port/core/memory_map.h"
#include "rules/battle_strikes.h"
#include "rules/battle_unit.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"

namespace {

constexpr int kScreenQuakeTree = 3;

bool SequenceActive() { return GetActiveEfxValue() != 0; }
// In these two cases BG2 must not be redrawn from the battle buffer, so the functions that scroll
// it ask here first.
bool WideBgFrozen() { return GetActiveEfxValue() == kSideEfxDragon || IsArenaBattleAnim(); }

int DistanceMode() { return BattleAnimDistanceMode(); }

// A side's x at scroll 0. The clamp keeps the table index valid for any distance mode.
int HomeX(int side) {
  const BattleAnimPosition& at =
      kBattleAnimPositions[std::clamp(DistanceMode(), 0, kBattleDistanceModes - 1)];
  return side ? at.rightX : at.leftX - at.leftShift;
}

// The wide background's copy: 32 x 20 entries from row 2 of the battle
// buffer, starting at the column the scroll names.
constexpr int kWideBgFirstRow = 2;
constexpr int kWideBgColumns = 32;
constexpr int kWideBgRows = 20;
constexpr int kWideBgCentreColumn = 33;

void DrawWideBattleBg(int scrollX) {
  // The hardware scroll takes only the pixels within a tile, and whole tiles go into the column
  // below. A scroll of -4 leaves 4 here; -240, exactly 30 tiles, leaves 0.
  SetBgScroll(2, scrollX & 7, 0);
  // The scrolls the scene uses (0 down to -240) keep the copy inside the
  // buffer; the column is kept there for any other value too.
  const int column =
      std::clamp(kWideBgCentreColumn + ScrollTileOf(scrollX), 0, kBattleBgBufferColumns - kWideBgColumns);
  uint16_t* map = BgMapBuffer(2);
  // Twenty rows are the full screen height of 160 pixels. The 32 columns are two more than the
  // screen shows, which covers the up to 7 pixels of fine scroll.
  for (int row = 0; row < kWideBgRows; ++row) {
    const uint16_t* from = gBattleBgBuffer + (kWideBgFirstRow + row) * kBattleBgBufferColumns + column;
    std::copy(from, from + kWideBgColumns, map + row * 32);
  }
  RequestOneBgMapUpload(2);
}

// --- efxQuakePure ----------------------------------------------------------------

struct PureQuake {
  const QuakeOffset* table;
  int16_t timer;
  int16_t endMode;
};

// Publishes one table entry per call. At the end mark, mode 1 writes a zero offset on every
// further call, mode 0 starts over, and any other mode leaves the last offset standing. The
// routine does not end by itself, so whoever started it has to terminate the proc.
void PureQuakeStep(Proc* proc) {
  PureQuake* quake = ProcUserArea<PureQuake>(proc);
  const QuakeOffset& entry = quake->table[quake->timer];
  if (entry.x != kQuakeOffsetEndX) {
    SetQuakeOffset(entry.x, entry.y);
    ++quake->timer;
  } else if (quake->endMode == 1) {
    SetQuakeOffset(0, 0);
  } else if (quake->endMode == 0) {
    // The restart publishes entry 0, and the next call publishes it again because the timer is
    // back at 0. A table of four entries therefore repeats every five calls.
    SetQuakeOffset(quake->table[0].x, quake->table[0].y);
    quake->timer = 0;
  }
}

const ProcCommand kEfxQuakePureScript[] = {
    ProcCmdName("efxQuakePure"),
    ProcCmdSetRoutine(PureQuakeStep),
    ProcCmdEnd(),
};

// --- ekrDragonQuake ---------------------------------------------------------------

struct DragonQuake {
  // The looping proc that publishes the offsets; this quake owns it and ends it.
  Proc* pure;
  int16_t* position;
  int32_t timer;
  int32_t frames;
};

constexpr uint32_t kDragonQuakeMask =
    kQuakeMoveWindows | kQuakeMoveBg2 | kQuakeMoveBg3 | kQuakeMoveLeft | kQuakeMoveRight | kQuakeLeftMirrored;

void DragonQuakeStep(Proc* proc) {
  DragonQuake* quake = ProcUserArea<DragonQuake>(proc);
  int16_t* x = quake->position;
  // The position is a pair of consecutive values, x then y. It may be null, but otherwise has to
  // stay valid as long as the proc runs.
  int16_t* y = quake->position ? quake->position + 1 : nullptr;
  FollowQuakeOffset(kDragonQuakeMask, x, y);
  // With 10 frames, calls 1 to 10 return here and the eleventh puts everything back. The companion
  // proc loops without end, so it has to be terminated here.
  if (++quake->timer <= quake->frames) return;
  RestQuakeFollower(kDragonQuakeMask, x, y);
  ProcTerminate(quake->pure);
  ProcStopRoutine(proc);
}

const ProcCommand kEkrDragonQuakeScript[] = {
    ProcCmdName("ekrDragonQuake"),
    ProcCmdSetRoutine(DragonQuakeStep),
    ProcCmdEnd(),
};

// --- efxQuake --------------------------------------------------------------------

struct EfxQuake {
  AnimInstance* left;
  AnimInstance* right;
  const QuakeOffset* table;
  int32_t timer;
  int16_t bg3BaseX, bg3BaseY;
};

void EfxQuakeStep(Proc* proc) {
  EfxQuake* quake = ProcUserArea<EfxQuake>(proc);
  const QuakeOffset& entry = quake->table[quake->timer];
  if (entry.x == kQuakeOffsetEndX) {
    RestQuakeFollower(kQuakeMoveBg2);
    if (SequenceActive()) {
      // BG3 is scrolled directly by this step and not through the mask, so it also has to be put
      // back directly.
      SetBgScroll(3, quake->bg3BaseX, quake->bg3BaseY);
      SetQuakeOffset(0, 0);
    }
    ProcStopRoutine(proc);
    return;
  }
  SetQuakeOffset(entry.x, entry.y);
  ++quake->timer;
  FollowQuakeOffset(kQuakeMoveBg2 | kQuakeLeftMirroredInSequence | QuakeSidesForDistance(0));
  if (SequenceActive()) SetBgScroll(3, quake->bg3BaseX + entry.x, quake->bg3BaseY + entry.y);
}

const ProcCommand kEfxQuakeScript[] = {
    ProcCmdName("efxQuake"),
    ProcCmdSetRoutine(EfxQuakeStep),
    ProcCmdEnd(),
};

// --- efxHitQuake -----------------------------------------------------------------

// The struck unit's platform sprite: its script by side, its x from the
// side's platform place, tiles and palette of the battle screen's platform.
// The platform's sprite script: the one the wide layouts' platforms play.
uint32_t PlatformSpriteScript(int side) {
  const BattlePlatformLayout& wide = kBattlePlatformLayouts[2];
  return side ? wide.rightFrames : wide.leftFrames;
}
constexpr int kPlatformSpriteX[2] = {64, 176};
constexpr int kPlatformSpritePriority = 5;
constexpr uint16_t kPlatformSpriteOam = 0x34C0;     // palette 3, tile 0xC0, priority 1
// Or-ed onto priority 1 this gives priority 3: 0x34C0 | 0x0800 = 0x3CC0.
constexpr uint16_t kPlatformSpriteBehind = 0x0800;  // priority 3 (not over the dragon's stage)
// This has to agree with the tile number in kPlatformSpriteOam: sprite tiles start at 0x06010000,
// and 0xC0 tiles of 32 bytes are 0x1800.
constexpr uint32_t kPlatformSpriteVram = 0x06011800;
constexpr int kPlatformSpriteTileBytes = 0x800;
constexpr int kPlatformSpriteBank = 3;
constexpr int kFlashPlatformEffectIndex = 57;  // the striker's effect that flashes the platform
// Where the struck platform lies in BG2's map.
constexpr int kPlatformMapRow = 11;
constexpr int kPlatformMapColumn[2] = {0, 15};

// A side's platform place: the left one a mode's shift further left.
int PlatformBaseX(int side) {
  return side ? 0 : -kBattleAnimPositions[std::clamp(DistanceMode(), 0, kBattleDistanceModes - 1)].leftShift;
}

// At scroll 0 the right platform stands at 176; at scroll -240 it is at 416, beyond the right edge
// of the screen.
int PlatformSpriteX(int side) { return PlatformBaseX(side) - gBattleScreenScrollX + kPlatformSpriteX[side]; }

const uint8_t* PlatformPaletteOf(int side) {
  const BattlePlatformDescriptor& platforms = gBattleScreenPlatforms;
  const BattlePlatformEntry* row = BattlePlatformRow(side ? platforms.rightIndex : platforms.leftIndex);
  return row ? row->palette : nullptr;
}

constexpr int kSpriteBankColours = 16;

// The struck platform as a sprite, or null when there is no platform to
// stand in for or no instance is free: then BG2 keeps it drawn.
AnimInstance* StartPlatformSprite(int struckSide, int strikerSide) {
  // The refusals all come before or at CreateAnim, so a null return leaves nothing to undo, and
  // HitQuakeStep then shakes BG2 itself.
  if (SequenceActive() || IsArenaBattleAnim() || DistanceMode() == 0) return nullptr;
  const uint8_t* palette = PlatformPaletteOf(struckSide);
  const uint32_t* script = RomData<uint32_t>(PlatformSpriteScript(struckSide), 4);
  if (!palette || !script) return nullptr;
  AnimInstance* sprite = CreateAnim(script, kPlatformSpritePriority);
  if (!sprite) return nullptr;
  sprite->x = static_cast<int16_t>(PlatformSpriteX(struckSide));
  sprite->y = kBattlePlatformSpriteY;
  sprite->oamBase =
      static_cast<uint16_t>(kPlatformSpriteOam | (gEfxFlags.efxDragonStage != 1 ? kPlatformSpriteBehind : 0));
  QueueVramCopy(BattlePlatformShownTiles(&gBattleScreenPlatforms, struckSide),
                ConsoleAddress<void>(kPlatformSpriteVram), kPlatformSpriteTileBytes);
  const int bank = (kFirstSpritePalette + kPlatformSpriteBank) * kSpriteBankColours;
  if (gBattleAnimSetup.state.effectIndex[strikerSide] == kFlashPlatformEffectIndex) {
    if (const uint8_t* striker = PlatformPaletteOf(strikerSide))
      std::memcpy(gFlashPalette + bank, striker, kPaletteBytes);
  }
  // bank counts colours while the loader is given a byte offset, hence the doubling.
  LoadPaletteData(palette, bank * 2, kPaletteBytes);
  DrawPlatformTilemapPiece(DistanceMode(), struckSide);
  ScrollWideBattleBg(gBattleScreenScrollX);
  return sprite;
}

// Plays one table entry per call. The platform moves either as a sprite or as part of BG2, and the
// end branch has to undo whichever was used.
void HitQuakeStep(Proc* proc) {
  EfxHitQuakeProc* quake = ProcUserArea<EfxHitQuakeProc>(proc);
  const QuakeOffset& entry = quake->table[quake->timer];
  const int mode = DistanceMode();
  const int struckSide = IsAnimOnRight(quake->struck);
  if (entry.x == kQuakeOffsetEndX) {
    SetQuakeOffset(0, 0);
    if (mode == 1 || mode == 2) {
      // In the wide modes BG2 belongs to the camera, so it is rebuilt from the current scroll and
      // not put back to a fixed rest place.
      RestQuakeFollower(kQuakeMoveBg3InSequence);
      if (!WideBgFrozen()) DrawWideBattleBg(gBattleScreenScrollX);
    } else {
      // Modes 3 and 4 put BG2 back as mode 0 does: left alone, it would
      // keep the table's last offset.
      RestQuakeFollower(kQuakeMoveBg2 | kQuakeMoveBg3InSequence);
    }
    if (quake->platform) {
      // The sprite goes and the layout draws the platform back into the background in the same
      // call, so that it does not drop out for a frame.
      DeleteAnim(quake->platform);
      quake->platform = nullptr;
      DrawBattlePlatformLayout(&gBattleScreenPlatforms);
      // The layout's BG2 window is the one of the camera's first side; the
      // camera may stand elsewhere by now (a blow lands after the pan), so
      // the rebuilt buffer is shown at the current scroll again.
      if (mode == 1 || mode == 2) ScrollWideBattleBg(gBattleScreenScrollX);
    }
    // Until this is cleared, StartEfxHitQuake returns without doing anything, so an ending of the
    // quake has to pass here.
    gEfxFlags.efxHitQuakeActive = 0;
    if (quake->windowShake) RestQuakeFollower(kQuakeMoveBg3InSequence | kQuakeMoveWindows);
    ProcStopRoutine(proc);
    return;
  }
  // Done once, on the first step: the platform's cells are blanked in BG2, otherwise the still
  // picture would show behind the shaking sprite.
  if (quake->platform && !quake->platformRowsCleared) {
    FillTilemapRect(BgMapBuffer(2) + kPlatformMapRow * kMapBufferWidth + kPlatformMapColumn[struckSide],
                    kBattlePlatformMapColumns, kBattlePlatformMapRows, 0, 0);
    RequestOneBgMapUpload(2);
    quake->platformRowsCleared = 1;
  }
  SetQuakeOffset(entry.x, entry.y);
  ++quake->timer;
  uint32_t mask = kQuakeMoveBg3InSequence | kQuakeLeftMirroredInSequence | QuakeSidesForDistance(struckSide);
  if (quake->platform) {
    // Both coordinates are worked out from the rest place, not from the last position, so the
    // offsets do not add up. An entry of (2, 3) puts the sprite 2 pixels right and 3 pixels up.
    quake->platform->x = static_cast<int16_t>(PlatformSpriteX(struckSide) + entry.x);
    quake->platform->y = static_cast<int16_t>(kBattlePlatformSpriteY - entry.y);
  } else {
    // Only without the sprite does BG2 itself shake; with it the background stays still and the
    // platform alone moves.
    mask |= kQuakeMoveBg2;
  }
  if (quake->windowShake) mask |= kQuakeMoveWindows;
  FollowQuakeOffset(mask);
}

const ProcCommand kEfxHitQuakeScript[] = {
    ProcCmdName("efxHitQuake"),
    ProcCmdSetRoutine(HitQuakeStep),
    ProcCmdEnd(),
};

// Does nothing on purpose: the routine is never stopped from inside, so the proc stays alive until
// its holder terminates it.
void HitQuakePureStep(Proc*) {}

const ProcCommand kEfxHitQuakePureScript[] = {
    ProcCmdName("efxHitQuakePure"),
    ProcCmdSetRoutine(HitQuakePureStep),
    ProcCmdEnd(),
};

// --- efxFarAttack ----------------------------------------------------------------

struct FarAttack {
  // The side of the instance the pan was started for; the camera ends on the opposite one.
  uint8_t side;
  int16_t timer;
  int16_t firstHalf, secondHalf;
  int16_t startScroll, midScroll, endScroll;
};

constexpr int kPanEaseIn = 1;
constexpr int kPanEaseOut = 4;

void ApplyPanScroll(int scroll) {
  for (int slot = 0; slot < kBattleAnimSlotCount; ++slot) {
    // Slots 0 and 1 belong to the left side, 2 and 3 to the right, so slot / 2 is the side. Each
    // place comes from the home position, which keeps rounding from piling up during the pan.
    if (AnimInstance* anim = gBattleAnimSlots[slot]) anim->x = static_cast<int16_t>(HomeX(slot / 2) - scroll);
  }
  ScrollSequenceBackground(scroll, 0);
  ScrollWideBattleBg(scroll);
}

// Shows the starting scroll for one call before the movement begins.
void FarAttackFirst(Proc* proc) {
  FarAttack* pan = ProcUserArea<FarAttack>(proc);
  ApplyPanScroll(pan->startScroll);
  pan->timer = 0;
  ProcStopRoutine(proc);
}

void FarAttackHalf(Proc* proc, int curve, int from, int to, int frames) {
  FarAttack* pan = ProcUserArea<FarAttack>(proc);
  const int scroll = Interpolate(curve, from, to, pan->timer, frames);
  gBattleScreenScrollX = scroll;
  ApplyPanScroll(scroll);
  if (IsArenaBattleAnim()) ScrollArenaBackground(scroll);
  if (++pan->timer <= frames) return;
  // The second half starts at 1, because its step 0 would show the middle scroll a second time.
  // With halves of 5 and 5 the first half takes six calls (0 to 5) and the second five (1 to 5).
  pan->timer = 1;
  ProcStopRoutine(proc);
}

void FarAttackSecond(Proc* proc) {
  const FarAttack* pan = ProcUserArea<FarAttack>(proc);
  FarAttackHalf(proc, kPanEaseIn, pan->startScroll, pan->midScroll, pan->firstHalf);
}

void FarAttackThird(Proc* proc) {
  const FarAttack* pan = ProcUserArea<FarAttack>(proc);
  FarAttackHalf(proc, kPanEaseOut, pan->midScroll, pan->endScroll, pan->secondHalf);
}

void FarAttackEnd(Proc* proc) {
  // The camera side is switched only when the pan is over, and quakes are admitted again at the
  // same moment.
  gBattleCameraSide = ProcUserArea<FarAttack>(proc)->side == 0 ? 1 : 0;
  gEfxFlags.efxQuakeBlocked = 0;
}

const ProcCommand kEfxFarAttackScript[] = {
    ProcCmdName("efxFarAttack"),       ProcCmdSetRoutine(FarAttackFirst), ProcCmdSetRoutine(FarAttackSecond),
    ProcCmdSetRoutine(FarAttackThird), ProcCmdCall(FarAttackEnd),         ProcCmdEnd(),
};

// --- ekrWhiteINOUT ----------------------------------------------------------------

struct WhiteInOut {
  int32_t timer;
  // Each phase runs from timer 0 up to and including its length, one call more than the number:
  // lengths 4, 2 and 4 take 5 + 3 + 5 = 13 calls. A hold of 0 still lasts one call.
  int32_t lengths[3];  // fade in, hold, fade out
  int32_t phase;
};

constexpr uint16_t kBackdropTargets = 0x2020;  // the backdrop as first and second blend target

void WhiteInOutStep(Proc* proc) {
  WhiteInOut* white = ProcUserArea<WhiteInOut>(proc);
  if (white->phase == 3) {
    // Both backdrop bits are set here whatever they were before the fade. The upload then replaces
    // the whitened colours on screen with those of the palette buffer.
    gDisplayRegisterShadow.blendControl |= kBackdropTargets;
    RequestPaletteUpload();
    ProcStopRoutine(proc);
    return;
  }
  const int length = white->lengths[white->phase];
  // The hold phase matches neither test below and so stays at full white.
  int level = 16;
  if (white->phase == 0) level = Interpolate(kCurveLinear, 0, 16, white->timer, length);
  if (white->phase == 2) level = Interpolate(kCurveLinear, 16, 0, white->timer, length);
  WhitenFlashPaletteFromBuffer(level);
  WriteFlashPaletteToHardware(0);
  if (++white->timer > length) {
    white->timer = 0;
    ++white->phase;
  }
}

void WhiteInOutStart(Proc* proc) {
  // The backdrop is kept out of colour blending while the fade runs; the last phase of
  // WhiteInOutStep puts it in again.
  gDisplayRegisterShadow.blendControl &= static_cast<uint16_t>(~kBackdropTargets);
  ProcUserArea<WhiteInOut>(proc)->phase = 0;
}

const ProcCommand kEkrWhiteInOutScript[] = {
    ProcCmdName("ekrWhiteINOUT"),
    ProcCmdCall(WhiteInOutStart),
    ProcCmdSetRoutine(WhiteInOutStep),
    ProcCmdEnd(),
};

}  // namespace

// The table is kept by pointer, so it has to outlive the proc. The meaning of endMode is decided
// in PureQuakeStep, and the returned proc is the caller's to terminate.
Proc* StartQuakeOnTable(const QuakeOffset* table, int endMode) {
  Proc* proc = ProcSpawn(kEfxQuakePureScript, kScreenQuakeTree);
  PureQuake* quake = ProcUserArea<PureQuake>(proc);
  quake->table = table;
  quake->timer = 0;
  quake->endMode = static_cast<int16_t>(endMode);
  return proc;
}

Proc* StartQuake(int preset, int endMode) {
  return StartQuakeOnTable(kQuakePresets[std::clamp(preset, 0, kQuakePresetCount - 1)].table, endMode);
}

Proc* StartDragonQuake(int16_t* position, int frames, int preset) {
  Proc* proc = ProcSpawn(kEkrDragonQuakeScript, kScreenQuakeTree);
  DragonQuake* quake = ProcUserArea<DragonQuake>(proc);
  quake->position = position;
  quake->timer = 0;
  quake->frames = frames;
  // End mode 0 loops the preset, so even a short table lasts for all the frames asked for.
  quake->pure = StartQuake(preset, 0);
  return proc;
}

Proc* StartEfxQuake(int preset) {
  // A pan and this quake would both move BG2, so during a pan no quake starts and the caller gets
  // null.
  if (gEfxFlags.efxQuakeBlocked == 1) return nullptr;
  Proc* proc = ProcSpawn(kEfxQuakeScript, kScreenQuakeTree);
  EfxQuake* quake = ProcUserArea<EfxQuake>(proc);
  quake->left = gBattleAnimSlots[0];
  quake->right = gBattleAnimSlots[2];
  quake->table = EfxQuakeTable(preset);
  quake->timer = 0;
  quake->bg3BaseX = quake->bg3BaseY = 0;
  return proc;
}

void StartEfxHitQuake(AnimInstance* struck, AnimInstance* striker, int preset) {
  if (gEfxFlags.efxHitQuakeActive) return;
  gEfxFlags.efxHitQuakeActive = 1;
  EfxHitQuakeProc* quake = ProcUserArea<EfxHitQuakeProc>(ProcSpawn(kEfxHitQuakeScript, kScreenQuakeTree));
  quake->struck = struck;
  quake->striker = striker;
  quake->table = EfxHitQuakeTable(preset);
  quake->timer = 0;
  quake->windowShake = 1;
  quake->platformRowsCleared = 0;
  // May be null, which HitQuakeStep takes as the sign to move BG2 instead.
  quake->platform = StartPlatformSprite(IsAnimOnRight(struck), IsAnimOnRight(striker));
}

Proc* StartWhiteInOut(int fadeIn, int hold, int fadeOut) {
  Proc* proc = ProcSpawn(kEkrWhiteInOutScript, 0);
  WhiteInOut* white = ProcUserArea<WhiteInOut>(proc);
  // The phase is not set here; WhiteInOutStart clears it before the first step runs.
  white->timer = 0;
  white->lengths[0] = fadeIn;
  white->lengths[1] = hold;
  white->lengths[2] = fadeOut;
  return proc;
}

Proc* StartHitQuakePure() { return ProcSpawn(kEfxHitQuakePureScript, kScreenQuakeTree); }

void StartFarAttackPan(AnimInstance* anim, int frames) {
  const int mode = DistanceMode();
  if (mode != 1 && mode != 2) return;
  const int side = IsAnimOnRight(anim);
  // The distance is the camera scroll at which the left side is in view; at scroll 0 it is the
  // right side. In mode 2 the two are a whole screen width of 240 pixels apart.
  const int16_t distance = mode == 1 ? -32 : -240;
  Proc* proc = ProcTrySpawn(kEfxFarAttackScript, kScreenQuakeTree);
  if (!proc) {
    // With no process free the camera cuts to where the pan would end.
    const int end = side ? distance : 0;
    // This path leaves efxQuakeBlocked alone, as there is no proc that would release it later.
    gBattleScreenScrollX = end;
    ApplyPanScroll(end);
    if (IsArenaBattleAnim()) ScrollArenaBackground(end);
    gBattleCameraSide = side == 0 ? 1 : 0;
    return;
  }
  FarAttack* pan = ProcUserArea<FarAttack>(proc);
  pan->side = static_cast<uint8_t>(side);
  if (frames == -1) {
    // A frame count of -1 asks for the default speed, two halves of 5 in mode 1 and of 7 in mode
    // 2.
    pan->firstHalf = pan->secondHalf = mode == 1 ? 5 : 7;
  } else {
    pan->firstHalf = static_cast<int16_t>(frames / 2);
    // The second half takes the odd frame: 9 frames become 4 and 5.
    pan->secondHalf = static_cast<int16_t>(frames - pan->firstHalf);
  }
  // For the right side the scroll runs from 0 to the distance, for the left side the other way. In
  // mode 2 the left side's pan goes -240, -120, 0.
  pan->startScroll = pan->side ? 0 : distance;
  pan->endScroll = pan->side ? distance : 0;
  gBattleScreenScrollX = pan->startScroll;
  pan->midScroll = static_cast<int16_t>(distance / 2);
  pan->timer = 0;
  // Released by FarAttackEnd, so a pan has to run to its end before StartEfxQuake works again.
  gEfxFlags.efxQuakeBlocked = 1;
}

void ScrollWideBattleBg(int scrollX) {
  if (WideBgFrozen()) return;
  DrawWideBattleBg(scrollX);
}

// --- efxStatusUnit ----------------------------------------------------------------

StatusEfxProc* gStatusEfxProcs[2];
StatusGreyCopy gStatusGreyCopies[2];

namespace {

constexpr uint8_t kStatusEfxTag = 10;
constexpr int kBankColorCount = 16;
constexpr int kStatusSequenceBgBank = 6;

// One pulse rises from 0 to 16 and falls back, resting 20 frames at either end; the durations add
// up to 74 frames.
constexpr EfxFrame kStatusPulseFrames[] = {
    {0, 20}, {4, 6}, {8, 5}, {12, 6}, {16, 20}, {12, 6}, {8, 5}, {4, 6}, {EFX_FRAME_RESTART, 0}};
static_assert(std::size(kStatusPulseFrames) == 9);

int UnitSpriteBank(int side) { return kFirstSpritePalette + BattleAnimPaletteBank(side); }

// Puts the unit's untinted colours back into the buffer. Without a current palette the buffer
// stays as it is.
void CopyUnitPalette(int side) {
  if (const uint16_t* own = gBattleAnimCurrentPalette[side])
    std::copy(own, own + kBankColorCount, gPaletteBuffer + UnitSpriteBank(side) * kBankColorCount);
}

// Turns the pulse value into a level per colour channel. At 16, status 1 gives (16, 0, 16), status
// 4 gives (16, 0, 0), and status 12 gives (16, 16, 4) since (16 + 1) / 4 is 4. Statuses 5 to 10
// leave the levels unchanged.
void SetStatusLevels(StatusEfxProc* status, int value) {
  int r = value, g = value, b = value;
  switch (status->status) {
    case 1: g = 0; break;
    case 2: r = g = 0; break;
    case 3: break;
    case 4: g = b = 0; break;
    case 12: b = (value + 1) / 4; break;
    case 11:
    case 13: r = g = b = 16; break;
    default:
      if (status->status >= 5 && status->status <= 10) return;
      break;
  }
  status->levelR = static_cast<int16_t>(r);
  status->levelG = static_cast<int16_t>(g);
  status->levelB = static_cast<int16_t>(b);
}

void StatusUnitStep(Proc* proc) {
  StatusEfxProc* status = ProcUserArea<StatusEfxProc>(proc);
  // Nothing is drawn for status 0, so clearing a tint is left to SetStatusEfxState.
  if (status->status == 0 || status->hold == 1) return;
  // A new status begins its pulse from the dark end instead of joining the old one midway.
  if (status->status != status->lastStatus) {
    status->timer = 0;
    status->frameIndex = 0;
    status->lastStatus = status->status;
  }
  const uint16_t value = StepEfxFrameTable(&status->timer, &status->frameIndex, kStatusPulseFrames);
  // Marker values do not touch the levels; the last ones stay in force and are applied again
  // below.
  if (value < kEfxFrameMarkers) SetStatusLevels(status, value);
  const int side = IsAnimOnRight(status->anim);
  switch (status->status) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 12: ApplyStatusTint(status->anim, status->levelR, status->levelG, status->levelB); break;
    case 11:
    case 13: {
      const StatusGreyCopy& grey = gStatusGreyCopies[side];
      // Statuses 11 and 13 do not pulse: the palette is packed at step 16 of 16, fully grey, from
      // the copies made in StartEfxStatusUnit.
      PackPaletteChannels(gPaletteBuffer + UnitSpriteBank(side) * kBankColorCount, grey.colours, grey.grey,
                          grey.steps, kBankColorCount, 16, 16);
      RefreshUnitAndFogMaps();
      RefreshUnitSprites();
      MoveUnitEndAll();
      break;
    }
    default: break;
  }
  RequestPaletteUpload();
}

// Runs when the proc ends and gives the unit its own colours back. It reads the instance, which
// therefore has to be valid until then.
void StatusUnitEnd(Proc* proc) {
  CopyUnitPalette(IsAnimOnRight(ProcUserArea<StatusEfxProc>(proc)->anim));
  RequestPaletteUpload();
}

const ProcCommand kEfxStatusUnitScript[] = {
    ProcCmdName("efxStatusUnit"),
    ProcCmdSetTag(kStatusEfxTag),
    ProcCmdSetOnEnd(StatusUnitEnd),
    ProcCmdSetRoutine(StatusUnitStep),
    ProcCmdEnd(),
};

StatusEfxProc* StatusOf(const AnimInstance* anim) { return gStatusEfxProcs[IsAnimOnRight(anim)]; }

}  // namespace

void StartEfxStatusUnit(AnimInstance* anim) {
  const int side = IsAnimOnRight(anim);
  Proc* proc = ProcSpawn(kEfxStatusUnitScript, kScreenQuakeTree);
  StatusEfxProc* status = ProcUserArea<StatusEfxProc>(proc);
  status->proc = proc;
  status->hold = 0;
  status->anim = anim;
  status->timer = 0;
  status->frameIndex = 0;
  const BattleUnit* unit = BattleAnimUnit(side);
  // Only the low four bits name the status; 0x2B, for instance, gives 11. In animation mode 1, or
  // without a unit, the proc starts with no colour.
  status->status = GetBattleAnimationMode() == 1 || !unit ? 0 : unit->unit.status & 0xF;
  status->lastStatus = 0;
  status->levelR = status->levelG = status->levelB = 0;
  StatusGreyCopy& grey = gStatusGreyCopies[side];
  const uint16_t* own = gBattleAnimCurrentPalette[side];
  // With no current palette the grey copy is built from sixteen black entries.
  uint16_t colours[kBankColorCount] = {};
  if (own) std::copy(own, own + kBankColorCount, colours);
  UnpackPaletteChannels(colours, grey.colours, kBankColorCount);
  PaletteToGrayscale(colours, grey.grey, kBankColorCount);
  // The grey copy is taken once, here. A later change of the unit's palette reaches the pulsing
  // tints, which read it anew, but not the grey.
  ComputeColorSteps(grey.colours, grey.grey, grey.steps, kBankColorCount, 16);
  // An entry already here is overwritten, so an earlier proc of this side has to be ended first;
  // EndEfxStatusUnit could no longer find it.
  gStatusEfxProcs[side] = status;
}

void EndEfxStatusUnit(AnimInstance* anim) {
  StatusEfxProc*& status = gStatusEfxProcs[IsAnimOnRight(anim)];
  if (!status) return;
  ProcTerminate(status->proc);
  // The status lies in the memory of the proc just terminated, so the pointer must not outlive it.
  status = nullptr;
}

void EndAllEfxStatusUnits() {
  // Goes by script and not by the two entries, so it also ends a proc that is no longer listed.
  ProcTerminateAllByScript(kEfxStatusUnitScript);
  gStatusEfxProcs[0] = gStatusEfxProcs[1] = nullptr;
}

// Freezes the pulse with its counters, so ResumeStatusEfx lets it go on from the same point.
void HoldStatusEfx(AnimInstance* anim) {
  if (StatusEfxProc* status = StatusOf(anim)) status->hold = 1;
}

void ResumeStatusEfx(AnimInstance* anim) {
  if (StatusEfxProc* status = StatusOf(anim)) status->hold = 0;
}

int GetStatusEfxState(const AnimInstance* anim) {
  const StatusEfxProc* status = StatusOf(anim);
  return status ? status->status : 0;
}

void SetStatusEfxState(AnimInstance* anim, int state) {
  StatusEfxProc* status = StatusOf(anim);
  if (!status) return;
  status->status = state;
  // A state other than 0 shows from the proc's next step. For 0 that step returns early, so the
  // colour is taken off here at once.
  if (state == 0) ApplyStatusTint(anim, 0, 0, 0);
}

void ApplyStatusTint(AnimInstance* anim, int red, int green, int blue) {
  const int side = IsAnimOnRight(anim);
  // Beginning from the untinted palette keeps repeated calls from adding one tint to another.
  CopyUnitPalette(side);
  LightenPaletteBanks(gPaletteBuffer, UnitSpriteBank(side), 1, red, green, blue);
  // A left unit under a sequence also has colours in a background bank, which gets the same
  // treatment: restored first, then lightened.
  if (side == 0 && GetSequencePaletteFlag()) {
    RestoreSequenceBgPalette(anim);
    LightenPaletteBanks(gPaletteBuffer, kStatusSequenceBgBank, 1, red, green, blue);
  }
}
