#include "tests/harness/main_road_rom.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <span>
#include <string>

#include "data/class_change_tables.h"
#include "data/sound_room_songs.h"
#include "engine/core/bit_field.h"
#include "engine/display/palette.h"
#include "engine/display/scanline_effects.h"
#include "engine/text/messages.h"
#include "events/event_interpreter.h"
#include "events/event_triggers.h"
#include "flow/crest_spin.h"
#include "rules/chapter_data.h"
#include "rules/mapview/map_sprites.h"
#include "rules/unit_create.h"
#include "tests/harness/attract_screen_rom.h"
#include "tests/harness/choice_screens_rom.h"
#include "tests/harness/class_reel_rom.h"
#include "tests/harness/convoy_screen_rom.h"
#include "tests/harness/encoders.h"
#include "tests/harness/event_script.h"
#include "tests/harness/intro_pictures_rom.h"
#include "tests/harness/map_interface_rom.h"
#include "tests/harness/map_menu_lists_rom.h"
#include "tests/harness/map_sprite_rom.h"
#include "tests/harness/menu_texts.h"
#include "tests/harness/move_unit_rom.h"
#include "tests/harness/opening_stars_rom.h"
#include "tests/harness/range_square_rom.h"
#include "tests/harness/readable_font.h"
#include "tests/harness/road_battle_map_rom.h"
#include "tests/harness/road_battle_rom.h"
#include "tests/harness/road_battle_scene_rom.h"
#include "tests/harness/road_extras_rom.h"
#include "tests/harness/road_help_rom.h"
#include "tests/harness/road_preparations_rom.h"
#include "tests/harness/road_rom_tables.h"
#include "tests/harness/road_world_map_rom.h"
#include "tests/harness/song_writer.h"
#include "tests/harness/status_screens_rom.h"
#include "tests/harness/suspend_event_rom.h"

