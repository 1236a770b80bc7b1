#include "engine/image/dither_table.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace neet {
namespace {

std::vector<uint8_t> ReadTable() {
    std::vector<uint8_t> t(512 * 512);
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) t[y * 512 + x] = DitherTableGet(x, y);
    return t;
}

TEST(DitherTable, IsFilledBeforeAnyRefill) {
    // CTest runs each test in its own process, so nothing has refilled the
    // table here: it must already hold spread-out random values, not zeros.
    const auto t = ReadTable();
    int histogram[4] = {};
    for (uint8_t v : t) histogram[v >> 6]++;
    for (int q : histogram) EXPECT_NEAR(q, 512 * 512 / 4, 2000);
}

TEST(DitherTable, CoordinatesWrapModulo512AlsoWhenNegative) {
    DitherTableUpdate(1234u);
    struct Case {
        int x, y, wx, wy;
    } cases[] = {{512, -1, 0, 511}, {-1, 0, 511, 0}, {1024 + 3, 513, 3, 1}, {-512, -513, 0, 511}};
    for (const auto& c : cases)
        EXPECT_EQ(DitherTableGet(c.x, c.y), DitherTableGet(c.wx, c.wy)) << c.x << "," << c.y;
}

TEST(DitherTable, EqualSeedsGiveEqualTablesAndRefillsChangeIt) {
    DitherTableUpdate(77u);
    const auto a = ReadTable();
    DitherTableUpdate(78u);
    const auto b = ReadTable();
    DitherTableUpdate(77u);
    EXPECT_EQ(ReadTable(), a);
    EXPECT_NE(a, b);
    DitherTableUpdate();
    const auto c = ReadTable();
    DitherTableUpdate();  // within the same tick the table must still change
    EXPECT_NE(ReadTable(), c);
}

// A fill on a worker thread that reads the table while the stroke's end
// refills it must see one whole table, never a mixture of old and new.
TEST(DitherTable, ReaderUnderScopeSeesOneWholeTableDuringRefills) {
    DitherTableUpdate(1u);
    const auto a = ReadTable();
    DitherTableUpdate(2u);
    const auto b = ReadTable();

    std::atomic<bool> stop{false};
    std::thread refiller([&] {
        uint32_t seed = 1;
        while (!stop.load()) {
            DitherTableUpdate(seed);
            seed = 3 - seed;
        }
    });
    int mixed = 0;
    for (int round = 0; round < 20; round++) {
        std::vector<uint8_t> seen;
        std::thread reader([&] {
            CDitherTableScope scope;
            seen = ReadTable();
        });
        reader.join();
        if (seen != a && seen != b) mixed++;
    }
    stop = true;
    refiller.join();
    EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace neet
