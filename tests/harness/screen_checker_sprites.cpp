// The screen checker's eyes for sprites on words: a sprite's box on the
// cells of a text line, a number or an icon, on a layer or written into
// another sprite's tiles, in front of them or behind; and a pointer or a
// marker whose drawn pixels lie on the ink of words.
#include "tests/harness/screen_checker_sprites.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/known_screen_faults.h"
#include "tests/harness/picture_text.h"
#include "tests/harness/screen_checker.h"

namespace {

// Sprites that point at an element, by their shape and first tile: the
// screens load the interface sheet (or the map's, whose loads then own the
// tiles) to sprite tile 0, and draw the hand and the menu cursor from it,
// so their tiles' load does not tell them.
// A cursor drawn from a screen's own sheet is known by the set-up that
// loaded its tiles as well, or by its tiles alone where they were there
// before the checker began (writer 0, a walk from a saved state).
struct PointerSprite {
  int width, height;
  int tile;
  const char* loadedBy;  // words the tiles' loader's name holds; null: any
  const char* what;
};
constexpr const char* kNameEntryKeyCursor =
    "the arena name entry's key highlight: squares of its widget sheet (left end, middle, right end) drawn "
    "every frame on the key it chooses";
constexpr PointerSprite kPointerSprites[] = {
    {16, 16, 0, nullptr, "the hand and the menu cursor"},
    {16, 16, 6, nullptr, "the menu cursor's second graphics"},
    {16, 16, 0x2C8, "NameEntrySetup", kNameEntryKeyCursor},
    {16, 16, 0x2CA, "NameEntrySetup", kNameEntryKeyCursor},
    {16, 16, 0x2CC, "NameEntrySetup", kNameEntryKeyCursor},
    // Also drawn from tiles there before the checker began.
    {16, 16, 0x280, "LoadItemTabMarkerSprites", "the item lists' tab marker, over the tab it marks"},
    {16, 16, 0x080, "LoadSaveMenuGraphics", "the file menu's hands"},
};

// Pointers, markers and arrows known by the routine that draws them, whatever
// tiles they read: the hand, the menu cursor, the map's marker arrows and
// blinking arrow, the page and scroll arrows, the item lists' tab marker,
// the arena's team and player markers and the name entry's key cursor, the
// status screen's markers.
constexpr const char* kPointerDrawers[] = {
    "DrawHand",
    "DrawWobblingHand",
    "DrawLeftPointingHand",
    "DrawStaticPointingHandAt",
    "MenuCursorSpritesDraw",
    "ScrollArrowsDraw",
    "PageArrowsDraw",
    "DrawBlinkingMapArrow",
    "DrawMapMarkerSprite",
    "DrawBlinkingScrollArrow",
    "DrawItemTabMarker",
    "DrawNameEntryCursor",
    "DrawLinkPlayerMarkers",
    "DrawArenaMarker",
    "DrawStatusMarkers",
    // The stat gain arrows and their numbers, drawn frames later by the
    // animations these routines start: the level-up screen's in a battle,
    // the map's level-up box and the stat boosters' result.
    "StartEobjLvup",
    "DrawLevelUpStatMarker",
    "DrawStatGainMarker",
};

bool Named(const char* drawer, const char* const* names, size_t count) {
  return drawer &&
         std::any_of(names, names + count, [&](const char* name) { return std::strcmp(name, drawer) == 0; });
}

bool PointerDrawer(const char* drawer) { return Named(drawer, kPointerDrawers, std::size(kPointerDrawers)); }

// Boxes and windows of sprites, known by the routine that draws them: their
// outer band of eight pixels is their frame.
constexpr const char* kBoxDrawers[] = {
    "DrawSpriteWindowBox",
    "MenuFrameSpritesDraw",
    "SpriteBoxesDraw",
};
constexpr int kFrameBand = 8;

// Indicators a screen shows beside what they label, known by the routine
// that draws them.
constexpr const char* kIndicatorDrawers[] = {
    "GoldIndicatorFrame",
};

// Pointers and markers known by the load of their tiles' words.
struct PointerLoad {
  const char* mentions;
  const char* what;
};
constexpr PointerLoad kPointerLoads[] = {
    {"pointers.cpp", "the menu pointer and the clipped cursors"},
    {"window_hand.cpp", "the pointing hand"},
    {"LoadItemTabMarkerSprites", "the item lists' tab marker, over the tab it marks"},
};

// Sprites a screen puts behind its words on purpose, the words written
// over them; each accepted behind the words only (in front of them it is
// two in one place), on its screens (null: any), of its tiles and, where asked, drawn
// translucent, so that the words read over it.
struct WordBackdrop {
  const char* screens;   // as KnownScreenFault's
  const char* mentions;  // words of its tiles' load
  int firstTile, lastTile;
  bool translucent;
  // Its place: the sprite's box starts at or below this y. A walk named
  // for one screen shows others of the same tiles (the Items screen's
  // faces and the trade's), each at its own place.
  int fromY;
  const char* why;
  // Where the screen that puts it there can be reached from many others
  // (a walk's start state names none of them): while that screen is up.
  bool (*up)() = nullptr;
};
constexpr int kAnyPlace = -512;

// Whether a proc of that name runs (the checker knows the engine, not the
// screens).
const char* sProcSought;
bool sProcFound;
void NoteSoughtProc(Proc* proc) {
  sProcFound = sProcFound || (proc->name && std::strcmp(proc->name, sProcSought) == 0);
}
bool ProcNamedRuns(const char* name) {
  sProcSought = name;
  sProcFound = false;
  ProcForEachLive(NoteSoughtProc);
  return sProcFound;
}
// The map's trade runs from its set-up to its close.
bool MapTradeUp() { return ProcNamedRuns("TRADE"); }
bool ChapterStatusUp() { return ProcNamedRuns("chapter status"); }
// The preparations' Items screen runs under the screens its commands open.
bool ItemsScreenUp() { return ProcNamedRuns("Prep Items"); }
// The sell screen opens from the Items screens (the preparations' and the
// base's), whose walks begin in many start states.
bool SellScreenUp() { return ProcNamedRuns("Sell Screen"); }
constexpr const char* kChapterStatusMarkerBehind =
    "the chapter status' selection marker frames the half of the top panel its unit belongs to, behind the "
    "turn, the gold and the goal written in it";
constexpr WordBackdrop kWordBackdrops[] = {
    // Backdrops.
    {nullptr, "face", 0x280, 0x3FF, true, kAnyPlace,
     "the unit's portrait stands translucent behind the item rows, the rows written over it", SellScreenUp},
    // The Items screen's faces, on every walk that passes through it: the
    // screen itself, the screens its commands open (the trade, the use, the
    // list, the store, the shops, the promotion) and the base's picker.
    {"items|base items|PrepItemsTest|road preparations|trade|item use|item use result|armory sell|"
     "armory buy|armory|base armory|store|convoy|base convoy|sell screen|armory at the base|"
     "vendor at the base|store at the base|class change|party item list|notice box",
     "face", 0x280, 0x3FF, false, 76,
     "the chosen unit's and the partner's portraits stand behind their item panels, the rows written over "
     "them"},
    // The same, from wherever a walk opens the Items screen (Pick Units, the
    // preparations' menu and the base reach it too).
    {nullptr, "face", 0x280, 0x3FF, false, 76,
     "the chosen unit's and the partner's portraits stand behind their item panels, the rows written over "
     "them",
     ItemsScreenUp},
    // Grounds: a window or a highlight the words are written on.
    {nullptr, "LoadPrepFrameSprites", 0x040, 0x04F, false, kAnyPlace,
     "the preparation screens' windows of sprites are the ground their words are written on"},
    {nullptr, "LoadPrepFrameSprites", 0x240, 0x28F, false, kAnyPlace,
     "the preparation screens' windows of sprites are the ground their words are written on"},
    {nullptr, "LoadPrepFrameSprites", 0x380, 0x38F, false, kAnyPlace,
     "the preparation screens' windows of sprites are the ground their words are written on"},
    // The file menu's prompt window (three 32 x 16 pieces over three 32 x
    // 8) stands behind its two words, the frame they are written in; the
    // walks that reach the save-slot picker show it too.
    {"file menu|slot picker|preparations|pick units|pick units in language 1|pick units in language 2|pick "
     "units in language 3|world map|link arena|items|store|armory|party item list|extras|base items|base "
     "armory",
     "LoadSaveMenuGraphics", 0x0C0, 0x10B, false, kAnyPlace,
     "the file menu's prompt window is the ground its two words are written on"},
    // The menu pointer's graphics are loaded by a tail call: the load names
    // the screen that asked for them.
    {nullptr, "from BuildAtMenuEntries", 0x30, 0x32, false, kAnyPlace,
     "the menu pointer's highlight bar lies behind the chosen entry's words"},
    {nullptr, "from InitPickUnitsScreen", 0x30, 0x32, false, kAnyPlace,
     "the menu pointer's highlight bar lies behind the chosen entry's words"},
    {nullptr, "from SetupUnitListScreen", 0x242, 0x242, false, kAnyPlace,
     "the unit list's highlight bar lies behind the chosen row's words"},
    {"chapter "
     "status|ChapterStatusPictureTest|ChapterStatusTest|ChapterStatusFaceTest|PrepChapterStatusEndToEndTest|"
     "StatusRecordsEndToEndTest|main road|chapter map",
     "DecompressRomData", 0x198, 0x198, false, kAnyPlace, kChapterStatusMarkerBehind},
    // The same, from wherever a walk opens the map menu's chapter status.
    {nullptr, "DecompressRomData", 0x198, 0x198, false, kAnyPlace, kChapterStatusMarkerBehind,
     ChapterStatusUp},
    // The map's trade: the name plates (its page-arrow sprites, frame 1 at
    // x -40 and frame 0 at 184) and the two portraits stand behind the
    // names at the top, and the portraits' lower edge behind the tops of
    // the item windows.
    {nullptr, "StartPageArrows", 0x240, 0x24B, true, kAnyPlace,
     "the trade's translucent name plates lie behind the two units' names", MapTradeUp},
    {nullptr, "face", 0x280, 0x3FF, false, kAnyPlace,
     "the trade's two portraits stand behind the units' names and the tops of the item windows, the words "
     "written over them",
     MapTradeUp},
    // The name entry's walks go back to the arena's team menu.
    {"link arena|link arena's giving up|link arena's practice battle|linked rules display|linked exchange|"
     "linked wait screen|practice battle|arena standings|notice box|arena rules|arena team list|"
     "ArenaPracticeE2eTest|arena results|arena name entry",
     "from DecompressRomData", 0x280, 0x29F, false, kAnyPlace,
     "the arena's menu plates and highlight bands lie behind their entries' words"},
};

// A pointer drawn within this many pixels of where it began to hold still
// holds still: its wobble, not a glide.
constexpr int kPointerStillPixels = 8;
// The hand's wobble spans this many pixels: a longer step between two looks
// is a glide.
constexpr int kPointerWobblePixels = 4;
// A pointer not seen for longer than this (a blink) is gone.
constexpr int kPointerGoneFrames = 16;
// A pointer held still this long is at rest.
constexpr int kPointerRestFrames = 8;

const uint8_t* SpriteWordsVram() { return ConsoleAddress<const uint8_t>(kVramBase); }

// A regular sprite's picture as its attributes lay it out.
struct WordsSprite {
  int width, height;
  int tile;
  bool bpp8, hflip, vflip;
};

WordsSprite ReadWordsSprite(const uint16_t* attributes, const PictureSprite& s) {
  return {s.width,
          s.height,
          attributes[2] & 0x3FF,
          (attributes[0] & 0x2000) != 0,
          (attributes[1] & 0x1000) != 0,
          (attributes[1] & 0x2000) != 0};
}

// The sprite tile of the picture's cell (tx, ty) of 8 x 8.
int WordsSpriteTile(const WordsSprite& e, int tx, int ty, bool oneDimensional) {
  const int step = e.bpp8 ? 2 : 1;
  return (oneDimensional ? e.tile + (ty * (e.width / 8) + tx) * step : e.tile + ty * 32 + tx * step) & 0x3FF;
}

// The colour the sprite draws at (column, row) of its box; 0: none.
int WordsSpriteColour(const WordsSprite& e, int column, int row, bool oneDimensional) {
  const int x = e.hflip ? e.width - 1 - column : column;
  const int y = e.vflip ? e.height - 1 - row : row;
  const uint8_t* tile =
      SpriteWordsVram() + kBgVramSize + 32 * WordsSpriteTile(e, x / 8, y / 8, oneDimensional);
  if (e.bpp8) return tile[y % 8 * 8 + x % 8];
  return tile[y % 8 * 4 + x % 8 / 2] >> (x % 2 * 4) & 0xF;
}

// Whether the sprite draws a pixel at (column, row) of its box.
bool WordsSpriteTexel(const WordsSprite& e, int column, int row, bool oneDimensional) {
  return WordsSpriteColour(e, column, row, oneDimensional) != 0;
}

uint64_t SpriteWordsMix(uint64_t hash, uint64_t value) { return (hash ^ value) * 1099511628211u; }

}  // namespace

