#include "screens/guide.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/ewram_data.h"
#include "engine/core/key_state.h"
#include "engine/core/main_loop.h"
#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/display/screen_effects.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "engine/graphics/copy.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/text/procs.h"
#include "engine/ui/common.h"
#include "engine/ui/window.h"
#include "events/event_flags.h"
#include "flow/game_controller.h"
#include "mapplay/battle_map_main.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "rules/mapview/map_animations.h"
#include "screens/kit/rom_address_table.h"
#include "screens/menu_scroll_bar.h"
#include "screens/shop_helpers.h"

EWRAM_DATA GuideScreenState gGuideScreen;

namespace {

// ROM graphics of the screen.
constexpr uint32_t kGuideSpritePalette = 0x08B91BB8;   // 32 bytes
constexpr uint32_t kGuideSpriteSheetsA = 0x08B8BE68;   // per language
constexpr uint32_t kGuideSpriteSheetsB = 0x08B8BE7C;   // per language
constexpr uint32_t kGuideFrameMap = 0x08B908F8;        // compressed tile map
constexpr uint32_t kGuideWindowPalettes = 0x087D94A8;  // 32 bytes per window colour
constexpr uint32_t kGuideSheetVramA = ObjTileAddress(128);
constexpr uint32_t kGuideSheetVramB = ObjTileAddress(192);
constexpr size_t kGuideSheetBytes = 0x800;
// The frame map goes through the scratch area, past the first 256 bytes.
constexpr uint32_t kGuideFrameScratch = kSharedWorkBufferAddress + 0x100;
constexpr size_t kGuideFrameScratchBytes = 0x800;

// Where things are: the panes' rows are 16 pixels (two tile rows) from y 40.
constexpr int kPaneFirstTileRow = 5;
constexpr int kPaneTileRows = 2 * kGuideVisibleRows;
// The panes' columns. The design's hands (the topics' at x 12, the entries'
// at x 80) leave a topic 48 pixels of its 9-tile line before the entry
// hand's box, and the screen's 240 pixels cannot hold both hands' boxes (20
// pixels each with their wobble), a topic's 72 and an entry's 144 side by
// side. The design chosen: a topic keeps its whole line whatever either
// hand does, and so does a message line; the entry titles give way. The
// topics' hand stands at the screen's edge (its box from x 0), the topics
// from x 20 to 92; the entries' hand after them (its box 92-111) and the
// entry titles from x 112 to the screen's edge (128 pixels, up to the
// scroll bar while it stands beside them); the message, which no hand
// points into, its 18-tile lines from x 96, a gap after the topics, reaching
// the screen's edge (its words 2 pixels in, clear of the topics' frame). The topics' lines are put a column
// earlier and drawn 4 pixels in, so that they start past the hand's box.
constexpr int kTopicColumn = 2;
constexpr int kTopicIndent = 4;
constexpr int kTopicX = 8 * kTopicColumn + kTopicIndent;
constexpr int kTopicRoom = 8 * 9;
constexpr int kTopicColumns = (kTopicIndent + kTopicRoom + 7) / 8;
constexpr int kMessageColumn = 12;
constexpr int kMessageColumns = 18;
static_assert(kMessageColumn + kMessageColumns <= 30, "a message line ends on the screen");
static_assert(kTopicX + kTopicRoom + kNameFigureGap <= 8 * kMessageColumn,
              "the message a gap after the topics");
// Each hand stands before its pane's words, far enough left that its box
// ends short of them at the far end of its wobble, and on the screen.
constexpr int kTopicHandX = kTopicX - kPointingHandClearance;
static_assert(kTopicHandX - kPointingHandReach >= 0);
constexpr int kEntryHandX = kTopicX + kTopicRoom + kPointingHandReach;
constexpr int kEntryColumn = 14;
static_assert(kEntryHandX + kPointingHandClearance == 8 * kEntryColumn, "the entries start past their hand");
// The entry pane's columns, from the message's to the map row's end (the
// entries' lines run past the screen's edge there).
constexpr int kEntryPaneColumn = kMessageColumn;
constexpr int kEntryPaneColumns = 32 - kEntryPaneColumn;
constexpr int kHeaderColumn = 4;
constexpr int kHeaderRow = 18;
constexpr int kFirstRowY = 40;
constexpr int kGuideArrowTiles = 0x30E0;
// The three fixed labels, each 64 x 16 in sprite palette 2: the title from
// the first language sheet, and from the second the listing's label and,
// while the topics have the cursor, the Select key's hint. Where each lies
// within its sheet is this screen's choice. Sprite tiles lie in rows of 32,
// and the second sheet's second row is where the menu sprite sheet's arrows
// are loaded (tile 224) after it: its labels keep to its first row, each as
// four 32 x 8 pieces, the top two and then the bottom two side by side.
constexpr int kGuideLabelLayer = 4;
constexpr int kGuideLabelPalette = 2 << 12;
constexpr uint16_t kGuideTitleGroup[] = {
    2, kSpriteShapeWide, 2 << kSpriteSizeShift, 0, kSpriteShapeWide, 2 << kSpriteSizeShift | 32, 4,
};
constexpr uint16_t kGuideRowLabelGroup[] = {
    4,  // pieces
    kSpriteShapeWide,
    1 << kSpriteSizeShift,
    0,  // top left
    kSpriteShapeWide,
    1 << kSpriteSizeShift | 32,
    4,  // top right
    kSpriteShapeWide | 8,
    1 << kSpriteSizeShift,
    8,  // bottom left
    kSpriteShapeWide | 8,
    1 << kSpriteSizeShift | 32,
    12,  // bottom right
};
struct GuideLabel {
  int16_t x;
  int16_t y;
  int16_t tile;
  const uint16_t* group;
};
constexpr GuideLabel kGuideTitleLabel = {16, 8, 128, kGuideTitleGroup};
constexpr GuideLabel kGuideListingLabel = {176, 15, 192, kGuideRowLabelGroup};
constexpr GuideLabel kGuideSelectLabel = {176, 3, 208, kGuideRowLabelGroup};
constexpr int kScrollBarHeight = 10;
constexpr int kGuideScrollBarX = 224;
constexpr int kGuideScrollBarY = 47;

constexpr int kGuideRowReadColor = 0;
constexpr int kGuideRowUnreadColor = 4;
constexpr int kGuideTitleColor = 3;
constexpr uint8_t kLineBreak = 1;

GuideScreenState& G() { return gGuideScreen; }

bool IsUnlocked(const GuideEntry& e) { return EventFlagIsSet(e.unlockFlag); }

int TopicCount() { return G().mode == kGuideByGroup ? G().groupCount : G().categoryCount; }
const uint8_t* TopicList() { return G().mode == kGuideByGroup ? G().groupList : G().categoryList; }
uint16_t TopicName(int topic) {
  return G().mode == kGuideByGroup ? kGuideGroupNames[topic] : kGuideCategoryNames[topic];
}

// The unlocked topics of one listing, ascending, each once.
int BuildTopicList(uint8_t* list, int topics, uint8_t GuideEntry::*field, int first) {
  int count = 0;
  for (int topic = first; topic < first + topics; ++topic) {
    for (const GuideEntry* e = GuideEntryTable(); e->group != kGuideTableEnd; ++e) {
      if (e->*field == topic && IsUnlocked(*e)) {
        if (count < kGuideListCapacity) list[count++] = static_cast<uint8_t>(topic);
        break;
      }
    }
  }
  return count;
}

uint16_t* PaneRow(int bg, int row, int column) {
  return BgMapBuffer(bg) + (kPaneFirstTileRow + 2 * row) * 32 + column;
}

// The message's body stands half a row below the pane's rows, at y 64 to
// 127, between its scroll arrows (y 56 and 128): on the pane's own rows the
// up arrow would cover the first visible line.
constexpr int kMessageBodyTileRow = kPaneFirstTileRow + 3;
constexpr int kMessageBodyLines = 4;

uint16_t* MessageBodyRow(int line, int column) {
  return BgMapBuffer(1) + (kMessageBodyTileRow + 2 * line) * 32 + column;
}

void ClearPaneColumns(int column, int count) {
  for (int r = 0; r < kPaneTileRows; ++r) {
    uint16_t* map = BgMapBuffer(1) + (kPaneFirstTileRow + r) * 32 + column;
    for (int c = 0; c < count; ++c) map[c] = 0;
  }
}

void GuideClearTopicPane() {
  ClearPaneColumns(kTopicColumn, kTopicColumns);
  uint16_t* header = BgMapBuffer(0) + kHeaderRow * 32 + kHeaderColumn;
  for (int c = 0; c < 22; ++c) header[c] = header[32 + c] = 0;
}

// Whether the scroll bar stands beside the entries: their titles end
// before it only while it stands there, the bar once shown.
bool sBarBesideEntries;

void GuideClearEntryPane() { ClearPaneColumns(kEntryPaneColumn, kEntryPaneColumns); }

// An entry's title ends at the screen's edge, or before the scroll bar,
// which stands beside the entries only when they run past the pane. Its ink
// ends there: its last letter's blank column may pass it.
constexpr int kEntryColumnX = 8 * kEntryColumn;
constexpr int kEntryBarRoom = kGuideScrollBarX - kEntryColumnX;
constexpr int kEntryScreenRoom = kScreenWidth - kEntryColumnX;

int EntryRoom() { return sBarBesideEntries ? kEntryBarRoom : kEntryScreenRoom; }

void GuideDrawTopicRow(int row) {
  GuideScreenState& g = G();
  TextLine* line = &g.topicLines[row % kGuideVisibleRows];
  ClearTextLine(line);
  SetTextCursorAndColor(line, kTopicIndent, 0);
  DrawTextWithin(line, GetMessageText(TopicName(TopicList()[row])), kTopicRoom);
  PutTextLineOnMap(line, PaneRow(1, row - g.topicFirst, kTopicColumn));
}

void GuideDrawTopicPane() {
  const int count = TopicCount();
  for (int row = G().topicFirst; row < count && row < G().topicFirst + kGuideVisibleRows; ++row)
    GuideDrawTopicRow(row);
}

void GuideDrawEntryRow(int row) {
  GuideScreenState& g = G();
  const GuideEntry& e = GuideEntryTable()[g.entryList[row]];
  TextLine* line = &g.entryLines[row % kGuideVisibleRows];
  ClearTextLine(line);
  SetTextCursorAndColor(line, 0, EventFlagIsSet(e.readFlag) ? kGuideRowReadColor : kGuideRowUnreadColor);
  DrawTextWithin(line, GetMessageText(e.titleId), EntryRoom());
  PutTextLineOnMap(line, PaneRow(1, row - g.entryFirst, kEntryColumn));
}

void GuideDrawEntryRows() {
  GuideScreenState& g = G();
  for (int row = g.entryFirst; row < g.entryCount && row < g.entryFirst + kGuideVisibleRows; ++row) {
    GuideDrawEntryRow(row);
  }
}

void GuideDrawHeader() {
  GuideScreenState& g = G();
  TextLine* line = &g.headerLine;
  ClearTextLine(line);
  if (g.mode == kGuideByGroup && g.groupCount > 0) {
    DrawTextAt(line, 0, 0, GetMessageText(kGuideGroupHeaderId));
    DrawTextString(line, GetMessageText(kGuideGroupNames[g.groupList[g.topicCursor]]));
  }
  PutTextLineOnMap(line, BgMapBuffer(0) + kHeaderRow * 32 + kHeaderColumn);
}

// The topic pane's frame tiles in palette 2 while the entry list has the
// cursor: the design's nine columns, and as far as the topics run past them
// (up to the message's column), so that every topic stands on its pane's
// colour.
constexpr int kTopicPaneFrameColumns = kTopicColumn + kTopicColumns;
static_assert(kTopicPaneFrameColumns >= 9 && kTopicPaneFrameColumns <= kMessageColumn);
void SetGuideTopicPanePalette(int palette) {
  for (int r = 0; r < kPaneTileRows; ++r) {
    uint16_t* map = BgMapBuffer(2) + (kPaneFirstTileRow + r) * 32;
    for (int c = 0; c < kTopicPaneFrameColumns; ++c)
      map[c] = static_cast<uint16_t>((map[c] & 0x0FFF) | palette << 12);
  }
  RequestBgMapUpload(4);
}

// The first byte after the line that starts at text: past its break, or null.
const char* FindNextTextLine(const char* text) {
  const char* end = FindTextLineEnd(text);
  return static_cast<uint8_t>(*end) == kLineBreak ? end + 1 : nullptr;
}

int CountTextLines(const char* text) {
  int count = 0;
  for (const char* p = text; p != nullptr; p = FindNextTextLine(p)) ++count;
  return count;
}

// The message's title and its lines stand 2 pixels into their 18-tile
// lines: the lines follow the title at its x, clear of the topics' frame,
// which ends where the message's column begins (x 96). A line's room runs
// from there to the line's end, the screen's edge.
constexpr int kMessageTextX = 2;
constexpr int kMessageLineRoom = 8 * kMessageColumns - kMessageTextX;

void DrawMessageLine(TextLine* line, int color, const char* text) {
  ClearTextLine(line);
  SetTextCursorAndColor(line, kMessageTextX, color);
  DrawTextWithin(line, text, kMessageLineRoom);
}

// Draws the title and the four lines from the first one into the entry pane.
void DrawMessagePage(const GuideEntry& e) {
  GuideScreenState& g = G();
  GuideClearEntryPane();
  TextLine* titleLine = &g.entryLines[0];
  DrawMessageLine(titleLine, kGuideTitleColor, GetMessageText(e.titleId));
  PutTextLineOnMap(titleLine, PaneRow(1, 0, kMessageColumn));
  const char* text = GetMessageText(e.bodyId);
  for (int n = 0; n < g.messageFirst && text != nullptr; ++n) text = FindNextTextLine(text);
  for (int n = 0; n < kMessageBodyLines && text != nullptr; ++n) {
    TextLine* line = &g.entryLines[1 + (g.messageFirst + n) % kGuideMessageLines];
    DrawMessageLine(line, 0, text);
    PutTextLineOnMap(line, MessageBodyRow(n, kMessageColumn));
    text = FindNextTextLine(text);
  }
  RequestBgMapUpload(2);
}

void Sound(int id) { PlayInterfaceSound(id); }

// --- The redraw scripts and their steps.

struct GuideRedrawState {
  int16_t row;
  int16_t direction;  // the message lines: 1 up, 0 down
  int16_t slid;       // tile rows the message rows have moved
};

// Both panes: the new first topic may list fewer entries than the old one,
// and the entry list draws only its own rows.
void Menu1ClearStep(Proc*) {
  GuideClearTopicPane();
  GuideClearEntryPane();
  RequestBgMapUpload(2);
}
void DrawTopicPaneStep(Proc*) { GuideDrawTopicPane(); }
void BuildEntryListStep(Proc*) { GuideBuildEntryList(); }
// The topics follow the entries beside them as these go up on the map.
void HeaderUploadStep(Proc*) {
  GuideDrawTopicPane();
  GuideDrawHeader();
  RequestBgMapUpload(3);
}
void EntryClearStep(Proc*) {
  GuideClearEntryPane();
  GuideDrawTopicPane();
  RequestBgMapUpload(2);
}
void HeaderStep(Proc*) {
  GuideDrawTopicPane();
  GuideDrawHeader();
  RequestBgMapUpload(2);
}
void EntryRowStep(Proc* proc) {
  GuideScreenState& g = G();
  const int row = ProcUserArea<GuideRedrawState>(proc)->row;
  GuideClearEntryPane();
  if (row >= 0 && row < g.entryCount) GuideDrawEntryRows();
  GuideDrawTopicPane();
  RequestBgMapUpload(2);
}
// The new message line, drawn into its text line and kept off the map until
// it slides in: one tile row per frame.
uint16_t gGuideIncomingLine[2][32];

void MessageLineStep(Proc* proc) {
  GuideScreenState& g = G();
  GuideRedrawState* s = ProcUserArea<GuideRedrawState>(proc);
  s->slid = 0;
  std::memset(gGuideIncomingLine, 0, sizeof gGuideIncomingLine);
  if (g.entryCount == 0) return;
  const GuideEntry& e = GuideEntryTable()[g.entryList[g.entryCursor]];
  const char* text = GetMessageText(e.bodyId);
  for (int n = 0; n < s->row && text != nullptr; ++n) text = FindNextTextLine(text);
  if (text == nullptr) return;
  TextLine* line = &g.entryLines[1 + s->row % kGuideMessageLines];
  DrawMessageLine(line, 0, text);
  PutTextLineOnMap(line, gGuideIncomingLine[0]);
}

// One frame of the slide: the four message rows move one tile row, up for
// direction 1 and down for 0, and the freed row takes the next tile row of
// the new line.
void MessageSlideStep(Proc* proc) {
  GuideRedrawState* s = ProcUserArea<GuideRedrawState>(proc);
  constexpr int kTop = kMessageBodyTileRow;
  constexpr int kBottom = kTop + 2 * kMessageBodyLines - 1;
  uint16_t* map = BgMapBuffer(1);
  if (s->direction == 1) {
    for (int r = kTop; r < kBottom; ++r)
      std::memcpy(map + r * 32 + kMessageColumn, map + (r + 1) * 32 + kMessageColumn, 2 * kMessageColumns);
    std::memcpy(map + kBottom * 32 + kMessageColumn, gGuideIncomingLine[s->slid], 2 * kMessageColumns);
  } else {
    for (int r = kBottom; r > kTop; --r)
      std::memcpy(map + r * 32 + kMessageColumn, map + (r - 1) * 32 + kMessageColumn, 2 * kMessageColumns);
    std::memcpy(map + kTop * 32 + kMessageColumn, gGuideIncomingLine[1 - s->slid], 2 * kMessageColumns);
  }
  RequestBgMapUpload(2);
  if (++s->slid == 2) ProcStopRoutine(proc);
}

const ProcCommand kGuideMenu1ReWriteScript[] = {
    ProcCmdName("E_guMenu1ReWrite"), ProcCmdYield(), ProcCmdCall(Menu1ClearStep),     ProcCmdYield(),
    ProcCmdCall(DrawTopicPaneStep),  ProcCmdYield(), ProcCmdCall(BuildEntryListStep), ProcCmdYield(),
    ProcCmdCall(HeaderUploadStep),   ProcCmdEnd(),
};

const ProcCommand kGuideMenu2ReWriteFirstScript[] = {
    ProcCmdName("E_guMenu2ReWriteFirst"), ProcCmdYield(), ProcCmdCall(EntryClearStep), ProcCmdYield(),
    ProcCmdCall(BuildEntryListStep),      ProcCmdYield(), ProcCmdCall(HeaderStep),     ProcCmdEnd(),
};

const ProcCommand kGuideMenu2ReWriteUpScript[] = {
    ProcCmdName("E_guMenu2ReWriteUp"),
    ProcCmdYield(),
    ProcCmdCall(EntryRowStep),
    ProcCmdEnd(),
};

const ProcCommand kGuideMenu2ReWriteDownScript[] = {
    ProcCmdName("E_guMenu2ReWriteDown"),
    ProcCmdYield(),
    ProcCmdCall(EntryRowStep),
    ProcCmdEnd(),
};

const ProcCommand kGuideMess3ReWriteScript[] = {
    ProcCmdName("E_guMess3ReWrite"),     ProcCmdYield(), ProcCmdCall(MessageLineStep),
    ProcCmdSetRoutine(MessageSlideStep), ProcCmdEnd(),
};

void StartRedraw(const ProcCommand* script, Proc* parent, int row, int direction, bool blocking) {
  Proc* proc = blocking ? ProcSpawnBlocking(script, parent) : ProcSpawn(script, parent);
  if (proc == nullptr) return;
  GuideRedrawState* s = ProcUserArea<GuideRedrawState>(proc);
  s->row = static_cast<int16_t>(row);
  s->direction = static_cast<int16_t>(direction);
}

// --- "E_guideSub": the hands, the arrows and the scroll bar's range.

// The titles drawn again in the room the bar leaves them as it comes and
// goes, in the frame a rebuilt list brings or takes the bar away, which a
// script's steps after the list's do not follow.
void FollowBar() {
  const GuideScreenState& g = G();
  const bool bar = g.pane != kGuidePaneMessage && g.entryCount > kGuideVisibleRows;
  if (bar != sBarBesideEntries) {
    sBarBesideEntries = bar;
    if (g.pane != kGuidePaneMessage) {
      GuideDrawEntryRows();
      RequestBgMapUpload(2);
    }
  }
}

void GuideSubInit(Proc*) { LoadMenuSpriteGraphics(224, 3); }

void QueueGuideLabel(const GuideLabel& label) {
  QueueSprite(kGuideLabelLayer, label.x, label.y, label.group, kGuideLabelPalette | label.tile);
}

void GuideSubDraw(Proc*) {
  const GuideScreenState& g = G();
  QueueGuideLabel(kGuideTitleLabel);
  QueueGuideLabel(kGuideListingLabel);
  if (g.pane == kGuidePaneTopics) QueueGuideLabel(kGuideSelectLabel);
  const int topicY = kFirstRowY + 16 * (g.topicCursor - g.topicFirst);
  switch (g.pane) {
    case kGuidePaneTopics: {
      DrawPointingHand(kTopicHandX, topicY);
      const int count = TopicCount();
      if (count > kGuideVisibleRows) {
        if (g.topicFirst > 0) DrawBlinkingScrollArrow(32, 32, kGuideArrowTiles, true);
        if (g.topicFirst < count - kGuideVisibleRows)
          DrawBlinkingScrollArrow(32, 136, kGuideArrowTiles, false);
      }
      break;
    }
    case kGuidePaneEntries:
      DrawStaticPointingHand(kTopicHandX, topicY);
      DrawPointingHand(kEntryHandX, kFirstRowY + 16 * (g.entryCursor - g.entryFirst));
      break;
    default:
      DrawStaticPointingHand(kTopicHandX, topicY);
      if (g.lineCount >= 5) {
        if (g.messageFirst > 0) DrawBlinkingScrollArrow(144, 56, kGuideArrowTiles, true);
        if (g.messageFirst < g.lineCount - 4) DrawBlinkingScrollArrow(144, 128, kGuideArrowTiles, false);
      }
      break;
  }
  MenuScrollBarSetRange(kScrollBarHeight, g.entryFirst * 16, g.entryCount, kGuideVisibleRows);
  FollowBar();
}

const ProcCommand kGuideSubScript[] = {
    ProcCmdName("E_guideSub"),
    ProcCmdCall(GuideSubInit),
    ProcCmdSetRoutine(GuideSubDraw),
    ProcCmdEnd(),
};

// --- Input.

// The cursor rules both lists share; true when the cursor moved.
bool MoveListCursor(int8_t* cursor, int8_t* first, int count, uint16_t keys) {
  if ((keys & kKeyUp) && *cursor > 0) {
    --*cursor;
    if (*cursor <= *first && *first > 0) --*first;
    return true;
  }
  if ((keys & kKeyDown) && *cursor < count - 1) {
    ++*cursor;
    if (*cursor - *first > 4 && *cursor != count - 1) ++*first;
    return true;
  }
  return false;
}

void TopicPaneInput(Proc* config, uint16_t pressed, uint16_t repeated) {
  GuideScreenState& g = G();
  if (pressed & kKeySelect) {
    Sound(kSoundConfirm);
    g.mode = g.mode == kGuideByGroup ? kGuideByCategory : kGuideByGroup;
    if (g.mode == kGuideByCategory)
      RaiseEventFlag(kGuideListingFlag);
    else
      LowerEventFlag(kGuideListingFlag);
    g.topicCursor = g.topicFirst = g.entryCursor = g.entryFirst = 0;
    StartRedraw(kGuideMenu1ReWriteScript, config, 0, 0, true);
    return;
  }
  if (pressed & kKeyA) {
    if (TopicCount() == 0) return;  // nothing listed: A opens nothing
    Sound(kSoundConfirm);
    g.pane = kGuidePaneEntries;
    SetGuideTopicPanePalette(2);
    StopPointingHandGlide();  // a glide between the panes would cross the topics
    return;
  }
  if (pressed & kKeyB) {
    Sound(kSoundCancel);
    ProcStopRoutine(config);
    return;
  }
  if (MoveListCursor(&g.topicCursor, &g.topicFirst, TopicCount(), repeated)) {
    GuideClearTopicPane();
    GuideDrawTopicPane();
    RequestBgMapUpload(2);
    StartRedraw(kGuideMenu2ReWriteFirstScript, config, 0, 0, false);
    g.entryCursor = g.entryFirst = 0;
    Sound(kSoundCursor);
  }
}

void EntryPaneInput(Proc* config, uint16_t pressed, uint16_t repeated) {
  GuideScreenState& g = G();
  if (pressed & kKeyA) {
    if (g.entryCount == 0) return;  // an empty list: A opens nothing
    Sound(kSoundConfirm);
    g.pane = kGuidePaneMessage;
    g.messageFirst = 0;
    const int entry = g.entryList[g.entryCursor];
    RaiseEventFlag(GuideEntryTable()[entry].readFlag);
    GuideShowMessagePage(entry, 0);
    MenuScrollBarHide();
    return;
  }
  if (pressed & kKeyB) {
    Sound(kSoundCancel);
    g.pane = kGuidePaneTopics;
    SetGuideTopicPanePalette(1);
    StopPointingHandGlide();
    return;
  }
  const int before = g.entryFirst;
  if (MoveListCursor(&g.entryCursor, &g.entryFirst, g.entryCount, repeated)) {
    if (g.entryFirst != before)
      StartRedraw(g.entryFirst < before ? kGuideMenu2ReWriteUpScript : kGuideMenu2ReWriteDownScript, config,
                  g.entryCursor, 0, false);
    Sound(kSoundCursor);
  }
}

void MessagePaneInput(Proc* config, uint16_t pressed, uint16_t repeated) {
  GuideScreenState& g = G();
  const int entry = g.entryList[g.entryCursor];
  if (pressed & kKeyB) {
    Sound(kSoundCancel);
    g.pane = kGuidePaneEntries;
    StartRedraw(kGuideMenu2ReWriteFirstScript, config, 0, 0, true);
    MenuScrollBarRestart();
    return;
  }
  if (pressed & (kKeyA | kKeyRight)) {
    GuideShowMessagePage(entry, 1);
    return;
  }
  if (pressed & kKeyLeft) {
    GuideShowMessagePage(entry, 2);
    return;
  }
  if ((repeated & kKeyUp) && g.messageFirst > 0) {
    --g.messageFirst;
    StartRedraw(kGuideMess3ReWriteScript, config, g.messageFirst, 0, true);
    Sound(kSoundCursor);
  } else if ((repeated & kKeyDown) && g.messageFirst < g.lineCount - 4) {
    ++g.messageFirst;
    StartRedraw(kGuideMess3ReWriteScript, config, g.messageFirst + 3, 1, true);
    Sound(kSoundCursor);
  }
}

// --- Steps of the main scripts.

void PauseLogicStep(Proc*) { PauseLogicProcs(); }
void ResumeLogicStep(Proc*) { ResumeLogicProcs(); }
void LockMapAnimationsStep(Proc*) { LockMapAnimations(); }
void UnlockMapAnimationsStep(Proc*) { UnlockMapAnimations(); }
void ReloadMapGraphicsStep(Proc*) { ReloadMapGraphics(); }
void FadeToBlackStep(Proc* config) { StartChildFastFadeToBlack(config); }
void FadeFromBlackStep(Proc* config) { StartChildFastFadeFromBlack(config); }
void TextColorCycleStep(Proc* config) { StartTextColorCycle(config); }
void EndTextColorCycleStep(Proc*) { EndTextColorCycle(); }

void GuideScreenSetBlend(Proc*) {
  SetBlendEffect(1, 15, 4, 0);
  SetBlendFirstTargets(0, 0, 1, 0, 0);
  SetBlendSecondTargets(0, 0, 0, 1, 0);
}

void GuideScreenEnd(Proc*) {
  EndScrollingBackdrop();
  ProcTerminateAllByScript(kGuideSubScript);
  EndMenuScrollBar();
}

}  // namespace

