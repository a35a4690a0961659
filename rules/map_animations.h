// Weather and map tile animations.
#pragma once

void LockMapAnimations();  // pauses weather and tile animations (counted)