bool OverlapCellBox(const TextLayer& text, int index, int* x, int* y) {
  const int width = (text.size & 1 ? 64 : 32) * 8;
  const int height = (text.size & 2 ? 64 : 32) * 8;
  // The buffer's cells lie in the layer's first block.
  const int row = index / 32;
  const int scrollX = text.rowsKnown ? text.rowScrollX[row] : text.scrollX;
  *x = ((index % 32 * 8 - scrollX) % width + width) % width;
  if (text.rowsKnown) {
    // Where the lines showed the row, their offsets as each was drawn.
    *y = text.rowY[row];
    if (*y == kRowNotShown) return false;
  } else {
    *y = ((row * 8 - text.scrollY) % height + height) % height;
  }
  if (*x > width - 8) *x -= width;
  if (*y > height - 8) *y -= height;
  return *x < kScreenWidth && *y < kScreenHeight;
}

void ScreenChecker::WriteFindingPicture(size_t index) const {
  const char* folder = std::getenv("KVD_SCREEN_CHECK_PICTURES");
  if (!folder) return;
  // Numbered through the run: tests of one screen name do not overwrite
  // one another's pictures.
  static int written = 0;
  const Finding& finding = findings_[index];
  std::string name = finding.screen;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  const std::string path = std::string(folder) + "/" + std::to_string(written++) + "-" + name + "-" +
                           std::to_string(index) + "-frame" + std::to_string(finding.frame);
  FILE* file = std::fopen((path + ".ppm").c_str(), "wb");
  if (!file) return;
  // The picture as presented; a frame looked at before its lines are drawn
  // is drawn now, its lines' events played.
  const uint32_t* presented = PresentedPicture();
  const std::vector<uint32_t> pixels =
      presented ? std::vector<uint32_t>(presented, presented + kPicturePixels) : RenderShownPicture();
  std::fprintf(file, "P6\n%d %d\n255\n", kScreenWidth, kScreenHeight);
  for (int n = 0; n < kScreenWidth * kScreenHeight; ++n) {
    const uint32_t pixel = pixels[static_cast<size_t>(n)];
    const uint8_t rgb[3] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                            static_cast<uint8_t>(pixel >> 16)};
    std::fwrite(rgb, 1, 3, file);
  }
  std::fclose(file);
  // Beside it, the sprites on the picture and the layers, as the findings
  // name them.
  file = std::fopen((path + ".txt").c_str(), "w");
  if (!file) return;
  const PictureSources& sources = *picture_;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int s = 0; s < kPictureSprites; ++s) {
    const PictureSprite& sprite = sources.sprites[s];
    if (!sprite.drawn || sprite.x >= kScreenWidth || sprite.y >= kScreenHeight ||
        sprite.x + sprite.width <= 0 || sprite.y + sprite.height <= 0)
      continue;
    const int tile = oam[4 * s + 2] & 0x3FF;
    std::fprintf(file, "sprite %d at (%d,%d) %dx%d tile %03X priority %d%s%s: %s%s%s\n", s, sprite.x,
                 sprite.y, sprite.width, sprite.height, tile, sprite.priority,
                 sprite.semiTransparent ? " translucent" : "", oam[4 * s] & 0x100 ? " affine" : "",
                 WriterName(owner_[static_cast<size_t>(kBgVramSize / 32 + tile)]).c_str(),
                 DrawerOf(s) ? ", drawn by " : "", DrawerOf(s) ? DrawerOf(s) : "");
  }
  if (const char* probe = std::getenv("KVD_SCREEN_CHECK_PROBE")) {
    int px = 0, py = 0;
    std::sscanf(probe, "%d,%d", &px, &py);
    px = std::clamp(px, 0, kScreenWidth - 1);
    py = std::clamp(py, 0, kScreenHeight - 1);
    const size_t at = static_cast<size_t>(py * kScreenWidth + px);
    std::fprintf(file, "probe (%d,%d): top %d sprite %d allowed %x\n", px, py, sources.top[at],
                 sources.sprite[at], sources.allowed[at]);
    for (int n = 0; n < 4; ++n)
      if (sources.layerGranule[n][at] >= 0)
        std::fprintf(file, "  BG%d granule %X cell %X by %s\n", n, sources.layerGranule[n][at],
                     sources.layerCell[n][at],
                     WriterName(lastWriter_[static_cast<size_t>(sources.layerGranule[n][at])]).c_str());
  }
  for (int n = 0; n < 4; ++n) {
    if (!sources.layerDrawn[n]) continue;
    const TextLayer layer = ReadTextLayer(n);
    std::fprintf(file, "BG%d priority %d scroll (%d,%d)\n", n, layer.priority, layer.scrollX, layer.scrollY);
  }
  std::fclose(file);
}

