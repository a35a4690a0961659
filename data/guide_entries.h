// The guide's entries and the names of its topics.
#pragma once

#include <cstdint>

// One guide entry: where it is listed, its texts and its two event flags.
struct GuideEntry {
  uint8_t group;     // 1..11; kGuideTableEnd ends the table
  uint8_t category;  // 0..8
  uint16_t titleId;
  uint16_t bodyId;
  uint16_t unlockFlag;
  uint16_t readFlag;
  uint16_t unused;
};
static_assert(sizeof(GuideEntry) == 12);

constexpr int kGuideEntryCount = 56;
constexpr uint8_t kGuideTableEnd = 12;
constexpr int kGuideGroupCount = 11;    // groups 1..11
constexpr int kGuideCategoryCount = 9;  // categories 0..8

// The entries in table order, then the end marker.
extern const GuideEntry kGuideEntries[kGuideEntryCount + 1];
// Message ids of the topic names; the group names start with an unused 0.
extern const uint16_t kGuideGroupNames[kGuideGroupCount + 1];
extern const uint16_t kGuideCategoryNames[kGuideCategoryCount];
constexpr uint16_t kGuideGroupHeaderId = 1462;  // shown before the group's name
