// The arena screen and the suspend save events ask for.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"
#include "screens/shop_helpers.h"

void SuspendSaveFromEvent();  // suspend kind 0
void StartArena();            // the arena screen for the active unit
void StartArenaResume();      // the aftermath of a duel restarted from a suspend save

// The keeper's last line.
extern KeeperSpeech gArenaSpeech;

// The keeper's lines.
// The keeper's backdrop in the ROM: its tiles (compressed), its map and its
// four palettes.
constexpr uint32_t kArenaBackdropTiles = 0x08A4D4E0;
constexpr uint32_t kArenaBackdropMap = 0x08A500BC;
constexpr uint32_t kArenaBackdropPalettes = 0x08A50570;

constexpr int kArenaLineGreeting = 2227;
constexpr int kArenaLineGreetingRegular = 2228;  // the unit's fifth visit or later
constexpr int kArenaLineBetQuestion = 2229;
constexpr int kArenaLineDuelStart = 2230;
constexpr int kArenaLineDeclined = 2231;
constexpr int kArenaLineBetPaid = 2232;
constexpr int kArenaLineWon = 2233;
constexpr int kArenaLineLost = 2234;
constexpr int kArenaLineYielded = 2235;
constexpr int kArenaLineBetReturned = 2236;
constexpr int kArenaLineShortOfGold = 2237;

constexpr int kArenaSong = 56;
constexpr int kArenaWinSong = 58;
constexpr int kArenaWinSongFrames = 210;

extern const ProcCommand kArenaBetScript[];
extern const ProcCommand kArenaAftermathScript[];
extern const ProcCommand kArenaMusicScript[];

// Steps of the scripts the tests drive one by one.
void ArenaSay(Proc* proc, int messageId);
// After the bet question: true when the duel goes on; otherwise the refusal
// is said and the script goes to its leaving label.
bool ArenaCheckBetAnswer(Proc* proc);
void ArenaTakeBet(Proc* proc);
// The line and the gold for the duel's result, on the gold the party has now.
void PayArenaResult(Proc* proc);
