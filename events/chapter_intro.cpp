/*
 * Plays a chapter's opening as one process script whose steps share a ChapterIntroProc in the
 * process's user area, while child processes move the layers, draw the banner, blend the crest and
 * watch the keys. Each begin step resets the counters that the per-frame routine after it uses, so
 * the script's order matters. The key watch can send the script to the skip label, which replaces
 * the rest of the title with a quick fade. Both paths draw the map through SetupIntroMap, fade it
 * in from captured palette banks and meet in IntroFinish.
 */
#include "events/chapter_intro.h"

#include <cstring>

#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/ui/common.h"
#include "events/chapter_title.h"
#include "events/event_flags.h"
#include "flow/crest_spin.h"
#include "flow/game_controller.h"
#include "flow/world_map.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_cursor_shapes.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_screen_state.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/weather.h"

namespace {

// Graphics of the title sequence.
constexpr uint32_t kCrestTilesVram = kVramBase + 0x8000;
constexpr uint32_t kSpriteTilesVram = ObjTileAddress(0x200);
constexpr uint32_t kSpritePalette = 0x08B93E60;  // sprite palette 2
constexpr uint32_t kPictureTilesVram = kVramBase;
constexpr uint32_t kIntroSpriteTiles = 0x08B938E8;
constexpr uint32_t kSecondPictureTiles = 0x08B92FA8;
constexpr uint32_t kSecondPicturePalette = 0x08B938C8;  // BG palette 4
constexpr uint32_t kSecondPictureBlock = 0x08B9374C;

constexpr int kFlightSound = 790;
constexpr int kNoSong = 0xFFFF;
constexpr int kGlowWeather = 5;
constexpr int kIntroCameraY = 640;
constexpr uint16_t kWatchKeys = kKeyA | kKeyB | kKeyStart;

// Display control.
constexpr uint16_t kDisplayBg0 = 0x0100;
constexpr uint16_t kDisplayBg1 = 0x0200;
constexpr uint16_t kDisplaySprites = 0x1000;
constexpr uint16_t kDisplayWindow0 = 0x2000;
constexpr uint16_t kBgSizeOne = 0x4000;
constexpr uint16_t kBgWrap = 0x2000;
// Bits 0-3 of a window mask are the backgrounds, bit 4 the sprites and bit 5 the colour effects.
// The 0x0F mask below therefore drops sprites and blending from the area it is applied to.
constexpr uint16_t kWindowAll = 0x3F;
constexpr uint16_t kWindowBackgrounds = 0x0F;

// The picture's BG1 map: 640 entries in three bands of palettes 14, 15, 14.
constexpr int kPictureEntries = 640;
// At 32 entries a row, 224 and 416 are the starts of rows 7 and 13, so palette 15 covers rows 7 to
// 12 of the picture's 20.
constexpr int kPictureBandStart = 224;
constexpr int kPictureBandEnd = 416;

constexpr int16_t kFlightX[kIntroFlightPoints] = {208, 208, 204, 192, 160, 128, 96,  64, 36,
                                                  32,  48,  72,  96,  120, 136, 136, 120};
constexpr int16_t kFlightY[kIntroFlightPoints] = {160, 128, 96,  64,  40,  32,  36, 44, 72,
                                                  104, 136, 152, 156, 144, 120, 96, 80};
constexpr int kFlightFirstDuration = 3;
constexpr int kFlightScaleSteps = 100;

constexpr int kSparkleSteps = 70;
constexpr int kSparkleX[3] = {215, 192, 169};
constexpr int kSparkleY[3] = {17, 32, 47};

constexpr int kBannerDelay = 30;
constexpr int kWipeSteps = 40;

constexpr int kPictureWeightTarget = 6;
constexpr int kHoldFrames = 160;
constexpr int kBlackSteps = 31;
constexpr int kBlackInterval = 4;
constexpr int kMapFadeCounter = 30;
constexpr int kMapFadeLevels = 32;  // a colour channel's levels from black to full
constexpr int kMapMusicCounter = 24;
constexpr int kSkipFadeSteps = 16;
constexpr int kSkipMapSteps = 15;
constexpr int kPlainMapFadeStep = 1;
constexpr int kSkipMapFadeStep = 2;

// One sprite with rotation and scaling on: {count, attribute 0, 1, 2}.
constexpr uint16_t kAffineOn = 0x0100;
// Attribute 1 holds a rotating sprite's affine group from bit 9 up. The flying pair uses group 0
// and the sparkles groups 1 to 3, so their scales do not disturb each other.
constexpr uint16_t AffineGroup(int group) { return static_cast<uint16_t>(group << 9); }
// The size bits 0x8000 make a 32x32 square, which is why the flight subtracts 16 to centre it. The
// sparkles' 0x4000 makes 16x16, hence their 8.
constexpr uint16_t kFlyingShape[] = {1, kAffineOn, static_cast<uint16_t>(0x8000 | AffineGroup(0)), 0};
constexpr uint16_t kSparkleShapes[3][4] = {
    {1, kAffineOn, static_cast<uint16_t>(0x4000 | AffineGroup(1)), 0},
    {1, kAffineOn, static_cast<uint16_t>(0x4000 | AffineGroup(2)), 0},
    {1, kAffineOn, static_cast<uint16_t>(0x4000 | AffineGroup(3)), 0},
};

ChapterIntroProc* IntroOf(Proc* proc) { return ProcUserArea<ChapterIntroProc>(proc); }

void SetBlendWeights(int first, int second) {
  gDisplayRegisterShadow.blendAlpha[0] = static_cast<uint8_t>(first);
  gDisplayRegisterShadow.blendAlpha[1] = static_cast<uint8_t>(second);
}

void SetBackdropBlack() {
  // Colour 0 of palette 0 is what shows where no layer draws. The buffer alone changes nothing on
  // screen until the upload.
  gPaletteBuffer[0] = 0;
  RequestPaletteUpload();
}

// Compressed ROM data to a destination of `room` bytes; false when it does
// not fit or lies outside the ROM.
bool DecompressRom(uint32_t source, void* destination, uint32_t room, const char* what) {
  // Four bytes must be readable before the header can give the unpacked size. Both checks come
  // before the first write, so a refused picture leaves the destination as it was.
  if (!IsRomRange(source, 4)) {
    LogWarning("chapter intro: %s at 0x%08X lies outside the ROM", what, source);
    return false;
  }
  const uint32_t size = CompressedDataSize(ConsoleAddress<const void>(source));
  if (size > room) {
    LogWarning("chapter intro: %s needs %u bytes, %u fit", what, size, room);
    return false;
  }
  Decompress(ConsoleAddress<const void>(source), destination);
  return true;
}

void DecompressToVram(uint32_t source, uint32_t vram, const char* what) {
  // The room is what remains from vram to the end of video RAM. A refused load is logged and the
  // intro goes on without that picture.
  DecompressRom(source, ConsoleAddress<void>(vram), kVramBase + kVramSize - vram, what);
}

void LoadRomPalettes(uint32_t source, int firstPalette, int count) {
  LoadPaletteData(ConsoleAddress<const void>(source), firstPalette * kPaletteBytes, count * kPaletteBytes);
}

// Affine group `group` at scale g (256 = 1:1) from the ROM's rotation pair.
void SetScaledAffine(int group, int scale) {
  // A zero scale would divide by zero, so the group keeps its last matrix. The matrix maps screen
  // to picture, so its entries shrink as the sprite grows: with a cosine of 4096, scale 320 gives
  // 16 * 4096 / 320 = 204, drawn 1.25 times as large.
  if (scale == 0) return;
  const int c = *RomCosineTable();
  const int s = *RomSineTable();
  SetSpriteAffine(group, 16 * c / scale, -16 * s / scale, 16 * s / scale, 16 * c / scale);
}

const ChapterInfo* CurrentChapter() { return GetChapterInfo(gPlayState.chapter); }

void StartChapterMusic() {
  const int song = CurrentChapter()->introSong;
  if (song != kNoSong) ChangeMusic(song, nullptr);
}

// The map's fade-in banks: 6-15, 26-31, 16-17 and 23, from black.
void CaptureMapFadeBanks(ChapterIntroProc* intro, int step) {
  // Zeroed together with the new capture, because FinishMapFade works out from this level how many
  // steps are still owed.
  intro->mapFadeLevel = 0;
  ClearPaletteFadeSteps();
  CapturePaletteFadeColors(6, 10, 0, step);
  CapturePaletteFadeColors(26, 6, 0, step);
  CapturePaletteFadeColors(16, 2, 0, step);
  CapturePaletteFadeColors(23, 1, 0, step);
}

void MapFadeStep(ChapterIntroProc* intro, int step) {
  StepPaletteBankFades();
  if (CurrentChapter()->weather == kGlowWeather) BuildWeatherPalettes();
  // The level must advance by the same step the banks were captured with; a full fade takes 32
  // calls at step 1 and 16 at step 2.
  intro->mapFadeLevel = static_cast<int16_t>(intro->mapFadeLevel + step);
}

// The fade's own course stops short of the map's colours (16 of the 32
// levels from black on the plain path, 30 on the skip path), and nothing
// after it loads them again: the rest is taken at once, so the map shows as
// it was loaded.
void FinishMapFade(ChapterIntroProc* intro, int step) {
  while (intro->mapFadeLevel < kMapFadeLevels) MapFadeStep(intro, step);
  RequestPaletteUpload();
}

// ---- Child processes ----

struct DriftProc {
  // Both drift scripts use this layout, but each process has its own count. Half of it is the
  // scroll, so a layer moves one pixel every two frames.
  int16_t t;
};

void IntroBgDriftStep(Proc* proc) {
  DriftProc* drift = ProcUserArea<DriftProc>(proc);
  ++drift->t;
  gDisplayRegisterShadow.bgOffset[1].x = static_cast<uint16_t>(drift->t / 2);
  // BG3 is moved by writing its horizontal offset register directly; each background takes four
  // bytes there. BG1 goes through the shadow instead.
  Reg16(kRegBgOffset + 4 * 3) = static_cast<uint16_t>(drift->t / 2);
}

void IntroDriftInit(Proc* proc) { ProcUserArea<DriftProc>(proc)->t = 0; }

constexpr ProcCommand kIntroBgDriftScript[] = {
    ProcCmdName("IntroBgDriftProc"),
    ProcCmdCall(IntroDriftInit),
    ProcCmdSetRoutine(IntroBgDriftStep),
    ProcCmdEnd(),
};

void IntroBg2DriftStep(Proc* proc) {
  DriftProc* drift = ProcUserArea<DriftProc>(proc);
  SetBgScroll(2, drift->t / 2, drift->t / 2);
  ++drift->t;
}

constexpr ProcCommand kIntroBg2DriftScript[] = {
    ProcCmdName("IntroBg2DriftProc"),
    ProcCmdCall(IntroDriftInit),
    ProcCmdSetRoutine(IntroBg2DriftStep),
    ProcCmdEnd(),
};

struct WipeProc {
  int16_t step;
};

void IntroWipeInit(Proc* proc) {
  ProcUserArea<WipeProc>(proc)->step = 0;
  DisplayRegisterShadow& s = gDisplayRegisterShadow;
  // Only the low bytes change: window 0's inside and the area outside the windows. The high bytes
  // belong to window 1 and the object window and are kept.
  s.windowIn = static_cast<uint16_t>((s.windowIn & 0xFF00) | kWindowAll);
  s.windowOut = static_cast<uint16_t>((s.windowOut & 0xFF00) | kWindowBackgrounds);
  s.windowV[0] = 0 << 8 | 160;
  s.displayControl |= kDisplayWindow0;
}

void IntroWipeStep(Proc* proc) {
  WipeProc* wipe = ProcUserArea<WipeProc>(proc);
  const int a = Interpolate(5, 0, 120, wipe->step, kWipeSteps);
  // The left edge is in the high byte and the right edge in the low one. The window opens from the
  // middle: a = 0 gives 120 to 120, a = 120 gives 0 to 240. Step 40 is still drawn, since the stop
  // test follows the increment.
  gDisplayRegisterShadow.windowH[0] = static_cast<uint16_t>((120 - a) << 8 | (120 + a));
  if (++wipe->step > kWipeSteps) ProcStopRoutine(proc);
}

constexpr ProcCommand kIntroWindowWipeScript[] = {
    ProcCmdName("IntroWindowWipeProc"),
    ProcCmdCall(IntroWipeInit),
    ProcCmdSetRoutine(IntroWipeStep),
    ProcCmdEnd(),
};

void IntroBannerStartWipe(Proc* proc) { ProcSpawn(kIntroWindowWipeScript, proc); }

// This routine never stops itself; the banner is drawn until EndIntroDrifts ends its script.
void IntroBannerStep(Proc*) { PushSpriteListToShadowOam(0, 64, IntroBannerShape(), 0x2200); }

constexpr ProcCommand kIntroBannerScript[] = {
    ProcCmdName("IntroBannerProc"),
    ProcCmdSleep(kBannerDelay),
    ProcCmdCall(IntroBannerStartWipe),
    ProcCmdSetRoutine(IntroBannerStep),
    ProcCmdEnd(),
};

struct CrestZoomProc {
  int16_t phase;
  int16_t d;
  int16_t z;
};

void IntroCrestInit(Proc* proc) { *ProcUserArea<CrestZoomProc>(proc) = {}; }

void IntroCrestStep(Proc* proc) {
  CrestZoomProc* crest = ProcUserArea<CrestZoomProc>(proc);
  // Phase 0 keeps the crest at weight 16 while the picture behind it rises from 1 to 16. Phase 1
  // then counts d down from 32, so the crest's weight falls from 16 to 0 over 32 frames while the
  // scale argument goes from 240 to 364.
  if (crest->phase == 0) {
    ++crest->d;
    SetBlendWeights(16, crest->d);
    if (crest->d >= 16) {
      crest->d = 32;
      SetBlendWeights(16, 16);
      crest->phase = 1;
    }
    return;
  }
  SetBlendWeights(crest->d / 2, 16);
  --crest->d;
  // The rotation is set up afresh before each scaling, so one frame's scale does not build on the
  // last one's.
  ConfigureBgRotation(2, 0, 0, 0, 256, 256);
  ScaleBgRotation(2, crest->z + 240, crest->z + 240);
  OffsetBgRotationOrigin(2, 112, 88, 76, 76);
  FlushDisplayRegisters();
  crest->z = static_cast<int16_t>(crest->z + 4);
  if (crest->d <= 0) {
    SetBlendWeights(0, 16);
    ProcStopRoutine(proc);
  }
}

constexpr ProcCommand kIntroCrestZoomScript[] = {
    ProcCmdName("IntroCrestZoomProc"),
    ProcCmdCall(IntroCrestInit),
    ProcCmdSetRoutine(IntroCrestStep),
    ProcCmdEnd(),
};

struct SkipWatchProc {
  int16_t armed;
};

void IntroSkipWatchInit(Proc* proc) { ProcUserArea<SkipWatchProc>(proc)->armed = 0; }

void IntroSkipWatchStep(Proc* proc) {
  SkipWatchProc* watch = ProcUserArea<SkipWatchProc>(proc);
  Proc* intro = proc->parent;
  ChapterIntroProc* state = IntroOf(intro);
  if (gKeyState->newPresses & kWatchKeys) {
    // The first press only sets hurry, which speeds up the picture's fade and cuts the hold short.
    // A later press arms the skip, and armed is never cleared again.
    if (state->hurry) {
      watch->armed = 1;
    } else {
      state->hurry = 1;
    }
  }
  // While skipLabel is 0 an armed watch waits and leaves the parent alone. Once it has made the
  // jump it ends itself, so the parent is not sent back to the label by further presses.
  if (watch->armed && state->skipLabel != 0) {
    ProcGotoLabel(intro, state->skipLabel);
    ProcTerminate(proc);
  }
}

}  // namespace

