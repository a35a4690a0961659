/*
 * Runs a modal menu in Dear ImGui, with its state in the one record gOverlay. InitOptionsMenu must
 * succeed before OpenOptionsMenu has an effect; while the menu is open, RouteMenuEvent takes the
 * events and DrawOptionsMenu draws one of three windows per frame: touch editor, capture prompt or
 * main window. Settings are edited in place through the host's pointer, and SettingsApplied tells
 * the host about them. Opening the menu or starting a capture holds gamepad navigation off until
 * the pads are at rest.
 */
#include "desktop/options_overlay.h"

#include <imgui.h>
#include <imgui_impl_sdl3.h>
#include <imgui_impl_sdlrenderer3.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "desktop/overlay_bindings.h"
#include "desktop/overlay_state.h"

static_assert(IMGUI_VERSION_NUM >= 19200 && IMGUI_VERSION_NUM < 19300,
              "the overlay is written for Dear ImGui 1.92");

namespace {

OverlayState gOverlay{};

constexpr float kUiScaleReferenceHeight = 380.0f;
constexpr float kMaxUiScale = 4.0f;
constexpr float kMainWindowWidth = 760.0f;
constexpr float kNavWidth = 170.0f;
constexpr float kEditorItemWidth = 160.0f;
constexpr int kNavigationButtons = SDL_GAMEPAD_BUTTON_COUNT;  // 0..25
constexpr ImVec4 kStatusColour(1.0f, 0.85f, 0.4f, 1.0f);

void ApplyStyle(ImGuiStyle& style) {
  ImGui::StyleColorsDark(&style);
  style.WindowRounding = 6.0f;
  style.FrameRounding = 4.0f;
  style.GrabRounding = 4.0f;
  style.FramePadding = ImVec2(8.0f, 5.0f);
  style.ItemSpacing = ImVec2(8.0f, 6.0f);
  style.ScrollbarSize = 16.0f;
  ImVec4* colours = style.Colors;
  colours[ImGuiCol_WindowBg] = ImVec4(0.05f, 0.06f, 0.10f, 1.0f);
  colours[ImGuiCol_Button] = ImVec4(0.20f, 0.30f, 0.45f, 0.80f);
  colours[ImGuiCol_ButtonHovered] = ImVec4(0.75f, 0.30f, 0.12f, 0.90f);
  colours[ImGuiCol_ButtonActive] = ImVec4(0.85f, 0.35f, 0.12f, 1.0f);
  colours[ImGuiCol_Header] = ImVec4(0.55f, 0.20f, 0.10f, 0.60f);
  colours[ImGuiCol_HeaderHovered] = ImVec4(0.75f, 0.30f, 0.12f, 0.80f);
  colours[ImGuiCol_HeaderActive] = ImVec4(0.85f, 0.35f, 0.12f, 1.0f);
  colours[ImGuiCol_NavCursor] = ImVec4(1.0f, 0.75f, 0.20f, 1.0f);
}

void SetGamepadNavigation(bool on) {
  ImGuiIO& io = ImGui::GetIO();
  if (on) {
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
  } else {
    io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
  }
}

// True when no opened pad has a button down or an axis beyond kAxisRestLimit; the loops stop at
// the first one found. Having no pads counts as rest, so navigation is not held off for good.
bool GamepadsAtRest() {
  int count = 0;
  SDL_JoystickID* ids = SDL_GetGamepads(&count);
  bool rest = true;
  for (int i = 0; ids && i < count && rest; ++i) {
    SDL_Gamepad* pad = SDL_GetGamepadFromID(ids[i]);
    // SDL returns null for a pad that is connected but not opened; its state cannot be read, so it
    // is passed over.
    if (!pad) continue;
    for (int b = 0; b < kNavigationButtons && rest; ++b) {
      rest = !SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(b));
    }
    for (int a = 0; a < SDL_GAMEPAD_AXIS_COUNT && rest; ++a) {
      rest = std::abs(SDL_GetGamepadAxis(pad, static_cast<SDL_GamepadAxis>(a))) <= kAxisRestLimit;
    }
  }
  SDL_free(ids);
  return rest;
}

