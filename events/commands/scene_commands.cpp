/*
 * Carries out the event commands for music, sound, screen fades, palette tints and background
 * pictures. Commands read their arguments at offsets from event->pc and return a code that tells
 * the interpreter to go on, to yield or to refuse. Tints, colour fades and cross-fades run in a
 * blocking child process: the starter fills the child's record, and a step routine counts up to
 * 256 and then stops. Tint levels, saved colours and saved palette banks are globals shared by
 * these children. Pictures can be drawn only after the build functions have received their ROM
 * records; without them a warning is logged and the script continues.
 */
#include "events/commands/scene_commands.h"

#include <algorithm>
#include <cstring>

#include "engine/core/play_state.h"
#include "engine/core/random.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/sound/music_player.h"
#include "engine/text/font.h"
#include "engine/ui/common.h"
#include "events/event_interpreter.h"
#include "events/event_presentation.h"
#include "events/text/dialogue_box.h"
#include "events/text/face_slots.h"
#include "flow/game_controller.h"
#include "port/core/io_registers.h"
#include "port/core/lifecycle.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/map_grids.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_camera.h"
#include "rules/mapview/map_layers.h"
#include "rules/mapview/map_sprites.h"
#include "rules/mapview/move_unit.h"
#include "rules/mapview/weather.h"
#include "rules/save/save_memory.h"

// Current and starting levels of each palette bank. They outlast the tint that set them, so the
// next one can continue from there.
PaletteTintLevels gPaletteTintLevels[kPaletteTintBanks];
EventBackground gEventBackgroundTable[kEventBackgroundCount];
int gEventBackgroundTableFound;
EventWideBackground gEventWideBackground;
int gEventWideBackgroundFound;

