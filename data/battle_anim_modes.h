// The battle animation modes: which script section and draw priority each
// layer of an instance takes in a mode, the standby mode of each distance,
// and where the two units stand at each distance.
#pragma once

#include <cstdint>

enum AnimMode : uint8_t {
  kAnimModeAttackNear,
  kAnimModeCriticalNear,
  kAnimModeAttackFar,
  kAnimModeCriticalFar,
  kAnimModeDodgeNear,
  kAnimModeDodgeFar,
  kAnimModeStandbyNear,
  kAnimModeStandby,
  kAnimModeStandbyFar,
  kAnimModeAttackNoHit,
  kAnimModeCount
};

constexpr int8_t kAnimSectionEmpty = -1;  // the layer shows nothing (the empty script)

struct AnimModeRow {
  int8_t mainSection;
  uint8_t mainPriority;
  int8_t secondSection;  // kAnimSectionEmpty or a section
  uint8_t secondPriority;
};

extern const AnimModeRow kAnimModeTable[kAnimModeCount];

constexpr int kBattleDistanceModes = 5;  // near, middle, far, one side animated, one-sided

extern const uint8_t kStandbyModeTable[kBattleDistanceModes];

// Where the units stand: the left unit at leftX - leftShift (a screen width
// further left at far distance, brought on screen by the pan), the right
// one at rightX, both at y 88.
struct BattleAnimPosition {
  int16_t leftX;
  int16_t rightX;
  int16_t leftShift;
};

extern const BattleAnimPosition kBattleAnimPositions[kBattleDistanceModes];
constexpr int kBattleAnimBaseY = 88;
// At far distance the side the camera does not show first waits here, off
// screen, until the pan brings it in.
constexpr int kOffCameraAnimX = 384;
