// The world map's packed save form: what a save keeps, what a load leaves
// alone, the blank form of a new game, and damaged route lists.
#include "rules/save/world_map_save.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "flow/world_map.h"
#include "rules/save/game_slots.h"
#include "tests/harness/save/save_game_fixture.h"

namespace {

class WorldMapSaveTest : public SaveGameTest {
 protected:
  static constexpr uint32_t kBlockOffset = 0x7000;  // a free stretch of save memory
  static uint32_t Block() { return SaveRamAddress(kBlockOffset); }

  static std::vector<uint8_t> Packed() { return {SaveImage(kBlockOffset), SaveImage(kBlockOffset) + 34}; }

  // The count is cut to the list's 32 places because damaged states can hold counts up to 255, and
  // copying that many would read past the array.
  static std::vector<int> OpenRoutes(const WorldMapState& state) {
    return {state.openRoutes, state.openRoutes + std::min<int>(state.openRouteCount, 32)};
  }
};

// Fills the whole state, fields outside the save included, so a comparison can tell a kept value
// from one that was overwritten or zeroed.
WorldMapState RandomBytes(std::mt19937& random) {
  WorldMapState state;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&state);
  for (size_t i = 0; i < sizeof state; ++i) bytes[i] = static_cast<uint8_t>(random());
  return state;
}

// A state within what the packed form can hold: distinct route ids below 32
// in any order, unit ids below 256, nodes below 64.
WorldMapState RandomStateWithinLimits(std::mt19937& random) {
  WorldMapState state = RandomBytes(random);
  std::vector<int> routes(32);
  for (int r = 0; r < 32; ++r) routes[r] = r;
  std::shuffle(routes.begin(), routes.end(), random);
  // The modulo 33 gives 0 to 32 routes, so both an empty and a full list can come up. The packed
  // form holds one bit per route, so the shuffled order is lost on saving.
  state.openRouteCount = static_cast<uint8_t>(random() % 33);
  for (int i = 0; i < state.openRouteCount; ++i) state.openRoutes[i] = static_cast<uint8_t>(routes[i]);
  for (WorldMapUnitSlot& slot : state.units) {
    // A packed unit has six bits for the node and eight for the id. Larger values would come back
    // cut, and the equality checks on them would fail.
    slot.node = static_cast<uint8_t>(random() % 64);
    slot.id = static_cast<int16_t>(random() % 256);
  }
  return state;
}

TEST_F(WorldMapSaveTest, PackedThenUnpackedRestoresTheNamedBitsAndKeepsTheRest) {
  std::mt19937 random(2026);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    const WorldMapState saved = RandomStateWithinLimits(random);
    // A second random state stands for the one being loaded into, so bits missing from the save
    // must show up as its bits and not as zeros.
    const WorldMapState before = RandomBytes(random);
    WorldMapState loaded = before;
    WriteWorldMapSaveBlock(Block(), &saved);
    UnpackWorldMapState(Block(), &loaded);

    for (int node = 0; node < kWorldMapNodeCount; ++node) {
      EXPECT_EQ(loaded.nodeStates[node], (before.nodeStates[node] & 0xFC) | (saved.nodeStates[node] & 3))
          << "node " << node;
    }
    std::vector<int> routes = OpenRoutes(saved);
    // Routes come back in ascending order whatever order they were saved in, so the saved list is
    // sorted before the comparison.
    std::sort(routes.begin(), routes.end());
    EXPECT_EQ(OpenRoutes(loaded), routes);
    for (int i = loaded.openRouteCount; i < 32; ++i) EXPECT_EQ(loaded.openRoutes[i], before.openRoutes[i]);
    for (int slot = 0; slot < kWorldMapUnitSlotCount; ++slot) {
      SCOPED_TRACE(testing::Message() << "unit slot " << slot);
      EXPECT_EQ(loaded.units[slot].flags, (before.units[slot].flags & 0xFC) | (saved.units[slot].flags & 3));
      EXPECT_EQ(loaded.units[slot].node, saved.units[slot].node);
      EXPECT_EQ(loaded.units[slot].id, saved.units[slot].id);
    }
    // 0x36 covers bits 1, 2, 4 and 5, the flags that are saved. Its complement 0xC9 covers the
    // ones the loading state keeps.
    EXPECT_EQ(loaded.flags, (before.flags & 0xC9) | (saved.flags & 0x36));
    // The camera is saved as its low byte and comes back without a sign, so -2 loads as 254 and
    // 0x1C3 as 0xC3.
    EXPECT_EQ(loaded.cameraX, static_cast<uint8_t>(saved.cameraX));
    EXPECT_EQ(loaded.cameraY, static_cast<uint8_t>(saved.cameraY));
    EXPECT_EQ(0, std::memcmp(loaded.monsterVariants, saved.monsterVariants, 3));
    EXPECT_EQ(loaded.activeVariantSlot, saved.activeVariantSlot);

    // Everything else is the loading state's own.
    EXPECT_EQ(loaded.cursorShown, before.cursorShown);
    EXPECT_EQ(loaded.cursorX, before.cursorX);
    EXPECT_EQ(loaded.cursorY, before.cursorY);
    EXPECT_EQ(loaded.targetNode, before.targetNode);
    EXPECT_EQ(loaded.nodeMenuChoice, before.nodeMenuChoice);
    EXPECT_EQ(0, std::memcmp(&loaded.savedRandom, &before.savedRandom, sizeof before.savedRandom));
    EXPECT_EQ(0, std::memcmp(&loaded.monsterRandom, &before.monsterRandom, sizeof before.monsterRandom));
    EXPECT_EQ(0, std::memcmp(loaded.unknown84, before.unknown84, sizeof before.unknown84));
  }
}

