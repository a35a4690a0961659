// The link arena's front end end to end, headless, by injected keys, on a
// save image with games in slots 0 and 2 and no arena block:
//   the lobby (only the terminal offered); the terminal: a new team in team
//   slot 0 from game slot 2; Pick Units: three units and one refused as
//   ineligible; Start; B opens the quit dialog and B closes it; the name
//   "AB" typed as "Ab" with R turning the b;
//   the end key; the list shows the team; B; the lobby now offers 1-3.
// The test ROM draws the hand, the screens' titles, the save panels' plates
// and titles and the rankings' blocks of its own, so that the picture shows
// them. After every step the log shows the sounds and the rows of text that
// read anew since the step before, the screens' labels and states and, at the
// end, the stored team's bytes; it equals the pinned log in golden/.
//
// To write the log anew after a deliberate change, run the test with
// KVD_UPDATE_GOLDEN=1 and read the difference before committing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/team_name_entry_grid.h"
#include "engine/core/play_clock.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/ui/help_box.h"
#include "link/arena_modes.h"
#include "link/arena_results.h"
#include "link/arena_rules.h"
#include "link/link_arena.h"
#include "link/link_arena_state.h"
#include "link/link_lobby.h"
#include "link/team_list.h"
#include "link/team_name_entry.h"
#include "link/team_terminal.h"
#include "port/core/io_registers.h"
#include "port/video/ppu.h"
#include "rules/save/game_slots.h"
#include "rules/save/link_arena_save.h"
#include "rules/save/save_memory.h"
#include "screens/pick_units.h"
#include "screens/prep_main_menu.h"
#include "screens/unit_list.h"
#include "tests/harness/arena_records.h"
#include "tests/harness/golden.h"
#include "tests/harness/held_game_ctrl.h"
#include "tests/harness/link_arena_waits.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/prep_header_rom.h"
#include "tests/harness/prep_screens_fixture.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/save_image_builder.h"

namespace {

constexpr int kLinkArenaE2eChapter = 58;
constexpr int kLinkArenaE2eFrameLimit = 600;
constexpr uint32_t kArenaE2eKeys = 0x080D941C;  // the name entry's 81 key records
constexpr int kArenaE2eIneligible = 30;         // a character the link arena keeps out

class LinkArenaE2eTest : public PrepScreensTest {
 protected:
  void SetUp() override {
    PrepScreensTest::SetUp();
    MapPlan plan;
    plan.width = 12;
    plan.height = 10;
    plan.numbers.assign(120, ascii_terrain::kPlain);
    rom_.AddChapter(kLinkArenaE2eChapter, AddChapterMap(kLinkArenaE2eChapter, plan));
    // The saves' chapters, for the titles their panels show.
    for (const int chapter : {2, 5}) {
      ChapterInfo info = AddChapterMap(chapter, plan);
      info.titleId = static_cast<uint8_t>(chapter);
      rom_.AddChapter(chapter, info);
    }
    PutLinkArenaSlotPanels(rom_.Builder(), {{2, "Chapter 2"}, {5, "Chapter 5"}});
    PutLinkArenaTitleStrip(rom_.Builder());
    rom_.SetText(1815, "Make a team first");
    rom_.SetText(1838, "Choose");
    rom_.SetText(1839, "a save");
    rom_.SetText(242, "----");
    // The preparations menu's entries the terminal shows.
    rom_.SetText(1366, "Pick Units");
    rom_.SetText(1368, "Items");
    // And in the arena, its leaving entry and Pick Units' description.
    rom_.SetText(1855, prep_header_rom::kLinkArenaLeave);
    rom_.SetText(1856, prep_header_rom::kLinkArenaPickUnits);
    PutKeyboard();
    map_interface_rom::PutMapInterfaceSheet(rom_.Builder());
    // The lobby's buttons' colours (chosen, offered, not offered), greys.
    constexpr uint32_t kLobbyButtonColours = 0x087CE3C8;
    for (uint32_t i = 0; i < 48; ++i) {
      if (i % 16) rom_.Builder().Put16(kLobbyButtonColours + 2 * i, static_cast<uint16_t>((i % 16) * 0x842));
    }
    AddSilentSongs(rom_.Builder(), {56, 96});
    ReadScreens();
    PrepChapter(5);
  }

