// The link arena: battles between players' armies on one map. Its entry
// from the game controller, the mode flag other subsystems test, and the
// small arena-wide operations.
#pragma once

struct MapUnit;
struct Proc;
struct GlyphFont;

constexpr int kLinkArenaChapter = 58;

bool IsLinkArenaMode();  // the battle map runs a link-arena match
void EnterLinkArenaMode();
void LeaveLinkArenaMode();
// The arena chapter's state over a cleared map-screen state, and its map.
void LoadLinkArenaChapter();

// The link arena's menus as the controller's blocking child.
void StartLinkArena(Proc* controller);
// The erase-save dialogue, run as an event.
void StartEraseSaveEvent();
// The arena screen's sprite tiles back after a battle scene.
void ReloadArenaSpriteTiles();

// The saved arena settings into the work area; the unlocked rules entry.
void ReadArenaSettingsToWork();
void UnlockArenaRulesEntry();
// One basic weapon with full uses per weapon rank the unit has.
void GiveBasicWeapons(MapUnit* unit);
// 1 when some game slot holds a game with progress.
int AnyGameSlotHasProgress();
void ResetArenaTeamSourceSlot();

extern GlyphFont gArenaFont;
void SetUpLinkArenaFont();   // the arena's glyph font, made current
void SelectLinkArenaFont();  // the arena's glyph font becomes current
