// The windows the road's fights show on the battle map, drawn for a person
// to read: the forecast's frames (the acting unit's part in its army's
// window colours, the target's in its own), the HP windows and the
// experience window of a staff or an item used on the map, the heal staff's
// pulse of light, and the terrain window's frame, labels, terrain names and
// bonuses. No data of any real cartridge is used.
#pragma once

class RulesRom;

namespace road_battle_map {

// The road's terrains the terrain window names.
constexpr int kPlainTerrain = 1;
constexpr int kForestTerrain = 12;
constexpr const char* kPlainName = "Plain";
constexpr const char* kForestName = "Forest";

// The HP windows' colours: the figures in the font's values colour, the
// bar's filled and spent parts; each army's window body.
void PutMapBattleWindows(RulesRom& rom);
// One more terrain for the terrain window: its name (text `textId`), with
// neither defence nor avoid.
void PutTerrainName(RulesRom& rom, int terrain, const char* name, int textId);

}  // namespace road_battle_map
