// Map tile effects and the effect sequences events start.
#pragma once

struct MapUnit;
struct Proc;

void EventEfxSequenceA(Proc* parent);
void EventEfxSequenceB(Proc* parent);
void EventEfxSequenceC(Proc* parent);
void EventEfxSequenceD(Proc* parent);

// The background tile animation centred on a tile, as a blocking child.
void StartItemTileEffectA(Proc* parent, int column, int row);

// The event unit effects: the effect at a unit, after which the unit shows
// (blocking); the warp's first frames at a unit; ending every warp; and the
// blocking wait that fades the warp's last frame out over `frames` frames.
void StartEventUnitEffect(Proc* parent, MapUnit* unit);
void StartUnitWarpEffect(Proc* parent, MapUnit* unit);
void EndUnitWarpEffect();
void StartWarpEffectWait(Proc* parent, int frames);

// The warp-in effect at a tile (blocking): halfway the unit and fog maps and
// the unit sprites are refreshed, so that a unit created before it shows.
void StartWarpInEffect(Proc* parent, int column, int row);