  // Keys 0-5 page 0, page 1, nothing, delete, nothing, end; the grid's keys
  // show the alphabet in reading order, capitals with small variants, except
  // the one right of the first key, which shows "b" with a "B" variant. The
  // fifteen keys of a row lie 13 pixels apart, inside the 26-tile label line.
  void PutKeyboard() {
    const int specialTypes[6] = {kNameKeyPage0,  kNameKeyPage1,   kNameKeyNothing,
                                 kNameKeyDelete, kNameKeyNothing, kNameKeyEnd};
    const uint32_t hash = rom_.Builder().Add(std::vector<uint8_t>{'#', 0});
    for (int k = 0; k < 6; ++k) {
      const uint32_t record = kArenaE2eKeys + 64 * k;
      rom_.Builder().Put32(record, hash);
      rom_.Builder().Put32(record + 12, hash);
      for (int d = 0; d < 4; ++d) rom_.Builder().Put16(record + 54 + 2 * d, static_cast<uint16_t>(k));
      rom_.Builder().Put8(record + 62, static_cast<uint8_t>(specialTypes[k]));
    }
    for (int r = 0; r < kTeamNameGridRows; ++r) {
      for (int c = 0; c < kTeamNameGridColumns; ++c) {
        const int k = kTeamNameKeyGrid[r][c];
        const uint32_t record = kArenaE2eKeys + 64 * k;
        const int letter = (r * kTeamNameGridColumns + c) % 26;
        std::string first(1, static_cast<char>('A' + letter));
        std::string second(1, static_cast<char>('a' + letter));
        if (r == 0 && c == 1) first = "b", second = "B";
        rom_.Builder().Put32(record, rom_.Builder().Add(std::vector<uint8_t>{uint8_t(first[0]), 0}));
        rom_.Builder().Put32(record + 4, rom_.Builder().Add(std::vector<uint8_t>{uint8_t(second[0]), 0}));
        rom_.Builder().Put16(record + 48, static_cast<uint16_t>(4 + 13 * c));
        rom_.Builder().Put16(record + 50, static_cast<uint16_t>(72 + 16 * r));
        const int up = kTeamNameKeyGrid[r > 0 ? r - 1 : r][c];
        const int down = kTeamNameKeyGrid[r + 1 < kTeamNameGridRows ? r + 1 : r][c];
        const int left = kTeamNameKeyGrid[r][c > 0 ? c - 1 : c];
        const int right = kTeamNameKeyGrid[r][c + 1 < kTeamNameGridColumns ? c + 1 : c];
        const int neighbours[4] = {up, down, left, right};
        for (int d = 0; d < 4; ++d)
          rom_.Builder().Put16(record + 54 + 2 * d, static_cast<uint16_t>(neighbours[d]));
        rom_.Builder().Put8(record + 62, kNameKeyCharacter);
      }
    }
  }

  // Games in slots 0 and 2; slot 2's units: characters 1, 2, 30 and 3, armed.
  static void SaveImage() {
    SaveImageBuilder image;
    WipeAllUnitRecords();
    PrepUnit(1, 0, 4);
    gPlayState.chapter = 2;
    SaveGame(0);
    WipeAllUnitRecords();
    const int characters[4] = {1, 2, kArenaE2eIneligible, 3};
    for (int i = 0; i < 4; ++i) PrepUnit(i + 1, 0, characters[i]);
    gPlayState.chapter = 5;
    SaveGame(2);
    WipeAllUnitRecords();
    gPlayState.chapter = 0;
  }

