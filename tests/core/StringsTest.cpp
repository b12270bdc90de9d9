#include "common/Strings.h"
#include "common/TextDecode.h"

#include <gtest/gtest.h>

#include <random>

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

// The pieces of a list as the byte list readers split it since their first version: the text
// after each comma is trimmed and split again (quadratic, but plainly right).
std::vector<std::string> referencePieces(std::string_view text)
{
    std::vector<std::string> pieces;
    std::string rest(text);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        if (comma != std::string::npos) {
            pieces.push_back(trim(std::string_view(rest).substr(0, comma)));
            rest = trim(std::string_view(rest).substr(comma + 1));
        } else {
            pieces.push_back(trim(rest));
            rest.clear();
        }
    }
    return pieces;
}

TEST(Strings, ListPiecesAreTheSameAsTheStepwiseSplit)
{
    std::vector<std::string> texts = {"", " ", ",", "1,2", " 1 , 2 ,", "1,,2", ",,", "a, ,b\t", "\t,1", "1, \n"};
    std::mt19937 random(18);
    const std::string alphabet = "1, \tx";
    for (int i = 0; i < 3000; ++i) {
        std::string t(random() % 12, ' ');
        for (char& c : t)
            c = alphabet[random() % alphabet.size()];
        texts.push_back(t);
    }
    for (const std::string& t : texts) {
        std::vector<std::string> pieces;
        forEachListPiece(t, [&](std::string_view p) {
            pieces.emplace_back(p);
            return true;
        });
        EXPECT_EQ(pieces, referencePieces(t)) << '"' << t << '"';
    }
}
