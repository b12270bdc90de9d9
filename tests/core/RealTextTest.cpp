#include "common/RealText.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(RealText, ShortestGeneralForm)
{
    const std::pair<double, const char*> cases[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {1e20, "1E20"},
        {1e-7, "1E-7"},
        {0.0001, "0.0001"},
        {100, "100"},
        {123456789012345678.0, "1.23456789012346E17"},
        {0.1, "0.1"},
        {1e15, "1E15"},
        {3.4028234663852886e38, "3.40282346638529E38"},
    };
    for (const auto& [v, text] : cases)
        EXPECT_EQ(formatReal(v, '.'), text);
    EXPECT_EQ(formatReal(1.5, ','), "1,5");
}

TEST(RealText, ParsesOnlyTheGivenFormat)
{
    EXPECT_EQ(parseReal("1.5", '.'), 1.5);
    EXPECT_EQ(parseReal("-1,5E2", ','), -150);
    EXPECT_EQ(parseReal("1E20", '.'), 1e20);
    EXPECT_FALSE(parseReal("1,5", '.').has_value());
    EXPECT_FALSE(parseReal("", '.').has_value());
    EXPECT_FALSE(parseReal(" 1", '.').has_value());
    EXPECT_FALSE(parseReal("1e", '.').has_value());
    EXPECT_FALSE(parseReal("abc", '.').has_value());
    EXPECT_EQ(parseReal("+2.", '.'), 2);
    EXPECT_EQ(parseReal(",5", ','), 0.5);
    EXPECT_EQ(parseReal("-0.000125e+3", '.'), -0.125);
    EXPECT_EQ(parseReal("1e-400", '.'), 0);     // too small for a double: zero
    EXPECT_EQ(parseReal("-1000e-330", '.'), 0); // also when the digits stand before the point
    EXPECT_FALSE(parseReal("1e400", '.').has_value());
    EXPECT_FALSE(parseReal("0.01e311", '.').has_value());
    EXPECT_FALSE(parseReal("1e99999999999999999999", '.').has_value());
    EXPECT_EQ(parseReal("1e-99999999999999999999", '.'), 0);
    EXPECT_FALSE(parseReal("1.5.", '.').has_value());
    EXPECT_FALSE(parseReal("--1", '.').has_value());
    EXPECT_FALSE(parseReal("inf", '.').has_value());
    EXPECT_FALSE(parseReal("0x10", '.').has_value());
    EXPECT_EQ(readRealText(" 1,5 ", '.', -1), 1.5);
    EXPECT_EQ(readRealText("1.5", ',', -1), 1.5);
    EXPECT_EQ(readRealText("x", ',', -1), -1);
    EXPECT_EQ(systemDecimalSeparator(';'), ',');
}
