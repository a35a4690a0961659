/*
 * Runs the level-up sequence on the battle map: a banner near the unit with the music lowered,
 * then a box that slides in, reveals the gains one after another and slides out.
 * kMapLevelUpBoxScript sets the order, and the proc's record carries the actor, the next line, the
 * pause and the scroll from step to step. Old stats come from the live unit and gains from its
 * battle unit. Two more procs serve the markers: one holds their tile base, palette and priority,
 * and its child cycles their colours. The marker routines draw nothing unless the first of these
 * is running.
 */
#include "mapplay/windows/level_up_box.h"

#include "data/level_up_tables.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "engine/text/glyph_cache.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "events/text/dialogue_box.h"
#include "events/text/face_slots.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/windows/map_battle_hud.h"
#include "port/core/memory_map.h"
#include "port/core/video_writes.h"
#include "rules/battle_unit.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"

constexpr LevelUpStatLine LevelUpStatLayout[kLevelUpStatLines] = {
    {9, 0, 0x4C9, 0x4C9},   // 0 level
    {1, 4, 0x4CB, 0x4CB},   // 1 max HP
    {1, 6, 0x4E0, 0x4E1},   // 2 power
    {1, 8, 0x4CE, 0x4CE},   // 3 skill
    {1, 10, 0x4CF, 0x4CF},  // 4 speed
    {9, 4, 0x4D0, 0x4D0},   // 5 luck
    {9, 6, 0x4D1, 0x4D1},   // 6 defence
    {9, 8, 0x4D2, 0x4D2},   // 7 resistance
    {9, 10, 0x4D9, 0x4D9},  // 8 constitution
};

