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

constexpr uint32_t kBadgeTiles = 0x087B15E4;
constexpr uint32_t kBadgeTilesVram = 0x06014000;
constexpr uint32_t kBandTiles = 0x087B684C;
constexpr uint32_t kBandTilesVram = 0x06002000;
constexpr uint32_t kBannerTextTable = 0x087C0E70;  // by language
constexpr uint32_t kBannerTextVram = 0x06002800;
// Per language: the four teams' pictures (by the phase byte), then the tile
// the picture goes to.
constexpr uint32_t kTeamPictureTable = 0x080DAF00;
constexpr uint32_t kTeamPictureRowBytes = 20;
constexpr uint32_t kTeamPictureTileOffset = 16;
constexpr int kTeamPictureTiles = 3;  // a square of 3 x 3 tiles
constexpr int kTileBytes = 32;
constexpr int kSheetColumns = 32;  // the banner text's tiles, 32 to a row
constexpr int kTeams = 4;
constexpr uint32_t kBandColors[kTeams] = {0x087D1964, 0x087D19A4, 0x087D1984, 0x087D19C4};
constexpr uint32_t kBadgeColors[kTeams] = {0x087B69AC, 0x087B69EC, 0x087B69CC, 0x087B6A0C};
constexpr int kBandBank = 5;
constexpr int kBadgeBank = 2;
constexpr int kArenaBattleSong = 52;

// The phase byte while the banner runs (it shows as the player's phase).
uint32_t gArenaBannerSavedPhase;

void LoadTeamPicture(int team) {
  const uint32_t row = kTeamPictureTable + kTeamPictureRowBytes * static_cast<uint32_t>(TextLanguage());
  const uint32_t* addresses = RomData<uint32_t>(row, kTeamPictureRowBytes);
  if (!addresses) return;
  const uint8_t* packed = RomData(addresses[team], 4);
  const uint32_t size = packed ? CompressedDataSize(packed) : 0;
  constexpr uint32_t kNeeded = kTeamPictureTiles * kTeamPictureTiles * kTileBytes;
  if (size < kNeeded || size > static_cast<uint32_t>(kSharedWorkBufferSize)) {
    LogWarning("arena phase banner: team %d's picture at 0x%08X is missing; it is left out", team,
               addresses[team]);
    return;
  }
  Decompress(packed, SharedWorkBuffer());
  uint16_t tileOffset = 0;
  std::memcpy(&tileOffset, reinterpret_cast<const uint8_t*>(addresses) + kTeamPictureTileOffset,
              sizeof tileOffset);
  uint8_t* sheet = ConsoleAddress<uint8_t>(kBannerTextVram + kTileBytes * (tileOffset & 0x3FFu));
  for (int r = 0; r < kTeamPictureTiles; ++r) {
    std::memcpy(sheet + r * kSheetColumns * kTileBytes,
                SharedWorkBuffer() + r * kTeamPictureTiles * kTileBytes, kTeamPictureTiles * kTileBytes);
  }
}

void LoadArenaBanner(Proc*) {
  const int team = gPlayState.phase & (kTeams - 1);
  DecompressRomData(kBadgeTiles, kBadgeTilesVram);
  DecompressRomData(kBandTiles, kBandTilesVram);
  DecompressRomData(RomAddressAt(kBannerTextTable + 4u * TextLanguage()), kBannerTextVram);
  LoadTeamPicture(team);
  LoadRomColors(kBandColors[team], kBandBank * kPaletteBytes, 16);
  LoadRomColors(kBadgeColors[team], (kFirstSpritePalette + kBadgeBank) * kPaletteBytes, 16);
  gArenaBannerSavedPhase = gPlayState.phase;
  gPlayState.phase = 0;
}

void PlayArenaBattleSong(Proc*) { ChangeMusic(kArenaBattleSong, nullptr); }

void EndArenaBanner(Proc*) {
  gPlayState.phase = static_cast<uint8_t>(gArenaBannerSavedPhase);
  gDisplayRegisterShadow.displayControl &= static_cast<uint16_t>(~kDisplayWindowBits);
  ClearBlendEffect();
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
