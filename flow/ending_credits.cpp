/*
 * Runs two blocking process chains for the ending: a logo sequence and the credits roll. In the
 * first, the sequence process wipes bands in, spawns the logo as its child and waits; the logo
 * stops that wait, stays up while the bands wipe out, and a short picture animation closes the
 * sequence. In the second, one fixed-point position drives everything: which section is loaded,
 * which map rows are copied and when an illustration child starts. That child reaches back into
 * its parent's CreditsState to pause the roll and move it forward.
 */
#include "flow/ending_credits.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "battleanim/efx_palette.h"
#include "data/ending_credits_data.h"
#include "engine/core/curves.h"
#include "engine/core/interrupts.h"
#include "engine/core/key_state.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "flow/screen_display.h"
#include "mapplay/windows/phase_display.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/save/play_records.h"

// Event scripts choose the series of maps a play record follows.
void ResetPlayRecordMode0() { ResetPlayRecordForMode(0); }
void ResetPlayRecordMode1() { ResetPlayRecordForMode(1); }

namespace {

// ---- The logo sequence's pictures ----

// The bands use the map's wipe tiles and the player phase's band colours.
constexpr uint32_t kBandTilesVram = kVramBase + 0x2000;  // tile 0x100
constexpr int kBandPaletteBank = 5;
constexpr uint32_t kLogoPictureColors = 0x0909DB64;  // BG palette 0
constexpr uint32_t kLogoPictureTiles[] = {0x0909996C, 0x0909A434, 0x0909AFD4,
                                          0x0909BA64, 0x0909C3E4, 0x0909CAF4};
constexpr uint32_t kLogoPictureMaps[] = {0x0909D114, 0x0909D2E0, 0x0909D4B8,
                                         0x0909D67C, 0x0909D844, 0x0909D9DC};
constexpr int kLogoPictureCount = 6;
static_assert(std::size(kLogoPictureTiles) == kLogoPictureCount);
static_assert(std::size(kLogoPictureMaps) == kLogoPictureCount);
// Even pictures use tiles from 0x140, odd ones from 0x200, so that the
// next picture's tiles load while the last one shows.
constexpr uint32_t kEvenPictureTilesVram = kVramBase + 0x2800;
constexpr uint32_t kOddPictureTilesVram = kVramBase + 0x4000;
// Tile numbers are the VRAM offsets divided by 32 bytes a tile, 0x2800 / 32 = 0x140 and 0x4000 /
// 32 = 0x200, so each must change together with its address.
constexpr int kEvenPictureTile = 0x140;
constexpr int kOddPictureTile = 0x200;
constexpr int kLogoPictureEntries = 11 * kMapBufferWidth;
constexpr int kPictureScrollY = -44;

// Per variant (0, 1): the logo's tiles by language, its colours, its song.
constexpr uint32_t kLogoTilesTable[2] = {0x090A8AC4, 0x090A8AD8};
constexpr uint32_t kLogoColors[2] = {0x090A0B50, 0x090A0B70};
constexpr int kLogoSong[2] = {61, 60};
constexpr uint32_t kLogoTilesVram = kObjVramBase + 0x4000;  // sprite tile 0x200
constexpr int kLogoPalette = kFirstSpritePalette + 2;

// Bands: three rows of 15 blocks of 2 x 2 tiles, each a step later than the one above.
constexpr int kBandCount = 3;
constexpr int kBandBlocks = 15;
constexpr int kLogoBandFirstRow = 7;
constexpr int kBandFirstOffset = 28;
constexpr int kBandFrames = 28;
constexpr int kBandLevels = 16;
constexpr uint16_t kBandPalette = kBandPaletteBank << 12;
constexpr uint16_t kHorizontalFlip = 0x400;
constexpr int kBandTile = 0x100;
constexpr int kBandTileBelow = 0x120;

// The logo's motion.
constexpr int kLogoX = 24;
constexpr int kLogoY = 64;
constexpr int kZoomFrames = 16;
// Must stay above 0, because ZoomEndingLogo divides by the height.
constexpr int kZoomFirstHeight = 2;
constexpr int kAffineOne = 256;
constexpr int kFlashFrames = 8;
constexpr int kWhiteLevel = 16;
constexpr int kLogoHoldFrames = 32;

constexpr uint16_t kDisplayBg3Layer = kDisplayBg0 << 3;
constexpr uint16_t kWindowOutsideEffect = 0x0020;

EndingLogoSequenceState* SequenceOf(Proc* proc) { return ProcUserArea<EndingLogoSequenceState>(proc); }
EndingLogoState* LogoOf(Proc* proc) { return ProcUserArea<EndingLogoState>(proc); }
// Folds any non-zero variant to 1, which keeps the index inside the two-entry tables.
int VariantIndex(int variant) { return variant != 0 ? 1 : 0; }

void PrepareEndingLogoDisplay(int variant) {
  const int v = VariantIndex(variant);
  // BG0 and BG1 go off, and the flush puts that into effect, before their maps and tiles are
  // replaced below. BeginEndingLogoSequence turns the layers back on a frame later.
  ShowOnlyLayers(kDisplayBg2 | kDisplayBg3Layer | kDisplaySprites);
  FlushDisplayRegisters();
  SetBgScroll(0, 0, kPictureScrollY);
  SetBgScroll(1, 0, 0);
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  shadow.windowOut |= kWindowOutsideEffect;
  // The bands on BG1 are translucent: 4/16 of their colour over 12/16 of BG2, BG3 or the sprites
  // behind them.
  SetBlendEffect(kBlendAlpha, 4, 12, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  DecompressRomData(kWipeBandTilesRom, kBandTilesVram);
  LoadRomColors(kWipeBandColorsRom, kPaletteBytes * kBandPaletteBank, kColorsPerPalette);
  // The first picture's tiles have to be in place this early, since PlayEndingLogoAnimation starts
  // by showing a map and loads tiles only for the pictures after it.
  DecompressRomData(kLogoPictureTiles[0], kEvenPictureTilesVram);
  LoadRomColors(kLogoPictureColors, 0, kColorsPerPalette);
  const uint32_t language = static_cast<uint32_t>(TextLanguage());
  // Each table holds one 4-byte address per language: language 2 of variant 1 reads the word at
  // 0x090A8AD8 + 8. A zero address skips the load.
  if (const uint32_t tiles = RomAddressAt(kLogoTilesTable[v] + 4 * language))
    DecompressRomData(tiles, kLogoTilesVram);
  LoadRomColors(kLogoColors[v], kPaletteBytes * kLogoPalette, kColorsPerPalette);
  RequestBgMapUpload(1 << 0 | 1 << 1);
  // Comes after the load into palette 0, whose first colour is the backdrop.
  SetBackdropColor(0, 0, 0);
}

void BeginEndingLogoSequence(Proc* proc) {
  EndingLogoSequenceState* s = SequenceOf(proc);
  ChangeMusic(kLogoSong[VariantIndex(s->variant)], nullptr);
  gDisplayRegisterShadow.displayControl |= kDisplayAllLayers;
  s->frameCounter = 0;
}

// The bands at frame t: wiping in they grow from nothing to whole blocks,
// wiping out (mirrored) they shrink again, each block a frame after the one
// to its right and each band a frame before the one above it.
void DrawEndingLogoBands(int t, bool wipingOut) {
  uint16_t* map = BgMapBuffer(1);
  for (int band = 0; band < kBandCount; ++band) {
    uint16_t* top = map + (kLogoBandFirstRow + 2 * band) * kMapBufferWidth;
    uint16_t* bottom = top + kMapBufferWidth;
    for (int k = 0; k < kBandBlocks; ++k) {
      // Blocks count from the right edge, so k = 14 is the leftmost. A higher k, a lower band or a
      // later frame all reduce the value, so both wipes run from left to right with the lowest
      // band in front. For t = 20, band 1, k = 3 the value is 28 - 1 - 3 - 20 = 4.
      const int value = std::clamp(kBandFirstOffset - band - k - t, 0, kBandLevels);
      const int column = 28 - 2 * k;
      if (wipingOut) {
        // A block is two tiles wide, so the level must be even to start on a block's left tile.
        // Mirroring a block takes both the flip bit and swapped columns: value 4 puts tile 0x105
        // on the left and 0x104 on the right. At t = 27 the largest value left is 1, which masks
        // to level 0 and ends the wipe.
        const int level = value & ~1;
        const uint16_t flipped = kBandPalette | kHorizontalFlip;
        top[column] = static_cast<uint16_t>(flipped | (kBandTile + 1 + level));
        top[column + 1] = static_cast<uint16_t>(flipped | (kBandTile + level));
        bottom[column] = static_cast<uint16_t>(flipped | (kBandTileBelow + 1 + level));
        bottom[column + 1] = static_cast<uint16_t>(flipped | (kBandTileBelow + level));
      } else {
        // The value counts down, so the level is its complement: value 4 gives level 12, tiles
        // 0x10C and 0x10D above 0x12C and 0x12D.
        const int level = (kBandLevels - value) & ~1;
        top[column] = static_cast<uint16_t>(kBandPalette | (kBandTile + level));
        top[column + 1] = static_cast<uint16_t>(kBandPalette | (kBandTile + 1 + level));
        bottom[column] = static_cast<uint16_t>(kBandPalette | (kBandTileBelow + level));
        bottom[column + 1] = static_cast<uint16_t>(kBandPalette | (kBandTileBelow + 1 + level));
      }
    }
  }
  RequestOneBgMapUpload(1);
}

void WipeInEndingLogoBands(Proc* proc) {
  EndingLogoSequenceState* s = SequenceOf(proc);
  DrawEndingLogoBands(s->frameCounter, false);
  if (++s->frameCounter < kBandFrames) return;
  s->frameCounter = 0;
  Proc* logo = ProcSpawn(kEndingLogoScript, proc);
  // The variant is written after the spawn, so the logo's own start-up must leave it alone;
  // InitEndingLogo resets only the counter.
  LogoOf(logo)->variant = s->variant;
  ProcStopRoutine(proc);
}

// Stopped by the logo once it has been held.
void WaitForEndingLogo(Proc*) {}

void WipeOutEndingLogoBands(Proc* proc) {
  EndingLogoSequenceState* s = SequenceOf(proc);
  DrawEndingLogoBands(s->frameCounter, true);
  if (++s->frameCounter < kBandFrames) return;
  // The logo's last routine has no end of its own, so it is removed here, when the bands have
  // gone.
  ProcTerminateAllByScript(kEndingLogoScript);
  // PlayEndingLogoAnimation takes its show or load turn from this counter's lowest bit, so it has
  // to start even.
  s->frameCounter = 0;
  s->pictureCounter = 0;
  // Both weights at 16 add the picture on BG0 at full strength to whatever lies behind it.
  SetBlendEffect(kBlendAlpha, 16, 16, 0);
  SetBlendFirstTargets(1, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 1, 1, 1, 1);
  ProcStopRoutine(proc);
}

// Two frames a picture: its map shows, then the next one's tiles load into
// the other half.
void PlayEndingLogoAnimation(Proc* proc) {
  EndingLogoSequenceState* s = SequenceOf(proc);
  const int k = s->pictureCounter;
  // k is read before the counter moves. Frame 0 shows picture 0, frame 1 loads picture 1's tiles,
  // frame 2 shows picture 1, and so on; frame 10 shows picture 5 and frame 11 finds k = 6 and
  // stops.
  if ((s->frameCounter++ & 1) == 0) {
    LoadRomBgMap(kLogoPictureMaps[k], 0);
    const int tile = k % 2 == 0 ? kEvenPictureTile : kOddPictureTile;
    uint16_t* entries = BgMapBuffer(0);
    // The map numbers its tiles from 0, so each entry is shifted to the half that holds this
    // picture: tile 5 becomes 0x145 for an even picture and 0x205 for an odd one.
    for (int i = 0; i < kLogoPictureEntries; ++i) entries[i] = static_cast<uint16_t>(entries[i] + tile);
    RequestOneBgMapUpload(0);
    ++s->pictureCounter;
  } else if (k == kLogoPictureCount) {
    ProcStopRoutine(proc);
  } else {
    DecompressRomData(kLogoPictureTiles[k], k % 2 == 0 ? kEvenPictureTilesVram : kOddPictureTilesVram);
  }
}

void FinishEndingLogoSequence(Proc*) {
  FillBgMap(BgMapBuffer(0), 0);
  FillBgMap(BgMapBuffer(1), 0);
  SetBgScroll(0, 0, 0);
  RequestBgMapUpload(1 << 0 | 1 << 1);
  ClearBlendEffect();
}

// ---- The logo ----

void QueueEndingLogo(int x) { QueueSprite(0, x, kLogoY, kEndingLogoSprites, 0); }

void InitEndingLogo(Proc* proc) { LogoOf(proc)->counter = 0; }

// True, with the counter back at 0, after the step's last frame.
bool EndingLogoStepDone(EndingLogoState* logo, int last) {
  if (logo->counter < last) {
    ++logo->counter;
    return false;
  }
  logo->counter = 0;
  return true;
}

// From a line to its full height, sliding right into place.
void ZoomEndingLogo(Proc* proc) {
  EndingLogoState* logo = LogoOf(proc);
  const int t = logo->counter;
  const int x = kLogoX + Interpolate(kCurveLinear, -kLogoX, 0, t, kZoomFrames);
  const int height = Interpolate(kCurveLinear, kZoomFirstHeight, kAffineOne, t, kZoomFrames);
  // The vertical parameter is the inverse of the height drawn, in 8.8.
  SetSpriteAffine(0, kAffineOne, 0, 0, kAffineOne * kAffineOne / height);
  QueueEndingLogo(x);
  if (EndingLogoStepDone(logo, kZoomFrames)) ProcStopRoutine(proc);
}

void ShowEndingLogoLightened(EndingLogoState* logo, int level) {
  // The colours are reloaded on each call so that the level counts from the originals; fading the
  // already lightened buffer would build up from frame to frame.
  LoadRomColors(kLogoColors[VariantIndex(logo->variant)], kPaletteBytes * kLogoPalette, kColorsPerPalette);
  FadePaletteToWhite(gPaletteBuffer, kLogoPalette, 1, level);
  RequestPaletteUpload();
  QueueEndingLogo(kLogoX);
}

void FlashEndingLogoIn(Proc* proc) {
  EndingLogoState* logo = LogoOf(proc);
  // Rises by 2 a frame, from 0 to 16 over nine frames; FlashEndingLogoOut runs the same steps back
  // and ends on level 0, the plain colours.
  ShowEndingLogoLightened(logo, kWhiteLevel * logo->counter / kFlashFrames);
  if (EndingLogoStepDone(logo, kFlashFrames)) ProcStopRoutine(proc);
}

void FlashEndingLogoOut(Proc* proc) {
  EndingLogoState* logo = LogoOf(proc);
  ShowEndingLogoLightened(logo, kWhiteLevel - kWhiteLevel * logo->counter / kFlashFrames);
  if (EndingLogoStepDone(logo, kFlashFrames)) ProcStopRoutine(proc);
}

// Held until the bands have wiped out; the sequence goes on after 32 frames.
void HoldEndingLogo(Proc* proc) {
  EndingLogoState* logo = LogoOf(proc);
  SetSpriteAffine(0, kAffineOne, 0, 0, kAffineOne);
  QueueEndingLogo(kLogoX);
  // The test is for equality so that it fires once. The counter runs on past 32 while the bands
  // wipe out, and a >= here would stop that wipe on its first frames.
  if (++logo->counter == kLogoHoldFrames) ProcStopRoutineAllByScript(kEndingLogoSequenceScript);
}

// ---- The credits ----

constexpr uint32_t kCreditsColors = 0x090C3544;  // BG palette 7
constexpr int kCreditsPalette = 7;
constexpr uint16_t kCreditsPaletteBits = kCreditsPalette << 12;
constexpr uint32_t kSolidTileVram = kVramBase + 0x400;
constexpr uint16_t kSolidTileColor15 = 0xFFFF;  // four pixels of colour 15
// Sections alternate between two halves of BG0's tile area.
constexpr uint32_t kEvenSectionTiles = 0x3400;
constexpr uint32_t kOddSectionTiles = 0x400;
constexpr uint32_t kIllustrationTilesVram = kVramBase + 0x8000;  // BG3's tiles
constexpr uint32_t kIllustrationChunkBytes = 0x800;
constexpr int kIllustrationColors = 6 * kColorsPerPalette;

// Positions are in 1/256 pixel. The fast roll takes eight steps of 7.5 pixels, reaching 8 * 1920 =
// 15360, which is 60 pixels; from there the slow step moves half a pixel a frame, or 512 frames
// for a whole section.
constexpr int kFastRollLimit = 14335;
constexpr int kFastRollStep = 1920;
constexpr int kSlowRollStep = 128;
constexpr int kAdvanceStep = 2048;
constexpr int kSectionShift = 16;   // 256 pixels of 1/256
constexpr int kRowShift = 12;       // 16 pixels
constexpr int kSectionLead = 4096;  // the first 16 pixels of a section load nothing
// Differs from every section the roll reaches, so section 0 counts as not yet loaded.
constexpr uint8_t kNoSection = 255;
constexpr int kLastSection = 21;
constexpr int kRowsAheadPixels = 240;  // 80 pixels below the bottom edge
constexpr int kEndCardFrames = 240;
constexpr int kCreditsFadeSpeed = 16;
constexpr int kIllustrationFadeFrames = 120;
constexpr int kRoute2 = 2;

constexpr int kCreditsLabelSkip = 0;
constexpr int kCreditsLabelEndCard = 1;

CreditsState* CreditsOf(Proc* proc) { return ProcUserArea<CreditsState>(proc); }
CreditsIllustrationState* IllustrationOf(Proc* proc) { return ProcUserArea<CreditsIllustrationState>(proc); }

// Start skips only when the completed-game mark is set.
bool IsSkipPressed() { return (gKeyState->newPresses & kKeyStart) && HasCompletedGameMark(); }

void SetupEndingCredits(Proc* proc) {
  ClearHBlankHook();
  ConfigureBackgrounds(nullptr);
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl &= static_cast<uint16_t>(~kDisplayAllLayers);
  for (int bg = 0; bg < kBgCount; ++bg) SetBgPriority(bg, bg);
  SetBlendFirstTargets(1, 0, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
  SetBlendBackdropFirst(0);
  SetBlendBackdropSecond(0);
  // The targets are set up but the effect stays off; FadeInCreditsIllustration switches alpha
  // blending on between BG0, the roll, and BG3, the illustration.
  SetBlendEffect(kBlendNone, 16, 0, 0);
  ClearPaletteBuffer();
  LoadRomColors(kCreditsColors, kPaletteBytes * kCreditsPalette, kColorsPerPalette);
  FillU16(ConsoleAddress<uint16_t>(kSolidTileVram), kTileBytes / 2, kSolidTileColor15);
  for (int bg = 1; bg < kBgCount; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  RequestBgMapUpload(0xF);
  RequestPaletteUpload();
  shadow.displayControl |= kDisplayBg0 | kDisplayBg3Layer;
  SetBgScroll(3, 0, 0);
  CreditsState* s = CreditsOf(proc);
  *s = {};
  s->lastSection = kNoSection;
}

// The first illustration after section s, armed and its pictures streamed
// while the roll goes on.
void ArmNextCreditsIllustration(CreditsState* s, int section) {
  for (int j = section + 1; j < kCreditsSectionCount; ++j) {
    // Bit j - 1 stands for section j, and a set bit means the section is passed over. If the loop
    // finds nothing, the state stays unarmed and no further illustration starts.
    if (kCreditsIllustrationMask >> (j - 1) & 1) continue;
    const CreditsSectionEntry& entry = CreditsSectionTable[j];
    s->streamStep = 0;
    s->illustration = gPlayState.route == kRoute2 ? entry.route2Illustration : entry.illustration;
    s->illustrationStart = entry.startPosition;
    s->illustrationEnd = entry.endPosition;
    s->flags |= kCreditsStreamingGfx | kCreditsIllustrationArmed;
    return;
  }
}

// Section s's picture into the half of the tile area the section before
// did not use, and its map into the section map.
void LoadCreditsSectionPicture(int section) {
  const uint32_t offset = section % 2 == 0 ? kEvenSectionTiles : kOddSectionTiles;
  // A map entry made of the palette bits and the half's first tile: 0x7000 | 0x3400 / 32 = 0x71A0
  // for even sections, 0x7020 for odd ones.
  const uint16_t base = static_cast<uint16_t>(kCreditsPaletteBits | offset / kTileBytes);
  const CreditsSectionPicture* picture = CreditsSectionTable[section].picture;
  // A section without a picture still needs its map filled, or the rows of the section before
  // would roll past again. One solid tile repeated over the whole map does it.
  if ((kCreditsBlankSectionMask >> section & 1) || !picture) {
    FillU16(ConsoleAddress<uint16_t>(kVramBase + offset), kTileBytes / 2, kSolidTileColor15);
    FillU16(CreditsSectionMap(), kCreditsSectionMapEntries, base);
    return;
  }
  DecompressRomData(picture->tiles, kVramBase + offset);
  LoadRomTileBlockToMap(picture->map, CreditsSectionMap(), kMapBufferWidth, base);
}

void LoadCreditsScene(CreditsState* s) {
  const int section = s->position >> kSectionShift;
  // Set ahead of the early return because ScrollEndingCredits tests it each frame to see whether
  // the roll is over.
  s->section = static_cast<uint8_t>(section);
  // During a section's first 16 pixels StreamCreditsRows still copies rows 30 and 31 of the
  // section before, so the section map must not be replaced yet. At the start of the roll this
  // puts the first load on the third frame, at position 5760.
  if ((s->position & 0xFFFF) < kSectionLead || section == s->lastSection) return;
  // An illustration still armed, whether waiting or on screen, is kept; its successor is picked at
  // a later section's load, once FinishCreditsIllustration has cleared the flag.
  if (!(s->flags & kCreditsIllustrationArmed)) ArmNextCreditsIllustration(s, section);
  if (section < kCreditsSectionCount) LoadCreditsSectionPicture(section);
  s->lastSection = static_cast<uint8_t>(section);
}

void StreamCreditsRows(Proc* proc, CreditsState* s) {
  const int y = s->position >> 8;
  s->row = static_cast<uint16_t>(s->position >> kRowShift);
  // Runs once per 16 pixels rolled, which is why two tile rows are copied each time.
  if (s->row != s->lastRow) {
    // Picks the rows about to come in below the screen, wrapped to the 256-pixel map. At y = 272,
    // 16 pixels into section 1, (272 + 240) & 0xFF is 0, so rows 0 and 1 of the newly loaded
    // section are copied.
    const int tileRow = ((y + kRowsAheadPixels) & 0xFF) / 8;
    for (int r = tileRow; r < tileRow + 2; ++r) {
      const int row = r % kMapBufferWidth;
      std::memcpy(BgMapBuffer(0) + row * kMapBufferWidth, CreditsSectionMap() + row * kMapBufferWidth,
                  kMapBufferWidth * sizeof(uint16_t));
    }
    RequestOneBgMapUpload(0);
    s->lastRow = s->row;
  }
  // Starts an illustration only on a frame where the roll itself moved. While it is paused, the
  // previous position equals the current one.
  if (!ProcFindByScript(kCreditsIllustrationScript) && s->position != s->previousPosition &&
      (s->flags & kCreditsIllustrationArmed) && s->position >= s->illustrationStart) {
    // Has to be a child of the credits process: the illustration finds CreditsState through its
    // parent, and the skip path ends it together with the other children.
    Proc* shown = ProcSpawn(kCreditsIllustrationScript, proc);
    IllustrationOf(shown)->illustration = s->illustration;
  }
  SetBgScroll(0, 0, y & 0xFF);
}

// One piece a frame: ten tile chunks, then the map and the colours.
void StreamCreditsIllustrationGfx(CreditsState* s) {
  if (!(s->flags & kCreditsStreamingGfx)) return;
  const CreditsIllustration* shown = s->illustration;
  if (s->streamStep < kCreditsIllustrationChunks) {
    DecompressRomData(shown->tiles[s->streamStep],
                      kIllustrationTilesVram + s->streamStep * kIllustrationChunkBytes);
  } else {
    // The eleventh step. The colours fill palettes 0 to 5 and so leave the credits text's palette
    // 7 untouched.
    LoadRomPlainTileBlockAt(shown->map, 3, 0, 0);
    RequestOneBgMapUpload(3);
    LoadRomColors(shown->palettes, 0, kIllustrationColors);
    s->flags &= static_cast<uint8_t>(~kCreditsStreamingGfx);
  }
  ++s->streamStep;
}

void ScrollEndingCredits(Proc* proc) {
  CreditsState* s = CreditsOf(proc);
  if (IsSkipPressed()) {
    // Leaves before anything is loaded or moved; the script goes on at the skip label.
    ProcGotoLabel(proc, kCreditsLabelSkip);
    return;
  }
  // Recorded before the step so that StreamCreditsRows can tell whether the roll moved in this
  // frame.
  s->previousPosition = s->position;
  if (s->position <= kFastRollLimit) {
    s->position += kFastRollStep;
  } else if (!(s->flags & kCreditsRollPaused)) {
    s->position += kSlowRollStep;
  }
  // The section has to be loaded before the rows are streamed, because at 16 pixels into a section
  // both happen in the same frame and the rows come from the map just loaded.
  LoadCreditsScene(s);
  StreamCreditsRows(proc, s);
  StreamCreditsIllustrationGfx(s);
  if (s->section >= kLastSection) {
    s->endCardTimer = kEndCardFrames;
    ProcStopRoutine(proc);
  }
}

// An illustration left running would go on changing the blend weights and the roll's position
// during the skip's fade.
void EndCreditsIllustrations(Proc* proc) { EndChildProcs(proc); }

void FadeOutCredits(Proc*) { StartBrightnessFadeOut(kCreditsFadeSpeed); }
void FadeInCredits(Proc*) { StartBrightnessFadeIn(kCreditsFadeSpeed); }
int IsCreditsFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }
int IsCreditsFadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }
void FadeCreditsToBlack(Proc*) { StartSlowFadeToBlack(); }

void ClearCreditsForSkip(Proc*) {
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayAllLayers);
  ClearBlendEffect();
  SetBgScroll(0, 0, 0);
  FillBgMap(BgMapBuffer(3), 0);
  RequestOneBgMapUpload(3);
}

// The last section's picture, shown at once.
void ShowCreditsEndCard(Proc* proc) {
  const CreditsSectionPicture* card = CreditsSectionTable[kLastSection - 1].picture;
  DecompressRomData(card->tiles, kVramBase + kOddSectionTiles);
  LoadRomTileBlock(card->map, 0, kCreditsPaletteBits | kOddSectionTiles / kTileBytes);
  RequestOneBgMapUpload(0);
  SetBackdropColor(0, 0, 0);
  LoadRomColors(kCreditsColors, kPaletteBytes * kCreditsPalette, kColorsPerPalette);
  // The skip path left ScrollEndingCredits before it set this timer, so it is set here.
  CreditsOf(proc)->endCardTimer = kEndCardFrames;
}

void WaitCreditsEndCard(Proc* proc) {
  CreditsState* s = CreditsOf(proc);
  // Ends on the 240th frame or at once on a skip. The timer has to start above 0, since only an
  // exact 0 ends the wait.
  if (IsSkipPressed() || --s->endCardTimer == 0) ProcStopRoutine(proc);
}

void ClearCreditsScreen(Proc*) {
  for (int bg = 0; bg < 3; ++bg) FillBgMap(BgMapBuffer(bg), 0);
  // This also wipes the background maps kept in VRAM, so only BG3, whose buffer is then filled
  // with 0xFFFF, asks for an upload.
  std::memset(ConsoleAddress<void>(kVramBase), 0, kVramSize);
  DisplayRegisterShadow& shadow = gDisplayRegisterShadow;
  shadow.displayControl &= static_cast<uint16_t>(~kDisplayAllLayers);
  shadow.blendAlpha[0] = 0;
  shadow.blendAlpha[1] = 0;
  FillBgMap(BgMapBuffer(3), 0xFFFF);
  RequestOneBgMapUpload(3);
}

// ---- An illustration ----

CreditsState* RollOfIllustration(Proc* proc) { return CreditsOf(proc->parent); }

// Leaves the illustration pointer alone: StreamCreditsRows writes it right after the spawn.
void InitCreditsIllustration(Proc* proc) {
  CreditsIllustrationState* shown = IllustrationOf(proc);
  shown->counter = 0;
  shown->hold = 0;
}

// The share of the illustration, 0..16, after f frames of its fade.
int CreditsIllustrationShare(int f) {
  // The ease is read backwards, from 118 down to 0 as f goes from 1 to 119, so the share rises. An
  // eased value of 2048 gives (65536 - 32768) / 4096 = 8, an even mix.
  const int eased = PowerEaseInOut12(kIllustrationFadeFrames - 1 - f, kIllustrationFadeFrames, 1);
  return (65536 - 16 * eased) / 4096;
}

void FadeInCreditsIllustration(Proc* proc) {
  CreditsIllustrationState* shown = IllustrationOf(proc);
  const int f = ++shown->counter;
  if (f < kIllustrationFadeFrames) {
    const int b = CreditsIllustrationShare(f);
    SetBlendEffect(kBlendAlpha, 16 - b, b, 0);
    return;
  }
  SetBlendEffect(kBlendAlpha, 0, 16, 0);
  shown->counter = 0;
  shown->hold = shown->illustration->holdFrames;
  // The roll is paused only now that its weight is 0, so the jump that follows cannot be seen.
  RollOfIllustration(proc)->flags |= kCreditsRollPaused;
  ProcStopRoutine(proc);
}

// Behind the illustration the roll jumps to where it ends.
void AdvanceCreditsToIllustrationEnd(Proc* proc) {
  CreditsIllustrationState* shown = IllustrationOf(proc);
  CreditsState* roll = RollOfIllustration(proc);
  // Frames spent on the jump count towards the hold. A stretch of 65536 takes 32 frames at 2048 a
  // frame and leaves 32 fewer to wait.
  --shown->hold;
  // The last step is cut to land exactly on the end position.
  if (roll->position + kAdvanceStep >= roll->illustrationEnd) {
    roll->position = roll->illustrationEnd;
    ProcStopRoutine(proc);
  } else {
    roll->position += kAdvanceStep;
  }
}

void HoldCreditsIllustration(Proc* proc) {
  CreditsIllustrationState* shown = IllustrationOf(proc);
  // A hold already used up by the jump ends on the first frame; with 10 left it lasts 10 frames.
  // Clearing the pause here lets the roll move on beneath the fade-out.
  if (shown->hold-- <= 1) {
    RollOfIllustration(proc)->flags &= static_cast<uint8_t>(~kCreditsRollPaused);
    ProcStopRoutine(proc);
  }
}

void FadeOutCreditsIllustration(Proc* proc) {
  CreditsIllustrationState* shown = IllustrationOf(proc);
  // Counts from 0 again because FadeInCreditsIllustration reset the counter; the same curve is
  // used with the two weights swapped.
  const int f = ++shown->counter;
  if (f < kIllustrationFadeFrames) {
    const int b = CreditsIllustrationShare(f);
    SetBlendEffect(kBlendAlpha, b, 16 - b, 0);
    return;
  }
  SetBlendEffect(kBlendAlpha, 16, 0, 0);
  ProcStopRoutine(proc);
}

void FinishCreditsIllustration(Proc* proc) {
  RollOfIllustration(proc)->flags &= static_cast<uint8_t>(~kCreditsIllustrationArmed);
}

}  // namespace