namespace main_road {
namespace {

constexpr int kPlainTerrain = 1;
constexpr int kForestTerrain = 12;
constexpr int kRoadLastCopiedLanguage = 3;              // the road's words copied into languages 1..3
constexpr int kMapSpriteId = 2;                         // a 16 x 16 sprite of the example table
constexpr int kNextChapterNode = 2;                     // the world-map node that plays chapter 2
constexpr int kLastChapterNode = 3;                     // and chapter 3
constexpr uint32_t kWorldMapStoryScripts = 0x08FAFC88;  // the ROM's story scripts by world-map event index
constexpr int kFirstChapterStoryIndex = 0;              // chapter 0's world-map event index
constexpr int kEndingFlag = 5;                          // a chapter flag: the turn event runs once
constexpr int kGoalReachedFlag = 3;                     // a chapter flag: the ending follows the action
constexpr int kNoEnemyLeftFlag = 6;                     // a chapter flag kept by the after-action check
constexpr int kMetatiles = 64;
constexpr int kWaitText = 0x677;
constexpr int kEndText = 0x682;
constexpr int kEventSetEventFlag = 9;  // the flag command's variant: an event flag, raised
constexpr uint32_t kTitlePromptTable = 0x08B179C0;
constexpr int kClassReelNameTexts = 0x300;  // + class: the class names
// The classes' descriptions (R's help on the status screen's class): ids
// from the start of the widest run of ids the road leaves free, below the
// full road's own.
constexpr int kFirstClassAboutText = 0x8B3;
constexpr int kClassAboutTextsEnd = 0x900;
constexpr int kSoundPlayers = 8;  // players 1..8; the title and intro songs use player 0

// Songs the attract screens, the intro and the map play start, and the
// sounds of the menus, the title's Start and the map.
constexpr int kTitleSong = 67;
constexpr int kIntroSong = 3;
constexpr int kSounds[] = {101, 103, 104, 105, 106, 107, 108, 109, 115};

// The road's music has sound: one looping note on a sampled square wave,
// so that a song that plays shows on the sound room's level meters (which
// read the sampled mix) and is heard in a window. The sound effects and
// every song no screen of the road starts stay silent.
constexpr int kMusicNoteTicks = 24;
constexpr uint32_t kMusicWaveRate = 8000;

void PutRoadSongs(RomBuilder& rom) {
  SongWriter songs(rom);
  songs.SetAllPlayers();
  std::vector<int8_t> square(64);
  for (size_t i = 0; i < square.size(); ++i)
    square[i] = static_cast<int8_t>(i < square.size() / 2 ? 40 : -40);
  const uint32_t wave = songs.AddWave(square, kMusicWaveRate, true);
  const VoiceRecord voice[] = {SampleVoice(wave, 255, 0, 255, 200)};
  const uint32_t voices = songs.AddVoices(voice);
  TrackWriter tune;
  const TrackWriter::Label loop = tune.NewLabel();
  tune.Command(song::kVoice, {0}).Command(song::kVolume, {80}).Bind(loop);
  tune.Note(kMusicNoteTicks, 60, 100)
      .Wait(kMusicNoteTicks)
      .Note(kMusicNoteTicks, 67, 100)
      .Wait(kMusicNoteTicks);
  tune.Jump(loop);
  // Each song a header of its own: the program and the logs tell songs
  // apart by their headers.
  const TrackWriter silent = TrackWriter().End();
  int n = 0;
  for (const int id : Songs()) {
    const bool isMusic = id == kTitleSong || id == kIntroSong;
    songs.SetSong(id, songs.AddSong({&silent, 1}, 0), isMusic ? 0 : 1 + n++ % kSoundPlayers);
  }
  // The sound room's songs on the music player; the title's, the intro's
  // and the phases' among them.
  for (const SoundRoomSong& entry : kSoundRoomSongs) {
    if (entry.song < 0) break;
    songs.SetSong(entry.song, songs.AddSong({&tune, 1}, voices), 0);
  }
}

// The foot soldiers walk plain ground at 1 and forests at 2; everything
// else, the map's margins included, is closed to them.
std::array<int8_t, rules_rom::kTerrainCount> FootCosts() {
  std::array<int8_t, rules_rom::kTerrainCount> costs;
  costs.fill(-1);
  costs[kPlainTerrain] = 1;
  costs[kForestTerrain] = 2;
  return costs;
}

void PutUnitsAndClass(RulesRom& rom) {
  ClassSheet sheet{};
  sheet.number = kFootClass;
  sheet.constitution = 5;
  sheet.movement = 5;
  sheet.mapSprite = kMapSpriteId;
  sheet.maxPower = sheet.maxSkill = sheet.maxSpeed = sheet.maxDefense = sheet.maxResistance = 20;
  sheet.maxConstitution = 20;
  sheet.maxHp = 60;
  sheet.expFactor = 8;  // defeating a foe 9 levels higher, worth 20 more, gives a whole level
  const auto costs = FootCosts();
  rom.AddClassMoveCosts(sheet, costs, costs, costs);
  rom.PutClass(kFootClass, sheet);
  road_battle::PutItems(rom);
  road_battle::PutFighters(rom, kFootClass);
  road_battle_scene::PutBattleScene(rom, kFootClass);
}

// The units' records and the empty one that ends them.
uint32_t PlaceUnitList(RomBuilder& rom, std::span<const Placement> units) {
  std::vector<uint8_t> list;
  for (const Placement& p : units) {
    UnitDefinition definition{};
    definition.character = static_cast<uint8_t>(p.character);
    definition.unitClass = kFootClass;
    WriteBitField(definition.word, 1, 2, static_cast<uint32_t>(p.side));
    WriteBitField(definition.word, 3, 5, static_cast<uint32_t>(p.level));
    WriteBitField(definition.word, 8, 6, static_cast<uint32_t>(p.x));
    WriteBitField(definition.word, 14, 6, static_cast<uint32_t>(p.y));
    const std::vector<int> kit = road_battle::Kit(p.character);
    for (size_t n = 0; n < kit.size(); ++n) definition.items[n] = static_cast<uint8_t>(kit[n]);
    definition.ai1Script = static_cast<uint8_t>(p.actionScript);
    definition.ai2Script = static_cast<uint8_t>(p.movementScript);
    const auto* raw = reinterpret_cast<const uint8_t*>(&definition);
    list.insert(list.end(), raw, raw + sizeof definition);
  }
  list.resize(list.size() + sizeof(UnitDefinition), 0);
  return rom.Add(list);
}

uint32_t AddWords(RomBuilder& rom, const std::vector<uint32_t>& words) {
  std::vector<uint8_t> bytes(4 * words.size());
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return rom.Add(bytes);
}

// What a chapter adds to the common one: its goal kind, commands after its
// opening's, its ending event (0: none) and its after-action list (0: an
// empty one).
struct ChapterPlan {
  int goalKind = 0;
  bool preparations = false;  // the opening ends by starting the preparations
  OpeningChanges changes;     // with the preparations: what the road changes in them
  EventScript openingTail;
  uint32_t ending = 0;
  uint32_t afterAction = 0;
};

// A chapter on the shared map: its own graphics, palette, tile
// configuration (metatile n is terrain n) and map assets from `nextAsset`
// on, the phase songs, and event data whose opening event loads `units`
// and waits for them and whose turn list is `turnList` (0: empty). With
// the plan's `preparations` the opening then leads into the preparations, and the
// chapter deploys its player units where it loads them.
void PutChapter(RulesRom& rom, int chapter, int& nextAsset, std::span<const Placement> units,
                uint32_t turnList, const ChapterPlan& plan = {}) {
  RomBuilder& builder = rom.Builder();
  auto asset = [&](uint32_t address) {
    rom.PutChapterAsset(nextAsset, address);
    return static_cast<uint8_t>(nextAsset++);
  };
  std::vector<uint16_t> entries;
  std::vector<uint8_t> terrains;
  for (int n = 0; n < kMetatiles; ++n) {
    for (int corner = 0; corner < 4; ++corner) entries.push_back(static_cast<uint16_t>(n * 4 + corner + 1));
    terrains.push_back(static_cast<uint8_t>(n));
  }
  std::vector<uint16_t> values;
  for (const std::string& row : MapRows())
    for (const char c : row)
      values.push_back(static_cast<uint16_t>(4 * (c == 'f' ? kForestTerrain : kPlainTerrain)));

  const uint32_t emptyList = builder.Add(std::vector<uint8_t>(16, 0));
  EventScript openingScript = EventScript().OpWord(0x2C, 0, {0}, PlaceUnitList(builder, units)).Op(0x30, 0);
  for (const uint16_t half : plan.openingTail.Halves()) openingScript.Raw(half);
  if (plan.preparations)
    road_preparations_rom::AddPreparationsToOpening(openingScript, builder, plan.changes.gold,
                                                    plan.changes.beforePreparations);
  const uint32_t opening = openingScript.End().Place(builder);
  const uint32_t ending = plan.ending ? plan.ending : EventScript().End().Place(builder);
  std::vector<uint8_t> eventData(kChapterEventDataBytes, 0);
  for (int list = 0; list < 10; ++list) std::memcpy(&eventData[4 * list], &emptyList, 4);
  if (turnList) std::memcpy(&eventData[4 * kEventListTurn], &turnList, 4);
  if (plan.afterAction) std::memcpy(&eventData[4 * kEventListAfterAction], &plan.afterAction, 4);
  std::memcpy(&eventData[kChapterEventOpeningOffset], &opening, 4);
  std::memcpy(&eventData[kChapterEventEndingOffset], &ending, 4);
  if (plan.preparations) {
    std::vector<std::pair<int, int>> tiles;
    for (const Placement& p : units)
      if (p.side == kPlayerSide) tiles.emplace_back(p.x, p.y);
    const uint32_t deployment = road_preparations_rom::PlaceDeploymentList(builder, tiles);
    std::memcpy(&eventData[kChapterPlayerGroupOffset], &deployment, 4);
  }

  ChapterInfo info{};
  // Every tile the configuration names is filled with colour 1: the map
  // shows one colour, the units' sprites stand out on it.
  constexpr size_t kTileBytes = 32;
  info.tilesetAsset = asset(rom.AddCompressed(std::vector<uint8_t>(kTileBytes * (4 * kMetatiles + 1), 0x11)));
  info.tileset2Asset = 0;
  info.paletteAsset = asset(rom.AddPalette(std::vector<uint16_t>(160, kMapColor)));
  info.tileConfigAsset = asset(rom.AddTileConfig(entries, terrains));
  info.mapAsset = asset(rom.AddMap(15, static_cast<int>(MapRows().size()), values));
  info.mapChangesAsset = asset(rom.AddMapChanges({}));
  info.eventDataAsset = asset(builder.Add(eventData));
  info.playerSong = kPlayerSong;
  info.enemySong = kEnemySong;
  info.otherSong = kOtherSong;
  info.introSong = 0xFFFF;
  info.goalKind = static_cast<uint8_t>(plan.goalKind);
  info.goalBytes[1] = 255;  // no goal tile is marked
  info.titleId = static_cast<uint8_t>(intro_pictures_rom::RoadChapterTitleId(chapter));
  rom.AddChapter(chapter, info);
}

// The class reel's entrance spells a class's name in large letters, 16 x 32
// each: here the readable letters at twice their size, in white, and every
// class but the foot soldiers' named "Class A", "Class B", ... by number.
// The glyphs are run-length coded: an LZ77 glyph's header also reads as a
// small tilemap's, so any twelve letters of the table in a row would read
// as the wide event picture's record.
void PutClassReelNames(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  auto glyph = [](char c) {
    choice_screens_rom::TileSheet small(2, 2);
    small.Word(0, 0, std::string(1, c), 1);
    choice_screens_rom::TileSheet large(2, 4);
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 8; ++x) {
        const uint8_t byte = small.Bytes()[static_cast<size_t>(32 * (y / 8 * 2) + 4 * (y % 8) + x / 2)];
        if (!((byte >> 4 * (x % 2)) & 0xF)) continue;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx) large.Pixel(2 * x + dx, 4 + 2 * y + dy, 1);
      }
    }
    return EncodeRunLength(large.Bytes());
  };
  std::array<uint32_t, 128> glyphs{};
  glyphs[static_cast<size_t>(' ')] = class_reel_rom::kSpaceGlyph;
  builder.PutBytes(class_reel_rom::kSpaceGlyph,
                   EncodeRunLength(std::vector<uint8_t>(class_reel_rom::kGlyphBytes, 0)));
  for (const char c : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-.")) {
    uint32_t& at = glyphs[static_cast<size_t>(c)];
    if (c == 'A' || c == 'X') {
      at = c == 'A' ? class_reel_rom::kLetterAGlyph : class_reel_rom::kLetterXGlyph;
      builder.PutBytes(at, glyph(c));
    } else {
      at = builder.Add(glyph(c));
    }
  }
  const uint32_t table = builder.Allocate(4 * glyphs.size());
  for (size_t code = 0; code < glyphs.size(); ++code)
    builder.Put32(table + 4 * static_cast<uint32_t>(code),
                  glyphs[code] ? glyphs[code] : class_reel_rom::kLetterXGlyph);
  // The letters' colours, every one white: the entrance sweeps through
  // colours 2 to 15 of them. The same address holds the compressed tiles
  // of the class names' small sprite font, which the class choice and the
  // class reel's statistics decompress: the first four bytes, colours 0
  // and 1 (transparent, and never swept), are a header of a plain block of
  // no bytes. As colour 1 was white, the header asked for a block of eight
  // megabytes, and its copy filled the sprite tiles from the font's place
  // on with these colours: white blocks for the name's letters, and the
  // platforms' and the preview's tiles overwritten. There is no room for a
  // font here: the next picture of the class reel starts 412 bytes on.
  builder.Put16(kClassNameFontTilesRom, 0);
  builder.Put16(kClassNameFontTilesRom + 2, 0);
  builder.Put16Run(kClassNameFontTilesRom + 4, 14, 0x7FFF);
  for (int klass = 2; klass <= rules_rom::kClassCount; ++klass) {
    ClassSheet sheet{};
    sheet.nameTextId = static_cast<uint16_t>(kClassReelNameTexts + klass);
    rom.PutClass(klass, sheet);
    rom.SetText(sheet.nameTextId, std::string("Class ") + static_cast<char>('A' + (klass - 2) % 26));
  }
}

