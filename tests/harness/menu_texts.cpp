#include "tests/harness/menu_texts.h"

#include "tests/harness/readable_font.h"

namespace {

std::map<int, std::string> AllTexts() {
  std::map<int, std::string> texts = {
      // The map menu.
      {0x67C, "Units"},
      {0x672, "Status"},
      {0x67E, "Guide"},
      {0x680, "Records"},
      {0x67D, "Options"},
      {0x67F, "Retreat"},
      {0x681, "Suspend"},
      {0x682, "End"},
      // A unit's commands.
      {0x65C, "Seize"},
      {0x65D, "Attack"},
      {0x65E, "Staff"},
      {0x65F, "Play"},
      {0x660, "Dance"},
      {0x661, "Steal"},
      {0x662, "Talk"},
      {0x663, "Support"},
      {0x664, "Visit"},
      {0x665, "Chest"},
      {0x666, "Door"},
      {0x667, "Armory"},
      {0x668, "Vendor"},
      {0x669, "Secret"},
      {0x66A, "Arena"},
      {0x66B, "Rescue"},
      {0x66C, "Drop"},
      {0x66D, "Take"},
      {0x66E, "Give"},
      {0x66F, "Items"},
      {0x670, "Trade"},
      {0x671, "Convoy"},
      {0x673, "Mount"},
      {0x674, "Dismount"},
      {0x675, "Summon"},
      {0x676, "Unlock"},
      {0x677, "Wait"},
      // The item sub-menu.
      {0x678, "Use"},
      {0x679, "Equip"},
      {0x67A, "Trade"},
      {0x67B, "Discard"},
      // Prompts' answers.
      {0x825, "Yes"},
      {0x826, "No"},
      {2085, "Yes"},
      {2086, "No"},
      {2087, "Buy"},
      {2088, "Sell"},
      // Dashes where a number has no value.
      {1303, "--"},
      {1305, "--"},
      // A saved game's leader information: the place of the lord's first
      // stop, and the words for a save whose lord stands nowhere.
      {1586, "Old Fort"},
      {1306, "Nowhere"},
      // Its two headings, short of the values 26 and 18 pixels on.
      {297, "At"},
      {298, "LV"},
      // The options: names short enough for their column, then the values'
      // labels.
      {182, "Battles"},
      {183, "Terrain"},
      {184, "Unit box"},
      {185, "Forecast"},
      {186, "Help"},
      {187, "Cursor"},
      {188, "Text"},
      {189, "Speed"},
      {190, "Music"},
      {191, "Sounds"},
      {192, "Windows"},
      {193, "Colours"},
      {194, "Auto end"},
      {195, "Subtitle"},
      {196, "Goal"},
      {197, "Autocur"},
      {198, "Stereo"},
  };
  // The values' labels. The screen draws each a column left of its place,
  // where a leading space fills the 6 pixels up to the place its hand is
  // given; the hand's finger, at the far end of its wobble, comes to 3
  // pixels before the label's place and stays clear of the letters. The
  // hand coming from the left rests a pixel short (it halves its way,
  // rounding down), its ink then from 11 pixels before the place: a label
  // 23 pixels before the next one has 14 pixels for its letters, one 15
  // before has 6 (a digit), one 31 before has 22. Each ends within the line
  // of 112 pixels that holds its row's labels from the first one's start.
  // Off is No: Off's letters take 15 pixels, and the battle display's Off
  // stands 23 before its per-unit value.
  const std::string blank = " ";
  texts[227] = blank + "On";
  texts[228] = blank + "No";
  for (int id = 229; id <= 232; ++id) texts[id] = blank + std::to_string(id - 228);
  texts[233] = blank + "Slow";
  texts[234] = blank + "Norm";
  texts[235] = blank + "Fast";
  texts[236] = blank + "All";   // all at once: the line ends 13 pixels on
  texts[237] = blank + "Unit";  // battles set per unit
  texts[238] = blank + "Full";  // the forecast's two layouts
  texts[239] = blank + "Mini";
  texts[240] = blank + "Full";  // the unit window in a corner, or small by the unit
  texts[241] = blank + "Mini";
  // Each option value's explanation.
  for (int id = 199; id <= 226; ++id) texts[id] = "About value " + std::to_string(id);
  return texts;
}

std::map<int, std::string> AllMapWindowTexts() {
  return {
      // The battle map's windows: the forecast's labels, the target
      // windows' and the item stat window's labels. The item stat window
      // puts a figure of up to three digits 18 pixels after the attack's,
      // hit's, critical's and avoid's places: their words in narrow letters.
      {1233, "Def"},
      {1237, ReadableLabelWord("Atk")},
      {1238, ReadableLabelWord("Hit")},
      {1251, ReadableLabelWord("Crit")},
      // The damage and speed rows' labels; a weapon's help box heads its
      // might with the first.
      {1253, "Dmg"},
      {1254, "Spd"},
      {1227, "HP"},
      // The level-up box's labels, beside HP, Def, Res and Con above.
      {1225, "LV"},
      {1230, "Skl"},
      {1231, "Spd"},
      {1232, "Lck"},
      {1248, "Str"},
      {1249, "Mag"},
      {1307, "/"},
      {1308, "to"},
      {1234, "Res"},
      {1235, "Type"},  // a unit's affinity, an item's kind
      {1239, ReadableLabelWord("Avo")},
      {1241, "Con"},
      {1242, "Aid"},
      {1244, "Ill"},  // short: the unit status page puts the ailment 22 pixels on
      {1418, "No items"},
      // The map's pop-ups and notices, each read with the item or number
      // between its two halves (a first half ends in its own space, a second
      // half after an icon that has no gap before it starts with one).
      {1, "Rank of "},
      {2, " rose"},
      {3, "broke"},
      {5, "Got "},
      {6, " gold"},
      {7, "gold taken"},
      {8, "Got "},
      {9, "was taken"},
      {10, "Stole "},
      {11, "was stolen"},
      {14, "Here comes "},
      {18, "A village was raided"},
      {23, "Dropped "},
      {72, "for good"},
      {25, "Sent "},
      {26, "to convoy"},
      {34, "."},
      // The inventory-full screen's messages.
      {2093, "Throw it away?"},
      {2120, "Which item goes?"},
      {2121, "Which item to the convoy?"},
  };
}

}  // namespace

const std::map<int, std::string>& ReadableMenuTexts() {
  static const std::map<int, std::string> texts = AllTexts();
  return texts;
}

namespace {

void PutMissingTexts(RulesRom& rom, const std::map<int, std::string>& texts) {
  for (const auto& [id, text] : texts) {
    if (!rom.HasText(id)) rom.SetText(id, text);
  }
}

}  // namespace

void PutReadableMenuTexts(RulesRom& rom) { PutMissingTexts(rom, ReadableMenuTexts()); }

const std::map<int, std::string>& ReadableMapWindowTexts() {
  static const std::map<int, std::string> texts = AllMapWindowTexts();
  return texts;
}

void PutReadableMapWindowTexts(RulesRom& rom) { PutMissingTexts(rom, ReadableMapWindowTexts()); }