// The process that spawns this must have a ChapterIntroProc as its user area, because the watch
// reads and writes its parent's hurry and skipLabel through that type.
const ProcCommand kIntroSkipWatchScript[] = {
    ProcCmdName("IntroSkipWatchProc"),
    ProcCmdCall(IntroSkipWatchInit),
    ProcCmdSetRoutine(IntroSkipWatchStep),
    ProcCmdEnd(),
};

namespace {

// ---- The intro's steps ----

void IntroLock(Proc* proc) {
  *IntroOf(proc) = {};
  // Held through the title and released by IntroMapSetup or IntroSkipMap. A run of the script
  // reaches just one of the two, which keeps lock and unlock paired.
  LockMapAnimations();
}

void ChapterIntroSetup(Proc* proc) {
  ConfigureBackgrounds(nullptr);
  SetBgPriority(0, 0);
  SetBgPriority(1, 2);
  SetBgPriority(2, 1);
  SetBgPriority(3, 2);
  // Mode 1 makes BG2 a rotation layer, which the crest's zoom needs, and leaves BG0 and BG1 as
  // ordinary tile layers.
  SetDisplayMode(1);
  ShowOnlyLayers(kDisplaySprites);
  for (int bg = 0; bg < 3; ++bg) {
    SetBgScroll(bg, 0, 0);
    FillBgMap(BgMapBuffer(bg), 0);
  }
  SetBgTileBase(2, 0x8000);
  // On a rotation layer size 1 means 256x256 pixels, and the wrap bit repeats the picture beyond
  // its edges instead of leaving them transparent.
  uint16_t* bg2 = BgControlShadow(2);
  *bg2 = static_cast<uint16_t>((*bg2 & ~kBgScreenSizeMask) | kBgSizeOne | kBgWrap);
  DisplayRegisterShadow& s = gDisplayRegisterShadow;
  s.windowH[0] = 0;
  s.windowV[0] = 0;
  // Inside and outside both show everything, so window 0 can be on without hiding anything until
  // the banner's wipe narrows the outside.
  s.windowIn = static_cast<uint16_t>((s.windowIn & 0xFF00) | kWindowAll);
  s.windowOut = static_cast<uint16_t>((s.windowOut & 0xFF00) | kWindowAll);
  s.displayControl |= kDisplayWindow0;
  ClearBlendEffect();
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 0, 0);
  ClearPaletteFadeSteps();
  CapturePaletteFadeColors(0, 2, 64, -1);
  StepPaletteBankFades();
  RequestPaletteUpload();

