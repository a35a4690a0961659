/*
 * Draws 4-bit 8x8 tiles into the overlay map picture and turns decoded game text into plain ASCII.
 * Text lookups go through a cache indexed by localized id, and gDecoder runs only on a miss.
 * Entries do not record which decoder made them, so changing the decoder clears the cache.
 */
#include "port/second_screen_assets.h"

#include <cstring>

#include "engine/text/messages.h"
#include "port/second_screen_snapshot.h"
#include "rules/map_grids.h"

namespace {

constexpr int kTextCacheSize = 256;
constexpr int kTextCacheWidth = 32;
// One replacement for each code from 0xC0 to 0xFF: 0xE9 gives index 41, an 'e'.
constexpr char kAccentedLetters[] = "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYPsaaaaaaaceeeeiiiidnooooo/ouuuuypy";
static_assert(sizeof kAccentedLetters == 64 + 1);

struct TextCacheEntry {
  int32_t key;  // localized text id; 0 empty
  char text[kTextCacheWidth];
};

TextCacheEntry gTextCache[kTextCacheSize];
char gTextScratch[4096];
OverlayTextDecoder gDecoder = GetMessageTextInto;

}  // namespace

void DrawOverlayMapTile(int x, int y, uint16_t entry) {
  uint32_t* const pixels = OverlayMapPixels();
  // Rows are packed at the current map's width, not at the picture's full side.
  const int stride = 16 * gBattleMapGrids.width;
  if (stride <= 0 || stride > kOverlayMapPictureSide) return;
  if (x < 0 || y < 0 || x + 8 > stride || y + 8 > kOverlayMapPictureSide) return;
  uint32_t* const origin = pixels + y * stride + x;
  // Palettes below 6 give opaque black, which also keeps the palette offset below from going
  // negative.
  if (entry < 0x6000) {
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) origin[r * stride + c] = 0xFF000000u;
    return;
  }
  // Entry 0x7405 means tile 5 at byte 160, colours from 16 onwards and a horizontal flip.
  const uint8_t* const tile = OverlayTileGraphics() + 32 * (entry & 0x3FF);
  const uint16_t* const palette = OverlayMapColours() + 16 * ((entry >> 12) - 6);
  const bool flipX = (entry & 0x400) != 0;
  const bool flipY = (entry & 0x800) != 0;
  for (int r = 0; r < 8; ++r) {
    const int sourceRow = flipY ? 7 - r : r;
    for (int c = 0; c < 8; ++c) {
      const int sourceColumn = flipX ? 7 - c : c;
      const uint8_t byte = tile[4 * sourceRow + sourceColumn / 2];
      // The low nibble holds the left pixel of each pair.
      const int index = (sourceColumn & 1) ? byte >> 4 : byte & 15;
      origin[r * stride + c] = OverlayColour(palette[index]);
    }
  }
}

void TransliterateGameText(char* buffer, int length, int textId) {
  if (length <= 0) return;
  buffer[0] = '\0';
  if (textId <= 0) return;
  const int key = LocalizeTextId(textId);
  // Keys 256 apart share an entry and replace each other; the unsigned cast keeps negative keys in
  // range.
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
  // The decoder receives the original id; the localized one serves only as cache key.
  gDecoder(textId, gTextScratch);
  int written = 0;
  for (const char* p = gTextScratch; *p != '\0' && written < length - 1; ++p) {
    const auto code = static_cast<uint8_t>(*p);
    if (code >= 0x20 && code <= 0x7E) {
      buffer[written++] = static_cast<char>(code);
    } else if (code >= 0xC0) {
      buffer[written++] = kAccentedLetters[code - 0xC0];
    } else if (code < 0x20) {
      // A run of control codes becomes one space, and none at the start; codes 0x7F to 0xBF are
      // dropped.
      if (written > 0 && buffer[written - 1] != ' ') buffer[written++] = ' ';
    }
  }
  while (written > 0 && buffer[written - 1] == ' ') --written;
  buffer[written] = '\0';
  entry.key = key;
  // At most 31 characters are copied over the zeros, so the stored text stays terminated.
  std::memset(entry.text, 0, sizeof entry.text);
  std::memcpy(entry.text, buffer,
              static_cast<size_t>(written < kTextCacheWidth ? written : kTextCacheWidth - 1));
}

void SetOverlayTextDecoder(OverlayTextDecoder decoder) {
  gDecoder = decoder ? decoder : GetMessageTextInto;
  ClearOverlayTextCache();
}

void ClearOverlayTextCache() { std::memset(gTextCache, 0, sizeof gTextCache); }
