#include "data/spell_effects_weapons.h"

#include <iterator>

#include "data/spell_effect_starters.h"

namespace {

constexpr EfxTimelineRow kDummymagicRows[] = {
    {1, 1, kEfxFrameFixed, kEfxActHit, kEfxAtOpponent, 0, nullptr, {kEfxHitMarkOnly}},
    {10, 10, kEfxFrameFixed, kEfxActEnd, kEfxAtCaster, 0, nullptr, {kEfxEndTurnMark}},
};

}  // namespace

const EfxTimeline kDummymagicTimeline = {
    .header = {EfxTimelineScript("efxDummymagic"), kEfxLayerTimeline, kSpellEffectTree, 0, 1},
    .rows = kDummymagicRows,
    .rowCount = static_cast<uint16_t>(std::size(kDummymagicRows)),
};

const EfxStarterRow kDummymagicStarter = {&kDummymagicTimeline, 0, 0, 0, 0};
