// The display resources effects draw with (a background layer, its map,
// tiles and palette bank, a sprite tile area and palette bank), the loaders
// and blend set-up that fill them, the tile-map helpers, the sequence
// background of the side sequences, the gauges and scaled sprite lists.
#pragma once

#include <cstdint>

struct AnimInstance;

// Where effects draw. The battle scene's set is BG1 with its map buffer,
// BG tiles from tile 256 (video RAM 0x06002000) in BG palette bank 1, and
// sprite tiles from tile 64 (0x06010800) in sprite palette bank 2; a mini
// effect outside battle borrows another set and gives it back.
struct EfxResources {
  uint8_t bg;              // background number
  uint8_t bgPalette;       // BG palette bank 0..15
  uint8_t objPalette;      // sprite palette bank 0..15
  uint16_t bgTileBase;     // added to every map entry
  uint16_t oamBase;        // attribute 2 of effect sprites
  uint16_t* bgMap;         // the background's 32 x 32 map buffer
  uint8_t* bgTiles;        // video RAM of the BG tiles
  uint8_t* objTiles;       // video RAM of the sprite tiles
  uint8_t* bgGfxBuffer;    // decompressed BG tiles before their transfer
  uint8_t* bgTileBuffer;   // decompressed tile maps
  uint8_t* objGfxBuffer;   // decompressed sprite tiles
  uint16_t bgGfxCapacity;  // bytes of the three buffers
  uint16_t bgTileCapacity;
  uint16_t objGfxCapacity;
};

constexpr int kEfxBgGfxBufferSize = 0x2000;
constexpr int kEfxBgTileBufferSize = 0x1000;
constexpr int kEfxObjGfxBufferSize = 0x2000;
constexpr uint32_t kEfxBgTilesAddress = 0x06002000;
constexpr uint32_t kEfxObjTilesAddress = 0x06010800;
constexpr uint16_t kEfxBgTileBase = 0x100;
constexpr uint16_t kEfxOamBase = 0x2840;  // tile 64, priority 2, palette bank 2
constexpr int kEfxBgPalette = 1;
constexpr int kEfxObjPalette = 2;
constexpr int kEfxMapWidth = 30;  // columns of a full-screen effect map
constexpr int kEfxMapHeight = 20;

extern EfxResources gEfxResources;
void UseBattleEfxResources();                           // the battle scene's set
void BorrowEfxResources(const EfxResources& borrowed);  // a mini effect's set until UseBattleEfxResources
const EfxResources& CurrentEfxResources();

void ResetEfxBgOffset();
void SetEfxBgOffset(int x, int y);
void ClearEfxBgMap();
void SetupEfxBlend();
// Window 0 over the whole screen with every layer and the colour effects
// inside, window 1 and the sprite window off.
void OpenEfxScreenWindow();
void TurnEfxWindowsOff();          // windows 0, 1 and the sprite window
void RestoreEfxBlend();            // no blend effect
void RestoreEfxBlendAndPalette();  // an animation script's call: the blend, then the palette upload
void LoadEfxBgGfx(uint32_t address, int size);
void LoadEfxBgPalette(uint32_t address, int size);
void LoadEfxObjGfx(uint32_t address, int size);
void LoadEfxObjPalette(uint32_t address, int size);
// Effect maps: the near map in distance mode 0, else the far one, mirrored
// for an animation on the left.
void LoadEfxTilemap(const AnimInstance* anim, uint32_t nearMap, uint32_t farMap);
void LoadEfxTilemapSized(const AnimInstance* anim, uint32_t map, int width, int height);
// The same, copied as it stands on either side (never mirrored).
void LoadEfxTilemapSizedPlain(uint32_t map, int width, int height);
void LoadEfxTilemapFullScreen(const AnimInstance* anim, uint32_t nearMap, uint32_t farMap);  // uncompressed
void LoadEfxTilemapForSide(int isRight, uint32_t nearMap, uint32_t farMap);
// The two halves of a load: the ROM map decompressed into the effect tile
// buffer (false when the address holds no data of the ROM), and a width x
// height map of that buffer copied into the effect map, mirrored for an
// animation on the left.
bool DecompressEfxTilemap(uint32_t map);
void PutEfxTileBuffer(const AnimInstance* anim, int width, int height);
AnimInstance* CreateEfxObjAnim(const AnimInstance* anim, uint32_t nearLeft, uint32_t nearRight,
                               uint32_t farLeft,
                               uint32_t farRight);  // null when every instance is in use
