// The screen checker's eye for elements never shown: at each look, which
// screens of the table run and which portraits, figures and icons the
// picture shows; at the check's end, the elements of a screen it reached
// that no look showed (screen_checker_texts.h).

#include "engine/display/icons.h"
#include "port/core/io_registers.h"
#include "port/core/memory_map.h"
#include "tests/harness/picture_sources.h"
#include "tests/harness/screen_checker.h"
#include "tests/harness/screen_checker_sprites.h"

namespace {

// What a writer's pixels are, by its kind and its name's words.
constexpr int8_t kElementFace = kDrawnFace;
constexpr int8_t kElementFigure = kDrawnFigure;
constexpr int8_t kElementIcon = kDrawnIcon;

constexpr const char* kFaceWords[] = {"face_portraits", "FaceToBg", "FaceOnBg", "MiniFace"};
// The map sprites' idle frames, and the moving units' frames the sprite
// animations draw.
constexpr const char* kFigureWords[] = {"map sprite", "map_sprites", "move_unit", "MoveUnit",
                                        "SpriteAnimDraw"};
// A screen is taken as reached once this many looks found it showing: a
// glimpse (a screen seen on its way out) need not show all it draws.
constexpr uint8_t kReachedLooks = 3;

constexpr int kFirstObjGranule = static_cast<int>(kBgVramSize / 32);
// The icon slots' tiles on the backgrounds (slot 1 the highest).
const int kFirstIconGranule = IconSlotTile(kIconSlotCount);
const int kEndIconGranule = IconSlotTile(1) + 4;

bool Mentions(const std::string& name, const char* const* words, size_t count) {
  for (size_t n = 0; n < count; ++n)
    if (name.find(words[n]) != std::string::npos) return true;
  return false;
}

// Whether the element of `kind` (and `slot`) is among what a look showed.
bool ElementAmongShown(const ExpectedScreenElement& row, uint32_t slotFaces, bool spriteFace, bool layerFace,
                       bool figure, bool icon) {
  switch (row.kind) {
    case ScreenElementKind::kFace: return spriteFace || layerFace;
    case ScreenElementKind::kSlotFace: return row.slot >= 0 && (slotFaces >> row.slot & 1);
    case ScreenElementKind::kLayerFace: return layerFace;
    case ScreenElementKind::kFigure: return figure;
    case ScreenElementKind::kIcon: return icon;
  }
  return false;
}

}  // namespace

void ScreenChecker::ExpectElements(const ExpectedScreenElements& table) {
  elements_ = std::make_shared<ElementsShown>();
  elements_->table = &table;
  const size_t rows = table.rows.size();
  elements_->reached.assign(rows, 0);
  elements_->shown.assign(rows, 0);
  elements_->reachedOn.assign(rows, "");
  elements_->reachedIn.assign(rows, "");
}

namespace {

// Which rows' screens show: a screen shows while its process runs and no
// screen of the table it opened runs (the trade the Items screen opens shows
// the trade's portraits); with `unheld`, only while no child it waits for
// holds it (the class choice the item use screen opens covers it). Empty
// when none runs.
std::vector<uint8_t> ScreensShowing(const std::vector<ExpectedScreenElement>& rows, bool unheld) {
  std::vector<Proc*> procs(rows.size(), nullptr);
  bool any = false;
  for (size_t n = 0; n < rows.size(); ++n) {
    procs[n] = ProcFindByScript(rows[n].script);
    any = any || procs[n];
  }
  if (!any) return {};
  std::vector<uint8_t> runs(rows.size(), 0);
  for (size_t n = 0; n < rows.size(); ++n) {
    bool opened = false;
    for (size_t m = 0; m < rows.size() && procs[n] && !opened; ++m) {
      if (!procs[m] || procs[m] == procs[n]) continue;
      for (Proc* up = procs[m]->parent; up && !ProcIsTree(up) && !opened; up = up->parent)
        opened = up == procs[n];
    }
    runs[n] = procs[n] && !opened && !(unheld && procs[n]->holdCount);
  }
  return runs;
}

}  // namespace