namespace {

// The banner.
constexpr uint32_t kBannerTileTable = 0x08A46CC8;  // one address per language
constexpr uint32_t kBannerAnimTable = 0x08A46CDC;  // one address per language
constexpr uint32_t kBannerPlaces = 0x08410FEC;     // four bytes per language
constexpr uint32_t kBannerTileVram = ObjTileAddress(0x1C0);
constexpr uint32_t kArrowPalettes = kLevelupArrowPalettesRom;  // also the banner's three palettes
constexpr int kBoxBannerPalette = 3;
constexpr int kBannerPaletteCount = 3;
// Palette 3 and tile 0x1C0, so it has to agree with kBoxBannerPalette and kBannerTileVram.
constexpr int kBannerTileBase = 0x31C0;
constexpr int kBannerLayer = 2;
constexpr int kBoxBannerSound = 91;
constexpr int kMusicFull = 256;
constexpr int kMusicHalf = 128;
constexpr int kMusicFadeFrames = 16;

// The box.
constexpr uint32_t kBoxTiles = kLevelupWindowTilesRom;
constexpr uint32_t kBoxMap = kLevelupWindowMapRom;
// 14 rows of 32 entries.
constexpr int kBoxMapEntries = 448;
constexpr uint32_t kLevelBoxPalette = kLevelupWindowPaletteRom;
// Palette 5 and tile 0x200. DrawLevelUpBox unpacks the tiles 0x4000 bytes into the background's
// tile area, and 0x4000 / 32 is 0x200, so this value, that offset and kLevelBoxPaletteBank change
// together.
constexpr int kBoxBase = 0x5200;
constexpr int kLevelBoxPaletteBank = 5;
constexpr int kLabelCells = 3;
// A negative scroll pushes the backgrounds down: at -144 the box is drawn 144 pixels below its
// place in the map, and at -48 it rests.
constexpr int kScrollHidden = -144;
constexpr int kScrollShown = -48;
constexpr int kScrollStep = 8;
constexpr int kFaceX = 184;
constexpr int kFaceTop = 32;
constexpr uint32_t kFaceBits = 0x1042;
constexpr int kRevealDelay = 20;
constexpr int kLevelSound = 717;
constexpr int kStatSound = 118;
constexpr int kArrowTileBase = 512;
constexpr int kArrowPalette = 3;
constexpr int kArrowPriority = 1;

// The arrows and their digits.
constexpr uint32_t kArrowTiles = kLevelupArrowTilesRom;
constexpr uint32_t kArrowRampA = kLevelupArrowRampRomA;
constexpr uint32_t kArrowRampB = kLevelupArrowRampRomB;
constexpr uint32_t kBoxMarkerAnimation = 0x08A48090;
constexpr uint32_t kDigitGlyphs = kLevelupSmallDigitsRom;  // upper tiles; the lower ones 1024 bytes on
constexpr uint32_t kMinusGlyph = 0x08A5358C;
constexpr uint32_t kSpriteTileRoom = 0x8000;
constexpr uint32_t kLowerTileOffset = 1024;
constexpr int kBoxMarkerLayer = 2;
constexpr int kCycleColorFirst = 9;
constexpr int kCycleColors = 7;
constexpr int kSpritePaletteFirst = 16;

// --- Stats -------------------------------------------------------------------

const BattleUnit* ActorBattleUnit(int actor) {
  return actor >= 0 && actor < 4 ? gMapAnimState.actors[actor].battleUnit : nullptr;
}

// Goes from the battle unit back to the unit table by id. The result is null for an actor outside
// 0 to 3, a missing battle unit or a slot without character or class, so callers may follow both
// pointers once this succeeds.
MapUnit* LiveUnit(int actor) {
  const BattleUnit* battleUnit = ActorBattleUnit(actor);
  if (!battleUnit) return nullptr;
  MapUnit* unit = UnitBySlot(battleUnit->unit.id);
  return unit && unit->character && unit->unitClass ? unit : nullptr;
}

// The value a stat line shows before its gain.
int StatValue(const MapUnit* unit, const BattleUnit* battleUnit, int line) {
  // Only the level is kept from before the fight in the battle unit. The other lines read the unit
  // record, and BoxReveal adds the gain on top, so that record must still hold the old stats while
  // the box is up.
  switch (line) {
    case 0: return battleUnit->levelBefore;
    case 1: return unit->maxHp;
    case 2: return unit->power;
    case 3: return unit->skill;
    case 4: return unit->speed;
    case 5: return unit->luck;
    case 6: return unit->defense;
    case 7: return unit->resistance;
    default: return unit->unitClass->constitution + unit->character->conBonus;
  }
}

// Lines 1-8 in the order of the battle unit's level-up bytes.
constexpr int kLineGain[kLevelUpStatLines] = {
    -1, kGainHp, kGainPower, kGainSkill, kGainSpeed, kGainLuck, kGainDefense, kGainResistance, kGainCon,
};

int StatGain(const BattleUnit* battleUnit, int line) {
  // The level line counts as a gain of 1, so it is revealed first. This shortcut also keeps the -1
  // in kLineGain from being used as an index.
  return line == 0 ? 1 : battleUnit->gains[kLineGain[line]];
}

// --- The box -----------------------------------------------------------------

MapLevelUpBoxProc* BoxOf(Proc* proc) { return ProcUserArea<MapLevelUpBoxProc>(proc); }

uint32_t BgTileAddress(int bg, uint32_t offset) {
  return kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg)) + offset;
}

void PrintStatValue(int x, int y, int line, int value) {
  const LevelUpStatLine& place = LevelUpStatLayout[line];
  PrintNumberOrDashes(BgMapBuffer(0) + (y + place.row) * 32 + x + place.column + 4, kTextColorValue, value);
}

void DrawLevelUpBox(int actor, int x, int y) {
  FillBgMap(BgMapBuffer(1), 0);
  LoadHudCompressed(kBoxTiles, BgTileAddress(1, 0x4000), 0x4000);
  if (const uint8_t* map = HudRomData(kBoxMap, 2 * kBoxMapEntries)) {
    CopyTilemapAddingBase(reinterpret_cast<const uint16_t*>(map), BgMapBuffer(1), 2 * kBoxMapEntries,
                          kBoxBase);
  }
  LoadHudPalettes(kLevelBoxPalette, kLevelBoxPaletteBank, 1);
  const MapUnit* unit = LiveUnit(actor);
  const BattleUnit* battleUnit = ActorBattleUnit(actor);
  // Without a live unit the empty box is still drawn, and BoxReveal then ends on its first pass.
  if (unit && battleUnit) {
    const char* className = GetMessageText(unit->unitClass->nameTextId);
    PutStringAt(nullptr, BgMapBuffer(0) + y * 32 + x + 2, 0, 0, 8, className);
    const bool magic = UnitUsesMagic(unit);
    for (int line = 0; line < kLevelUpStatLines; ++line) {
      const LevelUpStatLine& place = LevelUpStatLayout[line];
      const char* label = GetMessageText(magic ? place.magicLabel : place.label);
      PutStringInRoom(nullptr, BgMapBuffer(0) + (y + place.row) * 32 + x + place.column, kTextColorLabel, 0,
                      kLabelCells * 8, kLabelCells, label);
      PrintStatValue(x, y, line, StatValue(unit, battleUnit, line));
    }
  }
  RequestBgMapUpload(3);
}

