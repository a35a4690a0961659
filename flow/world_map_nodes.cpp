// Questions about nodes and chapters: where the story goes next, which node
// plays a chapter, and what kind of chapter is being played.
#include "data/world_map_tables.h"
#include "engine/core/play_state.h"
#include "engine/text/messages.h"
#include "events/event_flags.h"
#include "flow/world_map.h"

namespace {

constexpr int kNoNodeNameText = 1615;
constexpr int kFirstSpecialChapter = 36;   // chapters 37..45 are its later visits
constexpr int kSecondSpecialChapter = 46;  // chapters 47..55 likewise

// The per-route table lookups below take their column from here, so the same node or chapter can
// give another answer once gPlayState.route changes.
int RouteColumn() { return WorldMapRouteColumn(gPlayState.route); }

// Maps 37..45 to 36 and 47..55 to 46, so chapter 40 becomes 36. Chapter 46 itself passes through
// unchanged, as it lies just past the first range.
int FoldSpecialChapter(int chapter) {
  if (chapter > kFirstSpecialChapter && chapter <= kFirstSpecialChapter + 9) return kFirstSpecialChapter;
  if (chapter > kSecondSpecialChapter && chapter <= kSecondSpecialChapter + 9) return kSecondSpecialChapter;
  return chapter;
}

// Chapters that are story chapters whatever node plays them.
bool IsAlwaysStoryChapter(int chapter) {
  switch (chapter) {
    case 0:
    case 1:
    case 5:
    case 12:
    case 21:
    case 22:
    case 25:
    case 34:
    case 35:
    case 56:
    case 59:
    case 60: return true;
    default: return chapter >= 63 && chapter <= 71;
  }
}

// Indexes nodeStates without a check, so the node must already be a valid index.
bool Marked(const WorldMapState& state, int node) {
  return (state.nodeStates[node] & kWorldMapNodeMarked) != 0;
}
bool Shown(const WorldMapState& state, int node) {
  return (state.nodeStates[node] & kWorldMapNodeShown) != 0;
}

}  // namespace

// A node without a definition reads as kWorldMapNoChapter rather than -1, so callers must compare
// with that value.
int GetNodeChapter(int node) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  return def != nullptr ? def->chapter[RouteColumn()] : kWorldMapNoChapter;
}

int GetNextStoryNode(int node) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  if (def == nullptr) return -1;
  // A negative eventFlag means the node has no switch; testing it first keeps it from being looked
  // up as a flag.
  const bool switched = def->eventFlag >= 0 && EventFlagIsSet(def->eventFlag);
  return switched ? def->nextStoryFlagSet[RouteColumn()] : def->nextStory[RouteColumn()];
}

// Searches the current route's column and returns the lowest matching node. Later visits are
// folded first, so chapter 50 finds the node of chapter 46.
int FindNodeOfChapter(int chapter) {
  chapter = FoldSpecialChapter(chapter);
  // The chapter column's "none" is no chapter, so it finds no node.
  if (chapter < 0 || chapter >= kWorldMapNoChapter) return -1;
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    if (GetNodeChapter(node) == chapter) return node;
  }
  return -1;
}

// A node must be both shown and marked; if several are, the lowest index wins.
int FindCurrentWorldMapNode(const WorldMapState* state) {
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    if (Shown(*state, node) && Marked(*state, node)) return node;
  }
  return -1;
}

int GetChapterOfCurrentNode() {
  const int node = FindCurrentWorldMapNode(&GetWorldMapState());
  if (node < 0) return -1;
  const int chapter = GetNodeChapter(node);
  return chapter == kWorldMapNoChapter ? -1 : chapter;
}

// When unit 0 already stands on the marked node, the answer is the chapter one story step further
// on; otherwise it is the marked node's own. Without a marked node, node 0 stands in. The result
// may be kWorldMapNoChapter, which is not turned into -1 here.
int GetNextChapterFromNode(const WorldMapState* state) {
  const int destination = FindCurrentWorldMapNode(state);
  if (destination >= 0 && destination == state->units[0].node) {
    return GetNodeChapter(GetNextStoryNode(destination));
  }
  return GetNodeChapter(destination >= 0 ? destination : 0);
}

// The fixed story chapters are tested before the node lookup, so they win over the node's kind.
// For the others, the mark picks the kind column and decides whether a node that isn't special
// counts as story or skirmish.
int GetChapterNodeKind() {
  const int chapter = gPlayState.chapter;
  if (IsAlwaysStoryChapter(chapter)) return kStoryNode;
  const int node = FindNodeOfChapter(chapter);
  if (node < 0) return kSkirmishNode;
  const WorldMapNodeDef& def = kWorldMapNodeTable[node];
  if (Marked(GetWorldMapState(), node)) {
    return def.kind[kMarkedColumn] == kWorldMapSpecialNodeKind ? kSpecialNode : kStoryNode;
  }
  return def.kind[kUnmarkedColumn] == kWorldMapSpecialNodeKind ? kSpecialNode : kSkirmishNode;
}

bool IsStoryNodeOfChapter(int chapter) {
  const int node = FindNodeOfChapter(chapter);
  const bool postGame = (gPlayState.flags & kPlayStatePostGame) != 0;
  // Outside the post-game the current destination doesn't count. If neither lookup finds a node,
  // both sides are -1 and this also returns false.
  if (!postGame && node == FindCurrentWorldMapNode(&GetWorldMapState())) return false;
  for (const uint8_t storyNode : kStoryNodeSet) {
    if (storyNode == node) return true;
  }
  return false;
}

void ClearStoryDestinationMarks() {
  // Only the mark bit is cleared, so shown nodes stay shown, but FindCurrentWorldMapNode returns
  // -1 until a node is marked again.
  for (uint8_t& bits : GetWorldMapState().nodeStates) bits &= static_cast<uint8_t>(~kWorldMapNodeMarked);
}

int FindNodeAtPoint(int x, int y, int marginX, int marginY) {
  const WorldMapState& state = GetWorldMapState();
  for (int node = 0; node < kWorldMapNodeCount; ++node) {
    if (!Shown(state, node)) continue;
    const WorldMapNodeDef& def = kWorldMapNodeTable[node];
    // The mark selects the icon, so the area that can be hit may change with it.
    const WorldMapNodeIconDef* icon = GetWorldMapNodeIcon(node, Marked(state, node));
    if (icon == nullptr) continue;
    const int left = def.x - icon->anchorX;
    const int top = def.y - icon->anchorY;
    // The left and top edges are inclusive, the right and bottom exclusive. With left 92, width 16
    // and marginX 2, x hits from 90 to 109. Where areas overlap, the lowest node wins.
    if (x >= left - marginX && x < left + icon->width + marginX && y >= top - marginY &&
        y < top + icon->height + marginY) {
      return node;
    }
  }
  return -1;
}

const char* GetNodeName(int node) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  return GetMessageText(def != nullptr ? def->name : kNoNodeNameText);
}

int GetNodeJumpOrderEntry(int index) {
  if (index < 0 || index >= kWorldMapNodeCount) return -1;
  return kNodeJumpOrder[RouteColumn()][index];
}

int DefaultWorldMapSlotPaletteType(int slot) {
  // An out-of-range slot gets slot 0's palette type instead of an error value.
  if (slot < 0 || slot >= kWorldMapUnitSlotCount) slot = 0;
  return kDefaultWorldMapSlotPaletteTypes[slot];
}