namespace {

constexpr int kMusicChangeSpeed = 3;
constexpr int kSongFadeOutAll = 0x7FFF;
constexpr int kSkippedFadeOutSpeed = 1;
constexpr int kVolumeFull = 256;
constexpr int kVolumeDipped = 144;
constexpr int kVolumeFadeFrames = 10;
constexpr uint16_t kSoundFromSlot2 = 0x8000;
constexpr int kTintFull = 256;
constexpr int kTintLevelMax = 512;  // white
// Either flag raises a tint's speed to 256, so it completes in its first step instead of holding
// the script.
constexpr uint16_t kTintInstantFlags = kEventFlagSkipping | kEventFlagScreenFaded;

EventProc* Event(Proc* proc) { return EventOf(proc); }
int Variant(const EventProc* event) { return EventVariant(ReadEventHalf(event->pc)); }
// The offset counts bytes from the start of the command. The signed result lets callers recognise
// a negative argument.
int16_t Half(const EventProc* event, int offset) {
  return static_cast<int16_t>(ReadEventHalf(event->pc + offset));
}
bool Skipping(const EventProc* event) { return event->flags & kEventFlagSkipping; }
bool TextSkipped(const EventProc* event) { return event->flags & kEventFlagTextSkipped; }

// A negative argument stands for slot 2.
int ArgumentOrSlot2(int value) {
  return value < 0 ? static_cast<int>(GetEventSlot(kEventSlotArgument)) : value;
}

// --- Tints -----------------------------------------------------------------

struct TintProc {
  // Bit n selects palette bank n.
  uint32_t mask;
  int speed;
  // Progress from 0 to kTintFull.
  int t;
  int target[3];
};

void ResetTintLevels() {
  for (PaletteTintLevels& bank : gPaletteTintLevels) {
    bank = {kTintLevelUnchanged, kTintLevelUnchanged, kTintLevelUnchanged,
            kTintLevelUnchanged, kTintLevelUnchanged, kTintLevelUnchanged};
  }
}

// Weighted mean of the two levels. From 256 to 512 at t = 64 it gives (256 * 192 + 512 * 64) / 256
// = 320.
int Blend(int start, int target, int t) { return (start * (kTintFull - t) + target * t) / kTintFull; }

// Computes from the levels stored at the start, not from the last frame's, so rounding does not
// add up. A speed of 100 passes through 100, 200 and 256.
void TintStep(Proc* proc) {
  TintProc* tint = ProcUserArea<TintProc>(proc);
  // Kept in range: a speed that does not divide 256 would carry t past it,
  // and the weights would overshoot the target on the last frame.
  tint->t = std::min(tint->t + tint->speed, kTintFull);
  for (int bank = 0; bank < kPaletteTintBanks; ++bank) {
    if (!(tint->mask >> bank & 1)) continue;
    PaletteTintLevels& levels = gPaletteTintLevels[bank];
    levels.red = static_cast<int16_t>(Blend(levels.startRed, tint->target[0], tint->t));
    levels.green = static_cast<int16_t>(Blend(levels.startGreen, tint->target[1], tint->t));
    levels.blue = static_cast<int16_t>(Blend(levels.startBlue, tint->target[2], tint->t));
    ApplyPaletteFade(levels.red, levels.green, levels.blue, 1u << bank);
  }
  // Tested after the colours are applied: at 256 the start level has weight 0, so the last frame
  // shows exactly the target.
  if (tint->t >= kTintFull) ProcStopRoutine(proc);
}

int TargetLevel(int value) {
  if (value >= 0 && value <= kTintLevelMax) return value;
  LogWarning("event tint: level %d outside 0..512, clamped", value);
  return std::clamp(value, 0, kTintLevelMax);
}

// Arguments are the bank range at offset 2, the speed at 4 and the red, green and blue levels at
// 6, 8 and 10. An empty range still starts the child, which then only lets the time pass.
void StartTint(Proc* proc) {
  const EventProc* event = Event(proc);
  const uint32_t mask = TintBankMask(ReadEventHalf(event->pc + 2));
  int speed = Half(event, 4);
  if (speed < 0) {
    LogWarning("event tint: speed %d below 0, the tint completes at once", speed);
    speed = 0;
  }
  // A speed of 0 would leave t at 0 for ever, so it counts as instant.
  if ((event->flags & kTintInstantFlags) || speed == 0) speed = kTintFull;
  Proc* child = ProcSpawnBlocking(kEventTintScript, proc);
  if (!child) return;
  TintProc* tint = ProcUserArea<TintProc>(child);
  *tint = {mask,
           speed,
           0,
           {TargetLevel(Half(event, 6)), TargetLevel(Half(event, 8)), TargetLevel(Half(event, 10))}};
  for (int bank = 0; bank < kPaletteTintBanks; ++bank) {
    if (!(mask >> bank & 1)) continue;
    PaletteTintLevels& levels = gPaletteTintLevels[bank];
    // The new tint starts from the level the bank has now, which lets tints follow each other
    // without a jump.
    levels.startRed = levels.red;
    levels.startGreen = levels.green;
    levels.startBlue = levels.blue;
  }
}

void HideMap(EventProc* event) {
  // Kept: the flag makes a second hide do nothing, so the locks stay counted once.
  if (event->flags & kEventFlagMapHidden) return;
  LockMapAnimations();
  MoveUnitPauseAll();
  event->flags |= kEventFlagMapHidden;
}

// Releases the locks only when HideMap took them; without the test, showing a visible map would
// unlock once too often.
void ShowMap(EventProc* event) {
  if (!(event->flags & kEventFlagMapHidden)) return;
  UnlockMapAnimations();
  MoveUnitResumeAll();
  event->flags &= static_cast<uint16_t>(~kEventFlagMapHidden);
}

// --- Pictures --------------------------------------------------------------

constexpr int kPictureBg = 3;
// Pictures use palette banks 8 to 15, the same banks that the colour fades change.
constexpr int kPictureBank = 8;
constexpr int kPictureBanks = 8;
constexpr int kBytesPerBank = 32;
constexpr int kPictureGraphicsLimit = 0x8000;  // one BG's character area
constexpr int kWideBlockStride = 0x800;
constexpr int kMapSizeLimit = 32;
constexpr int kSeenPictureLimit = 128;
constexpr int kTextTypeTable = 1;
constexpr int kTextTypeWide = 2;
constexpr int kLastTextType = 5;

// Graphics start with the header of a compressed kind and a size that fits
// where they are loaded; the tilemaps' and palettes' first words never look
// like one.
bool IsCompressedGraphics(uint32_t address, uint32_t limit) {
  // Alignment and range are tested before the read, because the value may not be an address at
  // all. The header keeps the kind in its low byte and the size above it: 0x00200010 is kind 0x10
  // with size 0x2000.
  if (address % 4 != 0 || !IsInstalledRomRange(address, 4)) return false;
  const uint32_t header = ReadUnaligned32(ConsoleAddress<const uint8_t>(address));
  const uint32_t kind = header & 0xFF;
  const uint32_t size = header >> 8;
  return (kind == 0x10 || kind == 0x24 || kind == 0x28 || kind == 0x30) && size != 0 && size <= limit;
}

bool IsTilemap(uint32_t address) {
  if (address % 2 != 0 || !IsInstalledRomRange(address, 2)) return false;
  const uint8_t* header = ConsoleAddress<const uint8_t>(address);
  // The header stores each side less one: bytes 29 and 19 mean 30 by 20 entries, which need 2 + 2
  // * 600 = 1202 bytes.
  const uint32_t width = header[0] + 1u;
  const uint32_t height = header[1] + 1u;
  return width <= kMapSizeLimit && height <= kMapSizeLimit &&
         IsInstalledRomRange(address, 2 + 2 * width * height);
}

// Colours have no header to recognise, so only alignment and room for eight banks (256 bytes) are
// tested.
bool IsPalette(uint32_t address) {
  return address % 2 == 0 && IsInstalledRomRange(address, kPictureBanks * kBytesPerBank);
}

void* BgCharacters(int bg, int offset) {
  return ConsoleAddress<void>(kVramBase + static_cast<uint32_t>(BgTileBaseOffset(bg) + offset));
}

// Where a picture goes: its background, the first palette bank of its
// tilemap and colours, and how many banks of colours.
struct PicturePlace {
  int bg;
  int bank;
  int banks;
};

// The caller loads the graphics; this adds the map and the colours. Bank 8 becomes 0x8000 in the
// map entries, while the palette offset is in bytes: 8 * 32 = 256.
void PutPicture(const PicturePlace& place, const uint8_t* tilemap, const uint16_t* palette) {
  StampTilemapBlock(BgMapBuffer(place.bg), tilemap, 0, 0, place.bank << 12);
  LoadPaletteData(palette, place.bank * kBytesPerBank, place.banks * kBytesPerBank);
  RequestBgMapUpload(1 << place.bg);
}

int PutTablePicture(const PicturePlace& place, int id) {
  // Drawn before the range test, so a random id is checked like one from the script.
  if (id == kEventBackgroundRandomId) id = RandomBelow(kEventBackgroundRandomCount);
  if (id < 0 || id >= kEventBackgroundCount) {
    LogWarning("event picture %d is outside the table; nothing is loaded", id);
    return kEventBadArgument;
  }
  if (!gEventBackgroundTableFound) {
    LogWarning("event picture %d: the picture table was not found in the ROM; nothing is shown", id);
    // A missing table does not refuse the command as a bad id does: the script goes on without a
    // picture.
    return kEventAdvanceYield;
  }
  const EventBackground& picture = gEventBackgroundTable[id];
  Decompress(picture.graphics, BgCharacters(place.bg, 0));
  PutPicture(place, picture.tilemap, picture.palette);
  return kEventAdvanceYield;
}

// There is one wide picture, and the id serves only the log text here. Its graphics come in blocks
// placed 0x800 bytes apart, so block 3 starts at 0x1800. The result tells whether anything was
// drawn.
bool PutWidePicture(const PicturePlace& place, int id) {
  if (!gEventWideBackgroundFound) {
    LogWarning("event picture %d: the wide picture was not found in the ROM; nothing is shown", id);
    return false;
  }
  for (int block = 0; block < kEventWideBackgroundBlocks; ++block)
    Decompress(gEventWideBackground.graphics[block], BgCharacters(place.bg, block * kWideBlockStride));
  PutPicture(place, gEventWideBackground.tilemap, gEventWideBackground.palette);
  return true;
}

// A picture of the style a cross-fade names (1 table, 2 wide).
void PutStylePicture(const PicturePlace& place, int style, int id) {
  if (style == kTextTypeTable) {
    PutTablePicture(place, id);
  } else if (style == kTextTypeWide) {
    PutWidePicture(place, id);
  }
}

// --- Colour fades -------------------------------------------------------------

constexpr int kColFadeFull = 256;
constexpr int kColFadeFirstColor = 128;  // range 0: BG palette banks 8-15
constexpr int kColFadeColors = 128;
constexpr int kColFadeStartDelay = 2;

// The untouched colours that the steps mix from. Both directions use this one buffer, so two
// colour fades must not overlap.
uint16_t gColFadeSaved[kColFadeColors];

struct ColFadeProc {
  int level;
  int step;
  uint16_t target;
};

int Channel(uint16_t color, int c) { return color >> (5 * c) & 31; }

// Each channel: from + (to - from) x (256 - level) / 256, truncated.
uint16_t MixColor(uint16_t from, uint16_t to, int level) {
  // Level 256 gives the first colour and level 0 the second. A channel going from 31 to 0 at level
  // 64 is 31 + (-31 * 192) / 256 = 31 - 23 = 8.
  int mixed = 0;
  for (int c = 0; c < 3; ++c) {
    const int a = Channel(from, c);
    mixed |= (a + (Channel(to, c) - a) * (kColFadeFull - level) / kColFadeFull) << (5 * c);
  }
  return static_cast<uint16_t>(mixed);
}

uint16_t* ColFadeColors() { return &gPaletteBuffer[kColFadeFirstColor]; }

// Kept in range: a step that does not divide 256 still ends on 256.
void AdvanceColFade(ColFadeProc* fade) { fade->level = std::min(fade->level + fade->step, kColFadeFull); }

void ColFadeOutSetUp(Proc*) { std::memcpy(gColFadeSaved, ColFadeColors(), sizeof gColFadeSaved); }

// Mixes before it tests, so the step that sees level 256 writes the exact target colour and then
// stops. Level 0 shows the saved colours.
void ColFadeOutStep(Proc* proc) {
  ColFadeProc* fade = ProcUserArea<ColFadeProc>(proc);
  for (int i = 0; i < kColFadeColors; ++i)
    ColFadeColors()[i] = MixColor(fade->target, gColFadeSaved[i], fade->level);
  RequestPaletteUpload();
  if (fade->level >= kColFadeFull) {
    ProcStopRoutine(proc);
    return;
  }
  AdvanceColFade(fade);
}

// The fade in took its colours when it started; its set-up has nothing left.
void ColFadeInSetUp(Proc*) {}

// The same mix with its ends swapped: level 0 shows the fade colour, and the last step copies the
// saved colours back unmixed.
void ColFadeInStep(Proc* proc) {
  ColFadeProc* fade = ProcUserArea<ColFadeProc>(proc);
  if (fade->level >= kColFadeFull) {
    std::memcpy(ColFadeColors(), gColFadeSaved, sizeof gColFadeSaved);
    RequestPaletteUpload();
    ProcStopRoutine(proc);
    return;
  }
  for (int i = 0; i < kColFadeColors; ++i)
    ColFadeColors()[i] = MixColor(gColFadeSaved[i], fade->target, fade->level);
  RequestPaletteUpload();
  AdvanceColFade(fade);
}

const ProcCommand kColFadeOutScript[] = {
    ProcCmdName("ColFadeOut"),         ProcCmdSleep(kColFadeStartDelay),
    ProcCmdCall(ColFadeOutSetUp),      ProcCmdYield(),
    ProcCmdSetRoutine(ColFadeOutStep), ProcCmdEnd(),
};

const ProcCommand kColFadeInScript[] = {
    ProcCmdName("ColFadeIn"), ProcCmdSleep(kColFadeStartDelay), ProcCmdCall(ColFadeInSetUp),
    ProcCmdYield(),           ProcCmdSetRoutine(ColFadeInStep), ProcCmdEnd(),
};

// Returns null when the range is refused or no child could be made, so a caller can tell whether a
// fade will run before it touches the palette.
Proc* StartColFade(const ProcCommand* script, int step, int range, int color, Proc* event) {
  if (range != 0) {
    LogWarning("colour fade: range %d is not built; only range 0 fades", range);
    return nullptr;
  }
  if (step <= 0) {
    LogWarning("colour fade: step %d would never end; it ends at once", step);
    step = kColFadeFull;
  }
  Proc* proc = ProcSpawnBlocking(script, event);
  // Bit 15 is masked off because a colour is three channels of five bits.
  if (proc) *ProcUserArea<ColFadeProc>(proc) = {0, step, static_cast<uint16_t>(color & 0x7FFF)};
  return proc;
}

// --- Cross-fades ---------------------------------------------------------------

enum BlendMode : int {
  // The values index kBlendScripts, so both lists must keep the same order.
  kBlendPictureToPicture = 0,
  kBlendMapToPicture = 1,
  kBlendPictureToMap = 2,
};

constexpr int kBlendFull = 256;
constexpr int kBlendWeightFull = 16;
constexpr int kCopyBg = 2;
// Banks 0 to 5 are lent to the picture on BG2 while the one on BG3 uses banks 8 to 13. Their
// former colours wait in gSavedPaletteBanks until BlendFinish.
constexpr int kSavedBanks = 6;
constexpr int kCopiedBlocks = 10;
constexpr int kCopiedBlockBytes = 0x800;
constexpr uint16_t kDisplayBg3 = kDisplayBg0 << 3;

uint16_t gSavedPaletteBanks[kSavedBanks * kColorsPerPalette];

struct BlendProc {
  int mode;
  int style;  // the new picture's: 1 table, 2 wide
  int id;
  int speed;
  uint16_t accumulator;
  Proc* event;
};

BlendProc* BlendOf(Proc* proc) { return ProcUserArea<BlendProc>(proc); }

// Replaces the layer bits alone; the other display control bits stay as they are.
void ShowLayers(uint16_t layers) {
  uint16_t& control = gDisplayRegisterShadow.displayControl;
  control = static_cast<uint16_t>((control & ~kDisplayAllLayers) | layers);
}

void SetBgPriorities(int bg0, int bg1, int bg2, int bg3) {
  SetBgPriority(0, bg0);
  SetBgPriority(1, bg1);
  SetBgPriority(2, bg2);
  SetBgPriority(3, bg3);
}

// Picks starting weights that show the old scene in full. Between pictures BG3 lies over BG2 with
// weight 0, and BG2 will hold the old picture. In the other modes BG2 lies in front: it starts at
// 0 when it brings in the new picture and at 16 when it carries the old one away.
void BlendSetUp(Proc* proc) {
  const BlendProc* blend = BlendOf(proc);
  ShowLayers(kDisplayBg3 | kDisplaySprites);
  SetBgScroll(kCopyBg, 0, 0);
  if (blend->mode == kBlendPictureToPicture) {
    SetBlendEffect(1, 0, kBlendWeightFull, 0);
    SetBlendFirstTargets(0, 0, 0, 1, 0);
    SetBlendSecondTargets(0, 0, 1, 0, 0);
    SetBgPriorities(0, 1, 3, 2);
  } else {
    if (blend->mode == kBlendMapToPicture) {
      SetBlendEffect(1, 0, kBlendWeightFull, 0);
    } else {
      SetBlendEffect(1, kBlendWeightFull, 0, 0);
    }
    SetBlendFirstTargets(0, 0, 1, 0, 0);
    SetBlendSecondTargets(0, 0, 0, 1, 1);
    SetBgPriorities(1, 2, 0, 3);
  }
  SetBlendBackdropFirst(1);
  SetBlendBackdropSecond(0);
  // Has to run before the next script steps, which write picture colours into these banks.
  SavePaletteBanks();
}

// Copies the picture of one background into the other, its tilemap moved to
// the other's palette banks.
void CopyPicture(int from, int to, int fromBank, int toBank) {
  CopyBgTileBlocks(from, to);
  CopyBgTilemap(from, to);
  // Map entries and colours move by the same number of banks; otherwise the copy would point at
  // the wrong colours.
  TintBgTilemapPalette(to, toBank - fromBank);
  CopyPaletteBanks(fromBank, toBank, kSavedBanks);
  RequestBgMapUpload(1 << to);
}

// Afterwards both layers hold the old picture, so BG3 can be redrawn while the copy on BG2 stays
// in view.
void BlendCopyBg3ToBg2(Proc*) {
  CopyPicture(kPictureBg, kCopyBg, kPictureBank, 0);
  ShowLayers(kDisplayBg2 | kDisplayBg3 | kDisplaySprites);
}

// The map stays on BG3 during this fade, so the new picture is built on BG2 and moved to BG3 by
// BlendCopyBg2ToBg3 once the blend is over.
void BlendNewPictureIntoBg2(Proc* proc) {
  const BlendProc* blend = BlendOf(proc);
  PutStylePicture({kCopyBg, 0, kSavedBanks}, blend->style, blend->id);
  ShowLayers(kDisplayBg2 | kDisplayBg3 | kDisplaySprites);
}

void BlendNewPictureIntoBg3(Proc* proc) {
  const BlendProc* blend = BlendOf(proc);
  PutStylePicture({kPictureBg, kPictureBank, kSavedBanks}, blend->style, blend->id);
}

// The tileset goes in before BG3 is rendered, and ShowMap comes last, so animations and unit
// movement resume only when the map's graphics are back.
void RestoreMap(Proc* event) {
  LoadChapterTileset(gPlayState.chapter);
  ReserveWeatherSprites(gPlayState.weather);
  RenderMapBg3();
  RefreshUnitSprites();
  LoadEventUnitPalettes(EventOf(event)->unitPaletteStyle);
  SyncMapSpriteAnimFrame();
  ShowMap(EventOf(event));
}

void BlendStep(Proc* proc) {
  BlendProc* blend = BlendOf(proc);
  blend->accumulator = static_cast<uint16_t>(std::min(blend->accumulator + blend->speed, kBlendFull));
  // Turns the count of 0 to 256 into blend weights of 0 to 16. With speed 10 the fifth step has 50
  // and so level 3: the incoming layer gets 3 and the outgoing one 13.
  const int level = blend->accumulator >> 4;
  if (blend->mode == kBlendPictureToMap) {
    // Here BG2, the first target, holds the outgoing picture, so the first weight falls instead of
    // rising.
    SetBlendEffect(1, kBlendWeightFull - level, level, 0);
  } else {
    SetBlendEffect(1, level, kBlendWeightFull - level, 0);
  }
  if (blend->accumulator >= kBlendFull) ProcStopRoutine(proc);
}

void BlendCopyBg2ToBg3(Proc*) { CopyPicture(kCopyBg, kPictureBg, 0, kPictureBank); }

void BlendFinish(Proc* proc) {
  const BlendProc* blend = BlendOf(proc);
  // The map is hidden only now, because it had to stay visible during the fade.
  if (blend->mode == kBlendMapToPicture) {
    ShowLayers(kDisplayBg3);
    HideMap(EventOf(blend->event));
  } else {
    ShowLayers(kDisplayBg3 | kDisplaySprites);
    if (blend->mode == kBlendPictureToMap) {
      ReloadFontPalette();
      ResetMapUiGraphics();
    }
  }
  SetBgPriorities(0, 1, 2, 3);
  SetBgScroll(kCopyBg, 0, 0);
  ClearBlendEffect();
  SetBlendFirstTargets(0, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 0, 0);
  SetBlendBackdropFirst(1);
  SetBlendBackdropSecond(1);
  RestorePaletteBanks();
  FillBgMap(BgMapBuffer(kCopyBg), 0);
  RequestBgMapUpload(1 << kCopyBg);
  // BG2's map was just filled with entry 0, which points to tile 0. Clearing the first 32 bytes,
  // one 16-colour tile, makes that entry draw nothing; BG0 and BG1 get the same.
  for (int bg = 0; bg <= kCopyBg; ++bg) std::memset(BgCharacters(bg, 0), 0, kBytesPerBank);
}

void BlendRestoreMap(Proc* proc) {
  const BlendProc* blend = BlendOf(proc);
  // Kept: only these styles bring the map back; with any other the step
  // leaves BG3 as it is.
  if (blend->style == 0 || (blend->style >= 3 && blend->style <= kLastTextType)) RestoreMap(blend->event);
}

const ProcCommand kBlendPictureToPictureScript[] = {
    ProcCmdName("EventBgBlend"),
    ProcCmdYield(),  // the starter fills the record first
    ProcCmdCall(BlendSetUp),
    ProcCmdYield(),
    ProcCmdCall(BlendCopyBg3ToBg2),
    ProcCmdYield(),
    ProcCmdCall(BlendNewPictureIntoBg3),
    ProcCmdYield(),
    ProcCmdSetRoutine(BlendStep),
    ProcCmdYield(),
    ProcCmdCall(BlendFinish),
    ProcCmdEnd(),
};

const ProcCommand kBlendMapToPictureScript[] = {
    ProcCmdName("EventBgBlendIn"),
    ProcCmdYield(),  // the starter fills the record first
    ProcCmdCall(BlendSetUp),
    ProcCmdYield(),
    ProcCmdCall(BlendNewPictureIntoBg2),
    ProcCmdYield(),
    ProcCmdSetRoutine(BlendStep),
    ProcCmdYield(),
    ProcCmdCall(BlendCopyBg2ToBg3),
    ProcCmdYield(),
    ProcCmdCall(BlendFinish),
    ProcCmdEnd(),
};

// BG2 holds the old picture in front while the map is rebuilt on BG3 behind it; the blend then
// uncovers the map.
const ProcCommand kBlendPictureToMapScript[] = {
    ProcCmdName("EventBgBlendOut"),
    ProcCmdYield(),  // the starter fills the record first
    ProcCmdCall(BlendSetUp),
    ProcCmdYield(),
    ProcCmdCall(BlendCopyBg3ToBg2),
    ProcCmdYield(),
    ProcCmdCall(BlendRestoreMap),
    ProcCmdYield(),
    ProcCmdSetRoutine(BlendStep),
    ProcCmdYield(),
    ProcCmdCall(BlendFinish),
    ProcCmdEnd(),
};

const ProcCommand* const kBlendScripts[] = {
    kBlendPictureToPictureScript,  // kBlendPictureToPicture
    kBlendMapToPictureScript,      // kBlendMapToPicture
    kBlendPictureToMapScript,      // kBlendPictureToMap
};

}  // namespace

