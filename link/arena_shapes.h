// The shapes of the link arena screens' sprites, in the sprite-list format
// (count, then y, x and tile words per sprite). The console took them from
// its own data; these are the port's own drawings of the same kind, so only
// their placement, layers, palettes and frame counts follow the game. Tile
// numbers count from the widget's own tile base.
#pragma once

#include <cstdint>

constexpr int kArenaArrowFrames = 6;  // the lobby's and the scroll bar's arrows
constexpr int kArenaKeyHighlightSizes = 5;
constexpr int kArenaBurstFrames = 15;

enum ArenaShape : uint8_t {
  kArenaShapeTitle,  // a 10 x 2-tile screen title
  kArenaShapeLobbyButton0,
  kArenaShapeLobbyButtonLast = kArenaShapeLobbyButton0 + 4,
  kArenaShapeOpponentCount0,  // practice opponents 0, 1, 2
  kArenaShapeOpponentCountLast = kArenaShapeOpponentCount0 + 2,
  kArenaShapeLeftArrow0,
  kArenaShapeRightArrow0 = kArenaShapeLeftArrow0 + kArenaArrowFrames,
  kArenaShapeScrollTrack = kArenaShapeRightArrow0 + kArenaArrowFrames,
  kArenaShapeScrollThumb,
  kArenaShapeScrollThumbEnd,
  kArenaShapeScrollTopCap,
  kArenaShapeScrollBottomCap,  // the top cap flipped
  kArenaShapeScrollUpArrow0,
  kArenaShapeScrollDownArrow0 = kArenaShapeScrollUpArrow0 + kArenaArrowFrames,
  kArenaShapeListFrame = kArenaShapeScrollDownArrow0 + kArenaArrowFrames,
  kArenaShapeActionRow,
  kArenaShapeActionRowMarked,
  kArenaShapePracticeEntry,
  kArenaShapePracticeHighlight,
  kArenaShapeTeamMarker,
  kArenaShapeStartPrompt,  // affine group 0
  kArenaShapeMarker,
  kArenaShapeKeyHighlight0,
  kArenaShapeCaret = kArenaShapeKeyHighlight0 + kArenaKeyHighlightSizes,
  kArenaShapeNameFrameRight,  // at (96, 32)
  kArenaShapeNameFrameLeft,   // at (80, 32)
  kArenaShapeButtonHint,
  kArenaShapeRuleBullet,
  kArenaShapeBurstTopLeft,
  kArenaShapeBurstTopRight,
  kArenaShapeBurstBottomLeft,
  kArenaShapeBurstBottomRight,
  kArenaShapePlayerMarker,
  kArenaShapePlayerLabel0,  // affine group i for position i
  kArenaShapePlayerPointerLeft = kArenaShapePlayerLabel0 + 4,
  kArenaShapePlayerPointerRight,
  kArenaShapeRankHighlight,
  kArenaShapeWindow,
  kArenaShapeCoveredTop,  // a covered unit's marker, upper and lower half
  kArenaShapeCoveredBottom,
  kArenaShapeStandingsTeamPiece,  // a standings row's piece in its team's colours
  kArenaShapeCount,
};

const uint16_t* ArenaShapeList(ArenaShape shape);
inline ArenaShape ArenaShapeAt(ArenaShape first, int index) { return static_cast<ArenaShape>(first + index); }

// The selection burst's corners stand b pixels above and below and c pixels
// to the side of its point, frame by frame.
struct ArenaBurstSpread {
  int8_t b;
  int8_t c;
};
extern const ArenaBurstSpread kArenaBurstSpreads[kArenaBurstFrames];
