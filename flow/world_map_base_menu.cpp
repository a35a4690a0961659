/*
 * Runs one process that loops between a unit picker and a shop. Each round notes the suspended
 * song, opens the picker, then reads the chosen character and the menu's kind from the process's
 * record to pick a script label. A shop round ends by restoring the song and going back to the
 * picker; the end label is the only way out. The functions at the bottom find the running process
 * by its script, which is how other code reads or sets the record without holding the process.
 */
#include "flow/world_map_base_menu.h"

#include "data/world_map_tables.h"
#include "engine/core/proc.h"
#include "engine/sound/music_control.h"
#include "flow/world_map.h"
#include "flow/world_map_screen.h"
#include "rules/unit_table.h"
#include "screens/prep_items.h"
#include "screens/preparations.h"
#include "screens/shops.h"

namespace {

// Jump targets shared by the script and DispatchBaseMenuKind. They are not the menu kinds: the
// armory is kind 0 but label 1, so a kind has to be mapped before a jump.
enum BaseMenuLabel : uint16_t {
  kLabelPicker = 0,
  kLabelArmory = 1,
  kLabelVendor = 2,
  kLabelSecretShop = 3,
  kLabelRestoreSong = 4,
  kLabelEnd = 5,
};

constexpr int kSongFadeInLength = 1;  // × 16 frames
constexpr int kBaseMenuLordSlot = 0;

GmapBaseMenu* BaseOf(Proc* proc) { return ProcUserArea<GmapBaseMenu>(proc); }

// Looked up at each shop opening from the node where unit slot 0 stands; the result can be null,
// which OpenBaseShop handles.
const WorldMapNodeDef* LordNodeDef() {
  return GetWorldMapNodeDef(GetWorldMapState().units[kBaseMenuLordSlot].node);
}

// Runs once, ahead of the picker label, so a character chosen in one round is still in the record
// when the next picker opens.
void InitGmapBaseMenu(Proc* proc) { BaseOf(proc)->character = -1; }

void OpenBaseUnitPicker(Proc* proc) {
  GmapBaseMenu* base = BaseOf(proc);
  // Sampled before the picker starts, and again on every round. The song id is stored only when
  // the music is suspended, so rememberedSong means something only while musicSuspended is 1.
  base->musicSuspended = IsMusicSuspended() ? 1 : 0;
  if (base->musicSuspended) base->rememberedSong = GetPlayingSongId();
  StartPrepItems(proc);
}

void DispatchBaseMenuKind(Proc* proc) {
  const GmapBaseMenu* base = BaseOf(proc);
  // The end label is the default, so a character of 0 and a kind without a shop, such as item
  // management (3), both finish the menu. Only 0 counts as leaving: the initial -1 passes the test
  // below.
  int label = kLabelEnd;
  if (base->character != 0) {
    switch (base->kind) {
      case kGmapBaseArmory: label = kLabelArmory; break;
      case kGmapBaseVendor: label = kLabelVendor; break;
      case kGmapBaseSecretShop: label = kLabelSecretShop; break;
      default: break;
    }
  }
  ProcGotoLabel(proc, label);
}

// The three shops share one opening: the unit of the chosen character and
// the lord's node's list of that shop.
using OpenShop = Proc* (*)(MapUnit* unit, const uint16_t* items, Proc* parent);

// The member pointer selects which of the node's lists to sell from, so the three wrappers differ
// only in opener and list. A node without a definition passes a null list.
void OpenBaseShop(Proc* proc, OpenShop open, ShopItemList WorldMapNodeDef::*list) {
  const WorldMapNodeDef* def = LordNodeDef();
  open(FindUnitByCharacter(BaseOf(proc)->character), def != nullptr ? def->*list : nullptr, proc);
}

void OpenBaseArmory(Proc* proc) { OpenBaseShop(proc, OpenArmoryShopBlocking, &WorldMapNodeDef::armory); }
void OpenBaseVendor(Proc* proc) { OpenBaseShop(proc, OpenVendorShopBlocking, &WorldMapNodeDef::vendor); }
void OpenBaseSecretShop(Proc* proc) {
  OpenBaseShop(proc, OpenSecretShopBlocking, &WorldMapNodeDef::secretShop);
}

// The picker and the shops may have pushed the song aside; it fades back in.
void RestoreBaseMenuSong(Proc* proc) {
  const GmapBaseMenu* base = BaseOf(proc);
  if (base->musicSuspended) PlaySongFadeIn(base->rememberedSong, kSongFadeInLength, nullptr);
}

}  // namespace

// The kind is stored once the start returns, so the script waits a frame
// before it opens the picker, which reads it.
const ProcCommand kGmapBaseMenuScript[] = {
    ProcCmdName("Gmap Base Menu"),
    ProcCmdSetTag(kWorldMapProcTag),
    ProcCmdCall(InitGmapBaseMenu),
    ProcCmdYield(),

    ProcCmdLabel(kLabelPicker),
    ProcCmdCall(OpenBaseUnitPicker),
    ProcCmdYield(),
    ProcCmdCall(DispatchBaseMenuKind),

    ProcCmdLabel(kLabelArmory),
    ProcCmdCall(OpenBaseArmory),
    ProcCmdYield(),
    ProcCmdGoto(kLabelRestoreSong),

    ProcCmdLabel(kLabelVendor),
    ProcCmdCall(OpenBaseVendor),
    ProcCmdYield(),
    ProcCmdGoto(kLabelRestoreSong),

    ProcCmdLabel(kLabelSecretShop),
    ProcCmdCall(OpenBaseSecretShop),
    ProcCmdYield(),
    ProcCmdGoto(kLabelRestoreSong),

    ProcCmdLabel(kLabelRestoreSong),
    ProcCmdCall(RestoreBaseMenuSong),
    ProcCmdGoto(kLabelPicker),

    ProcCmdLabel(kLabelEnd),
    ProcCmdEnd(),
};

Proc* StartGmapBaseMenu(int kind, Proc* parent) {
  Proc* proc = ProcSpawnBlockingOrTree3(kGmapBaseMenuScript, parent);
  if (proc == nullptr) return nullptr;
  // Written only after the null check. InitGmapBaseMenu leaves this field alone, so the kind holds
  // for the whole life of the process.
  BaseOf(proc)->kind = static_cast<uint8_t>(kind);
  return proc;
}

void EndGmapBaseMenu() { ProcTerminateAllByScript(kGmapBaseMenuScript); }

Proc* FindGmapBaseMenu() { return ProcFindByScript(kGmapBaseMenuScript); }

bool IsGmapBaseMenuActive() { return FindGmapBaseMenu() != nullptr; }

GmapBaseMenu* GmapBaseMenuOf(Proc* proc) { return BaseOf(proc); }

// A result of 0 is also kGmapBaseArmory; use IsGmapBaseMenuActive to tell an armory visit from no
// menu at all.
int GetGmapBaseMenuChoice() {
  Proc* proc = FindGmapBaseMenu();
  return proc != nullptr ? BaseOf(proc)->kind : 0;
}

int GetGmapBaseMenuCharacter() {
  Proc* proc = FindGmapBaseMenu();
  return proc != nullptr ? BaseOf(proc)->character : 0;
}

// The value takes effect at the next DispatchBaseMenuKind: 0 ends the menu, another value is the
// character whose unit enters the shop.
void SetGmapBaseMenuCharacter(int character) {
  if (Proc* proc = FindGmapBaseMenu()) BaseOf(proc)->character = character;
}
