#include "desktop/second_screen_assets.h"

#include <cstring>
#include <vector>

#include "desktop/second_screen_snapshot.h"
#include "game/second_screen_source.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr int kTextCacheSize = 256;
constexpr int kTextCacheWidth = 32;
constexpr char kAccentedLetters[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";
static_assert(sizeof kAccentedLetters == 64 + 1);

struct TextCacheEntry {
  int32_t key;  // localized text id; 0 empty
  char text[kTextCacheWidth];
};

TextCacheEntry gTextCache[kTextCacheSize];
char gTextScratch[4096];
OverlayTextDecoder gDecoder = DecodeGameText;

constexpr int kSpritePoolPixels = 0x80000;
constexpr int kSpriteIds = 128;
constexpr int kSpriteVariants = 5;
constexpr int kSpriteScratchBytes = 0x2000;

struct UnitSpritePool {
  std::vector<uint32_t> pixels;  // kSpritePoolPixels once the first texture is made
  int used;
  const uint32_t* slots[kSpriteIds][kSpriteVariants];
  uint8_t scratch[kSpriteScratchBytes];
};
UnitSpritePool gSprites;

void LoadSpritePalette(int variant, uint16_t* colours) {
  constexpr int kRomPaletteOf[kSpriteVariants] = {0, 2, 1, 1, 0};
  const uint32_t address =
      SecondScreenMapSpritePalettes() + 32u * static_cast<uint32_t>(kRomPaletteOf[variant]);
  std::memset(colours, 0, 32);
  if (!IsRomRange(address, 32)) return;
  std::memcpy(colours, ConsoleAddress<const uint8_t>(address), 32);
  if (variant != 4) return;
  for (int i = 0; i < 16; ++i) {
    const int r = colours[i] & 31;
    const int g = (colours[i] >> 5) & 31;
    const int b = (colours[i] >> 10) & 31;
    const int y = (5 * r + 9 * g + 2 * b) >> 4;
    colours[i] = static_cast<uint16_t>(y | (y << 5) | (y << 10));
  }
}

// The compressed frames into the 8 KB scratch; a larger set is cut to it.
void DecompressSprite(const void* source) {
  std::memset(gSprites.scratch, 0, sizeof gSprites.scratch);
  uint32_t header;
  std::memcpy(&header, source, sizeof header);
  const uint32_t size = header >> 8;
  if (size <= kSpriteScratchBytes) {
    DecompressGameData(source, gSprites.scratch);
    return;
  }
  LogWarning("second screen: map sprite graphics of %u bytes are cut to %d", size, kSpriteScratchBytes);
  std::vector<uint8_t> whole(size + 4);
  DecompressGameData(source, whole.data());
  std::memcpy(gSprites.scratch, whole.data(), kSpriteScratchBytes);
}

}  // namespace

void DrawOverlayMapTile(int x, int y, uint16_t entry) {
  uint32_t* const pixels = OverlayMapPixels();
  const int stride = 16 * SecondScreenMapWidth();
  if (stride <= 0 || stride > kOverlayMapPictureSide) return;
  if (x < 0 || y < 0 || x + 8 > stride || y + 8 > kOverlayMapPictureSide) return;
  uint32_t* const origin = pixels + y * stride + x;
  if (entry < 0x6000) {
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) origin[r * stride + c] = 0xFF000000u;
    return;
  }
  const uint8_t* const tile = OverlayTileGraphics() + 32 * (entry & 0x3FF);
  const uint16_t* const palette = OverlayMapColours() + 16 * ((entry >> 12) - 6);
  const bool flipX = (entry & 0x400) != 0;
  const bool flipY = (entry & 0x800) != 0;
  for (int r = 0; r < 8; ++r) {
    const int sourceRow = flipY ? 7 - r : r;
    for (int c = 0; c < 8; ++c) {
      const int sourceColumn = flipX ? 7 - c : c;
      const uint8_t byte = tile[4 * sourceRow + sourceColumn / 2];
      const int index = (sourceColumn & 1) ? byte >> 4 : byte & 15;
      origin[r * stride + c] = OverlayColour(palette[index]);
    }
  }
}

