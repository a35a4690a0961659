// Units' figures beside their names in lists and panels: the example map
// sprite of the widest kind, a name cut to the room a screen gives it, and
// the check that no figure's box stands over a cell in which a layer shows
// ink.
#pragma once

#include <algorithm>
#include <map>
#include <string>

#include "rules/mapview/map_sprites.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_rom.h"

namespace list_figures {

// The example record of the 32 x 32 kind in map_sprite_rom's tables, whose
// pictures ink every pixel of their box.
constexpr int kWideSprite = 11;

// The example record of the 16 x 32 kind in map_sprite_rom's tables.
constexpr int kTallSprite = 91;

// Two classes as given, showing the figures of the larger kinds (`tall`
// the 16 x 32 example, `wide` the 32 x 32 one), and the example sprite
// table at `table`; installs the ROM and builds the game's table from it.
inline void InstallLargeFigureClasses(RulesRom& rom, ClassSheet tall, ClassSheet wide, uint32_t table) {
  tall.mapSprite = kTallSprite;
  wide.mapSprite = kWideSprite;
  rom.PutClass(tall.number, tall);
  rom.PutClass(wide.number, wide);
  map_sprite_rom::PutFullTable(rom.Builder(), table);
  rom.Install();
  BuildMapSpriteTable(ConsoleAddress<const uint8_t>(table));
}

// The longest start of `text` that fits `room` pixels of the readable font.
inline std::string TextWithin(std::string text, int room) {
  while (!text.empty() && ReadableTextWidth(text) > room) text.pop_back();
  return text;
}

// Each shown map figure (its tiles in the map sprites' block) whose box
// meets a cell in which background `bg` shows ink through the windows, a
// line each; empty when none does.
inline std::string FiguresOverInk(int bg) {
  PictureSources sources;
  ComposePictureSources(&sources);
  const TextLayer layer = ReadTextLayer(bg);
  // The cells that show ink, by map entry: their boxes on the picture.
  struct Cell {
    int x0 = kScreenWidth, y0 = kScreenHeight;
  };
  std::map<int32_t, Cell> cells;
  for (int p = 0; p < kPicturePixels; ++p) {
    const int32_t cell = sources.layerCell[bg][static_cast<size_t>(p)];
    if (cell < 0 || !(sources.allowed[static_cast<size_t>(p)] >> bg & 1)) continue;
    Cell& c = cells[cell];
    const int x = p % kScreenWidth, y = p / kScreenWidth;
    c.x0 = std::min(c.x0, x - (((x + layer.scrollX) % 8) + 8) % 8);
    c.y0 = std::min(c.y0, y - (((y + layer.scrollY) % 8) + 8) % 8);
  }
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  std::string found;
  for (int s = 0; s < kPictureSprites; ++s) {
    const PictureSprite& sprite = sources.sprites[s];
    const int tile = oam[4 * s + 2] & 0x3FF;
    if (!sprite.drawn || tile < kMapSpriteVramTile || tile >= kMapSpriteVramTile + 256) continue;
    // A scaled figure's picture fills only part of its box.
    const PictureSprite shown = ShownSpriteBox(s, sprite);
    const int x0 = shown.x, y0 = shown.y, x1 = shown.x + shown.width, y1 = shown.y + shown.height;
    for (const auto& [entry, cell] : cells) {
      if (x0 < cell.x0 + 8 && cell.x0 < x1 && y0 < cell.y0 + 8 && cell.y0 < y1)
        found += "figure at (" + std::to_string(x0) + "," + std::to_string(y0) + ") " +
                 std::to_string(x1 - x0) + "x" + std::to_string(y1 - y0) + " over the inked cell at (" +
                 std::to_string(cell.x0) + "," + std::to_string(cell.y0) + ")\n";
    }
  }
  return found;
}

// The shown map figures that leave the 16 x 16 cell they start in, judged
// by their drawn pixels or (`byBox`) by the part of its box each can show
// (ShownSpriteBox); see the two routines below.
inline std::string FiguresLeavingTheirCells(int firstX, int pitchX, int firstY, int* figures, bool byBox) {
  PictureSources sources;
  ComposePictureSources(&sources);
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  std::string found;
  *figures = 0;
  for (int s = 0; s < kPictureSprites; ++s) {
    const int tile = oam[4 * s + 2] & 0x3FF;
    if (!sources.sprites[s].drawn || tile < kMapSpriteVramTile || tile >= kMapSpriteVramTile + 256) continue;
    int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
    if (byBox) {
      const PictureSprite shown = ShownSpriteBox(s, sources.sprites[s]);
      if (shown.y >= kScreenHeight || shown.y + shown.height <= 0) continue;
      x0 = shown.x, y0 = shown.y, x1 = shown.x + shown.width - 1, y1 = shown.y + shown.height - 1;
    } else {
      for (int p = 0; p < kPicturePixels; ++p) {
        if (sources.sprite[static_cast<size_t>(p)] != s) continue;
        x0 = std::min(x0, p % kScreenWidth);
        y0 = std::min(y0, p / kScreenWidth);
        x1 = std::max(x1, p % kScreenWidth);
        y1 = std::max(y1, p / kScreenWidth);
      }
    }
    ++*figures;
    if (x1 < 0) {
      found += "sprite " + std::to_string(s) + " shows no pixel\n";
      continue;
    }
    const int cellX = x0 - (((x0 - firstX) % pitchX) + pitchX) % pitchX;
    const int cellY = y0 - (((y0 - firstY) % 16) + 16) % 16;
    if (x1 >= cellX + 16 || y1 >= cellY + 16)
      found += "the figure from (" + std::to_string(x0) + "," + std::to_string(y0) + ") to (" +
               std::to_string(x1) + "," + std::to_string(y1) + ") leaves its cell\n";
  }
  return found;
}

// Each shown map figure whose drawn pixels leave the 16 x 16 cell they
// start in, the list's cells standing `pitchX` pixels apart from x `firstX`
// and 16 pixels apart from y `firstY`, a line each; empty when none does.
// Counts the figures shown in `figures`.
inline std::string FiguresOutOfTheirCells(int firstX, int pitchX, int firstY, int* figures) {
  return FiguresLeavingTheirCells(firstX, pitchX, firstY, figures, false);
}

// The same judged by the part of its box each map figure on the picture can
// show, for fixtures whose figures' tiles hold no picture.
inline std::string FigureBoxesOutOfTheirCells(int firstX, int pitchX, int firstY, int* figures) {
  return FiguresLeavingTheirCells(firstX, pitchX, firstY, figures, true);
}

}  // namespace list_figures
