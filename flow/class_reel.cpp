#include "flow/class_reel.h"

#include "flow/game_controller.h"
#include "port/core/not_built.h"

// NOT BUILT YET: the class reel; nothing is shown and its list runs out at
// once.
void StartClassReel(int tier, Proc*) {
  NotBuilt("class reel", "StartClassReel", {tier});
  SetGameCtrlNextAction(1);
}
