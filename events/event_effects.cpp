/*
 * Plays short visual effects on the battle map and answers a few small questions for the event
 * code. The tile flash, the shake and the sparkle run as processes found again by their script's
 * address, so the caller starts them and then polls or, for the sparkle, is blocked until the end.
 * The pulsing marker has no process: its caller draws it each frame and hands back the counter it
 * got. Graphics come from fixed ROM addresses and are checked for presence and unpacked size
 * before use. The effects share the map camera, the background scroll and map buffers, the palette
 * buffer and the blend settings with the map display.
 */
#include "events/event_effects.h"

#include <array>
#include <cstring>

#include "battleanim/efx_palette.h"
#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/core/play_clock.h"
#include "engine/core/play_state.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/ui/common.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_table.h"

namespace {

constexpr int kSecondRoute = 3;
constexpr int kSecondLordChapter = 5;
constexpr int kFirstLord = 1;
constexpr int kSecondLord = 15;

}  // namespace

int PromotedAutoLevelCount() { return gPlayState.flags & kPlayStateHard ? 19 : 9; }

// Chapter 5 picks the second lord whatever the route is; in other chapters route 3 decides. A null
// unit or an empty slot without a character is nobody's lord.
bool IsRouteLord(const MapUnit* unit) {
  if (!unit || !unit->character) return false;
  const int lord =
      gPlayState.route == kSecondRoute || gPlayState.chapter == kSecondLordChapter ? kSecondLord : kFirstLord;
  return unit->character->number == lord;
}

MenuAction MenuOverrideRefuse(MenuProc*, MenuItemProc*) { return kMenuActionSoundCancel; }

void EmptyLinkTraceHook(const void*, uint32_t) {}

// --- Tile flash -------------------------------------------------------------

