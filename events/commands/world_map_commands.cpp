/*
 * Carries out the world-map commands of event scripts, opcodes 0x80 to 0xCF, through the handler
 * table at the end. A handler reads its arguments at fixed byte offsets from the event's current
 * record, then changes the shared world-map state or starts, steers or ends an effect such as a
 * scroll, fade or unit move. Its return value tells the interpreter to go on at once, to go on
 * after giving up the frame, or to stay on the same command. Lengthy effects are paired with a
 * wait command that stays put until the effect is over. While the event is being skipped, handlers
 * mostly jump to the end state or drop the effect, and the waits cut short what is still running.
 */
#include "events/commands/world_map_commands.h"

#include <cstdint>

#include "data/world_map_tables.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "events/event_interpreter.h"
#include "events/text/dialogue_box.h"
#include "events/text/face_slots.h"
#include "flow/world_map.h"
#include "flow/world_map_entry_effects.h"
#include "flow/world_map_main.h"
#include "flow/world_map_movement.h"
#include "flow/world_map_routes.h"
#include "flow/world_map_screen.h"
#include "flow/world_map_sprite_text.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "screens/save_menu.h"

namespace {

// Passed to OpenWorldMapRoute when the event is not being skipped; a skipped event passes 0
// instead.
constexpr int kOpenRouteFrames = 30;
constexpr int kDialogueFlagWorldMapText = 4;

// Offsets count bytes from the start of the record, opcode included. The sign matters to callers:
// a half of 0xFFFF reads as -1, which ScrollCamera takes as "start from the current camera".
int16_t Half(const EventProc* event, int offset) {
  return static_cast<int16_t>(ReadEventHalf(event->pc + offset));
}
// Same half without the sign, so 0xFFFF reads as 65535 here and not as -1. Changing a handler from
// one reader to the other changes what such a value means.
uint16_t UHalf(const EventProc* event, int offset) { return ReadEventHalf(event->pc + offset); }
int32_t Word(const EventProc* event, int offset) {
  return static_cast<int32_t>(ReadEventWord(event->pc + offset));
}

// Asked afresh on every run of a handler, so a wait that has already held the script for some
// frames notices when skipping begins and takes its short way out.
bool Skipping(const EventProc* event) { return (event->flags & kEventFlagSkipping) != 0; }
// For commands whose effect should be on screen for a frame before the script goes on; a skipped
// event runs straight into the next command.
int YieldUnlessSkipping(const EventProc* event) {
  return Skipping(event) ? kEventAdvance : kEventAdvanceYield;
}

WorldMapState& State() { return GetWorldMapState(); }

// Node and unit-slot arguments index the record directly; outside the
// record's 29 nodes and 7 slots nothing is written (logged once each).
bool ValidNode(int node) {
  // Negative numbers are refused as well, so a -1 meaning "none" can be passed in, at the price of
  // the one log line.
  if (node >= 0 && node < kWorldMapNodeCount) return true;
  // Each of the three checks has its own flag, so a bad node number does not silence the first
  // message about a bad slot or route.
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("world-map command: node %d outside 0..28 ignored; further cases are not logged", node);
  }
  return false;
}

// Has to come before any indexing of State().units with a number taken from a script.
bool ValidSlot(int slot) {
  if (slot >= 0 && slot < kWorldMapUnitSlotCount) return true;
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("world-map command: unit slot %d outside 0..6 ignored; further cases are not logged", slot);
  }
  return false;
}

// Guards the lookup in kWorldMapRouteTable made by HiddenEndNode.
bool ValidRoute(int route) {
  if (route >= 0 && route < kWorldMapRouteCount) return true;
  static bool logged;
  if (!logged) {
    logged = true;
    LogWarning("world-map command: route %d outside 0..31 ignored; further cases are not logged", route);
  }
  return false;
}

// No range check here or in the two helpers below: the node must have passed ValidNode or come
// from the route table. The other bits of the node's state are kept.
void SetNodeBits(int node, uint8_t bits) { State().nodeStates[node] |= bits; }
// The inversion is done in int, so the cast cuts it back to a byte mask: for bits 0x01 the result
// ~0x01 becomes 0xFE, which clears bit 0 and keeps the other seven.
void ClearNodeBits(int node, uint8_t bits) { State().nodeStates[node] &= static_cast<uint8_t>(~bits); }
bool NodeShown(int node) { return (State().nodeStates[node] & kWorldMapNodeShown) != 0; }

// The camera position that centres the view on a node; false for no node.
bool CameraForNode(int node, int* cameraX, int* cameraY) {
  // On false the two outputs are left unwritten, so callers must test the result before they use
  // the coordinates.
  if (!ValidNode(node)) return false;
  const WorldMapNodeDef& def = kWorldMapNodeTable[node];
  CenterCameraOnWorldPoint(def.x, def.y, cameraX, cameraY);
  return true;
}

