#include "mapplay/trade_screen.h"

// NOT BUILT YET: the trade screen; nothing opens.
void OpenTradeScreen(MapUnit*, MapUnit*) {}

// NOT BUILT YET: the trade screen's tutorial routines.
void StartTradeHand(Proc*) {}
int TradeTutorialWait(Proc*) { return 0; }
void SetTradeTutorialStep2(Proc*) {}
void SetTradeTutorialStep3(Proc*) {}
void SetTradeTutorialStep5(Proc*) {}
void SetTradeTutorialStep7(Proc*) {}
void SetTradeTutorialStep8(Proc*) {}
