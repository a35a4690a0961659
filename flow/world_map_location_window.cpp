/*
 * Shows a small window with a node's details while the world map cursor rests on it. A start-up
 * process waits for the map fade, loads the graphics and spawns the window process, whose script
 * loops: wait for a node, place, slide in, follow the cursor, slide out. A node's data goes from
 * the unit slots and node tables into the process's record, then into the frame and text images,
 * then to the maps of backgrounds 1 and 0. The record's corner and size tell where the window
 * stands, so it must be erased before they change.
 */
#include "flow/world_map_location_window.h"

#include <cstring>
#include <initializer_list>

#include "data/world_map_tables.h"
#include "data/world_map_window_tables.h"
#include "engine/core/proc.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/graphics/tilemaps.h"
#include "engine/text/font.h"
#include "engine/text/line.h"
#include "engine/text/messages.h"
#include "engine/ui/window.h"
#include "events/text/face_portraits.h"
#include "flow/screen_display.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "mapplay/map_fade.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"
#include "rules/unit_table.h"

namespace {

constexpr int kTextLineTiles = 8;
// The 8 tiles of the node name's text line at 8 pixels each.
constexpr int kLocationNodeNamePixels = 64;
constexpr int kUnitNameWidth = 68;
constexpr int kNodeNameColor = 0;
constexpr int kUnitNameColor = 5;
// A byte offset: 8 banks of 32 bytes, the bank that the frame's base entry 0x8000 selects.
constexpr int kFramePaletteOffset = 256;  // background bank 8
constexpr int kFramePaletteColors = 16;
constexpr int kFrameTileColumns = 13;  // two rows of 13 tiles: label, digits and dash
constexpr int kFrameTileRows = 2;
constexpr int kFrameBlockHeaderBytes = 2;

// Places inside the window (row, column).
constexpr int kNodeNameRow = 1;
constexpr int kNodeNameColumn = 2;
// BuildLocationWindowImage clears the text image from row 1 on, so the icons in this row outlive a
// rebuild.
constexpr int kShopIconRow = 0;
constexpr int kArmoryIconColumn = 9;
constexpr int kVendorIconColumn = 10;
constexpr int kFaceRow = 4;
constexpr int kFaceColumn = 1;
constexpr int kUnitNameRow = 4;
constexpr int kUnitNameColumn = 4;
// Label, digits and dashes are two tiles high and fill rows 6 and 7.
constexpr int kLevelRow = 6;
constexpr int kLevelLabelColumn = 6;
constexpr int kLevelTensColumn = 8;
constexpr int kLevelUnitsColumn = 9;

// Half of the 240 by 160 pixel screen.
constexpr int kScreenCenterX = 120;
constexpr int kScreenCenterY = 80;
// The quarter is judged from a point 8 pixels right of and below the cursor position.
constexpr int kCursorHotSpot = 8;

WorldMapState& State() { return GetWorldMapState(); }
WorldMapLocationWindow* WindowOf(Proc* proc) { return ProcUserArea<WorldMapLocationWindow>(proc); }

// The cursor position carries 8 fractional bits: 0x7880 gives pixel 120.
int CursorPixelX() { return State().cursorX >> 8; }
int CursorPixelY() { return State().cursorY >> 8; }

int WindowHeight(bool big) { return big ? kLocationWindowBigHeight : kLocationWindowSmallHeight; }

// An entry of an image at a place inside the window; a column past the
// image's 32nd lands in the next row, as the image's addressing has it.
uint16_t* ImageAt(uint16_t* image, int row, int column) {
  // The window's columns run from 20 to 32 of the image. Row 0, column 12 gives 10 * 32 + 20 + 12
  // = 352, the first entry of image row 11, so the 13 entries of a window row still lie side by
  // side.
  return image + (kLocationImageRow + row) * kWorldMapImageColumns + kLocationImageColumn + column;
}

// The right column 17 plus 13 tiles ends at 30, the screen's width in tiles. The mask keeps the
// index within 0 to 3; a 4 for the central band would read as quadrant 0.
int ScreenColumnOfQuadrant(int quadrant) {
  return kLocationWindowPlacement[quadrant & 3].horizontal < 0 ? 0 : kLocationWindowRightColumn;
}

// The result 0 is a real corner, the top left, which is why "no window" needs a value of its own.
uint8_t CornerOfQuadrant(int quadrant) {
  const LocationWindowSide side = kLocationWindowPlacement[quadrant & 3];
  uint8_t corner = 0;
  if (side.horizontal > 0) corner |= kLocationCornerRight;
  if (side.vertical > 0) corner |= kLocationCornerBottom;
  return corner;
}

// Compares the placements and not the quadrant numbers, so two quadrants placed alike do not count
// as a change of side.
bool SameSide(int a, int b) {
  const LocationWindowSide x = kLocationWindowPlacement[a & 3];
  const LocationWindowSide y = kLocationWindowPlacement[b & 3];
  return x.horizontal == y.horizontal && x.vertical == y.vertical;
}

// The size must be that of the window now on screen: a big one cleared as small would keep its
// rows 4 to 8.
void ClearWindowArea(int column, bool big) {
  const int h = WindowHeight(big);
  FillTileBlock(BgMapBuffer(1) + column, kLocationWindowWidth, h, 0);
  FillTileBlock(BgMapBuffer(0) + column, kLocationWindowWidth, h, 0);
}

// The ROM's frame block, when it fits the window it is for; null (logged
// once) otherwise, and the window goes without its frame.
const uint8_t* FrameBlock(bool big) {
  const uint32_t address = big ? kLocationBigFrame : kLocationSmallFrame;
  const uint8_t* header = RomData(address, kFrameBlockHeaderBytes);
  const uint8_t* block = nullptr;
  // The header holds the last column and the last row, hence the "less than" here and the + 1 in
  // the size. The largest block that passes for the small window has 12 and 3 and is read as 2 + 2
  // * 13 * 4 = 106 bytes.
  if (header != nullptr && header[0] < kLocationWindowWidth && header[1] < WindowHeight(big)) {
    block = RomData(address, kFrameBlockHeaderBytes + 2u * (header[0] + 1u) * (header[1] + 1u));
  }
  if (block == nullptr) {
    // One flag serves both sizes, so a message about one frame also silences the other's.
    static bool logged;
    if (!logged) {
      logged = true;
      LogWarning("location window: frame at 0x%08X is missing or larger than the window; no frame", address);
    }
  }
  return block;
}

// The first unit slot with a unit at the node; -1: none.
int FindUnitForLocationWindow(int node) {
  // An id of 0 marks an empty slot. With two units on a node the lower slot wins, and its number
  // also decides the frame's colour.
  for (int slot = 0; slot < kWorldMapUnitSlotCount; ++slot) {
    const WorldMapUnitSlot& unit = State().units[slot];
    if (unit.id != 0 && unit.node == node) return slot;
  }
  return -1;
}

// The side comes from the slot number, not from the unit in it; types other than 1 and 2 get the
// army's palette.
uint32_t FramePaletteOfSlot(int slot) {
  switch (DefaultWorldMapSlotPaletteType(slot)) {
    case 1: return kLocationEnemyFramePalette;
    case 2: return kLocationThirdFramePalette;
    default: return kLocationArmyFramePalette;
  }
}

// A character's small portrait and level: its unit's, or, when the unit
// table holds none, the character sheet's portrait and no level.
void CharacterPortraitAndLevel(int character, int* portrait, int* level) {
  *portrait = 0;
  *level = 0;
  if (const MapUnit* unit = FindUnitByCharacter(character)) {
    *portrait = UnitSmallPortraitId(unit);
    *level = unit->level;
    return;
  }
  const CharacterSheet* sheet = CharacterSheetOf(character);
  if (sheet == nullptr) return;
  const ClassSheet* klass = ClassSheetOf(sheet->defaultClass);
  // With neither a portrait nor a class there is nothing to take a face from; the portrait stays 0
  // and no face is put in the window.
  if (sheet->altPortrait == 0 && sheet->portraitId == 0 && klass == nullptr) return;
  // A temporary unit with just its two sheets set lets UnitSmallPortraitId serve a character
  // without a unit. The level stays 0, which PutLevel shows as dashes.
  MapUnit view{};
  view.character = sheet;
  view.unitClass = klass;
  *portrait = UnitSmallPortraitId(&view);
}

// Needs the level rows already cleared, as BuildLocationWindowImage does: level 7 writes nothing
// in the tens place, where an old digit would otherwise stay.
void PutLevel(int level) {
  uint16_t* text = WorldMapTextImage();
  *ImageAt(text, kLevelRow, kLevelLabelColumn) = kLocationLevelLabelTop;
  *ImageAt(text, kLevelRow, kLevelLabelColumn + 1) = kLocationLevelLabelTop + 1;
  *ImageAt(text, kLevelRow + 1, kLevelLabelColumn) = kLocationLevelLabelBottom;
  *ImageAt(text, kLevelRow + 1, kLevelLabelColumn + 1) = kLocationLevelLabelBottom + 1;
  if (level <= 0) {
    for (const int column : {kLevelTensColumn, kLevelUnitsColumn}) {
      *ImageAt(text, kLevelRow, column) = kLocationDashTop;
      *ImageAt(text, kLevelRow + 1, column) = kLocationDashBottom;
    }
    return;
  }
  // The ten digit tiles are consecutive: level 12 has units 2 and tens 1, so its top row gets
  // 0x5237 and 0x5236. A 9 takes 0x523E, just before the dash at 0x523F.
  const int units = level % 10;
  *ImageAt(text, kLevelRow, kLevelUnitsColumn) = static_cast<uint16_t>(kLocationDigitTop + units);
  *ImageAt(text, kLevelRow + 1, kLevelUnitsColumn) = static_cast<uint16_t>(kLocationDigitBottom + units);
  if (level >= 10) {
    const int tens = level / 10 % 10;
    *ImageAt(text, kLevelRow, kLevelTensColumn) = static_cast<uint16_t>(kLocationDigitTop + tens);
    *ImageAt(text, kLevelRow + 1, kLevelTensColumn) = static_cast<uint16_t>(kLocationDigitBottom + tens);
  }
}

// A list that begins with item 0 is empty and counts as no shop.
bool HasShop(ShopItemList list) { return list != nullptr && list[0] != 0; }

// Writes 0 where no icon belongs, because a rebuild leaves row 0 alone and the previous node's
// icon would stay. A marked node shows neither icon.
void PutShopIcons(int node) {
  const WorldMapNodeDef* def = GetWorldMapNodeDef(node);
  // The definition is tested first, so a node without one never indexes nodeStates.
  const bool marked = def != nullptr && (State().nodeStates[node] & kWorldMapNodeMarked) != 0;
  uint16_t* text = WorldMapTextImage();
  *ImageAt(text, kShopIconRow, kArmoryIconColumn) =
      def != nullptr && !marked && HasShop(def->armory) ? kLocationArmoryIcon : 0;
  *ImageAt(text, kShopIconRow, kVendorIconColumn) =
      def != nullptr && !marked && HasShop(def->vendor) ? kLocationVendorIcon : 0;
}

// FillLocationWindow sets at most one of classId and character and leaves the other 0, so a
// nonzero classId is enough to choose the class name.
const char* UnitNameText(const WorldMapLocationWindow* window) {
  if (window->classId != 0) {
    const ClassSheet* klass = ClassSheetOf(window->classId);
    return klass != nullptr ? GetMessageText(klass->nameTextId) : "";
  }
  const CharacterSheet* sheet = CharacterSheetOf(window->character);
  return sheet != nullptr ? GetMessageText(sheet->nameTextId) : "";
}

// The names are drawn here and not in BuildLocationWindowImage, which just puts the lines on the
// text image. PlaceLocationWindow can therefore rebuild the image without drawing them again.
void DrawWindowTexts(WorldMapLocationWindow* window, int node) {
  ClearTextLine(&window->nodeName);
  const char* name = GetNodeName(node);
  DrawTextInRoom(&window->nodeName, 0, kLocationNodeNamePixels, kNodeNameColor, name);
  // A small window does not put the unit's line on its image, so old text in that line does not
  // show.
  if (!window->big) return;
  ClearTextLine(&window->unitName);
  const char* unitName = UnitNameText(window);
  DrawTextInRoom(&window->unitName, 0, kUnitNameWidth, kUnitNameColor, unitName);
}

// With both pairs equal, ShowLocationWindow idles until the cursor moves. They are taken before
// the slide-in, so a move during the slide is noticed on its first step.
void RememberCursor(WorldMapLocationWindow* window) {
  window->previousX = static_cast<uint8_t>(CursorPixelX());
  window->previousY = static_cast<uint8_t>(CursorPixelY());
  window->currentX = window->previousX;
  window->currentY = window->previousY;
}

// --- Script steps.

int MapFadeRuns(Proc*) { return IsMapFadeActive() ? 1 : 0; }

// The window runs beside its start-up process, under the same parent.
void SetUpAndStartLocationWindow(Proc* start) {
  // The graphics come first, since the window process may fill a window in its very first step.
  SetUpLocationWindowGraphics();
  ProcSpawn(kLocationWindowScript, start->parent);
}

void InitLocationWindow(Proc* proc) {
  WorldMapLocationWindow* window = WindowOf(proc);
  // Must come before the text lines are set up, as it would wipe them.
  std::memset(window, 0, sizeof *window);
  window->corner = kLocationCornerNone;
  window->shownNode = -1;
  InitTextLine(&window->nodeName, kTextLineTiles);
  InitTextLine(&window->unitName, kTextLineTiles);
  ClearTextLine(&window->nodeName);
  ClearTextLine(&window->unitName);
  // Fills the record early when the cursor already rests on a node; the window itself still opens
  // through WaitCursorOnNode, which looks again.
  const int node = FindNodeAtPoint(CursorPixelX(), CursorPixelY(), 0, 0);
  if (node >= 0) {
    window->shownNode = static_cast<int8_t>(node);
    FillLocationWindow(window, node);
  }
}

// Repeats until the cursor is on a node. The record is filled before the routine stops, because
// PlaceLocationWindow builds the image from the size and unit stored in it.
void WaitCursorOnNode(Proc* proc) {
  const int node = FindNodeAtPoint(CursorPixelX(), CursorPixelY(), 0, 0);
  if (node < 0) return;
  WorldMapLocationWindow* window = WindowOf(proc);
  window->shownNode = static_cast<int8_t>(node);
  FillLocationWindow(window, node);
  ProcStopRoutine(proc);
}

void PlaceLocationWindow(Proc* proc) {
  WorldMapLocationWindow* window = WindowOf(proc);
  window->step = 0;
  window->sliding = 1;
  // Both slides draw at this stored quadrant and not at the cursor's current one, so the window
  // does not jump sides halfway.
  window->quadrant = static_cast<uint8_t>(ScreenQuadrantOfCursor(0, 0, 0, 0));
  window->corner = CornerOfQuadrant(window->quadrant);
  BuildLocationWindowImage(window);
  RememberCursor(window);
}

void SlideLocationWindowIn(Proc* proc) {
  WorldMapLocationWindow* window = WindowOf(proc);
  // One table entry is drawn per call and the step advances afterwards, so the last entry is still
  // drawn before the routine stops.
  DrawLocationWindowRows(window->quadrant, kLocationWindowStepsIn[window->big][window->step], window->big);
  if (++window->step < kLocationWindowSlideSteps) return;
  window->step = 0;
  window->sliding = 0;
  ProcStopRoutine(proc);
}

// The window follows the cursor from node to node at once; it slides out
// when the cursor leaves the nodes or crosses to the other side's quarters.
void ShowLocationWindow(Proc* proc) {
  WorldMapLocationWindow* window = WindowOf(proc);
  window->currentX = static_cast<uint8_t>(CursorPixelX());
  window->currentY = static_cast<uint8_t>(CursorPixelY());
  if (window->currentX == window->previousX && window->currentY == window->previousY) return;
  window->previousX = window->currentX;
  window->previousY = window->currentY;
  const int node = FindNodeAtPoint(CursorPixelX(), CursorPixelY(), 0, 0);
  if (node < 0) {
    ProcStopRoutine(proc);
    return;
  }
  if (node != window->shownNode) {
    // The old window goes first, while corner and big still describe it; FillLocationWindow
    // overwrites big for the new node.
    EraseLocationWindow(window->corner, window->big);
    FillLocationWindow(window, node);
    // The window is drawn where it stands from now on, so its erasing and
    // sliding out find it there.
    window->quadrant = static_cast<uint8_t>(ScreenQuadrantOfCursor(0, 0, 0, 0));
    window->corner = CornerOfQuadrant(window->quadrant);
    DrawLocationWindowRows(window->quadrant, WindowHeight(window->big), window->big);
    window->shownNode = static_cast<int8_t>(node);
  }
  // After a change of node the stored quadrant is fresh, so this stops the routine when the cursor
  // changes sides on the same node. The window slides out, and the script's loop finds the node
  // again and slides it in on the new side.
  const int quadrant = ScreenQuadrantOfCursor(0, 0, 0, 0);
  if (quadrant != window->quadrant && !SameSide(quadrant, window->quadrant)) ProcStopRoutine(proc);
}

void MarkLocationWindowClosing(Proc* proc) {
  WorldMapLocationWindow* window = WindowOf(proc);
  window->closing = 1;
  window->step = 0;
}

void SlideLocationWindowOut(Proc* proc) {
  WorldMapLocationWindow* window = WindowOf(proc);
  DrawLocationWindowRows(window->quadrant, kLocationWindowStepsOut[window->big][window->step], window->big);
  if (++window->step < kLocationWindowSlideSteps) return;
  window->step = 0;
  window->sliding = 0;
  window->closing = 0;
  // From here EraseLocationWindow does nothing until the window is placed again.
  window->corner = kLocationCornerNone;
  ProcStopRoutine(proc);
}

}  // namespace