// Moves the view at once, with no scroll involved; the state keeps both coordinates as signed
// 16-bit values.
void SetCamera(int x, int y) {
  State().cameraX = static_cast<int16_t>(x);
  State().cameraY = static_cast<int16_t>(y);
}

// Scroll from (startX, startY) to the target: either start coordinate
// negative stands for the current camera, and a target x with bit 15 set for
// the start x. A scroll without duration and delay, or while skipping, is a
// jump.
int ScrollCamera(const EventProc* event, int startX, int startY, int targetX, int targetY, int duration,
                 int delay) {
  // Either value alone is enough for a real scroll: duration 0 with delay 20 still goes through
  // StartWorldMapScroll, and only 0 with 0 jumps.
  if (!Skipping(event) && (duration != 0 || delay != 0)) {
    StartWorldMapScroll(startX, startY, targetX, targetY, duration, delay);
    return kEventAdvanceYield;
  }
  // The jump resolves the target as the scroll would, so a target x that
  // names the start never puts the camera at a negative column.
  if (targetX & 0x8000) {
    // With start (120, 40) and a target x of -1 the camera ends at column 120. With start (120,
    // -1) the start as a whole means the current camera, so the present cameraX is kept. The
    // target y has no such special value and is used as given.
    targetX = (startX < 0 || startY < 0) ? State().cameraX : startX;
  }
  SetCamera(targetX, targetY);
  return kEventAdvance;
}

// Reads the start point itself, from +4 and +6, so a command that uses this helper must keep its
// start there; node, duration and delay may sit elsewhere. With an invalid node the camera stays
// where it is and the script goes on.
int ScrollToNode(const EventProc* event, int node, int duration, int delay) {
  int x;
  int y;
  if (!CameraForNode(node, &x, &y)) return kEventAdvance;
  return ScrollCamera(event, Half(event, 4), Half(event, 6), x, y, duration, delay);
}

// The end node of a route whose location is not shown yet (A before B);
// -1 when both are shown.
int HiddenEndNode(int route) {
  // An invalid route gives the same -1 as a route with both ends shown, so callers have a single
  // "nothing to do" case.
  if (!ValidRoute(route)) return -1;
  const WorldMapRouteDef& def = kWorldMapRouteTable[route];
  if (!NodeShown(def.nodeA)) return def.nodeA;
  if (!NodeShown(def.nodeB)) return def.nodeB;
  return -1;
}

int WmJumpMain(Proc* proc) {
  JumpWorldMapMain(Word(EventOf(proc), 4));
  EmptyEventHookA();
  return kEventAdvanceYield;
}

int WmFadeToBlack(Proc* proc) {
  if (Skipping(EventOf(proc))) {
    // No fade is started while skipping. Clearing the layer bits in the shadow register blanks the
    // picture instead, and the other display control bits stay as they were.
    gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayAllLayers);
    return kEventAdvance;
  }
  StartChildSlowFadeToBlack(proc);
  return kEventAdvanceYield;
}

int WmEndMain(Proc*) {
  EndWorldMapAndEvents();
  return kEventAdvance;
}

int WmSetCamera(Proc* proc) {
  // One word packs both coordinates, x in the low half and y in the high half: 0x00400010 gives x
  // 16 and y 64. The casts to int16_t restore the sign, so a half of 0xFFFF becomes -1.
  const uint32_t value = static_cast<uint32_t>(Word(EventOf(proc), 4));
  SetCamera(static_cast<int16_t>(value & 0xFFFF), static_cast<int16_t>(value >> 16));
  return kEventAdvance;
}

int WmCameraToNode(Proc* proc) {
  int x;
  int y;
  if (CameraForNode(Word(EventOf(proc), 4), &x, &y)) SetCamera(x, y);
  return kEventAdvance;
}

int WmCameraToUnitNode(Proc* proc) {
  const int slot = Word(EventOf(proc), 4);
  int x;
  int y;
  // The order of the tests matters: the slot is checked before it indexes the units, and the node
  // found there is then checked by CameraForNode. If either fails, the camera is left alone.
  if (ValidSlot(slot) && CameraForNode(State().units[slot].node, &x, &y)) SetCamera(x, y);
  return kEventAdvance;
}

int WmScrollCamera(Proc* proc) {
  const EventProc* event = EventOf(proc);
  // Halves in record order: start x and y, target x and y, duration, delay.
  return ScrollCamera(event, Half(event, 4), Half(event, 6), Half(event, 8), Half(event, 10), Half(event, 12),
                      Half(event, 14));
}

int WmScrollToNode(Proc* proc) {
  const EventProc* event = EventOf(proc);
  return ScrollToNode(event, Half(event, 8), Half(event, 10), Half(event, 12));
}

