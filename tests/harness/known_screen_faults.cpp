#include "tests/harness/known_screen_faults.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Each row names a fault found but not yet mended, with its reason, and
// the screens it is found on.
// The file menu's drawing process turns colour 1 of the slot panels' bank
// every frame: 10 + 2 x the menu's slot (10 for slot 0, 12 for slot 1, as
// New leaves it).
constexpr const char* kFileMenuHighlightCycle =
    "kept as written: the file menu's drawing turns colour 1 of sprite bank 10 + 2 x the chosen slot (the "
    "slot panel's highlight) on every frame it draws, and draws the slot panels only while the slot view "
    "is slid in; the main and extras lists keep the slot view out, so nothing there draws the bank. The "
    "support viewer's and bonus items' walks find it in the extras list before their screens open (the "
    "extra's own screen ends the drawing)";

// The Items screen's and the party item list's walks reach the
// preparations' shops going back (B) to the main menu.
constexpr const char* kShopScreens =
    "armory at the base|armory buy|armory sell|vendor at the base|road preparations|armory|store|base "
    "armory|world map|items|party item list";
constexpr const char* kShopKeeperOnTheList =
    "the full road's data: the shopkeeper's portrait (from (32,8), its shoulders reaching x 79 and y 87) "
    "stands behind the list window (from x 48, y 64), whose frame on background 1 lies a priority before "
    "the face and whose rows on background 2 two; the main road's opaque window body hides the face's lower "
    "pieces there, and the full road's see-through body (as for the portraits behind windows) shows them "
    "behind the first row's icon and name";
// The shops' and the Items screen's walks reach Pick Units going back to
// the preparations' menu; the arena's team list opens a new team's Pick Units, and the arena's
// name entry goes back (B) to that team's preparations menu, whose Pick
// Units is the same screen.
constexpr const char* kPickUnitsScreens =
    "armory|store|items|arena name entry|pick units|pick units in language 1|pick units in language 2|pick "
    "units "
    "in language 3|preparations|unit list from pick units|unit list's pages in language 1|unit list's pages, "
    "a unit with three support "
    "partners|unit status and unit list with every icon place filled|arena team list";
constexpr const char* kPickUnitsHandOnFigure =
    "Pick Units' hand pointing at a right column's unit over the left part of that unit's figure: a design "
    "choice, as a row holds the left name's whole 5-tile line right up to that figure, no room for the hand "
    "before it; standing on the figure it chooses, the hand reads as pointing at that unit and never on a "
    "name";
constexpr const char* kSupportViewerHandOnFigure =
    "the support viewer list's hand over the left part of the figure of the character it chooses: a design "
    "choice, as a 64-pixel column holds the hand, the figure and a whole name only so, the name before the "
    "figure keeping its room; standing on the figure it chooses, the hand reads as pointing at that "
    "character and never on a name";
// The screens that show the Items grid, or open from it with its chosen
// unit's marker left standing (the world map's walks open the base's
// armory picker from its node menu).
constexpr const char* kItemsGridScreens =
    "trade|items|base items|support pair|vendor at the base|store|store at the base|sell screen|party item "
    "list|armory at the base|armory buy|armory sell|notice box|item use result|armory|base "
    "armory|convoy|base "
    "convoy|world map|PrepItemsTest";
constexpr const char* kItemsGridHandOnFigure =
    "the Items grid's hand, and the chosen unit's marker that stands where the hand stood, over the left "
    "part of the figure of the unit they choose: a design choice, as a grid row holds a name's whole 5-tile "
    "line and only 8 pixels before the next column's figure, no room for a 20-pixel hand; standing on the "
    "figure it chooses, the hand reads as pointing at that unit and never on a name";
constexpr const char* kFormationMarkerOnFigure =
    "the formation swap's marker arrow over the top of the figure of the unit it marks, in that unit's own "
    "cell: a design choice, as the formation tiles lie side by side and an arrow above the cell stood on "
    "the figure of the unit on the cell above; pointing down into the unit it marks, the arrow reads as "
    "marking that unit and stands on no other";