std::string ScreenChecker::WordsName(int element) const {
  return element == kNumberElement ? std::string("a number's glyphs")
         : element == 0            ? std::string("an unreported map write")
                                   : WriterName(element);
}

void ScreenChecker::ObserveSpriteDraw(uint32_t firstEntry, int count, const char* drawer,
                                      uint32_t uploadedTo) {
  ScreenChecker* checker = ActiveScreenChecker();
  if (!checker || count <= 0) return;
  const auto index = [](uint32_t address, uint32_t base) { return static_cast<int>(address - base) / 8; };
  const int first = index(firstEntry, kShadowSpriteTableAddress);
  if (first < 0 || first >= kPictureSprites) return;
  const int end = std::min(first + count, kPictureSprites);
  if (uploadedTo == 0) {
    for (int n = first; n < end; ++n) checker->shadowDrawer_[static_cast<size_t>(n)] = drawer;
    return;
  }
  // The upload hides the entries it copied: an entry not drawn again by the
  // next upload shows nothing, and names no drawer.
  const int to = index(uploadedTo, kOamBase) - first;
  for (int n = first; n < end; ++n) {
    const size_t from = static_cast<size_t>(n);
    if (to + n >= 0 && to + n < kPictureSprites)
      checker->oamDrawer_[static_cast<size_t>(to + n)] = checker->shadowDrawer_[from];
    checker->shadowDrawer_[from] = nullptr;
  }
}

bool ScreenChecker::PointerOrMarker(int sprite, int loadedBy) {
  if (PointerDrawer(DrawerOf(sprite))) return true;
  const PictureSprite& s = picture_->sprites[sprite];
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase) + 4 * sprite;
  const int tile = oam[2] & 0x3FF;
  const bool affine = oam[0] & 0x100;
  for (const PointerSprite& p : kPointerSprites) {
    if (!affine && p.width == s.width && p.height == s.height && p.tile == tile &&
        (!p.loadedBy || loadedBy == 0 || WriterName(loadedBy).find(p.loadedBy) != std::string::npos))
      return true;
  }
  if (loadedBy == 0) return false;
  // The latest load over its first tile names it: another picture's load
  // that left the tile as it was (a portrait's blank piece over a marker
  // sheet's blank tile) makes the sprite that picture's.
  const int latest = lastWriter_[static_cast<size_t>(kObjGranule + tile)];
  const std::string name = WriterName(latest > 0 ? latest : loadedBy);
  return std::any_of(std::begin(kPointerLoads), std::end(kPointerLoads),
                     [&](const PointerLoad& p) { return name.find(p.mentions) != std::string::npos; });
}

bool ScreenChecker::BackdropBehindWords(int sprite, int loadedBy) {
  const bool translucent = picture_->sprites[sprite].semiTransparent;
  const int tile = ConsoleAddress<const uint16_t>(kOamBase)[4 * sprite + 2] & 0x3FF;
  // Its tiles' load, or a load of the same picture that left a tile as the
  // one before had it (a portrait's blank corner over a cleared line).
  // Tiles there before the checker began (a walk from a saved state) are
  // known by their place alone.
  const Sharers& sharers = sharers_[static_cast<size_t>(kObjGranule + tile)];
  const auto loadedAs = [&](const char* mentions) {
    if (loadedBy == 0 || WriterName(loadedBy).find(mentions) != std::string::npos) return true;
    return std::any_of(sharers.begin(), sharers.end(), [&](int writer) {
      return writer > 0 && WriterName(writer).find(mentions) != std::string::npos;
    });
  };
  return std::any_of(std::begin(kWordBackdrops), std::end(kWordBackdrops), [&](const WordBackdrop& b) {
    return (!b.screens || ScreenNamedIn(screen_, b.screens)) && (!b.up || b.up()) && tile >= b.firstTile &&
           tile <= b.lastTile && (translucent || !b.translucent) && loadedAs(b.mentions) &&
           picture_->sprites[sprite].y >= b.fromY;
  });
}

bool ScreenChecker::LayerHidesSprite(int sprite, int pixel) const {
  const PictureSources& picture = *picture_;
  const size_t at = static_cast<size_t>(pixel);
  for (int n = 0; n < 4; ++n) {
    if (picture.layerDrawn[n] && picture.layerGranule[n][at] >= 0 && (picture.allowed[at] >> n & 1) &&
        ReadTextLayer(n).priority < picture.sprites[sprite].priority &&
        !(picture.top[at] == n && picture.translucent[at]))
      return true;
  }
  return false;
}

