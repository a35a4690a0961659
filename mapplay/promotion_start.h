// Promotion started from the map.
#pragma once

struct Proc;

// The action's subject uses its promotion item; a blocking child.
void StartPromotionItemMapProc(Proc* parent);