const ProcCommand kLocationWindowStartScript[] = {
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdRepeatWhile(MapFadeRuns),
    ProcCmdCall(SetUpAndStartLocationWindow),
    ProcCmdEnd(),
};

// The steps from label 0 to the goto form an endless loop, so the process runs until something
// such as EndLocationWindow terminates it. Each routine holds the script until it calls
// ProcStopRoutine.
const ProcCommand kLocationWindowScript[] = {
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdCall(InitLocationWindow),
    ProcCmdLabel(0),
    ProcCmdSetRoutine(WaitCursorOnNode),
    ProcCmdCall(PlaceLocationWindow),
    ProcCmdSetRoutine(SlideLocationWindowIn),
    ProcCmdSetRoutine(ShowLocationWindow),
    ProcCmdCall(MarkLocationWindowClosing),
    ProcCmdSetRoutine(SlideLocationWindowOut),
    ProcCmdGoto(0),
    ProcCmdEnd(),
};

// The images are emptied first because building the window never clears row 0 of the text image.
// Without a parent the process goes under tree 3.
void StartLocationWindow(Proc* parent) {
  InitDefaultFont();
  ClearLocationImageBuffers();
  ProcSpawn(kLocationWindowStartScript, parent != nullptr ? parent : ProcTree(3));
}