bool ScreenChecker::SpriteHiddenIn(int sprite, int x0, int y0, int x1, int y1) const {
  const PictureSources& picture = *picture_;
  const PictureSprite& s = picture.sprites[sprite];
  int priority[4];
  for (int n = 0; n < 4; ++n) priority[n] = ReadTextLayer(n).priority;
  for (int y = std::max(y0, 0); y <= std::min(y1, kScreenHeight - 1); ++y) {
    for (int x = std::max(x0, 0); x <= std::min(x1, kScreenWidth - 1); ++x) {
      const size_t at = static_cast<size_t>(y * kScreenWidth + x);
      if (!(picture.allowed[at] & 0x10)) continue;  // no sprite is drawn here
      bool hidden = false;
      for (int n = 0; n < 4 && !hidden; ++n) {
        // An opaque layer in front, unless it blends what lies under it.
        hidden = picture.layerDrawn[n] && picture.layerGranule[n][at] >= 0 &&
                 (picture.allowed[at] >> n & 1) && priority[n] < s.priority &&
                 !(picture.top[at] == n && picture.translucent[at]);
      }
      const int front = picture.sprite[at];
      if (!hidden && front >= 0 && front != sprite) {
        const PictureSprite& f = picture.sprites[front];
        hidden =
            !f.semiTransparent && (f.priority < s.priority || (f.priority == s.priority && front < sprite));
      }
      if (!hidden) return false;
    }
  }
  return true;
}

