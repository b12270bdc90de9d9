#include "comm/GsdWriter.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/Strings.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

using namespace qx;

namespace
{

std::string fixture(const std::string& name)
{
    return test::readFile(std::string(QX_TEST_FIXTURES) + "/gsd/" + name);
}

std::vector<std::string> linesOf(const std::string& text)
{
    return splitLines(text);
}

// The value after "key=" on the line that starts with it, or "(missing)".
std::string keyword(const std::vector<std::string>& lines, const std::string& key)
{
    for (const auto& l : lines) {
        if (startsWith(l, key + "="))
            return l.substr(key.size() + 1);
    }
    return "(missing)";
}

// The module list: the lines from the first "Module=" to the last "EndModule".
std::vector<std::string> moduleSection(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    bool in = false;
    for (const auto& l : lines) {
        if (startsWith(l, "Module="))
            in = true;
        if (l == "SlotDefinition")
            break;
        if (in && !l.empty())
            out.push_back(l);
    }
    return out;
}

std::vector<std::string> slotSection(const std::vector<std::string>& lines)
{
    auto b = std::find(lines.begin(), lines.end(), "SlotDefinition");
    auto e = std::find(lines.begin(), lines.end(), "EndSlotDefinition");
    if (b == lines.end() || e == lines.end() || e < b)
        return {"(no slot section)"};
    return {b + 1, e};
}

} // namespace

TEST(GsdWriter, DefaultSizesGiveTheReferenceFileByteForByte)
{
    const std::string expected = fixture("sizes_244_244.gsd");
    ASSERT_FALSE(expected.empty());
    const std::string text = gsdText(244, 244);
    // Line by line first, so a difference names its line.
    const auto want = linesOf(expected);
    const auto got = linesOf(text);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(text, expected);

    test::TempDir dir;
    const std::string path = dir.file("out.gsd");
    test::writeFile(path, "an older file that is replaced, longer than nothing at all");
    writeGsdFile(path, 244, 244);
    EXPECT_EQ(test::readFile(path), expected);
}

TEST(GsdWriter, AsciiWithCrLfOnEveryLineAndAFramedBox)
{
    for (auto [in, out] : {std::pair{244, 244}, {0, 0}, {1, 243}}) {
        const std::string text = gsdText(in, out);
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 128; }));
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ASSERT_TRUE(i > 0 && text[i - 1] == '\r') << "lone LF at " << i;
            }
            if (text[i] == '\r') {
                ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "lone CR at " << i;
            }
        }
        EXPECT_FALSE(startsWith(text, "\xEF\xBB\xBF"));
        EXPECT_TRUE(endsWith(text, "EndSlotDefinition\r\n\r\n\r\n\r\n\r\n"));

        const auto lines = linesOf(text);
        ASSERT_GT(lines.size(), 23u);
        EXPECT_EQ(lines[0], ";");
        for (size_t i = 1; i < 21; ++i) {
            EXPECT_EQ(lines[i].size(), 85u) << "box line " << i + 1;
            EXPECT_EQ(lines[i].substr(0, 1), ";") << "box line " << i + 1;
            EXPECT_EQ(lines[i].back(), '*') << "box line " << i + 1;
        }
        // The vendor's contact lines start under the vendor's name.
        for (size_t i = 5; i < 11; ++i) {
            EXPECT_EQ(lines[i].substr(0, 13), ";*" + std::string(11, ' ')) << "box line " << i + 1;
            EXPECT_NE(lines[i][13], ' ') << "box line " << i + 1;
        }
        EXPECT_EQ(lines[21], "");
        EXPECT_EQ(lines[22], "");
        EXPECT_EQ(lines[23], "#Profibus_DP");
    }
}

TEST(GsdWriter, ModulesAndSlotsFollowTheSizes)
{
    struct Case
    {
        int in, out;
        std::string maxModule, maxData;
        std::vector<std::string> modules;
    };
    const std::vector<Case> cases = {
        {0, 0, "0", "0", {}},
        {100,
         0,
         "2",
         "100",
         {"Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01", "1", "EndModule",
          "Module=\"DI  (PORT2)    \" 0x42,0x23,0x00,0x02", "2", "EndModule"}},
        {0,
         65,
         "2",
         "65",
         {"Module=\"DO  (PORT1)    \" 0x82,0x3F,0x00,0x01", "1", "EndModule",
          "Module=\"DO  (PORT2)    \" 0x82,0x00,0x00,0x02", "2", "EndModule"}},
        {64, 0, "1", "64", {"Module=\"DI  (PORT1)    \" 0x42,0x3F,0x00,0x01", "1", "EndModule"}},
        {1,
         1,
         "2",
         "2",
         {"Module=\"DI  (PORT1)    \" 0x42,0x00,0x00,0x01", "1", "EndModule",
          "Module=\"DO  (PORT2)    \" 0x82,0x00,0x00,0x02", "2", "EndModule"}},
        {-5, 10, "1", "5", {"Module=\"DO  (PORT1)    \" 0x82,0x09,0x00,0x01", "1", "EndModule"}},
    };
    for (const auto& c : cases) {
        const auto lines = linesOf(gsdText(c.in, c.out));
        const std::string name = std::to_string(c.in) + "/" + std::to_string(c.out);
        EXPECT_EQ(keyword(lines, "Max_Module"), c.maxModule) << name;
        EXPECT_EQ(keyword(lines, "Modul_Offset"), "1") << name;
        EXPECT_EQ(keyword(lines, "Max_Input_Len"), std::to_string(c.in)) << name;
        EXPECT_EQ(keyword(lines, "Max_Output_Len"), std::to_string(c.out)) << name;
        EXPECT_EQ(keyword(lines, "Max_Data_Len"), c.maxData) << name;
        EXPECT_EQ(moduleSection(lines), c.modules) << name;

        std::vector<std::string> slots;
        for (size_t i = 1; i <= c.modules.size() / 3; ++i) {
            const std::string n = std::to_string(i);
            slots.push_back("Slot(" + n + ") = \"Slot " + n + "\" " + n + " " + n);
        }
        EXPECT_EQ(slotSection(lines), slots) << name;
    }
}