AnimInstance* CreateEfxObjAnimLow(const AnimInstance* anim, uint32_t nearLeft, uint32_t nearRight,
                                  uint32_t farLeft, uint32_t farRight);
// The same from {near-left, near-right, far-left, far-right} at any priority.
AnimInstance* CreateEfxObjAnimFrom(const AnimInstance* anim, const uint32_t* scripts, int priority);
// An effect sprite at `anim`'s position on a script already in memory.
AnimInstance* CreateEfxObjAnimOn(const AnimInstance* anim, const uint32_t* script, int priority);
void CycleEfxBgColors(const uint16_t* colors, uint16_t* destination, int start, int length, int n);
void CycleEfxObjColors(const uint16_t* colors, uint16_t* destination, int start, int length, int n);
void CopyColorRing(const uint16_t* colors, uint16_t* destination, int start, int length, int n);

// Tile-map helpers: rows 32 entries apart unless a pitch is given; a palette
// of -1 leaves the bank and a base of -1 adds nothing.
void FillTilemapRect(uint16_t* dst, int width, int height, int palette, int value);
void AddToTilemapRect(uint16_t* dst, int width, int height, int palette, int base);
void RecolorTilemapRect(uint16_t* dst, int width, int height, int palette, int base);
void CopyTilemapRect(const uint16_t* src, uint16_t* dst, int width, int height, int palette, int base);
void CopyTilemapRectPitch(const uint16_t* src, int srcPitch, uint16_t* dst, int dstPitch, int width,
                          int height, int palette, int base);  // pitch -1: rows packed
void CopyTilemapRectFlipped(const uint16_t* src, uint16_t* dst, int width, int height, int palette, int base);
void CopyTilemapRectMirrored(const uint16_t* src, int srcPitch, uint16_t* dst, int dstPitch, int width,
                             int height, int palette, int base);
void RemapTilemapBanks(uint16_t* dst, int width, int height);  // banks 6-10 become 11-15

// The side sequences' backgrounds: the 66 x 72 sequence buffer and the
// 66 x 22 battle background buffer. Copies into and out of them are clipped.
constexpr int kSequenceBgColumns = 66;
constexpr int kSequenceBgRows = 72;
constexpr int kBattleBgBufferColumns = 66;
constexpr int kBattleBgBufferRows = 22;
extern uint16_t gSequenceBgBuffer[kSequenceBgColumns * kSequenceBgRows];
extern uint16_t gBattleBgBuffer[kBattleBgBufferRows * kBattleBgBufferColumns];
void ClearSequenceBgBuffer(uint32_t value);
void FillBattleBgBuffer(uint32_t value);
void PlaceSequenceBackground(int x, int y);
void ResetSequenceBackground();
void ScrollSequenceBackground(int x, int y);
// The whole tiles of a background scrolled by `pixels`, rounded down so that
// they agree with the fine scroll `pixels & 7` for a negative scroll too.
constexpr int ScrollTileOf(int pixels) { return pixels >> 3; }
// A window of the sequence buffer from (column, row) into a 32-column map
// buffer; what lies outside the buffer is left as it was.
void CopySequenceBgWindow(uint16_t* map, int column, int row, int columns, int rows);
uint32_t GetSequenceBgPalette();  // ROM address; 0 without a sequence
void LoadSequencePaletteToBg(int side);
void LoadSequencePaletteToObj(int side);
void RestoreSequenceBgPalette(const AnimInstance* anim);
void LoadSequenceFlashPalette(const AnimInstance* anim);
// The 16 colours a struck unit and a running sequence's background flash in.
constexpr uint32_t kSequenceFlashPalette = 0x08A437E4;
// The dragon's body position the dragon sequence keeps, read by the scroll.
extern int16_t gDragonBodyX;
extern int16_t gDragonBodyY;

// Gauges: tile codes of the battle HP and experience gauges. The battle's
// HP gauge is named apart from the map windows' gauge, which draws tiles.
constexpr int kBattleHpGaugeCells = 11;
constexpr int kExpGaugeCodes = 13;
constexpr uint8_t kGaugeNoTile = 0xFF;
void BuildBattleHpGaugeTiles(uint8_t* out, int current, int maximum);
void BuildExpGaugeTiles(uint8_t* out, int value);

// An affine copy of a sprite list, each sprite scaled about its centre by
// 8.8 factors. The copy takes 4 x 12 bytes more than the source.
void BuildScaledSpriteList(const uint8_t* source, uint8_t* destination, int xScale, int yScale);
