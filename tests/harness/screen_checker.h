// A check any headless test can switch on, for the faults that keep coming
// back in screens. It watches which load wrote each tile of video RAM (the
// port's observer of video writes; the loads name themselves) and, after
// every frame, reports:
//   - overwritten while shown: a tile that a visible sprite or background
//     cell showed with one load's pixels, which the same element (a cell
//     with the same map entry, a sprite of the same tile, shape and
//     palette) now shows with another load's pixels: the picture under it
//     was replaced while it showed, or while it was hidden and came back;
//   - a map over a picture's map: a shown cell of a picture whose map
//     still fills at least half of its layer on the screen, given another
//     entry with pixels by another map writer (a window stamped into a
//     backdrop's layer); the owners of the four map buffers' entries are
//     followed through the map writers' reports;
//   - drawn in black: while no fade, brightness change or darkening runs,
//     a visible sprite or cell with pixels drawn from a palette bank whose
//     fifteen colours are all black, unless the bank is faded by hand: its
//     colours moving, stepped down into black and held there, or held
//     black and then stepped up out of it;
//   - space given back (asked by the test around a round trip): the font's
//     columns, the processes and the sprite animation handles as before;
//   - not seen: at rest for a few frames, a sprite with pixels on the
//     picture none of which shows (behind a layer or sprite in front, or
//     outside the windows that let sprites through), a sprite wholly off
//     the picture that continues a shown sprite of its bank edge to edge
//     (a bar run off the bottom), or a picture on a layer (the pixels of
//     one load, a text line, or the cells of one map writer) none of whose
//     pixels shows;
//   - colours no one sees: a palette bank whose colours cycle (come back
//     to earlier colours again and again) while no shown pixel uses the
//     colours that move;
//   - a fade cut short: a brightness, blend or bank fade that ends within
//     two frames although its speed gives it at least eight;
//   - written outside: a map write that runs over the edge of its layer's
//     buffer, or that one writer puts only into the edge row of a buffer
//     next to the one it draws in (a row -1 or 32 of its own layer); a
//     glyph drawn past the columns its text line was given;
//   - two in one place: at rest, a sprite's box over a text line's inked
//     cells, a number's or an icon's, whatever the sprite's pixels, in front
//     of the layer or behind it, and over such cells written into another
//     sprite's tiles; or a number or another writer's entries put into the
//     cells a text line was put in, where the line's own tile there has
//     ink, while the line still shows around them (a gap left in a message
//     for a number is the number's place), the cells holding still (a page
//     sliding in is not at rest). A help box, a window or a menu opened
//     over the screen covers on purpose (a table of such loads and map
//     writers), and so does a backdrop a screen puts behind its rows (a
//     table by screen);
//   - a pointer on its words: a hand, a cursor or a marker held still (its
//     wobble or blink aside) whose drawn pixels lie on the ink of a text
//     line, a number or an icon, on a layer or in a sprite: beside the
//     words it points at is its place; pointers, markers and arrows are
//     known by the routine that draws them, or that started the animation
//     that draws them (the stat gain arrows);
//   - a frame on an element: at rest, the outer band of a box of sprites
//     (its pixels drawn apart from its body's colour), in front of the drawn
//     pixels of an indicator, a figure or an icon shown with it or behind
//     them; or such an element, or an icon on another layer, drawn on the
//     edge cells of a window frame on a layer (a window in front of it is
//     opened over it and covers it on purpose);
//   - an icon shown blank: an icon a screen draws that the icon cache
//     refused, every slot taken;
//   - a text that does not read as its text, and an element never shown
//     (screen_checker_texts.h).
// Each finding names the screen, its state, the frame, the element, the
// tiles or the bank and the loads. Layers in affine modes are not checked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/text/line.h"
#include "port/core/video_writes.h"
#include "tests/harness/screen_checker_texts.h"

struct PictureSources;
struct OverlapLayer;

// Tiles two pictures share by their screen's own layout: a change of load
// there is not a fault. Addresses are console addresses in video RAM.
struct SharedTiles {
  const char* screen;  // the screen name given to BeginScreen
  uint32_t first;
  uint32_t end;
  const char* reason;
};

