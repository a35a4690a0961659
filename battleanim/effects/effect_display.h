// Display resources shared by the battle effects.
#pragma once

void RestoreEfxBlending();
void RestoreEfxBgPalette();
