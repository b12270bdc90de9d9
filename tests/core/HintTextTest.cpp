#include "text/HintText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace qx;

namespace
{

std::string without(std::string text, char c)
{
    std::erase(text, c);
    return text;
}

} // namespace

TEST(HintText, ALongByteListIsBrokenAfterItsCommas)
{
    std::string segment;
    for (int i = 0; i < 510; ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "0x%02X", i % 256);
        segment += (i ? "," : "") + std::string(buf);
    }
    const std::string hint = wrapHintText(segment, 100);
    std::istringstream lines(hint);
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);)
        all.push_back(line);
    ASSERT_EQ(all.size(), 26u); // 2549 characters, twenty pieces of five on a line
    for (const std::string& line : all) {
        EXPECT_LE(line.size(), 100u) << line;
        if (&line != &all.back()) {
            EXPECT_EQ(line.size(), 100u) << "lines are filled";
        }
    }
    EXPECT_EQ(without(hint, '\n'), segment);
}

TEST(HintText, ShortTextsBlanksRunsAndLines)
{
    const struct
    {
        const char* text;
        size_t columns;
        const char* hint;
    } cases[] = {
        {"1,0,12,0,34,0,1,2", 100, "1,0,12,0,34,0,1,2"},
        {"aaa bbb ccc", 4, "aaa\nbbb\nccc"},
        {"aaa, bbb", 4, "aaa,\nbbb"},
        {"abcdefgh,ij", 4, "abcdefgh,\nij"},
        {"abcdefghij", 4, "abcdefghij"},
        {"ab,cd\nef,gh,ij", 6, "ab,cd\nef,gh,\nij"},
        {"\xC3\xA9\xC3\xA9\xC3\xA9,\xC3\xA9\xC3\xA9", 4, "\xC3\xA9\xC3\xA9\xC3\xA9,\n\xC3\xA9\xC3\xA9"},
        {"", 10, ""},
        {"x,", 1, "x,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wrapHintText(c.text, c.columns), c.hint) << c.text;
}
