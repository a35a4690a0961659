/*
 * Counts the holds on a process within 0..255 and ignores null.
 */
#include "screens/proc_hold.h"

#include "engine/core/proc.h"

void ProcHold(Proc* proc) {
  if (proc && proc->holdCount < 0xFF) ++proc->holdCount;
}

void ProcRelease(Proc* proc) {
  if (proc && proc->holdCount > 0) --proc->holdCount;
}
