// The tables of the main road that only the program's start-up finder needs
// to see (the road shows little of what they hold): the event pictures (of
// which the support viewer's conversations show one, kSceneBackdropPicture)
// and the wide one, the map effects' frame lists, the spell effects' address
// lists, the class change's, the dragon's motion rows and the
// self-thunder's frames; each written once, so that the finder takes it.
// Their pictures are plain: the road plays none of these effects. No data
// of any real cartridge is used.
#pragma once

class RomBuilder;

namespace road_rom_tables {

// A picture of our own drawing among the event pictures: a dusk sky over
// green ground, full-screen, for the scenes the road plays over a picture.
constexpr int kSceneBackdropPicture = 1;

void PutFinderTables(RomBuilder& rom);

}  // namespace road_rom_tables
