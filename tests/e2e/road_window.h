// The road in a real window: what the end-to-end tests of the synthetic
// road share. The window's picture with the colours, cells and words read
// from it, and a fixture that presses keys in the window and waits on what
// it shows.
#pragma once

#include <algorithm>
#include <fstream>
#include <set>

#include "tests/e2e/e2e_harness.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/main_road_rom.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/status_screens_rom.h"

// Console colours as the window shows them: 5 bits a channel, shifted to 8.
constexpr uint32_t Shown(uint16_t colour) {
  return static_cast<uint32_t>((colour & 31) << 19 | (colour >> 5 & 31) << 11 | (colour >> 10 & 31) << 3);
}
// The title's front picture and the chapters' map palette of the main
// road's ROM.
constexpr uint32_t kTitleFront = Shown(Rgb(24, 16, 8));
constexpr uint32_t kMapColor = Shown(main_road::kMapColor);
// The armies' units, the units that have acted, and the map cursor.
constexpr uint32_t kPlayerColor = Shown(map_interface_rom::kPlayerUnitColor);
constexpr uint32_t kEnemyColor = Shown(map_interface_rom::kEnemyUnitColor);
constexpr uint32_t kPartnerColor = Shown(map_interface_rom::kPartnerUnitColor);
constexpr uint32_t kActedColor = Shown(map_interface_rom::kActedUnitColor);
constexpr uint32_t kUnitColors[] = {kPlayerColor, kEnemyColor, kPartnerColor, kActedColor};
constexpr uint32_t kCursorColor = Shown(map_interface_rom::kCursorColor);
constexpr uint32_t kPathArrowColor = Shown(map_interface_rom::kPathArrowColor);
constexpr uint32_t kHandColor = Shown(map_interface_rom::kHandColor);
// What marks the entries not chosen on the screens before the map, and the
// highlight bar of the map's menus (window colour 0, the default).
constexpr uint32_t kOtherEntryColor = Shown(choice_screens_rom::kOtherEntryColour);
constexpr uint32_t kOtherPanelColor = Shown(choice_screens_rom::kOtherPanelFill);
constexpr uint32_t kMenuBarColor = Shown(ReadableHighlightBarColor(0));
// The hands of the file menu, the mode choice and the slot choice.
constexpr uint32_t kChoiceHandColor = Shown(choice_screens_rom::kHandColour);
// The new-game intro's shade behind its pages.
constexpr uint32_t kIntroShade = 0x000040;

inline bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 6 || d < -6) return false;
  }
  return true;
}

// A cell of chapter 0's map; the map fills the picture, the camera never moves.
struct Cell {
  int x, y;
  auto operator<=>(const Cell&) const = default;
};
using Cells = std::set<Cell>;
// The road's map, 15 x 10 cells of 16 pixels: the console's whole picture.
constexpr int kMapWidth = 15;
constexpr int kMapHeight = 10;

// The window's picture.
struct Picture {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;