  LoadCrestPicture();
  StampCrestMap();
  DecompressToVram(kIntroSpriteTiles, kSpriteTilesVram, "the sprites");
  LoadRomPalettes(kSpritePalette, 16 + 2, 1);
  LoadRomPalettes(kBackdropPalettesRom, 14, 2);
  DecompressToVram(kBackdropTilesRom, kPictureTilesVram, "the picture");
  uint16_t* bg1 = BgMapBuffer(1);
  for (int i = 0; i < kPictureEntries; ++i) {
    const int palette = (i >= kPictureBandStart && i < kPictureBandEnd) ? 15 : 14;
    // Entry i names tile i, so the picture's tiles lie in reading order. The last, 639, still fits
    // the ten tile bits and does not run into the palette number above them.
    bg1[i] = static_cast<uint16_t>(palette << 12 | i);
  }
  ProcSpawn(kIntroBgDriftScript, proc);
  RequestBgMapUpload(1 << 1 | 1 << 2);
  IntroOf(proc)->hurry = 0;
}

// The script sleeps for 60 before this, and presses made during that wait have no watch to see
// them. The label is opened last, when the watch exists.
void IntroStartSkipWatch(Proc* proc) {
  IntroOf(proc)->skipLabel = 0;
  ProcSpawn(kIntroSkipWatchScript, proc);
  IntroOf(proc)->skipLabel = kIntroLabelSkip;
}

