#include "tests/harness/road_help_rom.h"

#include <utility>
#include <vector>

#include "tests/harness/encoders.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/rules_rom.h"

namespace road_help {

namespace {

constexpr uint32_t kHelpGraphicsTable = 0x08A90AE4;  // five rows of one block per language
constexpr int kHelpGraphicsRows = 5;
constexpr int kHelpLanguages = 5;
constexpr int kBlockTiles = 5;  // tile row k, columns 27 to 31
constexpr int kTileBytes = 32;

// The pieces' places in the blocks: block k is tile row k from column 27.
// Row 0: the top edge (32 x 8), then the upper half of the right edge;
// row 1: the bottom edge, then the right edge's lower half; row 2: the four
// corners, then the left edge's upper half; row 3: the label's upper half,
// then the left edge's lower half; row 4: the label's lower half. The label
// keeps sprite palette 0, whatever a screen holds there: it is left clear.
enum class Piece { kClear, kTop, kBottom, kLeft, kRight, kTopLeft, kTopRight, kBottomLeft, kBottomRight };
constexpr Piece kBlockPieces[kHelpGraphicsRows][kBlockTiles] = {
    {Piece::kTop, Piece::kTop, Piece::kTop, Piece::kTop, Piece::kRight},
    {Piece::kBottom, Piece::kBottom, Piece::kBottom, Piece::kBottom, Piece::kRight},
    {Piece::kTopLeft, Piece::kTopRight, Piece::kBottomLeft, Piece::kBottomRight, Piece::kLeft},
    {Piece::kClear, Piece::kClear, Piece::kClear, Piece::kClear, Piece::kLeft},
    {Piece::kClear, Piece::kClear, Piece::kClear, Piece::kClear, Piece::kClear},
};

// A rim 8 pixels deep on the box's outer side: two clear pixels, two of the
// rim's colour, four of the body's, so the frame runs into the body.
uint8_t RimPixel(int depth) {
  if (depth < 2) return 0;
  return depth < 4 ? kRimColor : kReadableFillColor;
}

// The pixel (x, y) of a piece: its depth from each outer side it has.
uint8_t PiecePixel(Piece piece, int x, int y) {
  const int fromLeft = x, fromRight = 7 - x, fromTop = y, fromBottom = 7 - y;
  switch (piece) {
    case Piece::kClear: return 0;
    case Piece::kTop: return RimPixel(fromTop);
    case Piece::kBottom: return RimPixel(fromBottom);
    case Piece::kLeft: return RimPixel(fromLeft);
    case Piece::kRight: return RimPixel(fromRight);
    case Piece::kTopLeft: return RimPixel(std::min(fromTop, fromLeft));
    case Piece::kTopRight: return RimPixel(std::min(fromTop, fromRight));
    case Piece::kBottomLeft: return RimPixel(std::min(fromBottom, fromLeft));
    case Piece::kBottomRight: return RimPixel(std::min(fromBottom, fromRight));
  }
  return 0;
}

std::vector<uint8_t> Block(int row) {
  std::vector<uint8_t> tiles(kBlockTiles * kTileBytes, 0);
  for (int t = 0; t < kBlockTiles; ++t) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; x += 2) {
        const Piece piece = kBlockPieces[row][t];
        tiles[static_cast<size_t>(t * kTileBytes + y * 4 + x / 2)] =
            static_cast<uint8_t>(PiecePixel(piece, x, y) | PiecePixel(piece, x + 1, y) << 4);
      }
    }
  }
  return tiles;
}