  int Count(uint32_t colour) const {
    return static_cast<int>(
        std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return Near(p, colour); }));
  }
  // The same in the console's pixels, whatever the window's scale.
  double ConsolePixels(uint32_t colour) const { return Count(colour) * 240.0 * 160.0 / (width * height); }

  // The share of a map cell's pixels in `colour`, leaving out `inset`
  // sixteenths of the cell along each side.
  double CellShare(Cell cell, uint32_t colour, int inset = 0) const {
    const int left = (16 * cell.x + inset) * width / (16 * kMapWidth);
    const int right = (16 * cell.x + 16 - inset) * width / (16 * kMapWidth);
    const int top = (16 * cell.y + inset) * height / (16 * kMapHeight);
    const int bottom = (16 * cell.y + 16 - inset) * height / (16 * kMapHeight);
    int in = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) in += Near(pixels[static_cast<size_t>(y) * width + x], colour);
    return static_cast<double>(in) / ((right - left) * (bottom - top));
  }

  // How many colours the picture shows: a screen waiting for a choice is
  // never one colour.
  size_t Colours() const { return std::set<uint32_t>(pixels.begin(), pixels.end()).size(); }

  // Where `colour` stands: the mean console line (0-159) of its pixels, or
  // -1 when none shows it.
  double LineOf(uint32_t colour) const {
    double sum = 0;
    int count = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (!Near(pixels[i], colour)) continue;
      sum += static_cast<double>(i / static_cast<size_t>(width)) * 160.0 / height;
      ++count;
    }
    return count ? sum / count : -1;
  }
  // The mean console column (0-239) of `colour`'s pixels, or -1.
  double ColumnOf(uint32_t colour) const {
    double sum = 0;
    int count = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (!Near(pixels[i], colour)) continue;
      sum += static_cast<double>(i % static_cast<size_t>(width)) * 240.0 / width;
      ++count;
    }
    return count ? sum / count : -1;
  }

  // The text the picture shows, read as on the console's 240 x 160 picture:
  // one pixel from the middle of each console pixel the window scaled up.
  std::vector<PictureTextLine> Text() const {
    if (pixels.empty()) return {};
    std::vector<uint32_t> console(240 * 160);
    for (int y = 0; y < 160; ++y) {
      for (int x = 0; x < 240; ++x) {
        const uint32_t p = pixels[static_cast<size_t>((2 * y + 1) * height / 320) * width +
                                  static_cast<size_t>((2 * x + 1) * width / 480)];
        // The window's 0xRRGGBB as the renderer's 0xBBGGRR.
        console[static_cast<size_t>(y) * 240 + x] = (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
      }
    }
    return ReadPictureText(console.data(), 240, 160);
  }
  // Whether a line of the picture reads exactly `words`.
  bool Reads(const std::string& words) const {
    const std::vector<PictureTextLine> lines = Text();
    return std::any_of(lines.begin(), lines.end(), [&](const PictureTextLine& l) { return l.text == words; });
  }
  // Whether a line of the picture reads `words` somewhere in it.
  bool Shows(const std::string& words) const {
    const std::vector<PictureTextLine> lines = Text();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const PictureTextLine& l) { return l.text.find(words) != std::string::npos; });
  }
  // Whether every one of `words` shows somewhere, the picture read once.
  bool ShowsAll(const std::vector<std::string>& words) const {
    const std::vector<PictureTextLine> lines = Text();
    return std::all_of(words.begin(), words.end(), [&](const std::string& w) {
      return std::any_of(lines.begin(), lines.end(),
                         [&](const PictureTextLine& l) { return l.text.find(w) != std::string::npos; });
    });
  }
  std::string TextShown() const {
    std::string all;
    for (const PictureTextLine& line : Text()) all += "\"" + line.text + "\" ";
    return all;
  }

  // The cells at least `share` of which show `colour`.
  Cells CellsIn(uint32_t colour, double share, int inset = 0) const {
    Cells cells;
    if (pixels.empty()) return cells;
    for (int y = 0; y < kMapHeight; ++y)
      for (int x = 0; x < kMapWidth; ++x)
        if (CellShare({x, y}, colour, inset) >= share) cells.insert({x, y});
    return cells;
  }
};

// Where the units stand: a standing unit's picture, a ring, covers over
// two fifths of its cell in its army's colour (grey once it has acted). A
// unit drawn walking (under the cursor, or on its way) is a whole disc: the
// middle of its cell, which the ring leaves open and the cursor's corners
// never reach, is filled.
constexpr int kCellMiddleInset = 6;
inline Cells ArmyCells(const Picture& p, uint32_t colour) { return p.CellsIn(colour, 0.4); }
inline Cells UnitCells(const Picture& p) {
  Cells cells;
  for (const uint32_t colour : kUnitColors) cells.merge(ArmyCells(p, colour));
  return cells;
}
inline Cells WalkingUnitCells(const Picture& p) {
  Cells cells;
  for (const uint32_t colour : kUnitColors) cells.merge(p.CellsIn(colour, 0.99, kCellMiddleInset));
  return cells;
}
// The units stand on `cells` and nowhere else. The map's side windows (the
// unit's, the terrain's, the goal's) cover the cells they lie over: a cell
// of `cells` that shows none of the map's ground counts as covered.
inline bool UnitsStandOn(const Picture& p, const Cells& cells) {
  const Cells shown = UnitCells(p);
  for (const Cell& c : shown)
    if (!cells.count(c)) return false;
  for (const Cell& c : cells)
    if (!shown.count(c) && p.CellShare(c, kMapColor) > 0) return false;
  return true;
}
// The cursor's corners: a tenth of its cell in the cursor's colour.
inline Cells CursorCells(const Picture& p) { return p.CellsIn(kCursorColor, 0.05); }
inline int UnitPixels(const Picture& p) {
  int count = 0;
  for (const uint32_t colour : kUnitColors) count += p.Count(colour);
  return count;
}

inline std::string Describe(const Cells& cells) {
  std::string text;
  for (const Cell& c : cells) text += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ") ";
  return text;
}

// The program's processor time the longer stretches of play may take (a
// chapter's opening, its units brought in).
constexpr double kLongWait = 20;

