#include "common/IntText.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace qx;

TEST(IntText, AcceptsTheLenientForms)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"12", 12},
        {"  12", 12},
        {"+7", 7},
        {"-7", -7},
        {"0x0A", 10},
        {"0X0a", 10},
        {"$ff", 255},
        {"x10", 16},
        {"X10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"007", 7},
        {"0", 0},
    };
    for (const auto& [text, value] : cases) {
        const auto r = intText(text);
        ASSERT_TRUE(r.has_value()) << text;
        EXPECT_EQ(*r, value) << text;
    }
}

TEST(IntText, RefusesEverythingElse)
{
    for (const char* text : {"", "   ", "12 ", "1 2", "abc", "0x", "$", "+", "-", "2147483648", "-2147483649",
                             "$123456789", "1.5", "12a", "0xG", "\t12", "--1"}) {
        EXPECT_FALSE(intText(text).has_value()) << '"' << text << '"';
    }
}

TEST(IntText, SixtyFourBitReadsWiderValues)
{
    EXPECT_EQ(intText64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(intText64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(intText64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(intText64("0xFFFFFFFF"), 4294967295LL);
    EXPECT_FALSE(intText64("9223372036854775808").has_value());
    EXPECT_EQ(intTextOr("x", 244), 244);
}

TEST(IntText, HexDigitReadsTheSixteenDigitsInEitherCase)
{
    const std::string digits = "0123456789abcdef";
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(hexDigit(digits[size_t(v)]), v);
        EXPECT_EQ(hexDigit(char(std::toupper(digits[size_t(v)]))), v);
    }
    for (char c : {'g', 'G', 'x', ' ', '/', ':', '@', '`', '\0', '-'})
        EXPECT_EQ(hexDigit(c), -1) << int(c);
}
