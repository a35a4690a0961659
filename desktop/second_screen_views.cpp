/*
 * Draws one frame of the second screen from a snapshot into the caller's canvas.
 * DrawSecondScreenSnapshot sets the canvas, clears it, then draws the tab bar, one view or the
 * idle page, and last the key bar, so later parts paint over earlier ones. While drawing, the same
 * functions append hit rectangles to gSecondScreenView, which also carries the map geometry, the
 * list scroll and the chosen faction from frame to frame. The MAP view copies from a scaled map
 * picture kept in gScaledMap, and rebuilds it when its key no longer matches. Text is laid out by
 * hand on characters 8 pixels wide, 16 at scale 2.
 */
#include "desktop/second_screen_views.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/second_screen.h"
#include "desktop/second_screen_assets.h"
#include "desktop/second_screen_draw.h"
#include "desktop/second_screen_snapshot.h"
#include "port/core/frame_driver.h"

SecondScreenViewState gSecondScreenView;

// The order here is the order on the key bar, left to right. The masks are tested against
// SecondScreenHeldKeys and handed out as the value of each button's hit region.
const SecondScreenButton SecondScreenButtonTable[kSecondScreenButtonCount] = {
    {"B", 0x002}, {"A", 0x001}, {"L", 0x200}, {"R", 0x100}, {"SEL", 0x004}, {"START", 0x008},
};

