/*
 * Brings up SDL and the parts of the shell, hands the port core, the quick saves and the ROM
 * chooser their callbacks, and takes it all down again. InitPlatform loads the settings before it
 * creates the window, and installs the hooks once the window and the menu have been set up.
 * ShutdownPlatform empties those hooks before it ends SDL. ApplyDisplaySettings carries the active
 * settings over to the picture and the sound, at start-up and again through the ROM chooser's
 * host.
 */
#include <SDL3/SDL.h>

#include "desktop/file_paths.h"
#include "desktop/last_frame.h"
#include "desktop/options_overlay.h"
#include "desktop/osd_message.h"
#include "desktop/platform.h"
#include "desktop/quick_save.h"
#include "desktop/rom_chooser.h"
#include "desktop/save_files.h"
#include "desktop/second_screen.h"
#include "desktop/second_screen_snapshot.h"
#include "desktop/settings.h"
#include "desktop/shell_audio.h"
#include "desktop/shell_input.h"
#include "desktop/shell_menu.h"
#include "desktop/shell_presentation.h"
#include "desktop/shell_second_window.h"
#include "port/core/frame_driver.h"
#include "port/core/host_hooks.h"
#include "port/core/log.h"
#include "port/core/port_requests.h"
#include "port/video/widescreen.h"

namespace {

// Whether InitOptionsMenu succeeded, so that shutdown ends only a menu that came up.
bool gMenuAvailable = false;

uint64_t ClockNanoseconds() { return SDL_GetTicksNS(); }

// The precise wait spins through its last millisecond, which on a still
// screen would be most of the frame's cost: a plain sleep takes the frame to
// a quarter of a millisecond before its time, and only that is spun.
constexpr uint64_t kSpunNs = 250000;

// With 10 ms to go, this sleeps for 9.75 ms and leaves the rest to the precise wait. A time
// already past returns at once.
void SleepUntilNanoseconds(uint64_t time) {
  uint64_t now = SDL_GetTicksNS();
  if (time > now + kSpunNs) {
    SDL_DelayNS(time - now - kSpunNs);
    // The sleep may overrun, so the clock is read again. The comparison below also keeps the
    // unsigned subtraction from wrapping when the time has passed.
    now = SDL_GetTicksNS();
  }
  if (time > now) SDL_DelayPrecise(time - now);
}

int FastForwardSpeed() { return ActiveSettings().fast_forward_speed; }
void ShowMessage(const char* text) { ShowOsdMessage("%s", text); }

// Runs after a quick load. A state without a picture leaves the screen as it is until the next
// frame.
void ShowRestoredPicture(bool pictureRestored) {
  if (pictureRestored) ShowLastFrame();
}

void InstallHooks() {
  PortHostHooks hooks{};
  hooks.pumpEventsAndPresent = PumpEventsAndPresent;
  hooks.readBoundInputs = ReadBoundInputs;
  hooks.secondScreenHeldKeys = SecondScreenHeldKeys;
  hooks.applyCursorJump = ApplyCursorJump;
  hooks.flushSaveRamIfDirty = FlushSaveRamIfDirty;
  hooks.clockNanoseconds = ClockNanoseconds;
  hooks.sleepUntilNanoseconds = SleepUntilNanoseconds;
  hooks.fastForwardActive = FastForwardActive;
  hooks.fastForwardSpeed = FastForwardSpeed;
  hooks.saveStateSlot = SaveStateSlot;
  hooks.loadStateSlot = LoadStateSlot;
  hooks.showOsdMessage = ShowMessage;
  hooks.openOptionsMenu = OpenMenuModal;
  hooks.isOptionsMenuOpen = IsOptionsMenuOpen;
  hooks.runOptionsMenuPass = RunMenuPass;
  hooks.closeOptionsMenu = CloseMenuModal;
  SetPortHostHooks(hooks);
  SetQuickSaveHooks({FrameCounter, MarkSlotThumbnailStale, ShowRestoredPicture});
  // The window and renderer are fetched here and now, so the hooks have to be installed after
  // CreateMainWindow.
  SetRomChooserHost({MainWindow(), MainRenderer(), GamepadSlot(), ApplyDisplaySettings, nullptr});
}

}  // namespace

bool InitPlatform(int argc, char** argv) {
  SetCommandLineRomPath(argc > 1 ? argv[1] : nullptr);
  // On Android this makes the Back button arrive as a key event, which the overlay uses to close.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (!SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMEPAD)) {
    LogWarning("SDL_Init: %s", SDL_GetError());
    return false;
  }
  ResetInputState();
  ResolvePreferenceDirectory();
  LoadStartupSettings();
  const PortSettings& settings = ActiveSettings();
  if (!CreateMainWindow(settings) || !EnsureFrameTexture(kConsoleFrameWidth)) return false;
  // A volume of 0 at start-up leaves the audio output unopened.
  if (settings.volume > 0) OpenAudioOutput();
  ApplyDisplaySettings();
  SetTouchButtonsVisible(settings.touch_controls == kTouchControlsOn);
  gMenuAvailable = InitOptionsMenu(BuildMenuHost());
  SetOptionsMenuAvailable(gMenuAvailable);
  if (!gMenuAvailable) LogWarning("options menu unavailable");
  InstallHooks();
  UpdateSecondWindow();
  ResetPacingDeadline();
  return true;
}

void RefreshInputState() { SDL_PumpEvents(); }

void ShutdownPlatform() {
  CloseSecondWindow();
  if (gMenuAvailable) ShutdownOptionsMenu();
  gMenuAvailable = false;
  SetOptionsMenuAvailable(false);
  DestroySlotThumbnails();
  CloseAudioOutput();
  CloseGamepad();
  DestroyMainWindow();
  // Nothing may reach the destroyed objects through the hooks.
  SetPortHostHooks({});
  SetQuickSaveHooks({});
  SetRomChooserHost({});
  SDL_Quit();
}

void ApplyDisplaySettings() {
  const PortSettings& settings = ActiveSettings();
  // The width depends on both the setting and the window's shape, and the texture is then made to
  // fit it.
  SetFrameWidth(FrameWidthForMode(settings.widescreen, MainOutputAspect()));
  EnsureFrameTexture(FrameWidth());
  SDL_SetRenderVSync(MainRenderer(), settings.vsync ? 1 : 0);
  SetFrameScaling(settings.smooth_scaling);
  // The volume is a percentage: 50 becomes a gain of 0.5.
  SetAudioOutputGain(static_cast<float>(settings.volume) / 100.0f);
}