// What a round trip must give back.
struct ScreenSpace {
  const void* font;  // the current font
  int fontColumns;   // its columns handed out
  int defaultFontColumns;
  int freeProcs;
  int spriteAnims;  // sprite animation handles in use
};

class ScreenChecker {
 public:
  ScreenChecker();  // installs the observer (one checker at a time)
  ~ScreenChecker();
  // A copy of all the checker has followed, which is not the active one;
  // and going on from such a copy once the console is put back as it stood
  // when the copy was taken: the frames after it are checked with the
  // history before it, as on a path played through.
  std::unique_ptr<ScreenChecker> Keep() const;
  void GoOnFrom(const ScreenChecker& kept);
  // Follows no frame and no write until Resume: for frames played on a
  // side trip, after which the console is put back as it stood.
  void Suspend();
  void Resume();

  // A new screen: what elements showed before is forgotten. Frames are
  // checked from the first BeginScreen on; the writes before it are
  // followed all the same.
  void BeginScreen(const std::string& name);
  // The state the next frames show ("partner choice"), for the findings.
  void SetState(const std::string& state) { state_ = state; }
  void Allow(const std::vector<SharedTiles>& shared) { shared_ = shared; }
  // Checks the frame just presented (after the vertical blank's uploads).
  void AfterFrame();
  // Checks every frame the port presents (runs that play the whole game
  // loop); until the checker goes.
  void FollowPresentedFrames();
  // Checks every `n`th frame only (1: every frame); writes are still
  // followed on every frame.
  void SampleEvery(int n) { sampleEvery_ = n < 1 ? 1 : n; }

  // The elements each screen shows at some point (ExpectedScreenElements),
  // followed from the next look on; and the record of what was shown,
  // shared by the checkers of one check (the explorer's paths each have
  // their own).
  void ExpectElements(const ExpectedScreenElements& table);
  std::shared_ptr<ElementsShown> ShownElements() const { return elements_; }
  void ShareShownElements(std::shared_ptr<ElementsShown> shown) { elements_ = std::move(shown); }
  // The check ends: an element of a screen it reached that no look showed.
  void EndCheck();

  static ScreenSpace TakeSpace();
  // A finding when `now` differs from `before`, naming the trip.
  void CheckSpace(const ScreenSpace& before, const std::string& trip);

  enum Kind {
    kOverwritten,
    kBlack,
    kSpace,
    kMapOverwritten,
    kUnseen,
    kUnseenColours,
    kFadeCut,
    kOutside,
    kOverlap,
    kMisread,
    kNeverShown,
    kPointerOnWords,
    kIconBlank
  };
  struct Finding {
    Kind kind;
    std::string screen;
    std::string state;
    int frame;
    std::string element;
    uint32_t firstTile;  // video RAM address; the bank for kBlack
    uint32_t lastTile;
    int tiles;     // distinct tiles (cells for kBlack)
    int previous;  // writer ids (kOverwritten, kMapOverwritten)
    int next;
    std::string text;  // kSpace: what changed; kUnseen and later kinds: what is wrong
  };
  const std::vector<Finding>& Findings() const { return findings_; }
  int Count(Kind kind) const;
  // Every finding, one per line, its loads named (code addresses resolved
  // to routines when the binary carries line tables).
  std::string Report() const;
  std::string WriterName(int id) const;
  int Frames() const { return frame_; }

  // The port's observer, bound to the active checker.
  static void Observe(uintptr_t destination, uint32_t bytes, VideoWriter writer);
  static void ObserveText(const TextDrawNote& note);
  static void ObserveSpriteDraw(uint32_t firstEntry, int count, const char* drawer, uint32_t uploadedTo);
  // The elements a check never showed, as findings (screen_checker_elements.cpp).
  static std::vector<Finding> NeverShown(const ElementsShown& shown);