void ScreenChecker::CheckSpriteWords(const OverlapLayer* layers, bool helpOpen) {
  const PictureSources& picture = *picture_;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  const bool oneDimensional = Reg16(kRegDisplayControl) & 0x40;
  // The words written into sprites' tiles: each 8 x 8 cell of a regular
  // sprite whose tile a text line, a number's glyph or an icon wrote, with
  // ink. (An affine sprite's cells are not followed.)
  struct WordCell {
    int sprite;
    int x, y;  // the cell's corner on the picture
    int element;
  };
  std::vector<WordCell> cells;
  std::vector<WordsSprite> sprites(kPictureSprites);
  for (int t = 0; t < kPictureSprites; ++t) {
    const PictureSprite& s = picture.sprites[t];
    if (!s.drawn || s.window || (oam[4 * t] & 0x100)) continue;
    if (s.x >= kScreenWidth || s.y >= kScreenHeight || s.x + s.width <= 0 || s.y + s.height <= 0) continue;
    const WordsSprite& e = sprites[static_cast<size_t>(t)] = ReadWordsSprite(oam + 4 * t, s);
    const int step = e.bpp8 ? 2 : 1;
    for (int ty = 0; ty < e.height / 8; ++ty) {
      for (int tx = 0; tx < e.width / 8; ++tx) {
        const int granule = kBgVramSize / 32 + WordsSpriteTile(e, tx, ty, oneDimensional);
        const int owner = owner_[static_cast<size_t>(granule)];
        const int8_t kind = writerClass_[static_cast<size_t>(owner)];
        if (kind == kOtherWriter) continue;
        bool ink = false;
        for (int part = 0; part < step; ++part) {
          const uint8_t* at = SpriteWordsVram() + (granule + part) * 32;
          ink = ink || std::any_of(at, at + 32, [](uint8_t b) { return b != 0; });
        }
        if (!ink) continue;
        const int cx = s.x + 8 * (e.hflip ? e.width / 8 - 1 - tx : tx);
        const int cy = s.y + 8 * (e.vflip ? e.height / 8 - 1 - ty : ty);
        if (cx + 8 <= 0 || cx >= kScreenWidth || cy + 8 <= 0 || cy >= kScreenHeight) continue;
        cells.push_back({t, cx, cy, kind == kGlyphWriter ? kNumberElement : owner});
      }
    }
  }
  // Where each element's words stand now, to tell words at rest from words
  // sliding under a pointer at rest.
  std::map<std::string, uint64_t> places;
  for (int n = 0; n < 4; ++n) {
    if (!layers[n].on) continue;
    for (int i = 0; i < 1024; ++i) {
      const int element = layers[n].element[i];
      if (element == -1) continue;
      uint64_t& hash = places["L" + std::to_string(n) + "|" + std::to_string(element)];
      if (hash == 0) hash = static_cast<uint64_t>(layers[n].text.scrollX << 16 | layers[n].text.scrollY) + 1;
      hash = SpriteWordsMix(SpriteWordsMix(hash, static_cast<uint64_t>(i)), BgMapBuffer(n)[i]);
    }
  }
  for (const WordCell& c : cells) {
    uint64_t& hash = places["S|" + std::to_string(c.element)];
    hash =
        SpriteWordsMix(SpriteWordsMix(hash, static_cast<uint64_t>(c.x * 1000 + c.y)), oam[4 * c.sprite + 2]);
  }
  const std::map<std::string, uint64_t> before = std::move(wordPlaces_);
  wordPlaces_ = places;
  const auto still = [&](const std::string& key) {
    const auto was = before.find(key);
    return was != before.end() && was->second == places.at(key);
  };

  struct Rect {
    int sprite, other;
    int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
    int pixels = 0;
    std::string under;
  };
  const auto grow = [](Rect& r, int x0, int y0, int x1, int y1) {
    r.x0 = std::min(r.x0, std::max(x0, 0));
    r.y0 = std::min(r.y0, std::max(y0, 0));
    r.x1 = std::max(r.x1, std::min(x1, kScreenWidth - 1));
    r.y1 = std::max(r.y1, std::min(y1, kScreenHeight - 1));
  };
  const auto placeText = [](const Rect& r) {
    return " in (" + std::to_string(r.x0) + "," + std::to_string(r.y0) + ")-(" + std::to_string(r.x1) + "," +
           std::to_string(r.y1) + ")";
  };
  const auto loaderOf = [&](int s) {
    return owner_[static_cast<size_t>(kBgVramSize / 32 + (oam[4 * s + 2] & 0x3FF))];
  };
  const auto spriteText = [&](int s) {
    const char* drawer = DrawerOf(s);
    return OverlapSpriteName(oam + 4 * s) + " (its tiles by " + WriterName(loaderOf(s)) +
           (drawer ? std::string(", drawn by ") + drawer : std::string()) + ")";
  };

  // Sprites' boxes on words written into other sprites, in front of them
  // or behind: the words are one picture with their own sprites only.
  std::map<std::string, Rect> boxes;
  // A sprite scaled down through its affine group shows in part of its box.
  std::vector<PictureSprite> shown;
  for (int s = 0; s < kPictureSprites && !cells.empty() && !helpOpen; ++s) {
    const PictureSprite& sprite = picture.sprites[s];
    shown.push_back(sprite.drawn && !sprite.window ? ShownSpriteBox(s, sprite) : sprite);
  }
  for (const WordCell& c : cells) {
    if (helpOpen) break;
    const PictureSprite& t = picture.sprites[c.sprite];
    for (int s = 0; s < kPictureSprites; ++s) {
      const PictureSprite& sprite = shown[static_cast<size_t>(s)];
      if (s == c.sprite || !sprite.drawn || sprite.window) continue;
      const int x0 = std::max(sprite.x, 0), y0 = std::max(sprite.y, 0);
      const int x1 = std::min(sprite.x + sprite.width, kScreenWidth) - 1;
      const int y1 = std::min(sprite.y + sprite.height, kScreenHeight) - 1;
      if (std::min(c.x + 7, x1) - std::max(c.x, x0) < kOverlapMargin ||
          std::min(c.y + 7, y1) - std::max(c.y, y0) < kOverlapMargin)
        continue;
      const int loadedBy = loaderOf(s);
      if (loadedBy == c.element || PointerOrMarker(s, loadedBy) || Covers(loadedBy)) continue;
      const bool behind = sprite.priority > t.priority || (sprite.priority == t.priority && s > c.sprite);
      const int bx0 = std::max(c.x, x0), by0 = std::max(c.y, y0);
      const int bx1 = std::min(c.x + 7, x1), by1 = std::min(c.y + 7, y1);
      // Behind the words, a sprite the words' ground hides where they stand
      // is no second picture there.
      if (behind && (BackdropBehindWords(s, loadedBy) || SpriteHiddenIn(s, bx0, by0, bx1, by1))) continue;
      Rect& r = boxes
                    .try_emplace("V|W" + std::to_string(oam[4 * s + 2] & 0x3FF) + "|" +
                                     std::to_string(loadedBy) + "|" + std::to_string(c.element),
                                 Rect{s, c.sprite})
                    .first->second;
      r.under = WordsName(c.element);
      grow(r, bx0, by0, bx1, by1);
    }
  }
  for (const auto& [key, r] : boxes) {
    // At rest only while it covers the same place (as on a layer).
    if (findingOf_.count("U|" + screen_ + "|" + key) != 0 ||
        !StillUnseen(key + "|" + std::to_string(r.x0) + "," + std::to_string(r.y0) + "," +
                     std::to_string(r.x1) + "," + std::to_string(r.y1)))
      continue;
    Finding& finding = Find("U|" + screen_ + "|" + key, kOverlap, spriteText(r.sprite));
    finding.text = "its box over " + r.under + " in sprite " + std::to_string(r.other) + placeText(r);
  }

  // Pointers and markers: their drawn pixels on the words' ink, once they
  // hold still (a glide passes over words on its way); and behind another
  // sprite's opaque pixels (a hand half hidden under a figure standing
  // where it points from). A box over a pointer covers it on purpose (a
  // help box or a window of sprites opened over it), and a see-through
  // sprite leaves it seen. A sprite whose tiles were there before the
  // checker began (a walk from a saved state) is judged only where the
  // units' figures' sheet lies: elsewhere it may be such a box.
  std::map<std::string, Rect> inked;
  std::map<std::string, Rect> hidden;
  std::map<std::string, Rect> onSprites;
  const auto inFigureSheet = [&](int tile) {
    return elements_ && elements_->table && elements_->table->inFigureSheet &&
           elements_->table->inFigureSheet(tile);
  };
  std::vector<bool> holdsWords(kPictureSprites, false);
  for (const WordCell& c : cells) holdsWords[static_cast<size_t>(c.sprite)] = true;
  for (int p = 0; p < kPictureSprites; ++p) {
    const PictureSprite& pointer = picture.sprites[p];
    if (!pointer.drawn || pointer.window || pointer.pixels == 0) continue;
    const int loadedBy = loaderOf(p);
    if (!PointerOrMarker(p, loadedBy)) continue;
    // Page arrows' pieces a screen draws as plates behind its words are
    // its backdrop, not a pointer.
    if (PointerDrawer(DrawerOf(p)) && BackdropBehindWords(p, loadedBy)) continue;
    const int tile = oam[4 * p + 2] & 0x3FF;
    const std::string which = std::to_string(tile) + "|" + std::to_string(loadedBy);
    std::vector<PointerRest>& rests =
        pointerRest_[which + "|" + std::to_string(pointer.width) + "x" + std::to_string(pointer.height)];
    rests.erase(std::remove_if(rests.begin(), rests.end(),
                               [&](const PointerRest& r) { return frame_ - r.last > kPointerGoneFrames; }),
                rests.end());
    auto rest = std::find_if(rests.begin(), rests.end(), [&](const PointerRest& r) {
      return std::abs(r.x - pointer.x) <= kPointerStillPixels &&
             std::abs(r.y - pointer.y) <= kPointerStillPixels;
    });
    // A pointer back at a place it left for another (seen there at a look
    // after its last one here) is gliding in again, and one that stepped
    // further than its wobble since the last look is gliding on: its rest
    // begins anew. A blink, seen nowhere else meanwhile, keeps it, and so
    // does a second pointer of the same picture seen at the same looks.
    const PointerRest fresh = {pointer.x, pointer.y, frame_, frame_, pointer.x, pointer.y};
    if (rest != rests.end() && (std::abs(rest->lastX - pointer.x) > kPointerWobblePixels ||
                                std::abs(rest->lastY - pointer.y) > kPointerWobblePixels ||
                                std::any_of(rests.begin(), rests.end(), [&](const PointerRest& r) {
                                  return r.last > rest->last && r.last < frame_;
                                }))) {
      *rest = fresh;
    }
    if (rest == rests.end()) rest = rests.insert(rests.end(), fresh);
    rest->last = frame_;
    rest->lastX = pointer.x;
    rest->lastY = pointer.y;
    if (frame_ - rest->since < kPointerRestFrames) continue;
    const std::vector<int> pixels = SpritePicturePixels(p);
    // A words sprite drawn in front of the pointer hides it where its tiles
    // are opaque: one whose ground covers every pixel of the pointer in its
    // box (a help box's body over a marker left under it) shows no pointer
    // there, and so none on its words. Through a see-through ground the
    // pointer shows around the letters drawn over it.
    const auto inFront = [&](int words) {
      const PictureSprite& t = picture.sprites[words];
      return !t.semiTransparent &&
             (t.priority < pointer.priority || (t.priority == pointer.priority && words < p));
    };
    for (const int q : pixels) {
      const size_t at = static_cast<size_t>(q);
      const int front = picture.sprite[at];
      if (front < 0 || front == p || !(picture.allowed[at] & 0x10)) continue;
      const int frontLoadedBy = loaderOf(front);
      // A sprite of the pointer's own sheet's load (the map cursor over the
      // marker of the unit it stands on) is one interface picture with it.
      if (picture.sprites[front].semiTransparent || holdsWords[static_cast<size_t>(front)] ||
          (frontLoadedBy > 0 && frontLoadedBy == loadedBy) || PointerOrMarker(front, frontLoadedBy) ||
          Covers(frontLoadedBy) || (frontLoadedBy == 0 && !inFigureSheet(oam[4 * front + 2] & 0x3FF)))
        continue;
      Rect& r = hidden.try_emplace("H|" + which + "|" + std::to_string(frontLoadedBy), Rect{p, front})
                    .first->second;
      r.under = spriteText(front);
      grow(r, q % kScreenWidth, q / kScreenWidth, q % kScreenWidth, q / kScreenWidth);
      ++r.pixels;
    }
    // In front of another element's drawn pixels: a figure, a portrait, an
    // icon, another pointer or marker. The pieces of one pointer (one
    // drawer's, or one load's) are one picture.
    for (int s = 0; s < kPictureSprites; ++s) {
      const WordsSprite& e = sprites[static_cast<size_t>(s)];
      if (s == p || e.width == 0 || holdsWords[static_cast<size_t>(s)]) continue;
      const PictureSprite& other = picture.sprites[s];
      const int otherLoadedBy = loaderOf(s);
      const int otherTile = oam[4 * s + 2] & 0x3FF;
      const int8_t drawn = otherLoadedBy > 0 ? ElementOfWriter(otherLoadedBy) : 0;
      const bool otherPointer = PointerOrMarker(s, otherLoadedBy);
      std::string what;
      if (otherPointer) {
        const char* mine = DrawerOf(p);
        const char* theirs = DrawerOf(s);
        // One drawer's pieces, or the same picture drawn twice in one place
        // (the trade's hand back on the choice its cursor marks).
        if ((mine && theirs && std::strcmp(mine, theirs) == 0) || otherLoadedBy == loadedBy) continue;
        what = "another pointer or marker";
      } else if (BackdropBehindWords(s, otherLoadedBy)) {
        continue;  // the ground a pointer at its words stands on
      } else if (drawn & kDrawnFace) {
        what = "a portrait";
      } else if (drawn & kDrawnFigure) {
        what = "a figure";
      } else if (drawn & kDrawnIcon) {
        what = "an icon";
      } else {
        continue;
      }
      Rect* r = nullptr;
      for (const int q : pixels) {
        const int qx = q % kScreenWidth, qy = q / kScreenWidth;
        if (picture.sprite[static_cast<size_t>(q)] != p) continue;
        // Only where the element would show without the pointer: not behind
        // an opaque layer in front of it (a window's body over a portrait).
        if (LayerHidesSprite(s, q)) continue;
        if (qx < other.x || qx >= other.x + e.width || qy < other.y || qy >= other.y + e.height) continue;
        if (!WordsSpriteTexel(e, qx - other.x, qy - other.y, oneDimensional)) continue;
        if (!r) {
          r = &onSprites
                   .try_emplace("O|" + which + "|" + std::to_string(otherTile) + "|" +
                                    std::to_string(otherLoadedBy) + "|" + std::to_string(other.x) + "," +
                                    std::to_string(other.y),
                                Rect{p, s})
                   .first->second;
          r->under = what + ", " + spriteText(s);
        }
        grow(*r, qx, qy, qx, qy);
        ++r->pixels;
      }
    }
    std::set<int> showsPointer;
    for (const WordCell& c : cells) {
      if (c.sprite == p || !inFront(c.sprite) || showsPointer.count(c.sprite) != 0) continue;
      const PictureSprite& t = picture.sprites[c.sprite];
      const WordsSprite& e = sprites[static_cast<size_t>(c.sprite)];
      for (const int q : pixels) {
        const int qx = q % kScreenWidth, qy = q / kScreenWidth;
        if (qx < t.x || qx >= t.x + e.width || qy < t.y || qy >= t.y + e.height) continue;
        if (!WordsSpriteTexel(e, qx - t.x, qy - t.y, oneDimensional)) {
          showsPointer.insert(c.sprite);
          break;
        }
      }
    }
    for (const int q : pixels) {
      const size_t at = static_cast<size_t>(q);
      const int qx = q % kScreenWidth, qy = q / kScreenWidth;
      for (int n = 0; n < 4; ++n) {
        const OverlapLayer& layer = layers[n];
        if (!layer.on || picture.layerGranule[n][at] < 0 || !(picture.allowed[at] >> n & 1)) continue;
        const int index = (picture.layerCell[n][at] - static_cast<int>(layer.text.screenBase)) / 2;
        if (index < 0 || index >= 1024 || layer.element[index] == -1) continue;
        const std::string place = "L" + std::to_string(n) + "|" + std::to_string(layer.element[index]);
        if (!still(place)) continue;
        Rect& r = inked.try_emplace("P|" + which + "|" + place, Rect{p, -1}).first->second;
        r.under = WordsName(layer.element[index]) + " on BG" + std::to_string(n);
        grow(r, qx, qy, qx, qy);
        ++r.pixels;
      }
      for (const WordCell& c : cells) {
        if (c.sprite == p || c.element == loadedBy || qx < c.x || qx >= c.x + 8 || qy < c.y || qy >= c.y + 8)
          continue;
        if (inFront(c.sprite) && showsPointer.count(c.sprite) == 0) continue;
        const PictureSprite& t = picture.sprites[c.sprite];
        if (!WordsSpriteTexel(sprites[static_cast<size_t>(c.sprite)], qx - t.x, qy - t.y, oneDimensional))
          continue;
        const std::string place = "S|" + std::to_string(c.element);
        if (!still(place)) continue;
        Rect& r = inked.try_emplace("P|" + which + "|" + place, Rect{p, c.sprite}).first->second;
        r.under = WordsName(c.element) + " in sprite " + std::to_string(c.sprite);
        grow(r, qx, qy, qx, qy);
        ++r.pixels;
      }
    }
  }
  for (const auto& [key, r] : hidden) {
    const std::string findingKey = "U|" + screen_ + "|" + key;
    if (findingOf_.count(findingKey)) continue;
    Finding& finding = Find(findingKey, kUnseen, spriteText(r.sprite));
    finding.text = std::to_string(r.pixels) + " of its pixels behind " + r.under + placeText(r);
  }
  // The element under it held still as well (a figure walking under a hand
  // at rest passes).
  for (const auto& [key, r] : onSprites) {
    const std::string findingKey = "U|" + screen_ + "|" + key;
    if (findingOf_.count(findingKey) || !StillUnseen(key)) continue;
    Finding& finding = Find(findingKey, kPointerOnWords, spriteText(r.sprite));
    finding.text = "its pixels on the drawn pixels of " + r.under + placeText(r) + " (" +
                   std::to_string(r.pixels) + " pixels)";
  }
  for (const auto& [key, r] : inked) {
    const std::string findingKey = "U|" + screen_ + "|" + key;
    if (findingOf_.count(findingKey)) continue;
    Finding& finding = Find(findingKey, kPointerOnWords, spriteText(r.sprite));
    finding.text =
        "its pixels on the ink of " + r.under + placeText(r) + " (" + std::to_string(r.pixels) + " pixels)";
  }
}

