// The desktop shell's side of the console frame: the routines the frame
// driver, the frame pacing and the port requests call. The shell sets them
// once at start-up with SetPortHostHooks. Every routine may be null; the
// comment beside it says what a null one means, and all null is the headless
// port that tests drive.
#pragma once

#include <cstddef>
#include <cstdint>

struct PortHostHooks {
  // Handles pending events, then presents a frame of width x height pixels
  // (and the second window); false asks the program to quit. Null: true.
  bool (*pumpEventsAndPresent)(const uint32_t* pixels, int width, int height);
  // Console key bits (1 = pressed) of the bound keyboard, gamepad and touch
  // inputs, read once per frame. Null: none pressed.
  uint16_t (*readBoundInputs)();
  // Console key bits held through the second screen's key buttons. Null: none.
  uint16_t (*secondScreenHeldKeys)();
  // Writes the save file when save memory is dirty. Null: nothing is written.
  void (*flushSaveRamIfDirty)();

  // Monotonic clock in nanoseconds. Null: frames are not paced at all.
  uint64_t (*clockNanoseconds)();
  // Sleeps precisely until the clock reaches `time`. Null: no sleep.
  void (*sleepUntilNanoseconds)(uint64_t time);
  // Whether fast-forward is on at this frame's input read (key held, or the
  // toggle state with fast_forward_toggle). Null: never.
  bool (*fastForwardActive)();
  // The fast_forward_speed setting. Null: 1.
  int (*fastForwardSpeed)();

  // Quick-save slot 1..4: true on success, else the reason in `message`.
  // Null: the request is dropped.
  bool (*saveStateSlot)(int slot, char* message, size_t size);
  bool (*loadStateSlot)(int slot, char* message, size_t size);
  // Shows a line of text over the picture for 2 seconds. Null: not shown.
  void (*showOsdMessage)(const char* text);

  // The modal options menu, run between two frames; any null: no menu.
  // Open: pauses the audio device, clears the stream, opens the overlay.
  void (*openOptionsMenu)();
  bool (*isOptionsMenuOpen)();
  // One pass: polls every pending event (a quit or a close of the main
  // window calls RequestQuit and ends the polling; gamepad arrival and
  // removal go to the shell's hot-plug handling; everything else to the
  // overlay), then draws the last frame under the overlay and presents.
  void (*runOptionsMenuPass)();
  // Close: saves and applies the settings, resumes audio, releases the touch
  // fingers, ignores keys until all are released, clears fast-forward held.
  void (*closeOptionsMenu)();

  // Applies a cursor jump the second screen asked for, once per pass of the
  // game loop. Null: nothing.
  void (*applyCursorJump)();
};

void SetPortHostHooks(const PortHostHooks& hooks);
const PortHostHooks& PortHost();
