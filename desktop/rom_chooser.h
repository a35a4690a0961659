// The ROM chooser screen: asks the user for a dump through the system's
// file dialog, drawn into the window the platform shell created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Gamepad;

struct RomChooserHost {
  SDL_Window* window;
  SDL_Renderer* renderer;
  SDL_Gamepad** gamepad;           // the shell's open gamepad; null: none opened here
  void (*applyDisplaySettings)();  // after each presented frame; may be null
  // Opens the file dialog whose answer arrives in OnRomDialogResult; null
  // uses the media library's dialog.
  void (*openFileDialog)(SDL_Window* window);
};

// The shell hands over its window once it exists.
void SetRomChooserHost(const RomChooserHost& host);
// Runs the chooser until a file is read (its bytes, to free with std::free)
// or the user quits (null). `reason` is shown in red when not null;
// `lookedIn` lists the places searched before, for the player to check.
uint8_t* RunRomChooser(const char* reason, size_t* size, const std::vector<std::string>& lookedIn = {});
// The reason the running chooser shows (empty: none).
const char* RomChooserReason();
// The running chooser's texts, one per line before wrapping.
std::vector<std::string> RomChooserShownTexts();
// One frame of the screen, not presented.
void DrawRomChooserScreen(SDL_Renderer* renderer, int windowWidth, int windowHeight, const char* reason,
                          const std::vector<std::string>& lookedIn = {});
// The lines that frame shows, top to bottom, as they are broken.
std::vector<std::string> RomChooserScreenLines(int windowWidth, int windowHeight, const char* reason,
                                               const std::vector<std::string>& lookedIn = {});
// A text of the screen broken into lines of at most `columns` characters:
// at spaces; a word longer than a line after a '/' in it, and only a word
// with none that fits is cut.
std::vector<std::string> WrapChooserText(const std::string& text, size_t columns);
// A path broken the same way, but only after a '/': a space is part of a name.
std::vector<std::string> WrapChooserPath(const std::string& path, size_t columns);
// Why a file the user named could not be read whole (errno of ReadWholeFile).
std::string RomReadFailureReason(int error);
// A path as the screen and the log show it: control characters become '?',
// and a path longer than `limit` bytes loses whole names from its middle,
// "..." in their place; its first and last names are always kept whole.
std::string ShownPath(const char* path, size_t limit = 4096);
// On the screen a path is cut shorter: the middle of a longer one would only
// push the digest out of the window.
inline constexpr size_t kScreenPathLimit = 120;
// The reason shown when no file dialog can open on this system, and the
// command it names, shown on a line of its own below it.
inline constexpr char kNoFileDialogReason[] =
    "No file dialog can open here. Start the game with the ROM's path instead:";
inline constexpr char kNoFileDialogCommand[] = "kvd /path/to/rom.qvk";
// The file dialog's completion callback; may run on any thread.
void OnRomDialogResult(void* userdata, const char* const* files, int filter);
