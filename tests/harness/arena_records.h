// The link arena's records in the save memory as a practice leaves them,
// for the tests that open the arena's rankings and rules.
#pragma once

namespace arena_records {

// A team kept in the arena's first slot, "KEPT": one unit of `character`
// in class `unitClass` at level 1; and the rules entry unlocked. The
// arena's save block must be valid.
void PutPracticeRecords(int character, int unitClass);

// A team kept in the arena's first slot, "KEPT", ready for a practice
// battle: one unit of `character` in class `unitClass` at level 3, 18 HP,
// armed with `weapon` (30 uses). Makes the arena's save block valid first.
void PutPracticeTeam(int character, int unitClass, int weapon);

}  // namespace arena_records
