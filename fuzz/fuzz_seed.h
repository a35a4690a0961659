// Writing a fuzz target's starting inputs: with KVD_FUZZ_SEEDS=<directory>
// a target writes inputs made with the tests' builders there and exits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Writes `bytes` as <directory>/seed-<n>; a file that cannot be opened is
// skipped.
inline void WriteFuzzSeed(const char* directory, int n, const std::vector<uint8_t>& bytes) {
  const std::string path = std::string(directory) + "/seed-" + std::to_string(n);
  if (FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
}