void SetBoxScroll(int scroll) {
  SetBgScroll(0, 0, scroll);
  SetBgScroll(1, 0, scroll);
  // Sprites do not follow the background scroll, so the face is moved by hand: scroll -144 puts it
  // at y 176, below the 160-line screen, and -48 puts it at y 80.
  SetFacePosition(0, kFaceX, kFaceTop - scroll);
}

// Keeps backgrounds 0 and 1 out of the top 48 lines during the banner; BoxDraw switches the window
// off again.
void BoxWindowInit(Proc*) { SetHudWindow(0, 48, kHudBg23AndSprites, kHudAllLayers); }

// Half volume for the length of the banner; BoxMusicUp fades back over the same 16 frames.
void BoxMusicDown(Proc* proc) { StartMusicVolumeFade(kMusicFull, kMusicHalf, kMusicFadeFrames, proc); }

void BoxMusicUp(Proc* proc) { StartMusicVolumeFade(kMusicHalf, kMusicFull, kMusicFadeFrames, proc); }

void BoxBanner(Proc* proc) {
  const uint32_t tiles = HudLanguageWord(kBannerTileTable);
  if (tiles) LoadHudCompressed(tiles, kBannerTileVram, kVramBase + kVramSize - kBannerTileVram);
  LoadHudPalettes(kArrowPalettes, kSpritePaletteFirst + kBoxBannerPalette, kBannerPaletteCount);
  const uint8_t* places = HudRomData(kBannerPlaces + 4u * static_cast<uint32_t>(TextLanguage()), 4);
  const int actor = BoxOf(proc)->actor;
  const MapUnit* unit = actor >= 0 && actor < 4 ? gMapAnimState.actors[actor].unit : nullptr;
  const uint32_t animation = HudLanguageWord(kBannerAnimTable);
  if (places && unit && animation && HudRomData(animation, 4)) {
    // Map tiles are 16 pixels wide, so this is the unit's tile column on screen, whatever the
    // camera position.
    const int column = (unit->x * 16 - gMapScreenState.cameraX) / 16;
    const int row = (unit->y * 16 - gMapScreenState.cameraY) / 16;
    // The first two place bytes are limits in 8-pixel columns and the last two are the x used
    // beyond them. A unit in column 5 gives x 96, as long as 10 lies within the limits.
    int x = column * 16 + 16;
    if (2 * column < places[0]) x = places[2];
    if (2 * column > places[1]) x = places[3];
    int y = row * 16 - 8;
    // In the top two rows the banner goes below the unit instead of above it: row 1 gives 8 + 32 =
    // 40, while row 5 gives 72.
    if (row < 2) y += 32;
    SpriteAnimStartProc(ConsoleAddress<const void>(animation), x, y, kBannerTileBase, 0, kBannerLayer);
  }
  PlayHudSound(kBoxBannerSound);
}

void BoxBannerEnd(Proc*) { SpriteAnimEndAllProcs(); }

void BoxDraw(Proc* proc) {
  MapLevelUpBoxProc* box = BoxOf(proc);
  // Gives back the glyph tiles of earlier text before the class name and labels take new ones.
  ResetFontTiles();
  FillBgMap(BgMapBuffer(0), 0);
  DrawLevelUpBox(box->actor, 1, 1);
  box->nextStat = 0;
  box->delay = 0;
  box->scroll = kScrollHidden;
  ClearBlendEffect();
  HudWindowsOff();
  SetBgScroll(0, 0, box->scroll);
  SetBgScroll(1, 0, box->scroll);
  // The face starts at the same hidden offset as the backgrounds, so SetBoxScroll can move them as
  // one.
  if (const MapUnit* unit = LiveUnit(box->actor)) {
    StartFace(0, UnitPortraitId(unit), kFaceX, kFaceTop - box->scroll, kFaceBits);
  }
  // The arrows must be running before BoxReveal, because a marker drawn without them is dropped.
  StartStatGainArrows(kArrowTileBase, kArrowPalette, kArrowPriority, proc);
}