// The yield lets StartTint fill the record before TintStep first reads it.
const ProcCommand kEventTintScript[] = {
    ProcCmdName("EventTint"),
    ProcCmdYield(),
    ProcCmdSetRoutine(TintStep),
    ProcCmdEnd(),
};

// The low byte is the first bank and the high byte the count: 0x0410 means four banks from 16 and
// gives 0x000F0000.
uint32_t TintBankMask(uint16_t range) {
  const int first = range & 0xFF;
  const int count = range >> 8;
  if (count == 0) return 0;
  if (first + count > kPaletteTintBanks) {
    LogWarning("event tint: banks %d..%d clipped to the 32 banks", first, first + count - 1);
  }
  uint32_t mask = 0;
  // The limit of 32 banks also keeps the shift within the width of the mask.
  for (int bank = first; bank < first + count && bank < kPaletteTintBanks; ++bank) mask |= 1u << bank;
  return mask;
}

int EvMusic(Proc* proc) {
  const EventProc* event = Event(proc);
  if (Skipping(event)) return kEventAdvance;
  ChangeMusicWithFade(ArgumentOrSlot2(Half(event, 2)), kMusicChangeSpeed, nullptr);
  return kEventAdvanceYield;
}

int EvMusicFade(Proc* proc) {
  const EventProc* event = Event(proc);
  const int speed = Variant(event);
  const int song = ArgumentOrSlot2(Half(event, 2));
  if (song == kSongFadeOutAll) {
    // A fade-out still runs while skipping, only at speed 1, so the old song does not play on.
    // Starting a new song is dropped instead.
    FadeOutMusic(Skipping(event) ? kSkippedFadeOutSpeed : speed);
    return kEventAdvanceYield;
  }
  if (Skipping(event)) return kEventAdvance;
  PlaySongFadeIn(song, speed, nullptr);
  return kEventAdvanceYield;
}

