// The link arena's records in the save memory as a practice leaves them,
// for the tests that open the arena's rankings and rules.
#pragma once

namespace arena_records {

// A team kept in the arena's first slot, "KEPT": one unit of `character`
// in class `unitClass` at level 1; and the rules entry unlocked. The
// arena's save block must be valid.
void PutPracticeRecords(int character, int unitClass);

}  // namespace arena_records