int WmScrollToUnitNode(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int slot = Half(event, 8);
  if (!ValidSlot(slot)) return kEventAdvance;
  // The node is looked up when the command runs, so it is the one last recorded for the slot, for
  // instance by WmUnitToNode.
  return ScrollToNode(event, State().units[slot].node, Half(event, 10), Half(event, 12));
}

// The model for the waits below: kEventYield keeps the script on this command, so the test is
// repeated until the scroll is gone. While skipping, a running scroll is ended and no frame is
// given up.
int WmWaitScroll(Proc* proc) {
  if (Skipping(EventOf(proc))) {
    if (FindGmapScrollManage()) EndWorldMapScroll();
    return kEventAdvance;
  }
  return FindGmapScrollManage() ? kEventYield : kEventAdvanceYield;
}

int WmSetFlag1(Proc*) {
  State().cursorShown = 1;
  return kEventAdvance;
}

int WmClearFlag1(Proc*) {
  State().cursorShown = 0;
  return kEventAdvance;
}

int WmSetPoint(Proc* proc) {
  const EventProc* event = EventOf(proc);
  // The point is stored with 8 fraction bits, so 100 becomes 25600. Shifting as unsigned keeps
  // negative input well defined: -1 becomes 0xFFFFFF00, which is -256 as a signed value.
  State().cursorX = static_cast<int32_t>(static_cast<uint32_t>(Half(event, 4)) << 8);
  State().cursorY = static_cast<int32_t>(static_cast<uint32_t>(Half(event, 6)) << 8);
  return kEventAdvance;
}

int WmYield(Proc* proc) { return YieldUnlessSkipping(EventOf(proc)); }

int WmOpenRoute(Proc* proc) {
  const EventProc* event = EventOf(proc);
  OpenWorldMapRoute(Word(event, 4), Skipping(event) ? 0 : kOpenRouteFrames);
  return YieldUnlessSkipping(event);
}

int WmAddRoute(Proc* proc) {
  WorldMapState& state = State();
  // Takes no frame count, unlike WmOpenRoute: the route is added to the state first, then a redraw
  // is requested, and the script goes on in the same frame.
  AddOpenRouteAndRebuildGraph(&state, Word(EventOf(proc), 4));
  RequestWorldMapRouteRedraw();
  return kEventAdvance;
}

int WmRemoveRoute(Proc* proc) {
  WorldMapState& state = State();
  RemoveOpenRoute(&state, Word(EventOf(proc), 4));
  RequestWorldMapRouteRedraw();
  return kEventAdvance;
}

int WmSetNodeBit0(Proc* proc) {
  const int node = Word(EventOf(proc), 4);
  // Only the state bit changes, with no entry animation; WmShowNode is the command that plays one.
  if (ValidNode(node)) SetNodeBits(node, kWorldMapNodeShown);
  return kEventAdvance;
}

int WmClearNodeBit0(Proc* proc) {
  const int node = Word(EventOf(proc), 4);
  // The marked bit is left alone, so a node hidden this way can still be marked.
  if (ValidNode(node)) ClearNodeBits(node, kWorldMapNodeShown);
  return kEventAdvance;
}

// A location appears: at once while skipping, else through its animation
// when it is not shown yet.
void ShowNode(const EventProc* event, int node) {
  // Skipping sets the bit directly, which does no harm if it is set already. On the animated path
  // this function does not write the bit itself, and a node already shown starts nothing, so the
  // animation is not replayed.
  if (Skipping(event)) {
    SetNodeBits(node, kWorldMapNodeShown);
  } else if (!NodeShown(node)) {
    StartGmapBaseEntry(node, 0, nullptr);
  }
}

int WmShowNode(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int node = Word(event, 4);
  if (ValidNode(node)) ShowNode(event, node);
  return kEventAdvance;
}

int WmShowNodeOfPair(Proc* proc) {
  const EventProc* event = EventOf(proc);
  // The choice follows the state at this moment: with both ends hidden, node A appears, and a
  // later run of the same command picks B once A counts as shown.
  const int node = HiddenEndNode(Word(event, 4));
  if (node >= 0) ShowNode(event, node);
  return kEventAdvance;
}

// The next story node from the target node; -1 for none.
int NextStoryNode() {
  // The sign is tested before ValidNode so that the ordinary answer "no next node" is not logged
  // as a bad node number and does not use up that one message.
  const int node = GetNextStoryNode(State().targetNode);
  return node >= 0 && ValidNode(node) ? node : -1;
}