int EvMusicPush(Proc* proc) {
  const EventProc* event = Event(proc);
  switch (Variant(event)) {
    case 0:
      if (Skipping(event) || TextSkipped(event)) return kEventAdvance;
      PushMusicAndPlay(ArgumentOrSlot2(Half(event, 2)));
      break;
    // This variant has no skip test, so the music is suspended even in a skipped scene.
    case 1:
      CancelDelayedSongStart();
      SuspendMusic(Half(event, 2));
      break;
    default: break;
  }
  return kEventAdvanceYield;
}

int EvMusicVolume(Proc* proc) {
  const EventProc* event = Event(proc);
  switch (Variant(event)) {
    case 0:
      if (Skipping(event)) return kEventAdvance;
      StartMusicVolumeFade(kVolumeFull, kVolumeDipped, kVolumeFadeFrames, proc);
      break;
    case 1:
      // The dip may have been played before the skip began, so the full volume is set directly
      // instead of being left out. The dip itself can simply be dropped.
      if (Skipping(event)) {
        SetMusicPlayersVolume(kVolumeFull);
        return kEventAdvance;
      }
      StartMusicVolumeFade(kVolumeDipped, kVolumeFull, kVolumeFadeFrames, proc);
      break;
    default: break;
  }
  return kEventAdvanceYield;
}

