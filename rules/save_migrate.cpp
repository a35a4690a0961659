#include "rules/save_migrate.h"

// NOT BUILT YET: save migration.
void SaveMigrate() {}