int WmShowFlagNode(Proc* proc) {
  const int node = NextStoryNode();
  if (node < 0) return kEventAdvance;
  // The old marks are cleared before the new one is set; the other way round, the clearing could
  // take the new mark with it. This branch runs even if the node is already shown, while the
  // animated one below needs a hidden node.
  if (Skipping(EventOf(proc))) {
    ClearStoryDestinationMarks();
    SetNodeBits(node, kWorldMapNodeShown | kWorldMapNodeMarked);
    SetWorldMapNodeMarker(node, true);
  } else if (!NodeShown(node)) {
    StartGmapBaseEntry(node, 0, nullptr);
    ClearStoryDestinationMarks();
    SetNodeBits(node, kWorldMapNodeMarked);
  }
  return kEventAdvance;
}

int WmShowAndMarkPairNode(Proc* proc) {
  const int node = HiddenEndNode(Word(EventOf(proc), 4));
  // HiddenEndNode has already left out nodes that are shown, so the animation can start below
  // without the NodeShown test that WmShowFlagNode needs.
  if (node < 0) return kEventAdvance;
  if (Skipping(EventOf(proc))) {
    SetNodeBits(node, kWorldMapNodeShown | kWorldMapNodeMarked);
    SetWorldMapNodeMarker(node, true);
  } else {
    StartGmapBaseEntry(node, 0, nullptr);
    ClearStoryDestinationMarks();
    SetNodeBits(node, kWorldMapNodeMarked);
  }
  return kEventAdvance;
}

int WmWaitNodeEntry(Proc* proc) {
  if (Skipping(EventOf(proc))) {
    EndGmapBaseEntry();
    return kEventAdvance;
  }
  // While the entry is active the script stays here; the run that finds it finished still gives up
  // one frame before the next command.
  return IsGmapBaseEntryActive() ? kEventYield : kEventAdvanceYield;
}

int WmMarkNode(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int node = Word(event, 4);
  if (ValidNode(node)) {
    // The state bit and the marker are set separately. WmSetNodeBit1 sets the bit alone and leaves
    // the marker as it is.
    SetNodeBits(node, kWorldMapNodeMarked);
    SetWorldMapNodeMarker(node, true);
  }
  return YieldUnlessSkipping(event);
}

int WmSetNodeBit1(Proc* proc) {
  const int node = Word(EventOf(proc), 4);
  if (ValidNode(node)) SetNodeBits(node, kWorldMapNodeMarked);
  return kEventAdvance;
}

int WmMarkFlagNode(Proc*) {
  const int node = NextStoryNode();
  if (node < 0) return kEventAdvance;
  // Unlike WmShowFlagNode, this marks the node whether or not it is shown, starts no animation and
  // acts the same while skipping. Clearing again comes before marking.
  ClearStoryDestinationMarks();
  SetNodeBits(node, kWorldMapNodeMarked);
  SetWorldMapNodeMarker(node, false);
  return kEventAdvance;
}

int WmClearNodeBit1(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int node = Word(event, 4);
  // Only the marked bit goes; the shown bit is kept, so the location does not vanish with its
  // mark.
  if (ValidNode(node)) ClearNodeBits(node, kWorldMapNodeMarked);
  return YieldUnlessSkipping(event);
}

int WmPlaceUnit(Proc* proc) {
  const EventProc* event = EventOf(proc);
  ShowWorldMapUnitAtNode(UHalf(event, 4), UHalf(event, 6), UHalf(event, 8), UHalf(event, 10));
  return kEventAdvance;
}

int WmPlaceUnitAlt(Proc* proc) {
  const EventProc* event = EventOf(proc);
  ShowWorldMapUnitAtNodeAlt(UHalf(event, 4), UHalf(event, 6), UHalf(event, 8), UHalf(event, 10));
  return kEventAdvance;
}

int WmRefreshUnit(Proc* proc) {
  RefreshWorldMapUnit(Word(EventOf(proc), 4));
  return kEventAdvance;
}

int WmShowUnit(Proc* proc) {
  ShowWorldMapUnit(Word(EventOf(proc), 4));
  return kEventAdvance;
}

int WmHideUnit(Proc* proc) {
  HideWorldMapUnit(Word(EventOf(proc), 4));
  return kEventAdvance;
}

int WmFadeInUnit(Proc* proc) {
  const EventProc* event = EventOf(proc);
  // The skipped form goes straight to the shown unit; the half at +6 matters only to the fade.
  // WmFadeOutUnit mirrors this with hiding.
  if (Skipping(event)) {
    ShowWorldMapUnit(UHalf(event, 4));
  } else {
    FadeInWorldMapUnit(FindWorldMapUnitsProc(), UHalf(event, 4), Half(event, 6));
  }
  return kEventAdvance;
}

int WmFadeOutUnit(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (Skipping(event)) {
    HideWorldMapUnit(UHalf(event, 4));
  } else {
    FadeOutWorldMapUnit(FindWorldMapUnitsProc(), UHalf(event, 4), Half(event, 6));
  }
  return kEventAdvance;
}

