// Words of the test ROMs' own for the texts the link arena's screens show:
// the lobby's and the team list's help lines, the team list's actions, the
// rankings' headers and row words, the rules and their options, the linked
// battle's messages, the dialogs' answers and the default rankings' team
// names. Each says what the screen offers, in English, short enough for its
// place on the screen; none is a text of any game. And the rankings'
// pictures: framed blocks of our own drawing.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/rules_rom.h"

// Message id to text.
const std::map<int, std::string>& LinkArenaTexts();

// Sets each of them the ROM has no text for yet.
void PutLinkArenaTexts(RulesRom& rom);

// The rankings' and the rules' pictures for every language: the rule icons
// and rank numerals (tiles 0x78-0xBF of background 1) as framed blocks
// marked with the rule's letter (S by score, O by order) or the rank's
// number, in colours no text uses (their palette with them), so that a
// reader of the screen passes over them.
void PutLinkArenaRankingGraphics(RomBuilder& rom);

// The small confirmation window's graphics for every language and its
// palette: an opaque 128 x 32 box, framed, in colours no text uses, so that
// it hides what lies under it and the reader passes over it. The picture is
// two rows of sprite tiles, the window's upper half at their left (the
// window shows it again flipped for its lower half): the support viewer
// unpacks the same picture for its title, where it has room for no more.
// `right`, when given, fills the other half of the two rows (16 x 2 tiles,
// row by row): the viewer's title there, in colour 3, the words' white.
void PutLinkArenaWindowGraphics(RomBuilder& rom, const std::vector<uint8_t>& right = {});
// The arena's sprite sheets that the test ROM draws nothing on: the frame
// pieces (list frames, markers, the standings' team bands) and the
// standings' numerals, badges and frames, blank for every language. A
// screen that unpacks them so shows no tiles left over from the screen
// before.
void PutLinkArenaBlankSpriteSheets(RomBuilder& rom);

// The colours of the rankings' and the rules' blocks: body and frame.
constexpr uint16_t kLinkArenaBlockBody = 6 | 8 << 5 | 10 << 10;
constexpr uint16_t kLinkArenaBlockFrame = 16 | 20 << 5 | 24 << 10;
// A plate's body when its slot cannot be chosen; the title words' colours,
// plain and greyed text to the reader.
constexpr uint16_t kLinkArenaGreyPlateBody = 3 | 3 << 5 | 3 << 10;
constexpr uint16_t kLinkArenaTitleWords = 31 | 31 << 5 | 31 << 10;
constexpr uint16_t kLinkArenaGreyTitleWords = 16 | 16 << 5 | 16 << 10;

// The team terminal's save-slot panels: the title plate, a framed band 22
// tiles wide and 4 high, laid out 32 tiles to a row as its 128 map entries
// lie, its colours and the title images' (white words on a chosen slot's
// panel, grey on one that cannot be chosen) in every palette set a save's
// route, mode and difficulty choose; and the title images of `titles` (id,
// words), which the panels read. With `inkedEnds` the plate's and the
// titles' tiles past what a panel shows are filled, as in a ROM whose
// sheets are not blank there.
void PutLinkArenaSlotPanels(RomBuilder& rom, const std::vector<std::pair<int, std::string>>& titles,
                            bool inkedEnds = false);

// The arena battle's score panels: a framed 6 x 4-tile block for every
// language headed "Points" over a darker plate for the points, in each
// team's colours (the four palettes the arena's frames take too) and in
// grey for a team with no unit left; the word white, the panel's other
// colours none of them a text colour, so that the points read over them.
void PutLinkArenaScorePanels(RomBuilder& rom);

// The screens' titles for every language: a strip of seven 10 x 2-tile
// pictures, three to a 32-tile row pair, each one word of `words` in white
// (colour 3 of the frames' first palette, which the titles take); by
// default a word for each of the arena's screens.
void PutLinkArenaTitleStrip(RomBuilder& rom,
                            const std::vector<std::string>& words = {"Arena", "Teams", "Practice", "Name",
                                                                     "Linked", "Results", "Rules"});

// The standings' bands: the own team's, a 30 x 3-tile band edged top and
// bottom, its tiles and the sixteen colours its body cycles through, none a
// text colour.
void PutLinkArenaStandingsBands(RomBuilder& rom);

// Colours 1 (body) and 2 (frame) of the window's palette.
constexpr uint16_t kLinkArenaWindowBody = 4 | 6 << 5 | 16 << 10;
constexpr uint16_t kLinkArenaWindowFrame = 28 | 28 << 5 | 30 << 10;
constexpr uint16_t kLinkArenaWindowWords = 31 | 31 << 5 | 31 << 10;
