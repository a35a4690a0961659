/*
 * Small independent routines over the display shadow, the glyph decoder, the music switch and the
 * save header; none keeps state of its own, and the string routines hand back or advance pointers
 * so calls can be chained.
 */
#include "engine/utilities.h"

#include "engine/curves.h"
#include "engine/display.h"
#include "engine/interrupts.h"
#include "engine/music_control.h"
#include "engine/text_line.h"
#include "rules/save_memory.h"

int CountDecimalDigits(int n) {
  int digits = 1;
  // Testing both signs avoids negating n, which would overflow for the lowest int; -120 goes to
  // -12, then -1, giving 3.
  while (n > 9 || n < -9) {
    n /= 10;
    ++digits;
  }
  return digits;
}

bool IsPointInTriangle(int px, int py, int x1, int y1, int x2, int y2, int x3, int y3) {
  auto cross = [&](int ax, int ay, int bx, int by) {
    return WrapMul(ax - px, by - py) - WrapMul(bx - px, ay - py);
  };
  // With the opposite winding an inner point makes the products negative and the test fails.
  return cross(x1, y1, x2, y2) >= 0 && cross(x2, y2, x3, y3) >= 0 && cross(x3, y3, x1, y1) >= 0;
}

char* StringCopyReturnEnd(const char* source, char* destination) {
  while ((*destination = *source++) != '\0') ++destination;
  return destination;
}

char* AppendChar(char c, char* destination) {
  destination[0] = c;
  destination[1] = '\0';
  return destination + 1;
}

int CopyOneCharacter(const char** source, char** destination) {
  int width;
  // The decoder's end pointer gives the byte length; no terminator is written.
  const int length = static_cast<int>(DecodeGlyph(*source, &width) - *source);
  for (int i = 0; i < length; ++i) *(*destination)++ = *(*source)++;
  return length;
}

int GetBgScrollWord(int bg) { return bg >= 0 && bg < kBgCount ? gDisplayRegisterShadow.bgOffset[bg].x : 0; }

int GetBgScrollY(int bg) { return bg >= 0 && bg < kBgCount ? gDisplayRegisterShadow.bgOffset[bg].y : 0; }

void ClearHBlankHook() { SetHBlankHookA(nullptr); }

void FadeOutMusicOver(int frames) { StartMusicSwitchProc(0, 256, 0, frames, nullptr); }

void SwitchMusicQuick(int song) { StartMusicSwitchProc(song, 256, 256, 32, nullptr); }

int ProbeSaveHeader() {
  ReadSaveHeader(nullptr);
  return 0;
}

int ProbeSaveHeaderAlt() { return ProbeSaveHeader(); }

void DoNothing() {}
