#include "rules/chapter_data.h"

// NOT BUILT YET: the chapter table; no chapter is available.
ChapterInfo gChapterTable[kChapterCount] = {{.name = ""}};
uint8_t gChapterAvailable[kChapterCount];

int LoadChapterTable() { return 0; }
bool IsChapterAvailable(int) { return false; }
const ChapterInfo* GetChapterInfo(int) { return &gChapterTable[0]; }
const void* GetChapterMapData(int) { return nullptr; }
const void* GetChapterMapChanges(int) { return nullptr; }
const void* GetChapterEventData(int) { return nullptr; }
const void* GetChapterAsset(int) { return nullptr; }
uint32_t GetChapterAssetAddress(int) { return 0; }
