// Point comparisons shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/base/vector2.h"

namespace kvtest {

using Pt = neet::CVector2<double>;
using Pts = std::vector<Pt>;

// Compares both coordinates within tol, reporting each axis on its own.
inline void ExpectPoint(const Pt& got, const Pt& want, double tol = 1e-9) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
}

// Stops at a size mismatch; otherwise it checks point by point and tags each failure with its
// index.
inline void ExpectPoints(const Pts& got, const Pts& want, double tol = 1e-9) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "point " << i);
        ExpectPoint(got[i], want[i], tol);
    }
}

}  // namespace kvtest
