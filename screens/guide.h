// The guide screen.
#pragma once

#include <cstdint>

// The guide's fixed table: 12-byte entries, a first byte of 12 ends it; bytes
// 6-7 of an entry hold the event flag that unlocks it.
constexpr int kGuideEntryBytes = 12;
constexpr uint8_t kGuideTableEnd = 12;
constexpr int kGuideEntryFlagOffset = 6;

const uint8_t* GuideEntryTable();
void UnlockAllGuideEntries();
bool AreAllGuideEntriesRead();  // every unlocked entry read
void StartGuideScreen();        // in tree 3

struct Proc;
// The world-map variant, a blocking child of the parent.
void StartGuideScreenFromWorldMap(Proc* parent);