void ScreenChecker::CheckFiguresPiled() {
  const PictureSources& picture = *picture_;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  const bool oneDimensional = Reg16(kRegDisplayControl) & 0x40;
  // The units' figures on the picture: regular sprites whose tiles a
  // figure's load drew.
  struct Figure {
    int sprite;
    WordsSprite e;
    int loadedBy;
  };
  std::vector<Figure> figures;
  for (int n = 0; n < kPictureSprites; ++n) {
    const PictureSprite& s = picture.sprites[n];
    if (!s.drawn || s.window || s.pixels == 0 || (oam[4 * n] & 0x100)) continue;
    if (s.x >= kScreenWidth || s.y >= kScreenHeight || s.x + s.width <= 0 || s.y + s.height <= 0) continue;
    const int tile = oam[4 * n + 2] & 0x3FF;
    const int loadedBy = owner_[static_cast<size_t>(kBgVramSize / 32 + tile)];
    // Tiles there before the checker began are not known for figures: the
    // figures' sheet's place holds other pictures on other screens (the
    // world map's).
    const bool figure = loadedBy > 0 && (ElementOfWriter(loadedBy) & kDrawnFigure) != 0;
    if (figure && !PointerOrMarker(n, loadedBy))
      figures.push_back({n, ReadWordsSprite(oam + 4 * n, s), loadedBy});
  }
  // Two figures' drawn pixels in one place where both stand, held still:
  // one is piled on the other (a row's figure over the next row's, a unit's
  // over the neighbour it should stand beside).
  for (size_t a = 0; a < figures.size(); ++a) {
    for (size_t b = a + 1; b < figures.size(); ++b) {
      const Figure& front = figures[a];
      const Figure& back = figures[b];
      const PictureSprite& f = picture.sprites[front.sprite];
      const PictureSprite& k = picture.sprites[back.sprite];
      // Where each stands: the 16 x 16 cell at the foot of its box, in the
      // middle (a tall figure's head reaching into the row above is its
      // picture, as on the map).
      const auto cell = [](const PictureSprite& s, int* cx, int* cy) {
        *cx = s.x + (s.width - std::min(s.width, 16)) / 2;
        *cy = s.y + s.height - std::min(s.height, 16);
      };
      int fx = 0, fy = 0, kx = 0, ky = 0;
      cell(f, &fx, &fy);
      cell(k, &kx, &ky);
      const int x0 = std::max({fx, kx, 0}), y0 = std::max({fy, ky, 0});
      const int x1 = std::min({fx + std::min(f.width, 16), kx + std::min(k.width, 16), kScreenWidth}) - 1;
      const int y1 = std::min({fy + std::min(f.height, 16), ky + std::min(k.height, 16), kScreenHeight}) - 1;
      if (x1 - x0 < kOverlapMargin || y1 - y0 < kOverlapMargin) continue;
      int pixels = 0;
      int px0 = kScreenWidth, py0 = kScreenHeight, px1 = -1, py1 = -1;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          if (!WordsSpriteTexel(front.e, x - f.x, y - f.y, oneDimensional) ||
              !WordsSpriteTexel(back.e, x - k.x, y - k.y, oneDimensional))
            continue;
          ++pixels;
          px0 = std::min(px0, x);
          py0 = std::min(py0, y);
          px1 = std::max(px1, x);
          py1 = std::max(py1, y);
        }
      if (pixels < kOverlapMargin * kOverlapMargin) continue;
      const std::string key = "F|" + std::to_string(oam[4 * front.sprite + 2] & 0x3FF) + "|" +
                              std::to_string(front.loadedBy) + "|" + std::to_string(f.x) + "," +
                              std::to_string(f.y) + "|" + std::to_string(oam[4 * back.sprite + 2] & 0x3FF) +
                              "|" + std::to_string(k.x) + "," + std::to_string(k.y);
      const std::string findingKey = "U|" + screen_ + "|" + key;
      if (findingOf_.count(findingKey) || !StillUnseen(key)) continue;
      Finding& finding = Find(
          findingKey, kOverlap,
          OverlapSpriteName(oam + 4 * front.sprite) + " (its tiles by " + WriterName(front.loadedBy) + ")");
      finding.text = "a figure's drawn pixels on another figure's, " +
                     OverlapSpriteName(oam + 4 * back.sprite) + " (its tiles by " +
                     WriterName(back.loadedBy) + "), in (" + std::to_string(px0) + "," + std::to_string(py0) +
                     ")-(" + std::to_string(px1) + "," + std::to_string(py1) + ") (" +
                     std::to_string(pixels) + " pixels)";
    }
  }
}