// Both scripts are ended, since during the map fade the start-up process exists but the window
// process does not yet.
void EndLocationWindow() {
  ProcTerminateAllByScript(kLocationWindowStartScript);
  ProcTerminateAllByScript(kLocationWindowScript);
  ClearBlendEffect();
  ClearTextLayers();
}

// Bit 0 means right and bit 1 bottom. Cursor pixel (200, 100) with the camera at (40, 60) gives
// the point (168, 48), so quadrant 1. A point exactly on the centre counts as left or top. Four
// zeros skip both band tests, so the result then stays within 0 to 3.
int ScreenQuadrantOfCursor(int a, int b, int c, int d) {
  const WorldMapState& state = State();
  const int sx = CursorPixelX() - state.cameraX + kCursorHotSpot;
  const int sy = CursorPixelY() - state.cameraY + kCursorHotSpot;
  if ((a != 0 || b != 0) && sx >= kScreenCenterX - d && sx < kScreenCenterX + c) return 4;
  if ((c != 0 || d != 0) && sy >= kScreenCenterY - a && sy < kScreenCenterY + b) return 4;
  const int right = sx > kScreenCenterX ? 1 : 0;
  const int bottom = sy > kScreenCenterY ? 2 : 0;
  return right | bottom;
}

void ClearLocationImageBuffers() {
  std::memset(WorldMapTextImage(), 0, kWorldMapImageBytes);
  std::memset(WorldMapFrameImage(), 0, kWorldMapImageBytes);
}

