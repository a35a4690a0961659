// How far into the story each chapter lies, for the class reel's choice of
// classes: one value per chapter 2..62, the later story paths counted from
// where they split.
#pragma once

#include <cstdint>

constexpr int kChapterProgressFirst = 2;
constexpr int kChapterProgressCount = 61;  // chapters 2..62

extern const int32_t kChapterProgressTable[kChapterProgressCount];