const uint32_t* BuildUnitSpriteTexture(int spriteId, int variant, int frame, int* width, int* height) {
  if (frame < 0 || frame > 2 || variant < 0 || variant >= kSpriteVariants) return nullptr;
  if (spriteId < 1 || spriteId >= kSpriteIds) return nullptr;
  int sizeKind = 0;
  const void* pictures = nullptr;
  if (!UnitMapSpriteSheet(spriteId, &sizeKind, &pictures)) return nullptr;
  if (sizeKind > 2 || pictures == nullptr) return nullptr;
  const int w = sizeKind == 2 ? 32 : 16;
  const int h = sizeKind == 0 ? 16 : 32;
  *width = w;
  *height = h;
  const uint32_t*& slot = gSprites.slots[spriteId][variant];
  if (slot != nullptr) return slot + frame * w * h;

  uint16_t colours[16];
  LoadSpritePalette(variant, colours);
  if (gSprites.pixels.empty()) gSprites.pixels.assign(kSpritePoolPixels, 0);
  if (gSprites.used + 3 * w * h > kSpritePoolPixels) {
    std::memset(gSprites.slots, 0, sizeof gSprites.slots);
    gSprites.used = 0;
  }
  uint32_t* const texture = gSprites.pixels.data() + gSprites.used;
  gSprites.used += 3 * w * h;
  DecompressSprite(pictures);
  const int tilesAcross = w / 8;
  const int tilesPerFrame = tilesAcross * (h / 8);
  for (int f = 0; f < 3; ++f) {
    for (int j = 0; j < tilesPerFrame; ++j) {
      const uint8_t* tile = gSprites.scratch + 32 * (f * tilesPerFrame + j);
      const int left = 8 * (j % tilesAcross);
      const int top = f * h + 8 * (j / tilesAcross);
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          const uint8_t byte = tile[4 * r + c / 2];
          const int index = (c & 1) ? byte >> 4 : byte & 15;
          texture[(top + r) * w + left + c] = index == 0 ? 0u : OverlayColour(colours[index]);
        }
      }
    }
  }
  slot = texture;
  return texture + frame * w * h;
}

void ClearUnitSpriteTextures() {
  std::memset(gSprites.slots, 0, sizeof gSprites.slots);
  gSprites.used = 0;
}

void TransliterateGameText(char* buffer, int length, int textId) {
  if (length <= 0) return;
  buffer[0] = '\0';
  if (textId <= 0) return;
  const int key = LocalizedTextKey(textId);
  TextCacheEntry& entry = gTextCache[static_cast<unsigned>(key) % kTextCacheSize];
  if (entry.key == key) {
    // The first length asked for a text stays its cut: callers ask each
    // text id with one length only.
    const int copied = length < kTextCacheWidth ? length : kTextCacheWidth;
    std::memcpy(buffer, entry.text, static_cast<size_t>(copied));
    buffer[copied - 1] = '\0';
    return;
  }
  gTextScratch[0] = '\0';
  gTextScratch[sizeof gTextScratch - 1] = '\0';
  gDecoder(textId, gTextScratch);
  int written = 0;
  for (const char* p = gTextScratch; *p != '\0' && written < length - 1; ++p) {
    const auto code = static_cast<uint8_t>(*p);
    if (code >= 0x20 && code <= 0x7E) {
      buffer[written++] = static_cast<char>(code);
    } else if (code >= 0xC0) {
      buffer[written++] = kAccentedLetters[code - 0xC0];
    } else if (code < 0x20) {
      if (written > 0 && buffer[written - 1] != ' ') buffer[written++] = ' ';
    }
  }
  while (written > 0 && buffer[written - 1] == ' ') --written;
  buffer[written] = '\0';
  entry.key = key;
  std::memset(entry.text, 0, sizeof entry.text);
  std::memcpy(entry.text, buffer,
              static_cast<size_t>(written < kTextCacheWidth ? written : kTextCacheWidth - 1));
}

void SetOverlayTextDecoder(OverlayTextDecoder decoder) {
  gDecoder = decoder ? decoder : DecodeGameText;
  ClearOverlayTextCache();
}

void ClearOverlayTextCache() { std::memset(gTextCache, 0, sizeof gTextCache); }
