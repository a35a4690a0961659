// Shared pieces of the interface: one-sprite compositions in the sizes the
// decorations and the help box are built from (each with its four flips,
// drawn at a position with the tile as tile base), the lookup of a
// decoration's state by its script, the interface sounds, and what the
// interface reaches of the game.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "engine/text/font.h"

enum SpritePiece : uint8_t {
  kPiece8x8,
  kPiece16x8,
  kPiece32x8,
  kPiece16x16,
  kPiece32x16,
  kPiece8x16,
  kSpritePieceCount,
};

// Flips, in the order of the flip bits of attribute 1.
constexpr int kFlipNone = 0;
constexpr int kFlipH = 1;
constexpr int kFlipV = 2;
constexpr int kFlipHV = 3;

// Attribute bits of a sprite template.
constexpr uint16_t kSpriteShapeWide = 0x4000;  // attribute 0
constexpr uint16_t kSpriteShapeTall = 0x8000;  // attribute 0
constexpr int kSpriteSizeShift = 14;           // attribute 1
constexpr uint16_t kSpriteHFlip = 0x1000;      // attribute 1
constexpr uint16_t kSpriteVFlip = 0x2000;      // attribute 1

const uint16_t* SpritePieceList(SpritePiece piece, int flips);  // {1, attr0, attr1, tile 0}

// Interface sounds.
constexpr int kSoundCursor = 102;
constexpr int kSoundTargetChange = 103;
constexpr int kSoundMenuOpen = 104;
constexpr int kSoundConfirm = 106;
constexpr int kSoundCancel = 107;
constexpr int kSoundRefused = 108;

// The state of the first process running the script, or null.
template <typename T>
T* FirstProcState(const ProcCommand* script) {
  Proc* proc = ProcFindByScript(script);
  return proc ? ProcUserArea<T>(proc) : nullptr;
}

void PlayInterfaceSound(int song);  // skipped while sound effects are switched off

// What the menus, the map target selection and the menu pointer reach of the
// game: the battle map's cursor, arrow and camera, and the face portraits.
// The game installs them at start. A null hook does nothing: no sprite is
// drawn, no scroll starts, no face ends, and a menu opens without waiting.
struct InterfaceHooks {
  void (*drawMapCursor)(int x, int y, int style);         // map pixels
  void (*drawBlinkingMapArrow)(int x, int y);             // screen pixels
  bool (*startCameraScroll)(Proc* parent, int x, int y);  // true when a scroll starts
  const ProcCommand* cameraGlideScript;                   // a menu opens once no process runs it
  void (*endFaceSlot)(int slot);                          // ends the portrait shown in the slot
};
extern InterfaceHooks gInterfaceHooks;

// A text being typed into text lines a few characters at a time.
struct TypedText {
  const char* text;
  TextLine* lines;
  int line;
  int lineCount;
  // Pixels a line holds: a letter that would pass them goes to the start
  // of the next line. 0: the line's own columns.
  int room;
};

// Whether a letter `width` pixels wide, typed at `x` into a line that holds
// `room` pixels (0: no limit), starts the next line instead: a letter that
// would pass the room does, unless it is the line's first.
inline bool TypedLineBreaksBefore(int x, int width, int room) {
  return room > 0 && x > 0 && x + width > room;
}

// Handles up to perStep codes with the current font: 1 moves to the next
// line, skipCode (or -1) is passed over, anything from 2 up is drawn (on
// the next line when it would pass the room). False once the text has
// ended, at a 0 or at a line break after the last line.
bool TypeTextCodes(TypedText* typed, int perStep, int skipCode);