// Every class a description, as the status screen's help on the class
// reads it: the foot soldiers' and the squires' their own, every other
// class still without one the reel's. Last of the road's classes: the
// preparations put the squires' and the promoted classes' sheets anew.
void PutClassDescriptions(RulesRom& rom) {
  RomBuilder& builder = rom.Builder();
  int next = kFirstClassAboutText;
  const auto freeText = [&] {
    while (next < kClassAboutTextsEnd && rom.HasText(next)) ++next;
    if (next >= kClassAboutTextsEnd) {
      std::fprintf(stderr, "main road: no message id left for the class descriptions\n");
      std::abort();
    }
    return next++;
  };
  const struct {
    int klass;
    const char* about;
  } own[] = {{kFootClass, "A soldier on foot, sword in hand"},
             {road_preparations_rom::kRecruitClass, "A young soldier still in training"}};
  int reelText = 0;
  for (int klass = 1; klass <= rules_rom::kClassCount; ++klass) {
    const uint32_t field = rules_rom::kClassSheets + static_cast<uint32_t>(sizeof(ClassSheet) * (klass - 1)) +
                           offsetof(ClassSheet, descriptionTextId);
    uint16_t id = 0;
    builder.Read(field, &id, sizeof id);
    if (id != 0) continue;
    const char* about = nullptr;
    for (const auto& entry : own)
      if (entry.klass == klass) about = entry.about;
    if (about) {
      id = static_cast<uint16_t>(freeText());
      rom.SetText(id, about);
    } else {
      if (reelText == 0) {
        reelText = freeText();
        rom.SetText(reelText, "A class the march may meet");
      }
      id = static_cast<uint16_t>(reelText);
    }
    builder.Put16(field, id);
  }
}

}  // namespace

