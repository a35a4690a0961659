// Graphics utilities: interpolation, decompression by kind, tile and tilemap
// copies into video RAM and the 32 x 32 map buffers, number formatting and
// digit tiles, a halfword checksum, and short timed processes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/font.h"
#include "engine/proc.h"

using DelayedFunction = void (*)(int32_t argument);

// Kinds of compressed data (header bits 4-7).
enum CompressionKind : uint8_t {
  kCompressionRaw = 0,
  kCompressionLz77 = 1,
  kCompressionHuffman = 2,
  kCompressionRunLength = 3,
};

// Tilemap block with header: width - 1, height - 1, then width x height entries,
// rows stored from the bottom row up.
constexpr int kMapBufferWidth = 32;

// Interpolation and curves.
int32_t Interpolate(int kind, int32_t start, int32_t end, int32_t step, int32_t total);  // kinds 0..5
int32_t EvalAccelCurveFraction(int32_t step, int32_t total, int32_t accel, int32_t decel);

// Decompression and copies.
void Decompress(const void* source, void* destination);              // by the header's kind
uint32_t CompressedDataSize(const void* source);                     // header >> 8
void CopyData(const void* source, void* destination, int size);      // halfword or fast word copy
void CopyByteRun(const void* source, void* destination, int count);  // byte copy
void FillU16(uint16_t* destination, int count, uint16_t value);      // count halfwords
void CopyTileRowsToVram(const void* source, void* destination, int width, int rows);  // queued rows
void CopyTileRowsFast(const void* source, void* destination, int width, int rows);    // immediate rows
void ConvertBitmapToTiles(const uint8_t* bitmap, void* destination, int width, int height);
void ConvertTileFromBitmap(const uint8_t* bitmap, void* destinationTile, int width);

// Tilemaps in 32-wide map buffers; `added` is added to each entry with 16-bit wrap.
void PutTileIndexRect(uint16_t* map, int firstTile, int width, int height);
void PutTileIndexRectClipped(uint16_t* map, int x, int y, int firstTile, int width, int height);
void PutTilemapClipped(uint16_t* map, int x, int y, int added, int frameWidth, int frameHeight,
                       const uint16_t* sheet, int frame);
void PutTilemapWithHeaderClipped(uint16_t* map, int x, int y, int added, int frameWidth, int frameHeight,
                                 const uint8_t* sheet, int frame);
void FillTileBlock(uint16_t* map, int width, int height, uint16_t value);  // (width + 1) x (height + 1)
void CopyTilemapBlock(const uint16_t* source, uint16_t* destination, int width, int height);
void CopyTileBlockWithBase(uint16_t* destination, const uint8_t* block, int added);
void CopyTilemapAddingBase(const uint16_t* source, uint16_t* destination, int size, int added);

// Numbers and strings.
int FormatNumber(int value, char* buffer);      // decimal text; digit count
int FormatNumberWide(int value, char* buffer);  // two bytes per character; character count
void PutNumberStringTiles(uint16_t* map, const char* lastChar, int tileBase, int fieldWidth);
void PutNumberStringTilesOrDashes(uint16_t* map, const char* lastChar, int tileBase, int fieldWidth,
                                  bool dashes);
bool CompareStrings(const char* a, const char* b);
// Simple texts on the shared text line; the centred one requests background 0's map upload.
void DrawCenteredSimpleText(uint16_t* map, int color, int width, const char* text);
void DrawSimpleText(uint16_t* map, int color, const char* text);
void DrawCenteredTextAt(TextLine* line, int x, int y, const char* text,
                        int width);  // into background 0's map
void StringCopy(char* destination, const char* source);

// (16-bit xor << 16) | 16-bit sum of the little-endian halfwords of the data.
uint32_t SumAndXorHalfwords(const void* data, int byteCount);

int PanFromScreenX(int x);  // -96 at the left edge .. 95 at the right

// Short timed processes.
void StartWaitFrames(Proc* parent, int frames);  // blocking child ending after the frames
void WaitFramesStep(Proc* proc);
void StartDelayedCallback(ProcRoutine function, int delay);  // tree 3; fires at step delay + 1
void StartDelayedCall(DelayedFunction function, int32_t argument,
                      int delay);  // tree 3; fires at step delay + 1
// Rotates size / 2 colours into the palette buffer every `interval` frames.
Proc* StartPaletteCycle(const uint16_t* source, int destinationOffset, int size, int interval, Proc* parent);
void StartPaletteRotation(const uint16_t* source, int destinationOffset, int size, int interval,
                          Proc* parent);
void EndPaletteCycles();
void WaitForLogicUnpause(Proc* parent);  // blocking child ending once the logic lock is back at today's depth

// Sounds and music.
void StartDelayedCallProc(int song, int delay);  // the song after the delay, unless sound effects are off
void PlaySoundPanned(int song, int screenX);     // unless sound effects are off; panned by the screen x
int ScriptChangeMusic(int song, Proc* proc);     // script callback: ChangeMusic(song, no player)
int ScriptFadeOutMusic(int speed, Proc* proc);   // script callback: FadeOutMusic(speed)
