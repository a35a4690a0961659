// The map animation's markers over a unit (miss, no damage, wall hit,
// poison) and the critical hit's shake of the interface backgrounds.
#include "engine/core/proc.h"
#include "engine/core/random.h"
#include "engine/display/anim_sprite.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "mapplay/anims/map_battle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/unit_table.h"

namespace {

constexpr int kMarkerTree = 3;
constexpr int kMarkerLayer = 2;
// Must name the same tile as kMarkerTile: the word graphics are unpacked at this address, and the
// animation finds them by the tile number.
constexpr uint32_t kMarkerVram = ObjTileAddress(0x180);  // sprite tile 0x180
constexpr int kMarkerTile = 0x180;
constexpr int kPoisonTile = 0x1C0;  // sprite VRAM 0x06013800
constexpr int kWallHitPaletteBank = 3;
constexpr int kPoisonPaletteBank = 4;
constexpr int kSoundPoison = 183;
constexpr int kMarkerShakeFrames = 16;
constexpr int kShakeRange = 9;  // offsets -4..4

// Where a marker's ROM data is missing the marker is left out; each missing
// piece logged once, for the first few (a marker starts at every miss).
LoggedPlaces sLogged;

bool Unlogged(uint32_t address) { return FirstTimeLogged(sLogged, address); }

// The lookup is repeated on each call; only the log line is limited, so a missing piece still
// returns false after it has gone quiet.
bool RomHas(uint32_t address, uint32_t size) {
  if (RomData(address, size)) return true;
  if (Unlogged(address))
    LogWarning("map animation: marker data at 0x%08X is not in the ROM; that marker is not shown", address);
  return false;
}

// The ROM address held in a table of 4-byte addresses, by language. An
// entry of 0 names no data: the entry is what is missing, not address 0.
const void* LanguageEntry(uint32_t table) {
  // Entries are 4 bytes apart, so language 2 reads the address stored at table + 8.
  const uint32_t entry = table + 4 * static_cast<uint32_t>(TextLanguage());
  if (!RomHas(entry, 4)) return nullptr;
  const uint32_t address = *ConsoleAddress<const uint32_t>(entry);
  if (address == 0) {
    if (Unlogged(entry))
      LogWarning("map animation: the marker table entry at 0x%08X holds no address; that marker is not shown",
                 entry);
    return nullptr;
  }
  // Only the first 4 bytes are checked here, not the whole length of the data.
  return RomHas(address, 4) ? ConsoleAddress<const void>(address) : nullptr;
}

// The camera is in pixels and a tile is 16 of them: a unit at x 12 with cameraX 80 stands in
// screen column 12 - 5 = 7.
int ScreenColumn(const MapUnit* unit) { return unit->x - gMapScreenState.cameraX / 16; }
int ScreenRow(const MapUnit* unit) { return unit->y - gMapScreenState.cameraY / 16; }

// The miss and no-damage words: the language's own graphics, kept on
// screen by the language's column limits (a long word would leave it).
void StartWordMarker(const MapUnit* unit, uint32_t graphicsTable, uint32_t animationTable, uint32_t limits) {
  if (!unit) return;
  const void* graphics = LanguageEntry(graphicsTable);
  const void* animation = LanguageEntry(animationTable);
  // Both entries are looked up before this test, so when both are missing both get logged.
  if (!graphics || !animation) return;
  // Both words unpack to the same tiles, so a second word overwrites the graphics of one still on
  // screen.
  Decompress(graphics, ConsoleAddress<void>(kMarkerVram));
  const int c = ScreenColumn(unit);
  int x = c * 16 + 8;
  const uint32_t record = limits + 8 * static_cast<uint32_t>(TextLanguage());
  if (RomHas(record, 8)) {
    // The record holds two limit bytes, then two 16-bit x positions at offsets 2 and 4. The limits
    // count half tiles, hence 2 * c. With limits 3 and 26, column 1 gives 2 and takes edges[0],
    // column 14 gives 28 and takes edges[1], and column 13 gives 26, which is not above the limit,
    // so the word stays centred at 216.
    const uint8_t* bytes = ConsoleAddress<const uint8_t>(record);
    const int16_t* edges = ConsoleAddress<const int16_t>(record + 2);
    if (2 * c < bytes[0]) x = edges[0];
    if (2 * c > bytes[1]) x = edges[1];
  }
  SpriteAnimStartProc(animation, x, ScreenRow(unit) * 16 + 16, kMarkerTile, 0, kMarkerLayer);
}

// Kept in the process's user area: StartMarkerProc fills it and the script's show step reads it.
struct MarkerState {
  int16_t x;
  int16_t y;
  int16_t animation;
};

// Asks about sprite animations in general, not this marker's own, so another one still running
// also keeps the marker's process alive.
int SpriteAnimRunning(Proc*) { return IsSpriteAnimProcRunning() ? 1 : 0; }

void ShowWallHit(Proc* proc) {
  const MarkerState* s = ProcUserArea<MarkerState>(proc);
  if (!RomHas(kWallHitGraphics, 4) || !RomHas(kWallHitPalette, 32) || !RomHas(kWallHitAnimation, 4)) return;
  // The 16 added here outweighs the 8 that StartWallHitMarker took off, so the animation is placed
  // at the centre of the tile.
  StartSpriteAnimWithGfx(ConsoleAddress<const void>(kWallHitGraphics),
                         ConsoleAddress<const void>(kWallHitPalette),
                         ConsoleAddress<const void>(kWallHitAnimation), s->x, s->y + 16, s->animation,
                         kWallHitPaletteBank, 1, kMarkerTile, kMarkerLayer);
}

void ShowPoison(Proc* proc) {
  const MarkerState* s = ProcUserArea<MarkerState>(proc);
  // Played before the data checks, so the poison is heard even when its marker cannot be shown.
  PlayInterfaceSound(kSoundPoison);
  if (!RomHas(kPoisonMarkerGraphics, 4) || !RomHas(kPoisonMarkerPalette, 32) ||
      !RomHas(kPoisonMarkerAnimation, 4)) {
    return;
  }
  // For a unit at screen tile (3, 2) the state holds (56, 40) and the animation is placed at (48,
  // 48), the tile's lower left corner.
  StartSpriteAnimWithGfx(ConsoleAddress<const void>(kPoisonMarkerGraphics),
                         ConsoleAddress<const void>(kPoisonMarkerPalette),
                         ConsoleAddress<const void>(kPoisonMarkerAnimation), s->x - 8, s->y + 8, 0,
                         kPoisonPaletteBank, 1, kPoisonTile, kMarkerLayer);
}

void StartMarkerProc(const ProcCommand* script, int x, int y, int animation) {
  Proc* proc = ProcSpawn(script, kMarkerTree);
  // ProcSpawn may return null; the marker is then dropped.
  if (proc)
    *ProcUserArea<MarkerState>(proc) = {static_cast<int16_t>(x), static_cast<int16_t>(y),
                                        static_cast<int16_t>(animation)};
}

struct ShakeState {
  int16_t frame;
};

int ShakeOffset() { return static_cast<int>(NextSecondaryRandom() % kShakeRange) - 4; }

void ShakeStart(Proc* proc) { ProcUserArea<ShakeState>(proc)->frame = 0; }

void ShakeStep(Proc* proc) {
  ShakeState* s = ProcUserArea<ShakeState>(proc);
  // The count is tested before it is raised: calls with frame 0 to 15 shake, and the 17th call
  // puts both backgrounds back to 0, 0 and ends the process. Leaving out the reset would keep the
  // last random offset on screen.
  if (s->frame++ >= kMarkerShakeFrames) {
    SetBgScroll(0, 0, 0);
    SetBgScroll(1, 0, 0);
    ProcTerminate(proc);
    return;
  }
  const int x = ShakeOffset();
  const int y = ShakeOffset();
  // Both backgrounds take the same offset, so the interface layers move as one.
  SetBgScroll(0, x, y);
  SetBgScroll(1, x, y);
}

}  // namespace