constexpr const char* kPortraitThroughWindow =
    "the full road's data: its window skins' one-colour body tiles carry a numbered mark each and are "
    "see-through elsewhere, so the portrait drawn behind the window (hidden there on the main road) shows "
    "through the window's body behind the words";
// The preparations' trade, which the party item list and the Items
// screen's Trade command open (the base's Items screen's too, which the
// world map's node menu opens; the shops' walks reach it going back to the
// preparations' screens).
constexpr const char* kTradeScreens = "trade|party item list|armory|store|items|base items|world map";
constexpr const char* kGaugeThroughLevelUpPanel =
    "kept as written: the level-up screen puts the battle gauge behind its panel (the gauge's sprites at "
    "priority 2, the panel's background 2 at 0), where the main road's opaque window body hides it; the full "
    "road's window body tiles are see-through but for their numbered marks, so the gauge's digits and bars "
    "show behind the panel's words";

// The map's unit sprites stay drawn while a window stands over the map.
constexpr const char* kMapSpriteUnderMapWindow =
    "the full road's data: the map's unit sprites stay drawn under the windows opened over the map (the "
    "preparations map's menu, the battle map's menu, a unit's item, attack and steal lists with their "
    "command windows, the trade the item list's Trade opens, and the arena battle's weapon menu), behind "
    "them: the windows' backgrounds 0 "
    "and 1 stand in front of the map sprites, and the main road's opaque window bodies hide a unit standing "
    "there; the full road's window bodies are "
    "see-through save for their numbered marks (as for the portraits behind windows), so the unit shows "
    "behind the entry's words";

// The battle map's menus hold their hand inside their window.
constexpr const char* kHandOverMapSpriteUnderWindow =
    "the full road's data: a menu over the battle map holds its hand inside its window, and a unit "
    "standing under the window stays drawn there behind it; the main road's opaque window body hides the "
    "unit, the full road's window bodies are see-through save for their numbered marks (as for the "
    "portraits behind windows), so the unit shows behind the window under the hand";

// The world map keeps its node icons, the destination's marker and its
// units drawn while its menus stand over the map.
constexpr const char* kWorldMapSpriteUnderMenu =
    "the full road's data: the world map keeps its node icons, the story destination's marker and its units' "
    "figures drawn while its menus (A on empty ground, or on the lord's node) stand over the map; they are "
    "sprites at priority 2, behind the menus' words on background 0 and their windows on background 1, so "
    "the main road's opaque window bodies hide them; the full road's window bodies are see-through save for "
    "their numbered marks (as for the portraits behind windows), so they show behind the entries' words. "
    "Where they stand on the screen follows the camera, which the walk's cursor moves";

