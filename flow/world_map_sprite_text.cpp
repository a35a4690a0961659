#include "flow/world_map_sprite_text.h"

#include <cstring>

#include "data/world_map_text_sprites_data.h"
#include "engine/core/proc.h"
#include "engine/display/shadows.h"
#include "engine/display/sprite_layers.h"
#include "events/text/dialogue_box.h"
#include "events/text/dialogue_text.h"
#include "flow/world_map_screen.h"
#include "port/core/memory_map.h"

namespace {

// The box's tiles: four rows of sprite tiles, 0x380 bytes used in each.
constexpr uint32_t kTextTilesVram = 0x06014000;
constexpr uint32_t kTileRowStride = 0x400;
constexpr uint32_t kTileRowBytes = 0x380;
constexpr int kTileRows = 4;

constexpr int kLayer = 1;
constexpr int kBottomY = 111;
constexpr int kTopY = 0;
constexpr int kAttributeBase = 0x2000;  // sprite palette 2
// The box's sprites stand 8 rows below its origin and are 32 rows tall.
constexpr int kBoxSpritesTop = 8;
constexpr int kBoxRows = 32;

// The dialogue in the box: its font at sprite tile 512 in sprite palette 2.
constexpr int kTextFontTile = 512;
constexpr int kTextLines = 2;
constexpr int kTextPalette = 2;
constexpr int kSpriteTextDialogueX = 1;
constexpr int kSpriteTextDialogueY = 15;
constexpr int kTextSpeed = 4;
constexpr int kTextFlags =
    kDialogueSpriteText | kDialogueTwoLineSprites | kDialogueNoSkip | kDialogueClearInPlace;

WorldMapTextSprites* TextOf(Proc* proc) { return ProcUserArea<WorldMapTextSprites>(proc); }

void ClearTextTiles() {
  for (int row = 0; row < kTileRows; ++row) {
    std::memset(ConsoleAddress<uint8_t>(kTextTilesVram + row * kTileRowStride), 0, kTileRowBytes);
  }
}

void InitWorldMapTextSprites(Proc* proc) {
  *TextOf(proc) = {kWorldMapTextBottom, 0};
  ClearTextTiles();
}

void DrawWorldMapTextSprites(Proc* proc) {
  const WorldMapTextSprites* text = TextOf(proc);
  if (!text->shown) return;
  QueueSprite(kLayer, 0, text->position == kWorldMapTextBottom ? kBottomY : kTopY, kWorldMapTextBoxSprites,
              kAttributeBase);
}

WorldMapTextSprites* RunningBox() {
  Proc* proc = ProcFindByScript(kWorldMapTextSpritesScript);
  return proc != nullptr ? TextOf(proc) : nullptr;
}

// The text's place is the box's at the bottom; at the top its lines stand
// higher by as much, and its key arrow and choice hand go with them.
void PlaceTextInBox(const WorldMapTextSprites* text) {
  const int y = text->position == kWorldMapTextBottom ? kBottomY : kTopY;
  PlaceDialogueSpriteBox(y - kBottomY, y + kBoxSpritesTop + kBoxRows - 1);
}

}  // namespace

const ProcCommand kWorldMapTextSpritesScript[] = {
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdCall(InitWorldMapTextSprites),
    ProcCmdYield(),
    ProcCmdSetRoutine(DrawWorldMapTextSprites),
    ProcCmdEnd(),
};

void StartWorldMapTextSprites(Proc* parent) { ProcSpawn(kWorldMapTextSpritesScript, parent); }

void ShowWorldMapTextSprites(int position) {
  WorldMapTextSprites* text = RunningBox();
  if (text == nullptr) return;
  ClearTextTiles();
  text->position = static_cast<uint8_t>(position);
  text->shown = 1;
  PlaceTextInBox(text);
}

void HideWorldMapTextSprites() {
  if (WorldMapTextSprites* text = RunningBox()) text->shown = 0;
}

void OpenWorldMapSpriteText(int textId) {
  CloseDialogue();
  SetupSpriteDialogueLines(kTextFontTile, kTextLines, kTextPalette);
  RequestPaletteUpload();
  OpenDialogueById(kSpriteTextDialogueX, kSpriteTextDialogueY, textId);
  SetDialogueSpeed(kTextSpeed);
  SetDialogueFlags(kTextFlags);
  if (const WorldMapTextSprites* text = RunningBox()) PlaceTextInBox(text);
}