void ScreenChecker::CheckFramesOnElements(const OverlapLayer* layers) {
  const PictureSources& picture = *picture_;
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  const bool oneDimensional = Reg16(kRegDisplayControl) & 0x40;
  const auto onPicture = [](const PictureSprite& s) {
    return s.drawn && !s.window && s.x < kScreenWidth && s.y < kScreenHeight && s.x + s.width > 0 &&
           s.y + s.height > 0;
  };
  // The boxes of sprites: the pieces one routine draws, joined where they
  // touch, each box its pieces' bounds.
  struct Box {
    int x0, y0, x1, y1;  // inclusive
    const char* drawer;
    int body;  // the colour most of its inside is drawn in; -1: not known yet
  };
  std::vector<int> pieces;
  for (int s = 0; s < kPictureSprites; ++s) {
    if (onPicture(picture.sprites[s]) && !(oam[4 * s] & 0x100) &&
        Named(DrawerOf(s), kBoxDrawers, std::size(kBoxDrawers)))
      pieces.push_back(s);
  }
  std::vector<int> boxOf(pieces.size());
  for (size_t n = 0; n < pieces.size(); ++n) boxOf[n] = static_cast<int>(n);
  const auto root = [&](int n) {
    while (boxOf[static_cast<size_t>(n)] != n) n = boxOf[static_cast<size_t>(n)];
    return n;
  };
  for (size_t a = 0; a < pieces.size(); ++a) {
    for (size_t b = a + 1; b < pieces.size(); ++b) {
      const PictureSprite& p = picture.sprites[pieces[a]];
      const PictureSprite& q = picture.sprites[pieces[b]];
      if (std::strcmp(DrawerOf(pieces[a]), DrawerOf(pieces[b])) != 0 || p.x > q.x + q.width ||
          q.x > p.x + p.width || p.y > q.y + q.height || q.y > p.y + p.height)
        continue;
      boxOf[static_cast<size_t>(root(static_cast<int>(b)))] = root(static_cast<int>(a));
    }
  }
  std::map<int, Box> boxes;
  for (size_t n = 0; n < pieces.size(); ++n) {
    const PictureSprite& p = picture.sprites[pieces[n]];
    const auto [at, fresh] =
        boxes.try_emplace(root(static_cast<int>(n)),
                          Box{p.x, p.y, p.x + p.width - 1, p.y + p.height - 1, DrawerOf(pieces[n]), -1});
    Box& box = at->second;
    box.x0 = std::min(box.x0, p.x);
    box.y0 = std::min(box.y0, p.y);
    box.x1 = std::max(box.x1, p.x + p.width - 1);
    box.y1 = std::max(box.y1, p.y + p.height - 1);
  }
  const auto inBand = [](const Box& box, int x, int y) {
    return x < box.x0 + kFrameBand || x > box.x1 - kFrameBand || y < box.y0 + kFrameBand ||
           y > box.y1 - kFrameBand;
  };
  // Each box's body colour: the edge pieces are drawn in it too, inside
  // their frame's line.
  for (size_t n = 0; n < pieces.size(); ++n) {
    Box& box = boxes.at(root(static_cast<int>(n)));
    if (box.body >= 0) continue;
    std::map<int, int> count;
    for (size_t m = 0; m < pieces.size(); ++m) {
      if (root(static_cast<int>(m)) != root(static_cast<int>(n))) continue;
      const PictureSprite& p = picture.sprites[pieces[m]];
      const WordsSprite e = ReadWordsSprite(oam + 4 * pieces[m], p);
      for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
          if (!inBand(box, p.x + x, p.y + y)) ++count[WordsSpriteColour(e, x, y, oneDimensional)];
    }
    int most = 0;
    for (const auto& [colour, pixels] : count) {
      if (pixels > most) {
        most = pixels;
        box.body = colour;
      }
    }
    if (box.body < 0) box.body = 0;  // no inside: the band is all frame
  }
  // The frame piece drawn at the pixel, -1 none: a piece's pixel in its
  // box's outer band drawn in another colour than the box's body.
  const auto boxFrameAt = [&](int q) {
    const int qx = q % kScreenWidth, qy = q / kScreenWidth;
    for (size_t n = 0; n < pieces.size(); ++n) {
      const int s = pieces[n];
      const PictureSprite& p = picture.sprites[s];
      if (qx < p.x || qx >= p.x + p.width || qy < p.y || qy >= p.y + p.height) continue;
      const Box& box = boxes.at(root(static_cast<int>(n)));
      if (!inBand(box, qx, qy)) continue;
      const int colour =
          WordsSpriteColour(ReadWordsSprite(oam + 4 * s, p), qx - p.x, qy - p.y, oneDimensional);
      if (colour != 0 && colour != box.body) return s;
    }
    return -1;
  };
  // The colour a window frame's body is drawn in on layer n, the most
  // common among the opaque pixels inside its ring of edge cells; -1 where
  // the body shows none (a see-through body).
  std::map<std::pair<int, int>, int> bodyColours;
  const auto bodyColour = [&](int n, int writer) {
    const auto [entry, added] = bodyColours.try_emplace({n, writer}, -1);
    if (!added) return entry->second;
    int r0 = 32, c0 = 32, r1 = -1, c1 = -1;
    for (int i = 0; i < 1024; ++i) {
      if (mapOwner_[static_cast<size_t>(1024 * n + i)] != writer) continue;
      r0 = std::min(r0, i / 32);
      r1 = std::max(r1, i / 32);
      c0 = std::min(c0, i % 32);
      c1 = std::max(c1, i % 32);
    }
    std::map<int, int> counts;
    for (size_t at = 0; at < static_cast<size_t>(kPicturePixels); ++at) {
      if (picture.layerGranule[n][at] < 0) continue;
      const int index = (picture.layerCell[n][at] - static_cast<int>(layers[n].text.screenBase)) / 2;
      const int row = index / 32, column = index % 32;
      if (index >= 0 && index < 1024 && row > r0 && row < r1 && column > c0 && column < c1)
        ++counts[picture.layerColour[n][at]];
    }
    int most = 0;
    for (const auto& [colour, count] : counts) {
      if (count > most) {
        most = count;
        entry->second = colour;
      }
    }
    return entry->second;
  };
  // The window frame whose edge cell the layer draws an opaque pixel of
  // there, apart from its body's colour (the frame's drawn line: an edge
  // cell's pixels in the body's colour are the body reaching out to the
  // line, which an element in the window may stand on), 0 none.
  const auto windowFrameAt = [&](int n, int q) {
    const size_t at = static_cast<size_t>(q);
    if (!layers[n].on || picture.layerGranule[n][at] < 0 || !(picture.allowed[at] >> n & 1)) return 0;
    const int index = (picture.layerCell[n][at] - static_cast<int>(layers[n].text.screenBase)) / 2;
    if (index < 0 || index >= 1024 ||
        BgMapBuffer(n)[index] != ConsoleAddress<const uint16_t>(kVramBase + layers[n].text.screenBase)[index])
      return 0;
    const int writer = mapOwner_[static_cast<size_t>(1024 * n + index)];
    if (writer <= 0 || writers_[static_cast<size_t>(writer)].first != "window frame") return 0;
    return picture.layerColour[n][at] == bodyColour(n, writer) ? 0 : writer;
  };
  struct Rect {
    std::string frame, under;
    int x0 = kScreenWidth, y0 = kScreenHeight, x1 = -1, y1 = -1;
    int pixels = 0;
  };
  std::map<std::string, Rect> found;
  const auto note = [&](const std::string& key, const std::string& frame, const std::string& under, int q) {
    Rect& r = found.try_emplace(key, Rect{frame, under}).first->second;
    const int qx = q % kScreenWidth, qy = q / kScreenWidth;
    r.x0 = std::min(r.x0, qx);
    r.y0 = std::min(r.y0, qy);
    r.x1 = std::max(r.x1, qx);
    r.y1 = std::max(r.y1, qy);
    ++r.pixels;
  };
  const auto loaderOf = [&](int s) {
    return owner_[static_cast<size_t>(kBgVramSize / 32 + (oam[4 * s + 2] & 0x3FF))];
  };
  // Indicators, figures and icons of sprites, shown at least in part: a
  // frame in front of them or behind on their drawn pixels.
  for (int s = 0; s < kPictureSprites; ++s) {
    const PictureSprite& sprite = picture.sprites[s];
    if (!onPicture(sprite) || sprite.pixels == 0 || (oam[4 * s] & 0x100) ||
        Named(DrawerOf(s), kBoxDrawers, std::size(kBoxDrawers)))
      continue;
    const int loadedBy = loaderOf(s);
    std::string what;
    if (Named(DrawerOf(s), kIndicatorDrawers, std::size(kIndicatorDrawers))) {
      what = "an indicator";
    } else if (loadedBy <= 0 || PointerOrMarker(s, loadedBy)) {
      continue;
    } else if (ElementOfWriter(loadedBy) & kDrawnFigure) {
      what = "a figure";
    } else if (ElementOfWriter(loadedBy) & kDrawnIcon) {
      what = "an icon";
    } else {
      continue;
    }
    const std::vector<int> pixels = SpritePicturePixels(s);
    const bool shown = std::any_of(pixels.begin(), pixels.end(), [&](int q) {
      const size_t at = static_cast<size_t>(q);
      return picture.sprite[at] == s && picture.top[at] == kSourceSprite;
    });
    if (!shown) continue;
    const std::string under = what + ", " + OverlapSpriteName(oam + 4 * s) + " (its tiles by " +
                              WriterName(loadedBy) +
                              (DrawerOf(s) ? std::string(", drawn by ") + DrawerOf(s) : "") + ")";
    const std::string which = std::to_string(oam[4 * s + 2] & 0x3FF) + "|" + std::to_string(loadedBy) + "|" +
                              std::to_string(sprite.x) + "," + std::to_string(sprite.y);
    for (const int q : pixels) {
      const size_t at = static_cast<size_t>(q);
      if (const int frame = boxFrameAt(q); frame >= 0)
        note("B|" + std::string(DrawerOf(frame)) + "|" + which,
             std::string("a box of sprites drawn by ") + DrawerOf(frame), under, q);
      // A window on a layer in front of the element is opened over it and
      // covers it on purpose (a menu over the map's units); the element
      // drawn on the window's edge is two in one place.
      if (picture.sprite[at] != s || picture.top[at] != kSourceSprite) continue;
      for (int n = 0; n < 4; ++n) {
        if (const int writer = windowFrameAt(n, q))
          note("W|" + std::to_string(n) + "|" + std::to_string(writer) + "|" + which,
               "BG" + std::to_string(n) + "'s " + WriterName(writer), under, q);
      }
    }
  }
  // Icons on a layer drawn on a window frame's edge on a layer behind them.
  for (int q = 0; q < kPicturePixels; ++q) {
    const size_t at = static_cast<size_t>(q);
    const int top = picture.top[at];
    if (top >= 4 || !layers[top].on || picture.layerGranule[top][at] < 0) continue;
    const int index = (picture.layerCell[top][at] - static_cast<int>(layers[top].text.screenBase)) / 2;
    if (index < 0 || index >= 1024) continue;
    const int element = layers[top].element[index];
    if (element <= 0 || !(ElementOfWriter(element) & kDrawnIcon)) continue;
    for (int n = 0; n < 4; ++n) {
      if (n == top) continue;
      if (const int writer = windowFrameAt(n, q))
        note("W|" + std::to_string(n) + "|" + std::to_string(writer) + "|L" + std::to_string(top) + "|" +
                 std::to_string(element),
             "BG" + std::to_string(n) + "'s " + WriterName(writer),
             "an icon on BG" + std::to_string(top) + " (" + WriterName(element) + ")", q);
    }
  }
  // Icons on the layers under a box's frame of sprites.
  for (int q = 0; q < kPicturePixels && !pieces.empty(); ++q) {
    const int frame = boxFrameAt(q);
    if (frame < 0) continue;
    for (int n = 0; n < 4; ++n) {
      const size_t at = static_cast<size_t>(q);
      if (!layers[n].on || picture.layerGranule[n][at] < 0 || !(picture.allowed[at] >> n & 1)) continue;
      const int index = (picture.layerCell[n][at] - static_cast<int>(layers[n].text.screenBase)) / 2;
      if (index < 0 || index >= 1024) continue;
      const int element = layers[n].element[index];
      if (element <= 0 || !(ElementOfWriter(element) & kDrawnIcon)) continue;
      note("B|" + std::string(DrawerOf(frame)) + "|L" + std::to_string(n) + "|" + std::to_string(element),
           std::string("a box of sprites drawn by ") + DrawerOf(frame),
           "an icon on BG" + std::to_string(n) + " (" + WriterName(element) + ")", q);
    }
  }
  // At rest only while the two hold their places.
  for (const auto& [key, r] : found) {
    const std::string findingKey = "U|" + screen_ + "|" + key;
    const std::string place = std::to_string(r.x0) + "," + std::to_string(r.y0) + "," + std::to_string(r.x1) +
                              "," + std::to_string(r.y1);
    if (findingOf_.count(findingKey) || !StillUnseen(key + "|" + place)) continue;
    Finding& finding = Find(findingKey, kOverlap, r.frame);
    finding.text = "its frame on the drawn pixels of " + r.under + " in (" + place + ") (" +
                   std::to_string(r.pixels) + " pixels)";
  }
}
