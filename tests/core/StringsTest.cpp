#include "common/Strings.h"
#include "common/TextDecode.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(Strings, TrimRemovesBlanksAndControlCharacters)
{
    EXPECT_EQ(trim(" \t\r\n a b \x01"), "a b");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(upperAscii("default\xC3\xA9"), "DEFAULT\xC3\xA9");
}

TEST(Strings, SplitLinesKnowsEveryLineEnd)
{
    const std::vector<std::string> expected = {"a", "b", "", "c", "d"};
    EXPECT_EQ(splitLines("a\r\nb\n\rc\rd"), (std::vector<std::string>{"a", "b", "", "c", "d"}));
    EXPECT_EQ(splitLines("a\r\nb\n\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "", "c", "d"}));
    EXPECT_TRUE(splitLines("").empty());
}

TEST(TextDecode, ByteOrderMarksAndFallbacks)
{
    // "é" in each encoding.
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBFz\xC3\xA9"), "z\xC3\xA9");
    EXPECT_EQ(decodeTextFile(std::string("\xFF\xFEz\0\xE9\0", 6)), "z\xC3\xA9");
    EXPECT_EQ(decodeTextFile(std::string("\xFE\xFF\0z\0\xE9", 6)), "z\xC3\xA9");
    EXPECT_EQ(decodeTextFile("z\xC3\xA9"), "z\xC3\xA9");           // valid UTF-8 without a mark
    EXPECT_EQ(decodeTextFile("z\xE9"), "z\xC3\xA9");               // Windows-1252
    EXPECT_EQ(decodeTextFile("\x80\xB6"), "\xE2\x82\xAC\xC2\xB6"); // euro sign and pilcrow
    // A surrogate pair in UTF-16 LE.
    EXPECT_EQ(decodeTextFile(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6)), "\xF0\x9F\x98\x80");
}