const std::vector<KnownScreenFault> kKnownScreenFaults = {
    // Fades cut short.
    {"ChapterStatusPictureTest|ChapterStatusTest|PrepChapterStatusEndToEndTest|chapter status|chapter status "
     "from the preparations",
     ScreenChecker::kFadeCut, "a bank fade of speed 64 ended after 1 frame",
     "kept as written: the preparations' variant of the chapter status closes with a bank fade to black "
     "started under the screen (not as a blocking child, unlike the map menu's variant), yields once and "
     "ends, which ends the fade with it; the preparations then rebuild their menu and fade it in. No menu "
     "entry starts this variant: the screen tests open it directly, and the explorer's start state \"chapter "
     "status from the preparations\" sets the preparations menu's choice to it and runs the menu's dispatch, "
     "as an entry's choice would"},
    // Colours no one sees.
    {"ConvoyScreenReadPictureTest|ConvoyScreenPictureTest|ExtrasEndToEndTest|LinkArenaE2eTest|PickUnitsTest|"
     "SoundRoomPictureTest|"
     "StatusRecordsEndToEndTest|SupportViewerLongListTest|UnitListPictureTest|"
     "Languages/UnitListHeadingHandTest|bonus recipients|chapter "
     "map|class change|class "
     "choice|class confirmation|extras|items|map attack list|map item list|map menu|map ring list|map staff "
     "list|map status|map steal list|sell screen|sound room|store|store at the base|support viewer|unit list "
     "from pick units|unit list from the map|unit status|unit status in language 2|world "
     "map|preparations|road preparations|armory|support pair|base items|base armory|base convoy|party item "
     "list|convoy|trade|"
     "file menu|item use result|options|practice battle|linked wait screen|linked exchange|linked rules "
     "display|link arena|arena rules|arena team list|arena name entry|arena results",
     ScreenChecker::kUnseenColours, "background palette bank 0; colour 14 cycles",
     "kept as written: only colour 14 moves, the text colour cycle that the unit list, the sound room, pick "
     "units, the status records, the stores, the items screens, the map's windows and every menu (the "
     "preparations' and the base's, which the item screens and the base's armory and convoy go back to, "
     "and the arena battle's weapon menu, which a unit picked and its foe chosen open in the practice "
     "battle and the linked battle) start for their whole run (the link arena's walks, and the arena "
     "results' going back to the arena's lobby, reach an arena team's Pick Units, unit list and unit status, "
     "and the arena map's item window); it turns the ink of text "
     "colour 4 while no text of that colour is shown. The cycle is left running by the screens' own rule: "
     "a second start ends itself while one runs, and nothing ends it while its screen shows"},
    // The base's armory and items go back to the world map, whose Save
    // opens the picker too.
    {"PreparationsEndToEndTest|slot picker|world map|preparations|pick units|pick units in language 1|pick "
     "units in language 2|pick units in language 3|items|store|armory|party item list|base items|base armory",
     ScreenChecker::kUnseenColours, "sprite palette bank 1; colour 1 cycles",
     "kept as written: the save-file drawing turns colour 1 of sprite bank 1, the chosen main-list row's "
     "frame, every frame, also in the slot view, where the main list has slid off the screen, and in the "
     "save-slot picker, which never shows it; a run that begins there sees the cycle with nothing to draw "
     "it"},
    {"bonus items|extras|file menu|link arena|support viewer", ScreenChecker::kUnseenColours,
     "sprite palette bank 10; colour 1 cycles", kFileMenuHighlightCycle},
    {"extras|link arena|file menu", ScreenChecker::kUnseenColours, "sprite palette bank 12; colour 1 cycles",
     kFileMenuHighlightCycle},
    // A promotion item used from the item use screen plays the same
    // promotion (the item use result's walks reach it).
    {"class change|road preparations|item use result", ScreenChecker::kUnseenColours,
     "sprite palette bank 11; colour 3 cycles",
     "kept as written: the battle scene's HP-bar colour change turns the banks of both bars, the left "
     "bar's (sprite bank 11) and the right bar's, for as long as it runs; the promotion's scene hides the "
     "gauge's left panel, so nothing draws bank 11 (colour 3 is the one that moves)"},
    {"class change|road preparations|item use result", ScreenChecker::kUnseenColours,
     "sprite palette bank 2; colours 1-3, 9-15 cycle",
     "kept as written: the level-up box after the promotion loads its arrows' two banks (sprite banks 1 and "
     "2) and turns colours 9-15 of both every fourth frame until the arrows stop; the box starts every "
     "mark in the first bank, the second being for marks whose sprite lists add a bank, and no mark of "
     "the promotion's rising statistics draws it"},
    {"main road|base items|base armory", ScreenChecker::kUnseenColours,
     "sprite palette bank 4; colour 14 cycles",
     "kept as written: the world map's cursor turns colour 14 of sprite bank 4 every fourth frame from its "
     "start, shown or hidden; the new game's pass over the world map is a story scene, which keeps the "
     "cursor hidden, and the node menu hides it while it is open: the base's screens go back to the world "
     "map with that menu open, so a walk that begins in them and stays in the menu never shows the cursor"},
    // Two in one place, found by the overlap check on its first runs and
    // not traced or mended yet: each row names the sprite (by its place and
    // first tile) or the cells it means.
    // Found by the full road's practice battle won to its standings, which
    // only tools/explore.sh's longer walks reach.
    {"arena standings", ScreenChecker::kUnseenColours, "background palette bank 2; colours 1-15 cycle",
     "kept as written: the standings turn the colours of the own team's band (background bank 2, which no "
     "other band uses) from the end of their fade-in, and draw each band only as the scroll reaches its "
     "row, the last rank's first and the first rank's last: when the own team wins, its band comes at the "
     "scroll's end, and its colours turn for the seconds before with nothing of theirs shown"},
    // Sprites on words and pointers on their words.
    {"class change", ScreenChecker::kOverlap, "(its tiles by animation sheet 1); its box over text line",
     "the full road's data: the promotion's battle figure stands behind the level-up box (background 2, in "
     "front of every sprite there); the box's body hides it on the main road, but the full road's window "
     "bodies are see-through save for their marks (as for the portraits behind windows), so the figure shows "
     "through behind the class name and level"},
    {"unit status|unit status in language 2|preparations|map attack list|map steal list|map action menu",
     ScreenChecker::kOverlap, "tile 15E (its tiles by", kMapSpriteUnderMapWindow},
    // Found by tools/explore.sh's longer walks, not by CI's (the next four
    // rows). The preparations map's menu, which B from Pick Units, from the Items
    // screen and from the party item list (and so from the armory and the
    // store, which go back to it) reaches
    // through the main menu (the unit at cell (7,4)
    // under its third entry), and the battle map's item list's command
    // window over a unit at the same cell.
    {"pick units|pick units in language 1|pick units in language 2|pick units in language 3|items|map item "
     "list|armory|store|party item list|map staff list|map ring list",
     ScreenChecker::kOverlap, "at (112,64) tile 15E (its tiles by", kMapSpriteUnderMapWindow},
    // The battle map's menu (its own start state, and B from the item list
    // goes back to it) over the
    // units at cells (1,3) and (1,4) and the wide figure at (0,5), whose box
    // grows 8 pixels left and 16 up; the tall figure's first tile is the
    // same picture in every idle frame, so the frames' uploads leave its
    // owner as it was.
    {"map menu|map action menu|map item list", ScreenChecker::kOverlap, "at (16,48) tile 15E (its tiles by",
     kMapSpriteUnderMapWindow},
    {"map menu|map action menu|map item list|map steal list|map attack list", ScreenChecker::kOverlap,
     "at (16,48) tile 080 (its tiles by", kMapSpriteUnderMapWindow},
    {"map action menu|map item list", ScreenChecker::kOverlap, "at (-8,64) tile 082 (its tiles by",
     kMapSpriteUnderMapWindow},
    // The lists' hand, inside its window, over the wide figure at (-8,64)
    // that the window stands over, seen through the full road's window body.
    {"map menu|map action menu|map item list|map staff list|map ring list|map attack list|map steal list",
     ScreenChecker::kPointerOnWords, "drawn by DrawHand); its pixels on the drawn pixels of a figure",
     kHandOverMapSpriteUnderWindow},
    // The map's trade, which the item list's Trade opens: the unit standing
    // at (64,64) lies under the acting unit's first item.
    {"map item list", ScreenChecker::kOverlap, "at (64,64) tile 15E (its tiles by", kMapSpriteUnderMapWindow},
    // The same trade opened by a unit that first moved beside the unit at
    // (16,80), which then lies under the partner's first item's icon.
    {"map item list", ScreenChecker::kOverlap, "at (16,80) tile 080 (its tiles by", kMapSpriteUnderMapWindow},
    {"map item list", ScreenChecker::kOverlap, "at (16,80) tile 15E (its tiles by", kMapSpriteUnderMapWindow},
    // The practice battle's weapon menu, its window holding its hand, over
    // a unit of the next team standing at (112,16) under the uses' places.
    {"practice battle", ScreenChecker::kOverlap, "at (112,16) tile 15E (its tiles by",
     kMapSpriteUnderMapWindow},
    // Found by tools/explore.sh's longer walks on the full road (the world
    // map's cursor moved over empty ground, A opening the menu): a village's
    // icon, the destination's marker and a unit's figure under the menu's
    // entries, wherever the camera puts them. No narrower words hold for
    // every walk: the place follows the camera, the tiles' loader named
    // between the tile and the words differs with what the walk opened
    // before, and so does the menu line's font column. No check of the
    // suites meets these rows; only the explorer's walks do.
    {"world map", ScreenChecker::kOverlap, "tile 094 (its tiles by", kWorldMapSpriteUnderMenu},
    {"world map", ScreenChecker::kOverlap, "tile 09E (its tiles by", kWorldMapSpriteUnderMenu},
    {"world map", ScreenChecker::kOverlap, "tile 2C0 (its tiles by", kWorldMapSpriteUnderMenu},
    {"ArenaPracticeE2eTest", ScreenChecker::kOverlap, "at (4,7) tile 051 (its tiles by earlier contents)",
     "kept as meant: a piece of the give-up question's window of sprites, behind the question's first letter "
     "(the sweep knows the window by its load; here its tiles were loaded before the checker began)"},
    {"link arena", ScreenChecker::kOverlap, "at (46,56) tile 250 (its tiles by",
     "kept as written: the battle result's highlight marks the new entry's row from (14, 16 x row - 24): a "
     "band the row is written on, behind background 1's rows (its rules along the row's top and bottom "
     "edges, clear of the letters)"},
    {"link arena|arena name entry|LinkArenaE2eTest", ScreenChecker::kOverlap,
     "at (96,32) tile 2D0 (its tiles by",
     "kept as written: the name entry's frame pieces at (96,32) and (80,32) are the ground the name is "
     "written on, behind background 0 (a rule above the name, clear of its letters)"},
    {"link arena|arena name entry", ScreenChecker::kPointerOnWords, "tile 2C",
     "kept as written: the name entry's key highlight is its key's ground, behind the labels on background 1 "
     "and over the keyboard on background 2; the full road's sheet inks the highlight's squares whole, so "
     "its pixels show between the strokes of the key's letters, which stay whole in front of it"},
    // The shops' keeper.
    {kShopScreens, ScreenChecker::kOverlap, "at (32,72) tile 310 (its tiles by", kShopKeeperOnTheList},
    {kShopScreens, ScreenChecker::kOverlap, "at (64,56) tile 314 (its tiles by", kShopKeeperOnTheList},
    // Portraits behind windows, through the full road's see-through window
    // bodies.
    {kPickUnitsScreens, ScreenChecker::kOverlap, "at (-8,-6) tile 300 (its tiles by", kPortraitThroughWindow},
    {kPickUnitsScreens, ScreenChecker::kOverlap, "at (-8,26) tile 308 (its tiles by", kPortraitThroughWindow},
    {kPickUnitsScreens, ScreenChecker::kOverlap, "at (24,58) tile 310 (its tiles by", kPortraitThroughWindow},
    {kPickUnitsScreens, ScreenChecker::kOverlap, "at (56,42) tile 314 (its tiles by", kPortraitThroughWindow},
    {kPickUnitsScreens, ScreenChecker::kOverlap, "at (-8,58) tile 350 (its tiles by", kPortraitThroughWindow},
    // The trade's portraits (its windows' plates behind the names), the
    // party item list's and the item use screen's (the promotion's item use
    // after the Crest): their lower pieces behind the windows. The armory's
    // and the store's walks reach the trade and the party item list going
    // back (B) to the preparations' screens; the Items screens' walks (the
    // preparations' and the base's) open the trade with their Trade command,
    // the Items screen torn down (its faces with it) while the trade runs.
    {kTradeScreens, ScreenChecker::kOverlap, "at (142,28) tile 288 (its tiles by", kPortraitThroughWindow},
    {kTradeScreens, ScreenChecker::kOverlap, "at (142,60) tile 290 (its tiles by", kPortraitThroughWindow},
    {kTradeScreens, ScreenChecker::kOverlap, "at (174,60) tile 2D0 (its tiles by", kPortraitThroughWindow},
    {kTradeScreens, ScreenChecker::kOverlap, "at (206,44) tile 296 (its tiles by", kPortraitThroughWindow},
    {kTradeScreens, ScreenChecker::kOverlap, "at (126,44) tile 294 (its tiles by", kPortraitThroughWindow},
    {kTradeScreens, ScreenChecker::kOverlap, "at (16,44) tile 316 (its tiles by", kPortraitThroughWindow},
    {kTradeScreens, ScreenChecker::kOverlap, "at (32,60) tile 350 (its tiles by", kPortraitThroughWindow},
    {kTradeScreens, ScreenChecker::kOverlap, "at (64,60) tile 310 (its tiles by", kPortraitThroughWindow},
    {kTradeScreens, ScreenChecker::kOverlap, "at (96,44) tile 314 (its tiles by", kPortraitThroughWindow},
    {"trade|party item list|item use|class change|armory|store|items|base items|world map",
     ScreenChecker::kOverlap, "at (32,28) tile 308 (its tiles by", kPortraitThroughWindow},
    // The Items screens' Use command opens the item use screen, whose
    // portrait's upper piece stands here, behind the name's window.
    {"party item list|item use|class change|armory|store|items|base items", ScreenChecker::kOverlap,
     "at (32,-4) tile 300 (its tiles by", kPortraitThroughWindow},
    // The party item list's portrait: its lower pieces behind the name
    // plates. The Items screens' List command (the preparations' and the
    // base's) opens the same list.
    {"party item list|armory|store|items|base items", ScreenChecker::kOverlap,
     "at (24,44) tile 316 (its tiles by", kPortraitThroughWindow},
    {"party item list|armory|store|items|base items", ScreenChecker::kOverlap,
     "at (24,60) tile 356 (its tiles by", kPortraitThroughWindow},
    {"map item list|map action menu", ScreenChecker::kOverlap, "at (128,60) tile 314 (its tiles by",
     kPortraitThroughWindow},
    {"arena (on the map)|arena (on the map): the pay-out|arena on the map", ScreenChecker::kOverlap,
     "at (64,56) tile 314 (its tiles by", kPortraitThroughWindow},
    // A test's ROM without the file menu's pictures.
    {"ExtrasEndToEndTest", ScreenChecker::kOverlap,
     "(its tiles by earlier contents); its box over text line (font 06017000",
     "the test's ROM holds no slot titles: the slot panels' title tiles keep the support viewer's header "
     "words, and the panels' plates stand behind them"},
    {"PrepItemsEndToEndTest", ScreenChecker::kUnseen, "sprite 1 at (4,7) tile 051; behind BG3",
     "kept as written: the map's sprite task draws the chapter's goal marker (tile 51, priority 3) from the "
     "first frame the map is up after Start; the fixture's chapter leaves its goal cell at (0,0) (the roads "
     "mark none), and until the map's layers take their priorities (layer 3 at 3) all four stand at 0, so "
     "the marker, whose tile still holds the preparations' sheet then, lies behind the map and shows nothing "
     "of it; once the priorities are set it stands over the map"},
    // Found by tools/explore.sh's longer walks, not by CI's.
    {"map item list", ScreenChecker::kUnseen, "at (-40,-1) tile 241; off the picture, edge to edge with",
     "kept as written: the map's trade (a walk from the map's item list reaches it) places its mirrored left "
     "page arrow at x -40 and its right one at 184: each arrow is three 32-pixel columns, so the left one's "
     "first column lies wholly off the picture, its far end run off the left edge as the right one's last "
     "column runs off the right edge (each shows 56 pixels); nothing of it that could show is lost"},
    // Texts that do not read as their texts, found by the text eye on the
    // full road's names (and the main road's "Might Drop" and "Sword").
    // The battle's level-up panel over the gauge, on the full road (the map
    // action menu's walks attack and level up too).
    {"map attack list|map action menu", ScreenChecker::kOverlap, "decompress from StartEkrGauge",
     kGaugeThroughLevelUpPanel},
    {"map attack list|map action menu", ScreenChecker::kOverlap, "queued copy from StartEkrGauge",
     kGaugeThroughLevelUpPanel},
    // Found by the eyes that know pointers by the routine that draws them
    // and see sprites on sprites: hands and markers that stand on the
    // figure they choose, by design.
    {"PickUnitsTest|pick units|pick units in language 1|pick units in language 2|pick units in language 3|"
     "arena team list|preparations|unit list from pick units",
     ScreenChecker::kPointerOnWords, "drawn by DrawHand); its pixels on the drawn pixels of a figure",
     kPickUnitsHandOnFigure},
    // The file menu's extras open the support viewer.
    {"support viewer|supports|road preparations|extras|file menu", ScreenChecker::kPointerOnWords,
     "drawn by DrawHand); its pixels on the drawn pixels of a figure", kSupportViewerHandOnFigure},
    {kItemsGridScreens, ScreenChecker::kPointerOnWords,
     "drawn by DrawHand); its pixels on the drawn pixels of a figure", kItemsGridHandOnFigure},
    {kItemsGridScreens, ScreenChecker::kPointerOnWords,
     "drawn by MenuCursorSpritesDraw); its pixels on the drawn pixels of a figure", kItemsGridHandOnFigure},
    {"road preparations|RoadPreparationsTest", ScreenChecker::kPointerOnWords,
     "drawn by DrawMapMarkerSprite); its pixels on the drawn pixels of a figure", kFormationMarkerOnFigure},
};

}  // namespace

