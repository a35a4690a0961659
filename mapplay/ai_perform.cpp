#include "mapplay/ai_perform.h"

// NOT BUILT YET: performing; the decision is dropped.
const ProcCommand kAiPerformScript[] = {ProcCmdName("E_CPPERFORM"), ProcCmdEnd()};

void StartAiTargetCursor(int, int, int, Proc*) {}
