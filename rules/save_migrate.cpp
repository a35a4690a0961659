#include "rules/save_migrate.h"

#include <cstdint>

#include "rules/save_memory.h"

namespace {

constexpr uint32_t kEarlierSaveVersion = 0x40603;

// NOT BUILT YET: rewriting the earlier layout; such save memory fails the
// header check and is formatted at start-up.
void MigrateFromEarlierLayout() {}

}  // namespace

void SaveMigrate() {
  SaveHeader header;
  if (!ReadSaveRam(SaveRamAddress(kSaveHeaderOffset), &header, sizeof header)) return;
  if (header.version == kEarlierSaveVersion) MigrateFromEarlierLayout();
}
