// The epilogue: after the last chapter, a page for each character of the
// army (or for two joined by their closest support) with portraits, title,
// record counters and a text typed out letter by letter; a character who
// fell gets a text naming where instead.
#pragma once

#include <cstdint>

#include "data/epilogue_data.h"
#include "engine/core/proc.h"
#include "engine/text/font.h"

struct MapUnit;

// Text lines of a page: the epilogue text, the two titles, two sets of
// counter labels.
constexpr int kEpilogueTextLines = 5;
constexpr int kEpilogueTitleLineA = 5;
constexpr int kEpilogueTitleLineB = 6;
constexpr int kEpilogueLabelLineA = 7;
constexpr int kEpilogueLabelLineB = 8;
constexpr int kEpilogueLineCount = 9;
extern TextLine gEpilogueLines[kEpilogueLineCount];

// A page's work buffers (32 x 32 map entries): the words, the panel and the frame.
constexpr int kEpiloguePageBufferA = 0;
constexpr int kEpiloguePageBufferB = 1;
constexpr int kEpiloguePageBufferC = 2;
extern uint16_t gEpiloguePageBuffers[3][32 * 32];

// The fallen text is composed here and cut at its end.
constexpr int kFallenTextBufferSize = 512;
extern char gFallenTextBuffer[kFallenTextBufferSize];

// The main proc's record.
struct EpilogueState {
  const EpilogueEntry* current;
  const EpilogueEntry* listStart;
  MapUnit* unitA;
  MapUnit* unitB;
  uint32_t shown[256 / 32];  // one bit per character id
};

struct EpilogueCounters {
  uint16_t battles;  // capped at 999
  uint16_t wins;     // capped at 999
  uint16_t third;
};

// A page proc's record (single and paired pages).
struct EpiloguePage {
  MapUnit* unitA;
  MapUnit* unitB;  // null on a single page
  const EpilogueEntry* entry;
  int16_t slideStep;
  int16_t blendCounter;
  EpilogueCounters a;
  EpilogueCounters b;
};

// The text proc's record.
struct EpilogueTextState {
  const EpilogueEntry* entry;
  MapUnit* unitA;
  MapUnit* unitB;
  int16_t delay;
  int16_t glyphDelay;
  const char* position;
  int16_t line;  // 0..4
};

extern const ProcCommand kEpilogueScript[];
extern const ProcCommand kSingleEpiloguePageScript[];
extern const ProcCommand kPairedEpiloguePageScript[];
extern const ProcCommand kEpilogueTextScript[];

void BeginEpilogue(Proc* parent);  // blocking child of the event proc
// The list of the route played, from its start, nothing shown yet.
void ResetEpilogueSelection(EpilogueState* state);
// The next entry to show, from the current one on; false at the list's end.
bool SelectEpilogueEntry(EpilogueState* state);
// The partner in the unit's first support slot at level 3; 0 when none or no unit.
int GetEpiloguePartner(const MapUnit* unit);
int GetEpilogueTitleMessage(int character);  // 0 for a character without a title
// Where the character fell, framed by its kind's two texts; null when the
// character keeps no record.
const char* GetFallenEpilogueText(int character);