int EvSound(Proc* proc) {
  const EventProc* event = Event(proc);
  if (Skipping(event) || TextSkipped(event) || SoundEffectsOff()) return kEventAdvance;
  const uint16_t sound = ReadEventHalf(event->pc + 2);
  // Bit 15 marks what the other commands see as a negative argument; here the half is read
  // unsigned.
  StartSong((sound & kSoundFromSlot2) ? static_cast<int>(GetEventSlot(kEventSlotArgument)) : sound);
  return kEventAdvance;
}

int EvFade(Proc* proc) {
  EventProc* event = Event(proc);
  const int variant = Variant(event);
  if (Skipping(event)) return kEventAdvance;
  if (variant > 3) return kEventBadArgument;
  const int speed = Half(event, 2);
  switch (variant) {
    case 0: StartChildFadeFromBlack(speed, proc); break;
    case 1: StartChildFadeToBlack(speed, proc); break;
    case 2: StartChildFadeFromWhite(speed, proc); break;
    default: StartChildFadeToWhite(speed, proc); break;
  }
  // Even variants uncover the screen and odd ones cover it. The flag changes when the fade starts,
  // not when it ends, and StartTint reads it to finish at once on a covered screen.
  if (variant == 0 || variant == 2) {
    event->flags &= static_cast<uint16_t>(~kEventFlagScreenFaded);
    gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
  } else {
    event->flags |= kEventFlagScreenFaded;
  }
  return kEventAdvanceYield;
}