float RenderOutputHeight() {
  int w = 0, h = 0;
  // Falls back to the window's pixel size when the renderer cannot tell its own.
  if (!SDL_GetRenderOutputSize(gOverlay.host.renderer, &w, &h)) {
    SDL_GetWindowSizeInPixels(gOverlay.host.window, &w, &h);
  }
  return static_cast<float>(h);
}

// Sizes are rescaled from the configured style each time, never compounded.
void UpdateUiScale() {
  const float scale = OverlayUiScale(RenderOutputHeight());
  // Comparing floats for equality works here because OverlayUiScale returns whole quarters, so
  // small changes of height give the very same value.
  if (scale == gOverlay.uiScale) return;
  gOverlay.uiScale = scale;
  ImGuiStyle& style = ImGui::GetStyle();
  style = gOverlay.savedStyle;
  style.ScaleAllSizes(scale);
  // ScaleAllSizes leaves the font alone, so the text needs its own factor.
  style.FontScaleMain = scale;
}

void EndCapture() { gOverlay.capture = kCaptureNone; }

// Ends the editor but not the overlay, so the main window returns on the next frame. The host
// hears of the edits here, in one call, and not during each drag.
void LeaveTouchEditor() {
  gOverlay.touchEditor = false;
  gOverlay.dragging = false;
  SettingsApplied();
}

// Selects and drags touch buttons with the pointer, outside the edit window.
// The buttons live in the main window; the second window's pointer moves none.
void RouteEditorPointer(const SDL_Event& original) {
  if (SDL_GetWindowFromEvent(&original) != gOverlay.host.window) return;
  SDL_Event event = original;  // ImGui wants the window coordinates
  SDL_ConvertEventToRenderCoordinates(gOverlay.host.renderer, &event);
  OverlayState& s = gOverlay;
  if (event.type == SDL_EVENT_MOUSE_BUTTON_DOWN && event.button.button == SDL_BUTTON_LEFT) {
    const ImVec2 scale = ImGui::GetIO().DisplayFramebufferScale;
    // The event is now in render pixels, while editorMin and editorMax are in ImGui's units;
    // dividing by the framebuffer scale brings the pointer back to them. At a scale of 2, x = 600
    // becomes 300.
    const float ix = event.button.x / scale.x, iy = event.button.y / scale.y;
    // A press on the edit window belongs to ImGui. Without this test it would also pick or
    // deselect a touch button lying beneath.
    if (ix >= s.editorMin.x && ix < s.editorMax.x && iy >= s.editorMin.y && iy < s.editorMax.y) return;
    s.selectedButton = PickTouchButton(s.host.touchGeometry, event.button.x, event.button.y);
    // A press that hits no button has already cleared the selection in the line above.
    if (s.selectedButton < 0) return;
    float cx = 0, cy = 0, size = 0;
    s.host.touchGeometry(s.selectedButton, &cx, &cy, &size);
    s.dragging = true;
    // Keeps the distance from pointer to centre, so the button does not jump under the pointer:
    // with the centre at 100 and a press at 108 the offset is -8, and moving to 150 puts the
    // centre at 142.
    s.dragOffsetX = cx - event.button.x;
    s.dragOffsetY = cy - event.button.y;
  } else if (event.type == SDL_EVENT_MOUSE_MOTION && s.dragging && s.selectedButton >= 0) {
    s.host.moveTouchButton(s.selectedButton, event.motion.x + s.dragOffsetX, event.motion.y + s.dragOffsetY);
  } else if (event.type == SDL_EVENT_MOUSE_BUTTON_UP && event.button.button == SDL_BUTTON_LEFT) {
    s.dragging = false;
  }
}

