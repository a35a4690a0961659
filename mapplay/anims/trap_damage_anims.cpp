/*
 * Plays trap damage on the map and, for one kind, swaps the victim for another unit. The Begin
 * functions share BeginTrapDamageAnim, which points gMapAnimState at the strike list and spawns a
 * script; each script pauses the logic processes, starts the battle HUD, runs its strike as a
 * blocking child and jumps to the common end script. Script B adds a replacement step, which
 * starts a separate effect process when the victim is unhurt. That process shows seven frames and
 * changes the unit at the second. The strike list and battle units must be filled before a Begin
 * function is called.
 */
#include "mapplay/anims/trap_damage_anims.h"

#include <cstring>

#include "data/rom_table_finder.h"
#include "engine/core/bit_field.h"
#include "engine/core/main_loop.h"
#include "engine/core/ram_layout.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/shortcuts.h"
#include "mapplay/anims/effect_map.h"
#include "mapplay/anims/item_effect_anims.h"
#include "mapplay/anims/map_battle.h"
#include "mapplay/windows/map_battle_hud.h"
#include "port/core/memory_map.h"
#include "rules/battle_unit.h"
#include "rules/items.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/traps.h"
#include "rules/unit_table.h"

UnitDefinition gUnitReplaceDefinition;
uint32_t gUnitReplaceFrames[kUnitReplaceFrameCount];

namespace {

constexpr int kTrapShownItem = 108;

void PauseLogic(Proc*) { PauseLogicProcs(); }

void StartPoisonMarkerOnStruck(Proc*) { StartPoisonMarker(gMapAnimState.actors[gMapAnimState.struck].unit); }

void FlashStruckSprite(Proc*) {
  if (MoveUnit* sprite = gMapAnimState.actors[gMapAnimState.struck].sprite)
    MoveUnitSetFlashPalette(sprite, 0);
}

const ProcCommand kMapAnimTrapGasStrike[] = {
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    ProcCmdCall(StartPoisonMarkerOnStruck),
    ProcCmdSleep(2),
    ProcCmdSleep(50),
    ProcCmdCall(MapAnimStrikeImpact),
    ProcCmdSleep(30),
    ProcCmdSetRoutine(WaitMapHpBars),
    ProcCmdSleep(44),
    ProcCmdEnd(),
};

// Unlike the other two strikes, this one refreshes the map before ending, so script B's
// replacement step starts with current maps and no moving sprites.
const ProcCommand kMapAnimTrapFlashStrike[] = {
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    ProcCmdCall(FlashStruckSprite),
    ProcCmdCall(MapAnimStrikeImpact),
    ProcCmdSleep(5),
    ProcCmdSetRoutine(WaitMapHpBars),
    ProcCmdSleep(5),
    ProcCmdCall(RefreshMapAfterMapAnim),
    ProcCmdEnd(),
};

const ProcCommand kMapAnimTrapPlainStrike[] = {
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    ProcCmdCall(MapAnimStrikeImpact),
    ProcCmdSleep(30),
    ProcCmdSetRoutine(WaitMapHpBars),
    ProcCmdSleep(20),
    ProcCmdEnd(),
};

void BeginTrapDamageAnim(const ProcCommand* script) {
  gBattleActor.weaponBefore = kTrapShownItem;
  gMapAnimState.mode = kMapAnimBattle;
  gMapAnimState.actorCount = 1;
  // Set before ReadNextStrike so that reading starts at the list's first entry.
  gMapAnimState.strikeCursor = gStrikeList.entries;
  ReadNextStrike();
  SetupMapAnimActors(&gBattleActor, &gBattleTarget);
  gMapAnimState.hpBarsBusy = 0;
  ProcSpawn(script, 3);
}

// --- The replacement effect ----------------------------------------------------

constexpr uint32_t kReplaceGraphicsRom = 0x08A5DB04;
constexpr uint32_t kReplacePaletteRom = 0x08A5E5B8;
constexpr int kReplaceSound = 970;
constexpr int kReplaceFramePause = 4;
constexpr int kReplaceUnitFrame = 1;

struct UnitReplaceState {
  MapUnit* unit;  // the record itself
  int32_t x;      // screen pixels of the tile centre
  int32_t y;
  int16_t frame;  // next frame to show
  int16_t pause;  // frames left before it
};

// Decompresses from a fixed ROM address only when it lies in the ROM.
void DecompressRom(uint32_t address, void* destination) {
  if (IsInstalledRomRange(address, 4)) Decompress(ConsoleAddress<const uint8_t>(address), destination);
}

void LoadRomPalette(uint32_t address, int bank) {
  constexpr int kBankBytes = 32;
  if (IsInstalledRomRange(address, kBankBytes))
    LoadPaletteData(ConsoleAddress<const uint8_t>(address), bank * kBankBytes, kBankBytes);
}

// The unit and position are not set here: StartUnitReplaceEffect fills them after the spawn, and
// the first step that reads them is UnitReplaceFrameStep.
void UnitReplaceSetup(Proc* proc) {
  UnitReplaceState* state = ProcUserArea<UnitReplaceState>(proc);
  MapAnimEffectBlendSetup();
  SetBgScroll(kEffectBg, 0, 0);
  DecompressRom(kReplaceGraphicsRom,
                ConsoleAddress<uint8_t>(kVramBase) + BgTileBaseOffset(kEffectBg) + kEffectTileOffset);
  LoadRomPalette(kReplacePaletteRom, kEffectPaletteBank);
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  state->frame = 0;
  state->pause = 0;
}

void StampReplaceFrame(const UnitReplaceState* state) {
  // Without the table the frames stay empty; the timing is the same.
  const uint32_t frame = gUnitReplaceFrames[state->frame];
  if (frame == 0) return;
  Decompress(ConsoleAddress<const uint8_t>(frame), SharedWorkBuffer());
  // Turns the tile centre in pixels into the block's top-left map cell: x 120, y 72 gives cell 7,
  // 2. Near the left or top edge the result is negative, as x 8 gives -7.
  StampTilemapBlock(EffectMap(), SharedWorkBuffer(), state->x / 8 - 8, state->y / 8 - 7, kEffectEntryBase);
  UploadEffectMap();
}

void UnitReplaceFrameStep(Proc* proc) {
  UnitReplaceState* state = ProcUserArea<UnitReplaceState>(proc);
  // A frame is shown on every fourth call: the first on call 1, the second on call 5, the seventh
  // on call 25. Call 29 then stops the routine.
  if (state->pause > 0) {
    --state->pause;
    return;
  }
  if (state->frame >= kUnitReplaceFrameCount) {
    ProcStopRoutine(proc);
    return;
  }
  if (state->frame == 0) PlaySoundPanned(kReplaceSound, state->x);
  // Runs once, just before the second frame is drawn. It wipes the record that state->unit points
  // to, so the frames rely on the stored x and y alone.
  if (state->frame == kReplaceUnitFrame) ReplaceUnitByTrapMonster(state->unit);
  StampReplaceFrame(state);
  ++state->frame;
  state->pause = kReplaceFramePause - 1;
}

void EndUnitReplaceEffect(Proc*) { EndMapAnimEffect(); }

}  // namespace

