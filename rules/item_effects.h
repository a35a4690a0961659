// Item and staff effects: what using an item or staff does to its user, its
// target or the target tile.
#pragma once

struct Proc;

void ExecuteItemEffect(Proc* caller);  // the item in the action's slot, on the action's target
void UnlockAtTargetTile();             // the door or chest at the action's target tile opens