class RoadWindowTest : public ProgramEndToEndTest {
 protected:
  // Starts the program on `rom`; whether its window opened. With
  // `fastForward`, Tab switches on a fast-forward at twice the speed at
  // once: the long stretches of play take half the time, and a brief press
  // still lasts fewer frames than a key takes to repeat.
  bool StartRoad(const std::string& rom, const std::vector<std::string>& extra = {},
                 bool fastForward = false) {
    if (fastForward) {
      std::ofstream settings(PreferenceFile("settings.ini"));
      settings << "[input]\nfast_forward_toggle = true\nfast_forward_speed = 2\n";
    }
    StartProgram({rom}, extra);
    window_ = WaitForMainWindow();
    if (window_ != 0 && fastForward) BriefTap(XK_Tab);
    return window_ != 0;
  }

  Picture Capture() const {
    Picture p;
    p.pixels = screen_.Pixels(window_, &p.width, &p.height);
    return p;
  }

  // A key held long enough for the game to see it in frames of its own
  // (and, by default, too short for it to repeat): `held`, and at least a
  // few of the program's frames however slowly they come; so is the time
  // after it.
  void Tap(KeySym key, std::chrono::milliseconds held = 120ms) {
    XSetInputFocus(screen_.X(), window_, RevertToPointerRoot, CurrentTime);
    const KeyCode code = XKeysymToKeycode(screen_.X(), key);
    XTestFakeKeyEvent(screen_.X(), code, True, CurrentTime);
    XSync(screen_.X(), False);
    std::this_thread::sleep_for(held);
    WaitForProgramFrames();
    XTestFakeKeyEvent(screen_.X(), code, False, CurrentTime);
    XSync(screen_.X(), False);
    std::this_thread::sleep_for(200ms);
    WaitForProgramFrames();
  }

  // Taps `key` until the picture satisfies `done`, waiting after every tap
  // for as long as `each` seconds of the program's processor time: long
  // enough that a tap the game took has shown, so that a second one is only
  // sent for a tap it missed.
  bool TapOnceUntil(KeySym key, const std::function<bool(const Picture&)>& done, double each = 4,
                    int taps = 3) {
    for (int n = 0; n < taps; ++n) {
      Tap(key);
      if (WaitForProgram([&] { return done(Capture()); }, each)) return true;
    }
    return false;
  }

  // Taps `key` every so often until the picture satisfies `done`.
  bool TapUntil(KeySym key, const std::function<bool(const Picture&)>& done, double patience = kCpuPatience) {
    return WaitForProgram(
        [&] {
          if (done(Capture())) return true;
          Tap(key);
          std::this_thread::sleep_for(300ms);
          return false;
        },
        patience);
  }

  // A picture of the window for a person to look at, in the folder that
  // KVD_E2E_PICTURES names (none kept without it).
  static void Keep(const Picture& p, const std::string& name) {
    const char* folder = std::getenv("KVD_E2E_PICTURES");
    if (!folder || !*folder) return;
    std::ofstream out(std::string(folder) + "/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << p.width << " " << p.height << "\n255\n";
    for (const uint32_t pixel : p.pixels) {
      const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                           static_cast<char>(pixel)};
      out.write(rgb, 3);
    }
  }

  // A key pressed for a few frames only: a menu's cursor moves once, where
  // a longer hold on a busy machine can reach the key's repeat. A press the
  // game missed is sent again by the caller.
  void BriefTap(KeySym key) {
    XSetInputFocus(screen_.X(), window_, RevertToPointerRoot, CurrentTime);
    const KeyCode code = XKeysymToKeycode(screen_.X(), key);
    XTestFakeKeyEvent(screen_.X(), code, True, CurrentTime);
    XSync(screen_.X(), False);
    std::this_thread::sleep_for(60ms);
    XTestFakeKeyEvent(screen_.X(), code, False, CurrentTime);
    XSync(screen_.X(), False);
    std::this_thread::sleep_for(100ms);
    WaitForProgramFrames();
  }

  // Where `colour` stands once it has stopped moving (the hand and the
  // bar glide, panels slide): the same place on two captures in a row.
  double SettledPlace(uint32_t colour, double (Picture::*where)(uint32_t) const) {
    double place = (Capture().*where)(colour);
    WaitForProgram(
        [&] {
          WaitForProgramFrames(0.05);
          const double now = (Capture().*where)(colour);
          const bool still = std::abs(now - place) < 0.5;
          place = now;
          return still;
        },
        2);
    return place;
  }

  // Taps `key` (again only if the tap was missed) until `colour` leaves its
  // place; where it settles.
  double MoveMark(KeySym key, uint32_t colour, double (Picture::*where)(uint32_t) const, const char* screen) {
    const double from = SettledPlace(colour, where);
    bool moved = false;
    for (int taps = 0; taps < 4 && !moved; ++taps) {
      BriefTap(key);
      moved = WaitForProgram(
          [&] {
            const double at = (Capture().*where)(colour);
            return at >= 0 && std::abs(at - from) > 4;
          },
          4);
    }
    EXPECT_TRUE(moved) << screen << ": the mark did not move; " << Log();
    return SettledPlace(colour, where);
  }

