/*
 * Compares, copies and extends zero-terminated strings, and moves single message characters whose
 * length in bytes the font's decoder decides.
 */
#include "engine/text/strings.h"

#include "engine/text/line.h"

bool CompareStrings(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == '\0') return true;
  }
}

void StringCopy(char* destination, const char* source) {
  while ((*destination++ = *source++) != '\0') {
  }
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

// Advances both pointers past the copied bytes and writes no terminator, so a caller building a
// string must add one.
int CopyOneCharacter(const char** source, char** destination) {
  int width;
  const int length = static_cast<int>(DecodeGlyph(*source, &width) - *source);
  for (int i = 0; i < length; ++i) *(*destination)++ = *(*source)++;
  return length;
}