void DrawTouchEditorWindow() {
  OverlayState& s = gOverlay;
  PortSettings& settings = *s.host.settings;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(
      ImVec2(viewport->Pos.x + viewport->Size.x * 0.5f, viewport->Pos.y + viewport->Size.y * 0.22f),
      ImGuiCond_Always, ImVec2(0.5f, 0.0f));
  ImGui::SetNextWindowBgAlpha(0.85f);
  ImGui::Begin("Edit touch controls", nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize);
  const float itemWidth = kEditorItemWidth * s.uiScale;
  ImGui::TextUnformatted("Drag the buttons to move them.");
  if (s.selectedButton >= 0 && s.selectedButton < kTouchButtonCount) {
    TouchButtonLayout& button = settings.touch[s.selectedButton];
    // The setting holds a fraction and the slider shows it times 100: 0.12 appears as 12.0. It is
    // written back only on a change, so merely showing it adds no rounding.
    float size = button.size * 100.0f;
    ImGui::SetNextItemWidth(itemWidth);
    if (ImGui::SliderFloat("Size", &size, 2.0f, 25.0f, "%.1f")) button.size = size / 100.0f;
    if (s.selectedButton == kTouchMenu) {
      ImGui::TextUnformatted("This button opens the menu.");
    } else {
      ImGui::SetNextItemWidth(itemWidth);
      // The item count is kBindFastForward, so the list ends before that label and offers "A" to
      // "L". The index chosen is stored directly as the button's key.
      ImGui::Combo("Function", &button.key, kBindingLabels, kBindFastForward);
    }
  } else {
    ImGui::TextUnformatted("Tap a button to change its size or function.");
  }
  ImGui::SetNextItemWidth(itemWidth);
  // Applied when the editor closes. Even at 0 the editor draws the buttons
  // (at 25 at least), so they can still be found and moved.
  DrawOption(settings, kOptionTouchOpacity);
  if (ImGui::Button("Done")) LeaveTouchEditor();
  ImGui::SameLine();
  if (ImGui::Button("Reset")) {
    ResetTouchLayout(settings);
    // The selection is dropped, so the size and function controls disappear until a button is
    // picked again.
    s.selectedButton = -1;
  }
  // Taken at the end, when the window has its position for this frame; RouteEditorPointer uses the
  // rectangle for the events that follow.
  s.editorMin = ImGui::GetWindowPos();
  s.editorMax = ImVec2(s.editorMin.x + ImGui::GetWindowWidth(), s.editorMin.y + ImGui::GetWindowHeight());
  ImGui::End();
}

void DrawCaptureWindow() {
  OverlayState& s = gOverlay;
  const char* name = kBindingLabels[s.captureBinding];
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::Begin("##capture", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
  if (s.capture == kCaptureKey) {
    ImGui::Text("Press a key for \"%s\".", name);
    ImGui::TextDisabled("Esc cancels, Delete leaves it unbound.");
  } else {
    const uint64_t seconds = (SDL_GetTicksNS() - s.captureStartNs) / 1000000000u;
    // Whole elapsed seconds are subtracted, so 1.9 s still shows 4. This is display only:
    // DrawOptionsMenu ends the capture. The test for 5 keeps the unsigned count from turning into
    // a negative number on the screen.
    const int left = seconds >= 5 ? 0 : 5 - static_cast<int>(seconds);
    ImGui::Text("Press a button or move a stick for \"%s\".", name);
    ImGui::TextDisabled("Cancels in %d s.", left);
  }
  if (ImGui::Button("Cancel")) EndCapture();
  ImGui::SameLine();
  if (ImGui::Button("Clear")) {
    PortSettings& settings = *s.host.settings;
    // `capture` still tells which half of the binding to clear, so EndCapture has to come after
    // this.
    if (s.capture == kCaptureKey) {
      settings.bindings[s.captureBinding].scancode = 0;
    } else {
      ClearGamepadBinding(settings, s.captureBinding);
    }
    EndCapture();
    SettingsApplied();
  }
  ImGui::End();
}

void DrawMainWindow() {
  OverlayState& s = gOverlay;
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  // The smaller of 94% of the viewport and the scaled width: at scale 2 in a viewport 1280 wide,
  // min(1203.2, 1520) gives 1203.2.
  const float width = std::min(0.94f * viewport->Size.x, kMainWindowWidth * s.uiScale);
  ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(width, 0.92f * viewport->Size.y), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(0.92f);
  ImGui::Begin("Kestrune: Harrowdeep", nullptr,
               ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse);

  ImGui::BeginChild("nav", ImVec2(kNavWidth * s.uiScale, 0.0f), ImGuiChildFlags_Borders);
  // Only noted here and acted on after ImGui::End, so the host's quit callback never runs between
  // a Begin and its End.
  bool quit = false;
  if (ImGui::Selectable("Resume")) CloseOverlay();
  ImGui::Separator();
  for (int page = 0; page < kPageCount; ++page) {
    if (ImGui::Selectable(OverlayPageTitle(page), s.page == page)) {
      s.page = page;
      // A message belongs to the page it arose on, so choosing a page clears it.
      s.status[0] = '\0';
    }
  }
  ImGui::Separator();
  if (ImGui::Selectable("Quit game")) quit = true;
  ImGui::EndChild();

  ImGui::SameLine();
  // The status line stands under the page, outside its scrolling region: at
  // the end of a page taller than the window it was cut off or scrolled
  // out of sight.
  ImGui::BeginGroup();
  const float statusHeight = s.status[0] != '\0' ? ImGui::GetFrameHeightWithSpacing() : 0.0f;
  // A negative height makes the child stop that far above the bottom, which leaves room for the
  // status line; 0 takes all the height left.
  ImGui::BeginChild("page", ImVec2(0.0f, -statusHeight));
  ImGui::PushItemWidth(0.55f * ImGui::GetContentRegionAvail().x);
  ImGui::SeparatorText(OverlayPageTitle(s.page));
  DrawOverlayPage(s);
  ImGui::PopItemWidth();
  ImGui::EndChild();
  if (s.status[0] != '\0') {
    ImGui::TextColored(kStatusColour, "%s", s.status);
    s.statusMin = ImGui::GetItemRectMin();
    s.statusMax = ImGui::GetItemRectMax();
    s.statusVisibleBottom = ImGui::GetWindowPos().y + ImGui::GetWindowHeight();
  }
  ImGui::EndGroup();
  ImGui::End();

  if (quit) {
    CloseOverlay();
    s.host.quit();
  }
}

}  // namespace

