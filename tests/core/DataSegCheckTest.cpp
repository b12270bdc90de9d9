#include "eip/DataSegCheck.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qx;

namespace
{

const std::string k2415 = "Param Number %d. The Value must be between %d and %d";
const std::string k2416 = "Param Number %d. The Value must be between %n and %n";

ConfigMember intMember(int64_t min, int64_t max, int64_t value = 0)
{
    ConfigMember m;
    m.DataType = 0xC7;
    m.DataSizeByte = 2;
    m.Min = min;
    m.Max = max;
    m.Value = value;
    return m;
}

ConfigMember realMember(double min, double max, double value = 0)
{
    ConfigMember m;
    m.DataType = 202;
    m.MinReal = min;
    m.MaxReal = max;
    m.ValueReal = value;
    return m;
}

ConfigMember enumMember(int64_t value)
{
    ConfigMember m = intMember(0, 0, value);
    m.Enum = true;
    m.ListEnum = {{1, "On"}, {0, "Off"}};
    return m;
}

} // namespace

TEST(DataSegCheck, Thousands)
{
    const std::tuple<double, char, const char*> cases[] = {
        {0, '.', "0.00"},
        {100, '.', "100.00"},
        {0, ',', "0,00"},
        {100, ',', "100,00"},
        {1e20, ',', "100.000.000.000.000.000.000,00"},
        {-0.004, '.', "-0.00"},
        {1234567.891, '.', "1,234,567.89"},
        {-1234.5, ',', "-1.234,50"},
        {999.999, '.', "1,000.00"},
        {-0.25, '.', "-0.25"},
        {1234, ';', "1.234,00"}, // an unusable separator is taken as ","
    };
    for (const auto& [v, sep, text] : cases)
        EXPECT_EQ(formatThousands(v, sep), text) << v;
    EXPECT_EQ(formatMessage("%d%% of %n, %x %d", {{false, 5, 0}, {true, 0, 1.5}}, '.'), "5% of 1.50, %x %d");
}

TEST(DataSegCheck, CheckPass)
{
    struct Case
    {
        std::vector<ConfigMember> members;
        std::vector<std::string> texts;
        int entry; // 0: passes
        int member;
        const char* message;
    } cases[] = {
        {{intMember(0, 0)}, {"0"}, 0, 0, ""},
        {{intMember(0, 0)}, {"1"}, 2415, 1, "Param Number 1. The Value must be between 0 and 0"},
        {{intMember(-5, 500)}, {"0x1F4"}, 0, 0, ""},
        {{intMember(-5, 500)}, {"-6"}, 2415, 1, "Param Number 1. The Value must be between -5 and 500"},
        {{intMember(-5, 500)}, {"abc"}, 2415, 1, nullptr},
        {{intMember(-5, 500)}, {""}, 2415, 1, nullptr},
        {{intMember(0, 10), realMember(0, 100)},
         {"5", "100.5"},
         2416,
         2,
         "Param Number 2. The Value must be between 0.00 and 100.00"},
        {{realMember(0, 100)}, {"1,5"}, 0, 0, ""},
        {{realMember(0, 100)}, {" 1.5 "}, 0, 0, ""},
        {{realMember(0, 100)}, {"x"}, 2416, 1, nullptr},
        // A REAL's full range, as device files give it: where the minimum less 1 is the minimum
        // itself, a text that is not a number still fails instead of passing as the minimum.
        {{realMember(-3.402823E38, 3.402823E38)}, {"x"}, 2416, 1, nullptr},
        {{realMember(-3.402823E38, 3.402823E38)}, {""}, 2416, 1, nullptr},
        {{realMember(-3.402823E38, 3.402823E38)}, {"-3.402823E38"}, 0, 0, ""},
        {{realMember(1E20, 2E20)}, {"abc"}, 2416, 1, nullptr},
        {{realMember(-1500, 2500.5)},
         {"-1500.01"},
         2416,
         1,
         "Param Number 1. The Value must be between -1,500.00 and 2,500.50"},
        // Enumerated members are not checked, whatever their cell shows.
        {{enumMember(7), intMember(1, 2)}, {"", "3"}, 2415, 2, nullptr},
        // The smallest 64-bit minimum: a text that is not a number still fails.
        {{intMember(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())},
         {"?"},
         2415,
         1,
         nullptr},
        {{intMember(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max())},
         {"-9223372036854775808"},
         0,
         0,
         ""},
        // The first failure is reported.
        {{intMember(0, 1), intMember(0, 1)}, {"2", "3"}, 2415, 1, nullptr},
    };
    for (const auto& c : cases) {
        ConfigDescription tc;
        tc.ListParamObject = c.members;
        const ConfigDescription before = tc;
        const auto failure = checkDataSegValues(tc, c.texts, '.', {k2415, k2416, {}});
        if (c.entry == 0) {
            EXPECT_FALSE(failure.has_value()) << c.texts[0] << ": " << (failure ? failure->message : "");
            continue;
        }
        ASSERT_TRUE(failure.has_value()) << c.texts.back();
        EXPECT_EQ(static_cast<int>(failure->entry), c.entry);
        EXPECT_EQ(failure->member, c.member);
        if (c.message) {
            EXPECT_EQ(failure->message, c.message);
        }
        // Nothing is stored when a member fails.
        for (size_t i = 0; i < tc.ListParamObject.size(); ++i) {
            EXPECT_EQ(tc.ListParamObject[i].Value, before.ListParamObject[i].Value);
            EXPECT_EQ(tc.ListParamObject[i].ValueReal, before.ListParamObject[i].ValueReal);
        }
    }
}