const ProcCommand kGuideMapScript[] = {
    ProcCmdName("E_Guide"),
    ProcCmdCall(PauseLogicStep),
    ProcCmdCall(FadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(LockMapAnimationsStep),
    ProcCmdYield(),
    ProcCmdCall(GuideScreenInit),
    ProcCmdCall(TextColorCycleStep),
    ProcCmdCall(FadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdCall(GuideScreenSetBlend),
    ProcCmdSetRoutine(GuideScreenInput),
    ProcCmdCall(FadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(EndTextColorCycleStep),
    ProcCmdCall(GuideScreenEnd),
    ProcCmdYield(),
    ProcCmdCall(UnlockMapAnimationsStep),
    ProcCmdCall(ReloadMapGraphicsStep),
    ProcCmdCall(FadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdCall(ResumeLogicStep),
    ProcCmdEnd(),
};

const ProcCommand kGuideWorldMapScript[] = {
    ProcCmdName("E_Guide"),
    ProcCmdCall(PauseLogicStep),
    ProcCmdCall(LockMapAnimationsStep),
    ProcCmdYield(),
    ProcCmdCall(GuideScreenInit),
    ProcCmdCall(TextColorCycleStep),
    ProcCmdCall(FadeFromBlackStep),
    ProcCmdYield(),
    ProcCmdCall(GuideScreenSetBlend),
    ProcCmdSetRoutine(GuideScreenInput),
    ProcCmdCall(FadeToBlackStep),
    ProcCmdYield(),
    ProcCmdCall(EndTextColorCycleStep),
    ProcCmdCall(GuideScreenEnd),
    ProcCmdYield(),
    ProcCmdCall(UnlockMapAnimationsStep),
    ProcCmdCall(ReloadMapGraphicsStep),
    ProcCmdCall(ResumeLogicStep),
    ProcCmdEnd(),
};

const GuideEntry* GuideEntryTable() { return kGuideEntries; }

void UnlockAllGuideEntries() {
  for (const GuideEntry* e = GuideEntryTable(); e->group != kGuideTableEnd; ++e)
    RaiseEventFlag(e->unlockFlag);
}

bool AreAllGuideEntriesRead() {
  for (const GuideEntry* e = GuideEntryTable(); e->group != kGuideTableEnd; ++e) {
    if (IsUnlocked(*e) && !EventFlagIsSet(e->readFlag)) return false;
  }
  return true;
}

void StartGuideScreen() { ProcSpawn(kGuideMapScript, 3); }
void StartGuideScreenFromWorldMap(Proc* parent) { ProcSpawnBlocking(kGuideWorldMapScript, parent); }

void GuideBuildGroupList() {
  G().groupCount =
      static_cast<uint8_t>(BuildTopicList(G().groupList, kGuideGroupCount, &GuideEntry::group, 1));
}

void GuideBuildCategoryList() {
  G().categoryCount =
      static_cast<uint8_t>(BuildTopicList(G().categoryList, kGuideCategoryCount, &GuideEntry::category, 0));
}

void GuideBuildEntryList() {
  GuideScreenState& g = G();
  if (TopicCount() == 0) {
    g.entryCount = 0;
    return;
  }
  const int topic = TopicList()[g.topicCursor];
  int count = 0;
  for (const GuideEntry* e = GuideEntryTable(); e->group != kGuideTableEnd; ++e) {
    const int of = g.mode == kGuideByGroup ? e->group : e->category;
    if (of == topic && IsUnlocked(*e) && count < kGuideListCapacity)
      g.entryList[count++] = static_cast<uint8_t>(e - GuideEntryTable());
  }
  g.entryCount = static_cast<uint8_t>(count);
  GuideDrawEntryRows();
}

void GuideShowMessagePage(int entry, int request) {
  GuideScreenState& g = G();
  const GuideEntry& e = GuideEntryTable()[entry];
  g.lineCount = static_cast<uint8_t>(CountTextLines(GetMessageText(e.bodyId)));
  if (request != 0) {
    if (g.lineCount < 5) return;
    int next;
    if (request == 1)
      next = g.messageFirst + 4 < g.lineCount - 4 ? g.messageFirst + 4 : g.lineCount - 4;
    else
      next = g.messageFirst < 4 ? 0 : g.messageFirst - 4;
    if (next == g.messageFirst) return;
    g.messageFirst = static_cast<int8_t>(next);
  }
  DrawMessagePage(e);
}

void GuideScreenInit(Proc* config) {
  GuideScreenState& g = gGuideScreen;
  ConfigureBackgrounds(nullptr);
  g = GuideScreenState{};
  sBarBesideEntries = false;
  g.pane = kGuidePaneTopics;
  g.mode = EventFlagIsSet(kGuideListingFlag) ? kGuideByCategory : kGuideByGroup;
  GuideBuildGroupList();
  GuideBuildCategoryList();

  InitDefaultFont();
  ShowAllLayers();
  for (int bg = 0; bg < 4; ++bg) {
    SetBgScroll(bg, 0, 0);
    FillBgMap(BgMapBuffer(bg), 0);
  }
  // The pane texts show only through window 0, over the six rows.
  DisplayRegisterShadow& d = gDisplayRegisterShadow;
  d.displayControl |= 0x2000;
  d.windowH[0] = 0 << 8 | 240;
  d.windowV[0] = 40 << 8 | 136;
  d.windowIn = 0x3F;
  d.windowOut = 0x3D;

  LoadPaletteData(ConsoleAddress<const uint16_t>(kGuideSpritePalette), 512 + 2 * 32, 32);
  if (const void* sheet = RomAddressTableData(kGuideSpriteSheetsA, TextLanguage(), 4, "guide sprites"))
    DecompressBounded(sheet, ConsoleAddress<uint8_t>(kGuideSheetVramA), kGuideSheetBytes);
  if (const void* sheet = RomAddressTableData(kGuideSpriteSheetsB, TextLanguage(), 4, "guide sprites"))
    DecompressBounded(sheet, ConsoleAddress<uint8_t>(kGuideSheetVramB), kGuideSheetBytes);
  CopyRomTileBlock(kGuideFrameMap, BgMapBuffer(2), 0x1000, ConsoleAddress<uint8_t>(kGuideFrameScratch),
                   kGuideFrameScratchBytes);
  // The window skin's tiles wait in the scratch area for the vertical blank:
  // they are queued after the frame map has passed through it.
  LoadWindowSkinByIndex(-1);
  const uint32_t colour = GetGameOption(OptionField::kWindowColor);
  LoadPaletteData(ConsoleAddress<const uint16_t>(kGuideWindowPalettes + 32 * colour), 2 * 32, 32);

  ResetFontTiles();
  for (int n = 0; n < kGuideVisibleRows; ++n) {
    InitTextLine(&g.topicLines[n], kTopicColumns);
    InitTextLine(&g.entryLines[n], kMessageColumns);
  }
  InitTextLine(&g.spareTopicLine, kTopicColumns);
  InitTextLine(&g.spareEntryLine, kMessageColumns);
  InitTextLine(&g.headerLine, 22);
  GuideDrawHeader();
  GuideBuildEntryList();
  GuideDrawTopicPane();

  StartScrollingBackdropBanded(config, nullptr, 10, 10, 0);
  ProcSpawn(kGuideSubScript, config);
  RequestBgMapUpload(0xF);
  StartMenuScrollBarAt(config, kGuideScrollBarX, kGuideScrollBarY, 0x7200, 1);
  MenuScrollBarSetRange(kScrollBarHeight, 0, g.entryCount, kGuideVisibleRows);
}

void GuideScreenInput(Proc* config) {
  const uint16_t pressed = gKeyState->newPresses;
  const uint16_t repeated = gKeyState->repeated;
  switch (G().pane) {
    case kGuidePaneTopics: TopicPaneInput(config, pressed, repeated); break;
    case kGuidePaneEntries: EntryPaneInput(config, pressed, repeated); break;
    default: MessagePaneInput(config, pressed, repeated); break;
  }
}