// The help texts, one line each, short enough for the box's widest 192
// pixels.
const std::pair<int, const char*> kHelpTexts[] = {
    // The map menu.
    {0x6C1, "See your units"},
    {0x6C2, "See the chapter's state"},
    {0x6C3, "Change the options"},
    {0x6C4, "Leave the chapter"},
    {0x6C5, "See the records"},
    {0x6C6, "Save and stop for now"},
    {0x6C7, "Read the guide"},
    {0x6C8, "End your turn"},
    // A unit's commands and the item sub-menu.
    {0x6A1, "End this unit's move"},
    {0x6A2, "Attack a foe in range"},
    {0x6A3, "Use a staff"},
    {0x6A4, "Dance for an ally"},
    {0x6A5, "Play for an ally"},
    {0x6A6, "Steal an item"},
    {0x6A7, "Carry an ally"},
    {0x6A8, "Set down the one carried"},
    {0x6A9, "Hand over the one carried"},
    {0x6AA, "Take over the one carried"},
    {0x6AB, "Talk to a unit"},
    {0x6AC, "Speak with a friend"},
    {0x6AD, "Visit the village"},
    {0x6AE, "Take the castle"},
    {0x6AF, "Open the door"},
    {0x6B0, "Open the chest"},
    {0x6B1, "Buy or sell weapons"},
    {0x6B2, "Buy or sell items"},
    {0x6B3, "A hidden shop"},
    {0x6B4, "Fight in the arena"},
    {0x6B5, "Use or look at items"},
    {0x6B6, "Swap items with an ally"},
    {0x6B7, "Send items to the convoy"},
    {0x6B8, "Ride the ballista"},
    {0x6B9, "Leave the ballista"},
    {0x6BC, "Hold this weapon first"},
    {0x6BD, "Use this item"},
    {0x6BE, "Throw this item away"},
    {0x6BF, "Call up a phantom"},
    {0x6C0, "Pick the lock"},
    // The status pages' fields.
    {0x6A0, "One of your soldiers"},
    {1316, "The unit's level"},
    {1317, "Experience: 100 for a level"},
    {1318, "Hit points: at 0 it falls"},
    {1320, "Strength: weapon damage"},
    {1321, "Magic: tome damage"},
    {1322, "Skill: hits and criticals"},
    {1323, "Speed: strikes twice if fast"},
    {1324, "Luck: a little of all"},
    {1325, "Defence against weapons"},
    {1326, "Resistance against magic"},
    {1327, "Movement on the map"},
    {1328, "Build: bears heavy arms"},
    {1329, "Aid: who it can carry"},
    {1330, "The unit it carries"},
    {1331, "Affinity with its friends"},
    {1332, "No ailment"},
    {0x534, "No ailment"},
    {0x535, "Poisoned"},
    {0x536, "Asleep"},
    {0x537, "Silenced"},
    {0x538, "Berserk"},
    {0x539, "Protected"},
    {0x53A, "Stone"},
    {0x53B, "Frozen"},
    {0x53C, "Petrified"},
    {0x53D, "Sick"},
    {1342, "Attack: damage it deals"},
    {1343, "Hit: chance to hit"},
    {1344, "Range of the weapon held"},
    {1345, "Critical chance"},
    {1346, "Avoid: chance to dodge"},
    {1355, "Friends and their levels"},
    {1356, "Friends it has"},
    // The weapon ranks', in the ranks page's order: a unit that uses magic
    // shows anima's, light's, dark's and the staves' (kinds 5, 6, 7 and 4).
    {0x543, "Rank with swords"},
    {0x544, "Rank with lances"},
    {0x545, "Rank with axes"},
    {0x546, "Rank with bows"},
    {0x547, "Rank with anima"},
    {0x548, "Rank with light"},
    {0x549, "Rank with dark"},
    {0x54A, "Rank with staves"},
    // The forecast's help on each unit's weapon: plain, then with the
    // triangle's advantage and disadvantage, and each when effective.
    {1357, "The weapon it fights with"},
    {1358, "Effective against this foe"},
    {1359, "Strong in the triangle"},
    {1360, "Effective and strong"},
    {1361, "Weak in the triangle"},
    {1767, "The unit's name"},
    {1768, "The unit's class"},
    {1769, "Highest hit points"},
    {1770, "Strength or magic"},
    {1771, "The weapon it holds"},
    {1772, "Its condition"},
    {1780, "Whether it is shown"},
    // The band under the heal staff's target choice.
    {2134, "Heal which ally?"},
    // The file menu's warning before a choice that ends the kept chapter.
    {2148,
     "Yes ends the kept\x01"
     "chapter for good"},
    // The chapter status's fields.
    {1743, "The turn now"},
    {1744, "Your gold"},
    {1745, "Your army's leader"},
    {1746, "The leader's level and HP"},
    {1747, "The chapter's goal"},
    {1748, "Units and foes left"},
    {1749, "The time played"},
    // The weapon layout's headings: the weight's, and the rank letters the
    // rank requirement shows by.
    {1252, "Wt"},
    // The weapon kinds' names, which head the layout's first line before
    // the rank letter 32 pixels on: short, as the layout's other words, to
    // stand a space apart from it.
    {1255, "Swd"},
    {1256, "Lnc"},
    {1257, "Axe"},
    {1258, "Bow"},
    {1259, "Stf"},
    {1260, "Anm"},
    {1261, "Lgt"},
    {1262, "Drk"},
    {1294, "-"},
    {1295, "E"},
    {1296, "D"},
    {1297, "C"},
    {1298, "B"},
    {1299, "A"},
    {1300, "S"},
    {1301, "*"},
};

}  // namespace

void PutHelpBox(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  for (int row = 0; row < kHelpGraphicsRows; ++row) {
    const uint32_t block = builder.Add(EncodeLz77(Block(row)));
    for (int language = 0; language < kHelpLanguages; ++language)
      builder.Put32(kHelpGraphicsTable + 4u * static_cast<uint32_t>(row * kHelpLanguages + language), block);
  }
  for (const auto& [id, text] : kHelpTexts) rom.SetText(id, text);
}

}  // namespace road_help
