// Synthetic pictures of the boot and title screens, placed at the ROM
// addresses those screens read: small compressed tiles and maps of known
// values and palettes of one colour each, so that a test sees what was
// loaded where. No data of any real cartridge is used.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/rom_builder.h"

constexpr uint16_t Rgb(int r, int g, int b) { return static_cast<uint16_t>(r | g << 5 | b << 10); }

namespace attract_screen_rom {
// Puts bytes that must end before `end`, where the next piece of the ROM
// begins; a fixture that outgrows its room stops the test at once.
void PutFitting(RomBuilder& rom, uint32_t address, uint32_t end, const std::vector<uint8_t>& bytes);
// A 16-colour palette's 32 bytes: the given colours at their indices, the
// rest black.
std::vector<uint8_t> ColourBytes(std::initializer_list<std::pair<int, uint16_t>> colours);
}  // namespace attract_screen_rom

// The boot screens: language l's tiles are 32 bytes of 0x10 + l; its BG1
// block holds 0x100 + l, 0x180 + l and its BG0 block 0x300 + l. The second
// screen's first picture: tiles of 0x21, BG0 block 0x41, 0x42; its second:
// tiles of 0x43, BG1 block 0x44.
constexpr uint16_t kBootFirstScreenColor = Rgb(31, 17, 5);
constexpr uint16_t kBootLogoFirstColor = Rgb(5, 31, 17);
constexpr uint16_t kBootLogoSecondColor = Rgb(17, 5, 31);
void PutBootScreenPictures(RomBuilder& rom);

// The title: every picture's tiles are bytes of 0x11, every map's entries
// 0x0505, every language's prompt tiles bytes of 0x77; shade i of the
// prompt's colour is TitlePromptShade(i).
constexpr uint16_t kTitleBackColor = Rgb(8, 16, 24);   // bank 14
constexpr uint16_t kTitleFrontColor = Rgb(24, 16, 8);  // bank 15
constexpr uint16_t TitlePromptShade(int i) { return Rgb(i, 1, 0); }
void PutTitleScreenPictures(RomBuilder& rom);

// The same screens drawn for a person, in the readable letters: the boot
// screen's words (the prompt, on BG0, pulses), the second screen's two
// pictures, and the title's name on a band of kTitleFrontColor over a dark
// sky, with its blinking prompt sprites.
inline constexpr const char* kBootScreenWords[] = {"A test ROM of the port", "Pictures and words",
                                                   "of the tests' own,", "no data of any game"};
inline constexpr char kBootPromptWords[] = "Press A";
inline constexpr const char* kBootLogoWords[2][2] = {{"The synthetic road", "from boot to chapter 2"},
                                                     {"The opening follows:", "A or Start skips it"}};
inline constexpr const char* kTitleWords[] = {"Test Road", "the title screen"};
inline constexpr char kTitlePromptWords[] = "Press Start";
inline constexpr const char* kOpeningWords[] = {
    "The opening plays here,", "about fifty seconds:", "A, B or Start skips", "to the title"};
void PutReadableBootScreens(RomBuilder& rom);
// The opening's prologue picture: words that say what plays, and how to
// skip it.
void PutReadableOpeningCaption(RomBuilder& rom);
// The wipe scenes' back layer, every colour of which is white: words on
// black.
inline constexpr const char* kWipeScenesWords[] = {"Two wipe scenes play here,", "with no pictures",
                                                   "in the test ROM"};
void PutReadableWipeScenesCaption(RomBuilder& rom);
// The tall picture the opening's montage scrolls: a dusk sky with the
// words, every so often, that say what plays.
inline constexpr const char* kMontageWords[] = {"The opening's montage", "A, B or Start skips it"};
void PutReadableOpeningBackdrop(RomBuilder& rom);
// The montage's twelve text scenes: each of a scene's portraits a framed
// card that says which it is, its first line kTextSceneWords(scene), its
// second "portrait " and its number; the plate's frame and the windows
// that show it are the card's shape. Without them those scenes are black.
inline std::string TextSceneWords(int scene) { return "Scene " + std::to_string(scene) + " of 12"; }
void PutReadableOpeningTextScenes(RomBuilder& rom);
// The class reel's weapon-icon colours (sprite palettes 14 and 15), which
// the reel also sweeps into the fourth letter's palette: the letters'
// white, with the stars and sparks that turn round the crest.
void PutReadableClassReelStars(RomBuilder& rom);
void PutReadableTitleScreen(RomBuilder& rom);