void SetUpWorldMapOverlayLayers() {
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  // The low six bits show the four backgrounds, the sprites and blending outside the windows.
  gDisplayRegisterShadow.windowOut |= 0x3F;
  SetBgScroll(0, 0, 0);
  SetBgScroll(1, 0, 0);
  SetBgScroll(2, 0, 0);
  // Weights are in sixteenths: the frame at 14/16 over 3/16 of what lies below. BG0 is no target,
  // so the text stays solid.
  SetBlendEffect(kBlendAlpha, 14, 3, 0);
  SetBlendFirstTargets(0, 1, 0, 0, 0);
  SetBlendSecondTargets(0, 0, 1, 1, 1);
  SetBlendBackdropFirst(0);
}

void SetUpLocationWindowGraphics() {
  SetUpWorldMapOverlayLayers();
  // The table holds 4-byte addresses: language 2 reads the one at offset 8.
  const uint32_t frameTiles =
      RomAddressAt(kLocationFrameTilesTable + 4u * static_cast<uint32_t>(TextLanguage()));
  if (const uint8_t* packed = frameTiles != 0 ? RomData(frameTiles, 4) : nullptr) {
    // Unpacked into the work buffer first, because the two rows of 13 tiles do not lie together in
    // video memory: they begin at tiles 0x233 and 0x253, as the level label's entries expect.
    DecompressBounded(packed, SharedWorkBuffer(), kSharedWorkBufferSize);
    CopyTileRowsFast(SharedWorkBuffer(), ConsoleAddress<void>(kLocationFrameTilesVram), kFrameTileColumns,
                     kFrameTileRows);
  }
  // 0xA0 is 5 * 32, the bank 5 of the label and digit entries (0x5233); the icons' 0x60 is bank 3,
  // as in 0x3231.
  LoadRomColors(kLocationLabelPalette, 0xA0, kColorsPerPalette);
  DecompressRomData(kLocationIconTiles, kLocationIconTilesVram);
  LoadRomColors(kLocationIconPalette, 0x60, kColorsPerPalette);
  ResetFontTiles();
}

