// The synthetic road's extras: what the title's file menu offers beside a
// new game, and the link arena. The sound room's words and pictures, the
// support viewer's pairs, the guide's entries and the link arena's screens,
// each drawn with pictures and words of the tests' own, so that a person
// without the ROM can read every screen they reach. No data of any real
// cartridge is used.
#pragma once

#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/rules_rom.h"

namespace road_extras_rom {

// The link arena's map colour: every tile of the arena (chapter 58).
constexpr uint16_t kArenaMapColour = Rgb(14, 11, 6);
// The inside of the talk box a support conversation stands in.
constexpr uint16_t kTalkBoxInsideColour = Rgb(3, 5, 12);
// The arena screens' marks that point at a choice (the name entry's key
// highlight among them): cyan.
constexpr uint16_t kArenaMarkColour = Rgb(6, 26, 30);
// The name entry's key highlight and the lobby's burst pulse through 16
// colours: the mark's cyan dimmed, swelling to it and fading back.
constexpr int kArenaMarkPulseSteps = 16;
constexpr uint16_t ArenaMarkPulse(int step) {
  const int k =
      step % kArenaMarkPulseSteps < 8 ? step % kArenaMarkPulseSteps : 15 - step % kArenaMarkPulseSteps;
  return Rgb(k * 6 / 7, 19 + k, 23 + k);
}
static_assert(ArenaMarkPulse(7) == kArenaMarkColour);
// The arena teams in their units' colours: the own team blue (the
// player's army), then green, red and grey (the partner's, the enemy's and
// the fourth army's): the score panels' bodies, the phase banner's band and
// the practice places' squares.
constexpr uint16_t kArenaTeamColours[4] = {Rgb(2, 4, 14), Rgb(2, 12, 3), Rgb(14, 2, 2), Rgb(8, 8, 9)};
// The sword the arena's fighters carry (item kind): the road's sword, the
// weapon the arena also hands a unit with a sword rank when its items rule
// is off.
constexpr int kArenaSword = road_battle::kSword;

// The guide's unlock flags of the entries the road's guide holds (four
// permanent flags): raised when chapter 0 ends.
constexpr int kGuideUnlockFlags[] = {180, 181, 182, 183};

// The words the file menu's extras say when the slot chosen for the bonus
// items has not reached the point that lets a game take them.
constexpr const char* kNoGiftsWords = "No gifts for this game yet";

// All of it, after the road's own content (main_road::PutMainRoadContent
// calls it last).
void PutRoadExtras(RulesRom& rom);

// The lobby's buttons with nothing but the line under each one that the
// chosen button's grey pulse lights, and that line's colours: for
// fixtures that read the lobby's screens without the buttons' pictures.
void PutLobbyButtonGlows(RomBuilder& rom);
// The lobby's whole buttons (frames, words, the glow line, the practice
// button's counts and arrows) and their colours.
void PutLobbyButtonPictures(RomBuilder& rom);

// The arena screens' widget sheet and the colours of its banks and cycles.
void PutArenaWidgetSheets(RomBuilder& rom);
// The team name entry's keys and the arena screens' frames (the keyboard's
// window among them).
void PutNameEntryKeyboard(RomBuilder& rom);

// The support viewer's pair header words: the pairs' title and the word
// after the count of what is left.
void PutSupportViewerHeaderWords(RulesRom& rom);

}  // namespace road_extras_rom
