/*
 * Loads the tiles and colours for the team in gPlayState.phase, then runs the phase banner with
 * that byte set to 0. LoadArenaBanner has to come first in the script, because it picks everything
 * by team before it saves and clears the phase. EndArenaBanner puts the byte back once
 * WaitForBannerParts has let the script go on, so code that runs in between reads phase 0
 * whichever team is on move.
 */
#include "link/arena_phase_banner.h"

#include <cstring>

#include "engine/core/play_state.h"
#include "engine/core/ram_layout.h"
#include "engine/display/palette.h"
#include "engine/display/shadows.h"
#include "engine/graphics/copy.h"
#include "engine/sound/music_control.h"
#include "engine/text/font.h"
#include "flow/screen_display.h"
#include "mapplay/windows/phase_display.h"
#include "port/core/io_registers.h"
#include "port/core/log.h"
#include "port/core/memory_map.h"

namespace {

constexpr uint32_t kArenaBannerTextTable = 0x087C0E70;  // by language
// Per language: the four teams' pictures (by the phase byte), then the tile
// the picture goes to.
constexpr uint32_t kArenaBannerPictureTable = 0x080DAF00;
constexpr uint32_t kArenaBannerPictureRowBytes = 20;
constexpr uint32_t kArenaBannerPictureTileOffset = 16;
constexpr int kArenaBannerPictureTiles = 3;   // a square of 3 x 3 tiles
constexpr int kArenaBannerSheetColumns = 32;  // the banner text's tiles, 32 to a row
constexpr int kArenaBannerTeams = 4;
// In team order, not address order: team 1 takes 0x087D19A4 and team 2 takes 0x087D1984.
constexpr uint32_t kArenaBannerBandColors[kArenaBannerTeams] = {0x087D1964, 0x087D19A4, 0x087D1984,
                                                                0x087D19C4};
constexpr int kArenaBannerBandBank = 5;
constexpr int kArenaBannerBadgeBank = 2;
constexpr int kArenaBannerSong = 52;

// The phase byte while the banner runs (it shows as the player's phase).
uint32_t gArenaBannerSavedPhase;
// A team whose picture the ROM lacks is reported at its first banner only.
bool gArenaBannerPictureReported[kArenaBannerTeams];

void LoadTeamPicture(int team) {
  const uint32_t row =
      kArenaBannerPictureTable + kArenaBannerPictureRowBytes * static_cast<uint32_t>(TextLanguage());
  const uint32_t* addresses = RomData<uint32_t>(row, kArenaBannerPictureRowBytes);
  if (!addresses) return;
  const uint8_t* packed = RomData(addresses[team], 4);
  // A picture address that gives no data counts as size 0, so it ends in the same warning as one
  // of the wrong size.
  const uint32_t size = packed ? CompressedDataSize(packed) : 0;
  constexpr uint32_t kNeeded = kArenaBannerPictureTiles * kArenaBannerPictureTiles * kObjTileBytes;
  // The copy below reads nine whole tiles, so a smaller picture would bring in old buffer
  // contents, and a larger one than the work buffer would be unpacked past its end.
  if (size < kNeeded || size > static_cast<uint32_t>(kSharedWorkBufferSize)) {
    if (gArenaBannerPictureReported[team]) return;
    gArenaBannerPictureReported[team] = true;
    LogWarning("arena phase banner: team %d's picture at 0x%08X is missing; it is left out", team,
               addresses[team]);
    return;
  }
  Decompress(packed, SharedWorkBuffer());
  uint16_t tileOffset = 0;
  std::memcpy(&tileOffset, reinterpret_cast<const uint8_t*>(addresses) + kArenaBannerPictureTileOffset,
              sizeof tileOffset);
  uint8_t* sheet = ConsoleAddress<uint8_t>(kPhaseBannerTextVram + kObjTileBytes * (tileOffset & 0x3FFu));
  // The unpacked picture has 3 tiles to a row but the sheet has 32, so each row is copied by
  // itself: row 1 goes from picture tile 3 to sheet tile tileOffset + 32.
  for (int r = 0; r < kArenaBannerPictureTiles; ++r) {
    std::memcpy(sheet + r * kArenaBannerSheetColumns * kObjTileBytes,
                SharedWorkBuffer() + r * kArenaBannerPictureTiles * kObjTileBytes,
                kArenaBannerPictureTiles * kObjTileBytes);
  }
}

void LoadArenaBanner(Proc*) {
  const int team = gPlayState.phase & (kArenaBannerTeams - 1);
  DecompressRomData(kPhaseBadgeTilesRom, kPhaseBadgeTilesVram);
  DecompressRomData(kWipeBandTilesRom, kWipeBandTilesVram);
  DecompressRomData(RomAddressAt(kArenaBannerTextTable + 4u * TextLanguage()), kPhaseBannerTextVram);
  // Must follow the text, since the picture is written into the same sheet and unpacking the text
  // afterwards could cover it.
  LoadTeamPicture(team);
  LoadRomColors(kArenaBannerBandColors[team], kArenaBannerBandBank * kPaletteBytes, 16);
  LoadRomColors(kPhaseBannerObjColors[team], (kFirstSpritePalette + kArenaBannerBadgeBank) * kPaletteBytes,
                16);
  gArenaBannerSavedPhase = gPlayState.phase;
  gPlayState.phase = 0;
}

void PlayArenaBattleSong(Proc*) { ChangeMusic(kArenaBannerSong, nullptr); }

void EndArenaBanner(Proc*) {
  gPlayState.phase = static_cast<uint8_t>(gArenaBannerSavedPhase);
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  ClearBlendEffect();
  // BG0 gets priority 0 and so lies in front, with each later background behind the one before.
  for (int bg = 0; bg < kBgCount; ++bg) SetBgPriority(bg, bg);
}

}  // namespace

const ProcCommand kArenaPhaseBannerScript[] = {
    ProcCmdCall(LoadArenaBanner),          ProcCmdYield(),
    ProcCmdCall(StartPhaseBannerPieces),   ProcCmdCall(SetUpPhaseBanner),
    ProcCmdSetRoutine(WaitForBannerParts), ProcCmdCall(PlayArenaBattleSong),
    ProcCmdCall(EndArenaBanner),           ProcCmdEnd(),
};

Proc* StartArenaPhaseBanner(Proc* parent) { return ProcSpawnBlocking(kArenaPhaseBannerScript, parent); }