namespace {

// Colours hold red in the lowest byte, then green, blue and alpha: this one is red 0x0E, green
// 0x10, blue 0x1E, opaque. FillScaledMap takes the map picture apart in the same order.
constexpr uint32_t kBackground = 0xFF1E100E;
constexpr uint32_t kBar = 0xFF4E261E;
constexpr uint32_t kLine = 0xFF468296;
constexpr uint32_t kHighlight = 0xFF8C4A3A;
constexpr uint32_t kAccent = 0xFF5AD2FA;
constexpr uint32_t kGrey = 0xFFA08882;
constexpr uint32_t kWhite = 0xFFF8F0F0;
constexpr uint32_t kCameraFrame = 0xFF8CE6FF;
constexpr uint32_t kStatus = 0xFFFF82C8;
constexpr uint32_t kEffective = 0xFF78E66E;
constexpr uint32_t kCursor = 0xFFFFFFFF;
constexpr uint32_t kFalls = 0xFF465AFA;
// Indexed by side code; the last entry is for a forecast side without a unit.
constexpr uint32_t kSideColours[5] = {0xFFFFAA6E, 0xFF78E66E, 0xFF646EFF, 0xFFFF82C8, 0xFFA08882};

// A width limit no Line can reach: its 63 characters take 504 pixels, or 1008 at scale 2.
constexpr int kUnlimited = 4096;
// Also the upper clipping edge for unit sprites, which are drawn after the tab bar and would
// otherwise paint over it.
constexpr int kTabBarHeight = 16;
// The first list row lies just below the faction tabs, whose hit regions cover y 16 to 33.
constexpr int kListTop = 35;
constexpr int kViewRowHeight = 14;

uint64_t (*gClock)() = nullptr;
void* (*gAllocate)(size_t) = nullptr;

void* Allocate(size_t bytes) { return gAllocate != nullptr ? gAllocate(bytes) : std::malloc(bytes); }

// The scaled map: rebuilt only when the picture or the shown window changes.
struct ScaledMapCache {
  // Owned here and released with std::free, so a replacement allocator must return blocks that
  // free accepts.
  uint32_t* pixels;
  // From here on, the key the pixels were made for. It is written after a successful fill, so a
  // failed one is never taken for a match.
  int32_t revision;
  float cellSize;
  int32_t firstColumn, firstRow;
  int32_t width, height;
};
ScaledMapCache gScaledMap;

// A code outside 0 to 4 gets the colour of side 0 instead of reading past the table.
uint32_t SideColour(int side) { return side >= 0 && side <= 4 ? kSideColours[side] : kSideColours[0]; }

int TextLength(const char* text) { return static_cast<int>(std::strlen(text)); }

// printf into a line of the second screen; lines are short.
struct Line {
  // Longer output is cut to 63 characters; vsnprintf still writes the terminator.
  char text[64];
};
// The attribute lets the compiler check the arguments against the format string, as it does for
// printf.
Line Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
Line Format(const char* format, ...) {
  Line line;
  va_list args;
  va_start(args, format);
  std::vsnprintf(line.text, sizeof line.text, format, args);
  va_end(args);
  return line;
}

// Passes on the result of DrawSecondScreenText, which DrawMapInfoPanel uses as the x from which to
// place the next text.
int Text(int x, int y, uint32_t colour, const char* text, int maximumWidth = kUnlimited) {
  return DrawSecondScreenText(x, y, 1, colour, text, maximumWidth);
}

// A text whose last character ends at x = right.
void TextEndingAt(int right, int y, uint32_t colour, const char* text) {
  // With right = 124, a level of "12" starts at 124 - 16 = 108.
  Text(right - 8 * TextLength(text), y, colour, text);
}

void AddRegion(int x, int y, int w, int h, int kind, int value, int secondValue = 0) {
  AddSecondScreenHitRegion({x, y, w, h, kind, value, secondValue});
}

int Trunc(float value) { return static_cast<int>(value); }

void DrawTabBar(int width, int view) {
  FillSecondScreenRect(0, 0, width, kTabBarHeight, kBar);
  FillSecondScreenRect(0, 15, width, 1, kLine);
  // Needs view in 1 to 3, which DrawSecondScreenSnapshot ensures. The highlight is 15 high so that
  // the line in row 15 stays visible under it.
  FillSecondScreenRect(48 * (view - 1), 0, 46, 15, kHighlight);
  static const char* const kLabels[3] = {"MAP", "UNIT", "ARMY"};
  // Each label centred in its 46 pixel tab: "MAP" is 24 wide, so (46 - 24) / 2 = 11; "UNIT" is 32
  // wide, so 48 + 7 = 55.
  static const int kLabelX[3] = {11, 55, 103};
  for (int tab = 1; tab <= 3; ++tab) {
    Text(kLabelX[tab - 1], 4, tab == view ? kAccent : kGrey, kLabels[tab - 1]);
    AddRegion(48 * (tab - 1), 0, 46, 16, kRegionViewTab, tab);
  }
}

void DrawKeyBar(int width, int height) {
  // Read once, so all the buttons show the same moment.
  const uint16_t held = SecondScreenHeldKeys();
  FillSecondScreenRect(0, height - 22, width, 22, kBar);
  FillSecondScreenRect(0, height - 22, width, 1, kLine);
  for (int i = 0; i < kSecondScreenButtonCount; ++i) {
    const SecondScreenButton& button = SecondScreenButtonTable[i];
    // Both edges come from the same formula, so neighbours meet exactly and rounding leaves no
    // gap: at width 256 the first two slots are 0 to 42 and 42 to 85. The hit region fills the
    // slot, while the painted face is inset by 2 pixels on each side.
    const int left = width * i / 6;
    const int right = width * (i + 1) / 6;
    const bool down = (held & button.keys) != 0;
    FillSecondScreenRect(left + 2, height - 19, right - left - 4, 17, down ? kAccent : kHighlight);
    Text((left + right - 8 * TextLength(button.label)) / 2, height - 15, down ? kBar : kWhite, button.label);
    AddRegion(left, height - 22, right - left, 22, kRegionKeyButton, button.keys);
  }
}

void DrawIdlePage(int width, int height) {
  const char* title = "KESTRUNE";
  const char* subtitle = "HARROWDEEP";
  DrawSecondScreenText((width - 16 * TextLength(title)) / 2, height / 2 - 26, 2, kAccent, title, width);
  Text((width - 8 * TextLength(subtitle)) / 2, height / 2 - 4, kGrey, subtitle);
}

// ---- MAP view ----

// One output pixel per cell fraction: the average of the picture's pixels
// the output pixel covers.
// False when its own working memory could not be had: nothing is filled.
bool FillScaledMap(const OverlaySnapshot& s, const SecondScreenMapWindow& m, int pw, int ph) {
  // Picture pixels per output pixel: 0.5 at cell size 32, about 2.67 at cell size 6.
  const float step = 16.0f / m.cellSize;
  const int pictureWidth = 16 * s.mapWidth;
  const int pictureHeight = 16 * s.mapHeight;
  // Gives the half-open range of picture pixels under output pixel i. At cell size 6 the first two
  // ranges are 0 to 2 and 2 to 5. When enlarging, a range would often be empty, so the end is
  // pushed to at least from + 1, and two output pixels then share one picture pixel. The clamps
  // keep both ends inside the picture.
  auto span = [step](int first, int i, int limit, int* from, int* to) {
    *from = std::clamp(16 * first + Trunc(static_cast<float>(i) * step), 0, limit - 1);
    *to = std::clamp(std::max(16 * first + Trunc(static_cast<float>(i + 1) * step), *from + 1), 1, limit);
  };
  // Column spans are the same for every row.
  int* lefts = static_cast<int*>(Allocate(sizeof(int) * 2 * static_cast<size_t>(pw)));
  if (lefts == nullptr) return false;
  // Both arrays share one block, so the single free below releases them together.
  int* rights = lefts + pw;
  for (int c = 0; c < pw; ++c) span(m.firstColumn, c, pictureWidth, &lefts[c], &rights[c]);
  for (int r = 0; r < ph; ++r) {
    int top = 0, bottom = 0;
    span(m.firstRow, r, pictureHeight, &top, &bottom);
    uint32_t* out = gScaledMap.pixels + static_cast<size_t>(r) * pw;
    for (int c = 0; c < pw; ++c) {
      // The sums stay small: the smallest cell size the layout gives is 6, where a range is at
      // most 3 pixels a side, so a channel reaches at most 9 x 255.
      uint32_t red = 0, green = 0, blue = 0;
      for (int y = top; y < bottom; ++y) {
        const uint32_t* row = s.mapPicture + static_cast<size_t>(y) * pictureWidth;
        for (int x = lefts[c]; x < rights[c]; ++x) {
          const uint32_t p = row[x];
          red += p & 0xFF;
          green += (p >> 8) & 0xFF;
          blue += (p >> 16) & 0xFF;
        }
      }
      // Never zero, because each range holds at least one pixel.
      const uint32_t count = static_cast<uint32_t>((bottom - top) * (rights[c] - lefts[c]));
      // The average rounds down, and the picture's own alpha is ignored: the result is always
      // opaque.
      out[c] = 0xFF000000u | (blue / count) << 16 | (green / count) << 8 | red / count;
    }
  }
  std::free(lefts);
  return true;
}

// Returns true when gScaledMap holds pixels for exactly this picture, window and size, reusing
// them if it can. On false the cache is empty and DrawMapView leaves the picture out, but still
// draws units and cursor.
bool EnsureScaledMap(const OverlaySnapshot& s, const SecondScreenMapWindow& m, int pw, int ph) {
  ScaledMapCache& c = gScaledMap;
  // Comparing the floats for equality is enough here: the stored value is a copy of an earlier
  // layout result, and the same inputs give the same bits again.
  if (c.pixels != nullptr && c.revision == s.mapRevision && c.cellSize == m.cellSize &&
      c.firstColumn == m.firstColumn && c.firstRow == m.firstRow && c.width == pw && c.height == ph)
    return true;
  std::free(c.pixels);
  // Cleared before the early returns below, so that no later call finds the freed pointer.
  c = {};
  if (pw <= 0 || ph <= 0 || s.mapPicture == nullptr) return false;
  c.pixels = static_cast<uint32_t*>(Allocate(sizeof(uint32_t) * static_cast<size_t>(pw) * ph));
  if (c.pixels == nullptr) return false;
  // An unfilled block is no cache: the map waits for the next frame.
  if (!FillScaledMap(s, m, pw, ph)) {
    std::free(c.pixels);
    c = {};
    return false;
  }
  c.revision = s.mapRevision;
  c.cellSize = m.cellSize;
  c.firstColumn = m.firstColumn;
  c.firstRow = m.firstRow;
  c.width = pw;
  c.height = ph;
  return true;
}

// Fills the 28 rows directly above the key bar. A battle forecast takes precedence over the
// hovered unit, and that over the chapter, terrain and gold.
void DrawMapInfoPanel(const OverlaySnapshot& s, int width, int height) {
  FillSecondScreenRect(0, height - 50, width, 28, kBar);
  FillSecondScreenRect(0, height - 50, width, 1, kLine);
  if (s.forecastValid) {
    DrawSecondScreenForecastLine(height - 45, width - 8, s.forecast[0]);
    DrawSecondScreenForecastLine(height - 34, width - 8, s.forecast[1]);
  } else if (s.hoveredValid) {
    const OverlayUnitRecord& u = s.hovered;
    // n is where the name ended, so the level follows names of any length.
    const int n = Text(4, height - 45, SideColour(u.side), u.name, 104);
    Text(n + 4, height - 45, kGrey, Format(" LV%d", u.level).text);
    Text(4, height - 34, kWhite, Format("HP %2d/%2d", u.hp, u.maxHp).text);
    DrawSecondScreenGauge(76, height - 32, 44, 4, u.hp, u.maxHp, 0);
    for (int i = 0; i < s.itemCount && i < kOverlayItemLines; ++i)
      if (s.items[i].equipped) Text(width - 132, height - 34, kAccent, s.items[i].name, 128);
    Text(width - 132, height - 45, kGrey, u.className, 128);
  } else {
    Text(4, height - 45, kAccent, s.chapterTitle, width - 8);
    Text(4, height - 34, kWhite, s.terrainName);
    TextEndingAt(width - 4, height - 34, kGrey, Format("%dG", s.gold).text);
  }
}

void DrawMapView(const OverlaySnapshot& s, int width, int height) {
  const SecondScreenMapWindow m = SecondScreenMapLayout(s, width, height);
  const float L = m.cellSize;
  // The tab bar, this panel and the key bar take 16 + 28 + 22 rows; the other 2 leave one free row
  // above and below the map area, which runs from y = 17 to height - 51.
  const int available = height - 68;
  const int pw = Trunc(static_cast<float>(m.columns) * L);
  const int ph = Trunc(static_cast<float>(m.rows) * L);
  const int ox = (width - pw) / 2;
  const int oy = (available - ph) / 2 + 17;
  SecondScreenViewState& v = gSecondScreenView;
  // Published before anything is drawn, and even when the scaled map cannot be had, so the region
  // added below always goes with the geometry of the same frame.
  v.mapOriginX = ox;
  v.mapOriginY = oy;
  v.cellSize = L;
  v.firstColumn = m.firstColumn;
  v.firstRow = m.firstRow;
  AddRegion(ox, oy, pw, ph, kRegionMap, 0);

  if (EnsureScaledMap(s, m, pw, ph)) {
    uint32_t* canvas = nullptr;
    int canvasWidth = 0, canvasHeight = 0;
    SecondScreenCanvas(&canvas, &canvasWidth, &canvasHeight);
    for (int r = 0; r < ph; ++r) {
      const int y = oy + r;
      if (y < 0 || y >= canvasHeight) continue;
      // The copy is clipped by hand: from skips pixels left of the canvas, to stops at its right
      // edge, and rows outside it were skipped above. Without this memcpy would write outside the
      // canvas.
      const int from = std::max(0, -ox);
      const int to = std::min(pw, canvasWidth - ox);
      if (to > from)
        std::memcpy(canvas + static_cast<size_t>(y) * canvasWidth + ox + from,
                    gScaledMap.pixels + static_cast<size_t>(r) * pw + from, sizeof(uint32_t) * (to - from));
    }
  }

  // The camera frame is left out when the game's view already covers the whole map; 10 is the
  // view's height in cells, 160 / 16. The division is done in float so the frame can lie between
  // cells: viewLeft 40 at 8 pixels a cell gives 2.5 cells, or 20 pixels.
  if (s.viewWidth < 16 * s.mapWidth || s.mapHeight > 10) {
    DrawSecondScreenFrame(ox + Trunc((static_cast<float>(s.viewLeft) / 16 - m.firstColumn) * L),
                          oy + Trunc((static_cast<float>(s.viewTop) / 16 - m.firstRow) * L),
                          Trunc(static_cast<float>(s.viewWidth) / 16 * L), Trunc(10 * L), 1, kCameraFrame);
  }

  // The size is cut to whole pixels, but positions are computed from the fractional size, so units
  // do not drift off the picture. At 7.5 pixels a cell, column 3 starts at 22, not at 3 x 7 = 21.
  const int cell = Trunc(L);
  // Needed when the map is larger than the window: a cell outside it would be drawn over the
  // borders or the bars.
  auto shown = [&m](int x, int y) {
    return x >= m.firstColumn && x < m.firstColumn + m.columns && y >= m.firstRow && y < m.firstRow + m.rows;
  };
  auto cellX = [&](int x) { return ox + Trunc(static_cast<float>(x - m.firstColumn) * L); };
  auto cellY = [&](int y) { return oy + Trunc(static_cast<float>(y - m.firstRow) * L); };
  for (int i = 0; i < s.unitCount && i < kOverlayMaxUnits; ++i) {
    const OverlayUnitRecord& u = s.units[i];
    if (!shown(u.x, u.y)) continue;
    const int px = cellX(u.x);
    const int py = cellY(u.y);
    DrawSecondScreenUnitSprite(u, px, py, L);
    // Smaller cells have no room for the gauge and the boss mark.
    if (L >= 10) {
      if (u.hp < u.maxHp) DrawSecondScreenGauge(px + 1, py + cell - 2, cell - 2, 2, u.hp, u.maxHp, 0);
      if (u.boss) FillSecondScreenRect(px + cell - 4, py + 1, 3, 3, kAccent);
    }
  }

  // Blinks on a cycle of 64 clock ticks: shown for ticks 0 to 47, hidden for 48 to 63, when bits 4
  // and 5 are both set.
  if ((SecondScreenClock() & 0x30) != 0x30 && shown(s.cursorX, s.cursorY))
    DrawSecondScreenFrame(cellX(s.cursorX), cellY(s.cursorY), cell, cell, L >= 12 ? 2 : 1, kCursor);

  DrawMapInfoPanel(s, width, height);
}

// ---- UNIT view ----

void DrawForecastPage(const OverlaySnapshot& s, int width, int height) {
  // Centres the page vertically, but never starts above 4. The heading has its own lower limit of
  // 15 + 6, which keeps it clear of the tab bar.
  int f = (height - 172) / 2;
  if (f < 5) f = 4;
  Text((width - 120) / 2, std::max(15, f) + 6, kAccent, "BATTLE FORECAST");
  // Two columns with 4 pixels at each edge and about 4 between them: at width 240 they cover 4 to
  // 118 and 122 to 236, with the divider at 120.
  const int cw = (width - 12) / 2;
  // The opponent goes in second, because the HP a side is expected to lose comes from the other
  // side's damage and strikes.
  DrawSecondScreenForecastColumn(s.forecast[0], s.forecast[1], 4, f + 18, cw);
  DrawSecondScreenForecastColumn(s.forecast[1], s.forecast[0], width - cw - 4, f + 18, cw);
  FillSecondScreenRect(width / 2, f + 24, 1, 120, kHighlight);
}

void DrawUnitPage(const OverlaySnapshot& s, int width, int height) {
  const OverlayUnitRecord& u = s.hovered;
  // Spare height is shared out and the page moves down by a third of it: height 260 gives t = 10.
  // Short canvases, where q is small or negative, use 2.
  const int q = (height - 230) / 3;
  const int t = q >= 3 ? q : 2;
  DrawSecondScreenUnitSprite(u, 8, t + 20, 32);
  Text(48, t + 22, SideColour(u.side), u.name, width - 52);
  Text(48, t + 33, kGrey, u.className, width - 52);
  Text(48, t + 44, kWhite, Format("LV %d", u.level).text);
  // Experience is shown for side 0 alone.
  if (u.side == 0) Text(104, t + 44, kWhite, Format("EXP %d", s.experience).text);
  if (s.statusName[0] != '\0') {
    char status[16];
    int n = 0;
    // Stops at 15 characters to leave room for the terminator. Just a to z are changed, so the
    // result does not depend on the locale.
    for (; n < 15 && s.statusName[n] != '\0'; ++n) {
      const char ch = s.statusName[n];
      status[n] = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    status[n] = '\0';
    TextEndingAt(width - 6, t + 44, kStatus, status);
  }
  const Line hp = Format("HP %d/%d", u.hp, u.maxHp);
  const int hpLength = TextLength(hp.text);
  Text(8, t + 58, kWhite, hp.text);
  // Fills what the text leaves, ending 8 pixels from the right edge: "HP 20/20" is 64 wide, so at
  // width 240 the gauge starts at 80, is 152 wide and ends at 232.
  DrawSecondScreenGauge(8 * hpLength + 16, t + 60, width - 8 * hpLength - 24, 4, u.hp, u.maxHp, 0);

  const int c = (width - 16) / 3;
  struct Stat {
    const char* label;
    int value;
  };
  const Stat stats[3][3] = {
      {{s.usesMagic ? "MAG" : "STR", s.power}, {"SKL", s.skill}, {"SPD", s.speed}},
      {{"LCK", s.luck}, {"DEF", s.defense}, {"RES", s.resistance}},
      {{"MOV", s.movement}, {"CON", s.constitution}, {"AID", s.aid}},
  };
  for (int row = 0; row < 3; ++row) {
    const int y = t + 72 + 11 * row;
    for (int column = 0; column < 3; ++column) {
      Text(column * c + 8, y, kAccent, stats[row][column].label);
      TextEndingAt(column * c + 64, y, kWhite, Format("%d", stats[row][column].value).text);
    }
  }
  if (width > 16) FillSecondScreenRect(8, t + 106, width - 16, 1, kHighlight);

  const int count = std::clamp(s.itemCount, 0, kOverlayItemLines);
  for (int i = 0; i < count; ++i) {
    const OverlayItemLine& item = s.items[i];
    const int y = t + 109 + 11 * i;
    Text(8, y, item.equipped ? kAccent : kWhite, item.name, width - 64);
    // The temporary Line lives until the end of the full statement, so its text is still valid
    // during the call. Keeping the pointer in a variable first would leave it dangling.
    TextEndingAt(width - 8, y, kGrey,
                 item.maxUses == 0 ? "--" : Format("%d/%d", item.uses, item.maxUses).text);
  }
  // The terrain name stands at height - 34 and is dropped when the item rows reach down that far.
  if (s.terrainName[0] != '\0' && t + 109 + 11 * count + 12 < height - 22)
    TextEndingAt(width - 8, height - 34, kGrey, s.terrainName);
}

void DrawUnitView(const OverlaySnapshot& s, int width, int height) {
  if (s.forecastValid) {
    DrawForecastPage(s, width, height);
  } else if (s.hoveredValid) {
    DrawUnitPage(s, width, height);
  } else {
    Text((width - 96) / 2, (height - 4) / 2 - 12, kGrey, "NO UNIT HERE");
    if (s.terrainName[0] != '\0')
      Text((width - 8 * TextLength(s.terrainName)) / 2, (height - 4) / 2 + 4, kWhite, s.terrainName);
  }
}

// ---- ARMY view ----

int FactionOf(int side) { return side == 0 ? 0 : side == 1 ? 2 : side == 2 || side == 3 ? 1 : -1; }

// Draws one faction tab at x; returns its width.
int DrawFactionTab(int x, const char* name, int count, int faction) {
  const Line label = Format("%s %d", name, count);
  // 5 pixels of padding on each side of the label: "ALLIES 5" gives 64 + 10 = 74. The caller adds
  // the returned width to place the next tab.
  const int width = 8 * TextLength(label.text) + 10;
  const bool selected = gSecondScreenView.faction == faction;
  FillSecondScreenRect(x, 19, width, 13, selected ? kHighlight : kBar);
  Text(x + 5, 22, selected ? kAccent : kGrey, label.text);
  AddRegion(x, 16, width, 18, kRegionFactionTab, faction);
  return width;
}

// Does no clipping of its own, so DrawArmyView calls it just for rows that lie wholly inside the
// list. From x = 176 the gauge runs to width - 6, leaving the edge to the boss mark and the scroll
// bar.
void DrawArmyRow(const OverlayUnitRecord& u, int y, int width) {
  const uint32_t marker = u.acted ? kGrey : SideColour(u.side);
  FillSecondScreenRect(4, y + 4, 5, 5, marker);
  Text(12, y + 3, u.acted ? kGrey : kWhite, u.name, 96);
  TextEndingAt(124, y + 3, kGrey, Format("%d", u.level).text);
  Text(132, y + 3, kWhite, Format("%2d/%2d", u.hp, u.maxHp).text);
  DrawSecondScreenGauge(176, y + 5, width - 182, 4, u.hp, u.maxHp, 0);
  if (u.boss) FillSecondScreenRect(width - 4, y + 4, 2, 5, kAccent);
}

void DrawArmyView(const OverlaySnapshot& s, int width, int height) {
  SecondScreenViewState& v = gSecondScreenView;
  const int units = std::clamp(s.unitCount, 0, kOverlayMaxUnits);
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < units; ++i) {
    const int faction = FactionOf(s.units[i].side);
    if (faction >= 0) ++counts[faction];
  }
  // Must come before counts is indexed by the faction. The others tab is not drawn when it has no
  // units, so a choice left from an earlier frame falls back to allies.
  if (v.faction < 0 || v.faction > 2 || (v.faction == 2 && counts[2] == 0)) v.faction = 0;

  int tabX = 4;
  tabX += DrawFactionTab(tabX, "ALLIES", counts[0], 0) + 4;
  tabX += DrawFactionTab(tabX, "ENEMIES", counts[1], 1) + 4;
  if (counts[2] > 0) DrawFactionTab(tabX, "OTHERS", counts[2], 2);

  const int visible = height - 57;
  const int content = kViewRowHeight * counts[v.faction];
  // Clamped on every drawing, since the list may have shrunk or the pointer moved the scroll too
  // far. The inner max keeps the upper bound from going below 0, which std::clamp does not allow.
  v.listScroll = std::clamp(v.listScroll, 0, std::max(0, content - visible));
  // Added before the rows: regions are searched last-first, so a row is found ahead of the list
  // behind it.
  AddRegion(0, kListTop, width, visible, kRegionListScroll, 0);

  const int listBottom = height - 22;
  int k = 0;
  for (int i = 0; i < units; ++i) {
    const OverlayUnitRecord& u = s.units[i];
    if (FactionOf(u.side) != v.faction) continue;
    // k counts the rows of the chosen faction, not the units, so the list has no holes.
    const int y = kListTop + kViewRowHeight * k++ - v.listScroll;
    // At y = 21 a row of 14 ends exactly at the list top, 35, so 22 is the first position with a
    // visible pixel.
    if (y < 22 || y >= listBottom) continue;
    // A row cut by an edge keeps its highlight and hit region, trimmed to the visible part, but
    // not its text. With a scroll of 5 the first row starts at 30, so its region covers 35 to 44
    // and nothing is written in it.
    const int top = std::max(y, kListTop);
    const int bottom = std::min(y + kViewRowHeight, listBottom);
    if (u.x == s.cursorX && u.y == s.cursorY) FillSecondScreenRect(0, top, width, bottom - top, kHighlight);
    if (y >= kListTop && y + kViewRowHeight <= listBottom) DrawArmyRow(u, y, width);
    AddRegion(0, top, width, bottom - top, kRegionArmyRow, u.x, u.y);
  }

  // Also guarantees that both divisors below are positive.
  if (content > visible) {
    // The thumb's share of the track equals the visible share of the list. At height 240, visible
    // is 183; for content of 280 the thumb is 119 high, and at the full scroll of 97 it starts at
    // 64 + 35 = 99 and ends at 218, the list's bottom.
    int thumb = visible * visible / content;
    if (thumb < 9) thumb = 8;
    const int thumbTop = (visible - thumb) * v.listScroll / (content - visible) + kListTop;
    FillSecondScreenRect(width - 2, thumbTop, 2, thumb, kGrey);
  }
}

}  // namespace

