// The checked conversions every reader of outside numbers goes through: the edges of each type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Checked.h"

using namespace eng;

// Pins numeric conversions and arithmetic at the edge of each type: a value, product or sum that
// does not fit comes back as a result that tests false, while saturatingAdd clamps into the range
// given by its last two arguments.
TEST(Checked, ConversionsRefuseWhatTheTargetCannotHold) {
    const double nan = std::nan(""), inf = INFINITY;
    EXPECT_FALSE(checkedCast<int64_t>(1e30));
    EXPECT_FALSE(checkedCast<int64_t>(9223372036854775808.0));  // 2^63, just past the top
    EXPECT_EQ(checkedCast<int64_t>(-9223372036854775808.0), INT64_MIN);
    EXPECT_FALSE(checkedCast<uint64_t>(nan));
    EXPECT_FALSE(checkedCast<uint64_t>(-inf));
    EXPECT_FALSE(checkedCast<uint64_t>(-1.0));
    EXPECT_EQ(checkedCast<uint64_t>(-0.5), 0u);  // the fraction goes, as a cast does
    // The fraction is cut before the range decides, so 2147483647.9 still fits while 2147483648.0
    // does not. Comparing the double with INT32_MAX directly would refuse both.
    EXPECT_EQ(checkedCast<int>(2147483647.9), 2147483647);
    EXPECT_FALSE(checkedCast<int>(2147483648.0));
    EXPECT_FALSE(checkedCast<int>(float(3e9)));
    EXPECT_FALSE(checkedCast<float>(1e300));
    EXPECT_FALSE(checkedCast<float>(nan));
    EXPECT_EQ(checkedCast<float>(0.25), 0.25f);
    EXPECT_FALSE(checkedCast<int>(int64_t(1) << 40));
    EXPECT_FALSE(checkedCast<uint32_t>(int64_t(-1)));
    EXPECT_EQ(checkedCast<uint8_t>(255), 255);
    EXPECT_FALSE(checkedCast<int>(5.0, 0, 4));
    EXPECT_EQ(checkedCast<int>(4.0, 0, 4), 4);
}

TEST(Checked, ProductsSumsAndSaturatedBalances) {
    EXPECT_FALSE(checkedMul(4194304, 4096));
    EXPECT_EQ(checkedMul(65536, 256), 16777216);
    EXPECT_FALSE(checkedAdd(INT32_MAX, 1));
    EXPECT_EQ(saturatingAdd(999999990, 50, 0, 999999999), 999999999);
    // The true sum, 4294967289, does not fit an int, so it cannot be formed in int first and
    // clamped afterwards.
    EXPECT_EQ(saturatingAdd(INT32_MAX - 5, INT32_MAX, 0, 999999999), 999999999);
    EXPECT_EQ(saturatingAdd(10, -50, 0, 999999999), 0);
    EXPECT_EQ(saturatingAdd(INT32_MIN, -1, 0, 999999999), 0);
}