void IntroFlightBegin(Proc* proc) {
  PlayInterfaceSound(kFlightSound);
  ChapterIntroProc* intro = IntroOf(proc);
  intro->segment = 0;
  intro->counter = 0;
  intro->duration = kFlightFirstDuration;
  intro->step = 0;
}

void IntroFlightStep(Proc* proc) {
  ChapterIntroProc* intro = IntroOf(proc);
  const int p = intro->segment;
  intro->x = Interpolate(0, kFlightX[p], kFlightX[p + 1], intro->counter, intro->duration);
  intro->y = Interpolate(0, kFlightY[p], kFlightY[p + 1], intro->counter, intro->duration);
  if (intro->step <= kFlightScaleSteps) {
    SetScaledAffine(0, Interpolate(4, 320, 64, intro->step, kFlightScaleSteps));
  }
  PushSpriteListToShadowOam((intro->x - 16) & 0x1FF, intro->y - 16, kFlyingShape, 0x2210);
  // The second sprite's centre is (240 - x, 160 - y), the first one's mirrored through the middle
  // of the screen: (208, 160) pairs with (32, 0). The path ends at (120, 80), where the two meet.
  // The mask turns a negative x into the nine-bit form sprites use.
  PushSpriteListToShadowOam((224 - intro->x) & 0x1FF, 144 - intro->y, kFlyingShape, 0x2214);
  ++intro->step;
  if (++intro->counter < intro->duration) return;
  intro->counter = 0;
  ++intro->segment;
  intro->duration = static_cast<int16_t>(Interpolate(0, 3, 8, intro->segment, 18));
  // Segment s runs from point s to s + 1, so 17 points give segments 0 to 15. Reaching 16 stops
  // the routine before p + 1 could read past the tables; the size test must come first for the
  // same reason.
  if (intro->segment + 1 >= kIntroFlightPoints || kFlightX[intro->segment + 1] == 0) ProcStopRoutine(proc);
}