void AddSecondScreenHitRegion(const SecondScreenHitRegion& region) {
  SecondScreenViewState& v = gSecondScreenView;
  if (v.regionCount >= kSecondScreenMaxRegions) return;
  // Appending keeps drawing order, on which the last-first search relies.
  v.regions[v.regionCount++] = region;
}

uint64_t SecondScreenClock() { return gClock != nullptr ? gClock() : FrameCounter(); }
void SetSecondScreenClock(uint64_t (*clock)()) { gClock = clock; }
void SetSecondScreenAllocator(void* (*allocate)(size_t bytes)) { gAllocate = allocate; }

// Fits the whole map if it can. Cells are 32 or 16 pixels when there is room, and keep their
// fractional size from 6 to 16. Below 6 the size stays at 6 and a part of the map is shown. On a
// 240 x 240 canvas a 30 x 30 map fits at 8 across but 5.7 down, so it gets cells of 6 and a window
// of 30 columns by 28 rows.
SecondScreenMapWindow SecondScreenMapLayout(const OverlaySnapshot& s, int width, int height) {
  const int available = height - 68;
  const float sx = static_cast<float>(width) / static_cast<float>(s.mapWidth);
  const float sy = static_cast<float>(available) / static_cast<float>(s.mapHeight);
  // The smaller of the two fits wins, so neither direction overflows. A NaN, from 0 / 0, is passed
  // over here if it is in sx, and otherwise caught by the negated comparison below.
  float L = std::isnan(sx) || sy < sx ? sy : sx;
  SecondScreenMapWindow m{L, 0, 0, s.mapWidth, s.mapHeight};
  if (L >= 32) {
    m.cellSize = 32;
  } else if (L > 16) {
    m.cellSize = 16;
  } else if (!(L >= 6)) {
    m.cellSize = 6;
    m.columns = std::min(s.mapWidth, width / 6);
    m.rows = std::min(s.mapHeight, available / 6);
    // The window is centred on the middle of the game's view; 80 is half its 160 pixel height. It
    // is then held inside the map: with viewTop 160, 30 rows and a window of 28, the centre is row
    // 15 and the first row 15 - 14 = 1, with 2 as the limit.
    const int centreColumn = (s.viewLeft + s.viewWidth / 2) / 16;
    const int centreRow = (s.viewTop + 80) / 16;
    m.firstColumn = std::min(std::max(centreColumn - m.columns / 2, 0), s.mapWidth - m.columns);
    m.firstRow = std::min(std::max(centreRow - m.rows / 2, 0), s.mapHeight - m.rows);
  }
  return m;
}