// Each field at its byte and bit, so that saves written elsewhere read back.
TEST_F(WorldMapSaveTest, PackedBytesSitAtTheirPlaces) {
  // The rest of the state is zero and the whole block is compared, so a stray bit shows. Oversized
  // values, such as 0xFF for a node and 0x1AB for a unit id, check that packing masks a field
  // before it spills into its neighbour.
  WorldMapState state{};
  state.nodeStates[0] = 0xFF;   // bits 0-1 of byte 0
  state.nodeStates[5] = 0x02;   // byte 1, bit 3
  state.nodeStates[28] = 0x01;  // byte 7, bit 0
  state.openRoutes[0] = 31;
  state.openRoutes[1] = 0;
  state.openRoutes[2] = 9;
  state.openRouteCount = 3;
  state.units[0] = {0x01, 5, 0x1AB};
  state.units[6] = {0xFE, 0x3F, 0x12};
  state.cameraX = -2;
  state.cameraY = 0x1C3;
  state.flags = 0xFF;
  state.monsterVariants[0] = 0x11;
  state.monsterVariants[1] = 0x22;
  state.monsterVariants[2] = 0x33;
  state.activeVariantSlot = 0x44;
  state.unknown77 = 0x55;
  WriteWorldMapSaveBlock(Block(), &state);

  std::vector<uint8_t> expected(34, 0);
  expected[0] = 0x03;
  expected[1] = 0x08;
  expected[7] = 0x01;
  expected[8] = 0x01;
  expected[9] = 0x02;
  expected[11] = 0x80;
  // The node sits in bits 1 to 6, between the two flag bits: 5 << 1 | 1 = 0x0B. In byte 24, 63 <<
  // 1 is 0x7E and flags bit 1 moves up to bit 7, which gives 0xFE.
  expected[12] = 0x0B;  // flags bit 0, node 5
  expected[13] = 0xAB;
  expected[24] = 0xFE;  // node 63, flags bit 1
  expected[25] = 0x12;
  expected[26] = 0xFE;
  expected[27] = 0xC3;
  // The four saved flags, bits 1, 2, 4 and 5, are drawn together into the low four bits, so 0xFF
  // packs to 0x0F.
  expected[28] = 0x0F;
  expected[29] = 0x11;
  expected[30] = 0x22;
  expected[31] = 0x33;
  expected[32] = 0x44;
  EXPECT_EQ(Packed(), expected);
}

TEST_F(WorldMapSaveTest, BlankBlockIsAFreshWorldMap) {
  std::memset(SaveImage(kBlockOffset), 0xA5, 40);
  WriteBlankWorldMapSaveBlock(Block());
  std::vector<uint8_t> expected(34, 0);
  expected[28] = 0x0E;
  EXPECT_EQ(Packed(), expected);
  EXPECT_EQ(*SaveImage(kBlockOffset + 34), 0xA5);

  WorldMapState state{};
  state.flags = 0xFF;
  state.openRouteCount = 4;
  UnpackWorldMapState(Block(), &state);
  // Of the four packed flags the blank 0x0E lacks bit 0, which unpacks to flag bit 1. That flag is
  // cleared, the bits of 0x34 are set and those of 0xC9 stay.
  EXPECT_EQ(state.flags, 0xC9 | 0x34);
  EXPECT_EQ(state.openRouteCount, 0);
}