// The crest on BG2 is the first blend target and the picture on BG1 the second. Weights 16 and 0
// show the crest alone until the zoom process raises the picture's share.
void IntroShowCrest(Proc* proc) {
  ShowOnlyLayers(kDisplayBg1 | kDisplayBg2 | kDisplaySprites);
  SetBlendEffect(1, 16, 0, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 1, 0, 0, 0);
  ProcSpawn(kIntroCrestZoomScript, proc);
}

void IntroTitleCard(Proc*) {
  uint16_t* bg0 = BgMapBuffer(0);
  // 0x1280 is palette 1 with tile 640, the first tile of the title image loaded below. Moving the
  // image means changing this filler too.
  FillBgMap(bg0, 0x1280);
  LoadChapterTitlePalette(8, 5);
  LoadChapterTitleImage(640, GetSaveChapterTitleId(&gPlayState));
  BuildChapterTitleTilemap(bg0 + 32 * 9 + 3, 5);
  // BG0 is still hidden here. The script's short sleep lets the upload happen before
  // IntroSparklesBegin shows the layer.
  RequestBgMapUpload(1 << 0);
}

void IntroSparklesBegin(Proc* proc) {
  ShowOnlyLayers(kDisplayBg0 | kDisplayBg1 | kDisplayBg2 | kDisplaySprites);
  IntroOf(proc)->step = 0;
}

