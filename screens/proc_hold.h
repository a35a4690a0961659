// Holding one process: a held process's script and per-frame routine do not
// run (its children still do) until it is released as often as it was held.
#pragma once

struct Proc;

void ProcHold(Proc* proc);     // hold count + 1
void ProcRelease(Proc* proc);  // hold count - 1, not below zero
