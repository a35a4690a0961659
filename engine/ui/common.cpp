/*
 * Builds at compile time the one-sprite lists that interface pieces are queued with, plays
 * interface sounds unless the option silences them, and holds the shared typing step for texts.
 * The typing step keeps its place in the caller's TypedText, so repeated calls carry on until it
 * reports the end.
 */
#include "engine/ui/common.h"

#include <array>

#include "engine/core/play_state.h"
#include "engine/sound/music_player.h"
#include "engine/text/line.h"

InterfaceHooks gInterfaceHooks;

namespace {

struct PieceShape {
  uint16_t attr0;
  uint16_t attr1;
};

constexpr PieceShape kPieceShapes[] = {
    {0, 0 << kSpriteSizeShift},                 // 0 kPiece8x8
    {kSpriteShapeWide, 0 << kSpriteSizeShift},  // 1 kPiece16x8
    {kSpriteShapeWide, 1 << kSpriteSizeShift},  // 2 kPiece32x8
    {0, 1 << kSpriteSizeShift},                 // 3 kPiece16x16
    {kSpriteShapeWide, 2 << kSpriteSizeShift},  // 4 kPiece32x16
    {kSpriteShapeTall, 0 << kSpriteSizeShift},  // 5 kPiece8x16
};
static_assert(std::size(kPieceShapes) == kSpritePieceCount);

struct PieceLists {
  uint16_t lists[kSpritePieceCount][4][4];
};

constexpr PieceLists BuildPieceLists() {
  PieceLists table{};
  for (int piece = 0; piece < kSpritePieceCount; ++piece) {
    for (int flips = 0; flips < 4; ++flips) {
      uint16_t* list = table.lists[piece][flips];
      list[0] = 1;
      list[1] = kPieceShapes[piece].attr0;
      // The flip number shifted by 12 lands on the flip bits of attribute 1: 3 gives 0x3000, both
      // flips.
      list[2] = static_cast<uint16_t>(kPieceShapes[piece].attr1 | (flips << 12));
      list[3] = 0;
    }
  }
  return table;
}

constexpr PieceLists kPieceLists = BuildPieceLists();

}  // namespace

const uint16_t* SpritePieceList(SpritePiece piece, int flips) { return kPieceLists.lists[piece][flips & 3]; }

void PlayInterfaceSound(int song) {
  if (SoundEffectsOff()) return;
  StartSong(song);
}

bool TypeTextCodes(TypedText* typed, int perStep, int skipCode) {
  for (int n = 0; n < perStep; ++n) {
    const uint8_t code = static_cast<uint8_t>(*typed->text);
    if (code == 0) return false;
    if (code == 1 || code == skipCode) {
      ++typed->text;
      // Lines past the last would be drawn into memory that holds none; the
      // text ends there.
      if (code == 1 && ++typed->line >= typed->lineCount) return false;
      continue;
    }
    int width;
    DecodeGlyph(typed->text, &width);
    // The test comes before drawing, so the letter itself opens the new line: at x 188 with width
    // 6 and room 192 it would end at 194 and moves on. If no line is left, the text ends with the
    // letter undrawn.
    if (TypedLineBreaksBefore(TextCursorX(&typed->lines[typed->line]), width, typed->room) &&
        ++typed->line >= typed->lineCount)
      return false;
    typed->text = DrawNextCharacter(&typed->lines[typed->line], typed->text);
  }
  return true;
}
