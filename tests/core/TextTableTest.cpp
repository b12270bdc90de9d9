#include "text/TextTable.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace qx;

namespace
{
TextTable withLines(const std::string& lines)
{
    TextTable t;
    t.defaultTexts();
    t.applyLngText(lines);
    return t;
}
} // namespace

TEST(TextTable, DefaultsHoldTheEnglishTextsAndBlanksElsewhere)
{
    TextTable t;
    EXPECT_EQ(t.size(), 0);
    t.defaultTexts();
    ASSERT_EQ(t.size(), 2500);
    EXPECT_EQ(t.text(0), "Begin");
    EXPECT_EQ(t.text(9), "None Configuration Opened ");
    EXPECT_EQ(t.text(831), "Error row ");
    EXPECT_EQ(t.text(1104), "Error! Please set the Set Communication Parameter before to create the GSD file");
    EXPECT_EQ(t.text(2416), "Param Number %d. The Value must be between %n and %n");
    EXPECT_EQ(t.text(6), " ");
    EXPECT_EQ(t.text(2499), " ");
}

TEST(TextTable, EntryLineRules)
{
    struct Case
    {
        const char* line;
        int entry;
        const char* expected;
    };
    const Case cases[] = {
        {"STR12 = Text", 12, "Text"},
        {"STR12= Text", 1, "Text"}, // the 2 before "=" is the separator
        {"STR12  = Text", 12, "Text"},
        {"STR 12 = Text", 12, "Text"},
        {"  STR5 = Step five  ", 5, "Step five"},
        {"STR2499 = x", 2499, "x"},
        {"STR0 = Start /#/ first label", 0, "Start"},
        {"STR9 = \xC2\xB6None Configuration Opened \xC2\xB6", 9, "None Configuration Opened "},
        {"STR9 = None \xC2\xB6"
         "Configuration",
         9, "None "},
        {"STR0 = \xC2\xB6", 0, ""},
        {"STR$A = hex", 10, "hex"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withLines(c.line).text(c.entry), c.expected) << c.line;
}

TEST(TextTable, LinesThatSetNothing)
{
    for (const char* line : {"STR5=Text", "str5 = x", "XSTR5 = x", "STR2500 = x", "STR-1 = x",
                             "STR0 =", "STR0 =    ", "STR0 = /#/ only a comment", "STRx = y", "STR0 x"}) {
        const TextTable t = withLines(line);
        TextTable d;
        d.defaultTexts();
        for (int n : {0, 1, 5, 2499})
            EXPECT_EQ(t.text(n), d.text(n)) << line;
    }
}

TEST(TextTable, LaterLineWinsAndAnyLineEnd)
{
    const TextTable t = withLines("header\r\nSTR20 = first\rSTR20 = second\nSTR21 = other");
    EXPECT_EQ(t.text(20), "second");
    EXPECT_EQ(t.text(21), "other");
}

TEST(TextTable, Utf8WithMarkAndAnsiGiveTheSameTexts)
{
    test::TempDir dir;
    test::writeFile(dir.file("a.lng"), "\xEF\xBB\xBFSTR0 = Sch\xC3\xA4"
                                       "ltfl\xC3\xA4"
                                       "che");
    test::writeFile(dir.file("b.lng"), "STR0 = Sch\xE4ltfl\xE4"
                                       "che");
    TextTable a, b;
    a.defaultTexts();
    b.defaultTexts();
    a.readLngFile(dir.file("a.lng"));
    b.readLngFile(dir.file("b.lng"));
    EXPECT_EQ(a.text(0), "Sch\xC3\xA4ltfl\xC3\xA4"
                         "che");
    EXPECT_EQ(a.text(0), b.text(0));
}

TEST(TextTable, LoadLanguageFallsBackToEnglish)
{
    test::TempDir dir;
    TextTable t;
    std::string lang = "Italiano";
    loadLanguage(t, dir.path(), lang);
    EXPECT_EQ(lang, "English");
    EXPECT_EQ(t.text(0), "Begin");

    test::writeFile(dir.file("English.lng"), "STR0 = Start");
    lang = "Deleted";
    loadLanguage(t, dir.path(), lang);
    EXPECT_EQ(lang, "English");
    EXPECT_EQ(t.text(0), "Start");

    test::writeFile(dir.file("Italiano.lng"), "STR0 = Inizio");
    lang = "Italiano";
    loadLanguage(t, dir.path(), lang);
    EXPECT_EQ(lang, "Italiano");
    EXPECT_EQ(t.text(0), "Inizio");
    EXPECT_EQ(t.text(1), "Step 1"); // a rebuild: nothing of the previous language survives
}