TEST(DataSegCheck, StorePass)
{
    ConfigDescription tc;
    tc.ListParamObject = {intMember(0, 1000, 1), realMember(0, 100, 2), enumMember(1), realMember(-10, 10, 3)};
    const auto failure = checkDataSegValues(tc, {"0x10", "1,5", "ignored", "-2.5E0"}, ',', {k2415, k2416, {}});
    ASSERT_FALSE(failure.has_value());
    EXPECT_EQ(tc.ListParamObject[0].Value, 16);
    EXPECT_EQ(tc.ListParamObject[1].ValueReal, 1.5);
    EXPECT_EQ(tc.ListParamObject[2].Value, 1); // enumerated: set by the drop-down only
    EXPECT_EQ(tc.ListParamObject[3].ValueReal, -2.5);

    // The message in the other number format.
    ConfigDescription real;
    real.ListParamObject = {realMember(0, 1234.5)};
    const auto f = checkDataSegValues(real, {"2000"}, ',', {k2415, k2416, {}});
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->message, "Param Number 1. The Value must be between 0,00 and 1.234,50");

    // No members: passes.
    ConfigDescription none;
    EXPECT_FALSE(checkDataSegValues(none, {}, '.', {k2415, k2416, {}}).has_value());
}

TEST(DataSegCheck, MembersOfFewerThan8BitsFitTheirBits)
{
    // On top of the limits: a 1-bit member takes 0 or 1, a 3-bit one 0..7, a signed 4-bit one
    // -8..7; 8 bits and more, enumerations and padding are not bit-checked.
    auto member = [](const char* bits, int32_t type, int64_t min, int64_t max, bool isEnum = false) {
        ConfigMember m;
        m.BitSize = bits;
        m.DataType = type;
        m.DataSizeByte = 1;
        m.Min = min;
        m.Max = max;
        m.Enum = isEnum;
        return m;
    };
    struct Case
    {
        ConfigMember m;
        const char* text;
        int entry; // 0: passes
    } cases[] = {
        {member("1", 0xC1, 0, 255), "1", 0},
        {member("1", 0xC1, 0, 255), "2", 1300},
        {member("3", 0xC6, 0, 255), "7", 0},
        {member("3", 0xC6, 0, 255), "8", 1300},
        {member("4", 0xC2, -100, 100), "-8", 0},
        {member("4", 0xC2, -100, 100), "-9", 1300},
        {member("4", 0xC2, -100, 100), "8", 1300},
        // The limits are checked first.
        {member("3", 0xC6, 0, 5), "9", 2415},
        {member("8", 0xC6, 0, 255), "255", 0},
        {member("2", 0xC6, 0, 255, true), "ignored", 0},
    };
    for (const Case& c : cases) {
        ConfigDescription tc;
        tc.ListParamObject = {c.m};
        const auto failure = checkDataSegValues(tc, {c.text}, '.', {k2415, k2416, {}});
        EXPECT_EQ(failure ? static_cast<int>(failure->entry) : 0, c.entry) << c.m.BitSize << " bits, " << c.text;
    }
    ConfigDescription tc;
    tc.ListParamObject = {member("8", 0xC6, 0, 255), member("3", 0xC6, 0, 255)};
    const auto f = checkDataSegValues(tc, {"1", "12"}, '.', {k2415, k2416, {}});
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->member, 2);
    EXPECT_EQ(f->message, "Param Number 2. The Value must fit in its 3 bits: between 0 and 7");
    EXPECT_EQ(tc.ListParamObject[0].Value, 0); // nothing stored
}