namespace {

constexpr uint32_t kFlashTiles = 0x087BBC54;
constexpr uint32_t kFlashPalette = 0x087BC39C;
constexpr uint32_t kFlashFrameMap = 0x087BC3BC;
// 0x2000 bytes are 256 tiles of 32 bytes, which is why map entries for the flash start at tile
// 0x100. Moving one of the two without the other shows the wrong tiles.
constexpr uint32_t kEventFlashTilesVram = kVramBase + 0x2000;
constexpr size_t kFlashTilesRoom = kObjVramBase - kEventFlashTilesVram;  // to the end of background video RAM
constexpr int kFlashPaletteBank = 5;
constexpr int kFlashMapRows = 27;
// 27 rows of the 32-row buffer get moved to the flash's tiles. The frames below reach down to row
// 13 (start row 7 plus 7 rows), so the entries they read are covered.
constexpr int kFlashMapEntries = 32 * kFlashMapRows;
constexpr uint16_t kFlashEntryBase = 0x5100;  // palette 5, tiles from 256
constexpr uint16_t kFlashBlankEntry = 0x100;
constexpr int kFlashBlockColumns = 4;
constexpr int kFlashBlockRows = 7;
constexpr int kFlashRefreshStep = 8;
constexpr int kFlashStartSound = 180;
constexpr int kFlashEndSound = 181;

// Top left corner, in map entries, of one 4 by 7 block in the frame map. Column 0xFF marks the end
// of a table.
struct FlashFrame {
  uint8_t column;
  uint8_t row;
  uint8_t unused[2];
};
constexpr uint8_t kFlashFrameEnd = 0xFF;

// Sixteen frames in two bands of eight: columns 0 to 28 in steps of 4 at row 0, then the same at
// row 7. The last, {28, 7}, covers columns 28 to 31 and rows 7 to 13.
constexpr FlashFrame kFlashForward[] = {
    {0, 0, {}},
    {4, 0, {}},
    {8, 0, {}},
    {12, 0, {}},
    {16, 0, {}},
    {20, 0, {}},
    {24, 0, {}},
    {28, 0, {}},
    {0, 7, {}},
    {4, 7, {}},
    {8, 7, {}},
    {12, 7, {}},
    {16, 7, {}},
    {20, 7, {}},
    {24, 7, {}},
    {28, 7, {}},
    {kFlashFrameEnd, 0, {}},
};
constexpr FlashFrame kFlashReverse[] = {
    {28, 7, {}},
    {24, 7, {}},
    {20, 7, {}},
    {16, 7, {}},
    {12, 7, {}},
    {8, 7, {}},
    {4, 7, {}},
    {0, 7, {}},
    {28, 0, {}},
    {24, 0, {}},
    {20, 0, {}},
    {16, 0, {}},
    {12, 0, {}},
    {8, 0, {}},
    {4, 0, {}},
    {0, 0, {}},
    {kFlashFrameEnd, 0, {}},
};
// TileFlashStep bounds its index by the forward table's size for both tables, so they must stay
// equally long.
static_assert(std::size(kFlashForward) == std::size(kFlashReverse));

// Kept in the process's user area: StartTileFlash fills it and TileFlashStep reads it. The step
// counts half frames, two for each table entry.
struct TileFlash {
  int16_t variant;
  int16_t fast;
  int16_t step;
};

// The frame map with its entries moved to the flash's tiles and palette.
uint16_t gFlashFrameMap[32 * 32];

void PlaySound(int sound) {
  if (!SoundEffectsOff()) StartSong(sound);
}

// ROM graphics are followed only when they lie in the installed ROM.
bool RomDataPresent(uint32_t address, size_t bytes, const char* what) {
  // Tests the whole byte range, not just its start. On a miss it logs and returns false, so
  // callers can leave out that part and go on.
  if (RomData(address, bytes)) return true;
  LogWarning("event effects: the %s at 0x%08X are not in the ROM; not shown", what, address);
  return false;
}

// Compressed data is unpacked only when its header's size fits the room.
bool DecompressFromRom(uint32_t address, void* destination, size_t room, const char* what) {
  if (!RomDataPresent(address, 4, what)) return false;
  // The header keeps the unpacked size in its upper 24 bits: a word of 0x00080010 gives 0x800, or
  // 2048 bytes. Four bytes must be present before this read, hence the check above it.
  const uint32_t size = *ConsoleAddress<const uint32_t>(address) >> 8;
  if (size > room) {
    LogWarning("event effects: the %s at 0x%08X unpack to %u bytes, more than %zu; not shown", what, address,
               size, room);
    return false;
  }
  Decompress(ConsoleAddress<const uint8_t>(address), destination);
  return true;
}

// Runs once before the first step. Each graphics load may be refused on its own, and the process
// still plays to its end so that whoever polls IsTileFlashRunning does not wait forever.
void BeginTileFlash(Proc* proc) {
  DecompressFromRom(kFlashTiles, ConsoleAddress<uint8_t>(kEventFlashTilesVram), kFlashTilesRoom,
                    "flash tiles");
  if (RomDataPresent(kFlashPalette, 32, "flash colours")) {
    LoadPaletteData(ConsoleAddress<const uint8_t>(kFlashPalette), kFlashPaletteBank * 32, 32);
  }
  // The buffer outlives the flash and a refused unpack leaves it as it was. Without the clear, the
  // loop below would add the base a second time to the entries of the previous flash.
  std::memset(gFlashFrameMap, 0, sizeof gFlashFrameMap);
  DecompressFromRom(kFlashFrameMap, gFlashFrameMap, sizeof gFlashFrameMap, "flash frames");
  // Adding 0x5100 puts the palette number in the top four bits and shifts the tile number by 256:
  // entry 0x0003 becomes 0x5103.
  for (int i = 0; i < kFlashMapEntries; ++i)
    gFlashFrameMap[i] = static_cast<uint16_t>(gFlashFrameMap[i] + kFlashEntryBase);
  FillBgMap(BgMapBuffer(0), kFlashBlankEntry);
  RequestBgMapUpload(1 << 0);
  PlaySound(kFlashStartSound);
  SetBlendEffect(1, 10, 12, 0);
  SetBlendFirstTargets(1, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 1, 1, 1, 1);
  // With the windows off, none left over from the map screen can cut into the flash.
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  ProcUserArea<TileFlash>(proc)->step = 0;
}

// Advances the step and copies one block of the frame map to the top left corner of background 0;
// the scroll set by StartTileFlash puts that corner over the tile.
void TileFlashStep(Proc* proc) {
  TileFlash* flash = ProcUserArea<TileFlash>(proc);
  ++flash->step;
  // The extra step makes each call move a whole table entry, so the flash takes half as long while
  // A is held.
  if (flash->fast && (gKeyState->held & kKeyA)) ++flash->step;
  const FlashFrame* table = flash->variant ? kFlashReverse : kFlashForward;
  // Steps 2 and 3 both give entry 1, and step 31 gives entry 15, the last picture. Step 32 gives
  // entry 16, the end mark, which lets the script go on to EndTileFlash.
  const int index = flash->step / 2;
  if (index >= static_cast<int>(std::size(kFlashForward)) || table[index].column == kFlashFrameEnd) {
    ProcStopRoutine(proc);
    return;
  }
  if (flash->step == kFlashRefreshStep) RefreshUnitSprites();
  const FlashFrame& frame = table[index];
  uint16_t* map = BgMapBuffer(0);
  for (int row = 0; row < kFlashBlockRows; ++row) {
    for (int column = 0; column < kFlashBlockColumns; ++column)
      map[32 * row + column] = gFlashFrameMap[32 * (frame.row + row) + frame.column + column];
  }
  RequestBgMapUpload(1 << 0);
}

void EndTileFlash(Proc*) {
  PlaySound(kFlashEndSound);
  FillBgMap(BgMapBuffer(0), 0);
  RequestBgMapUpload(1 << 0);
}

// The yield comes before BeginTileFlash so that StartTileFlash can fill the user area first. The
// step routine holds the script until it stops itself.
constexpr ProcCommand kTileFlashScript[] = {
    ProcCmdName("TileFlash"),  ProcCmdYield(), ProcCmdCall(BeginTileFlash), ProcCmdSetRoutine(TileFlashStep),
    ProcCmdCall(EndTileFlash), ProcCmdEnd(),
};

}  // namespace