int WmWaitUnitFade(Proc* proc) {
  // Unlike most waits, this one does not return right after ending the fade. The test below still
  // decides, so even a skipped event gives up a frame here.
  if (Skipping(EventOf(proc))) EndGmapUnitFade();
  return IsWorldMapUnitFading() ? kEventYield : kEventAdvanceYield;
}

int WmUnitToNode(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int slot = Half(event, 4);
  const int node = UHalf(event, 6);
  // The record and the unit on the map are updated separately. The recorded node is what
  // WmCameraToUnitNode and WmScrollToUnitNode read later, so leaving it out would send the camera
  // to the old place.
  if (ValidSlot(slot)) State().units[slot].node = static_cast<uint8_t>(node);
  PlaceWorldMapUnitAtNode(FindWorldMapUnitsProc(), slot, node);
  return kEventAdvance;
}

int WmUnitToPoint(Proc* proc) {
  const EventProc* event = EventOf(proc);
  // Places the unit at a free point, x at +8 and y at +10. The node recorded for the slot is not
  // written here, so commands that look up the unit's node still get the earlier one.
  SetWorldMapUnitPosition(FindWorldMapUnitsProc(), Half(event, 4), Half(event, 8), Half(event, 10));
  return kEventAdvance;
}

// The record of 0xA8 holds a straight move's request (its word at +8 is the
// start point, x in the low half); events never hurry. Skipped or not, the
// unit ends on the target point.
int WmMoveUnitPath(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int slot = Half(event, 4);
  const int flags = Half(event, 18);
  if (Skipping(event)) {
    SetWorldMapUnitPosition(FindWorldMapUnitsProc(), slot, Half(event, 12), Half(event, 14));
    // A move with this flag ends with the unit hidden, so the shortcut has to hide it too, after
    // placing it on the target.
    if (flags & kGmapAutoMuFadeOutAndHide) HideWorldMapUnit(slot);
    return kEventAdvance;
  }
  // The braces zero every field, so those not filled in below are 0 and not stack leftovers.
  GmapAutoMuPointRequest request{};
  request.slot = static_cast<uint8_t>(slot);
  // A single byte of the record, read directly because the helpers above fetch halves and words.
  request.curvePower = event->pc[6];
  request.fromX = Half(event, 8);
  request.fromY = Half(event, 10);
  request.toX = Half(event, 12);
  request.toY = Half(event, 14);
  request.delay = Half(event, 16);
  request.duration = Half(event, 20);
  StartGmapAutoMuToPoint(&request, flags, nullptr);
  return kEventAdvance;
}

// The record of 0xA9 holds a route move's request from the node at +8 to
// the node at +10; events never hurry. Skipped or not, the unit ends on the
// destination node, standing at its place.
int WmMoveUnitDirect(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int slot = Half(event, 4);
  const int flags = Half(event, 6);
  const int node = UHalf(event, 10);
  if (Skipping(event)) {
    // The shortcut must leave the same record as a finished move: the destination becomes the
    // slot's node, the unit is placed there, and the flag tested below decides whether it ends up
    // hidden.
    if (ValidSlot(slot)) State().units[slot].node = static_cast<uint8_t>(node);
    PlaceWorldMapUnitAtNode(FindWorldMapUnitsProc(), slot, node);
    if (flags & kGmapAutoMuFadeOutAndHide) HideWorldMapUnit(slot);
    return kEventAdvance;
  }
  GmapAutoMuRouteRequest request{};
  request.slot = static_cast<uint8_t>(slot);
  request.fromNode = Half(event, 8);
  request.toNode = static_cast<int16_t>(node);
  request.delay = Half(event, 12);
  request.duration = Half(event, 14);
  StartGmapAutoMuAlongRoute(&request, flags, nullptr);
  return kEventAdvance;
}

int WmBlinkUnit(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) SetWorldMapUnitBlink(FindWorldMapUnitsProc(), Half(event, 4));
  return kEventAdvance;
}

int WmStopBlinkUnit(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) ClearWorldMapUnitBlink(FindWorldMapUnitsProc(), Half(event, 4));
  return kEventAdvance;
}

int WmWaitUnitMove(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int slot = Half(event, 4);
  if (Skipping(event)) {
    // Concerns this one slot; moves of other units go on and need a wait of their own.
    if (IsGmapAutoMuActive(slot)) EndGmapAutoMu(slot);
    return kEventAdvance;
  }
  return IsGmapAutoMuActive(slot) ? kEventYield : kEventAdvanceYield;
}

int WmPaletteFade(Proc* proc) {
  const EventProc* event = EventOf(proc);
  // A skipped fade is still started, with 0 in place of the record's word, where many other
  // effects are dropped altogether.
  StartGmapPalFade(nullptr, Skipping(event) ? 0 : Word(event, 4));
  return kEventAdvance;
}

