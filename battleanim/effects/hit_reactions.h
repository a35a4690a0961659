// The reactions to a blow: HP bars, dodges, no-damage shakes and deaths.
#pragma once

struct AnimInstance;

bool AreHpBarEffectsIdle();         // no HP bar and no spell effect runs
void NoAnimCommand(AnimInstance*);  // command 61's own handler: nothing