// Size and unit are settled before the image is built, because BuildLocationWindowImage picks the
// height, the frame block and the face from them. The cleared fields keep a previous node's unit
// from showing at an empty one.
void FillLocationWindow(WorldMapLocationWindow* window, int node) {
  const int slot = FindUnitForLocationWindow(node);
  uint32_t palette = kLocationEmptyFramePalette;
  window->big = 0;
  window->character = 0;
  window->classId = 0;
  if (slot >= 0) {
    const WorldMapUnitSlot& unit = State().units[slot];
    window->big = 1;
    if (unit.flags & kWorldMapUnitClassId) {
      window->classId = unit.id;
    } else {
      window->character = unit.id;
    }
    palette = FramePaletteOfSlot(slot);
  }
  LoadRomColors(palette, kFramePaletteOffset, kFramePaletteColors);
  BuildLocationWindowImage(window);
  DrawWindowTexts(window, node);
  PutShopIcons(node);
}

// Works from the record alone, so it can run again for the same node. It sets up both images but
// leaves the screen untouched until DrawLocationWindowRows.
void BuildLocationWindowImage(WorldMapLocationWindow* window) {
  uint16_t* frame = WorldMapFrameImage();
  uint16_t* text = WorldMapTextImage();
  const bool big = window->big != 0;
  const int h = WindowHeight(big);
  FillTileBlock(ImageAt(frame, 0, 0), kLocationWindowWidth, h, 0);
  // Starts at row 1 to spare the shop icons, which PlaceLocationWindow's rebuild does not put
  // back.
  FillTileBlock(ImageAt(text, 1, 0), kLocationWindowWidth, h - 2, 0);
  if (const uint8_t* block = FrameBlock(big))
    CopyTileBlockWithBase(ImageAt(frame, 0, 0), block, kLocationFrameBase);
  if (big) {
    PutTextLineOnMap(&window->unitName, ImageAt(text, kUnitNameRow, kUnitNameColumn));
    int portrait = kLocationClassUnitPortrait;
    int level = 0;
    // A unit known by its class keeps the fixed portrait and level 0, shown as dashes.
    if (window->classId == 0) CharacterPortraitAndLevel(window->character, &portrait, &level);
    PutLevel(level);
    if (portrait != 0) {
      LoadFaceToBg(portrait, ImageAt(text, kFaceRow, kFaceColumn), kLocationFaceTile, kLocationFacePalette,
                   0);
    }
  }
  PutTextLineOnMap(&window->nodeName, ImageAt(text, kNodeNameRow, kNodeNameColumn));
}