int WmWaitPaletteFade(Proc* proc) {
  if (Skipping(EventOf(proc))) {
    EndGmapPalFade();
    return kEventAdvance;
  }
  return IsGmapPalFadeActive() ? kEventYield : kEventAdvanceYield;
}

int WmUnitAppear(Proc* proc) {
  const EventProc* event = EventOf(proc);
  // Dropped while skipping, with nothing put in its place, and the same goes for WmUnitVanish.
  if (!Skipping(event)) PlayGmapMuEntryAppear(UHalf(event, 4), UHalf(event, 6));
  return kEventAdvance;
}

int WmUnitVanish(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) PlayGmapMuEntryVanish(UHalf(event, 4), UHalf(event, 6));
  return kEventAdvance;
}

int WmWaitUnitEntry(Proc* proc) {
  if (Skipping(EventOf(proc))) {
    EndGmapMuEntry();
    return kEventAdvance;
  }
  return IsGmapMuEntryBusy() ? kEventYield : kEventAdvanceYield;
}

int WmLineFade(Proc* proc) {
  // Starts whether or not the event is being skipped, so the matching wait has to hold in both
  // cases.
  StartGmapLineFade(Word(EventOf(proc), 4), nullptr);
  return kEventAdvanceYield;
}

// Waits also while skipping: the line fade has no way to end early.
int WmWaitLineFade(Proc*) { return IsGmapLineFadeActive() ? kEventYield : kEventAdvanceYield; }

int WmRegionMap(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) StartGmapRm(Half(event, 4), Half(event, 6), Word(event, 8), nullptr);
  return kEventAdvance;
}

int WmEndRegionMap(Proc* proc) {
  if (Skipping(EventOf(proc))) {
    // A skipped event closes the region map at once. Otherwise closing is only requested, and a
    // script that needs it gone must follow up with WmWaitRegionMap.
    EndGmapRm();
  } else {
    RequestGmapRmEnd();
  }
  return kEventAdvance;
}

int WmRegionMapUpdate(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) {
    StartGmapRmUpdate(Half(event, 4), Half(event, 6), Half(event, 8), Half(event, 10), Half(event, 12),
                      Half(event, 14), nullptr);
  }
  return kEventAdvance;
}

// Unlike the other waits, the script goes on in the same frame once the
// region map has closed.
int WmWaitRegionMap(Proc* proc) {
  if (Skipping(EventOf(proc))) {
    EndGmapRm();
    return kEventAdvance;
  }
  return IsGmapRmActive() ? kEventYield : kEventAdvance;
}

int WmRegionBorder(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) StartGmapRmBorder(Word(event, 4), nullptr);
  return kEventAdvance;
}

int WmEndRegionBorder(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (Skipping(event)) {
    // While skipping, the region number in the record is not used; -1 is passed in its place.
    EndGmapRmBorder(-1);
  } else {
    FadeGmapRmBorders(Word(event, 4));
  }
  return kEventAdvance;
}

int WmWaitRegionBorder(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int region = Word(event, 4);
  if (Skipping(event)) {
    // Looks at the one region named in the record, so borders of other regions may still be active
    // when the script goes on.
    if (IsGmapRmBorderActive(region)) EndGmapRmBorder(region);
    return kEventAdvance;
  }
  return IsGmapRmBorderActive(region) ? kEventYield : kEventAdvanceYield;
}

int WmRegionEffect(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) {
    StartGmapRmRegionEffect(Half(event, 4), Half(event, 6), Half(event, 8), Half(event, 10), Word(event, 12),
                            nullptr);
  }
  return kEventAdvance;
}

int WmRegionEffectAtNode(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int node = Half(event, 8);
  // Skipping is tested first, so a bad node number is not logged for an effect that would not
  // start anyway.
  if (!Skipping(event) && ValidNode(node)) {
    const WorldMapNodeDef& def = kWorldMapNodeTable[node];
    // The effect gets its position at half the scale of the node table: a node at (200, 121) gives
    // (100, 60), the odd half being dropped. The argument after the position is a half at +10
    // here, but a word at +12 in WmRegionEffect.
    StartGmapRmRegionEffect(Half(event, 4), Half(event, 6), def.x / 2, def.y / 2, Half(event, 10), nullptr);
  }
  return kEventAdvance;
}

int WmEndRegionEffect(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (Skipping(event)) {
    EndGmapRmRegionEffect(-1);
  } else {
    FinishGmapRmRegionEffects(Word(event, 4));
  }
  return kEventAdvance;
}

int WmWaitRegionEffect(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int effect = Word(event, 4);
  if (Skipping(event)) {
    // Ends just the effect named in the record, and only if it is still active.
    if (IsGmapRmRegionEffectActive(effect)) EndGmapRmRegionEffect(effect);
    return kEventAdvance;
  }
  return IsGmapRmRegionEffectActive(effect) ? kEventYield : kEventAdvanceYield;
}

