// The pieces the link arena's map battle puts over the battle map: the warp
// that carries a unit from one tile to another, the corner panels with the
// teams' points, the pop-ups that count a team's new points into its panel
// with a banner, and the standings screen that closes every arena battle.
#pragma once

#include <cstdint>

struct MapUnit;
struct MoveUnit;
struct Proc;
struct ProcCommand;

// The warp: departure effect at the unit's tile, the sprite fades to white,
// reappears at (x, y) (tiles) with a second effect and fades back. The unit's
// map position becomes the destination. `animation` -1 keeps the sprite's
// animation. A blocking child of `parent`, or in proc tree 2 without one.
constexpr int kArenaWarpKeepAnimation = -1;
Proc* StartArenaWarp(MapUnit* unit, MoveUnit* sprite, int x, int y, int animation, bool stepSound,
                     Proc* parent);
// The same without the departure effect and the fade.
Proc* StartArenaWarpIn(MapUnit* unit, MoveUnit* sprite, int x, int y, int animation, bool stepSound,
                       Proc* parent);
bool IsArenaWarpRunning();

// The four corner panels with the teams' points; they stay until ended.
void StartArenaScorePanels();
void EndArenaScorePanels();  // also clears the BG0 and BG1 text layers

// The pop-ups' sprite text: the font's colours in sprite palette 9, the
// arena sprite font with its tiles freed and an empty full-width line.
void SetUpArenaSpriteText();
// Counts each team's pending points into its score with a pop-up flying to
// its panel (blocking children of `parent`), then with `withBanner` shows
// the banner text at (x, y). 1 when some team gained points, else 0.
int ShowArenaScoreGains(int x, int y, const char* bannerText, bool withBanner, Proc* parent);
// Panels on, then the pop-ups with their hop and the banner; when nobody
// gained points the panels end at once. Returns as ShowArenaScoreGains.
int ShowScoreGainsWithBanner(Proc* parent);
// Panels on, then the pop-ups without hop or banner; the panels stay on.
int ShowScoreGainsQuiet(Proc* parent);
constexpr int kArenaScoreMax = 9999;
constexpr int kArenaScoreDigits = 4;  // of the widest score
static_assert(kArenaScoreMax >= 1000 && kArenaScoreMax <= 9999);
bool AreArenaScorePanelsOn();
bool IsArenaScorePopupRunning();  // a pop-up or the banner

// A gain counted into a total that stops at kArenaScoreMax: the new total
// and the gain the pop-up shows.
struct ArenaScoreGain {
  uint32_t total;
  uint32_t shown;
};
ArenaScoreGain ComputeArenaScoreGain(uint32_t oldTotal, uint32_t gained);

// The standings: rank 0 first.
struct ArenaStandingsEntry {
  uint8_t team;
  uint32_t points;
};
struct ArenaStandings {
  uint8_t count;
  ArenaStandingsEntry entries[4];
};
// With rule 2 on: the battle's finishing order; else teams by points,
// highest first, equal points keeping the lower team first.
void SortArenaStandings(ArenaStandings* list);

// The map row of background 2 at which rank `rank`'s band is revealed for
// `teamCount` teams; -1 outside 2..4 teams or past the last rank.
int ArenaStandingsRevealRow(int teamCount, int rank);

// The standings screen that closes a practice or linked battle; it ends
// with a fade to black. Started as a blocking child of the mode's proc.
extern const ProcCommand kArenaStandingsScript[];
Proc* StartArenaStandings(Proc* parent);
// All ranks shown: the screen waits for A.
bool IsArenaStandingsTakingInput();