 private:
  static constexpr int kGranules = 0x18000 / 32;
  // Seen: what each pixel shows, and the elements not seen since a frame.
  void CheckSeen();
  // Whether the element `key`, not seen now, has been so long enough to
  // be found (and is not found yet).
  bool StillUnseen(const std::string& key);
  std::string CoveredBy(const std::vector<int>& pixels, uint8_t source) const;
  // Two in one place, on the picture just composed.
  void CheckOverlaps();
  // Whether the writer's load or map covers what lies under it on purpose.
  bool Covers(int writer);
  // Texts and elements (screen_checker_texts.cpp, screen_checker_elements.cpp).
  void NoteText(const TextDrawNote& note);
  // `fault` (what is wrong, in a few words) keeps findings of one text
  // apart; `on`: the screen of the elements' table that showed the text,
  // empty for none.
  void Misread(const std::string& text, uintptr_t line, const char* fault, const std::string& on,
               const std::string& why);
  // The screen of the elements' table showing now, empty for none.
  std::string ShowingScreen() const;
  void JudgeCuts();
  void JudgeAgainstField(const TextCut& cut, const TextField& field, int end);
  void NoteElements();
  // An icon the screen draws at `destination` (a map buffer's entries, or
  // 0 where the caller puts its tile base) refused by the icon cache.
  void IconRefused(uintptr_t destination, int icon);
  // What the writer's load drew (kDrawnFace, kDrawnFigure, kDrawnIcon bits).
  int8_t ElementOfWriter(int writer);
  TextReading texts_;
  std::shared_ptr<ElementsShown> elements_;
  std::vector<int8_t> writerElement_;  // each writer's element class; -1: not asked yet
  // Sprites on words (screen_checker_sprites.cpp): words written into
  // sprites under other sprites' boxes, and pointers and markers whose
  // pixels lie on words' ink; which sprites point or mark, and which stand
  // behind words on purpose. With a help box open only the pointers are
  // judged: the box covers words on purpose.
  void CheckSpriteWords(const OverlapLayer* layers, bool helpOpen);
  bool PointerOrMarker(int sprite, int loadedBy);
  // The routine that drew sprite `sprite` of the table as shown, null where
  // none named itself (screen_checker_sprites.cpp).
  const char* DrawerOf(int sprite) const {
    return sprite >= 0 && sprite < 128 ? oamDrawer_[sprite] : nullptr;
  }
  // Each shadow table entry's drawer since its last upload, and each entry
  // of the table shown.
  std::array<const char*, 128> shadowDrawer_{};
  std::array<const char*, 128> oamDrawer_{};
  // Figures' drawn pixels on other figures' (a sprite on a sprite).
  void CheckFiguresPiled();
  // A window's or a box's frame (a window frame's edge cells on a layer, a
  // box of sprites' outer band) on the drawn pixels of an indicator, a
  // figure or an icon shown with it.
  void CheckFramesOnElements(const OverlapLayer* layers);
  bool BackdropBehindWords(int sprite, int loadedBy);
  // Whether every pixel of the box (x0, y0)-(x1, y1) shows something opaque
  // in front of the sprite, or no sprite at all: it cannot be seen there.
  bool SpriteHiddenIn(int sprite, int x0, int y0, int x1, int y1) const;
  // Whether an opaque layer in front of the sprite covers the pixel.
  bool LayerHidesSprite(int sprite, int pixel) const;
  std::string WordsName(int element) const;
  // With KVD_SCREEN_CHECK_PICTURES naming a folder, the picture finding
  // `index` was made on is written there (PPM) as N-SCREEN-INDEX-frameF,
  // with the sprites on it and the layers listed beside it (.txt), and with
  // KVD_SCREEN_CHECK_PROBE="x,y" what each layer shows at that pixel, for a
  // person to look at.
  void WriteFindingPicture(size_t index) const;
  // Each pointer's places held still (by its tiles, loader and size): where
  // it began to hold still, since when, and when last seen there.
  struct PointerRest {
    int x, y;  // where it began to hold still
    int since, last;
    int lastX, lastY;  // where it was at the last look
  };
  std::map<std::string, std::vector<PointerRest>> pointerRest_;
  // Where each element's words stood at the last look, hashed.
  std::map<std::string, uint64_t> wordPlaces_;
  // Only Keep copies a checker.
  ScreenChecker(const ScreenChecker&) = default;
  ScreenChecker& operator=(const ScreenChecker&) = default;
  bool kept_ = false;  // a copy made by Keep
  // Composed afresh on every look; copies share it.
  std::shared_ptr<PictureSources> picture_;
  struct Unseen {
    int since;
    int samples;
    int seenAt;  // the last look that found it not seen
  };
  std::map<std::string, Unseen> unseen_;
  int lastSeenCheck_ = -1000;
  // Alive: each bank's recent colours (hashes) and when a run of changes
  // began, how often it came back to earlier colours, and when a shown
  // pixel last used the bank.
  struct BankCycle {
    uint32_t recent[16];
    int count;
    int runStart;
    int lastChange;
    int returns;
    uint16_t moved;  // the colours that moved in the run
    bool reported;
  };
  BankCycle cycles_[32] = {};
  int colourUsed_[512] = {};  // the last look that found a shown pixel in each palette colour
  void NoteBankChange(int bank, const uint16_t* colors, uint16_t moved);
  // The last frame a brightness or screen fade ran, and a fade of each
  // bank: colours a fade moves are not a cycle.
  int screenFadeAt_ = -1000;
  int bankFadeAt_[32] = {};
  // Fades: the speed of each kind's fade under way and the frame it began.
  int fadeSpeed_[3] = {};
  int fadeStart_[3] = {};
  void CheckFades();
  // The brightness change or darkening the blend registers hold, and the
  // frame it last moved (its level, targets, or on or off).
  uint32_t brightnessEffect_ = 0;
  int brightnessMovedAt_ = -1000;
  // Inside: each map writer's span in each buffer and its edge-row writes;
  // each text line's columns as its set-up cleared them.
  struct MapSpan {
    int first = 2048;
    int end = 0;
  };
  std::map<int, std::vector<MapSpan>> mapSpans_;
  void NoteMapWrite(int writer, int buffer, int first, int end);
  void NoteGlyph(uintptr_t destination, uint32_t bytes, VideoWriter writer);
  void Outside(const std::string& key, const std::function<std::string()>& element,
               const std::function<std::string()>& why);
  std::map<uintptr_t, int> lineColumns_;  // text lines seen, by writer instance
  std::map<uintptr_t, int> fontColumns_;  // each font's columns handed out, by its base
  // Each text line's columns as far as its map puts showed them (a
  // double-buffered line's second half lies past its first), by instance.
  std::map<uintptr_t, int> lineReach_;
  // Columns given back and handed out again: the lines seen there are gone.
  void NoteFontColumns(uintptr_t keep);
  void NoteLinePut(uintptr_t destination, uint32_t bytes, VideoWriter writer);
  // Glyph writes that reach past their line: the writer and the granules
  // past the line's end, kept if the glyph's pixels land there.
  struct GlyphPast {
    int writer;
    int first;
    int end;
    std::string what;
    // The granules as they stood before the glyph, where another writer
    // changed them earlier in the frame; empty: held against the last
    // frame's.
    std::vector<uint8_t> before;
    uintptr_t line;  // its text line's instance
    int column0;     // the granule of the font's column 0
  };
  std::vector<GlyphPast> glyphsPast_;
  // The frame each writer last wrote, and the frame the screen began.
  std::vector<int> writerWrote_;
  int screenBegan_ = 0;
  int Intern(VideoWriter writer);
  void SettleWrites();
  void CheckLayer(int layer, bool blackCheck);
  void CheckSprites(bool blackCheck);
  // `element` names the element, asked only for a finding.
  using ElementName = std::string (*)(const uint16_t* at);
  void Shown(uint64_t elementKey, int granule, ElementName element, const uint16_t* at);
  void ShownCell(int layer, uint32_t offset, uint16_t entry, int part, int granule, bool blackBank);
  void SettleMaps();
  void SettlePalette();
  void Overwritten(int previous, int writer, int granule, ElementName element, const uint16_t* at);
  // Forgets what the layer's cells showed (hidden, blanked or darkened).
  void ForgetLayer(int layer) { ++layerGeneration_[layer]; }
  void Black(int bank, bool sprite, int granule, ElementName element, const uint16_t* at);
  void CheckMaps(int layer, const std::vector<int>& owners);
  struct MapReplaced {
    uint32_t offset;
    int previous;
    int next;
  };
  std::vector<MapReplaced> mapReplaced_;
  std::vector<int> layerOwners_;
  bool IsShared(int granule) const;
  Finding& Find(const std::string& key, Kind kind, const std::string& element);