// Route ids of 32 or more and counts above the list's 32 places come only
// from damaged state: the ids are left out, the count reads as 32.
TEST_F(WorldMapSaveTest, RoutesThatCannotBeStoredAreSkipped) {
  struct Case {
    const char* name;
    std::vector<uint8_t> list;
    int count;
    uint32_t set;
  };
  std::vector<uint8_t> full(32);
  for (int i = 0; i < 32; ++i) full[i] = static_cast<uint8_t>(31 - i);
  // The last column is the route word the writer must produce. In the second case 40 and 255 drop
  // out, which leaves bits 1 and 3.
  const Case cases[] = {
      {"route 32", {32, 4}, 2, 1u << 4},
      {"route 40 among others", {3, 40, 1, 255}, 4, 1u << 1 | 1u << 3},
      {"count 200 reads as 32", full, 200, 0xFFFFFFFF},
      {"count 33 reads as 32", full, 33, 0xFFFFFFFF},
      {"duplicates once", {7, 7, 7}, 3, 1u << 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorldMapState state{};
    // 0xEE is route 238, which is skipped anyway, so places after the list cannot add a bit. A
    // zero there would be route 0 if it were read.
    std::memset(state.openRoutes, 0xEE, sizeof state.openRoutes);
    std::copy(c.list.begin(), c.list.end(), state.openRoutes);
    state.openRouteCount = static_cast<uint8_t>(c.count);
    WriteWorldMapSaveBlock(Block(), &state);
    uint32_t set;
    std::memcpy(&set, SaveImage(kBlockOffset + 8), 4);
    EXPECT_EQ(set, c.set);

    WorldMapState loaded{};
    UnpackWorldMapState(Block(), &loaded);
    std::vector<int> expected;
    for (int r = 0; r < 32; ++r)
      if (c.set >> r & 1) expected.push_back(r);
    EXPECT_EQ(OpenRoutes(loaded), expected);
  }
}

TEST_F(WorldMapSaveTest, UnpackWithoutSaveMemoryLeavesTheState) {
  SaveRamFaults faults;
  faults.absent = true;
  FaultySaveRam::Install(faults);
  WorldMapState state{};
  state.flags = 0x5A;
  state.openRouteCount = 2;
  // 300 does not fit the one-byte camera field, so a load that wrote the camera could not leave
  // this value.
  state.cameraX = 300;
  UnpackWorldMapState(Block(), &state);
  EXPECT_EQ(state.flags, 0x5A);
  EXPECT_EQ(state.openRouteCount, 2);
  EXPECT_EQ(state.cameraX, 300);
}

// The game slot keeps the packed form at its place; a new game starts blank.
TEST_F(WorldMapSaveTest, GameSlotsCarryThePackedForm) {
  const uint32_t at = GetSaveBlockAddress(1) + kSlotWorldMapOffset;
  InitNewGameSave(1, false, 0, 0);
  std::vector<uint8_t> blank(34, 0);
  blank[28] = 0x0E;
  EXPECT_EQ(std::vector<uint8_t>(ConsoleAddress<uint8_t>(at), ConsoleAddress<uint8_t>(at) + 34), blank);

  WorldMapState& state = GetWorldMapState();
  state = WorldMapState{};
  state.nodeStates[3] = 3;
  state.openRoutes[0] = 12;
  state.openRoutes[1] = 2;
  state.openRouteCount = 2;
  state.units[1] = {0x2, 7, 140};
  state.cameraY = 77;
  state.flags = 0x12;
  SaveGame(1);
  // Wiped between saving and loading, so the values checked below have to come from the slot. The
  // reference still names the object that LoadGame fills.
  state = WorldMapState{};
  LoadGame(1);
  EXPECT_EQ(state.nodeStates[3], 3);
  EXPECT_EQ(OpenRoutes(state), (std::vector<int>{2, 12}));
  EXPECT_EQ(state.units[1].flags, 0x2);
  EXPECT_EQ(state.units[1].node, 7);
  EXPECT_EQ(state.units[1].id, 140);
  EXPECT_EQ(state.cameraY, 77);
  EXPECT_EQ(state.flags, 0x12);
}

// Unlike the packed block, these calls carry just the three monsterVariants bytes: the fourth byte
// of area stays 9, and activeVariantSlot stays 4 although back[3] is 5.
TEST_F(WorldMapSaveTest, UnitBytesAreThreeBytesFromPlus0x72) {
  WorldMapState& state = GetWorldMapState();
  state.monsterVariants[0] = 1;
  state.monsterVariants[1] = 2;
  state.monsterVariants[2] = 3;
  state.activeVariantSlot = 4;
  uint8_t area[4] = {9, 9, 9, 9};
  SaveWorldMapUnitBytes(area);
  EXPECT_EQ(std::vector<uint8_t>(area, area + 4), (std::vector<uint8_t>{1, 2, 3, 9}));

  const uint8_t back[4] = {7, 8, 6, 5};
  LoadWorldMapUnitBytes(back);
  EXPECT_EQ(state.monsterVariants[0], 7);
  EXPECT_EQ(state.monsterVariants[1], 8);
  EXPECT_EQ(state.monsterVariants[2], 6);
  EXPECT_EQ(state.activeVariantSlot, 4);
}

}  // namespace