OverlayState& Overlay() { return gOverlay; }

// Drops a running capture or drag without binding or moving anything further. The ImGui context
// and the chosen page stay, so the menu reopens where it was.
void CloseOverlay() {
  gOverlay.open = false;
  gOverlay.touchEditor = false;
  gOverlay.dragging = false;
  gOverlay.capture = kCaptureNone;
}

// settingsApplied may be null in the host record. The quit and touch callbacks are called in this
// file without such a test, so the host must supply them.
void SettingsApplied() {
  if (gOverlay.host.settingsApplied) gOverlay.host.settingsApplied();
}

// Notes the start time for the gamepad timeout and turns navigation off, so the press that chose
// the binding does not also work the prompt. DrawOptionsMenu turns it on again once the pads are
// at rest.
void StartCapture(CaptureState kind, int binding) {
  gOverlay.capture = kind;
  gOverlay.captureBinding = binding;
  gOverlay.captureStartNs = SDL_GetTicksNS();
  gOverlay.waitForRelease = true;
  SetGamepadNavigation(false);
}

void SetStatusLine(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(gOverlay.status, sizeof gOverlay.status, format, args);
  va_end(args);
}

// Rounds down to quarter steps within 1 to 4: a height of 1080 gives 1080 / 380 = 2.84, times 4 is
// 11.4, cut to 11, so 2.75. Heights below 380 stay at 1, and from 1520 on the result is 4.
float OverlayUiScale(float outputHeight) {
  const float scale = std::clamp(outputHeight / kUiScaleReferenceHeight, 1.0f, kMaxUiScale);
  return std::floor(scale * 4.0f) / 4.0f;
}

