// Map tile effects and the effect sequences events start.
#pragma once

struct Proc;

void EventEfxSequenceA(Proc* parent);
void EventEfxSequenceB(Proc* parent);
void EventEfxSequenceC(Proc* parent);
void EventEfxSequenceD(Proc* parent);

// The background tile animation centred on a tile, as a blocking child.
void StartItemTileEffectA(Proc* parent, int column, int row);
