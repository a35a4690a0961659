// The small spell effects that a unit's battle animation starts when it
// plays inside a menu, drawn into a background and sprites the screen lends.
// Each effect is a main process that lives a fixed time and a few parts
// (background frames, palette cycling, sprites, blend ramps) described by
// rows in data/.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// The screen's loan to the effect: where it may draw and with what.
struct MiniEfxConfig {
  uint16_t kind;  // which effect, 0 (none) to 8; a larger value starts nothing
  int16_t bgX, bgY;
  int16_t objX, objY;
  uint16_t bgTile;
  uint16_t bgPalette;
  uint16_t objTile;
  uint16_t objPalette;
  uint16_t bg;
  uint16_t* bgMap;     // that background's 2 KB map buffer
  uint8_t* bgGfx;      // 8 KB work buffer
  uint8_t* mapBuffer;  // tile-map work buffer, 2 KB
  uint8_t* objGfx;     // 4 KB work buffer
  void (*hook)();      // after the effect's background tiles are loaded
};

constexpr int kMiniEfxKinds = 9;
constexpr int kMiniEfxBgGfxBytes = 0x2000;
constexpr int kMiniEfxMapBufferBytes = 0x800;
constexpr int kMiniEfxObjGfxBytes = 0x1000;

struct AnimInstance;
struct EfxFrame;

// Commands 5 and 14 of a unit's animation in a menu: the effect its
// record's MiniEfxConfig names.
void StartMiniEfxByIndex(AnimInstance* anim);
void EndMiniEfxProc();        // ends the recorded effect (for Live: its background)
void EndMiniEfx();            // ends the colour process
void ClearMiniEfxPointers();  // forgets the running effect and its colour process
Proc* MiniEfxMainProc();      // the recorded effect, null when none runs
Proc* MiniEfxColourProc();    // the recorded colour process, null when none runs

// ---- Parts, as data/ describes them ----

void MiniEfxPartOnEnd(Proc* proc);
void MiniEfxPartStep(Proc* proc);

struct MiniEfxScript {
  ProcCommand commands[4];
};
// A part's script; the parts of the two unnamed effects have no name.
constexpr MiniEfxScript MiniEfxPartScript(const char* name) {
  if (!name) {
    return {
        {ProcCmdSetOnEnd(MiniEfxPartOnEnd), ProcCmdSetRoutine(MiniEfxPartStep), ProcCmdEnd(), ProcCmdEnd()}};
  }
  return {{ProcCmdName(name), ProcCmdSetOnEnd(MiniEfxPartOnEnd), ProcCmdSetRoutine(MiniEfxPartStep),
           ProcCmdEnd()}};
}

enum MiniEfxPartKind : uint8_t {
  kMiniEfxBgPart,
  kMiniEfxColourPart,
  kMiniEfxSpritePart,
  kMiniEfxAlphaPart,
};

struct MiniEfxPartHeader {
  MiniEfxScript script;
  MiniEfxPartKind kind;
  uint8_t underMain;  // 1: a child of the main process, ending with it; 0: in tree 3
  uint8_t tag;
};

struct EfxBgLayer;
struct EfxBgColLayer;
struct EfxObjLayer;

// A background drawn from a battle background's frame table, maps,
// graphics and palettes (the menu effects show the battle's pictures).
struct MiniEfxBgPart {
  MiniEfxPartHeader header;
  const EfxBgLayer* source;
  const EfxFrame* frames;            // null: the source's table
  const EfxBgColLayer* paletteFrom;  // the start palette is this strip's first, not the source's
  uint8_t mirrored;                  // maps copied right to left
  uint8_t fullScreen;                // uncompressed 30 x 20 maps
  uint8_t recordAsMain;              // the effect's recorded process is this background
  uint8_t thunderColumns;            // columns 30-31 filled after each map
  uint8_t sideShift;                 // BG1 offsets 4 away from the unit's side and 8 down
  uint8_t blend;                     // 1: alpha blend with weights blendFirst and blendSecond at the start
  uint8_t blendFirst, blendSecond;
  uint8_t palettesByValue;    // each frame value's palette of the source's list into the lent bank
  uint16_t bankOneValues[2];  // frame values whose palette of the source's list goes to BG bank 1; 0 none
};

struct MiniEfxColourPart {
  MiniEfxPartHeader header;
  const EfxFrame* frames;
  const EfxBgColLayer* source;  // frame value n loads the 16 colours at its strip + 32 n
};

// A battle sprite's script, palette and tiles, placed by the unit's side.
struct MiniEfxSpritePart {
  MiniEfxPartHeader header;
  const EfxObjLayer* source;
  uint8_t scriptIndex;      // which of the source's four scripts
  int16_t dxLeft, dxRight;  // from the unit animation's x, by its side
  int16_t dy;
  uint8_t addObjOffset;  // the loan's objX and objY added
  uint8_t priority;      // instance priority; 0: 120
  uint8_t attrPriority;  // 0: as created; n: sprite priority n - 1
  int16_t lifetime;
};

// The first blend weight from `from` to `to` over `steps` after `delay`
// frames, the second weight 16.
struct MiniEfxAlphaPart {
  MiniEfxPartHeader header;
  int16_t delay;
  int16_t steps;
  int16_t from, to;
};

constexpr MiniEfxPartHeader MiniEfxPart(const char* name, MiniEfxPartKind kind, uint8_t underMain,
                                        uint8_t tag = 0) {
  return {MiniEfxPartScript(name), kind, underMain, tag};
}

// An effect: what its starter starts beside the main process, and the
// background its main script starts later (kinds 7 and 8).
struct MiniEfxKindRow {
  const MiniEfxPartHeader* parts[6];  // null-ended
  const MiniEfxPartHeader* delayed;
  uint8_t recordMain;  // 1: the main process is the recorded one
  uint8_t liveBlend;   // 1: alpha blend with weights 0 and 16 at the start
};
