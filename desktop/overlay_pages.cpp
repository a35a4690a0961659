// The options overlay's pages other than the quick saves.
#include <imgui.h>

#include <cfloat>
#include <cstdio>
#include <iterator>

#include "desktop/overlay_bindings.h"
#include "desktop/overlay_quick_saves.h"
#include "desktop/overlay_state.h"

namespace {

// One description under each second-screen view's label.
constexpr const char* kSecondScreenDescriptions[] = {
    "Nothing on the second screen.",  // kSecondScreenOff
    "The whole map with every unit. Tap a tile to move the cursor there; tap the cursor to "
    "select.",  // kSecondScreenMap
    "The stats and items of the unit under the cursor, and the full forecast when you pick a "
    "target.",  // kSecondScreenUnit
    "Your units, the enemies and the other armies with their HP. Tap one to put the cursor on "
    "it.",  // kSecondScreenArmy
};
// The page looks descriptions up by view number, so the array needs one more entry than the
// option's highest value. Raising that maximum without adding a text stops the build.
static_assert(std::size(kSecondScreenDescriptions) == Option(kOptionSecondScreen).max + 1);

PortSettings& Settings(OverlayState& state) { return *state.host.settings; }

// Draws one table row per binding, with a button for its key and one for its gamepad input. A
// click changes no binding here: it passes the row's index to StartCapture. The labels are rebuilt
// in each frame, so a new binding shows up without further work.
void DrawControlsPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  DrawDescription("Pick a box, then press the new key or button.");
  constexpr ImGuiTableFlags kFlags = ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp;
  if (ImGui::BeginTable("bindings", 3, kFlags)) {
    ImGui::TableSetupColumn("Button", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn("Gamepad", ImGuiTableColumnFlags_WidthStretch, 1.6f);
    ImGui::TableHeadersRow();
    for (int i = 0; i < kBindingCount; ++i) {
      // ImGui tells widgets apart by their ID, which comes from the label. Two unbound rows both
      // read "-", so the row index is pushed to keep their buttons distinct.
      ImGui::PushID(i);
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::AlignTextToFramePadding();
      ImGui::TextUnformatted(kBindingLabels[i]);
      ImGui::TableNextColumn();
      char label[112];
      // ImGui does not show what follows "##" but counts it towards the ID. Without the suffixes,
      // a key and a gamepad button with the same text in one row would clash.
      std::snprintf(label, sizeof label, "%s##key", KeyBindingLabel(settings.bindings[i]));
      // A width of -FLT_MIN stretches the button to the right edge of its column, and a height of
      // 0 takes the default.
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
  if (DrawOption(settings, kOptionStickDeadzone)) SettingsApplied();
  if (ImGui::Button("Reset controls")) {
    ResetInputBindings(settings);
    SettingsApplied();
  }
}

// Collects the results of all its widgets, so that SettingsApplied runs at most once per frame
// however many of them report a change.
void DrawVideoPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  bool changed = false;
  // `|=` evaluates its right side even when `changed` is already true. With a short-circuiting
  // `||`, the widgets after a changed one would not be drawn in that frame.
  changed |= DrawOption(settings, kOptionFullscreen);
  changed |= DrawOption(settings, kOptionIntegerScaling);
  changed |= DrawOption(settings, kOptionSmoothScaling);
  changed |= DrawOption(settings, kOptionFilter);
  changed |= DrawOption(settings, kOptionWidescreen);
  DrawDescription(
      "Shows more of the battle map on the sides instead of black bars (Auto: as wide as the screen). The "
      "game doesn't change: you only see more. Menus, battle scenes and cutscenes stay 3:2 in the middle, "
      "and "
      "maps narrower than the screen keep black bars.");
  changed |= DrawOption(settings, kOptionVsync);
  DrawDescription("VSync stops tearing, but can add a little latency.");
  if (changed) SettingsApplied();
}

void DrawSecondScreenPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  DrawDescription("Opens in a second window (on another monitor if there is one).");
  const OptionDescriptor& option = Option(kOptionSecondScreen);
  // The view number serves as the label index, the description index and the value stored in the
  // settings, so the three have to stay in the same order.
  for (int view = option.min; view <= option.max; ++view) {
    // RadioButton stores `view` itself when clicked. It also returns true for a click on the view
    // already chosen, so the settings are then applied again unchanged.
    if (ImGui::RadioButton(option.labels[view], &(settings.*option.number), view)) SettingsApplied();
    ImGui::Indent();
    DrawDescription(kSecondScreenDescriptions[view]);
    ImGui::Unindent();
  }
  DrawDescription(
      "The tabs at the top of the second screen switch between the views while you play, and its buttons "
      "press A, B, L, R, Select and Start.");
}

void DrawSoundSpeedPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  // A slider reports a change in each frame in which a drag moves its value, so SettingsApplied
  // can run many times during one drag.
  if (DrawOption(settings, kOptionVolume)) SettingsApplied();
  ImGui::SeparatorText("Fast forward");
  if (DrawOption(settings, kOptionFastForwardSpeed)) SettingsApplied();
  if (DrawOption(settings, kOptionFastForwardToggle)) SettingsApplied();
  // Shown for information: this page reads the binding but offers no way to change it.
  const InputBinding& binding = settings.bindings[kBindFastForward];
  char pad[96];
  GamepadBindingLabel(binding, pad, sizeof pad);
  ImGui::Text("Key: %s \u00b7 Gamepad: %s (change them in Controls).", KeyBindingLabel(binding), pad);
}