const ProcCommand kEndingLogoSequenceScript[] = {
    ProcCmdName("EndingLogoSequence"),
    ProcCmdSleep(1),
    ProcCmdCall(BeginEndingLogoSequence),
    ProcCmdSetRoutine(WipeInEndingLogoBands),
    ProcCmdSetRoutine(WaitForEndingLogo),
    ProcCmdSetRoutine(WipeOutEndingLogoBands),
    ProcCmdSetRoutine(PlayEndingLogoAnimation),
    ProcCmdCall(FinishEndingLogoSequence),
    ProcCmdSleep(8),
    ProcCmdEnd(),
};

// The zoom and the two flashes take 17 + 9 + 9 frames, and the hold releases the sequence on its
// 32nd. The end command is not reached, as WipeOutEndingLogoBands removes the process first.
const ProcCommand kEndingLogoScript[] = {
    ProcCmdName("EndingLogo"),
    ProcCmdCall(InitEndingLogo),
    ProcCmdSetRoutine(ZoomEndingLogo),
    ProcCmdSetRoutine(FlashEndingLogoIn),
    ProcCmdSetRoutine(FlashEndingLogoOut),
    ProcCmdSetRoutine(HoldEndingLogo),
    ProcCmdEnd(),
};

// A finished roll jumps over the skip block, since its last picture is already on screen. A skip
// fades out, loads the end card and then runs on into the same closing steps.
const ProcCommand kEndingCreditsScript[] = {
    ProcCmdName("EndingCredits"),
    ProcCmdYield(),
    ProcCmdCall(SetupEndingCredits),
    ProcCmdSetRoutine(ScrollEndingCredits),
    ProcCmdGoto(kCreditsLabelEndCard),

    ProcCmdLabel(kCreditsLabelSkip),
    ProcCmdCall(EndCreditsIllustrations),
    ProcCmdSleep(1),
    ProcCmdCall(FadeOutCredits),
    ProcCmdRepeatWhile(IsCreditsFadeOutRunning),
    ProcCmdCall(ClearCreditsForSkip),
    ProcCmdSleep(1),
    ProcCmdCall(ShowCreditsEndCard),
    ProcCmdSleep(1),
    ProcCmdCall(FadeInCredits),
    ProcCmdRepeatWhile(IsCreditsFadeInRunning),

    ProcCmdLabel(kCreditsLabelEndCard),
    ProcCmdSetRoutine(WaitCreditsEndCard),
    ProcCmdCall(FadeCreditsToBlack),
    ProcCmdSetRoutine(WaitForScreenFade),
    ProcCmdSleep(30),
    ProcCmdCall(ClearCreditsScreen),
    ProcCmdSleep(1),
    ProcCmdEnd(),
};

