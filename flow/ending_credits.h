// The ending's logo sequence and scrolling credits, both started by the
// ending event as blocking children of its proc.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct CreditsIllustration;

// The logo sequence proc's record.
struct EndingLogoSequenceState {
  uint16_t frameCounter;
  uint16_t pictureCounter;
  int32_t variant;  // 1 or 0: which logo, palette and song
};

// The logo proc's record (a child of the sequence).
struct EndingLogoState {
  int32_t counter;
  int32_t variant;
};

// CreditsState::flags
constexpr uint8_t kCreditsRollPaused = 0x01;
constexpr uint8_t kCreditsStreamingGfx = 0x02;
constexpr uint8_t kCreditsIllustrationArmed = 0x04;

// The credits proc's record. Positions are in 1/256 pixel of roll.
struct CreditsState {
  uint8_t flags;
  int32_t previousPosition;
  int32_t position;
  uint8_t lastSection;  // 255 before the first
  uint8_t section;      // position / 65536: one section per 256 pixels
  uint16_t lastRow;
  uint16_t row;  // position / 4096: one row pair per 16 pixels
  int32_t illustrationStart;
  int32_t illustrationEnd;
  const CreditsIllustration* illustration;  // the armed one
  uint8_t streamStep;
  uint16_t endCardTimer;
};

// An illustration proc's record (a child of the credits).
struct CreditsIllustrationState {
  const CreditsIllustration* illustration;
  int32_t counter;
  int32_t hold;
};

extern const ProcCommand kEndingLogoSequenceScript[];
extern const ProcCommand kEndingLogoScript[];
extern const ProcCommand kEndingCreditsScript[];
extern const ProcCommand kCreditsIllustrationScript[];

void ResetPlayRecordMode0();
void ResetPlayRecordMode1();
void StartEndingLogoSequence(Proc* parent, int variant);  // blocking child
void StartEndingLogoSequenceA(Proc* parent);              // variant 1
void StartEndingLogoSequenceB(Proc* parent);              // variant 0
void BeginEndingCredits(Proc* parent);                    // blocking child