// Takes the bottom rows of the image to the top of the screen, so the window seems to come down
// from the edge: 3 rows of a big one copy image rows 6 to 8 to screen rows 0 to 2. The bottom
// quadrants differ in column at most, never in row.
void DrawLocationWindowRows(int quadrant, int rows, bool big) {
  const int column = ScreenColumnOfQuadrant(quadrant);
  const int h = WindowHeight(big);
  // The whole area is cleared each time, otherwise a shrinking window would leave its former lower
  // rows behind.
  ClearWindowArea(column, big);
  if (rows > h) rows = h;
  if (rows > 0) {
    CopyTilemapBlock(ImageAt(WorldMapFrameImage(), h - rows, 0), BgMapBuffer(1) + column,
                     kLocationWindowWidth, rows);
    CopyTilemapBlock(ImageAt(WorldMapTextImage(), h - rows, 0), BgMapBuffer(0) + column, kLocationWindowWidth,
                     rows);
  }
  RequestBgMapUpload(0x3);
}

void EraseLocationWindow(uint8_t corner, bool big) {
  // Tested before the bits are read, since 0xFF also has the right-side bit set.
  if (corner == kLocationCornerNone) return;
  ClearWindowArea((corner & kLocationCornerRight) ? kLocationWindowRightColumn : 0, big);
  RequestBgMapUpload(0x3);
}
