// Pinned files for output too long to spell out in a test: a log of a whole
// chapter, a table over the tree. They live in tests/<folder>/golden/<name>.
// Run the test with KVD_UPDATE_GOLDEN=1 to write them anew, and read the
// difference before committing it: a pin shows what changed, not that the
// change is right.
#pragma once

#include <string>

// Where the pinned file `name` of the tests in `folder` lives.
std::string GoldenPath(const std::string& folder, const std::string& name);

// Expects `text` to equal the pinned file, writing the file first when
// KVD_UPDATE_GOLDEN is set. A missing file is a fatal failure that prints
// `text`.
void ExpectMatchesGolden(const std::string& folder, const std::string& name, const std::string& text);