void StartTileFlash(Proc* parent, int x, int y, int variant, bool fast) {
  Proc* proc = ProcSpawn(kTileFlashScript, parent);
  if (proc) {
    TileFlash* flash = ProcUserArea<TileFlash>(proc);
    flash->variant = static_cast<int16_t>(variant);
    flash->fast = fast;
    flash->step = 0;
  }
  // Scrolling by the negative of the wanted position places the block 8 pixels left of the tile
  // and 32 above it. For x = 5 with the camera at 0 the scroll is -72, so the 32-pixel block spans
  // 72 to 103 around the tile's 80 to 95. It is worked out once, so the flash does not follow a
  // camera that moves later.
  SetBgScroll(0, gMapScreenState.cameraX - 16 * x + 8, gMapScreenState.cameraY - 16 * y + 32);
}

bool IsTileFlashRunning() { return ProcFindByScript(kTileFlashScript) != nullptr; }

// --- Screen shake -----------------------------------------------------------

namespace {

constexpr int kShakeSound = 618;
constexpr int kShakeSoundFade = 4;

struct ScreenShake {
  uint8_t kind;
  uint8_t variant;
};

// Acts on odd frames only, so each offset lasts two frames: frame 1 gives 0, frame 3 gives 2,
// frame 5 gives 0 again. Kinds or variants outside the three cases move nothing, though the
// process stays.
void ScreenShakeStep(Proc* proc) {
  const uint32_t frame = ReadPlayFrameCounter();
  if (!(frame & 1)) return;
  const ScreenShake* shake = ProcUserArea<ScreenShake>(proc);
  if (shake->kind == 1 && shake->variant == 0) SetBgScroll(3, frame & 2, 0);
  if (shake->kind == 1 && shake->variant == 1) SetBgScroll(3, 0, frame & 2);
  if (shake->kind == 0 && shake->variant <= 1) {
    int16_t& axis = shake->variant == 0 ? gMapScreenState.cameraX : gMapScreenState.cameraY;
    // Flipping bit 1 moves the camera by 2 pixels and back, 16 to 18 to 16, without storing the
    // rest position. The map must be drawn again because the camera itself has moved.
    axis = static_cast<int16_t>(axis ^ 2);
    RenderMapBg3();
  }
}

// The step routine never stops itself, so the shake lasts until EndScreenShake terminates the
// process.
constexpr ProcCommand kScreenShakeScript[] = {
    ProcCmdName("ScreenShake"),
    ProcCmdYield(),
    ProcCmdSetRoutine(ScreenShakeStep),
    ProcCmdEnd(),
};

}  // namespace