  void Wait(const std::function<bool()>& ready, const std::string& what) {
    ASSERT_GE(driver_.RunUntil(ready, kLinkArenaE2eFrameLimit), 0) << what << "\n" << log_;
  }
  void Keys(std::initializer_list<uint16_t> keys, int gap = 2) { driver_.Taps(keys, gap); }

  static bool Rests(const Proc* proc, int label) { return ArenaProcRests(proc, label); }
  static bool LobbyWaits() { return ArenaLobbyWaits(); }
  static bool ListAt(int label) { return Rests(ProcFindByScript(kTeamListScript), label); }
  static bool SlotsWait() { return Rests(ProcFindByScript(kTeamTerminalScript), kTeamTerminalAtSlots); }
  static bool AtMenuWaits() {
    Proc* menu = FindAtMenu();
    return menu && menu->holdCount == 0 && ProcScriptLabel(menu) == kAtMenuLabelInput;
  }
  static bool PickUnitsWait() {
    Proc* pick = ProcFindByScript(kPickUnitsScript);
    return pick && pick->holdCount == 0 && ProcScriptLabel(pick) == kPickUnitsLabelInput;
  }
  static bool NameEntryWaits() { return Rests(ProcFindByScript(kTeamNameEntryScript), kNameEntryLabelInput); }

  // A picture of the screen for a person to look at, in the folder that
  // KVD_E2E_PICTURES names (none kept without it).
  void KeepPicture() {
    const char* folder = std::getenv("KVD_E2E_PICTURES");
    if (!folder || !*folder) return;
    char name[32];
    std::snprintf(name, sizeof name, "/arena-%02d.ppm", pictures_++);
    std::ofstream out(std::string(folder) + name, std::ios::binary);
    out << "P6\n240 160\n255\n";
    for (const uint32_t pixel : RenderShownPicture()) {
      const char rgb[3] = {static_cast<char>(pixel >> 16), static_cast<char>(pixel >> 8),
                           static_cast<char>(pixel)};
      out.write(rgb, 3);
    }
  }

  // The note, the sounds and the rows of text that read anew since the step
  // before.
  void LogScreen(const std::string& note) {
    KeepPicture();
    std::ostringstream line;
    line << "> " << note << "\n";
    line << "  sounds";
    for (int sound : driver_.Values(ScreenEvent::kSound)) line << " " << sound;
    line << "\n";
    for (const ScreenLogEntry& e : driver_.Entries()) {
      if (e.kind == ScreenEvent::kText) line << "  " << e.text << "\n";
    }
    driver_.Clear();
    log_ += line.str();
  }