void IntroSparklesStep(Proc* proc) {
  ChapterIntroProc* intro = IntroOf(proc);
  const int step = intro->step;
  const int scale = Interpolate(4, 320, 16, step, kSparkleSteps);
  for (int k = 0; k < 3; ++k) {
    SetScaledAffine(1 + k, scale);
    const int x = Interpolate(5, 120, kSparkleX[k], step, kSparkleSteps);
    const int y = Interpolate(5, 80, kSparkleY[k], step, kSparkleSteps);
    PushSpriteListToShadowOam(x - 8, y - 8, kSparkleShapes[k], 0x2218);
    // Each sparkle has a partner mirrored through the screen's middle, so one heading for (215,
    // 17) is matched by one heading for (25, 143). Both share an affine group and so a scale.
    PushSpriteListToShadowOam(232 - x, 152 - y, kSparkleShapes[k], 0x2218);
  }
  if (++intro->step >= kSparkleSteps) ProcStopRoutine(proc);
}

void IntroBannerBegin(Proc* proc) {
  SetDisplayMode(0);
  SetBgTileBase(2, 0x8000);
  SetBgPriority(0, 0);
  SetBgPriority(1, 2);
  SetBgPriority(2, 1);
  SetBgPriority(3, 3);
  // In mode 0 BG2 is an ordinary tile layer and the same size bits mean something else: the
  // crest's 0x4000 would now be a map 512 pixels wide, so they are cleared.
  uint16_t* bg2 = BgControlShadow(2);
  *bg2 = static_cast<uint16_t>(*bg2 & ~kBgScreenSizeMask);
  // The drift must wait for mode 0, because a rotation layer takes no notice of the scroll
  // offsets.
  ProcSpawn(kIntroBg2DriftScript, proc);
  ProcSpawn(kIntroBannerScript, proc);
}

void IntroPictureSetup(Proc*) {
  ShowOnlyLayers(kDisplayBg0 | kDisplayBg1 | kDisplayBg2 | kDisplaySprites);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 1, 0, 0, 0);
  DecompressToVram(kSecondPictureTiles, kCrestTilesVram, "the second picture");
  LoadRomPalettes(kSecondPicturePalette, 4, 1);
  if (DecompressRom(kSecondPictureBlock, SharedWorkBuffer(), kSharedWorkBufferSize, "the picture's map")) {
    const uint8_t* block = SharedWorkBuffer();
    // The block starts with its width and height, each less one, followed by two bytes per tile:
    // 29 and 19 give 2 * 30 * 20 + 2 = 1202 bytes. A block that claims more than the buffer holds
    // is not stamped.
    if (2u * (block[0] + 1u) * (block[1] + 1u) + 2 <= static_cast<uint32_t>(kSharedWorkBufferSize)) {
      // 0x4000 added to the entries selects palette 4, the one just loaded for this picture.
      StampTilemapBlock(BgMapBuffer(2), block, 0, 0, 0x4000);
    }
  }
  RequestBgMapUpload(1 << 2);
}

void IntroPictureFadeBegin(Proc* proc) {
  IntroOf(proc)->general = 0;
  IntroOf(proc)->frame = 0;
}

void IntroPictureFadeStep(Proc* proc) {
  ChapterIntroProc* intro = IntroOf(proc);
  SetBlendWeights(intro->general, 16);
  // The weight rises every fourth frame. At the normal rate it reaches 6 after 24 frames; hurried
  // from the start it goes 4, 8 after 8 frames, and the end case brings the 8 back to 6.
  if (++intro->frame % 4 == 0) intro->general = static_cast<int16_t>(intro->general + (intro->hurry ? 4 : 1));
  if (intro->general >= kPictureWeightTarget) {
    SetBlendWeights(kPictureWeightTarget, 16);
    ProcStopRoutine(proc);
  }
}

void IntroHoldBegin(Proc* proc) { IntroOf(proc)->general = 0; }

void IntroHoldStep(Proc* proc) {
  ChapterIntroProc* intro = IntroOf(proc);
  if (intro->hurry || ++intro->general >= kHoldFrames) ProcStopRoutine(proc);
}

void IntroFadeBlackBegin(Proc* proc) {
  ClearPaletteFadeSteps();
  // The banks are the ones the title uses: 4 for the second picture, 5 for the chapter's title, 14
  // and 15 for the backdrop and 18 for the sprites.
  CapturePaletteFadeColors(4, 2, 32, -1);
  CapturePaletteFadeColors(14, 2, 32, -1);
  CapturePaletteFadeColors(18, 1, 32, -1);
  IntroOf(proc)->general = 0;
  IntroOf(proc)->step = 0;
}

void IntroFadeBlackStep(Proc* proc) {
  ChapterIntroProc* intro = IntroOf(proc);
  // One fade step every four frames makes the 31 steps last 124 frames.
  if (++intro->general % kBlackInterval != 0) return;
  StepPaletteBankFades();
  RequestPaletteUpload();
  if (++intro->step < kBlackSteps) return;
  ShowOnlyLayers(kDisplayBg0 | kDisplaySprites);
  SetBgTileBase(2, 0);
  SetBackdropBlack();
  ProcStopRoutine(proc);
}

