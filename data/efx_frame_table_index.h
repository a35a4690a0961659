// Every effect family's frame tables with the number of frames each is
// meant to last, for the check that sums them. A family lists its tables in
// one array of its own data file and adds one row to the family list.
//
// A family's header declares its list without a bound beside the list's
// count, and its data file defines the list without a bound and asserts its
// size against that count: a bound in either place would pad a short list
// with empty rows and the assertion would hold, so a forgotten table would
// go unchecked.
#pragma once

#include <cstdint>

struct EfxFrame;

struct EfxFrameTableCheck {
  const char* name;
  const EfxFrame* table;
  int32_t frames;   // the stated count (a looping table: one pass)
  int32_t entries;  // entries of the table, its marker included
};

struct EfxFrameTableFamily {
  const char* family;
  const EfxFrameTableCheck* tables;
  int count;
};

// The families; sets *count.
const EfxFrameTableFamily* EfxFrameTableFamilies(int* count);
