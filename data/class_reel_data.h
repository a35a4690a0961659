// The class reel's own tables: the classes it shows with their animation and
// effect set-up, where each save-progress tier starts in that list, and the
// short demo scripts that drive each class's animation on its stats view.
#pragma once

#include <cstdint>

// A demo script is a list of {command, argument} byte pairs.
struct ClassReelDemoCommand {
  uint8_t command;
  uint8_t argument;
};

// Demo commands.
constexpr uint8_t kClassDemoEnd = 0;
constexpr uint8_t kClassDemoStartMode0 = 1;
constexpr uint8_t kClassDemoStartMode1 = 2;
constexpr uint8_t kClassDemoRelease = 3;
constexpr uint8_t kClassDemoStartMode2 = 4;
constexpr uint8_t kClassDemoWait = 5;  // argument: frames
constexpr uint8_t kClassDemoStartMode4 = 6;
constexpr uint8_t kClassDemoReleaseToo = 7;  // the same as kClassDemoRelease
constexpr uint8_t kClassDemoWaitDone = 8;

struct ClassReelEntry {
  uint32_t descriptionMsg;
  uint8_t charPalette;  // read as a signed value: 0xFF for none
  uint8_t classId;
  uint8_t animPalette;
  uint8_t battleAnim;
  uint8_t efxKind;
  uint8_t efxBgX;
  uint8_t efxBgY;
  uint8_t efxObjX;
  uint8_t efxObjY;
  uint8_t platformLeft;
  uint8_t platformRight;
  const ClassReelDemoCommand* demoScript;
};

constexpr int kClassReelEntryCount = 64;
constexpr int kClassReelTierCount = 10;
constexpr int kClassReelDemoScriptCount = 14;  // A to N; H and I share their commands

extern const ClassReelEntry ClassReelEntries[kClassReelEntryCount];
// The entries in order, then a null.
extern const ClassReelEntry* const ClassReelList[kClassReelEntryCount + 1];
// By save-progress tier: the index the reel starts at; it runs to the list's end.
extern const uint8_t ClassReelTierStart[kClassReelTierCount];
// The demo scripts by letter, A first.
extern const ClassReelDemoCommand* const ClassReelDemoScripts[kClassReelDemoScriptCount];

// Sprite layouts the reel draws with, each the three attribute words of one
// sprite (shape and mode, size and rotation group, tile and palette); the
// reel adds each letter's and star's own rotation group, tile and palette.
constexpr int kClassReelSpriteWords = 3;
extern const uint16_t kClassReelLetterSprite[kClassReelSpriteWords];     // 16 x 32, rotated, double size
extern const uint16_t kClassReelIconSprite[1 + kClassReelSpriteWords];   // a one-sprite list: 16 x 16
extern const uint16_t kClassReelSparkSprite[1 + kClassReelSpriteWords];  // a one-sprite list: 8 x 8
extern const uint16_t kClassReelStarSprite[kClassReelSpriteWords];       // 16 x 16, rotated

// Where the crest's three stars turn.
struct ClassReelPlace {
  int16_t x;
  int16_t y;
};
constexpr int kClassReelStarCount = 3;
extern const ClassReelPlace kClassReelStarPlaces[kClassReelStarCount];