void DrawSecondScreenSnapshot(const OverlaySnapshot* snapshot, uint32_t* canvas, int width, int height,
                              int view) {
  if (view < 1 || view > 3) view = 1;
  SecondScreenViewState& v = gSecondScreenView;
  // The pointer is kept, not a copy, so the snapshot must outlive every use of the view state.
  v.snapshot = snapshot;
  // Emptied before the first drawer runs, as each of them appends its regions to this list.
  v.regionCount = 0;
  SetSecondScreenCanvas(canvas, width, height);
  FillSecondScreenRect(0, 0, width, height, kBackground);
  DrawTabBar(width, view);

  if (snapshot != nullptr && snapshot->valid) {
    const OverlaySnapshot& s = *snapshot;
    const Line turn = Format("TURN %d", s.turn);
    Text(width - 8 * TextLength(turn.text) - 14, 4, kWhite, turn.text);
    FillSecondScreenRect(width - 10, 4, 7, 7, SideColour(s.phaseSide));
    switch (view) {
      case 2: DrawUnitView(s, width, height); break;
      case 3: DrawArmyView(s, width, height); break;
      default: DrawMapView(s, width, height); break;
    }
  } else {
    DrawIdlePage(width, height);
  }

  // Drawn last, on the idle page too, so it covers whatever a view let hang into the bottom 22
  // rows.
  DrawKeyBar(width, height);
}