// The effect runs in its own process, so the waits after the call, 52 in all, hold script B back
// from the end script while the effect plays.
const ProcCommand kMapAnimTrapReplaceStep[] = {
    ProcCmdCall(CameraToStruck),
    ProcCmdSleep(2),
    ProcCmdCall(ReplaceUnitIfUnhurt),
    ProcCmdSleep(2),
    ProcCmdSleep(50),
    ProcCmdEnd(),
};

const ProcCommand kMapAnimTrapScriptA[] = {
    ProcCmdCall(PauseLogic),
    ProcCmdCall(CameraToFirstActor),
    ProcCmdSleep(2),
    ProcCmdCall(StartMapBattleHud),
    ProcCmdSleep(15),
    ProcCmdStartChildBlocking(kMapAnimTrapGasStrike),
    ProcCmdSleep(1),
    ProcCmdJump(kMapAnimEndScript),
    ProcCmdEnd(),
};

const ProcCommand kMapAnimTrapScriptB[] = {
    ProcCmdCall(PauseLogic),
    ProcCmdCall(CameraToFirstActor),
    ProcCmdSleep(2),
    ProcCmdCall(StartMapBattleHud),
    ProcCmdSleep(15),
    ProcCmdStartChildBlocking(kMapAnimTrapFlashStrike),
    ProcCmdSleep(1),
    ProcCmdStartChildBlocking(kMapAnimTrapReplaceStep),
    ProcCmdSleep(1),
    ProcCmdJump(kMapAnimEndScript),
    ProcCmdEnd(),
};

const ProcCommand kMapAnimTrapScriptC[] = {
    ProcCmdCall(PauseLogic),
    ProcCmdCall(CameraToFirstActor),
    ProcCmdSleep(2),
    ProcCmdCall(StartMapBattleHud),
    ProcCmdSleep(15),
    ProcCmdStartChildBlocking(kMapAnimTrapPlainStrike),
    ProcCmdSleep(1),
    ProcCmdJump(kMapAnimEndScript),
    ProcCmdEnd(),
};

const ProcCommand kMapAnimUnitReplaceScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(UnitReplaceSetup),
    ProcCmdSetRoutine(UnitReplaceFrameStep),
    ProcCmdCall(ClearEffectBgStep),
    ProcCmdSleep(20),
    ProcCmdCall(EndUnitReplaceEffect),
    ProcCmdEnd(),
};

void BeginTrapDamageAnimForUnit() { BeginTrapDamageAnim(kMapAnimTrapScriptA); }
void BeginTrapDamageAnimFromList() { BeginTrapDamageAnim(kMapAnimTrapScriptB); }
void BeginTrapDamageAnimWithStatus() { BeginTrapDamageAnim(kMapAnimTrapScriptC); }

