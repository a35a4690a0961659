// The help entries of the unit status screen's three pages: where each
// entry points, which entry each key leads to and where its text comes from.
#pragma once

#include "engine/ui/help_box.h"

// The left panel's five entries come first on every page.
enum StatusHelpPanelEntry {
  kStatusHelpName,
  kStatusHelpClass,
  kStatusHelpLevel,
  kStatusHelpExperience,
  kStatusHelpHitPoints,
  kStatusHelpPanelCount,
};

enum StatusHelpPage0Entry {
  kStatusHelpPower = kStatusHelpPanelCount,
  kStatusHelpSkill,
  kStatusHelpSpeed,
  kStatusHelpLuck,
  kStatusHelpDefense,
  kStatusHelpResistance,
  kStatusHelpMovement,
  kStatusHelpConstitution,
  kStatusHelpAid,
  kStatusHelpRescue,
  kStatusHelpAffinity,
  kStatusHelpStatus,
  kStatusHelpPage0Count,
};

enum StatusHelpPage1Entry {
  kStatusHelpItem1 = kStatusHelpPanelCount,
  kStatusHelpItem2,
  kStatusHelpItem3,
  kStatusHelpItem4,
  kStatusHelpItem5,
  kStatusHelpAttack,
  kStatusHelpHit,
  kStatusHelpRange,
  kStatusHelpCritical,
  kStatusHelpAvoid,
  kStatusHelpPage1Count,
};

enum StatusHelpPage2Entry {
  kStatusHelpRank1 = kStatusHelpPanelCount,
  kStatusHelpRank2,
  kStatusHelpRank3,
  kStatusHelpRank4,
  kStatusHelpSupports,
  kStatusHelpPage2Count,
};

extern const HelpItem kStatusHelpPage0[kStatusHelpPage0Count];
extern const HelpItem kStatusHelpPage1[kStatusHelpPage1Count];
extern const HelpItem kStatusHelpPage2[kStatusHelpPage2Count];
