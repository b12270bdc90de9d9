#include "text/IpAddress.h"

#include "eip/ConnectionRow.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qx;

TEST(SplitIpAddress, ValidAddressesKeepTheirPartsAsWritten)
{
    auto r = splitIpAddress("  192.168.2.205 ");
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.parts, (std::array<std::string, 4>{"192", "168", "2", "205"}));
    r = splitIpAddress("010 . 0 .0. 255");
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.parts, (std::array<std::string, 4>{"010", "0", "0", "255"}));
}

TEST(SplitIpAddress, InvalidAddresses)
{
    for (const char* t : {"", "192.168.2", "192.168.2.256", "1.2.3.4.5", "a.b.c.d", "1..3.4", "1.2.3.-1", "0x1.2.3.4",
                          "192 .168.2.", "1.2.3. 4x"})
        EXPECT_FALSE(splitIpAddress(t).valid) << t;
}

// The one reader in its three forms, side by side on the texts where the callers part ways:
// blanks and signs (the connection editor forgives them, the echo test must not), and texts
// without four groups (the image still makes four bytes of them).
TEST(ReadIpv4, TheFormsDifferOnlyWhereTheirCallersDo)
{
    using Bytes = std::array<uint8_t, 4>;
    struct Case
    {
        const char* text;
        std::optional<Bytes> split;  // nothing: not valid
        std::optional<Bytes> strict; // nothing: not valid
        Bytes image;
    };
    const Case cases[] = {
        {"192.168.2.205", Bytes{192, 168, 2, 205}, Bytes{192, 168, 2, 205}, {192, 168, 2, 205}},
        {" 10. 1.2.3", Bytes{10, 1, 2, 3}, std::nullopt, {10, 1, 2, 3}},
        {"10 .1.2.3 ", Bytes{10, 1, 2, 3}, std::nullopt, {0, 1, 2, 0}},
        {"+1.-0.2.3", Bytes{1, 0, 2, 3}, std::nullopt, {1, 0, 2, 3}},
        {"010.000.1.255", Bytes{10, 0, 1, 255}, Bytes{10, 0, 1, 255}, {10, 0, 1, 255}},
        {"1.2.3.0255", Bytes{1, 2, 3, 255}, std::nullopt, {1, 2, 3, 255}},
        {"0x7f.0.0.$01", std::nullopt, std::nullopt, {127, 0, 0, 1}},
        {"10.1.2", std::nullopt, std::nullopt, {10, 1, 0, 2}},
        {"1.2.3.4.5", std::nullopt, std::nullopt, {1, 2, 3, 0}},
        {"1.2.3.256", std::nullopt, std::nullopt, {1, 2, 3, 0}},
        {"", std::nullopt, std::nullopt, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const Ipv4Text split = readIpv4(c.text, Ipv4Form::Split);
        EXPECT_EQ(split.valid, c.split.has_value()) << c.text;
        if (c.split && split.valid) {
            EXPECT_EQ(split.bytes, *c.split) << c.text;
        }
        EXPECT_EQ(splitIpAddress(c.text).valid, split.valid) << c.text;
        const Ipv4Text strict = readIpv4(c.text, Ipv4Form::Strict);
        EXPECT_EQ(strict.valid, c.strict.has_value()) << c.text;
        if (c.strict && strict.valid) {
            EXPECT_EQ(strict.bytes, *c.strict) << c.text;
        }
        // What the image takes from any text, also one the check refuses.
        EXPECT_EQ(lenientAddressBytes(c.text), c.image) << c.text;
    }
}