  void Log(const std::string& note) {
    LogScreen(note);
    std::ostringstream line;
    if (Proc* lobby = ProcFindByScript(kArenaLobbyScript)) {
      const ArenaLobbyState* s = ProcUserArea<ArenaLobbyState>(lobby);
      line << "  lobby label " << ProcScriptLabel(lobby) << " hold " << int{lobby->holdCount} << " entries";
      for (int e = 0; e < 5; ++e) line << " " << int{s->entryState[e]};
      line << " cursor " << int{s->cursor} << " max " << int{s->maxEntry} << " team " << int{s->hasTeam}
           << " help " << LobbyEntryHelpText(s, s->cursor, 0) << "/" << LobbyEntryHelpText(s, s->cursor, 1)
           << "\n";
    }
    if (Proc* terminal = ProcFindByScript(kTeamTerminalScript)) {
      line << "  terminal label " << ProcScriptLabel(terminal);
      if (ProcScriptLabel(terminal) == kTeamTerminalAtSlots) {
        const TeamTerminalState* t = ProcUserArea<TeamTerminalState>(terminal);
        line << " slot " << int{t->cursor} << " usable " << (t->titleId[0] >= 0) << (t->titleId[1] >= 0)
             << (t->titleId[2] >= 0);
      }
      line << " team slot " << int{gLinkArena.chosenTeamSlot} << " source " << int{gLinkArena.teamSourceSlot}
           << "\n";
    }
    if (Proc* list = ProcFindByScript(kTeamListScript)) {
      const TeamListState* s = ProcUserArea<TeamListState>(list);
      line << "  list label " << ProcScriptLabel(list) << " action " << int{s->actionCursor} << " team "
           << int{s->teamCursor} << " available";
      for (int r = 0; r < 5; ++r) line << " " << int{s->available[r]};
      line << " rows";
      for (int r = 0; r < 3; ++r) {
        const ArenaTeamListRow& row = gArenaWork.teamRows[r];
        line << " [" << std::string(row.name, strnlen(row.name, sizeof row.name)) << " 0x" << std::hex
             << int{row.status} << std::dec << "]";
      }
      line << "\n";
    }
    if (Proc* menu = FindAtMenu()) line << "  preparations label " << ProcScriptLabel(menu) << "\n";
    if (Proc* pick = ProcFindByScript(kPickUnitsScript)) {
      line << "  pick units label " << ProcScriptLabel(pick);
      if (const HelpBoxProc* box = FindHelpBox()) line << " notice " << box->textId;
      line << "\n";
    }
    if (ProcFindByScript(kPickUnitsScript) || FindAtMenu()) {
      line << "  members";
      for (int k = 0; k < kArenaTeamSize; ++k) line << " " << int{gArenaTeamMemberList[k]};
      line << "\n";
    }
    if (Proc* entry = ProcFindByScript(kTeamNameEntryScript)) {
      const TeamNameEntryState* s = ProcUserArea<TeamNameEntryState>(entry);
      line << "  name entry label " << ProcScriptLabel(entry) << " key " << s->cursorKey << " name \""
           << std::string(s->name, strnlen(s->name, sizeof s->name)) << "\"\n";
    }
    log_ += line.str();
  }

  void LogStoredTeam(int slot) {
    uint8_t bytes[kLinkArenaTeamBytes] = {};
    const bool used = ReadLinkArenaTeamSlot(slot, bytes);
    std::ostringstream line;
    line << "team slot " << slot << (used ? " used" : " empty") << " block valid " << IsSaveBlockValid(5);
    for (int i = 0; i < kLinkArenaTeamBytes; ++i) {
      if (i % 16 == 0) line << "\n ";
      char hex[4];
      std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
      line << hex;
    }
    line << "\n";
    log_ += line.str();
  }