int EvPaletteBlend(Proc* proc) {
  switch (Variant(Event(proc))) {
    case 0:
      // Variants 0 and 1 both forget the stored levels, so a following tint starts from the
      // unchanged level. Variant 1 also applies that level to all 32 banks.
      SnapshotPalettesForFade();
      ResetTintLevels();
      break;
    case 1:
      ApplyPaletteFade(kTintLevelUnchanged, kTintLevelUnchanged, kTintLevelUnchanged, 0xFFFFFFFFu);
      ResetTintLevels();
      break;
    case 2: StartTint(proc); break;
    default: return kEventBadArgument;
  }
  return kEventAdvanceYield;
}

int EvHideMap(Proc* proc) {
  HideMap(Event(proc));
  return kEventAdvanceYield;
}

int EvShowMap(Proc* proc) {
  ShowMap(Event(proc));
  return kEventAdvanceYield;
}

// --- Pictures ----------------------------------------------------------------

bool EventBackgroundTableFingerprint(const uint8_t* records, uint32_t) {
  // A record holds the addresses of graphics, tilemap and palette at bytes 0, 4 and 8. One misfit
  // rejects the whole candidate.
  for (int id = 0; id < kEventBackgroundCount; ++id) {
    const uint8_t* record = records + id * kEventBackgroundRecordSize;
    if (!IsCompressedGraphics(ReadUnaligned32(record), kPictureGraphicsLimit) ||
        !IsTilemap(ReadUnaligned32(record + 4)) || !IsPalette(ReadUnaligned32(record + 8)))
      return false;
  }
  return true;
}

