// The chapter intro that opens a chapter's battle map: a zooming crest,
// a pair of flying sprites, the chapter's title card and a picture, then the
// map fades in and the chapter's music starts. One key press hurries it, a
// second one skips to the map. Also the tiny routines scripts elsewhere use
// around it.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

// Labels of ChapterIntroProc.
constexpr int kIntroLabelSkip = 1;
constexpr int kIntroLabelEnd = 99;

// The flight path of the flying pair (pixels; x = 0 would end it).
constexpr int kIntroFlightPoints = 17;

// The user area of "ChapterIntroProc".
struct ChapterIntroProc {
  int16_t step;      // steps of the current per-frame routine
  int16_t counter;   // the flying pair's segment step
  int16_t duration;  // the flying pair's segment length
  int16_t skipLabel;
  int16_t hurry;
  int32_t x;  // the flying pair's position
  int32_t y;
  int16_t general;  // fades and waits
  int16_t segment;
  int16_t frame;
  int16_t mapFadeLevel;  // how far the map's fade from black has come
};

extern const ProcCommand kChapterIntroScript[];
extern const ProcCommand kIntroSkipWatchScript[];

Proc* StartChapterIntro(Proc* parent);  // blocking child of parent

void RaiseFlag132(Proc* proc);
void LowerFlag132(Proc* proc);
void EmptyScriptStep(Proc* proc);

// Whether the map shows at once (a skirmish node or the chapter's byte 139).
bool IntroSkipsMapFade();
