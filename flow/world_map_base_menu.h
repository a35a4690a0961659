// "Gmap Base Menu": a shop visit from the node menu. The player picks a unit
// in the preparations items screen, then the node's armory, vendor or secret
// shop opens for that unit, again and again until the player leaves the
// picker; item management shows the picker once.
#pragma once

#include <cstdint>

struct Proc;
struct ProcCommand;

// What the base menu was started for.
constexpr int kGmapBaseArmory = 0;
constexpr int kGmapBaseVendor = 1;
constexpr int kGmapBaseSecretShop = 2;
constexpr int kGmapBaseItems = 3;

// The process's user area, fields in order.
struct GmapBaseMenu {
  uint8_t kind;
  int32_t character;  // -1 at start; 0: the player left the picker
  uint8_t musicSuspended;
  int32_t rememberedSong;
  uint8_t itemListTab;  // the item list's remembered tab, kept by the screens
};

extern const ProcCommand kGmapBaseMenuScript[];

// A blocking child of the parent when one is given, else in tree 3.
Proc* StartGmapBaseMenu(int kind, Proc* parent);
void EndGmapBaseMenu();
Proc* FindGmapBaseMenu();  // null when none runs
bool IsGmapBaseMenuActive();
GmapBaseMenu* GmapBaseMenuOf(Proc* proc);

// The running base menu's kind and chosen character; 0 when none runs.
// Setting the character does nothing when none runs.
int GetGmapBaseMenuChoice();
int GetGmapBaseMenuCharacter();
void SetGmapBaseMenuCharacter(int character);