// Without records the table is zeroed and the found flag cleared, which makes PutTablePicture stop
// before it uses a null pointer. The addresses are not tested again here.
void BuildEventBackgroundTable(const uint8_t* records) {
  std::memset(gEventBackgroundTable, 0, sizeof gEventBackgroundTable);
  gEventBackgroundTableFound = records != nullptr;
  if (!records) return;
  for (int id = 0; id < kEventBackgroundCount; ++id) {
    const uint8_t* record = records + id * kEventBackgroundRecordSize;
    gEventBackgroundTable[id] = {RomData(ReadUnaligned32(record)), RomData(ReadUnaligned32(record + 4)),
                                 ConsoleAddress<const uint16_t>(ReadUnaligned32(record + 8))};
  }
}

bool EventWideBackgroundFingerprint(const uint8_t* records, uint32_t) {
  for (int block = 0; block < kEventWideBackgroundBlocks; ++block) {
    // A block may unpack to at most 0x800 bytes, the distance between blocks, so none runs into
    // the next.
    if (!IsCompressedGraphics(ReadUnaligned32(records + 4 * block), kWideBlockStride)) return false;
  }
  return IsTilemap(ReadUnaligned32(records + 4 * kEventWideBackgroundBlocks)) &&
         IsPalette(ReadUnaligned32(records + 4 * kEventWideBackgroundBlocks + 4));
}

// Reads the block addresses first, then the tilemap's and the palette's, in the layout the
// fingerprint tests.
void BuildEventWideBackground(const uint8_t* records) {
  std::memset(&gEventWideBackground, 0, sizeof gEventWideBackground);
  gEventWideBackgroundFound = records != nullptr;
  if (!records) return;
  for (int block = 0; block < kEventWideBackgroundBlocks; ++block)
    gEventWideBackground.graphics[block] = RomData(ReadUnaligned32(records + 4 * block));
  gEventWideBackground.tilemap = RomData(ReadUnaligned32(records + 4 * kEventWideBackgroundBlocks));
  gEventWideBackground.palette =
      ConsoleAddress<const uint16_t>(ReadUnaligned32(records + 4 * kEventWideBackgroundBlocks + 4));
}

int LoadEventBackground(int type, int id) {
  for (int bg = 0; bg < kBgCount; ++bg) SetBgScroll(bg, 0, 0);
  // Types above 5 pass as if done, while 0, 3, 4, 5 and negative ones are refused. In both cases
  // the scroll has already been reset.
  if (type != kTextTypeTable && type != kTextTypeWide)
    return type > kLastTextType ? kEventAdvanceYield : kEventBadArgument;
  constexpr PicturePlace kPlace = {kPictureBg, kPictureBank, kPictureBanks};
  if (type == kTextTypeTable) {
    const int result = PutTablePicture(kPlace, id);
    // Only an id out of range stops here; with the table missing, the backdrop entry is still set
    // to black.
    if (result != kEventAdvanceYield) return result;
    gPaletteBuffer[0] = 0;  // only a table picture blacks the backdrop out
  } else if (PutWidePicture(kPlace, id) && id >= 0 && id < kSeenPictureLimit) {
    // Recorded only when the picture was drawn and its id is 0 to 127.
    SetSmallAuxRecordBit(nullptr, id);
  }
  RequestPaletteUpload();
  return kEventAdvanceYield;
}