void BoxSlideIn(Proc* proc) {
  MapLevelUpBoxProc* box = BoxOf(proc);
  box->scroll = static_cast<int16_t>(box->scroll + kScrollStep);
  SetBoxScroll(box->scroll);
  // Twelve frames of 8 pixels take the box from -144 to -48; stopping the routine lets the script
  // go on.
  if (box->scroll >= kScrollShown) ProcStopRoutine(proc);
}

// One gain a step, each followed by a pause; lines without a gain are passed
// over in the same frame.
void BoxReveal(Proc* proc) {
  MapLevelUpBoxProc* box = BoxOf(proc);
  // The pause is counted here, so the script stays on this routine until the last line has had its
  // pause too.
  if (box->delay > 0) {
    --box->delay;
    return;
  }
  const BattleUnit* battleUnit = ActorBattleUnit(box->actor);
  const MapUnit* unit = LiveUnit(box->actor);
  // The search tests for a gain other than 0, so a loss is revealed as well. A missing battle unit
  // ends the loop at once and is caught by the check below.
  int line = box->nextStat;
  while (line < kLevelUpStatLines && battleUnit && StatGain(battleUnit, line) == 0) ++line;
  if (line >= kLevelUpStatLines || !battleUnit || !unit) {
    ProcStopRoutine(proc);
    return;
  }
  const int gain = StatGain(battleUnit, line);
  const LevelUpStatLine& place = LevelUpStatLayout[line];
  PrintStatValue(1, 1, line, StatValue(unit, battleUnit, line) + gain);
  RequestOneBgMapUpload(0);
  DrawLevelUpStatMarker(place.column * 8 + 62, place.row * 8 - box->scroll + 23, line, gain);
  PlayHudSound(line == 0 ? kLevelSound : kStatSound);
  box->nextStat = static_cast<uint8_t>(line + 1);
  box->delay = kRevealDelay;
}

void BoxEndArrows(Proc*) { EndStatGainArrows(); }

void BoxSlideOut(Proc* proc) {
  MapLevelUpBoxProc* box = BoxOf(proc);
  box->scroll = static_cast<int16_t>(box->scroll - kScrollStep);
  SetBoxScroll(box->scroll);
  if (box->scroll <= kScrollHidden) ProcStopRoutine(proc);
}

void BoxFinish(Proc*) {
  HudWindowsOff();
  ClearTalkAndFaces();
}

// Repeats the clean-up of BoxFinish at the proc's end, so a box that is ended early does not leave
// its face behind.
void BoxOnEnd(Proc*) { ClearTalkAndFaces(); }

// --- The arrows ---------------------------------------------------------------

StatGainArrowsProc* RunningArrows() {
  Proc* proc = ProcFindByScript(kStatGainArrowsScript);
  return proc ? ProcUserArea<StatGainArrowsProc>(proc) : nullptr;
}

// The marker animations are not tracked one by one, so ending the arrows ends every sprite
// animation proc.
void ArrowsOnEnd(Proc*) { SpriteAnimEndAllProcs(); }

// The cycle starts inside its parent's start, so it takes the palette from
// the parent's record.
void ArrowCycleInit(Proc* proc) {
  StatGainArrowCycleProc* cycle = ProcUserArea<StatGainArrowCycleProc>(proc);
  cycle->counter = 0;
  cycle->palette = static_cast<int16_t>(ProcUserArea<StatGainArrowsProc>(proc->parent)->palette);
}