  // A screen that waits for a choice marks the chosen entry by drawing the
  // others in `other` (or the chosen one in a bar of its own): Down moves
  // that colour to another entry, and Up moves it again.
  // Returns the mark's place at first and after Down.
  std::pair<double, double> CheckTheMarkMoves(const char* screen, uint32_t other,
                                              double (Picture::*where)(uint32_t) const) {
    const double first = SettledPlace(other, where);
    Keep(Capture(), std::string(screen) + "_first");
    EXPECT_GE(Capture().Colours(), 4u) << screen << " is one colour";
    EXPECT_GE(first, 0) << screen << ": no entry is marked; " << Log();
    const double down = MoveMark(XK_Down, other, where, screen);
    Keep(Capture(), std::string(screen) + "_down");
    MoveMark(XK_Up, other, where, screen);
    return {first, down};
  }

  // Up until the mark drawn in `colour` is back at `first`, the place it
  // had on the first entry (Up wraps from there to the last).
  bool BackToTheFirst(uint32_t colour, double first) {
    for (int taps = 0; taps < 8; ++taps) {
      const double at = SettledPlace(colour, &Picture::LineOf);
      if (at >= 0 && std::abs(at - first) < 4) return true;
      BriefTap(XK_Up);
    }
    return false;
  }

  // Up or Down until the mark drawn in `colour` stands on `line`: a key
  // taken twice cannot put it on the wrong entry.
  bool MoveMarkTo(uint32_t colour, double line) {
    for (int taps = 0; taps < 8; ++taps) {
      const double at = SettledPlace(colour, &Picture::LineOf);
      if (at >= 0 && std::abs(at - line) < 4) return true;
      BriefTap(at < line ? XK_Down : XK_Up);
    }
    return false;
  }

  // R opens the help box of what the hand points at, which reads `words`
  // (kept as `name`); R again closes it. Whether it closed.
  bool HelpReads(const std::string& words, const std::string& name) {
    const bool shown = TapOnceUntil(XK_s, [&](const Picture& p) { return p.Shows(words); });
    Keep(Capture(), name);
    EXPECT_TRUE(shown) << name << ": the help reads " << Capture().TextShown() << Log();
    return TapOnceUntil(XK_s, [&](const Picture& p) { return !p.Shows(words); });
  }

  // The file menu's mode choice shows its panels at the left, the slot
  // choice further right.
  static bool ModeChoiceShown(const Picture& p) {
    const double x = p.ColumnOf(kOtherPanelColor);
    return x >= 0 && x < 70;
  }
  static bool SlotChoiceShown(const Picture& p) { return p.ColumnOf(kOtherPanelColor) >= 70; }

  // From the program's start to the new game's slot choice, as a player
  // takes it: the language `language` places down the choice (the first,
  // English, by default), the boot prompt, the title, the file menu's new
  // game and the first mode. Whether it got there.
  bool ToTheNewGamesSlotChoice(int language = 0) {
    if (!WaitForProgram([&] { return Capture().Colours() >= 4; }, kLongWait)) return false;
    for (int step = 0; step < language; ++step)
      MoveMark(XK_Down, kHandColor, &Picture::LineOf, "the languages");
    if (!TapOnceUntil(
            XK_x, [](const Picture& p) { return p.Reads(kBootPromptWords); }, kLongWait))
      return false;
    const auto titleShown = [](const Picture& p) { return p.Count(kTitleFront) > p.width * p.height / 8; };
    if (!TapUntil(XK_x, titleShown)) return false;
    Tap(XK_Return);
    if (!WaitForProgram([&] { return Capture().LineOf(kOtherEntryColor) >= 0; }, kLongWait)) return false;
    return TapOnceUntil(XK_x, ModeChoiceShown) && TapOnceUntil(XK_x, SlotChoiceShown);
  }

  // Chapter 2's preparations: their main menu names the chapter.
  static bool PreparationsShown(const Picture& p) { return p.Shows("Chapter 2") && p.Shows("Pick Units"); }

  // With KVD_WARP=2 in the program's environment: from the start (in
  // `language`) to chapter 2's preparations, which its opening leads into.
  // A on the slot is sent again only while the slot choice stays, so that
  // none reaches the menu.
  bool ToChapterTwosPreparations(int language = 0) {
    if (!ToTheNewGamesSlotChoice(language)) return false;
    if (!TapOnceUntil(XK_x, [](const Picture& p) { return !SlotChoiceShown(p); })) return false;
    return WaitForProgram([&] { return PreparationsShown(Capture()); }, 3 * kLongWait);
  }

  Window window_ = 0;
};