  std::string log_;
  int pictures_ = 0;
};

TEST_F(LinkArenaE2eTest, ANewTeamFromGameSlotTwoMatchesThePinnedLog) {
  SaveImage();
  ASSERT_FALSE(IsSaveBlockValid(5));
  driver_.WatchSounds({101, 102, 106, 107, 108});
  EnterLinkArenaForTest();
  driver_.Start();
  log_ += "entered: chapter " + std::to_string(gPlayState.chapter) + " arena block valid " +
          std::to_string(IsSaveBlockValid(5)) + "\n";

  ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the lobby"));
  Log("the lobby: no team yet");
  Keys({kKeyA});
  ASSERT_NO_FATAL_FAILURE(Wait([] { return ListAt(kTeamListAtActions); }, "the team list"));
  Log("A: the terminal's team list");
  Keys({kKeyA});
  ASSERT_NO_FATAL_FAILURE(Wait([] { return ListAt(kTeamListAtTeams); }, "the team column"));
  Log("A: new team");
  Keys({kKeyA});
  ASSERT_NO_FATAL_FAILURE(Wait(SlotsWait, "the save-slot choice"));
  Log("A: team slot 0; the save-slot choice");
  Keys({kKeyDown});
  Log("Down: slot 1 is passed over");
  Keys({kKeyA});
  ASSERT_NO_FATAL_FAILURE(Wait(AtMenuWaits, "the preparations"));
  Log("A: game slot 2 loaded; the preparations");
  Keys({kKeyA});
  ASSERT_NO_FATAL_FAILURE(Wait(PickUnitsWait, "Pick Units"));
  Log("A: Pick Units");
  Keys({kKeyA, kKeyRight, kKeyA, kKeyDown, kKeyA}, 8);
  Log("three units picked");
  Keys({kKeyLeft, kKeyA}, 8);
  Log("the fourth is refused");
  Keys({kKeyB}, 20);
  ASSERT_NO_FATAL_FAILURE(Wait(PickUnitsWait, "Pick Units after the notice"));
  Log("B: the notice closes");
  Keys({kKeyStart});
  ASSERT_NO_FATAL_FAILURE(Wait(NameEntryWaits, "the name entry"));
  Log("Start: the team is taken to the name entry");
  Keys({kKeyB}, 8);
  Log("B on the empty name: the quit dialog");
  Keys({kKeyB}, 8);
  ASSERT_NO_FATAL_FAILURE(Wait(NameEntryWaits, "the name entry again"));
  Log("B: the dialog closes");
  Keys({kKeyA, kKeyRight, kKeyA, kKeyR});
  Log("A, Right, A, R: the name");
  Keys({kKeyStart, kKeyA});
  ASSERT_NO_FATAL_FAILURE(Wait([] { return ListAt(kTeamListAtActions); }, "the list again"));
  Log("Start, A: stored; the list again");
  Keys({kKeyB});
  ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the lobby again"));
  Log("B: the lobby");
  LogStoredTeam(0);
  LogStoredTeam(1);

  ExpectMatchesGolden("link", "link_arena_e2e.txt", log_);
}

// The rankings and the rules, on a save image with the default arena block,
// one stored team and the rules entry unlocked:
//   the lobby's results entry; the rankings read row by row, Down past the
//   last page and Up once; B; the rules entry; Left on each rule, Down past
//   the last; B stores the settings. On each step of the rules the rendered
//   picture shows the rule icons beside the option words, none over a word.
class LinkArenaRecordsE2eTest : public LinkArenaE2eTest {
 protected:
  static void RecordsSaveImage() {
    SaveImageBuilder image;
    InitLinkArenaSave();
    arena_records::PutPracticeRecords(1, 1);
    WipeAllUnitRecords();
  }
  // The mode's screen takes keys: faded in, its routine running.
  static bool ScreenWaits(const ProcCommand* script) {
    Proc* proc = ProcFindByScript(script);
    return proc && proc->holdCount == 0 && proc->routine && proc->routine != ProcSleepRoutine;
  }
  static std::string Settings() {
    uint8_t settings[2] = {};
    ReadLinkArenaSettings(settings);
    return std::to_string(settings[0]);
  }
  void LogRankings(const std::string& note) {
    LogScreen(note);
    if (Proc* screen = ProcFindByScript(kResultsScript))
      log_ += "  top " + std::to_string(ProcUserArea<ArenaRankingsState>(screen)->top) + "\n";
  }
  void LogRules(const std::string& note) {
    LogScreen(note);
    if (Proc* screen = ProcFindByScript(kRulesScreenScript)) {
      log_ += "  rule " + std::to_string(ProcUserArea<ArenaRulesScreenState>(screen)->cursor) +
              " rules byte " + std::to_string(gLinkArena.rulesByte & kArenaRulesMask) + " settings " +
              Settings() + "\n";
      ExpectRuleIconsBesideTheWords(note);
    }
  }
  // The rule icons stand on their own cells, which the layer's scroll moves
  // 2 pixels towards the words beside them: as shown, no pixel of an icon
  // lies on a word, between its first and last letter, in its letters' rows.
  static void ExpectRuleIconsBesideTheWords(const std::string& when) {
    constexpr int kWidth = 240;
    constexpr int kHeight = 160;
    constexpr int kLetterRows = 7;
    constexpr int kLettersApart = 4;  // a gap narrower than a space lies within a word
    const std::vector<uint32_t> picture = RenderShownPicture();
    std::vector<uint32_t> inks;
    for (const uint16_t color : ReadableInkColors()) inks.push_back(BgrToAbgr(color));
    const uint32_t icon[2] = {BgrToAbgr(kLinkArenaBlockBody), BgrToAbgr(kLinkArenaBlockFrame)};
    auto at = [&](int x, int y) { return picture[static_cast<size_t>(y * kWidth + x)]; };
    auto isIcon = [&](int x, int y) { return at(x, y) == icon[0] || at(x, y) == icon[1]; };
    int iconPixels = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) iconPixels += isIcon(x, y);
    }
    EXPECT_GT(iconPixels, 0) << when << ": the icons show";
    for (const PictureTextLine& line : ReadPictureText(picture.data(), kWidth, kHeight)) {
      const int top = std::max(0, line.y + kReadableGlyphTop);
      const int bottom = std::min(kHeight, line.y + kReadableGlyphTop + kLetterRows);
      std::vector<int> inked;
      for (int x = 0; x < kWidth; ++x) {
        for (int y = top; y < bottom; ++y) {
          if (std::find(inks.begin(), inks.end(), at(x, y)) == inks.end()) continue;
          inked.push_back(x);
          break;
        }
      }
      for (size_t first = 0; first < inked.size();) {
        size_t last = first;
        while (last + 1 < inked.size() && inked[last + 1] - inked[last] < kLettersApart) ++last;
        int covered = 0;
        for (int x = inked[first]; x <= inked[last]; ++x) {
          for (int y = top; y < bottom; ++y) covered += isIcon(x, y);
        }
        EXPECT_EQ(covered, 0) << when << ": icon pixels on the word at x " << inked[first] << "-"
                              << inked[last] << " of \"" << line.text << "\" (y " << line.y << ")";
        first = last + 1;
      }
    }
  }
};

