#include "text/IpAddress.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(SplitIpAddress, ValidAddressesKeepTheirPartsAsWritten)
{
    auto r = Split_IP_Address("  192.168.2.205 ");
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.parts, (std::array<std::string, 4>{"192", "168", "2", "205"}));
    r = Split_IP_Address("010 . 0 .0. 255");
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.parts, (std::array<std::string, 4>{"010", "0", "0", "255"}));
}

TEST(SplitIpAddress, InvalidAddresses)
{
    for (const char* t : {"", "192.168.2", "192.168.2.256", "1.2.3.4.5", "a.b.c.d", "1..3.4", "1.2.3.-1", "0x1.2.3.4",
                          "192 .168.2.", "1.2.3. 4x"})
        EXPECT_FALSE(Split_IP_Address(t).valid) << t;
}