void StartScreenShake(int kind, int variant, bool withSound) {
  Proc* proc = ProcFindByScript(kScreenShakeScript);
  if (!proc) {
    if (withSound) PlaySound(kShakeSound);
    // Started in tree 3 and not under a caller, so the shake goes on after the command that asked
    // for it. The sound plays only on this path: changing a running shake does not restart it.
    proc = ProcSpawn(kScreenShakeScript, 3);
    if (!proc) return;
  }
  *ProcUserArea<ScreenShake>(proc) = {static_cast<uint8_t>(kind), static_cast<uint8_t>(variant)};
}

void EndScreenShake() {
  if (Proc* proc = ProcFindByScript(kScreenShakeScript)) {
    const ScreenShake* shake = ProcUserArea<ScreenShake>(proc);
    if (shake->kind == 1) SetBgScroll(3, 0, 0);
    if (shake->kind == 0) {
      // Clearing the two low bits takes out the shake's offset, 18 back to 16. This relies on the
      // camera resting at a multiple of 4 when the shake began.
      gMapScreenState.cameraX = static_cast<int16_t>(gMapScreenState.cameraX & ~3);
      gMapScreenState.cameraY = static_cast<int16_t>(gMapScreenState.cameraY & ~3);
    }
    ProcTerminate(proc);
  }
  // Outside the test for a running shake, so the fade of the sound is asked for in either case.
  FadeOutOtherSoundPlayers(kShakeSoundFade);
}

bool IsScreenShakeRunning() { return ProcFindByScript(kScreenShakeScript) != nullptr; }

// --- Pulsing marker ---------------------------------------------------------

namespace {

constexpr uint32_t kMarkerColours = 0x087BE0DC;
// The palette buffer holds the 16 background banks first and the sprite banks after them, so
// sprite palette 2 is bank 18.
constexpr int kMarkerPaletteBank = 16 + 2;  // sprite palette 2
constexpr int kMarkerTileBase = 0x2822;
constexpr int kEventMarkerLayer = 4;
constexpr int kMarkerCycle = 32;

}  // namespace

// Falls from 16 towards 0 over counters 0 to 15 and climbs back over 16 to 31. Halving the counter
// holds each level for two frames: 16 and 17 both give step 0 of the climb. The mask lets a caller
// pass a counter that has run past 31.
int PulsingMarkerLevel(int counter) {
  counter &= kMarkerCycle - 1;
  if (counter < 16) return Interpolate(1, 16, 0, counter / 2, 8);
  return Interpolate(1, 0, 16, counter / 2 - 8, 8);
}

int DrawPulsingMarker(int tileX, int tileY, int counter) {
  QueueSprite(kEventMarkerLayer, 16 * tileX - gMapScreenState.cameraX, 16 * tileY - gMapScreenState.cameraY,
              PulsingMarkerShape(), kMarkerTileBase);
  if (RomDataPresent(kMarkerColours, 32, "marker colours")) {
    // The colours are loaded afresh each frame because the fade changes the buffer in place;
    // without this, each frame would whiten the result of the last.
    std::memcpy(&gPaletteBuffer[16 * kMarkerPaletteBank], ConsoleAddress<const uint8_t>(kMarkerColours), 32);
    FadePaletteToWhite(gPaletteBuffer, kMarkerPaletteBank, 1, PulsingMarkerLevel(counter));
    RequestPaletteUpload();
  }
  return (counter + 1) & (kMarkerCycle - 1);
}

// --- Unit sparkle -----------------------------------------------------------

