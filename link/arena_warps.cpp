// The arena's warp: a column of light at the unit's tile, the unit's sprite
// fading to white and vanishing, a second column at the destination where the
// sprite reappears and fades back to its own colours.
#include <cstring>

#include "data/arena_effects_tables.h"
#include "engine/core/proc.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "link/arena_effects.h"
#include "mapplay/anims/item_effect_anims.h"
#include "port/core/memory_map.h"
#include "rules/mapview/move_unit.h"
#include "rules/unit_table.h"

namespace {

constexpr int kWarpBg = 2;
constexpr int kWarpPaletteBank = 3;
// Palette bank 3 goes in the top four bits of a map entry and tile 0x220 in the low ones, giving
// 0x3220, which is added to the sheet's entries.
constexpr uint16_t kWarpEntryBase = kWarpPaletteBank << 12 | 0x220;
constexpr int kWarpSheetWidth = 4;
constexpr int kWarpSheetHeight = 6;
// Weights count in sixteenths and both layers use this one, so 12 + 12 exceeds 16 and the column
// brightens what lies under it instead of averaging with it.
constexpr int kWarpBlendWeight = 12;
constexpr int kWarpStepSound = 127;
// A second column in the same frame plays the next-but-one sound, not the same
// one twice.
constexpr int kWarpStepSoundFollowUp = 2;
constexpr int kWarpSpritePaletteBank = 6;
// Bits 10-11 of a sprite's tile word hold its priority, so 0x800 is priority 2: behind the
// column's BG2 at priority 0, in front of BG3 at priority 3.
constexpr int kWarpSpritePriority = 0x800;
constexpr int kWarpFadeFrames = 8;
// As long as the fade back, so the palette switch comes when the faded copy has reached the
// sprite's own colours; a shorter delay would show as a jump.
constexpr int kWarpRestoreDelay = 8;
constexpr int kWarpNoAnimation = kArenaWarpKeepAnimation;

struct ArenaWarpState {
  MapUnit* unit;
  MoveUnit* sprite;
  int16_t x;  // destination tile
  int16_t y;
  int16_t animation;
  uint8_t stepSound;
};

struct ArenaWarpTileState {
  int16_t x;  // 8-pixel cells
  int16_t y;
  uint8_t frame;
  uint8_t stepSound;
};

struct ArenaWarpRestoreState {
  MoveUnit* sprite;
};

ArenaWarpState* WarpOf(Proc* proc) { return ProcUserArea<ArenaWarpState>(proc); }
ArenaWarpTileState* TileOf(Proc* proc) { return ProcUserArea<ArenaWarpTileState>(proc); }

// ---- The column of light ("SIOWARP") ----

void LoadWarpTiles(Proc* proc) {
  ArenaWarpTileState* s = TileOf(proc);
  if (RomData(kMapEfxColumnTiles, 4)) {
    Decompress(ConsoleAddress<const uint8_t>(kMapEfxColumnTiles), ConsoleAddress<void>(kArenaWarpTilesVram));
  }
  if (const void* colors = RomData(kMapEfxColumnPalette, kPaletteBytes)) {
    LoadPaletteData(colors, kWarpPaletteBank * kPaletteBytes, kPaletteBytes);
  }
  // Cells become pixels here: map tile 5 is cell 10 and goes in as 80.
  if (s->stepSound) QueueMoveStepSound(kWarpStepSound, kWarpStepSoundFollowUp, 8 * s->x);
  s->frame = 0;
}

// Draws one picture per call and stops its own routine at the table's 0xFF. The end is tested only
// after drawing, so the table needs at least one picture before it.
void DrawWarpFrame(Proc* proc) {
  ArenaWarpTileState* s = TileOf(proc);
  const uint8_t picture = kMapEfxColumnFrames[s->frame];
  // Frames lie side by side on a sheet 32 entries wide.
  const int sheetRows = (picture / (kMapBufferWidth / kWarpSheetWidth) + 1) * kWarpSheetHeight;
  // Eight 4-wide pictures fit across the sheet, so picture 9 lies in the second band: 12 rows, or
  // 768 bytes, must be readable before it is drawn.
  if (const uint16_t* sheet = RomData<uint16_t>(kMapEfxColumnSheet, 2 * kMapBufferWidth * sheetRows)) {
    // The 4 x 6 picture is centred on the 2 x 2-cell map tile: one cell over on the left, right
    // and bottom, three above. Near the map's edge part of it falls outside, hence the clipped
    // copy.
    PutTilemapClipped(BgMapBuffer(kWarpBg), s->x - 1, s->y - 3, kWarpEntryBase, kWarpSheetWidth,
                      kWarpSheetHeight, sheet, picture);
  }
  RequestOneBgMapUpload(kWarpBg);
  SetBgPriority(0, 0);
  SetBgPriority(1, 0);
  SetBgPriority(2, 0);
  SetBgPriority(3, 3);
  SetBlendEffect(kBlendAlpha, kWarpBlendWeight, kWarpBlendWeight, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  // BG2 is the first target, and every other background and the sprites are second targets, so the
  // light mixes with whatever it covers.
  SetBlendSecondTargets(1, 1, 0, 1, 1);
  if (kMapEfxColumnFrames[++s->frame] == 0xFF) ProcStopRoutine(proc);
}

void ClearWarpColumn(Proc*) {
  FillBgMap(BgMapBuffer(kWarpBg), 0);
  RequestOneBgMapUpload(kWarpBg);
  ClearBlendEffect();
}

// The opening sleep leaves StartWarpColumn time to fill in the position and sound flag that
// LoadWarpTiles and DrawWarpFrame read.
const ProcCommand kArenaWarpTileScript[] = {
    ProcCmdName("SIOWARP"),       ProcCmdSleep(1),
    ProcCmdCall(LoadWarpTiles),   ProcCmdSetRoutine(DrawWarpFrame),
    ProcCmdCall(ClearWarpColumn), ProcCmdEnd(),
};

// Takes map tiles of 16 pixels and stores 8-pixel cells, so tile (5, 3) becomes cell (10, 6).
void StartWarpColumn(int tileX, int tileY, bool stepSound, Proc* parent) {
  Proc* proc = ProcSpawn(kArenaWarpTileScript, parent);
  ArenaWarpTileState* s = TileOf(proc);
  s->x = static_cast<int16_t>(2 * tileX);
  s->y = static_cast<int16_t>(2 * tileY);
  s->frame = 0;
  s->stepSound = stepSound ? 1 : 0;
}

// ---- Giving the sprite its own colours back ----

void RestoreSpritePalette(Proc* proc) {
  MoveUnit* mu = ProcUserArea<ArenaWarpRestoreState>(proc)->sprite;
  // The moving sprite may have ended in the meantime.
  if (mu && mu->proc && ProcIsLive(mu->proc) && mu->sprite && mu->slot) {
    // Undoes WhitenSprite's override: the slot's own palette bank returns in place of bank 6, and
    // the sprite's own attributes in place of the fixed priority.
    mu->sprite->tileBase =
        static_cast<uint16_t>(mu->slot->paletteBank * 4096 + mu->slot->tileBase + mu->attributes);
  }
}

const ProcCommand kArenaWarpRestoreScript[] = {
    ProcCmdSleep(kWarpRestoreDelay),
    ProcCmdCall(RestoreSpritePalette),
    ProcCmdEnd(),
};

// ---- The warp ("SIOWARPFX") ----

void StartDepartureColumn(Proc* proc) {
  // Must run before ArriveAtDestination, which overwrites the unit's coordinates with the
  // destination. Without a unit the column stands at tile (0, 0).
  const ArenaWarpState* s = WarpOf(proc);
  StartWarpColumn(s->unit ? s->unit->x : 0, s->unit ? s->unit->y : 0, s->stepSound, ProcTree(3));
}

// The fade works on a copy of the sprite's palette in bank 6, so other sprites drawn with the
// original bank keep their colours.
void WhitenSprite(Proc* proc) {
  MoveUnit* mu = WarpOf(proc)->sprite;
  if (!mu || !mu->slot) return;
  if (mu->sprite) {
    mu->sprite->tileBase =
        static_cast<uint16_t>(kWarpSpritePaletteBank * 4096 + mu->slot->tileBase + kWarpSpritePriority);
  }
  std::memcpy(&gPaletteBuffer[(kFirstSpritePalette + kWarpSpritePaletteBank) * kColorsPerPalette],
              &gPaletteBuffer[(kFirstSpritePalette + mu->slot->paletteBank) * kColorsPerPalette],
              kPaletteBytes);
  RequestPaletteUpload();
  StartPaletteFadeToWhite(kFirstSpritePalette + kWarpSpritePaletteBank, kWarpFadeFrames, ProcTree(3));
}

void HideSprite(Proc* proc) {
  if (MoveUnit* mu = WarpOf(proc)->sprite) MoveUnitHide(mu);
}

// Runs while the sprite is hidden, so the jump isn't seen. Sprite and unit are moved separately
// and either may be null; tile (7, 4) puts the sprite at pixel (112, 64).
void ArriveAtDestination(Proc* proc) {
  ArenaWarpState* s = WarpOf(proc);
  if (s->sprite) MoveUnitSetPixelPosition(s->sprite, 16 * s->x, 16 * s->y);
  if (s->unit) {
    s->unit->x = static_cast<uint8_t>(s->x);
    s->unit->y = static_cast<uint8_t>(s->y);
  }
  StartWarpColumn(s->x, s->y, s->stepSound, ProcTree(3));
}

void ShowSprite(Proc* proc) {
  ArenaWarpState* s = WarpOf(proc);
  if (!s->sprite) return;
  // The animation is changed before the sprite is shown, so it doesn't reappear in its old pose.
  if (s->animation != kWarpNoAnimation) MoveUnitSetAnimation(s->sprite, s->animation);
  MoveUnitShow(s->sprite);
}

// Bank 6 is still white from WhitenSprite and the sprite still points at it. The bank fades
// towards the colours in the sprite's own bank, then the restore script points the sprite back
// there.
void FadeSpriteBack(Proc* proc) {
  MoveUnit* mu = WarpOf(proc)->sprite;
  if (!mu || !mu->slot) return;
  const uint16_t* own = &gPaletteBuffer[(kFirstSpritePalette + mu->slot->paletteBank) * kColorsPerPalette];
  StartPaletteFade(own, kFirstSpritePalette + kWarpSpritePaletteBank, kWarpFadeFrames, ProcTree(3));
  if (Proc* restorer = ProcSpawn(kArenaWarpRestoreScript, ProcTree(3))) {
    ProcUserArea<ArenaWarpRestoreState>(restorer)->sprite = mu;
  }
}

// Looks for any running column, not just this warp's, so a second warp's column also holds this
// one open.
void WaitForColumns(Proc* proc) {
  if (!ProcFindByScript(kArenaWarpTileScript)) ProcStopRoutine(proc);
}

// The 8-frame whitening ends within the sleep of 15, so the sprite is fully white when hidden.
// Each column starts 5 frames ahead of the change it covers.
const ProcCommand kArenaWarpScript[] = {
    ProcCmdName("SIOWARPFX"),          ProcCmdSleep(1),
    ProcCmdCall(StartDepartureColumn), ProcCmdSleep(5),
    ProcCmdCall(WhitenSprite),         ProcCmdSleep(15),
    ProcCmdCall(HideSprite),           ProcCmdSleep(1),
    ProcCmdCall(ArriveAtDestination),  ProcCmdSleep(5),
    ProcCmdCall(ShowSprite),           ProcCmdCall(FadeSpriteBack),
    ProcCmdSetRoutine(WaitForColumns), ProcCmdEnd(),
};

// Without the departure column and the fade: the sprite appears at the
// destination with the column.
const ProcCommand kArenaWarpInScript[] = {
    ProcCmdName("SIOWARPFX"),
    ProcCmdSleep(1),
    ProcCmdCall(ArriveAtDestination),
    ProcCmdSleep(5),
    ProcCmdCall(ShowSprite),
    ProcCmdSetRoutine(WaitForColumns),
    ProcCmdEnd(),
};

// A real parent process is blocked until the warp ends; a tree root, or tree 2 when parent is
// null, merely hosts it. The state is filled after the spawn, which the scripts' opening sleep
// allows for.
Proc* StartWarp(const ProcCommand* script, MapUnit* unit, MoveUnit* sprite, int x, int y, int animation,
                bool stepSound, Proc* parent) {
  Proc* proc = parent && !ProcIsTree(parent) ? ProcSpawnBlocking(script, parent)
                                             : ProcSpawn(script, parent ? parent : ProcTree(2));
  if (!proc) return nullptr;
  ArenaWarpState* s = WarpOf(proc);
  s->unit = unit;
  s->sprite = sprite;
  s->x = static_cast<int16_t>(x);
  s->y = static_cast<int16_t>(y);
  s->animation = static_cast<int16_t>(animation);
  s->stepSound = stepSound ? 1 : 0;
  return proc;
}

}  // namespace

Proc* StartArenaWarp(MapUnit* unit, MoveUnit* sprite, int x, int y, int animation, bool stepSound,
                     Proc* parent) {
  return StartWarp(kArenaWarpScript, unit, sprite, x, y, animation, stepSound, parent);
}

Proc* StartArenaWarpIn(MapUnit* unit, MoveUnit* sprite, int x, int y, int animation, bool stepSound,
                       Proc* parent) {
  return StartWarp(kArenaWarpInScript, unit, sprite, x, y, animation, stepSound, parent);
}

// Columns run as processes of their own under tree 3, so they are looked for separately from the
// two warp scripts.
bool IsArenaWarpRunning() {
  return ProcFindByScript(kArenaWarpScript) || ProcFindByScript(kArenaWarpInScript) ||
         ProcFindByScript(kArenaWarpTileScript);
}
