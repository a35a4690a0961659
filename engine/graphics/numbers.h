// Numbers as text and as digit tiles, digit counts and the halfword checksum.
#pragma once

#include <cstdint>

int FormatNumber(int value, char* buffer);      // decimal text; digit count
int FormatNumberWide(int value, char* buffer);  // two bytes per character; character count
int CountDecimalDigits(int n);                  // digits of n, the sign not counted; 1 for -9..9
void PutNumberStringTiles(uint16_t* map, const char* lastChar, int tileBase, int fieldWidth);
void PutNumberStringTilesOrDashes(uint16_t* map, const char* lastChar, int tileBase, int fieldWidth,
                                  bool dashes);

// (16-bit xor << 16) | 16-bit sum of the little-endian halfwords of the data;
// at least one halfword is read, so the data hold at least two bytes.
uint32_t SumAndXorHalfwords(const void* data, int byteCount);
