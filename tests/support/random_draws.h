// How many numbers an operation drew from the calling thread's generator
// (NRand), told from where the generator stands afterwards: for the
// generators whose draw count is their contract (a number per pixel, per
// lattice point, per line).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/base/numeric.h"

namespace kvtest {

// Whether exactly `draws` numbers were drawn since NSrand(seed): the next two
// numbers of the generator are the ones that follow that many. Leaves the
// generator reseeded.
inline ::testing::AssertionResult DrewExactly(uint32_t seed, int64_t draws) {
    const int a = neet::NRand(), b = neet::NRand();
    neet::NSrand(seed);
    for (int64_t i = 0; i < draws; ++i) neet::NRand();
    const int ea = neet::NRand(), eb = neet::NRand();
    if (a == ea && b == eb) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the generator does not stand " << draws << " numbers after the seed";
}

}  // namespace kvtest