TEST_F(LinkArenaRecordsE2eTest, TheRankingsAndTheRulesMatchThePinnedLog) {
  RecordsSaveImage();
  EnterLinkArenaForTest();
  driver_.Start();
  ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the lobby"));
  LogScreen("the lobby: a team stored, the rules unlocked");
  for (int step = 0; step < 3; ++step) {
    Keys({kKeyDown}, 4);
    ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the next entry"));
  }
  LogScreen("Down three times: the results");
  Keys({kKeyA});
  ASSERT_NO_FATAL_FAILURE(Wait([] { return ScreenWaits(kResultsScript); }, "the rankings"));
  LogRankings("A: the rankings");
  for (int step = 0; step < 6; ++step) Keys({kKeyDown}, 8);
  LogRankings("Down six times: the last page");
  Keys({kKeyUp}, 8);
  LogRankings("Up");
  Keys({kKeyB});
  ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the lobby again"));
  LogScreen("B: the lobby");
  Keys({kKeyDown}, 4);
  ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the rules entry"));
  LogScreen("Down: the rules");
  Keys({kKeyA});
  ASSERT_NO_FATAL_FAILURE(Wait([] { return ScreenWaits(kRulesScreenScript); }, "the rules screen"));
  LogRules("A: the rules screen");
  Keys({kKeyLeft});
  LogRules("Left: rule 1 toggled");
  Keys({kKeyDown, kKeyLeft});
  LogRules("Down, Left: rule 2 toggled");
  Keys({kKeyDown, kKeyLeft});
  LogRules("Down, Left: rule 3 toggled");
  Keys({kKeyDown});
  LogRules("Down: no rule below");
  Keys({kKeyB});
  ASSERT_NO_FATAL_FAILURE(Wait(LobbyWaits, "the lobby after the rules"));
  LogScreen("B: the lobby");
  log_ += "settings " + Settings() + "\n";

  ExpectMatchesGolden("link", "link_arena_records_e2e.txt", log_);
}

}  // namespace