const std::vector<std::string>& MapRows() {
  static const std::vector<std::string> rows = {
      "...............",  //
      "..........f....",  //
      "............f..",  //
      "......f........",  //
      "...............",  //
      "...............",  //
      "...............",  //
      "......f....f...",  //
      "...............",  //
      "...............",  //
  };
  return rows;
}

const std::vector<int>& Songs() {
  static const std::vector<int> songs = [] {
    std::vector<int> ids = {kTitleSong, kIntroSong, kPlayerSong, kEnemySong, kOtherSong};
    for (const int id : kSounds) ids.push_back(id);
    return ids;
  }();
  return songs;
}

void PutNewGameIntroPictures(RomBuilder& rom, const std::array<IntroHolds, kLanguageCount>& holds) {
  for (int language = 0; language < kLanguageCount; ++language) {
    std::vector<uint8_t> list;
    for (int page = 0; page < kNewGameIntroPages; ++page) {
      const auto marker = static_cast<uint8_t>(0x10 * language + page + 1);
      const std::vector<uint8_t> block = {1, 0, marker, 0, marker, 0};
      NewGameIntroPage record = {};
      record.tiles = rom.Add(EncodeLz77(std::vector<uint8_t>(32, marker)));
      record.tileBlock = rom.Add(EncodeLz77(block));
      record.holdFrames = static_cast<int16_t>(holds[language][page]);
      const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
      list.insert(list.end(), bytes, bytes + sizeof record);
    }
    rom.Put32(kNewGameIntroPageListsRom + 4u * language, rom.Add(list));
  }
  constexpr uint16_t kWhite = 0x7FFF;
  for (int i = 0; i < kColorsPerPalette; ++i) {
    rom.Put16(kNewGameIntroPageColorsRom + 2u * i, i == 1 ? kWhite : static_cast<uint16_t>(i * 0x0421));
    rom.Put16(kBackdropPalettesRom + kPaletteBytes + 2u * i, static_cast<uint16_t>(0x1000 + i));
  }
  rom.PutBytes(kCrestTilesRom, EncodeLz77(std::vector<uint8_t>(32, 0x55)));
  for (int i = 0; i < 48; ++i) rom.Put16(kCrestColorsRom + 2u * i, static_cast<uint16_t>(0x2000 + i));
  // The crest's 2 x 2 byte map {1, 2} over {3, 4}, stored bottom row first.
  rom.PutBytes(kCrestByteMapRom, std::vector<uint8_t>{1, 1, 1, 2, 3, 4});
  rom.PutBytes(kBackdropTilesRom, EncodeLz77(std::vector<uint8_t>(64, 0x66)));
}