  std::string screen_;
  std::string state_;
  bool followsPresented_ = false;
  bool checking_ = false;
  std::vector<SharedTiles> shared_;
  int frame_ = 0;
  int sampleEvery_ = 1;
  std::vector<std::pair<std::string, uintptr_t>> writers_;
  std::map<std::pair<std::string, uintptr_t>, int> writerIds_;
  std::vector<int> owner_ = std::vector<int>(kGranules, 0);
  // The writers of each tile's picture as it stands: its owner and the
  // loads that wrote it without changing it, the latest first (-1: none).
  using Sharers = std::array<int, 4>;
  std::vector<Sharers> sharers_ = std::vector<Sharers>(kGranules, Sharers{-1, -1, -1, -1});
  // Both writers draw the granule's picture: an element that showed one
  // shows the other's with nothing replaced.
  bool OfOnePicture(int granule, int previous, int writer) const;
  // The load that wrote each tile last, changed or not: a picture loaded
  // again as an earlier screen left it is the present load's to show.
  std::vector<int> lastWriter_ = std::vector<int>(kGranules, 0);
  std::vector<int> pending_ = std::vector<int>(kGranules, -1);  // -1: none this frame
  std::vector<int> dirty_;
  std::vector<uint8_t> shadow_ = std::vector<uint8_t>(0x18000);
  std::unordered_map<uint64_t, int> shown_;  // sprite, its tile and granule -> writer seen
  // What a background cell showed, by its map entry's offset: a record of
  // an older generation of its layer, or of another entry, is forgotten.
  struct CellSeen {
    uint32_t generation;
    uint16_t entry;
    bool pixels;    // the entry's tile has pixels
    int writer[2];  // -1: not seen with pixels
    int mapOwner;   // the map writer of the entry; -1: not known
  };
  std::vector<CellSeen> cells_[4];
  uint32_t layerGeneration_[4] = {1, 1, 1, 1};
  // The four map buffers as last seen, each entry's map writer (0: changed
  // without a report) and the writer reported this frame (-1: none).
  std::vector<uint16_t> mapShadow_ = std::vector<uint16_t>(4 * 1024);
  std::vector<int> mapOwner_ = std::vector<int>(4 * 1024, 0);
  std::vector<int> mapPending_ = std::vector<int>(4 * 1024, -1);
  std::vector<int> mapDirty_;
  // The text line whose put placed each buffer entry (-1: none) and the
  // entry it put: the line's own cells while the entry is still there.
  std::vector<int> linePlaced_ = std::vector<int>(4 * 1024, -1);
  std::vector<uint16_t> linePlacedEntry_ = std::vector<uint16_t>(4 * 1024);
  // The put that placed each entry, by the count of puts so far.
  std::vector<int> linePut_ = std::vector<int>(4 * 1024);
  int linePuts_ = 0;
  void NotePlaced(int buffer, intptr_t first, int count, int line);
  // Each writer's kind as the overlap check sorts it, and whether it covers
  // on purpose (-1: not asked yet).
  std::vector<int8_t> writerClass_;
  std::vector<int8_t> writerCovers_;
  // Palette RAM as last seen and the last two frames each of its 32 banks
  // moved on.
  std::vector<uint16_t> paletteShadow_ = std::vector<uint16_t>(512);
  int bankMoved_[32][2] = {};
  // A bank stepped down into black: black stays the fade's until the bank
  // moves again or the screen goes black.
  bool bankFadedOut_[32] = {};
  int blackSince_[32] = {};  // the frame the bank went black
  int risingFrom_[32] = {};  // left black at this black's start, one step so far; -1: not
  bool BankFades(bool sprite, int bank) const;
  // Takes back the black findings of a bank held black from `since` and
  // then faded in by hand.
  void Retract(int bank, int since);
  std::vector<std::string> findingKeys_;
  std::vector<Finding> findings_;
  std::map<std::string, size_t> findingOf_;
  std::map<std::string, std::vector<int>> tilesOf_;
};

// The checker the screen driver and the road's runs call after each frame,
// when a test switched one on; null otherwise.
ScreenChecker* ActiveScreenChecker();