// StartMarkerProc writes the position only after ProcSpawn has returned, so the sleep must stay
// ahead of ShowWallHit, which reads it.
const ProcCommand kMapAnimWallHitScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(ShowWallHit),
    ProcCmdRepeatWhile(SpriteAnimRunning),
    ProcCmdEnd(),
};

const ProcCommand kMapAnimPoisonScript[] = {
    ProcCmdSleep(1),
    ProcCmdCall(ShowPoison),
    ProcCmdRepeatWhile(SpriteAnimRunning),
    ProcCmdEnd(),
};

const ProcCommand kMapCriticalShakeScript[] = {
    ProcCmdCall(ShakeStart),
    ProcCmdSetRoutine(ShakeStep),
    ProcCmdEnd(),
};

void StartMissMarker(const MapUnit* unit) {
  StartWordMarker(unit, kMissMarkerGraphicsTable, kMissMarkerAnimationTable, kMissMarkerLimits);
}

void StartNoDamageMarker(const MapUnit* unit) {
  StartWordMarker(unit, kNoDamageGraphicsTable, kNoDamageAnimationTable, kNoDamageLimits);
}

void StartWallHitMarker(const MapUnit* unit, bool breaking) {
  if (!unit) return;
  // Animation 0 is the breaking wall, 1 a wall that holds.
  StartMarkerProc(kMapAnimWallHitScript, ScreenColumn(unit) * 16 + 8, ScreenRow(unit) * 16 - 8,
                  breaking ? 0 : 1);
}

void StartPoisonMarker(const MapUnit* unit) {
  if (!unit) return;
  // The last argument has no effect, since ShowPoison passes its own 0.
  StartMarkerProc(kMapAnimPoisonScript, ScreenColumn(unit) * 16 + 8, ScreenRow(unit) * 16 + 8, 0);
}

void StartMapCriticalShake() { ProcSpawn(kMapCriticalShakeScript, kMarkerTree); }