int WmLeaveToChapter(Proc* proc) {
  // The chapter is selected before the save slot picker starts, so the choice is already made when
  // the player gets to save. The helper procs are ended in between, ahead of the picker.
  SelectChapterOfCurrentNode();
  EndWorldMapHelperProcs();
  StartSaveSlotPicker(proc);
  return kEventAdvanceYield;
}

int WmSetupMain(Proc*) {
  SetupWorldMapMain(FindWorldMapMainProc());
  return kEventAdvanceYield;
}

int WmStateBit6(Proc*) {
  // Only raises a request bit and keeps the other flags; nothing is left or ended here.
  // WmStateBit7 does the same with a second, separate bit.
  State().flags |= kWorldMapLeaveRequestA;
  return kEventAdvance;
}

int WmStateBit7(Proc*) {
  State().flags |= kWorldMapLeaveRequestB;
  return kEventAdvance;
}

int WmPlaceUnitIfMoved(Proc* proc) {
  const EventProc* event = EventOf(proc);
  const int slot = Half(event, 4);
  const uint16_t id = UHalf(event, 6);
  if (!ValidSlot(slot)) return kEventAdvance;
  const WorldMapUnitSlot& unit = State().units[slot];
  // A slot that holds a class id cannot be compared with the id asked for, so any id but 0 places
  // the unit. Otherwise only a change does: with 5 stored, asking for 5 does nothing and asking
  // for 7 places the unit. The cast compares both ids as 16-bit patterns, whatever the sign of the
  // stored one.
  const bool place = (unit.flags & kWorldMapUnitClassId) ? id != 0 : static_cast<uint16_t>(unit.id) != id;
  if (place) ShowWorldMapUnitAtNodeAlt(slot, id, -1, Word(event, 8));
  return kEventAdvance;
}

int WmPortrait(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (Skipping(event)) return kEventAdvance;
  const int delay = Half(event, 10);
  // With a delay the request goes through StartWorldMapTalk, which gets the same three halves;
  // with 0 the portrait is shown directly.
  if (delay != 0) {
    StartWorldMapTalk(delay, kWorldMapTalkShow, Half(event, 4), Half(event, 6), 0, 0, Half(event, 8));
  } else {
    ShowWorldMapPortrait(Half(event, 4), Half(event, 6), Half(event, 8));
  }
  return kEventAdvance;
}

int WmHidePortrait(Proc* proc) {
  const EventProc* event = EventOf(proc);
  // The slot sits at +2, right behind the opcode, where most commands leave a gap and begin at +4.
  // While skipping, the face is still ended, since it may have been opened before skipping began.
  const int slot = Half(event, 2);
  if (Skipping(event)) {
    EndFaceSlot(slot);
    return kEventAdvance;
  }
  const int delay = UHalf(event, 6);
  if (delay != 0) {
    StartWorldMapTalk(delay, kWorldMapTalkHide, slot, 0, 0, 0, Half(event, 4));
  } else {
    HideWorldMapPortrait(slot, Half(event, 4));
  }
  return kEventAdvance;
}

int WmSpriteText(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (Skipping(event)) return kEventAdvance;
  OpenWorldMapSpriteText(Half(event, 4) | Half(event, 6));
  // Done after the text is opened, so that the flag is set for this text.
  if (event->flags & kEventFlagTextOptionA) SetDialogueFlags(kDialogueFlagWorldMapText);
  return kEventAdvanceYield;
}

int WmShowTextBottom(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) ShowWorldMapTextSprites(kWorldMapTextBottom);
  return YieldUnlessSkipping(event);
}

int WmShowTextTop(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) ShowWorldMapTextSprites(kWorldMapTextTop);
  return YieldUnlessSkipping(event);
}

int WmHideText(Proc* proc) {
  // Runs while skipping too, because the sprites may have been shown before skipping began; the
  // two show commands do nothing then.
  HideWorldMapTextSprites();
  return YieldUnlessSkipping(EventOf(proc));
}

// Goes on in the same frame, whereas WmYield gives one up unless the event is being skipped.
int WmNop(Proc*) { return kEventAdvance; }

int WmUnused1(Proc* proc) {
  const EventProc* event = EventOf(proc);
  if (!Skipping(event)) EmptyEventHookB(Half(event, 4), Half(event, 6), Half(event, 2));
  return kEventAdvance;
}

int WmUnused2(Proc* proc) {
  if (!Skipping(EventOf(proc))) EmptyEventHookC();
  return kEventAdvance;
}

}  // namespace

