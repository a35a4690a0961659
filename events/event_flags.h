// Event flags: chapter flags 1..99 and permanent flags from 101; flags 0 and
// 100 are never set.
#pragma once

bool EventFlagIsSet(int flag);
void RaiseEventFlag(int flag);
void ClearEventFlag(int flag);
void StartFixedEventDirect();  // the fixed event script, without the event queue
bool IsRunningEventFlagged();  // a running event has marked itself busy
