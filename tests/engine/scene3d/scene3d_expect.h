// Vector comparisons shared by the 3D scene tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/scene3d/math3d.h"

namespace kvtest {

using V3 = neet::CVector3;

inline void ExpectVec(const V3& got, const V3& want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

inline void ExpectSameVec(const V3& got, const V3& want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

}  // namespace kvtest
