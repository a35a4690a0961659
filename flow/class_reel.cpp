/*
 * Plays a slideshow of character classes, one tier at a time, until the list runs out or a key is
 * held. The reel process is a small state machine: it picks an entry, spawns the entrance as a
 * child and waits, and the entrance reports back through SetClassReelStateOf so that the stats
 * view follows. The entrance runs its letters, weapon icons, crest and sparks as child processes
 * that share its counters and pointers. The last part turns class names into letter glyphs, using
 * a table of ROM addresses that must be built before a name is loaded.
 */
#include "flow/class_reel.h"

#include <cstring>

#include "battleanim/mini_efx.h"
#include "data/class_change_tables.h"
#include "data/class_reel_data.h"
#include "engine/core/curves.h"
#include "engine/core/key_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_buffer.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/sound/music_control.h"
#include "engine/text/messages.h"
#include "flow/crest_spin.h"
#include "flow/game_controller.h"
#include "flow/screen_display.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/unit_table.h"

// ROM addresses of compressed glyphs, indexed by character code. Zeroes stand here when
// BuildClassNameLetterGlyphs was given no table, and LoadLetterGlyph then leaves the sprite tiles
// as they are.
uint32_t gClassNameLetterGlyphs[kClassNameLetterGlyphCount];

namespace {

// ---- The reel ----

constexpr int kLabelListEnd = 4;
// Lies after the list-end label in the script: a finished list runs through the music fade into
// it, while an abort jumps straight to it.
constexpr int kReelLabelClose = 5;
constexpr uint16_t kAbortKeys = kKeyA | kKeyB | kKeyStart;
constexpr int kMusicFadeListEnd = 3;
constexpr int kMusicFadeAbort = 1;
// What the game controller is told on leaving: 0 after a key press, 1 after the last entry.
constexpr int kActionAborted = 0;
constexpr int kActionListEnd = 1;
constexpr int kReelMusicFadeFrames = 60;
constexpr int kCloseFrames = 30;

ClassReelState* ReelOf(Proc* proc) { return ProcUserArea<ClassReelState>(proc); }

// A name too long for the letters is logged once a reel.
bool sLongNameLogged;

// The reel is the entrance's and the stats view's parent.
const ClassReelEntry* CurrentEntry(Proc* child) {
  // A parent that is a tree holds no ClassReelState to read. The null entry then gives an empty
  // name and no weapon icons.
  Proc* reel = child->parent;
  return ProcIsTree(reel) ? nullptr : ReelOf(reel)->entry;
}

// Leaves the tier alone, because StartClassReel supplies it. With next at 0, the first step picks
// the tier's first entry.
void InitClassReel(Proc* proc) {
  SetDisplayMode(0);
  ConfigureBackgrounds(nullptr);
  StartAnimDriver();
  ClearMiniEfxPointers();
  HideAllLayers();
  for (int bg = 0; bg < kBgCount; ++bg) SetBgScroll(bg, 0, 0);
  ClassReelState* reel = ReelOf(proc);
  reel->state = kClassReelPickNext;
  reel->next = 0;
  reel->entry = nullptr;
  sLongNameLogged = false;
}

// Turns a position within a tier into an index of the one flat list. The position is not checked
// against the tier's own end, so a null stored in the list is what separates one tier from the
// next; ClassReelStep takes null as the end.
const ClassReelEntry* ListEntry(int tier, int index) {
  if (tier < 0 || tier >= kClassReelTierCount) return nullptr;
  const int at = ClassReelTierStart[tier] + index;
  return at <= kClassReelEntryCount ? ClassReelList[at] : nullptr;
}

void ClassReelStep(Proc* proc) {
  ClassReelState* reel = ReelOf(proc);
  switch (reel->state) {
    case kClassReelPickNext:
      reel->entry = ListEntry(reel->tier, reel->next);
      if (reel->entry) {
        // Moves on before the entrance starts, so children must read entry, not next, to learn
        // which class is showing.
        ++reel->next;
        // Leaving the pick state at once keeps the next step from spawning a second entrance for
        // the following entry.
        reel->state = kClassReelWaiting;
        ProcSpawn(kClassReelEnterScript, proc);
      } else {
        SetGameCtrlNextAction(kActionListEnd);
        ProcGotoLabel(proc, kLabelListEnd);
      }
      break;
    case kClassReelWaiting:
      // Tests held keys, not new presses, so a key that was already down when the wait began also
      // ends the reel.
      if (gKeyState->held & kAbortKeys) {
        // Fades and children are stopped before the layers are hidden and the script jumps, so no
        // child goes on drawing or changes the state during the close.
        EndBrightnessFades();
        EndChildProcs(proc);
        FadeOutMusic(kMusicFadeAbort);
        HideAllLayers();
        SetGameCtrlNextAction(kActionAborted);
        ProcGotoLabel(proc, kReelLabelClose);
      }
      break;
    case kClassReelShowStats:
      ProcSpawn(kClassStatsViewScript, proc);
      // Back to waiting, where the abort keys work during the stats view too. The reel moves on
      // when its state is set to kClassReelPickNext.
      reel->state = kClassReelWaiting;
      break;
    default: break;
  }
}

void FadeOutReelMusic(Proc*) { FadeOutMusic(kMusicFadeListEnd); }

// Both ways out come through here. On an abort ClassReelStep has already ended the children; after
// a full list this call does it.
void EndClassReel(Proc* proc) {
  EndChildProcs(proc);
  EndAnimDriver();
  EndAllProcsButGameCtrl();
  EndMiniEfx();
}

// ---- Large letters ----

constexpr uint32_t kSpaceGlyphRom = 0x08A39148;
// Together with the space's, these known addresses let ClassNameLetterGlyphsFingerprint recognise
// the table.
constexpr uint32_t kLetterAGlyphRom = 0x08A37320;
constexpr uint32_t kLetterXGlyphRom = 0x08A37F1C;
constexpr int kLetterRowBytes = 2 * kTileBytes;   // a glyph is 2 x 4 tiles, 16 x 32 pixels
constexpr int kSpriteRowBytes = 32 * kTileBytes;  // sprite tiles are laid out 32 to a row
constexpr int kLetterRows = 4;
constexpr int kLetterTiles = 2;  // tiles between two letters' first tiles
constexpr int kLetterY = 24;
// Less than the 16-pixel width of a glyph, so neighbouring letter cells overlap by 4 pixels.
constexpr int kLetterStep = 12;
constexpr int kNameCentre = 112;
constexpr int kNameHalfStep = 6;
constexpr int kLetterLayer = 4;
constexpr int kLetterZoomFrames = 16;
constexpr int kLetterExitStep = 8;
constexpr int kFullScale = 256;
// Below this the letter is skipped, which also keeps a height of 0 away from the division in
// DrawClassReelLetter.
constexpr int kSmallestShownHeight = 9;
constexpr int kSmallestWidth = 8;
constexpr int kSweepColors = 15;

// The large font has the space, '-', '.' and the letters.
constexpr bool HasLargeGlyph(int c) {
  // Also the bounds check for the glyph table: ClassNameLetterGlyph replaces any other code with
  // 'X', so no index lies past 'z'.
  return c == ' ' || c == '-' || c == '.' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Compressed data of a known kind and a non-zero size starts here.
bool AtCompressionHeader(uint32_t address) { return RomCompressedSizeAt(address) != 0; }

// Counts palettes from the first sprite palette, after the background ones in the same buffer.
uint16_t* SpritePalette(int palette) {
  return &gPaletteBuffer[(kFirstSpritePalette + palette) * kColorsPerPalette];
}

// Colours 1-14 of `palette` taken from `source` shifted by the sweep: the
// higher the sweep, the more of them show the source's last colour.
void SweepPalette(int palette, int source, int sweep) {
  // The two palettes must differ: shifting one in place would shift it further on each call.
  uint16_t* to = SpritePalette(palette);
  const uint16_t* from = SpritePalette(source);
  for (int i = 1; i < kSweepColors; ++i) {
    // At sweep 0, colours 1 to 14 take source colours 2 to 15. At sweep 5, colours 1 to 8 take 7
    // to 14 and the rest take 15. From sweep 13 up, every colour written is the source's colour
    // 15.
    const int at = 1 + sweep + i;
    to[i] = at < kSweepColors ? from[at] : from[kSweepColors];
  }
  RequestPaletteUpload();
}

struct LetterState {
  // Picks the letter's rotation group, its palette (slot + 1) and its tiles, so that letters can
  // be scaled and coloured independently.
  uint8_t slot;
  // Set by ReleaseLetter but looked at in the hold phase alone, so a letter released early still
  // finishes its zoom.
  uint8_t released;
  int16_t x;
  int16_t a;  // the zoom's or the exit's step
  uint8_t phase;
  uint16_t sprite[4];  // the letter's one-sprite list
};

constexpr uint8_t kLetterZoomIn = 0;
constexpr uint8_t kLetterHold = 1;
constexpr uint8_t kLetterExit = 2;

LetterState* LetterOf(Proc* proc) { return ProcUserArea<LetterState>(proc); }

// Scales are 8.8 fractions of full size, while the sprite matrix wants their inverse: a width of
// 128 gives 65536 / 128 = 512, two texture steps per pixel. The palette is swept even when the
// letter turns out too flat to draw.
void DrawClassReelLetter(LetterState* letter, int x, int y, int widthScale, int heightScale, int sweep) {
  const int slot = letter->slot;
  SweepPalette(slot + 1, 0, sweep);
  if (heightScale < kSmallestShownHeight) return;
  // The zoom starts at width 0, which would divide by zero. The floor of 8 gives a matrix value of
  // 8192, a 32-fold squeeze.
  if (widthScale < kSmallestWidth) widthScale = kSmallestWidth;
  // The matrix at angle 0: cosine 1, sine 0, in 8.8.
  SetSpriteAffine(slot, kFullScale * kFullScale / widthScale, 0, 0, kFullScale * kFullScale / heightScale);
  // The list is a sprite count followed by the three attribute words. Slot 3 gets rotation group 3
  // in bits 9 and up, palette 4 in bits 12 and up, and first tile 6.
  letter->sprite[0] = 1;
  letter->sprite[1] = kClassReelLetterSprite[0];
  letter->sprite[2] = static_cast<uint16_t>(kClassReelLetterSprite[1] | slot << 9);
  letter->sprite[3] =
      static_cast<uint16_t>(kClassReelLetterSprite[2] | (slot + 1) << 12 | slot * kLetterTiles);
  QueueSprite(kLetterLayer, x, y, letter->sprite, 0);
}

struct EnterState {
  int16_t frame;
  uint8_t length;  // letters shown
  int16_t nameX;
  // A letter clears its own pointer as it ends, so a non-null one can be released without touching
  // a finished process.
  Proc* letters[kClassReelLetterSlots];
  Proc* crest;
  Proc* icons;
  char name[kClassNameBufferSize];
};

EnterState* EnterOf(Proc* proc) { return ProcUserArea<EnterState>(proc); }

// Runs once a frame and must queue the sprite each time for the letter to stay visible. The phases
// go from zoom to hold to exit, and the hold lasts until ReleaseLetter sets the flag.
void StepLetter(Proc* proc) {
  LetterState* letter = LetterOf(proc);
  switch (letter->phase) {
    case kLetterZoomIn: {
      const int a = letter->a;
      // Sixteen frames at full height: the width grows from 0 to 240, the letter slides from 32
      // pixels left of its place to 2, and the sweep falls from 16 to 1.
      DrawClassReelLetter(letter, letter->x + a / 16 * 2 - 32, kLetterY, a, kFullScale, 16 - a / 16);
      letter->a = static_cast<int16_t>(a + kFullScale / kLetterZoomFrames);
      if (letter->a >= kFullScale) letter->phase = kLetterHold;
      break;
    }
    case kLetterHold:
      if (letter->released) {
        letter->phase = kLetterExit;
        letter->a = 0;
        // Draws the first exit frame in this same step; returning without it would leave the
        // letter out for one frame. The phase has already changed, so the call goes one level
        // deep.
        StepLetter(proc);
        return;
      }
      DrawClassReelLetter(letter, letter->x, kLetterY, kFullScale, kFullScale, 0);
      break;
    default: {
      const int a = letter->a;
      // The letter stretches sideways while it flattens. At step 240 its height is 16; at 248 it
      // is 8 and no longer drawn.
      DrawClassReelLetter(letter, letter->x, kLetterY, kFullScale + a, kFullScale - a, a / 16);
      letter->a = static_cast<int16_t>(a + kLetterExitStep);
      // Tests the step just drawn, not the advanced one, so the exit takes 33 frames, from 0 to
      // 256 in steps of 8.
      if (a >= kFullScale) {
        Proc* enter = proc->parent;
        if (!ProcIsTree(enter)) EnterOf(enter)->letters[letter->slot] = nullptr;
        ProcTerminate(proc);
      }
      break;
    }
  }
}

constexpr ProcCommand kClassReelLetterScript[] = {
    ProcCmdName("opinfoview"),
    ProcCmdSetRoutine(StepLetter),
    ProcCmdEnd(),
};

// Ignores an index past the name's end, since StepLettersIn goes on asking after a short name has
// run out. The name must be loaded first, because its length and left edge are used here.
void StartLetter(Proc* enter, int index) {
  EnterState* state = EnterOf(enter);
  if (index < 0 || index >= state->length) return;
  Proc* proc = ProcSpawn(kClassReelLetterScript, enter);
  *LetterOf(proc) = {};
  LetterOf(proc)->slot = static_cast<uint8_t>(index);
  LetterOf(proc)->x = static_cast<int16_t>(index * kLetterStep + state->nameX);
  state->letters[index] = proc;
}

void ReleaseLetter(Proc* enter, int index) {
  // StepLettersOut counts up to index 26, so the bound is needed. A null pointer within it means
  // the letter never started or has already gone.
  if (index < 0 || index >= kClassReelLetterSlots) return;
  if (Proc* letter = EnterOf(enter)->letters[index]) LetterOf(letter)->released = 1;
}

// A letter's glyph into its two columns of tiles in every row of four.
void LoadLetterGlyph(int slot, int character) {
  const uint32_t address = ClassNameLetterGlyph(character);
  if (!address) return;
  const uint8_t* data = RomData(address, 4);
  // The unpacked size is checked against the shared buffer before anything is written to it.
  if (!data || CompressedDataSize(data) > static_cast<uint32_t>(kSharedWorkBufferSize)) return;
  Decompress(data, SharedWorkBuffer());
  // Unpacked rows follow one another, but sprite memory puts 32 tiles between them: slot 3 fills
  // tiles 6 and 7, then 38 and 39, 70 and 71, 102 and 103.
  const uint32_t first = kObjVramBase + static_cast<uint32_t>(slot * kLetterTiles * kTileBytes);
  for (int row = 0; row < kLetterRows; ++row) {
    std::memcpy(ConsoleAddress<void>(first + static_cast<uint32_t>(row * kSpriteRowBytes)),
                SharedWorkBuffer() + row * kLetterRowBytes, kLetterRowBytes);
  }
}

// ---- Weapon icons ----

constexpr int kIconFadeInFrames = 32;
// Two frames more than the fade-in, so that t / 2 gets as far as 16. The fade-in runs from 16 down
// to 1 and leaves 0 to the hold.
constexpr int kIconFadeOutFrames = 34;
constexpr int kIconLabelFadeOut = 4;
constexpr int kIconPalette = 4;
constexpr int kIconSourcePalette = 15;
constexpr int kIconCentreX = 120;
constexpr int kIconY = 80;
constexpr int kIconStep = 16;
constexpr int kWeaponIconTileBase = 0x300;  // sprite VRAM 0x06016000
constexpr int kIconTiles = 2;
constexpr int kIconLayer = 4;
constexpr int kWeaponKindBytes = 7;        // class bytes 44..50
constexpr uint8_t kLastWeaponFlag = 0x80;  // class byte 51

struct IconState {
  int16_t t;
  uint8_t flags;
  uint8_t count;
};

IconState* IconsOf(Proc* proc) { return ProcUserArea<IconState>(proc); }

// Sets one bit for each weapon kind with non-zero experience: values in kinds 0 and 2 give 5.
// Without a sheet no bit is set and no icon is drawn.
uint8_t WeaponFlags(const ClassSheet* sheet) {
  if (!sheet) return 0;
  uint8_t flags = 0;
  for (int k = 0; k < kWeaponKindBytes; ++k) {
    if (sheet->weaponExp[k]) flags = static_cast<uint8_t>(flags | 1 << k);
  }
  if (sheet->weaponExp[kWeaponKindBytes]) flags |= kLastWeaponFlag;
  return flags;
}

void DrawClassWeaponIcons(int sweep, int count, int flags) {
  SweepPalette(kIconPalette, kIconSourcePalette, sweep);
  // Centres the row: three icons start at 96, 112 and 128. The count must match the set bits in
  // flags, or the row sits off centre.
  int x = kIconCentreX - count * kIconStep / 2;
  for (int kind = 0; kind < 8; ++kind) {
    if (!(flags & 1 << kind)) continue;
    QueueSprite(kIconLayer, x, kIconY, kClassReelIconSprite,
                kIconPalette << 12 | (kWeaponIconTileBase + kind * kIconTiles));
    x += kIconStep;
  }
}

// The icons' parent is the entrance, and CurrentEntry goes one level further up to the reel.
void BeginIcons(Proc* proc) {
  IconState* icons = IconsOf(proc);
  const ClassReelEntry* entry = CurrentEntry(proc->parent);
  icons->t = 0;
  icons->flags = WeaponFlags(entry ? ClassSheetOf(entry->classId) : nullptr);
  icons->count = 0;
  for (int kind = 0; kind < 8; ++kind)
    icons->count = static_cast<uint8_t>(icons->count + (icons->flags >> kind & 1));
}

void FadeInIcons(Proc* proc) {
  IconState* icons = IconsOf(proc);
  DrawClassWeaponIcons(16 - icons->t / 2, icons->count, icons->flags);
  if (++icons->t >= kIconFadeInFrames) ProcStopRoutine(proc);
}

void HoldIcons(Proc* proc) {
  IconState* icons = IconsOf(proc);
  // This routine does not stop by itself; StepLettersOut jumps the process to its fade-out label.
  // Clearing the counter here makes that fade start at 0 and not where the fade-in stopped.
  icons->t = 0;
  DrawClassWeaponIcons(0, icons->count, icons->flags);
}

void FadeOutIcons(Proc* proc) {
  IconState* icons = IconsOf(proc);
  DrawClassWeaponIcons(icons->t / 2, icons->count, icons->flags);
  if (++icons->t >= kIconFadeOutFrames) ProcStopRoutine(proc);
}

void ShowBg1AndSprites(Proc*) { ShowOnlyLayers(kDisplayBg0 << 1 | kDisplaySprites); }

constexpr ProcCommand kClassReelIconScript[] = {
    ProcCmdName("opinfoicon"),       ProcCmdCall(BeginIcons),
    ProcCmdSetRoutine(FadeInIcons),  ProcCmdSetRoutine(HoldIcons),
    ProcCmdLabel(kIconLabelFadeOut), ProcCmdSetRoutine(FadeOutIcons),
    ProcCmdCall(ShowBg1AndSprites),  ProcCmdEnd(),
};

// ---- The crest, its stars and sparks ----

constexpr int kCrestAfterFrames = 30;
constexpr int kSparkFrames = 70;
constexpr int kSparkCurve = 5;  // cubic ease-out
constexpr int kSparkFromX = 120;
constexpr int kSparkFromY = 80;
constexpr int kSparkToX = 169;
constexpr int kSparkToY = 47;
constexpr int kSparkLayer = 3;
// The stars' rotation groups begin after the letters', or turning a star would also turn a letter.
// The hardware has 32 groups for both together.
constexpr int kStarAffineFirst = kClassReelLetterSlots;
constexpr int kStarTurnPerFrame = 4;  // of 256 to a turn

void ShowCrestLayers(Proc* proc) {
  ShowOnlyLayers(kDisplayBg0 | kDisplayBg0 << 1 | kDisplayBg2 | kDisplaySprites);
  BeginCrestSpin(proc);
}

void HideCrest(Proc*) { ShowOnlyLayers(kDisplayBg0 | kDisplayBg0 << 1 | kDisplaySprites); }

constexpr ProcCommand kClassReelCrestScript[] = {
    ProcCmdName("opinfocrest"), ProcCmdCall(ShowCrestLayers),    ProcCmdSetRoutine(StepCrestSpin),
    ProcCmdCall(HideCrest),     ProcCmdSleep(kCrestAfterFrames), ProcCmdEnd(),
};

struct SparkState {
  int16_t t;
  uint16_t stars[kClassReelStarCount][4];  // one-sprite lists with their own rotation groups
};

// Sine of `angle` (256 to a turn) in 12-bit fixed point from the ROM's
// table; without it the stars stay upright.
int SineOf(int angle) {
  const uint8_t* table = RomData(kRomSineTableAddress, kRomSineEntries * 2);
  if (!table) return angle % kRomSineEntries == kRomSineEntries / 4 ? 4096 : 0;
  // The mask wraps the angle, which relies on the entry count being a power of two. StepSparks
  // needs it, as it asks for a quarter turn beyond angles that already pass a full turn.
  const int at = angle & (kRomSineEntries - 1);
  return static_cast<int16_t>(table[2 * at] | table[2 * at + 1] << 8);
}

void BeginSparks(Proc* proc) {
  SparkState* sparks = ProcUserArea<SparkState>(proc);
  sparks->t = 0;
  for (int star = 0; star < kClassReelStarCount; ++star) {
    sparks->stars[star][0] = 1;
    sparks->stars[star][1] = kClassReelStarSprite[0];
    sparks->stars[star][2] = static_cast<uint16_t>(kClassReelStarSprite[1] | (kStarAffineFirst + star) << 9);
    sparks->stars[star][3] = kClassReelStarSprite[2];
  }
}

void StepSparks(Proc* proc) {
  SparkState* sparks = ProcUserArea<SparkState>(proc);
  const int t = sparks->t;
  const int x = Interpolate(kSparkCurve, kSparkFromX, kSparkToX, t, kSparkFrames);
  const int y = Interpolate(kSparkCurve, kSparkFromY, kSparkToY, t, kSparkFrames);
  QueueSprite(kSparkLayer, x, y, kClassReelSparkSprite, 0);
  // The second spark mirrors the first around x 120: with one at 169, the other is at 71.
  QueueSprite(kSparkLayer, 2 * kSparkFromX - x, y, kClassReelSparkSprite, 0);
  const int angle = t * kStarTurnPerFrame;
  // A cosine is a sine a quarter turn ahead. The shift brings 12-bit fractions to the matrix's 8.8
  // form, 4096 becoming 256.
  const int cosine = SineOf(angle + kRomSineEntries / 4) >> 4;
  const int sine = SineOf(angle) >> 4;
  for (int star = 0; star < kClassReelStarCount; ++star) {
    SetSpriteAffine(kStarAffineFirst + star, cosine, -sine, sine, cosine);
    QueueSprite(kSparkLayer, kClassReelStarPlaces[star].x, kClassReelStarPlaces[star].y, sparks->stars[star],
                0);
  }
  if (++sparks->t >= kSparkFrames) ProcStopRoutine(proc);
}

// Spawned with the crest at frame 60, it sleeps 30 frames and then runs for 70, past the end of
// StepLettersIn at 96. As a process of its own it carries on through the hold that follows.
constexpr ProcCommand kClassReelSparkScript[] = {
    ProcCmdName("opinfostars"),
    ProcCmdSleep(kCrestAfterFrames),
    ProcCmdCall(BeginSparks),
    ProcCmdSetRoutine(StepSparks),
    ProcCmdEnd(),
};

// ---- The entrance ----

constexpr int kEnterFadeSpeed = 16;
constexpr int kLettersInFrames = 96;
constexpr int kLettersOutFrames = 80;
constexpr int kIconsAndCrestFrame = 60;
constexpr int kFirstLetterFrame = 16;
constexpr int kIconsFadeOutFrame = 20;
constexpr int kLetterReleaseEvery = 3;
constexpr int kLettersHoldFrames = 60;
constexpr int kEnterLabelEnd = 4;

constexpr BgLayoutEntry kEnterLayout[kBgCount] = {
    {0, 0x6000, 0}, {0, 0x6800, 0}, {0x8000, 0x7000, 1}, {0x8000, 0x7800, 0}};

constexpr uint32_t kLetterColorsRom = kClassNameFontTilesRom;  // sprite palette 0: the letters' sweep source
constexpr uint32_t kIconColorsRom = 0x08B0D3A4;                // sprite palettes 14 and 15
constexpr uint32_t kIconTilesRom = 0x08B0D1A4;
// Must agree with kWeaponIconTileBase: 0x6000 bytes at 32 to a tile is tile 0x300.
constexpr uint32_t kIconTilesVram = kObjVramBase + 0x6000;
constexpr uint32_t kBg0TilesRom = 0x08B0E069;
constexpr uint32_t kBg0BlockRom = 0x08B0E0E9;
constexpr int kBg0BlockRow = 7;
constexpr int kBg0BlockBase = 0x4000;
constexpr uint32_t kBg1TilesRom = kClassNameFontTilesRom;
constexpr uint32_t kBg1TilesVram = kVramBase + 0x800;
constexpr uint32_t kBg1BlockRom = 0x08B0E0BD;
// Palette 5 in the top four bits and tile 0x40 below, which is 0x800 bytes at 32 to a tile. It has
// to change along with kBg1Palette and kBg1TilesVram.
constexpr int kBg1BlockBase = 0x5040;
constexpr uint32_t kBg1ColorsRom = 0x08B14920;
constexpr int kBg1Palette = 5;

void StartEnterFadeIn(Proc*) { StartBrightnessFadeIn(kEnterFadeSpeed); }
int IsEnterFadeInRunning(Proc*) { return IsBrightnessFadeInRunning(); }

void LoadEnterName(Proc* proc) {
  EnterState* enter = EnterOf(proc);
  GetClassReelName(CurrentEntry(proc), enter->name);
  int length = static_cast<int>(std::strlen(enter->name));
  if (length > kClassReelLetterSlots) {
    if (!sLongNameLogged) {
      sLongNameLogged = true;
      LogWarning("class reel: \"%s\" has more than %d letters; the rest are not shown", enter->name,
                 kClassReelLetterSlots);
    }
    length = kClassReelLetterSlots;
  }
  enter->length = static_cast<uint8_t>(length);
  // Half a letter step to the left per letter: a six-letter name starts at 76 and its last letter
  // stands at 136.
  enter->nameX = static_cast<int16_t>(kNameCentre - kNameHalfStep * length);
  for (int i = 0; i < length; ++i) LoadLetterGlyph(i, static_cast<uint8_t>(enter->name[i]));
}

void SetupClassReelEntry(Proc* proc) {
  ConfigureBackgrounds(kEnterLayout);
  SetBgPriority(0, 3);
  SetBgPriority(1, 3);
  SetBgPriority(2, 0);
  SetBgPriority(3, 3);
  // In mode 1 BG2 is the layer that can be rotated and scaled, while BG0 and BG1 stay plain tile
  // layers.
  SetDisplayMode(1);
  ShowOnlyLayers(kDisplayBg0 << 1 | kDisplayBg2 | kDisplaySprites);
  // BG2 begins with weight 0 against full weight for the layers beneath, so it adds none of its
  // own colour there at first.
  SetBlendEffect(kBlendAlpha, 0, kBlendWeightMax, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(1, 1, 0, 0, 1);
  EnterState* enter = EnterOf(proc);
  enter->frame = 0;
  for (Proc*& letter : enter->letters) letter = nullptr;
  enter->crest = nullptr;
  enter->icons = nullptr;
  FillBgMap(BgMapBuffer(0), 0);
  LoadRomColors(kLetterColorsRom, kFirstSpritePalette * kPaletteBytes, kColorsPerPalette);
  // Has to come before StartLetter below, which reads the length and left edge set here and shows
  // the glyph tiles it loads.
  LoadEnterName(proc);
  LoadRomColors(kIconColorsRom, (kFirstSpritePalette + 14) * kPaletteBytes, 2 * kColorsPerPalette);
  DecompressRomData(kIconTilesRom, kIconTilesVram);
  StartLetter(proc, 0);
  DecompressRomData(kBg0TilesRom, kVramBase);
  LoadRomPlainTileBlockAt(kBg0BlockRom, 0, kBg0BlockRow, kBg0BlockBase);
  DecompressRomData(kBg1TilesRom, kBg1TilesVram);
  LoadRomPlainTileBlockAt(kBg1BlockRom, 1, 0, kBg1BlockBase);
  LoadRomColors(kBg1ColorsRom, kBg1Palette * kPaletteBytes, kColorsPerPalette);
  LoadCrestPicture();
  StampCrestMap();
  RequestBgMapUpload(0xF);
}

void StepLettersIn(Proc* proc) {
  EnterState* enter = EnterOf(proc);
  const int frame = enter->frame;
  if (frame == kIconsAndCrestFrame) {
    enter->icons = ProcSpawn(kClassReelIconScript, proc);
    enter->crest = ProcSpawn(kClassReelCrestScript, proc);
    ProcSpawn(kClassReelSparkScript, proc);
  }
  // SetupClassReelEntry started letter 0, so frame 16 starts letter 1, frame 18 letter 2 and so
  // on, one every second frame.
  if (frame >= kFirstLetterFrame && frame % 2 == 0) StartLetter(proc, (frame - kFirstLetterFrame) / 2 + 1);
  if (++enter->frame >= kLettersInFrames) {
    // StepLettersOut uses the same counter and expects it to start at 0.
    enter->frame = 0;
    ProcStopRoutine(proc);
  }
}

void StepLettersOut(Proc* proc) {
  EnterState* enter = EnterOf(proc);
  const int frame = enter->frame;
  // This pointer is not cleared when the icons end, so the process is checked to be live and still
  // running the icon script before it is sent to a label.
  if (frame == kIconsFadeOutFrame && enter->icons && ProcIsLive(enter->icons) &&
      enter->icons->scriptStart == kClassReelIconScript) {
    ProcGotoLabel(enter->icons, kIconLabelFadeOut);
  }
  // Letters leave in reading order: letter 0 at frame 0, letter 1 at frame 3, letter 2 at frame 6.
  if (frame % kLetterReleaseEvery == 0) ReleaseLetter(proc, frame / kLetterReleaseEvery);
  if (++enter->frame >= kLettersOutFrames) {
    enter->frame = 0;
    ProcStopRoutine(proc);
  }
}

void FadeEnterToBlack(Proc*) {
  ShowOnlyLayers(kDisplayBg0 << 1);
  StartBrightnessFadeOut(kEnterFadeSpeed);
}
int IsEnterFadeOutRunning(Proc*) { return IsBrightnessFadeOutRunning(); }

// Ends what is left of the children, then hands over to the reel, whose next step spawns the stats
// view.
void EndClassReelEntry(Proc* proc) {
  EndChildProcs(proc);
  SetClassReelStateOf(proc->parent, kClassReelShowStats);
}

}  // namespace

// The routines hold the script until they stop themselves, so the letters take 96 frames in, 60
// held and 80 out between the two fades. Setup waits for the fade-in to finish.
constexpr ProcCommand kClassReelEnterScript[] = {
    ProcCmdName("opinfoenter"),
    ProcCmdCall(StartEnterFadeIn),
    ProcCmdRepeatWhile(IsEnterFadeInRunning),
    ProcCmdSleep(1),
    ProcCmdCall(SetupClassReelEntry),
    ProcCmdSetRoutine(StepLettersIn),
    ProcCmdSleep(kLettersHoldFrames),
    ProcCmdSetRoutine(StepLettersOut),
    ProcCmdCall(FadeEnterToBlack),
    ProcCmdRepeatWhile(IsEnterFadeOutRunning),
    ProcCmdLabel(kEnterLabelEnd),
    ProcCmdCall(EndClassReelEntry),
    ProcCmdEnd(),
};

constexpr ProcCommand kClassReelScript[] = {
    ProcCmdName("opinfo"),
    // The reel calls the clean-up that ends everything but the controller,
    // and waits on after it: it carries the controller's tag to outlive it.
    ProcCmdSetTag(kGameCtrlTag),
    ProcCmdCall(InitClassReel),
    ProcCmdSetRoutine(ClassReelStep),

    ProcCmdLabel(kLabelListEnd),
    ProcCmdCall(FadeOutReelMusic),
    ProcCmdSleep(kReelMusicFadeFrames),

    ProcCmdLabel(kReelLabelClose),
    ProcCmdCall(EndClassReel),
    ProcCmdSleep(kCloseFrames),
    ProcCmdEnd(),
};

// The tier is written after the spawn and lasts because InitClassReel does not reset it. A tier
// that ListEntry rejects makes the reel finish without showing a class.
void StartClassReel(int tier, Proc* controller) {
  Proc* reel = ProcSpawnBlockingOrTree3(kClassReelScript, controller);
  if (reel) ReelOf(reel)->tier = static_cast<uint8_t>(tier);
}

Proc* FindClassReel() { return ProcFindByScript(kClassReelScript); }

// How children steer the reel. A child whose parent is a tree has no reel to tell, and the call
// does nothing.
void SetClassReelStateOf(Proc* reel, uint8_t state) {
  if (!ProcIsTree(reel)) ReelOf(reel)->state = state;
}

// ---- Names ----

void ExpandClassNameAbbreviation(const char* text, char* name, int size) {
  if (size <= 0) return;
  int n = 0;
  // The search below runs on this cut copy, so an abbreviation that was itself cut in two is not
  // expanded.
  for (; n < size - 1 && text[n]; ++n) name[n] = text[n];
  name[n] = 0;
  constexpr char kShort[] = "Kn.";
  constexpr char kLong[] = "Knight";
  char* at = std::strstr(name, kShort);
  if (!at) return;
  // Kept: what follows the abbreviation is dropped with it.
  int i = static_cast<int>(at - name);
  // Writes over the abbreviation from its first letter, so "Great Kn." becomes "Great Knight"; the
  // size limit cuts the longer word if the buffer is too short.
  for (const char* c = kLong; *c && i < size - 1; ++c) name[i++] = *c;
  name[i] = 0;
}

void GetClassReelName(const ClassReelEntry* entry, char name[kClassNameBufferSize]) {
  // Set first, so a missing entry or class sheet leaves an empty name and not old buffer contents.
  name[0] = 0;
  const ClassSheet* sheet = entry ? ClassSheetOf(entry->classId) : nullptr;
  if (!sheet) return;
  ExpandClassNameAbbreviation(GetMessageText(sheet->nameTextId), name, kClassNameBufferSize);
}

// ---- The ROM's letter table ----

bool ClassNameLetterGlyphsFingerprint(const uint8_t* records, uint32_t) {
  // Compares three known entries, then requires each one to point at a compression header. The
  // size argument is not consulted, so records must hold four bytes for every glyph code.
  if (ReadUnaligned32(records + 4 * ' ') != kSpaceGlyphRom ||
      ReadUnaligned32(records + 4 * 'A') != kLetterAGlyphRom ||
      ReadUnaligned32(records + 4 * 'X') != kLetterXGlyphRom)
    return false;
  for (int code = 0; code < kClassNameLetterGlyphCount; ++code) {
    if (!AtCompressionHeader(ReadUnaligned32(records + 4 * code))) return false;
  }
  return true;
}

// A null table clears the entries, so a lookup gives 0 and LoadLetterGlyph does nothing.
void BuildClassNameLetterGlyphs(const uint8_t* records) {
  for (int code = 0; code < kClassNameLetterGlyphCount; ++code)
    gClassNameLetterGlyphs[code] = records ? ReadUnaligned32(records + 4 * code) : 0;
}

uint32_t ClassNameLetterGlyph(int character) {
  return gClassNameLetterGlyphs[HasLargeGlyph(character) ? character : 'X'];
}