// None now: the chapter status's small portrait and its help box's
// graphics, which shared sprite tile 640, each have tiles of their own.
const std::vector<SharedTiles> kAllowedScreenOverlaps = {};

bool ScreenNamedIn(const std::string& screen, const char* screens) {
  for (const char* at = screens; *at;) {
    const char* end = std::strchr(at, '|');
    const size_t size = end ? static_cast<size_t>(end - at) : std::strlen(at);
    // A suite's name names its tests ("Suite.Test").
    if (screen.compare(0, size, at, size) == 0 && (screen.size() == size || screen[size] == '.')) return true;
    if (!end) break;
    at = end + 1;
  }
  return false;
}

const std::vector<KnownScreenFault>& KnownScreenFaults() { return kKnownScreenFaults; }

const KnownScreenFault* KnownScreenFaultOf(const ScreenChecker::Finding& finding, const std::string& line) {
  for (const KnownScreenFault& known : kKnownScreenFaults) {
    if (finding.kind == known.kind && line.find(known.mentions) != std::string::npos &&
        ScreenNamedIn(finding.screen, known.screens)) {
      if (const char* path = std::getenv("KVD_KNOWN_FAULTS_LOG")) {
        if (FILE* file = std::fopen(path, "a")) {
          std::fprintf(file, "%d\t%s\t%s\n", static_cast<int>(&known - kKnownScreenFaults.data()),
                       known.mentions, finding.screen.c_str());
          std::fclose(file);
        }
      }
      return &known;
    }
  }
  return nullptr;
}

std::string ExpectOnlyKnownScreenFaults(const ScreenChecker& checker) {
  std::string report;
  const std::string lines = checker.Report();
  size_t at = 0;
  for (const ScreenChecker::Finding& finding : checker.Findings()) {
    const size_t end = lines.find('\n', at);
    const std::string line = lines.substr(at, end - at);
    at = end + 1;
    const KnownScreenFault* known = KnownScreenFaultOf(finding, line);
    report += "  " + line + (known ? std::string("\n    known: ") + known->fault : "") + "\n";
    EXPECT_NE(known, nullptr) << line;
  }
  return report;
}