namespace {

constexpr uint32_t kSparklePalette = 0x083CC214;
constexpr uint32_t kSparkleTiles = 0x083CC234;
constexpr uint32_t kSparkleMaps = 0x083CD018;
constexpr uint32_t kSparkleMapBytes = 76;
constexpr int kSparkleMapCount = 14;
constexpr int kSparkleSound = 726;
constexpr int kSparkleBg = 2;
constexpr int kSparklePaletteBank = 2;

// Frames each map of the sparkle stays.
constexpr uint8_t kSparkleMapFrames[kSparkleMapCount] = {1, 1, 1, 2, 3, 3, 4, 4, 4, 4, 4, 4, 2, 2};

// The sparkle's script: its palette, its tiles, fourteen maps and the end.
// Its pointers lead into the ROM, so it is filled when a sparkle starts.
BgAnimCommand gSparkleScript[2 + kSparkleMapCount + 1];

// Checks the graphics completely before writing the script, and returns false at the first
// problem. The script buffer is shared by all sparkles, but each fill writes the same values.
bool FillSparkleScript() {
  if (!RomDataPresent(kSparklePalette, 32, "sparkle colours") ||
      !RomDataPresent(kSparkleTiles, 4, "sparkle tiles") ||
      !RomDataPresent(kSparkleMaps, kSparkleMapBytes * kSparkleMapCount, "sparkle maps"))
    return false;
  // The tiles unpack into background 2's tile area; the header's size must fit it.
  constexpr uint32_t kSparkleTilesRoom = 0x1000;
  if ((*ConsoleAddress<const uint32_t>(kSparkleTiles) >> 8) > kSparkleTilesRoom) {
    LogWarning("event effects: the sparkle tiles at 0x%08X unpack past their room; not shown", kSparkleTiles);
    return false;
  }
  // Each map's block must lie within its own bytes.
  for (int k = 0; k < kSparkleMapCount; ++k) {
    const uint8_t* block = ConsoleAddress<const uint8_t>(kSparkleMaps + kSparkleMapBytes * k);
    // A block starts with its width and height, each less one, followed by two bytes per entry.
    // Sizes 5 and 5 mean 36 entries and 74 bytes, which fit the 76; 6 and 5 would need 86 and are
    // refused.
    if (2 + 2 * (block[0] + 1) * (block[1] + 1) > static_cast<int>(kSparkleMapBytes)) {
      LogWarning("event effects: sparkle map %d is larger than its %u bytes; not shown", k, kSparkleMapBytes);
      return false;
    }
  }
  int n = 0;
  gSparkleScript[n++] = {kBgAnimPalette, ConsoleAddress<const uint8_t>(kSparklePalette), 1, 0};
  gSparkleScript[n++] = {kBgAnimCompressedTiles, ConsoleAddress<const uint8_t>(kSparkleTiles), 0x1000, 1};
  for (int k = 0; k < kSparkleMapCount; ++k) {
    gSparkleScript[n++] = {kBgAnimMap, ConsoleAddress<const uint8_t>(kSparkleMaps + kSparkleMapBytes * k), 0,
                           kSparkleMapFrames[k]};
  }
  gSparkleScript[n++] = {kBgAnimEndAndClear, nullptr, 0, 0};
  return true;
}

int SparkleRunning(Proc*) { return IsSpriteScriptRunning() ? 1 : 0; }

// Set as the wait process's end routine, so blending and layer priorities are put back also when
// that process is ended early.
void EndSparkle(Proc*) {
  ClearBlendEffect();
  SetMapBgPriorities();
}

// The wait process is spawned before the player, so it must yield once before its first check;
// otherwise it could find no sprite script running and end at once.
constexpr ProcCommand kSparkleWaitScript[] = {
    ProcCmdName("SparkleWait"),
    ProcCmdSetOnEnd(EndSparkle),
    ProcCmdYield(),
    ProcCmdRepeatWhile(SparkleRunning),
    ProcCmdEnd(),
};

}  // namespace

void StartUnitSparkle(MapUnit* unit, Proc* parent) {
  // Comes before the first change to the display, so missing graphics leave the screen alone and
  // the parent is not blocked.
  if (!FillSparkleScript()) return;
  Proc* wait = ProcSpawnBlocking(kSparkleWaitScript, parent);
  if (!wait) return;
  // Background 2 is raised to the front for the sparkle and blended at full weight over background
  // 3 and the sprites, which brightens what lies beneath. EndSparkle undoes these settings.
  SetBgPriority(0, 0);
  SetBgPriority(1, 1);
  SetBgPriority(2, 0);
  SetBgPriority(3, 3);
  SetBlendEffect(1, 16, 16, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  // The console's player took further values here (2, 0, 15 and 0); this
  // player's tiles start at the background's tile base in one page.
  StartSpriteScriptProc(gSparkleScript, kSparkleBg, 16 * unit->x - gMapScreenState.cameraX - 16,
                        16 * unit->y - gMapScreenState.cameraY - 24, 0, 0, kSparklePaletteBank, nullptr,
                        wait);
  PlaySound(kSparkleSound);
}