// The process argument is unused, so this serves as a script step and can also be called directly
// with null, as ReplaceUnitByTrapMonster does.
void RefreshMapAfterMapAnim(Proc*) {
  RefreshUnitAndFogMaps();
  RenderMapBg3();
  RefreshUnitSprites();
  MoveUnitEndAll();
}

void ReplaceUnitIfUnhurt(Proc*) {
  const MapAnimActor& victim = gMapAnimState.actors[0];
  // Any missing HP counts, even if it was lost before this trap. Ending the step by its script
  // also skips its remaining waits.
  if (victim.hp < victim.maxHp) {
    ProcTerminateAllByScript(kMapAnimTrapReplaceStep);
    return;
  }
  StartUnitReplaceEffect(gMapAnimState.actors[gMapAnimState.struck].unit);
}

void StartUnitReplaceEffect(MapUnit* unit) {
  if (!unit) return;
  // The struck actor shows the battle unit's copy; the replacement reads and
  // wipes the unit's own record.
  MapUnit* record = UnitBySlot(unit->id);
  // If the slot holds no character, the unit passed in is used, so the effect still has a position
  // and a unit to replace.
  if (!record || !record->character) record = unit;
  Proc* proc = ProcSpawn(kMapAnimUnitReplaceScript, 3);
  if (!proc) return;
  UnitReplaceState* state = ProcUserArea<UnitReplaceState>(proc);
  state->unit = record;
  // Works in whole tiles: map column 12 with cameraX 80 gives (12 - 5) * 16 + 8 = 120. A camera
  // between two tiles is rounded down to a tile.
  state->x = (record->x - gMapScreenState.cameraX / 16) * 16 + 8;
  state->y = (record->y - gMapScreenState.cameraY / 16) * 16 + 8;
  state->frame = 0;
  state->pause = 0;
}

void ReplaceUnitByTrapMonster(MapUnit* old) {
  // Kept: a draw nothing uses, so the secondary sequence moves on as it did.
  NextSecondaryRandom();
  UnitDefinition& definition = gUnitReplaceDefinition;
  // The definition is global and keeps its last contents, so it is zeroed before the fields are
  // written into its word one by one.
  std::memset(&definition, 0, sizeof definition);
  definition.character = kUnitReplaceCharacter;
  definition.unitClass = kUnitReplaceClass;
  definition.leader = 0;
  // The trap is found through the old unit's tile, so this must come before the wipe. Without a
  // trap there the level is 1.
  const TrapEntry* trap = GetTrapAt(old->x, old->y);
  const int level = trap ? trap->data[4] : 1;
  WriteBitField(definition.word, 0, 1, 1);  // automatic levels
  WriteBitField(definition.word, 1, 2, static_cast<uint32_t>((old->id & kSideMask) >> 6));
  WriteBitField(definition.word, 3, 5, static_cast<uint32_t>(level));
  WriteBitField(definition.word, 8, 6, old->x);
  WriteBitField(definition.word, 14, 6, old->y);
  if (old->state & kUnitDefinitionFlag) WriteBitField(definition.word, 21, 1, 1);  // drops its last item
  // Kept: the items come from the second to the fifth slot; the first is lost.
  for (int n = 0; n < 4; ++n) definition.items[n] = static_cast<uint8_t>(ItemIndexOf(old->items[n + 1]));
  // Kept: the AI level byte takes the old first script's position.
  definition.ai1Script = old->ai1Script;
  definition.ai2Script = old->ai2Script;
  definition.aiByte = old->ai1Position;
  definition.aiExtra = 0;
  // The old record is wiped only after its values have been copied, and it still holds its slot
  // while the new unit is created. The refresh comes last so that the maps and sprites follow both
  // changes.
  LoadUnitDefinition(&definition);
  WipeUnitRecord(old);
  RefreshMapAfterMapAnim(nullptr);
}

// --- The frames' table in the ROM ----------------------------------------------

// Seven frames standing alone: seven of a longer list of another effect's
// frames are not the table.
bool UnitReplaceFrameTableFingerprint(const uint8_t* records, uint32_t address) {
  return IsFrameMapListAlone(records, address, kUnitReplaceFrameCount);
}

void BuildUnitReplaceFrameTable(const uint8_t* records) {
  // Clearing first means that a null table leaves all seven entries 0, which StampReplaceFrame
  // takes as nothing to draw.
  std::memset(gUnitReplaceFrames, 0, sizeof gUnitReplaceFrames);
  if (!records) return;
  // The table arrives as plain bytes with no alignment promised, so each four-byte address is read
  // unaligned; frame 6 comes from bytes 24 to 27.
  for (int n = 0; n < kUnitReplaceFrameCount; ++n) gUnitReplaceFrames[n] = ReadUnaligned32(records + 4 * n);
}