// Also serves a skipped cross-fade to the map, which needs the end state without the blend. The
// graphics are reloaded before ShowMap lets animations and movement run again.
int EvClearBackground(Proc* proc) {
  EventProc* event = Event(proc);
  ReloadMapGraphics();
  LoadEventUnitPalettes(event->unitPaletteStyle);
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  RequestBgMapUpload(0x3);
  ResetDialogueBox();
  EndAllFaces();
  ClearDialogueFaceSlots();
  ShowMap(event);
  return kEventAdvanceYield;
}

// --- Colour fades ------------------------------------------------------------

void BeginColFadeOut(int step, int range, int color, Proc* event) {
  StartColFade(kColFadeOutScript, step, range, color, event);
}

void BeginColFadeIn(int step, int range, int color, Proc* event) {
  if (!StartColFade(kColFadeInScript, step, range, color, event)) return;
  // Saves the colours as they are now, so the caller must have loaded the picture's palette
  // already. Without a child the function has returned above, because nothing would lift the black
  // again.
  std::memcpy(gColFadeSaved, ColFadeColors(), sizeof gColFadeSaved);
  std::fill_n(ColFadeColors(), kColFadeColors, uint16_t{0});
  RequestPaletteUpload();
}

// --- Cross-fades ---------------------------------------------------------------

void CopyBgTileBlocks(int from, int to) {
  // Ten blocks of 0x800 bytes are 20480 bytes, or 640 tiles of 32 bytes.
  std::memmove(BgCharacters(to, 0), BgCharacters(from, 0), kCopiedBlocks * kCopiedBlockBytes);
}

void CopyBgTilemap(int from, int to) {
  std::memmove(BgMapBuffer(to), BgMapBuffer(from), kBgMapEntries * sizeof(uint16_t));
}

void TintBgTilemapPalette(int bg, int bankDelta) {
  uint16_t* map = BgMapBuffer(bg);
  for (int i = 0; i < kBgMapEntries; ++i) {
    // Only the top four bits of an entry change: with a delta of -8, 0xA005 becomes 0x2005. The
    // mask below wraps a bank outside 0 to 15.
    const int bank = (map[i] >> 12) + bankDelta;
    map[i] = static_cast<uint16_t>((map[i] & 0x0FFF) | (bank & 15) << 12);
  }
}

// Counts in whole banks: six of them are 6 * 32 = 192 bytes. The move also copes with ranges that
// overlap.
void CopyPaletteBanks(int from, int to, int count) {
  std::memmove(&gPaletteBuffer[to * kColorsPerPalette], &gPaletteBuffer[from * kColorsPerPalette],
               static_cast<size_t>(count) * kBytesPerBank);
  RequestPaletteUpload();
}

// Holds one set only, so a second save before the restore would replace the first.
void SavePaletteBanks() { std::memcpy(gSavedPaletteBanks, gPaletteBuffer, sizeof gSavedPaletteBanks); }

void RestorePaletteBanks() {
  std::memcpy(gPaletteBuffer, gSavedPaletteBanks, sizeof gSavedPaletteBanks);
  RequestPaletteUpload();
}

// --- The picture command -----------------------------------------------------

int EvBackground(Proc* proc) {
  EventProc* event = Event(proc);
  const int id = ArgumentOrSlot2(Half(event, 2));
  // The meaning depends on the variant: a cross-fade takes the new picture's style and the speed
  // from these two, a colour fade the colour and the step.
  const int h4 = Half(event, 4);
  const int h6 = Half(event, 6);
  const bool picture = event->textType == kTextTypeTable || event->textType == kTextTypeWide;
  switch (Variant(event)) {
    case 0: return LoadEventBackground(event->textType, id);
    case 1: {
      const bool newPicture = h4 == kTextTypeTable || h4 == kTextTypeWide;
      int mode;
      // The mode follows from what is shown and what comes. No picture and h4 = 1 gives map to
      // picture; a picture and h4 = 0 gives picture to map. With no picture on either side there
      // is nothing to blend.
      if (!picture) {
        if (!newPicture) return kEventBadArgument;
        mode = kBlendMapToPicture;
      } else {
        mode = newPicture ? kBlendPictureToPicture : kBlendPictureToMap;
      }
      if (Skipping(event)) {
        // A skipped fade to a picture is dropped, but one to the map must still bring the map
        // back.
        if (mode != kBlendPictureToMap) return kEventAdvance;
        return EvClearBackground(proc);
      }
      int speed = h6;
      if (speed <= 0) {
        LogWarning("event cross-fade: speed %d would never end; it completes at once", speed);
        speed = kBlendFull;
      }
      if (Proc* child = ProcSpawnBlocking(kBlendScripts[mode], proc))
        *BlendOf(child) = {mode, h4, id, speed, 0, proc};
      return kEventAdvanceYield;
    }
    case 2: {
      if (Skipping(event)) return kEventAdvance;
      // The picture goes in first because BeginColFadeIn saves the colours it finds and then
      // blanks them.
      const int result = LoadEventBackground(event->textType, id);
      if (result == kEventBadArgument) return result;
      BeginColFadeIn(h6, 0, h4, proc);
      return kEventAdvanceYield;
    }
    case 3:
      if (Skipping(event)) return kEventAdvance;
      // Loads no picture: the fade works on the colours already in the palette buffer, and the id
      // is not used.
      BeginColFadeOut(h6, 0, h4, proc);
      return kEventAdvanceYield;
    default: return kEventBadArgument;
  }
}