// Both paths call this before the map fades in. A drift left running would go on shifting BG1, BG2
// and BG3, and the map is drawn on BG3.
void EndIntroDrifts() {
  EndProcsOfScript(kIntroBg2DriftScript);
  EndProcsOfScript(kIntroBgDriftScript);
  EndProcsOfScript(kIntroBannerScript);
}

void IntroEndDrifts(Proc* proc) {
  EndIntroDrifts();
  // From here a press can no longer jump. A late skip would set up the map and unlock its
  // animations a second time.
  IntroOf(proc)->skipLabel = 0;
}

void SetupIntroMap() {
  // The map's own layout, whichever step of the title a skip left: the
  // title's rotating layer and its priorities go before the map shows.
  SetDisplayMode(0);
  uint16_t* bg2 = BgControlShadow(2);
  *bg2 = static_cast<uint16_t>(*bg2 & ~kBgScreenSizeMask);
  SetMapBgPriorities();
  ShowOnlyLayers(kDisplayAllLayers);
  SetBlendEffect(1, 16, 0, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 1);
  SetBlendBackdropSecond(1);
  // The title's picture was unpacked over tile 0. Clearing its 32 bytes makes it blank again, so
  // the maps filled with entry 0 below show nothing.
  std::memset(ConsoleAddress<void>(kVramBase), 0, 32);
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  // The map is drawn on BG3 alone: what the title sequence left on the
  // other layers' maps must leave the screen too, not just the buffers.
  RequestBgMapUpload(7);
  StopMapPaletteAnimation();
  LoadChapterTileset(gPlayState.chapter);
  ApplyMapSpritePalettes();
  LoadMapSpriteGraphics();
  const ChapterInfo* chapter = CurrentChapter();
  // Adding 15 and masking rounds the camera up to a whole 16-pixel tile: 33 becomes 48.
  gMapScreenState.cameraX = static_cast<int16_t>((CameraCentreOnX(16 * chapter->introCameraX) + 15) & 0x1F0);
  gMapScreenState.cameraY = static_cast<int16_t>((CameraCentreOnY(16 * chapter->introCameraY) + 15) & 0x3F0);
  RefreshUnitAndFogMaps();
  RenderMapBg3();
}

void IntroMapSetup(Proc*) {
  gMapScreenState.cameraY = kIntroCameraY;
  UnlockMapAnimations();
  SetupIntroMap();
}

void IntroMapFadeBegin(Proc* proc) {
  CaptureMapFadeBanks(IntroOf(proc), kPlainMapFadeStep);
  IntroOf(proc)->general = kMapFadeCounter;
  IntroOf(proc)->frame = 0;
}

void IntroMapFadeStep(Proc* proc) {
  ChapterIntroProc* intro = IntroOf(proc);
  if (intro->frame++ % 2 == 0) MapFadeStep(intro, kPlainMapFadeStep);
  // With the fade skipped, the routine ends on its first call with BG3 and the sprites hidden.
  // IntroFinish tests the same condition and reloads the map's graphics.
  if (IntroSkipsMapFade()) {
    StartChapterMusic();
    ShowOnlyLayers(kDisplayBg0 | kDisplayBg1 | kDisplayBg2);
    RestartMapPaletteAnimation();
    ProcStopRoutine(proc);
    return;
  }
  RequestPaletteUpload();
  // The share falls in steps of eight frames: 30 gives a = 4 and weights 16 and 0, 24 gives 3, and
  // 0 gives weights 12 and 4. The two weights always add up to 16.
  const int a = (intro->general + 7) / 8;
  SetBlendWeights(12 + a, 4 - a);
  --intro->general;
  // The counter starts at 30, so the music begins on the sixth frame. The equality test starts it
  // once.
  if (intro->general == kMapMusicCounter) StartChapterMusic();
  if (intro->general < 0) {
    FinishMapFade(intro, kPlainMapFadeStep);
    RestartMapPaletteAnimation();
    ProcStopRoutine(proc);
  }
}

// ---- The skip path ----

void IntroSkipBegin(Proc* proc) {
  FadeOutMusic(4);
  ClearPaletteFadeSteps();
  // Captured at 32 and lowered by 2, the banks reach 0 in the sixteen steps of IntroSkipFadeStep,
  // one per frame.
  CapturePaletteFadeColors(0, 3, 32, -2);
  CapturePaletteFadeColors(4, 2, 32, -2);
  CapturePaletteFadeColors(14, 2, 32, -2);
  CapturePaletteFadeColors(18, 1, 32, -2);
  FadeOutOtherSoundPlayers(1);
  IntroOf(proc)->step = 0;
}

