// The units' sprites on the battle map.
#pragma once

void RefreshUnitSprites();  // rebuilds the sprite handles after units changed
