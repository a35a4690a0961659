#include "tests/harness/road_unit_icons.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

#include "rules/items.h"
#include "rules/unit_table.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/rules_rom.h"
#include "tests/harness/status_screens_rom.h"

namespace road_unit_icons {
namespace {

constexpr int kFirstNewPartner = 6;              // characters 6 to 8: none of the road's chapters loads them
constexpr int kNewPartnerNameTexts = 0xB40;      // + the partner's place among the new ones
constexpr uint32_t kRescueStateAbility = 0x400;  // the first of the three rescue states
constexpr int kOwnAffinity = 1;
// The seven partners: the road's characters 2 to 5, then the new ones.
constexpr int kPartners[kSupportSlots] = {2, 3, 4, road_preparations_rom::kRecruit, 6, 7, 8};
static_assert(road_preparations_rom::kRecruit + 1 == kFirstNewPartner);
static_assert(std::size(kNewPartnerNames) == kSupportSlots - (kFirstNewPartner - 2));
// Support points: five partners at the first level, a total of five, the
// most a unit gathers by play (a total above four grows no more), so every
// name and letter takes the full total's colour; the second and sixth just
// short of it, so the page skips their slots.
constexpr uint8_t kSupportPoints[kSupportSlots] = {81, 80, 81, 81, 81, 0, 81};
// Weapon experience of the four kinds: ranks S, A, B and C, the first in
// the top rank's colour, the others with part-filled gauges.
constexpr uint8_t kWeaponExp[4] = {251, 190, 140, 80};

uint32_t SheetField(int character, size_t offset) {
  return rules_rom::kCharacterSheets +
         static_cast<uint32_t>(sizeof(CharacterSheet) * (character - 1) + offset);
}

}  // namespace

void PutEveryIconPlace(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  for (int n = 0; n < static_cast<int>(std::size(kNewPartnerNames)); ++n) {
    const int id = kNewPartnerNameTexts + n;
    ASSERT_FALSE(rom.HasText(id)) << "text " << id << " is the road's already";
    rom.SetText(id, kNewPartnerNames[n]);
    CharacterSheet sheet{};
    sheet.nameTextId = static_cast<uint16_t>(id);
    sheet.number = static_cast<uint8_t>(kFirstNewPartner + n);
    sheet.defaultClass = 1;
    rom.PutCharacter(kFirstNewPartner + n, sheet);
  }
  // Each partner an affinity of its own, 1 to 7, so that every row's icon
  // differs from the others.
  for (int slot = 0; slot < kSupportSlots; ++slot)
    builder.Put8(SheetField(kPartners[slot], offsetof(CharacterSheet, affinity)),
                 static_cast<uint8_t>(slot + 1));
  builder.Put8(SheetField(kCharacter, offsetof(CharacterSheet, affinity)), kOwnAffinity);
  const std::vector<uint8_t> image = builder.Bytes();
  uint32_t abilities = 0;
  const size_t at = SheetField(kCharacter, offsetof(CharacterSheet, abilities)) - kRomBase;
  for (int byte = 0; byte < 4; ++byte) abilities |= static_cast<uint32_t>(image[at + byte]) << 8 * byte;
  builder.Put32(SheetField(kCharacter, offsetof(CharacterSheet, abilities)), abilities | kRescueStateAbility);
  CharacterSupports supports{};
  for (int slot = 0; slot < kSupportSlots; ++slot) {
    supports.partners[slot] = static_cast<uint8_t>(kPartners[slot]);
    supports.growth[slot] = 1;
  }
  supports.partnerCount = kSupportSlots;
  builder.Put32(SheetField(kCharacter, offsetof(CharacterSheet, supportList)), rom.AddSupportList(supports));
  status_screens_rom::PutSymbolIcons(builder);
}

void FillEveryIconPlace(MapUnit& unit) {
  const int items[kUnitItemSlots] = {road_battle::kSword, road_battle::kLance, road_battle::kAxe,
                                     road_battle::kHealStaff, road_battle::kVulnerary};
  for (int slot = 0; slot < kUnitItemSlots; ++slot)
    unit.items[slot] = static_cast<uint16_t>(items[slot] | (ItemMaxUses(items[slot]) & 0xFF) << 8);
  for (int kind = 0; kind < static_cast<int>(std::size(kWeaponExp)); ++kind)
    unit.weaponExp[kind] = kWeaponExp[kind];
  for (int slot = 0; slot < kSupportSlots; ++slot) unit.supports[slot] = kSupportPoints[slot];
}

}  // namespace road_unit_icons
