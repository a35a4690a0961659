// The class choice screen of the class change ("ccramify", the second script
// of that name): a menu of the candidate classes, the highlighted class's
// name in the sprite font and a preview sliding in on two platforms.
#pragma once

#include <cstdint>

#include "engine/core/proc.h"

struct MapUnit;
struct MenuDef;
struct MiniUnitAnim;
struct BattlePlatformDescriptor;

enum ClassChoicePreview : uint8_t {
  kClassPreviewIdle = 0,
  kClassPreviewSlidingOut = 1,
  kClassPreviewSlidingIn = 2,
};

struct ClassChoiceProc {
  Proc* flow;
  MapUnit* unit;  // null when the flow's character has none
  uint8_t character;
  uint8_t candidates[3];  // 0 none
  uint16_t descriptions[3];
  uint8_t preview;  // ClassChoicePreview
  uint8_t highlighted;
  uint8_t platform;
  uint8_t frames;        // counts up to 255
  uint8_t previewClass;  // the class the preview was last built for
  int16_t platformX;     // the left platform; the right one stands 96 further on
  bool nameFont;         // the ROM held the class names' font: the name is drawn
};

// The preview: the unit's battle animation in the highlighted class and
// its two platforms; ended with the screen.
extern MiniUnitAnim gClassChoiceMiniAnim;
extern BattlePlatformDescriptor gClassChoicePlatforms;

extern const ProcCommand kClassChoiceScreenScript[];
extern const ProcCommand kClassChoiceMenuHolderScript[];
extern const MenuDef kClassChoiceMenuDef;
extern const MenuDef kClassChoiceConfirmMenuDef;

// Runs the choice screen as the flow's blocking child.
void StartClassChoiceScreen(Proc* flow);

void ClassChangeMenuSetup(Proc* screen);
void ClassChangeMenuInput(Proc* screen);  // the preview and the class name, each frame
void StartClassChoiceMenu(Proc* holder);

// The third class of a trainee class (61, 71, 62), else 0; offered only when
// a valid save header records completed games on routes 2 and 3.
int ClassChoiceThirdClass(int klass);
bool ClassChoiceThirdClassOffered(int klass);
// The class item 0, 1 or 2 of the menu promotes a unit of `klass` to.
int ClassChoiceItemClass(int klass, int item);
