#include "rules/message_names.h"

#include "engine/core/play_state.h"
#include "engine/text/messages.h"
#include "rules/action_data.h"
#include "rules/item_text.h"
#include "rules/unit_table.h"

const char* MessageCodeName(int code) {
  if (code == kCodeActionItem) return ItemNameText(ActionDiscardItem());
  if (code < kCodeNameSlot0 || code >= kCodeNameSlot0 + kNameSlotCount) return nullptr;
  // The slots are never written and hold character 0, which has no record:
  // the console read its name through a null record; here it has none.
  const CharacterSheet* sheet = CharacterSheetOf(gPlayState.nameSlots[code - kCodeNameSlot0]);
  return sheet ? GetMessageText(sheet->nameTextId) : nullptr;
}
