// The guide screen ("E_Guide"): the unlocked entries listed by group or by
// category, the entries of the chosen topic and the chosen entry's text.
#pragma once

#include <cstdint>

#include "data/guide_entries.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"

constexpr int kGuideListCapacity = 20;
constexpr int kGuideVisibleRows = 6;
constexpr int kGuideMessageLines = 5;   // the entry lines that also carry the body
constexpr int kGuideListingFlag = 179;  // raised: listed by category

enum GuidePane : uint8_t { kGuidePaneTopics = 0, kGuidePaneEntries = 1, kGuidePaneMessage = 2 };
enum GuideMode : uint8_t { kGuideByGroup = 0, kGuideByCategory = 1 };

// The screen's state, in a record of its own rebuilt by every start: the
// scratch area screens decompress into is taken by the window skin, and the
// text lines would not fit before the tilemap that still goes through it.
struct GuideScreenState {
  int8_t topicCursor;
  int8_t topicFirst;
  int8_t entryCursor;
  int8_t entryFirst;
  int8_t messageFirst;
  uint8_t pane;
  uint8_t mode;
  uint8_t categoryCount;
  uint8_t groupCount;
  uint8_t entryCount;
  uint8_t lineCount;
  uint8_t categoryList[kGuideListCapacity];
  uint8_t groupList[kGuideListCapacity];
  uint8_t entryList[kGuideListCapacity];
  TextLine topicLines[kGuideVisibleRows];  // 9 tiles
  TextLine entryLines[kGuideVisibleRows];  // 18 tiles; the last five also carry the body
  TextLine spareTopicLine;
  TextLine spareEntryLine;
  TextLine headerLine;  // 22 tiles
};
extern GuideScreenState gGuideScreen;

const GuideEntry* GuideEntryTable();  // ends with a group of kGuideTableEnd
void UnlockAllGuideEntries();
bool AreAllGuideEntriesRead();  // every unlocked entry read
void StartGuideScreen();        // in tree 3

// The world-map variant, a blocking child of the parent.
void StartGuideScreenFromWorldMap(Proc* parent);

extern const ProcCommand kGuideMapScript[];
extern const ProcCommand kGuideWorldMapScript[];

void GuideScreenInit(Proc* config);
void GuideScreenInput(Proc* config);
void GuideBuildGroupList();
void GuideBuildCategoryList();
void GuideBuildEntryList();
// Request 0 shows from the current first line, 1 the next page, 2 the previous.
void GuideShowMessagePage(int entry, int request);
