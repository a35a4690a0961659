// The terrain background behind the battle scene and the popups after a
// battle (weapon level rose, weapon broke, new weapon types).
#pragma once

void LoadBattleTerrain(int background);         // tiles, map and palette of row `background`
void LoadBattleTerrainPalette(int background);  // only the palette; the caller requests the upload
void BeginBattlePopups();
bool IsBattlePopupDone();
void EndBattlePopups();