void DrawSecondScreenUnitSprite(const OverlayUnitRecord& record, int x, int y, float size) {
  // One entry lasts 4 clock ticks, so the cycle takes 72: frame 0 for 32 ticks, frame 1 for 4,
  // frame 2 for 32 and frame 1 for 4 again.
  static const uint8_t kStandingFrames[18] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2, 1};
  // A unit of side 0 that has acted uses variant 4; other sides keep their own variant whether
  // they have acted or not.
  const int variant = record.side == 0 && record.acted ? 4 : record.side;
  const int frame = kStandingFrames[(SecondScreenClock() / 4) % 18];
  int w = 0, h = 0;
  const uint32_t* pixels = BuildUnitSpriteTexture(record.mapSpriteId, variant, frame, &w, &h);
  const int cell = Trunc(size);
  // Without a texture, a square of half the cell size stands in the middle of the cell in the
  // side's colour.
  if (pixels == nullptr) {
    const int side = Trunc(size / 2);
    const int inset = Trunc(size / 4);
    FillSecondScreenRect(x + inset, y + inset, side, side, SideColour(record.side));
    return;
  }
  const float s = size / 16;
  // Adding 0.5 rounds to the nearest pixel instead of down.
  const int oh = Trunc(static_cast<float>(h) * s + 0.5f);
  const int ow = Trunc(static_cast<float>(w) * s + 0.5f);
  if (oh <= 0 || ow <= 0) return;
  uint32_t* canvas = nullptr;
  int canvasWidth = 0, canvasHeight = 0;
  SecondScreenCanvas(&canvas, &canvasWidth, &canvasHeight);
  if (canvas == nullptr) return;
  // Sprites stand on the bottom of their cell and are centred across it, so a taller one rises
  // into the cell above: 32 pixels of height at size 32 become 64 and start 32 above y.
  const int top = y + cell - oh;
  const int left = x + (cell - ow) / 2;
  for (int i = 0; i < oh; ++i) {
    const int py = top + i;
    if (py < kTabBarHeight || py >= canvasHeight) continue;
    // Picks the nearest source row; the min keeps float rounding from stepping past the last one.
    const uint32_t* source = pixels + std::min(h - 1, Trunc(static_cast<float>(i) / s)) * w;
    for (int j = 0; j < ow; ++j) {
      const int px = left + j;
      if (px < 0 || px >= canvasWidth) continue;
      const uint32_t p = source[std::min(w - 1, Trunc(static_cast<float>(j) / s))];
      // A pixel value of 0 is transparent.
      if (p != 0) canvas[static_cast<size_t>(py) * canvasWidth + px] = p;
    }
  }
}