void DrawTouchPage(OverlayState& state) {
  PortSettings& settings = Settings(state);
  if (DrawOption(settings, kOptionTouchControls)) SettingsApplied();
  DrawDescription("Automatic: shown when you touch the screen, hidden when you use a gamepad.");
  if (DrawOption(settings, kOptionTouchOpacity)) SettingsApplied();
  if (ImGui::Button("Edit position and size...")) {
    state.touchEditor = true;
    // -1 means no button, so a selection left from an earlier edit does not carry over.
    state.selectedButton = -1;
  }
  ImGui::SameLine();
  if (ImGui::Button("Reset layout")) {
    ResetTouchLayout(settings);
    SettingsApplied();
  }
}

// Pairs a page's title with the function that draws its body. OverlayPage values index the table,
// so a new page needs its enum value and its row at the same position.
struct PageEntry {
  const char* title;
  void (*draw)(OverlayState& state);
};
constexpr PageEntry kPages[] = {
    {"Quick saves", DrawQuickSavesPage},      // kPageQuickSaves
    {"Controls", DrawControlsPage},           // kPageControls
    {"Video", DrawVideoPage},                 // kPageVideo
    {"Second screen", DrawSecondScreenPage},  // kPageSecondScreen
    {"Sound and speed", DrawSoundSpeedPage},  // kPageSoundSpeed
    {"Touch controls", DrawTouchPage},        // kPageTouch
};
// This compares the counts alone; the order of the rows has to be kept in step with OverlayPage by
// hand.
static_assert(std::size(kPages) == kPageCount);

}  // namespace

// The descriptor's kind picks the widget, and its member pointer says which setting the widget
// edits. The new value is already stored when this returns true, so what remains for the caller is
// SettingsApplied.
bool DrawOption(PortSettings& settings, OptionId id) {
  const OptionDescriptor& option = Option(id);
  if (!option.label) return false;  // drawn by its page in a shape of its own
  switch (option.kind) {
    case OptionKind::kInteger:
      // Typed-in values are held to the range too: the reader would refuse
      // anything outside it on the next start.
      return ImGui::SliderInt(option.label, &(settings.*option.number), option.min, option.max, option.format,
                              ImGuiSliderFlags_AlwaysClamp);
    case OptionKind::kBoolean: {
      bool& flag = settings.*option.flag;
      // A flag without value labels becomes a check box. With them it becomes a list of two, entry
      // 0 for false and entry 1 for true.
      if (!option.labels) return ImGui::Checkbox(option.label, &flag);
      // Combo edits an int, so the flag goes through a copy and is written back after a change.
      int value = flag ? 1 : 0;
      if (!ImGui::Combo(option.label, &value, option.labels, 2)) return false;
      flag = value == 1;
      return true;
    }
    case OptionKind::kChoice:
      // Combo wants a count, and the values start at 0: a maximum of 3 means four labels.
      return ImGui::Combo(option.label, &(settings.*option.number), option.labels, option.max + 1);
  }
  return false;
}

// `page` must lie between 0 and kPageCount - 1, as it indexes the table directly.
const char* OverlayPageTitle(int page) { return kPages[page].title; }

void DrawOverlayPage(OverlayState& state) { kPages[state.page].draw(state); }

void DrawDescription(const char* text) {
  // Needs the matching pop below, or the widgets drawn afterwards would be dimmed too.
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  // Going through "%s" keeps a percent sign in the text from being read as a format.
  ImGui::TextWrapped("%s", text);
  ImGui::PopStyleColor();
}