void ArrowCycleStep(Proc* proc) {
  StatGainArrowCycleProc* cycle = ProcUserArea<StatGainArrowCycleProc>(proc);
  const uint32_t counter = cycle->counter++;
  // New colours are loaded on every fourth frame, starting with the first.
  if (counter % 4 != 0) return;
  // The start moves along the ramp by one 2-byte colour per load and wraps after 16 loads, or 64
  // frames. Counter 20 gives offset 10. The last start, 30, still reads 14 bytes, so a ramp needs
  // 22 colours.
  const uint32_t offset = (counter / 4 % 16) * 2;
  const uint32_t ramps[2] = {kArrowRampA, kArrowRampB};
  for (int k = 0; k < 2; ++k) {
    const uint8_t* colors = HudRomData(ramps[k] + offset, 2 * kCycleColors);
    if (!colors) continue;
    // The first ramp goes to the palette for gains and the second to the one after it, which
    // markers without a gain use; only colours 9 to 15 change.
    const int palette = kSpritePaletteFirst + cycle->palette + k;
    if (palette >= kPaletteCount) continue;
    LoadPaletteData(colors, (palette * kColorsPerPalette + kCycleColorFirst) * 2, 2 * kCycleColors);
  }
}

// A glyph's upper and lower tiles copied into a sprite tile and the one 32
// tiles below it.
void CopyGlyph(uint32_t glyph, int tile) {
  const uint32_t destination = kObjVramBase + static_cast<uint32_t>(tile & 0x3FF) * 32;
  // The lower half lies 1024 bytes on, one row of 32 tiles, and must also fit into the 0x8000
  // bytes of sprite tiles. Tile 991 is the last that passes.
  if (destination + kLowerTileOffset + 32 > kObjVramBase + kSpriteTileRoom) return;
  CopyHudRomBytes(glyph, destination, 32);
  CopyHudRomBytes(glyph + kLowerTileOffset, destination + kLowerTileOffset, 32);
}

void CopyNumberGlyphs(int value, int tile) {
  const int magnitude = value < 0 ? -value : value;
  // The glyph sheet has one tile per number, so the magnitude is the index: 3 starts 96 bytes in.
  // A negative number also takes the next tile for its minus sign.
  CopyGlyph(kDigitGlyphs + static_cast<uint32_t>(magnitude) * 32, tile);
  if (value < 0) CopyGlyph(kMinusGlyph, tile + 1);
}

void StartMarkerAnim(int x, int y, int tileBase, int animation) {
  if (!HudRomData(kBoxMarkerAnimation, 4)) return;
  SpriteAnimStartProc(ConsoleAddress<const void>(kBoxMarkerAnimation), x, y, tileBase, animation,
                      kBoxMarkerLayer);
}

}  // namespace

// The sleep of one frame comes before any routine that needs the actor, which StartMapLevelUpBox
// stores only after the spawn. The backgrounds are drawn only once the banner's animation has
// ended, and the arrows are ended before the box slides out, because their sprites do not move
// with it.
const ProcCommand kMapLevelUpBoxScript[] = {
    ProcCmdName("MapLevelUpBox"),
    ProcCmdSetOnEnd(BoxOnEnd),
    ProcCmdSleep(1),
    ProcCmdCall(BoxWindowInit),
    ProcCmdCall(BoxMusicDown),
    ProcCmdYield(),
    ProcCmdCall(BoxBanner),
    ProcCmdSleep(70),
    ProcCmdCall(BoxBannerEnd),
    ProcCmdSleep(1),
    ProcCmdCall(BoxMusicUp),
    ProcCmdYield(),
    ProcCmdCall(BoxDraw),
    ProcCmdSetRoutine(BoxSlideIn),
    ProcCmdSleep(30),
    ProcCmdSetRoutine(BoxReveal),
    ProcCmdSleep(60),
    ProcCmdCall(BoxEndArrows),
    ProcCmdSleep(1),
    ProcCmdSetRoutine(BoxSlideOut),
    ProcCmdCall(BoxFinish),
    ProcCmdSleep(4),
    ProcCmdEnd(),
};

// Does no work of its own: it halts to keep the marker settings readable through RunningArrows,
// and its end clears the animations.
const ProcCommand kStatGainArrowsScript[] = {
    ProcCmdName("StatGainArrows"),
    ProcCmdSetOnEnd(ArrowsOnEnd),
    ProcCmdHalt(),
    ProcCmdEnd(),
};

