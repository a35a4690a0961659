// The options overlay's quick-save page: four slots with their date and
// picture, saved and loaded through the host.
#pragma once

struct OverlayState;

void DrawQuickSavesPage(OverlayState& state);
