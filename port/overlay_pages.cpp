// The options overlay's pages other than the quick saves.
#include <imgui.h>

#include <cfloat>
#include <cstdio>
#include <iterator>

#include "port/overlay_bindings.h"
#include "port/overlay_quick_saves.h"
#include "port/overlay_state.h"

namespace {

// A combo box stores the index of the chosen label in the setting, so the labels must stand in the
// order of the setting's constants. The assertions on these tables catch a missing or extra label,
// but not two that are swapped.
constexpr const char* kFilterLabels[] = {"None", "LCD (pixel grid)", "CRT (scanlines)"};
static_assert(std::size(kFilterLabels) == kFilterCrt + 1);
constexpr const char* kWidescreenLabels[] = {"Off (like the QVK)", "Auto", "16:10", "16:9", "2:1"};
static_assert(std::size(kWidescreenLabels) == kWidescreen2x1 + 1);
// Index 0 is hold and 1 is toggle; DrawSoundSpeedPage converts between this index and a bool.
constexpr const char* kFastForwardLabels[] = {"Hold", "Toggle"};
constexpr const char* kTouchShowLabels[] = {"Automatic", "Always", "Never"};
static_assert(std::size(kTouchShowLabels) == kTouchControlsOff + 1);

struct SecondScreenChoice {
  const char* label;
  const char* description;
};
// The position of an entry is the value its radio button stores in second_screen.
constexpr SecondScreenChoice kSecondScreenChoices[] = {
    {"Off", "Nothing on the second screen."},  // kSecondScreenOff
    {"Battle map",
     "The whole map with every unit. Tap a tile to move the cursor there; tap the cursor to "
     "select."},  // kSecondScreenMap
    {"Unit and battle forecast",
     "The stats and items of the unit under the cursor, and the full forecast when you pick a "
     "target."},  // kSecondScreenUnit
    {"Army list",
     "Your units, the enemies and the other armies with their HP. Tap one to put the cursor on "
     "it."},  // kSecondScreenArmy
};
static_assert(std::size(kSecondScreenChoices) == kSecondScreenArmy + 1);

// The pages edit the shell's own settings record in place, so a widget's change is there at once;
// SettingsApplied is then called to announce it.
PortSettings& Settings(OverlayState& state) { return *state.host.settings; }

// A click on a box only starts a capture for that binding and device. The binding itself is not
// changed here, and the labels are built anew from the settings on each frame, so a new binding
// shows up by itself.
void DrawControlsPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  DrawDescription("Pick a box, then press the new key or button.");
  constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp;
  // EndTable may be called only when BeginTable returned true, hence its place inside this block.
  if (ImGui::BeginTable("bindings", 3, kFlags)) {
    ImGui::TableSetupColumn("Button", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    // The widths are shares of 1, 1 and 1.6, which gives the gamepad column about 44% of the table
    // for its longer labels.
    ImGui::TableSetupColumn("Gamepad", ImGuiTableColumnFlags_WidthStretch, 1.6f);
    ImGui::TableHeadersRow();
    for (int i = 0; i < kBindingCount; ++i) {
      // Rows whose bindings have the same label would otherwise share a widget identity, and a
      // click could not tell them apart.
      ImGui::PushID(i);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      // Lowers the plain text to line up with the text inside the framed buttons of the same row.
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(kBindingLabels[i]);
      ImGui::TableNextColumn();
      char label[112];
      // ImGui hides what follows "##" but counts it in the identity, so the two buttons of a row
      // stay distinct even when their visible labels are equal.
      std::snprintf(label, sizeof label, "%s##key", KeyBindingLabel(settings.bindings[i]));
      // A width of -FLT_MIN stretches the button to the right edge of its column.
      if (ImGui::Button(label, ImVec2(-FLT_MIN, 0.0f))) StartCapture(kCaptureKey, i);
      ImGui::TableNextColumn();
      char pad[96];
      GamepadBindingLabel(settings.bindings[i], pad, sizeof pad);
      std::snprintf(label, sizeof label, "%s##pad", pad);
      if (ImGui::Button(label, ImVec2(-FLT_MIN, 0.0f))) StartCapture(kCaptureGamepad, i);
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  // The slider returns true on each change of value, so a drag applies the settings repeatedly,
  // not just on release.
  if (ImGui::SliderInt("Stick dead zone", &settings.stick_deadzone, 5, 95, "%d %%")) SettingsApplied();
  if (ImGui::Button("Reset controls")) {
    ResetInputBindings(settings);
    SettingsApplied();
  }
}

// Collects the changes of all widgets and applies them once at the end. The non-short-circuit |=
// matters: with || a changed widget would keep the ones after it from being drawn in that frame.
void DrawVideoPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  bool changed = false;
  changed |= ImGui::Checkbox("Fullscreen", &settings.fullscreen);
  changed |= ImGui::Checkbox("Integer scaling (even pixels)", &settings.integer_scaling);
  changed |= ImGui::Checkbox("Smooth filter (bilinear)", &settings.smooth_scaling);
  changed |= ImGui::Combo("Effect", &settings.filter, kFilterLabels, std::size(kFilterLabels));
  changed |=
      ImGui::Combo("Widescreen", &settings.widescreen, kWidescreenLabels, std::size(kWidescreenLabels));
  DrawDescription(
      "Shows more of the battle map on the sides instead of black bars (Auto: as wide as the screen). The "
      "game doesn't change: you only see more. Menus, battle scenes and cutscenes stay 3:2 in the middle, "
      "and "
      "maps narrower than the screen keep black bars.");
  changed |= ImGui::Checkbox("Vertical sync (VSync)", &settings.vsync);
  DrawDescription("VSync stops tearing, but can add a little latency.");
  if (changed) SettingsApplied();
}

void DrawSecondScreenPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  DrawDescription("Opens in a second window (on another monitor if there is one).");
  for (int view = 0; view < static_cast<int>(std::size(kSecondScreenChoices)); ++view) {
    // The button writes its view into the setting when clicked. It also returns true for a click
    // on the view already chosen, which applies the settings again.
    if (ImGui::RadioButton(kSecondScreenChoices[view].label, &settings.second_screen, view))
      SettingsApplied();
    ImGui::Indent();
    DrawDescription(kSecondScreenChoices[view].description);
    ImGui::Unindent();
  }
  DrawDescription(
      "The tabs at the top of the second screen switch between the views while you play, and its buttons "
      "press A, B, L, R, Select and Start.");
}

void DrawSoundSpeedPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  if (ImGui::SliderInt("Volume", &settings.volume, 0, 100, "%d %%")) SettingsApplied();
  ImGui::SeparatorText("Fast forward");
  if (ImGui::SliderInt("Speed", &settings.fast_forward_speed, 2, 10, "x%d")) SettingsApplied();
  // The combo needs an int while the setting is a bool, so it works on a copy that is written back
  // only after a change.
  int toggle = settings.fast_forward_toggle ? 1 : 0;
  if (ImGui::Combo("Button", &toggle, kFastForwardLabels, std::size(kFastForwardLabels))) {
    settings.fast_forward_toggle = toggle == 1;
    SettingsApplied();
  }
  // Shown for information only; this page has no widget that changes the binding.
  const InputBinding& binding = settings.bindings[kBindFastForward];
  char pad[96];
  GamepadBindingLabel(binding, pad, sizeof pad);
  ImGui::Text("Key: %s \u00b7 Gamepad: %s (change them in Controls).", KeyBindingLabel(binding), pad);
}

void DrawTouchPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  if (ImGui::Combo("Show", &settings.touch_controls, kTouchShowLabels, std::size(kTouchShowLabels))) {
    SettingsApplied();
  }
  DrawDescription("Automatic: shown when you touch the screen, hidden when you use a gamepad.");
  if (ImGui::SliderInt("Opacity", &settings.touch_opacity, 0, 100, "%d %%")) SettingsApplied();
  if (ImGui::Button("Edit position and size...")) {
    // Only switches the overlay's state to the touch editor, dropping any earlier selection; the
    // editor is not drawn by this page.
    state.touchEditor = true;
    state.selectedButton = -1;
  }
  ImGui::SameLine();
  if (ImGui::Button("Reset layout")) {
    ResetTouchLayout(settings);
    SettingsApplied();
  }
}

struct PageEntry {
  const char* title;
  void (*draw)(OverlayState& state);
};
// Indexed by the page constants, so a new page must take the same position here as in them. The
// assertion below checks the number of entries, not their order.
constexpr PageEntry kPages[] = {
    {"Quick saves", DrawQuickSavesPage},      // kPageQuickSaves
    {"Controls", DrawControlsPage},           // kPageControls
    {"Video", DrawVideoPage},                 // kPageVideo
    {"Second screen", DrawSecondScreenPage},  // kPageSecondScreen
    {"Sound and speed", DrawSoundSpeedPage},  // kPageSoundSpeed
    {"Touch controls", DrawTouchPage},        // kPageTouch
};
static_assert(std::size(kPages) == kPageCount);

}  // namespace

// Neither this nor DrawOverlayPage checks the range: the page must be from 0 to kPageCount - 1.
const char* OverlayPageTitle(int page) { return kPages[page].title; }

void DrawOverlayPage(OverlayState& state) { kPages[state.page].draw(state); }

void DrawDescription(const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  // The text goes through "%s" so that a percent sign in it is printed and not read as a format.
  ImGui::TextWrapped("%s", text);
  // Each pushed colour needs its pop, or the text drawn afterwards would stay dimmed.
  ImGui::PopStyleColor();
}