// ArrowCycleStep does not stop itself, so the colours cycle for as long as the parent runs.
const ProcCommand kStatGainArrowCycleScript[] = {
    ProcCmdName("StatGainArrowCycle"),
    ProcCmdCall(ArrowCycleInit),
    ProcCmdSetRoutine(ArrowCycleStep),
    ProcCmdEnd(),
};

// The parent waits until the box has gone.
void StartMapLevelUpBox(int actor, Proc* parent) {
  Proc* proc = ProcSpawnBlocking(kMapLevelUpBoxScript, parent);
  if (!proc) return;
  MapLevelUpBoxProc* box = BoxOf(proc);
  box->actor = static_cast<int16_t>(actor);
  box->nextStat = 0;
  box->delay = 0;
  box->scroll = kScrollHidden;
}

void StartStatGainArrows(int tileBase, int palette, int priority, Proc* parent) {
  Proc* proc = ProcSpawn(kStatGainArrowsScript, parent);
  if (!proc) return;
  StatGainArrowsProc* arrows = ProcUserArea<StatGainArrowsProc>(proc);
  arrows->tileBase = static_cast<uint16_t>(tileBase);
  arrows->palette = static_cast<uint16_t>(palette);
  arrows->priority = static_cast<uint16_t>(priority);
  const uint32_t tiles = kObjVramBase + static_cast<uint32_t>(tileBase & 0x3FF) * 32;
  // Tile base 512 starts 0x4000 bytes into the sprite tiles, which leaves 0x4000 bytes of room.
  LoadHudCompressed(kArrowTiles, tiles, kObjVramBase + kSpriteTileRoom - tiles);
  if (palette >= 0 && kSpritePaletteFirst + palette + 1 < kPaletteCount) {
    LoadHudPalettes(kArrowPalettes, kSpritePaletteFirst + palette, 2);
  }
  // This has to come after the palette is stored, since ArrowCycleInit reads it from the parent
  // during the spawn.
  ProcSpawn(kStatGainArrowCycleScript, proc);
}

void EndStatGainArrows() { ProcTerminateAllByScript(kStatGainArrowsScript); }

void DrawLevelUpStatMarker(int x, int y, int line, int gain) {
  const StatGainArrowsProc* arrows = RunningArrows();
  if (!arrows) return;
  // The sprite attribute word: tile in the low ten bits, priority from bit 10, palette from bit
  // 12. The box's own values give 512 + 12288 + 1024 = 0x3600.
  const int base = arrows->tileBase + arrows->palette * 4096 + arrows->priority * 1024;
  // The level line gets only the sparkle, without arrow or number.
  if (line == 0) {
    StartMarkerAnim(x - 18, y - 4, base, 0);
    return;
  }
  // k picks the next palette and the second variant of the arrow and number animations, and leaves
  // out the sparkle.
  const int k = gain <= 0 ? 1 : 0;
  const int digitTile = arrows->tileBase + 2 * line - 2;
  {
    // The arrow and its number are one marker beside the stat's value,
    // drawn frames later by their animations; the sparkle over the value
    // is not.
    KVD_SPRITE_DRAWER();
    StartMarkerAnim(x, y, base + k * 4096, 1 + k);
    StartMarkerAnim(x - 3, y, base + 2 * line - 2, 3 + k);
  }
  if (k == 0) StartMarkerAnim(x - 18, y - 4, base, 0);
  CopyNumberGlyphs(gain, digitTile);
}

void DrawStatGainMarker(int x, int y, int value) {
  const StatGainArrowsProc* arrows = RunningArrows();
  if (!arrows) return;
  const int base = arrows->tileBase + arrows->palette * 4096 + arrows->priority * 1024;
  // Here the tiles follow from the value, not from a line, so equal gains share one number: a gain
  // of 3 uses offset 4.
  const int digitOffset = value < 0 ? 16 : 2 * value - 2;
  {
    KVD_SPRITE_DRAWER();  // the arrow and its number, as above
    StartMarkerAnim(x, y, base, value < 0 ? 6 : 5);
    StartMarkerAnim(x - 3, y, base + digitOffset, 3);
  }
  StartMarkerAnim(x - 18, y - 4, base, 0);
  CopyNumberGlyphs(value, arrows->tileBase + digitOffset);
}