void DrawSecondScreenForecastColumn(const OverlayBattleSide& side, const OverlayBattleSide& opponent, int x,
                                    int y, int width) {
  const uint32_t colour = SideColour(side.sideCode);
  // The HP this side loses if every strike of the opponent hits, without criticals: 7 damage in 2
  // strikes is 14. An opponent that cannot strike has damage -1 and counts as 0.
  const int expected = opponent.damage > 0 && opponent.strikes > 0 ? opponent.damage * opponent.strikes : 0;
  FillSecondScreenRect(x, y, width, 2, colour);
  // Text wider than the column starts at its left edge instead of sticking out on that side.
  auto centred = [x, width](const char* text) {
    const int length = 8 * TextLength(text);
    return length < width ? x + (width - length) / 2 : x;
  };
  Text(centred(side.name), y + 6, colour, side.name, width);
  Text(centred(side.weaponName), y + 18, kGrey, side.weaponName, width);
  const Line hp = Format("%d", side.hp);
  DrawSecondScreenText(x + (width - 16 * TextLength(hp.text)) / 2, y + 32, 2, kWhite, hp.text, kUnlimited);
  // The larger of the two is used as the maximum, so the bar is never asked to show more than
  // full.
  DrawSecondScreenGauge(x + 8, y + 52, width - 16, 5, side.hp, std::max(side.hp, side.maxHp), expected);
  const Line after = Format("-> %d", std::max(0, side.hp - expected));
  // The result stops at 0, and a loss equal to the HP already counts as a fall: 20 HP against 20
  // gives "-> 0" in the warning colour.
  Text(x + (width - 8 * TextLength(after.text)) / 2, y + 61, expected < side.hp ? kGrey : kFalls, after.text);

  const int valueRight = x + width - 8;
  const Line damage = side.damage < 0    ? Format("--")
                      : side.strikes > 1 ? Format("%d x%d", side.damage, side.strikes)
                                         : Format("%d", side.damage);
  const Line hit = side.hit < 0 ? Format("--") : Format("%d", side.hit);
  const Line critical = side.critical < 0 ? Format("--") : Format("%d", side.critical);
  Text(x + 8, y + 78, kAccent, "DMG");
  TextEndingAt(valueRight, y + 78, kWhite, damage.text);
  Text(x + 8, y + 91, kAccent, "HIT");
  TextEndingAt(valueRight, y + 91, kWhite, hit.text);
  Text(x + 8, y + 104, kAccent, "CRIT");
  TextEndingAt(valueRight, y + 104, kWhite, critical.text);
  if (side.effective) Text(x + (width - 72) / 2, y + 120, kEffective, "EFFECTIVE");
}

void DrawSecondScreenForecastLine(int y, int right, const OverlayBattleSide& side) {
  Text(4, y, SideColour(side.sideCode), side.name, 80);
  // The inner Format's temporary lives until the whole initialisation is done, so its text is
  // still there when the outer call copies it.
  const Line line = side.damage < 0 ? Format("HP%2d  --    --   --", side.hp)
                                    : Format("HP%2d %3d%s %3d%% %3d%%", side.hp, side.damage,
                                             side.strikes > 1 ? Format("x%d", side.strikes).text : "  ",
                                             side.hit, side.critical);
  // Ends the text 4 pixels past right: DrawMapInfoPanel passes width - 8, so the line ends at
  // width - 4.
  Text(right - 8 * TextLength(line.text) + 4, y, kWhite, line.text);
}

// The pixels are freed before the cache is cleared, or the block would be lost. The clock and
// allocator set by the two setters stay in place.
void ResetSecondScreenView() {
  std::free(gScaledMap.pixels);
  gScaledMap = {};
  gSecondScreenView = {};
}
