#include "common/Strings.h"
#include "common/TextDecode.h"

#include <gtest/gtest.h>

#include <optional>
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

// The bytes that readers may keep as they are, exactly those that decodeTextFile passes through.
TEST(TextDecode, Utf8TextOffsetAgreesWithTheDecoder)
{
    const std::pair<std::string, std::optional<size_t>> cases[] = {
        {"", 0},
        {"z\xC3\xA9", 0},
        {"\xEF\xBB\xBFz\xC3\xA9", 3},
        {"\xEF\xBB\xBFz\xE9", 3}, // the mark decides, as in the decoder
        {"z\xE9", std::nullopt},
        {std::string("\xFF\xFEz\0", 4), std::nullopt},
        {std::string("\xFE\xFF\0z", 4), std::nullopt},
    };
    for (const auto& [bytes, offset] : cases) {
        EXPECT_EQ(utf8TextOffset(bytes), offset) << testing::PrintToString(bytes);
        if (offset) {
            EXPECT_EQ(decodeTextFile(bytes), bytes.substr(*offset)) << testing::PrintToString(bytes);
        }
    }
}

// The edges of well-formed UTF-8, each alone and behind runs of ASCII long enough for the
// word-at-a-time pass, so that a fault in either path shows.
TEST(TextDecode, OneUtf8CheckAtTheEdgesOfWellFormedSequences)
{
    const std::pair<std::string, size_t> sequences[] = {
        {"A", 1},
        {"\xC2\x80", 2},
        {"\xDF\xBF", 2},
        {"\xE0\xA0\x80", 3},
        {"\xED\x9F\xBF", 3},
        {"\xEE\x80\x80", 3},
        {"\xEF\xBF\xBF", 3},
        {"\xF0\x90\x80\x80", 4},
        {"\xF4\x8F\xBF\xBF", 4},
        {"\x80", 0},
        {"\xBF", 0}, // a continuation byte alone
        {"\xC0\xAF", 0},
        {"\xC1\xBF", 0}, // overlong two-byte forms
        {"\xE0\x9F\xBF", 0},
        {"\xF0\x8F\xBF\xBF", 0}, // overlong three- and four-byte forms
        {"\xED\xA0\x80", 0},
        {"\xED\xBF\xBF", 0}, // surrogates
        {"\xF4\x90\x80\x80", 0},
        {"\xF5\x80\x80\x80", 0},
        {"\xFF", 0}, // past U+10FFFF
        {"\xC3", 0},
        {"\xE2\x82", 0},
        {"\xF0\x9F\x98", 0}, // cut off
        {"\xE2\x28\xA1", 0},
        {"\xF0\x9F\x98\x41", 0}, // a later byte is no continuation
    };
    for (const auto& [seq, length] : sequences) {
        EXPECT_EQ(utf8SequenceLength(seq, 0), length) << testing::PrintToString(seq);
        for (size_t ascii : {0u, 1u, 31u, 32u, 33u, 64u, 95u}) {
            const std::string text = std::string(ascii, 'x') + seq + std::string(ascii % 7, 'y');
            EXPECT_EQ(isValidUtf8(text), length > 0) << ascii << " " << testing::PrintToString(seq);
            EXPECT_EQ(utf8SequenceLength(text, ascii), length) << ascii << " " << testing::PrintToString(seq);
        }
    }
    EXPECT_TRUE(isValidUtf8(""));
    EXPECT_EQ(utf8SequenceLength("ab", 2), 0u);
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
