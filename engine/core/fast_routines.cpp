/*
 * Forwards calls through function pointers, so callers do not depend on which routine serves them.
 * InstallFastRoutines must run before the glyph, message and sprite calls, which jump through
 * their slots without a null test. The movement calls test theirs first.
 */
#include "engine/core/fast_routines.h"

#include "engine/display/sprite_buffer.h"
#include "engine/text/font.h"
#include "engine/text/messages.h"

FastRoutineSlots gFastRoutineSlots;

// Leaves movementFill as it was.
void InstallFastRoutines() {
  gFastRoutineSlots.drawGlyphRows = DrawGlyphRowsColored;
  gFastRoutineSlots.messageDecode = DecodeHuffmanText;
  gFastRoutineSlots.spriteList = PushSpriteListToShadowOam;
  gFastRoutineSlots.secondSpriteList = PushSpriteListToSecondOam;
}

void CallDrawGlyphRows(const uint16_t* colorTable, uint32_t* destination, const uint32_t* rows, int shift) {
  gFastRoutineSlots.drawGlyphRows(colorTable, destination, rows, shift);
}

void CallMessageDecode(const uint8_t* source, uint8_t* destination) {
  gFastRoutineSlots.messageDecode(source, destination);
}

void DrawSpriteList(int x, int y, const uint16_t* list, int tileBase) {
  gFastRoutineSlots.spriteList(x, y, list, tileBase);
}

void DrawSpriteListSecond(int x, int y, const uint16_t* list, int tileBase) {
  gFastRoutineSlots.secondSpriteList(x, y, list, tileBase);
}

// The pointer is read afresh on each call, so a changed cell takes effect at once.
void CallRelaxMoveMapCell(int direction, int dx, int dy) {
  if (auto* relax = kRelaxMoveMapCellSlot.Get()) relax(direction, dx, dy);
}

void CallMovementMapFill() {
  if (gFastRoutineSlots.movementFill) gFastRoutineSlots.movementFill();
}
