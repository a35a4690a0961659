/*
 * Gives the story position of a chapter, read at the chapter number minus 2.
 */
#include "data/chapter_progress_table.h"

#include <array>

// Chapters 10 and 23 both hold 8, where the second path starts counting beside the first. Each
// path climbs to 19 and repeats it for its last chapter, 22 and 35.
const int32_t kChapterProgressTable[] = {
    1,  2,  3,  4,  4,                                                          // 2..6
    5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,                 // 7..21
    19,                                                                         // 22
    8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,                             // 23..34
    19,                                                                         // 35
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0, 0, 0, 0,  // 36..55
    7,                                                                          // 56
    0,  0,  0,  0,                                                              // 57..60
    10, 10,                                                                     // 61, 62
};
static_assert(std::size(kChapterProgressTable) == kChapterProgressCount);