namespace {

void WriteMainRoadContent(RulesRom& rom, const OpeningChanges& changes) {
  RomBuilder& builder = rom.Builder();
  // The road's parts each give their own words: two that meant different
  // words for one message fail here instead of one screen reading the
  // other's.
  rom.KeepOneTextPerId(true);
  PutBootScreenPictures(builder);
  PutTitleScreenPictures(builder);
  // The boot screens and the title drawn for a person to read.
  PutReadableBootScreens(builder);
  PutReadableOpeningCaption(builder);
  PutReadableWipeScenesCaption(builder);
  PutReadableOpeningBackdrop(builder);
  PutReadableOpeningTextScenes(builder);
  PutReadableOpeningStars(builder);
  PutReadableTitleScreen(builder);
  // The title prompt's five equal pointers read, one word earlier, as a
  // moving-unit sprite table to the program's start-up search; a word
  // that is no ROM address before them keeps the search from taking them.
  builder.Put32(kTitlePromptTable - 4, 0xFFFFFFFF);
  IntroHolds holds;
  holds.fill(1);
  std::array<IntroHolds, kLanguageCount> all;
  all.fill(holds);
  PutNewGameIntroPictures(builder, all);
  // The road's intro shows pages a person can read, and the title
  // sequence before each chapter pictures of its own.
  intro_pictures_rom::PutNewGameIntroPages(builder, 1);
  intro_pictures_rom::PutChapterIntroPictures(builder);
  PutRoadSongs(builder);
  PutUnitsAndClass(rom);
  map_sprite_rom::PutFigureTable(builder, kMapSpriteTable);
  // One colour per army, the hand, the cursor, the phase banners, the unit
  // window's digits, the unit and goal windows' frames and the path arrow.
  map_interface_rom::PutArmyColors(builder);
  map_interface_rom::PutMapInterfaceSheet(builder);
  map_interface_rom::PutPhaseBanners(builder);
  map_interface_rom::PutHpDigits(builder);
  map_interface_rom::PutSideWindowFrames(builder);
  map_interface_rom::PutPathArrow(builder);
  map_interface_rom::PutMinimap(builder);
  // The forecast's frames, the HP windows of staves and items, the terrain
  // window.
  road_battle_map::PutMapBattleWindows(rom);
  // A unit under the cursor or on its way is drawn from its class's walking
  // pictures, in the same palettes: without them it would vanish. A whole
  // disc over its cell in the units' colour shows where it is.
  move_unit_rom::PutFigureCellTable(builder, kMoveUnitSpriteTable, 1);
  range_square_rom::PutReadableSquares(builder);
  // Letters, frames and skins a person can read the menus by.
  PutReadableFont(builder);
  PutReadableWindowSkins(builder);
  PutReadableFileMenuLabels(builder);
  rom.SetText(kWaitText, "Wait");
  rom.SetText(kEndText, "End");
  map_menu_lists_rom::PutUnitListAndOptionsPictures(rom, 3, kFootClass);
  PutReadableMenuTexts(rom);
  // The labels of the map's windows, which the class reel's stats share,
  // and the reel's class names.
  PutReadableMapWindowTexts(rom);
  // R's help box: its frame and the words of every help item.
  road_help::PutHelpBox(rom);
  PutClassReelNames(rom);
  PutReadableClassReelStars(builder);
  choice_screens_rom::PutLanguageChoicePictures(builder);
  choice_screens_rom::PutFileMenuPictures(rom);
  choice_screens_rom::PutModeChoicePictures(rom);
  choice_screens_rom::PutEmptySlotTitle(builder);
  // Every map event ends through the epilogue: here, nothing more.
  EventScript().End().PlaceAt(builder, kEventEpilogueScript);
  suspend_event_rom::PutSuspendScript(builder);

  // Before chapter 0 the new game crosses the world map: its story step
  // plays chapter 0's story script (the lord's node 0 leads to itself),
  // which shows the country and the lord walking to his node; then the
  // scene asks to leave, so the world map enters node 0.
  const uint32_t story = road_world_map::PutWorldMapPass(builder, kFootClass);
  builder.Put32(kWorldMapStoryScripts + 4u * kFirstChapterStoryIndex, story);

  // Chapter 0 ends at its second player phase: it is won, and chapter 2
  // follows at once, after the save. The world map is passed by, so the
  // ending shows chapter 2's node and makes it the story destination, as
  // the story scene there would.
  EventScript endingScript;
  endingScript.Op(0x93, 0, {0, kNextChapterNode, 0}).Op(0x9B, 0, {0, kNextChapterNode, 0});
  // The guide gains its first entries (a permanent flag each).
  for (const int flag : road_extras_rom::kGuideUnlockFlags)
    endingScript.Op(0x02, kEventSetEventFlag, {static_cast<uint16_t>(flag)});
  const uint32_t ending = endingScript.Op(0x2A, 2, {kNextChapter}).End().Place(builder);
  std::vector<uint32_t> turnList = {2u | kEndingFlag << 16, ending,
                                    static_cast<uint32_t>(kEndingTurn | kEndingTurn << 8)};
  turnList.push_back(0);
  int nextAsset = 1;  // entry 0 stays 0: "none" for the second tile set
  PutChapter(rom, kFirstChapter, nextAsset, kFirstChapterUnits, AddWords(builder, turnList));
  // Chapter 2 opens with the preparations and is won by routing its foes;
  // chapter 3 follows as chapter 2 followed chapter 0.
  ChapterPlan next;
  next.goalKind = kGoalDefeatAll;
  next.preparations = true;
  next.changes = changes;
  road_battle::QueueFirstBattleStrikes(next.openingTail);
  // The action that defeats the last foe reaches the goal: the ending
  // follows it, as a chapter's own events tell the game.
  const uint32_t goalReached = EventScript()
                                   .Op(0x02, kEventSetEventFlag, {static_cast<uint16_t>(kGoalReachedFlag)})
                                   .End()
                                   .Place(builder);
  next.afterAction = AddWords(
      builder, {1u | kGoalReachedFlag << 16, goalReached, static_cast<uint32_t>(kNoEnemyLeftFlag), 0u});
  // The world map's current node (the first shown and marked one) moves
  // from chapter 2's node to chapter 3's.
  next.ending = EventScript()
                    .Op(0x94, 0, {0, kNextChapterNode, 0})
                    .Op(0x93, 0, {0, kLastChapterNode, 0})
                    .Op(0x9B, 0, {0, kLastChapterNode, 0})
                    .Op(0x2A, 2, {kLastChapter})
                    .End()
                    .Place(builder);
  PutChapter(rom, kNextChapter, nextAsset, kNextChapterUnits, 0, next);
  PutChapter(rom, kLastChapter, nextAsset, kLastChapterUnits, 0);
  status_screens_rom::PutStatusScreenPictures(rom, kFootClass, kFirstChapter, kNextChapter);
  status_screens_rom::PutGoal(rom, kLastChapter);
  convoy_screen_rom::PutConvoyScreenPictures(rom);
  // The file menu's extras and the link arena.
  road_extras_rom::PutRoadExtras(rom);
  // Every other table the program looks for at start-up, once.
  road_rom_tables::PutFinderTables(builder);
  // Chapter 2's preparations. Last: the promoted class copies the foot
  // soldiers' finished sheet, and the armory keeps the sheets of the items
  // the road already has.
  road_preparations_rom::PutPreparationsContent(rom, kFootClass, kNextChapter);
  // The world map's free cursor, which a game saved there leads to: its
  // displays and words. After the rest: what it adds takes no place another
  // part of the road had.
  road_world_map::PutFreeCursorDisplays(builder);
  road_world_map::PutWorldMapWords(rom);
  PutClassDescriptions(rom);
  // Languages 1 to 3 read the road's words too, where no text of their own
  // was given: their screens lay the same words out in their own places.
  const std::map<int, std::string> words = rom.Texts();
  for (const auto& [id, text] : words) {
    // Language 0's words only: a language's own words stay in its block.
    if (id <= 0 || id >= kMessagesPerLanguage) continue;
    for (int language = 1; language <= kRoadLastCopiedLanguage; ++language) {
      const int own = id + language * kMessagesPerLanguage;
      if (!rom.HasText(own)) rom.SetText(own, text);
    }
  }
  rom.KeepOneTextPerId(false);
}

}  // namespace

// Most of the game suite's walks start from this ROM, and writing it costs
// as much as a short walk (three times as much under the sanitizers): a
// process writes the unchanged road once and copies it into each fresh ROM.
void PutMainRoadContent(RulesRom& rom, const OpeningChanges& changes) {
  if (changes.gold != road_preparations_rom::kGold || changes.beforePreparations || !rom.Untouched()) {
    WriteMainRoadContent(rom, changes);
    return;
  }
  static const RulesRom written = [] {
    RulesRom road;
    WriteMainRoadContent(road, {});
    return road;
  }();
  rom = written;
}

}  // namespace main_road