std::string ScreenChecker::ShowingScreen() const {
  if (!elements_ || !elements_->table) return "";
  const std::vector<ExpectedScreenElement>& rows = elements_->table->rows;
  // The screen drawing now, though a child it waits for may hold it.
  const std::vector<uint8_t> runs = ScreensShowing(rows, false);
  for (size_t n = 0; n < runs.size(); ++n)
    if (runs[n]) return rows[n].screen;
  return "";
}

int8_t ScreenChecker::ElementOfWriter(int writer) {
  if (writerElement_.size() < writers_.size()) writerElement_.resize(writers_.size(), -1);
  int8_t& known = writerElement_[static_cast<size_t>(writer)];
  if (known < 0) {
    const std::string& kind = writers_[static_cast<size_t>(writer)].first;
    const std::string name = writer == 0 ? std::string() : WriterName(writer);
    known = 0;
    if (kind == "face" || Mentions(name, kFaceWords, std::size(kFaceWords))) known |= kElementFace;
    if (Mentions(name, kFigureWords, std::size(kFigureWords))) known |= kElementFigure;
    if (kind == "icon") known |= kElementIcon;
  }
  return known;
}

void ScreenChecker::NoteElements() {
  if (!elements_ || !elements_->table || !checking_) return;
  ElementsShown& record = *elements_;
  const std::vector<ExpectedScreenElement>& rows = record.table->rows;
  const std::vector<uint8_t> runs = ScreensShowing(rows, true);
  if (runs.empty()) return;
  // The screens showing counted; the picture read only while an element
  // of theirs has not shown yet.
  bool unshown = false;
  for (size_t n = 0; n < rows.size(); ++n) {
    if (!runs[n]) continue;
    if (record.reached[n] < kReachedLooks && ++record.reached[n] == kReachedLooks) {
      record.reachedOn[n] = screen_;
      record.reachedIn[n] = state_;
    }
    unshown = unshown || !record.shown[n];
  }
  if (!unshown) return;
  const auto element = [&](int writer) { return ElementOfWriter(writer); };
  // A layer tile there before the checker began is a portrait where a
  // screen showing now draws its portrait from it.
  const auto portraitBefore = [&](int32_t granule) {
    for (size_t n = 0; n < rows.size(); ++n) {
      const ExpectedScreenElement& row = rows[n];
      if (runs[n] && row.kind == ScreenElementKind::kLayerFace && granule >= row.firstFaceTile &&
          granule < row.firstFaceTile + row.faceTiles)
        return true;
    }
    return false;
  };
  const PictureSources& picture = *picture_;
  const auto shows = [&](size_t p, uint8_t source) {
    return picture.top[p] == source || picture.through[p] == source;
  };
  // The sprites with a pixel on the picture; the layers' pixels, every
  // second one each way (an element is a block of whole tiles).
  std::vector<bool> sprites(kPictureSprites, false);
  bool layerFace = false, figure = false, icon = false, spriteFace = false;
  uint32_t slotFaces = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const size_t p = static_cast<size_t>(y * kScreenWidth + x);
      if (picture.sprite[p] >= 0 && shows(p, kSourceSprite))
        sprites[static_cast<size_t>(picture.sprite[p])] = true;
      if ((x | y) & 1) continue;
      for (int layer = 0; layer < 4; ++layer) {
        const int32_t granule = picture.layerGranule[layer][p];
        if (granule < 0 || !shows(p, static_cast<uint8_t>(layer))) continue;
        const int writer = lastWriter_[static_cast<size_t>(granule)];
        const int8_t what = element(writer);
        layerFace = layerFace || (what & kElementFace) || (writer == 0 && portraitBefore(granule));
        // The icon slots' tiles, drawn before the checker began.
        icon = icon || (what & kElementIcon) ||
               (writer == 0 && granule >= kFirstIconGranule && granule < kEndIconGranule);
      }
    }
  }
  const uint16_t* oam = ConsoleAddress<const uint16_t>(kOamBase);
  for (int n = 0; n < kPictureSprites; ++n) {
    if (!sprites[static_cast<size_t>(n)]) continue;
    const int tile = oam[4 * n + 2] & 0x3FF;
    const int writer = owner_[static_cast<size_t>(kFirstObjGranule + tile)];
    // A sprite is what any of its tiles' loads drew.
    int8_t what = 0;
    const PictureSprite& s = picture.sprites[n];
    const bool oneDimensional = Reg16(kRegDisplayControl) & 0x40;
    const int step = oam[4 * n] & 0x2000 ? 2 : 1;
    const int across = (oam[4 * n] & 0x100) && (oam[4 * n] & 0x200) ? s.width / 16 : s.width / 8;
    const int down = (oam[4 * n] & 0x100) && (oam[4 * n] & 0x200) ? s.height / 16 : s.height / 8;
    for (int ty = 0; ty < down; ++ty)
      for (int tx = 0; tx < across; ++tx) {
        const int at =
            (oneDimensional ? tile + (ty * across + tx) * step : tile + ty * 32 + tx * step) & 0x3FF;
        what = static_cast<int8_t>(what | element(owner_[static_cast<size_t>(kFirstObjGranule + at)]));
      }
    const int slot = record.table->faceSlotOf ? record.table->faceSlotOf(tile, oam[4 * n + 2] >> 12) : -1;
    if ((what & kElementFace) || (writer == 0 && slot >= 0)) {
      spriteFace = true;
      if (slot >= 0) slotFaces |= 1u << slot;
    }
    figure = figure || (what & kElementFigure) ||
             (writer == 0 && record.table->inFigureSheet && record.table->inFigureSheet(tile));
    icon = icon || (what & kElementIcon);
  }
  for (size_t n = 0; n < rows.size(); ++n) {
    if (!runs[n]) continue;
    if (ElementAmongShown(rows[n], slotFaces, spriteFace, layerFace, figure, icon)) record.shown[n] = 1;
  }
}

