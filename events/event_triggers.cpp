#include "events/event_triggers.h"

#include "engine/core/play_state.h"
#include "port/core/memory_map.h"
#include "rules/chapter_data.h"
#include "rules/game_slots.h"
#include "rules/rom_address.h"
#include "rules/unit_create.h"

// NOT BUILT YET: armed events and the run list.
void ArmScriptedEvent(const uint8_t*, int) {}
int GetRunListFlag(const uint8_t*) { return 0; }

// NOT BUILT YET: talk, location and support events; none runs.
void RunCharacterEvent(int, int) {}
void RunTileEvent(int, int) {}
void StartSupportConversation(int, int, int) {}

// NOT BUILT YET: the route and skirmish groups; the normal or hard-mode
// group of the chapter's event data, none when a list of 64 definitions
// there would leave the ROM.
const UnitDefinition* ChapterUnitGroup() {
  const auto* data = static_cast<const uint8_t*>(GetChapterEventData(gPlayState.chapter));
  if (!data) return nullptr;
  const uint8_t* field = data + (IsHardMode() ? 44 : 40);
  const uint32_t address = field[0] | field[1] << 8 | field[2] << 16 | static_cast<uint32_t>(field[3]) << 24;
  if (address < kRomBase || address > kRomBase + kRomRegionSize - 64 * sizeof(UnitDefinition)) return nullptr;
  return WidenRomAddress<UnitDefinition>(address);
}
// NOT BUILT YET: location events of chests and doors; none runs.
void RunTileEventIfChest(int, int) {}
void RunTileEventIfKind18(int, int) {}

namespace {

const uint8_t* ChapterEventDataField(int field) {
  const auto* data = static_cast<const uint8_t*>(GetChapterEventData(gPlayState.chapter));
  if (!data) return nullptr;
  const uint8_t* bytes = data + 4 * field;
  const uint32_t address = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  if (address < kRomBase || address >= kRomBase + kRomRegionSize) return nullptr;
  return WidenRomAddress(address);
}

}  // namespace

// NOT BUILT YET: the trap lists of the chapter's event data.
const uint8_t* GetChapterTrapList() { return ChapterEventDataField(8); }
const uint8_t* GetChapterHardModeTrapList() { return IsHardMode() ? ChapterEventDataField(9) : nullptr; }

// NOT BUILT YET: after-action events; none is pending.
bool MiscEventPending() { return false; }
void RunMiscEvents() {}