void IntroSkipFadeStep(Proc* proc) {
  StepPaletteBankFades();
  RequestPaletteUpload();
  if (++IntroOf(proc)->step < kSkipFadeSteps) return;
  ShowOnlyLayers(0);
  SetBgTileBase(2, 0);
  ProcStopRoutine(proc);
}

void IntroSkipMap(Proc* proc) {
  gMapScreenState.cameraY = kIntroCameraY;
  UnlockMapAnimations();
  SetupIntroMap();
  EndIntroDrifts();
  CaptureMapFadeBanks(IntroOf(proc), kSkipMapFadeStep);
  StartChapterMusic();
  IntroOf(proc)->step = 0;
}

void IntroSkipMapFadeStep(Proc* proc) {
  ChapterIntroProc* intro = IntroOf(proc);
  // When the map should show at once, all fifteen steps run in this single call and only their
  // result is uploaded. Otherwise there is one step a frame.
  const int steps = IntroSkipsMapFade() ? kSkipMapSteps : 1;
  for (int n = 0; n < steps; ++n) MapFadeStep(intro, kSkipMapFadeStep);
  RequestPaletteUpload();
  intro->step = static_cast<int16_t>(intro->step + steps);
  if (intro->step < kSkipMapSteps) return;
  FinishMapFade(intro, kSkipMapFadeStep);
  RestartMapPaletteAnimation();
  ProcStopRoutine(proc);
}

void IntroFinish(Proc*) {
  DisplayRegisterShadow& s = gDisplayRegisterShadow;
  s.windowH[0] = s.windowH[1] = 0;
  s.windowV[0] = s.windowV[1] = 0;
  s.windowIn = 0;
  s.windowOut = 0;
  // 0xE000 covers the enable bits of window 0, window 1 and the object window.
  s.displayControl &= static_cast<uint16_t>(~0xE000);
  ClearBg0MapBuffer();
  if (IntroSkipsMapFade()) {
    ReloadMapGraphics();
    ClearScreenFade();
  }
}

}  // namespace

// A routine set here runs every frame until it calls ProcStopRoutine, and only then does the
// script go on. The plain path jumps over the skip block to the end label.
const ProcCommand kChapterIntroScript[] = {
    ProcCmdName("ChapterIntroProc"),
    ProcCmdCall(IntroLock),
    ProcCmdCall(ChapterIntroSetup),
    ProcCmdSleep(60),
    ProcCmdCall(IntroStartSkipWatch),
    ProcCmdCall(IntroFlightBegin),
    ProcCmdSetRoutine(IntroFlightStep),
    ProcCmdCall(IntroShowCrest),
    ProcCmdCall(IntroTitleCard),
    ProcCmdSleep(1),
    ProcCmdCall(IntroSparklesBegin),
    ProcCmdSetRoutine(IntroSparklesStep),
    ProcCmdCall(IntroBannerBegin),
    ProcCmdCall(IntroPictureSetup),
    ProcCmdCall(IntroPictureFadeBegin),
    ProcCmdSetRoutine(IntroPictureFadeStep),
    ProcCmdCall(IntroHoldBegin),
    ProcCmdSetRoutine(IntroHoldStep),
    ProcCmdCall(IntroFadeBlackBegin),
    ProcCmdSetRoutine(IntroFadeBlackStep),
    ProcCmdCall(IntroEndDrifts),
    ProcCmdCall(IntroMapSetup),
    ProcCmdCall(IntroMapFadeBegin),
    ProcCmdSetRoutine(IntroMapFadeStep),
    ProcCmdSleep(30),
    ProcCmdGoto(kIntroLabelEnd),

    ProcCmdLabel(kIntroLabelSkip),
    ProcCmdCall(IntroSkipBegin),
    ProcCmdSetRoutine(IntroSkipFadeStep),
    ProcCmdSleep(60),
    ProcCmdCall(IntroSkipMap),
    ProcCmdSetRoutine(IntroSkipMapFadeStep),

    ProcCmdLabel(kIntroLabelEnd),
    ProcCmdCall(IntroFinish),
    ProcCmdEnd(),
};

Proc* StartChapterIntro(Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kChapterIntroScript, parent);
  return proc;
}

void RaiseFlag132(Proc*) { RaiseEventFlag(kFlagHideUnitSprites); }

void LowerFlag132(Proc*) { LowerEventFlag(kFlagHideUnitSprites); }

void EmptyScriptStep(Proc*) {}

// The fade steps and IntroFinish ask this separately, so the node kind and the chapter must stay
// the same through the intro.
bool IntroSkipsMapFade() {
  return GetChapterNodeKind() == kSkirmishNode || CurrentChapter()->skipIntroFade != 0;
}
