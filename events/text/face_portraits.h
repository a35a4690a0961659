// The face table (one record per face id, built at start-up from the ROM's
// table, which the program finds by its fingerprint) and the routines that
// put portraits and small portraits onto background maps and sprite tiles.
#pragma once

#include <cstdint>

constexpr int kFaceIdCount = 173;       // ids 0..172; 0 is no face
constexpr int kFaceRomRecordSize = 28;  // five 32-bit addresses, five bytes, three zero bytes
constexpr int kSmallPortraitFirst = 0x7F00;
constexpr int kSmallPortraitCount = 8;

struct FaceData {
  const void* portrait;  // compressed; null for generic faces
  const void* smallPortrait;
  const void* palette;      // 16 colours
  const void* mouthFrames;  // frames of 4 x 2 tiles at tile offsets 0, 8, ..., 40
  const void* card;         // compressed; used when there is no portrait
  uint8_t mouthX;
  uint8_t mouthY;
  uint8_t eyesX;
  uint8_t eyesY;
  uint8_t blinkKind;
  uint8_t zero[3];
};
static_assert(sizeof(FaceData) == 48);

extern FaceData gFaceTable[kFaceIdCount];
extern int gFaceTableFound;

// The record of a face id 1..172; null (with a log line) for other ids or
// when no table was found.
const FaceData* GetFaceData(int faceId);

// The start-up finder's row.
bool FaceTableFingerprint(const uint8_t* records, uint32_t address);
void BuildFaceTable(const uint8_t* records);

// Background portraits.
void LoadFaceToBg(int faceId, uint16_t* map, int tileBase, int palette, int mirrored);
// False (nothing loaded) for a face without a small portrait.
bool LoadMiniFaceToObj(int faceId, int tile, int objPalette);
void DrawFaceOnBg(uint16_t* map, int faceId, int tileBase, int palette);
void RedrawFaceOnBg(uint16_t* map, int faceId, int tileBase, int palette);
void ClearFaceLayers(int ignored, uint16_t* map, int faceId, int tileBase, int palette);
void LoadFaceGfx(int tile, int faceId);
void LoadFacePalette(int index, int faceId);
// A 12 x 10 portrait map (rows 32 entries apart) for a sheet starting at base.
void BuildFaceTileLayout(uint16_t* out, int base, int mirrored);