bool InitOptionsMenu(const MenuHost& host) {
  gOverlay = OverlayState{};
  gOverlay.host = host;
  gOverlay.uiScale = 1.0f;
  gOverlay.selectedButton = -1;
  if (!IMGUI_CHECKVERSION()) return false;
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // With null names ImGui writes no layout or log file into the current directory.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
  ApplyStyle(ImGui::GetStyle());
  // Saved at scale 1, after the colours and sizes are set; UpdateUiScale starts from this copy at
  // each change of scale.
  gOverlay.savedStyle = ImGui::GetStyle();
  if (!ImGui_ImplSDL3_InitForSDLRenderer(host.window, host.renderer)) {
    ImGui::DestroyContext();
    return false;
  }
  // A failure undoes the steps done so far in reverse order. `started` stays false, so
  // OpenOptionsMenu and ShutdownOptionsMenu then do nothing.
  if (!ImGui_ImplSDLRenderer3_Init(host.renderer)) {
    ImGui_ImplSDL3_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  gOverlay.started = true;
  return true;
}

// The back ends go before the context because they keep their data in it. Clearing `started` makes
// a second call return at once.
void ShutdownOptionsMenu() {
  if (!gOverlay.started) return;
  ImGui_ImplSDLRenderer3_Shutdown();
  ImGui_ImplSDL3_Shutdown();
  ImGui::DestroyContext();
  gOverlay.started = false;
  gOverlay.open = false;
}

// Begins at the main window, whatever was active before. Navigation waits for release so that a
// button held while opening the menu does not press an entry.
void OpenOptionsMenu() {
  if (!gOverlay.started) return;
  gOverlay.open = true;
  gOverlay.touchEditor = false;
  gOverlay.capture = kCaptureNone;
  gOverlay.status[0] = '\0';
  gOverlay.waitForRelease = true;
  SetGamepadNavigation(false);
}

bool IsOptionsMenuOpen() { return gOverlay.open; }
bool IsTouchEditorActive() { return gOverlay.open && gOverlay.touchEditor; }

void RouteMenuEvent(const SDL_Event& event) {
  OverlayState& s = gOverlay;
  if (!s.open) return;
  PortSettings& settings = *s.host.settings;
  // Only kPass leaves the switch and goes on to ImGui; the other actions return, so a key or
  // button taken by a capture does not also work a widget. The binding cases end the capture
  // before telling the host.
  switch (MenuEventActionFor(s.capture, ClassifyMenuEvent(event))) {
    case MenuEventAction::kPass: break;
    case MenuEventAction::kDrop: return;
    case MenuEventAction::kCancelCapture: EndCapture(); return;
    case MenuEventAction::kClearKey:
      settings.bindings[s.captureBinding].scancode = 0;
      EndCapture();
      SettingsApplied();
      return;
    case MenuEventAction::kBindKey:
      BindCapturedKey(settings, s.captureBinding, event.key.scancode);
      EndCapture();
      SettingsApplied();
      return;
    case MenuEventAction::kBindButton:
      BindCapturedButton(settings, s.captureBinding, event.gbutton.button);
      EndCapture();
      SettingsApplied();
      return;
    case MenuEventAction::kBindAxis:
      BindCapturedAxis(settings, s.captureBinding, event.gaxis.axis, event.gaxis.value);
      EndCapture();
      SettingsApplied();
      return;
    case MenuEventAction::kClose:
      // Closing goes back one level: from the touch editor to the main window, and from there to
      // the game.
      if (s.touchEditor) {
        LeaveTouchEditor();
      } else {
        CloseOverlay();
      }
      return;
  }
  // ImGui gets the event afterwards as well, since the edit window's own slider and buttons need
  // it.
  if (s.touchEditor) RouteEditorPointer(event);
  ImGui_ImplSDL3_ProcessEvent(&event);
}

void DrawOptionsMenu() {
  OverlayState& s = gOverlay;
  if (!s.open) return;
  if (s.waitForRelease && GamepadsAtRest()) {
    s.waitForRelease = false;
    SetGamepadNavigation(true);
  }
  // Checked before drawing, so an expired capture shows the main window in this same frame. A key
  // capture has no time limit.
  if (s.capture == kCaptureGamepad && SDL_GetTicksNS() - s.captureStartNs > kGamepadCaptureTimeoutNs) {
    EndCapture();
  }
  // Done before NewFrame, so the whole frame is laid out at one scale.
  UpdateUiScale();

  ImGui_ImplSDLRenderer3_NewFrame();
  ImGui_ImplSDL3_NewFrame();
  ImGui::NewFrame();
  if (s.touchEditor) {
    DrawTouchEditorWindow();
  } else if (s.capture != kCaptureNone) {
    DrawCaptureWindow();
  } else {
    DrawMainWindow();
  }
  ImGui::Render();
  // Render only prepares the draw lists, so the touch buttons drawn here lie beneath the edit
  // window, which is painted next. The flags are tested again because "Done" may have closed the
  // editor during this frame.
  if (s.touchEditor && s.open) s.host.drawTouchEditor(s.selectedButton);
  ImGui_ImplSDLRenderer3_RenderDrawData(ImGui::GetDrawData(), s.host.renderer);
}