std::vector<ScreenChecker::Finding> ScreenChecker::NeverShown(const ElementsShown& record) {
  std::vector<Finding> found;
  if (!record.table) return found;
  const std::vector<ExpectedScreenElement>& rows = record.table->rows;
  // Rows of one screen and element (the screen run by another process)
  // stand for one element: shown by any of them.
  for (size_t n = 0; n < rows.size(); ++n) {
    if (!record.reached[n]) continue;
    bool shown = false, first = true;
    for (size_t m = 0; m < rows.size(); ++m) {
      if (std::string(rows[m].screen) != rows[n].screen || std::string(rows[m].what) != rows[n].what)
        continue;
      shown = shown || record.shown[m];
      if (m < n && record.reached[m]) first = false;
    }
    if (shown || !first) continue;
    Finding finding{kNeverShown, record.reachedOn[n], record.reachedIn[n], 0, {}, 0, 0, 0, 0, 0, {}};
    finding.element = std::string(rows[n].screen) + ": " + rows[n].what;
    finding.text = "the screen ran, and no look of the whole check showed it";
    found.push_back(finding);
  }
  return found;
}

void ScreenChecker::EndCheck() {
  if (!elements_) return;
  for (const Finding& never : NeverShown(*elements_)) {
    const std::string key = "N|" + never.element;
    if (findingOf_.count(key)) continue;
    findingOf_.emplace(key, findings_.size());
    findingKeys_.push_back(key);
    findings_.push_back(never);
    findings_.back().frame = frame_;
  }
}

void ScreenChecker::IconRefused(uintptr_t destination, int icon) {
  if (!checking_) return;
  std::string where = "where its caller puts it";
  for (int n = 0; n < 4; ++n) {
    const auto begin = reinterpret_cast<uintptr_t>(BgMapBuffer(n));
    if (destination < begin || destination >= begin + 2048) continue;
    const int entry = static_cast<int>(destination - begin) / 2;
    where = "BG" + std::to_string(n) + "'s map at cell (" + std::to_string(entry % 32) + "," +
            std::to_string(entry / 32) + ")";
  }
  const std::string key = "B|" + screen_ + "|" + std::to_string(icon);
  if (findingOf_.count(key)) {
    ++findings_[findingOf_[key]].tiles;
    return;
  }
  Finding& finding = Find(key, kIconBlank, "icon " + std::to_string(icon));
  finding.tiles = 1;
  finding.text = "drawn " + where + " with all " + std::to_string(kIconSlotCount) +
                 " icon slots taken: the cache refused it and it shows blank (" +
                 std::to_string(CountUsedIconSlots()) + " slots in use)";
}