const ProcCommand kCreditsIllustrationScript[] = {
    ProcCmdName("CreditsIllustration"),
    ProcCmdYield(),
    ProcCmdCall(InitCreditsIllustration),
    ProcCmdSetRoutine(FadeInCreditsIllustration),
    ProcCmdSetRoutine(AdvanceCreditsToIllustrationEnd),
    ProcCmdSetRoutine(HoldCreditsIllustration),
    ProcCmdSetRoutine(FadeOutCreditsIllustration),
    ProcCmdCall(FinishCreditsIllustration),
    ProcCmdEnd(),
};

void StartEndingLogoSequence(Proc* parent, int variant) {
  Proc* proc = ProcSpawnBlocking(kEndingLogoSequenceScript, parent);
  // Without a process the display is left as it was.
  if (!proc) return;
  SequenceOf(proc)->variant = variant;
  SequenceOf(proc)->frameCounter = 0;
  SequenceOf(proc)->pictureCounter = 0;
  PrepareEndingLogoDisplay(variant);
}

void StartEndingLogoSequenceA(Proc* parent) { StartEndingLogoSequence(parent, 1); }
void StartEndingLogoSequenceB(Proc* parent) { StartEndingLogoSequence(parent, 0); }

void BeginEndingCredits(Proc* parent) { ProcSpawnBlocking(kEndingCreditsScript, parent); }