// One member's value as the editor tints it while typed: the same verdict and message as OK.
TEST(DataSegCheck, OneMemberAsOkJudgesIt)
{
    const std::string t2415 = "Param Number %d. The Value must be between %d and %d";
    const std::string t2416 = "Param Number %d. The Value must be between %n and %n";
    struct Case
    {
        ConfigMember member;
        const char* text;
        const char* message; // empty: passes
    };
    const Case cases[] = {
        {intMember(0, 1000), "1000", ""},
        {intMember(0, 1000), "1001", "Param Number 3. The Value must be between 0 and 1000"},
        {intMember(0, 1000), "0x10", ""},
        {intMember(0, 1000), "ten", "Param Number 3. The Value must be between 0 and 1000"},
        {realMember(0, 100), "100.5", "Param Number 3. The Value must be between 0.00 and 100.00"},
        {realMember(0, 100), "99,5", ""},
        {enumMember(7), "anything", ""},
    };
    for (const Case& c : cases) {
        const auto failure = checkMemberValue(c.member, 3, c.text, '.', {t2415, t2416, {}});
        EXPECT_EQ(failure ? failure->message : std::string(), c.message) << c.text;
        // checkDataSegValues of a description holding the member says the same for its member 3.
        ConfigDescription tc;
        tc.ListParamObject = {intMember(0, 9), intMember(0, 9), c.member};
        const auto all = checkDataSegValues(tc, {"1", "2", c.text}, '.', {t2415, t2416, {}});
        EXPECT_EQ(all ? all->message : std::string(), c.message) << c.text;
    }
}

TEST(DataSegCheck, DataTypesByName)
{
    const std::pair<int32_t, const char*> names[] = {
        {0xC1, "BOOL"}, {0xC2, "SINT"},  {0xC3, "INT"},   {0xC4, "DINT"},         {0xC5, "LINT"},    {0xC6, "USINT"},
        {0xC7, "UINT"}, {0xC8, "UDINT"}, {0xC9, "ULINT"}, {0xCA, "REAL"},         {0xCB, "LREAL"},   {0xD1, "BYTE"},
        {0xD2, "WORD"}, {0xD3, "DWORD"}, {0xD4, "LWORD"}, {0xDA, "SHORT_STRING"}, {0xDE, "STRINGI"}, {0xC0, "192"},
        {0xDF, "223"},  {0, "0"},        {-1, "-1"}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(dataTypeName(code), name) << code;
}
