// The options' descriptor table against everything that takes from it: each
// entry's values must survive the file, and the reader and the overlay's
// widgets must accept exactly the entry's range.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/options_overlay.h"
#include "desktop/overlay_state.h"
#include "desktop/settings.h"
#include "desktop/shell_menu.h"
#include "tests/desktop/shell_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

PortSettings Defaults() {
  PortSettings settings;
  InitDefaultSettings(settings);
  return settings;
}

PortSettings ReadText(const std::string& text, PortSettings settings) {
  FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
  EXPECT_NE(stream, nullptr);
  if (stream) {
    ReadSettings(settings, stream);
    std::fclose(stream);
  }
  return settings;
}

std::string SettingLine(const OptionDescriptor& option, const std::string& value) {
  return std::string("[") + option.section + "]\n" + option.key + " = " + value + "\n";
}

// Both ends of the range, their neighbours inside and the default; every
// value of a choice or a boolean.
std::vector<int32_t> SampleValues(const OptionDescriptor& option) {
  if (option.kind != OptionKind::kInteger) {
    std::vector<int32_t> all;
    for (int32_t value = option.min; value <= option.max; ++value) all.push_back(value);
    return all;
  }
  return {option.min, option.min + 1, option.defaultValue, option.max - 1, option.max};
}

// A value within range that no end of the range equals.
int32_t Inside(const OptionDescriptor& option) { return option.min + (option.max - option.min) / 2; }

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper;
}

TEST(OptionTableTest, EveryValueIsReadBackAsWritten) {
  TempDir dir;
  const std::string path = dir.File("settings.ini");
  for (const OptionDescriptor& option : kOptionTable) {
    for (const int32_t value : SampleValues(option)) {
      SCOPED_TRACE(std::string(option.key) + " = " + std::to_string(value));
      PortSettings written = Defaults();
      SetOptionValue(written, option, value);
      ASSERT_TRUE(SaveSettingsFile(written, path.c_str()));
      // Starting from another value, so that a key the reader skips shows.
      PortSettings read = Defaults();
      SetOptionValue(read, option, value == option.min ? option.max : option.min);
      ASSERT_TRUE(LoadSettingsFile(read, path.c_str()));
      EXPECT_EQ(OptionValue(read, option), value);
      EXPECT_TRUE(read == written) << dir.Read("settings.ini");
    }
  }
}

TEST(OptionTableTest, TheReaderTakesTheWholeRangeAndNothingOutside) {
  for (const OptionDescriptor& option : kOptionTable) {
    if (option.kind != OptionKind::kInteger) continue;
    PortSettings start = Defaults();
    SetOptionValue(start, option, Inside(option));
    const struct {
      int32_t written;
      int32_t read;
    } cases[] = {
        {option.min - 1, Inside(option)},
        {option.min, option.min},
        {option.max, option.max},
        {option.max + 1, Inside(option)},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(option.key) + " = " + std::to_string(c.written));
      EXPECT_EQ(OptionValue(ReadText(SettingLine(option, std::to_string(c.written)), start), option), c.read);
    }
  }
}

TEST(OptionTableTest, ChoicesAreReadByTheirWordsInAnyCase) {
  for (const OptionDescriptor& option : kOptionTable) {
    if (option.kind != OptionKind::kChoice) continue;
    PortSettings start = Defaults();
    for (int32_t value = option.min; value <= option.max; ++value) {
      SCOPED_TRACE(std::string(option.key) + " = " + option.words[value]);
      SetOptionValue(start, option, value == option.min ? option.max : option.min);
      EXPECT_EQ(OptionValue(ReadText(SettingLine(option, option.words[value]), start), option), value);
      EXPECT_EQ(OptionValue(ReadText(SettingLine(option, Upper(option.words[value])), start), option), value);
    }
    SCOPED_TRACE(option.key);
    SetOptionValue(start, option, option.max);
    const int32_t unlisted = option.unlistedValue >= 0 ? option.unlistedValue : option.max;
    EXPECT_EQ(OptionValue(ReadText(SettingLine(option, "bogus"), start), option), unlisted);
    EXPECT_EQ(OptionValue(ReadText(SettingLine(option, "yes"), start), option),
              option.yesValue >= 0 ? option.yesValue : unlisted);
  }
}

int gApplied;

// The overlay in a started shell, as in the overlay's own tests, with text
// typed into its sliders the way a user can after Ctrl+click or Enter.
class OptionWidgetTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Start();
    ResizeMainWindow(960, 720);
    MenuHost host = BuildMenuHost();
    host.settingsApplied = [] { ++gApplied; };
    ShutdownOptionsMenu();
    ASSERT_TRUE(InitOptionsMenu(host));
    gApplied = 0;
  }

  // The window whose name begins with `prefix` (a child window's name is
  // its parent's, "/", its own and a number).
  static ImGuiWindow* FindWindow(std::string_view prefix) {
    for (ImGuiWindow* window : GImGui->Windows) {
      if (std::string_view(window->Name).substr(0, prefix.size()) == prefix) return window;
    }
    return nullptr;
  }

  static void TypeIntoSlider(std::string_view windowPrefix, const char* label, const std::string& text) {
    DrawOptionsMenu();
    ImGuiWindow* window = FindWindow(windowPrefix);
    ASSERT_NE(window, nullptr) << windowPrefix;
    ImGui::ActivateItemByID(window->GetID(label));
    GImGui->NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
    DrawOptionsMenu();  // now a text field with its text selected
    ASSERT_TRUE(ImGui::TempInputIsActive(window->GetID(label))) << label;
    ImGuiIO& io = ImGui::GetIO();
    io.AddInputCharactersUTF8(text.c_str());
    DrawOptionsMenu();
    io.AddKeyEvent(ImGuiKey_Enter, true);
    DrawOptionsMenu();
    io.AddKeyEvent(ImGuiKey_Enter, false);
    DrawOptionsMenu();
  }
};

TEST_F(OptionWidgetTest, SlidersHoldTypedValuesToTheOptionsRange) {
  const struct {
    const char* name;
    int page;
    bool editor;  // the touch editor's window instead of the page
    OptionId option;
  } cases[] = {
      {"stick dead zone", kPageControls, false, kOptionStickDeadzone},
      {"volume", kPageSoundSpeed, false, kOptionVolume},
      {"fast forward speed", kPageSoundSpeed, false, kOptionFastForwardSpeed},
      {"touch opacity on its page", kPageTouch, false, kOptionTouchOpacity},
      {"touch opacity in the editor", kPageTouch, true, kOptionTouchOpacity},
  };
  for (const auto& c : cases) {
    const OptionDescriptor& option = Option(c.option);
    for (const int32_t typed : {option.max + 1, option.min - 1, option.max + 1000, option.min - 1000}) {
      SCOPED_TRACE(std::string(c.name) + ", typed " + std::to_string(typed));
      SetOptionValue(ActiveSettings(), option, Inside(option));
      gApplied = 0;
      OpenOptionsMenu();
      Overlay().page = c.page;
      Overlay().touchEditor = c.editor;
      TypeIntoSlider(c.editor ? "Edit touch controls" : "Kestrune: Harrowdeep/page_", option.label,
                     std::to_string(typed));
      EXPECT_EQ(OptionValue(ActiveSettings(), option), typed > option.max ? option.max : option.min);
      EXPECT_EQ(gApplied > 0, !c.editor) << "pages apply at once, the editor when it closes";
      CloseOverlay();
    }
  }
}

}  // namespace
