#include "text/CellBlock.h"

#include <gtest/gtest.h>

using qx::CellBlock;

TEST(CellBlock, ReadsWhatSpreadsheetsPutOnTheClipboard)
{
    const struct
    {
        const char* text;
        CellBlock block;
    } cases[] = {
        {"", {}},
        {"a", {{"a"}}},
        {"a\tb\n", {{"a", "b"}}},
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\t\tc", {{"a", "", "c"}}},
        {"\t\n\n", {{"", ""}, {""}}},
        {"\"x\ty\"\t\"say \"\"hi\"\"\"\n\"two\nlines\"", {{"x\ty", "say \"hi\""}, {"two\nlines"}}},
        {"10.0.0.1\r\n10.0.0.2", {{"10.0.0.1"}, {"10.0.0.2"}}},
        {"\"unterminated", {{"unterminated"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qx::parseCellBlock(c.text), c.block) << c.text;
}

TEST(CellBlock, WritesTabsAndLinesAndQuotesOnlyWhereNeeded)
{
    const CellBlock block = {{"Y", "10.0.0.1", ""}, {"N", "a\tb", "say \"hi\""}, {"two\nlines", "x", "y"}};
    const std::string text = qx::formatCellBlock(block);
    EXPECT_EQ(text, "Y\t10.0.0.1\t\nN\t\"a\tb\"\t\"say \"\"hi\"\"\"\n\"two\nlines\"\tx\ty");
    EXPECT_EQ(qx::parseCellBlock(text), block);
}
