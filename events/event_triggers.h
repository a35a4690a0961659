// Chapter event triggers and the run list.
#pragma once

#include <cstdint>

struct UnitDefinition;

void ArmScriptedEvent(const uint8_t* script, int triggerPoint);
int GetRunListFlag(const uint8_t* script);  // 0 when the script is not in the run list

// Talk, location and support events.
void RunCharacterEvent(int character, int other);
void RunTileEvent(int x, int y);
void StartSupportConversation(int character, int other, int level);

// The chapter's player-unit list for the mode and route; null when none.
const UnitDefinition* ChapterUnitGroup();
// The location event of a tile, run only when the tile is a chest, or a door.
void RunTileEventIfChest(int x, int y);
void RunTileEventIfKind18(int x, int y);

// The chapter's trap records (fields 8 and 9 of its event data); the
// hard-mode list is null outside hard mode.
const uint8_t* GetChapterTrapList();
const uint8_t* GetChapterHardModeTrapList();
// The after-action events: whether one would run now, and running them.
bool MiscEventPending();
void RunMiscEvents();
