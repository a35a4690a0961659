#include "screens/class_change.h"

#include "engine/display/sprite_layers.h"
#include "mapplay/anims/promotion_start.h"
#include "port/core/not_built.h"
#include "rules/mapview/map_animations.h"
#include "rules/mapview/map_sprites.h"

namespace {

constexpr int kPlainPromotionConfig = 0x10;
constexpr int kPromotionDisplayConfig = 0x110;
constexpr int kNameLetters = 20;
constexpr int kNameGlyphLessAdvance = 4;

// NOT BUILT YET: the class-change screens; the flow ends without changing
// the unit. It waits a frame rather than ending at once because the
// requester stores its own "running" state after starting it.
void EndClassChangeFlow(Proc* flow) {
  PromotionStartProc* requester = ProcUserArea<PromotionStartProc>(flow->parent);
  requester->state = kPromotionDone;
  if (requester->mode == kPromotionOnMap) {
    UnlockMapAnimations();
    RefreshUnitSprites();
  }
}

}  // namespace

const ProcCommand kClassChangeFlowScript[] = {
    ProcCmdName("ccramify"), ProcCmdYield(), ProcCmdYield(), ProcCmdCall(EndClassChangeFlow), ProcCmdEnd(),
};

void StartPromotionFromItem(Proc* requester, int character, int value) {
  ProcUserArea<PromotionStartProc>(requester)->state = kPromotionUndecided;
  Proc* flow = ProcSpawnBlocking(kClassChangeFlowScript, requester);
  if (!flow) return;
  *ProcUserArea<ClassChangeFlowProc>(flow) = {0, static_cast<uint8_t>(character), static_cast<uint8_t>(value),
                                              0};
}

int ClassChangeTraineeRow(int character) { return character == 18 ? 1 : character == 24 ? 2 : 0; }

uint16_t ClassChangeBattleConfig(int mode) {
  return mode == kPromotionOnMap ? kPlainPromotionConfig : kPromotionDisplayConfig;
}

const ClassNameGlyph* FindClassNameGlyph(int character) {
  if (character >= 'A' && character <= 'Z') return &ClassNameGlyphs[character - 'A'];
  if (character >= 'a' && character <= 'z') return &ClassNameGlyphs[26 + character - 'a'];
  if (character == '.') return &ClassNameGlyphs[52];
  return nullptr;
}

int DrawClassNameGlyphs(const char* name, int x, int y, int tileBase) {
  constexpr int kNameLayer = 4;
  for (int i = 0; i < kNameLetters && name[i]; ++i) {
    const ClassNameGlyph* glyph = FindClassNameGlyph(static_cast<uint8_t>(name[i]));
    if (!glyph) {
      x += kNameGlyphLessAdvance;
    } else if (glyph->sprites) {
      QueueSprite(kNameLayer, x - glyph->left - 2, y + glyph->top, glyph->sprites, tileBase);
      x += glyph->right - glyph->left;
    }
  }
  return x;
}