TEST(GsdWriter, LayoutRule)
{
    for (auto [size, count] :
         {std::pair<int64_t, int64_t>{-1, 0}, {0, 0}, {1, 1}, {64, 1}, {65, 2}, {244, 4}, {INT32_MAX, 33554432}}) {
        EXPECT_EQ(gsdModuleCount(size), count) << size;
    }
    const auto m = gsdModules(130, 244);
    ASSERT_EQ(m.size(), 7u);
    EXPECT_EQ(m[2].length, 2);
    EXPECT_TRUE(m[2].toMaster);
    EXPECT_FALSE(m[3].toMaster);
    EXPECT_EQ(m[3].number, 4);
    EXPECT_EQ(m[6].length, 52);

    // A module's number is one byte of its identifier: 255 modules fit, 256 do not.
    EXPECT_EQ(gsdModules(255 * 64, 0).size(), 255u);
    EXPECT_THROW(gsdModules(255 * 64, 1), std::invalid_argument);
    EXPECT_THROW(gsdText(INT32_MAX, INT32_MAX), std::invalid_argument);
}

TEST(GsdWriter, TheSameSizesGiveTheSameBytes)
{
    test::TempDir dir;
    writeGsdFile(dir.file("a.gsd"), 100, 7);
    writeGsdFile(dir.file("b.gsd"), 100, 7);
    const std::string first = test::readFile(dir.file("a.gsd"));
    EXPECT_EQ(first, test::readFile(dir.file("b.gsd")));
    writeGsdFile(dir.file("a.gsd"), 100, 7);
    EXPECT_EQ(first, test::readFile(dir.file("a.gsd")));
    EXPECT_NE(first, gsdText(100, 8));
}

TEST(GsdWriter, AFailedWriteKeepsTheOldFile)
{
    test::TempDir dir;
    const std::string path = dir.file("keep.gsd");
    test::writeFile(path, "old");
    {
        ScopedSaveFault fault([] { throw FileError("disk full"); });
        EXPECT_THROW(writeGsdFile(path, 244, 244), FileError);
    }
    EXPECT_EQ(test::readFile(path), "old");
    EXPECT_THROW(writeGsdFile(dir.file("no-such-folder/x.gsd"), 1, 1), FileError);
}

TEST(GsdWriter, SizesComeCrossedFromParGen)
{
    struct Case
    {
        const char* body;
        int input, output;
    };
    const std::vector<Case> cases = {
        {"<PROFINET_NB_IN>10</PROFINET_NB_IN><PROFINET_NB_OUT>20</PROFINET_NB_OUT>", 20, 10},
        {"<PROFINET_NB_OUT>244</PROFINET_NB_OUT>", 244, 0}, // no NB_IN: 0, not the dialog's 244
        {"<PROFINET_NB_IN>abc</PROFINET_NB_IN><PROFINET_NB_OUT></PROFINET_NB_OUT>", 0, 0},
        {"<PROFINET_NB_IN> 0x10</PROFINET_NB_IN><PROFINET_NB_OUT>$20</PROFINET_NB_OUT>", 32, 16},
        {"", 0, 0},
    };
    test::TempDir dir;
    const std::string path = dir.file("ParGen.xml");
    for (const auto& c : cases) {
        test::writeFile(path, std::string("<Par_Gen>") + c.body + "</Par_Gen>");
        const auto doc = readCommSettings(path);
        ASSERT_TRUE(doc);
        const GsdSizes s = gsdSizes(*doc);
        EXPECT_EQ(s.toMaster, c.input) << c.body;
        EXPECT_EQ(s.fromMaster, c.output) << c.body;
    }
}

TEST(GsdWriter, FileNameRule)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/p/conv", "/p/conv.gsd"},     {"/p/conv.gsd", "/p/conv.gsd"},       {"/p/CONV.GSD", "/p/CONV.GSD"},
        {"/p/conv.Gsd", "/p/conv.Gsd"}, {"/p/a.gsd.txt", "/p/a.gsd.txt.gsd"}, {"/p/conv.", "/p/conv..gsd"},
        {"/p/gsd", "/p/gsd.gsd"},       {"/p/x.gsdx", "/p/x.gsdx.gsd"},
    };
    for (const auto& [chosen, written] : cases)
        EXPECT_EQ(gsdFileName(chosen), written) << chosen;
}
