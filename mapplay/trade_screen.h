// The trade screen and its tutorial.
#pragma once

struct MapUnit;
struct Proc;

void OpenTradeScreen(MapUnit* unit, MapUnit* other);

void StartTradeHand(Proc* proc);    // starts the pointing-hand proc
int TradeTutorialWait(Proc* proc);  // the tutorial step at 3, 5 or 8, else waits
void SetTradeTutorialStep2(Proc* proc);
void SetTradeTutorialStep3(Proc* proc);
void SetTradeTutorialStep5(Proc* proc);
void SetTradeTutorialStep7(Proc* proc);
void SetTradeTutorialStep8(Proc* proc);
