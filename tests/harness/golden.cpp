/*
 * Compares text byte for byte with a file under the tests' source directory; update mode rewrites
 * it first, then compares all the same.
 */
#include "tests/harness/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

std::string GoldenPath(const std::string& folder, const std::string& name) {
  return std::string(KVD_TESTS_SOURCE_DIR) + "/" + folder + "/golden/" + name;
}

void ExpectMatchesGolden(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string path = GoldenPath(folder, name);
  // Only presence counts, so a value of 0 also rewrites.
  if (std::getenv("KVD_UPDATE_GOLDEN")) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at this statement's end, flushing the text before the read
    // below.
    std::ofstream(path, std::ios::binary) << text;
  }
  std::ifstream golden(path, std::ios::binary);
  ASSERT_TRUE(golden.good()) << "no pinned file at " << path << "; the run's text:\n" << text;
  const std::string pinned{std::istreambuf_iterator<char>(golden), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, pinned) << "differs from " << path;
}
