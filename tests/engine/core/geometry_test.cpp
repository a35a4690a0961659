#include "engine/core/geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(GeometryTest, PointInTriangleDependsOnTheWinding) {
  // Clockwise on screen (y down): (0, 0), (10, 0), (0, 10).
  EXPECT_TRUE(IsPointInTriangle(2, 2, 0, 0, 10, 0, 0, 10));
  EXPECT_TRUE(IsPointInTriangle(0, 0, 0, 0, 10, 0, 0, 10));  // a vertex
  EXPECT_TRUE(IsPointInTriangle(5, 5, 0, 0, 10, 0, 0, 10));  // the long edge
  EXPECT_FALSE(IsPointInTriangle(8, 8, 0, 0, 10, 0, 0, 10));
  EXPECT_FALSE(IsPointInTriangle(2, 2, 0, 0, 0, 10, 10, 0));  // the other winding
}

}  // namespace