// The position in the table is the opcode minus 0x80, so entries must not be reordered or left
// out: 0xA8 is entry 40. The second value is the record's length in bytes with the opcode, and it
// must reach past the last argument read. WmMoveUnitPath reads a half at +20, hence 22. A handler
// that gains an argument needs a longer record here and in the scripts that use it.
const EventCommand kEventCommandBank2[kWorldMapCommandCount] = {
    {WmJumpMain, 8},             // 0x80
    {WmFadeToBlack, 2},          // 0x81
    {WmEndMain, 2},              // 0x82
    {WmSetCamera, 8},            // 0x83
    {WmCameraToNode, 8},         // 0x84
    {WmCameraToUnitNode, 8},     // 0x85
    {WmScrollCamera, 16},        // 0x86
    {WmScrollToNode, 14},        // 0x87
    {WmScrollToUnitNode, 14},    // 0x88
    {WmWaitScroll, 2},           // 0x89
    {WmSetFlag1, 2},             // 0x8A
    {WmClearFlag1, 2},           // 0x8B
    {WmSetPoint, 8},             // 0x8C
    {WmYield, 2},                // 0x8D
    {WmYield, 2},                // 0x8E
    {WmYield, 2},                // 0x8F
    {WmOpenRoute, 8},            // 0x90
    {WmAddRoute, 8},             // 0x91
    {WmRemoveRoute, 8},          // 0x92
    {WmSetNodeBit0, 8},          // 0x93
    {WmClearNodeBit0, 8},        // 0x94
    {WmShowNode, 8},             // 0x95
    {WmShowNodeOfPair, 8},       // 0x96
    {WmShowFlagNode, 2},         // 0x97
    {WmShowAndMarkPairNode, 8},  // 0x98
    {WmWaitNodeEntry, 2},        // 0x99
    {WmMarkNode, 8},             // 0x9A
    {WmSetNodeBit1, 8},          // 0x9B
    {WmMarkFlagNode, 2},         // 0x9C
    {WmClearNodeBit1, 8},        // 0x9D
    {WmPlaceUnit, 12},           // 0x9E
    {WmPlaceUnitAlt, 12},        // 0x9F
    {WmRefreshUnit, 8},          // 0xA0
    {WmShowUnit, 8},             // 0xA1
    {WmHideUnit, 8},             // 0xA2
    {WmFadeInUnit, 8},           // 0xA3
    {WmFadeOutUnit, 8},          // 0xA4
    {WmWaitUnitFade, 2},         // 0xA5
    {WmUnitToNode, 8},           // 0xA6
    {WmUnitToPoint, 12},         // 0xA7
    {WmMoveUnitPath, 22},        // 0xA8
    {WmMoveUnitDirect, 16},      // 0xA9
    {WmBlinkUnit, 6},            // 0xAA
    {WmStopBlinkUnit, 6},        // 0xAB
    {WmWaitUnitMove, 6},         // 0xAC
    {WmPaletteFade, 8},          // 0xAD
    {WmWaitPaletteFade, 2},      // 0xAE
    {WmUnitAppear, 8},           // 0xAF
    {WmUnitVanish, 8},           // 0xB0
    {WmWaitUnitEntry, 2},        // 0xB1
    {WmLineFade, 8},             // 0xB2
    {WmWaitLineFade, 2},         // 0xB3
    {WmRegionMap, 12},           // 0xB4
    {WmEndRegionMap, 2},         // 0xB5
    {WmRegionMapUpdate, 16},     // 0xB6
    {WmWaitRegionMap, 2},        // 0xB7
    {WmRegionBorder, 8},         // 0xB8
    {WmEndRegionBorder, 8},      // 0xB9
    {WmWaitRegionBorder, 8},     // 0xBA
    {WmRegionEffect, 16},        // 0xBB
    {WmRegionEffectAtNode, 12},  // 0xBC
    {WmEndRegionEffect, 8},      // 0xBD
    {WmWaitRegionEffect, 8},     // 0xBE
    {WmLeaveToChapter, 2},       // 0xBF
    {WmSetupMain, 2},            // 0xC0
    {WmStateBit6, 2},            // 0xC1
    {WmStateBit7, 2},            // 0xC2
    {WmPlaceUnitIfMoved, 12},    // 0xC3
    {WmPortrait, 12},            // 0xC4
    {WmHidePortrait, 8},         // 0xC5
    {WmSpriteText, 8},           // 0xC6
    {WmShowTextBottom, 2},       // 0xC7
    {WmShowTextTop, 2},          // 0xC8
    {WmHideText, 2},             // 0xC9
    {WmNop, 2},                  // 0xCA
    {WmNop, 2},                  // 0xCB
    {WmUnused1, 8},              // 0xCC
    {WmUnused2, 2},              // 0xCD
    {WmYield, 2},                // 0xCE
    {WmYield, 2},                // 0xCF
};
