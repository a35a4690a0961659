// Chapters drawn as text for the map-play tests. A test writes the map as
// rows of characters: a legend turns each character into a terrain or into
// a unit (which stands on plain ground), and the units are described beside
// the map by their letter, id, class, level and items. The chapter is built
// through the map fixture in the ROM's own form, the units through the unit
// table, and the grids print back in the same row form for failure messages.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "rules/map_grids.h"
#include "rules/unit_table.h"
#include "tests/harness/map/map_fixture.h"

// Terrain ids the legend uses.
namespace ascii_terrain {
constexpr int kPlain = 1;
constexpr int kForest = 12;
constexpr int kMountain = 15;
constexpr int kWater = 21;
constexpr int kDoor = 30;
constexpr int kWall = 27;
constexpr int kSnag = 51;
}  // namespace ascii_terrain

// A unit drawn on the map by its letter.
struct AsciiUnit {
  char letter;
  int id;
  int klass = 1;  // the foot class
  int level = 1;
  std::vector<uint16_t> items = {};
};

class AsciiChapterTest : public MapTest {
 protected:
  static constexpr int kFootClass = 1;  // moves 5; plain 1, forest 2, mountain 3
  static constexpr int kFirstChapter = 1;
  static constexpr int kChapterRoom = 60;

  // Legend: '.' plain, 'f' forest, 'm' mountain, '~' water, 'd' door,
  // '#' wall, 's' snag; a letter of `units` stands on plain ground.
  static int TerrainOf(char c) {
    switch (c) {
      case 'f': return ascii_terrain::kForest;
      case 'm': return ascii_terrain::kMountain;
      case '~': return ascii_terrain::kWater;
      case 'd': return ascii_terrain::kDoor;
      case '#': return ascii_terrain::kWall;
      case 's': return ascii_terrain::kSnag;
      default: return ascii_terrain::kPlain;
    }
  }

  // The foot soldiers' costs: walls, water, doors and terrain 0 (the
  // margins) are impassable.
  static std::array<int8_t, rules_rom::kTerrainCount> FootCosts() {
    std::array<int8_t, rules_rom::kTerrainCount> costs;
    costs.fill(-1);
    costs[ascii_terrain::kPlain] = 1;
    costs[ascii_terrain::kForest] = 2;
    costs[ascii_terrain::kMountain] = 3;
    return costs;
  }

  // Class `number` walking with `costs` in every weather.
  void PutWalkingClass(int number, int move, const std::array<int8_t, rules_rom::kTerrainCount>& costs) {
    ClassSheet sheet = Class(number);
    sheet.movement = static_cast<int8_t>(move);
    rom_.AddClassMoveCosts(sheet, costs, costs, costs);
    rom_.PutClass(number, sheet);
  }

  // Builds the chapter and places the units; classes and items the units
  // name must already be in `rom_` (the foot class is put when absent).
  void BuildChapter(const std::vector<std::string>& rows, const std::vector<AsciiUnit>& units) {
    if (!footClassPut_) {
      PutWalkingClass(kFootClass, 5, FootCosts());
      rom_.PutCharacter(1, Character(1, kFootClass));
      footClassPut_ = true;
    }
    MapPlan plan;
    plan.height = static_cast<int>(rows.size());
    plan.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    for (const std::string& row : rows) {
      for (char c : row) plan.numbers.push_back(TerrainOf(c));
    }
    // Each build is a chapter of its own: the chapter records are cached
    // once read, as the game reads them.
    const int chapter = kFirstChapter + builds_++ % kChapterRoom;
    AddChapterMap(chapter, plan);
    LoadMap(chapter);
    WipeAllUnitRecords();
    for (int y = 0; y < plan.height; ++y) {
      for (int x = 0; x < plan.width; ++x) {
        for (const AsciiUnit& u : units) {
          if (u.letter != rows[y][x]) continue;
          MapUnit* unit = UnitBySlot(u.id);
          WipeUnitRecord(unit);
          unit->character = CharacterSheetOf(1);
          unit->unitClass = ClassSheetOf(u.klass);
          unit->level = static_cast<int8_t>(u.level);
          unit->maxHp = unit->hp = 20;
          unit->x = static_cast<uint8_t>(x);
          unit->y = static_cast<uint8_t>(y);
          for (size_t i = 0; i < u.items.size() && i < kUnitItemSlots; ++i) unit->items[i] = u.items[i];
        }
      }
    }
    RefreshUnitAndFogMaps();
  }

  // A grid as rows of cells: unreached (255) as " .", others as numbers.
  static std::string GridText(uint8_t** grid) {
    std::string text = "\n";
    for (int y = 0; y < gBattleMapGrids.height; ++y) {
      for (int x = 0; x < gBattleMapGrids.width; ++x) {
        const int v = grid[y][x];
        text += v == 0xFF ? "  ." : (v < 10 ? "  " : v < 100 ? " " : "") + std::to_string(v);
      }
      text += '\n';
    }
    return text;
  }

  // The grid's rows in the same form as a test writes them: `legend` maps a
  // value to its character, anything else prints as '?'.
  static std::vector<std::string> GridRows(uint8_t** grid, const std::string& digits = "0123456789") {
    std::vector<std::string> rows;
    for (int y = 0; y < gBattleMapGrids.height; ++y) {
      std::string row;
      for (int x = 0; x < gBattleMapGrids.width; ++x) {
        const int v = grid[y][x];
        row += v == 0xFF ? '.' : v < static_cast<int>(digits.size()) ? digits[v] : '?';
      }
      rows.push_back(row);
    }
    return rows;
  }

 private:
  bool footClassPut_ = false;
  int builds_ = 0;
};
