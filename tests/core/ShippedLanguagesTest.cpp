// The language files shipped with the programs (packaging/languages), read as the programs read
// them: each gives every text the built-in table shows, in the file form translators keep, with
// the English placeholders, access keys and blanks, and mostly in words of its own.
#include "app/LanguageList.h"
#include "common/Path.h"
#include "common/TextDecode.h"
#include "text/TextTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using namespace qx;

namespace
{

const std::filesystem::path kShipped = utf8Path(QX_SHIPPED_LANGUAGES);

// The languages every installation offers, with the locale of Qt's own texts each one names.
const std::map<std::string, std::string> kExpected = {
    {"Deutsch", "de"}, {"Español", "es"}, {"Français", "fr"}, {"Italiano", "it"}};

// The entries the programs show: every built-in entry that is not a single blank.
std::vector<int> shownEntries()
{
    std::vector<int> shown;
    for (const auto& [n, text] : defaultEnglishTexts())
        if (std::string(text).find_first_not_of(' ') != std::string::npos)
            shown.push_back(n);
    return shown;
}

// Every .lng of the folder, also in a checkout that cannot be written (which the options
// dialog's list would leave out).
std::vector<std::string> shippedLanguages()
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kShipped)) {
        const std::string file = pathToUtf8(entry.path().filename());
        if (entry.is_regular_file() && file.size() > 4 && file.ends_with(".lng"))
            names.push_back(languageName(file));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// %1 .. %99 and the printf-like %d, %s, %n, sorted: the same set in both texts means every
// argument still has its place.
std::vector<std::string> placeholders(const std::string& text)
{
    static const std::regex placeholder("%([0-9]+|[dsn])");
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    std::sort(found.begin(), found.end());
    return found;
}

// The "&" that mark an access key ("&&" is a plain "&").
int accessKeys(const std::string& text)
{
    int keys = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == '&')
            ++i;
        else
            ++keys;
    }
    return keys;
}

bool leadingBlank(const std::string& text)
{
    return !text.empty() && text.front() == ' ';
}

bool trailingBlank(const std::string& text)
{
    return !text.empty() && text.back() == ' ';
}

std::string fileOf(const std::string& language)
{
    return readFileBytes(kShipped / utf8Path(language + ".lng"));
}

} // namespace

TEST(ShippedLanguages, EveryLanguageWithItsFlag)
{
    const std::vector<std::string> languages = shippedLanguages();
    ASSERT_FALSE(languages.empty());
    for (const auto& [language, locale] : kExpected)
        EXPECT_TRUE(std::find(languages.begin(), languages.end(), language) != languages.end())
            << language << " is not shipped";
    // The built-in language is offered without a file, but with a flag.
    EXPECT_EQ(flagPicture(kShipped, kBuiltInLanguage), pathToUtf8(kShipped / "English.bmp"));
    for (const std::string& language : languages)
        EXPECT_EQ(flagPicture(kShipped, language), pathToUtf8(kShipped / utf8Path(language + ".bmp"))) << language;
}

// The form every shipped file keeps: UTF-8 with its mark, CR LF, a header of comment lines, then
// "STR<n> = <text>" once per shown entry in entry order, and nothing else.
TEST(ShippedLanguages, FileForm)
{
    const std::vector<int> shown = shownEntries();
    const std::set<int> shownSet(shown.begin(), shown.end());
    const std::regex entryLine("STR([0-9]+) = (\\S.*)");
    for (const std::string& language : shippedLanguages()) {
        SCOPED_TRACE(language);
        const std::string bytes = fileOf(language);
        ASSERT_EQ(bytes.rfind("\xEF\xBB\xBF", 0), 0u) << "no UTF-8 byte-order mark";
        ASSERT_TRUE(isValidUtf8(bytes));
        std::vector<std::string> lines;
        size_t start = 3;
        while (start < bytes.size()) {
            const size_t end = bytes.find("\r\n", start);
            ASSERT_NE(end, std::string::npos) << "the last line has no CR LF";
            lines.push_back(bytes.substr(start, end - start));
            start = end + 2;
        }
        std::vector<int> entries;
        bool header = true;
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "a lone CR or LF in: " << line;
            std::smatch m;
            if (!std::regex_match(line, m, entryLine)) {
                EXPECT_TRUE(header && line.rfind("STR", 0) != 0) << "not an entry line: " << line;
                continue;
            }
            header = false;
            entries.push_back(std::stoi(m[1].str()));
            EXPECT_TRUE(shownSet.count(entries.back())) << "an entry the programs do not show: " << line;
            EXPECT_EQ(m[2].str().find("/#/"), std::string::npos) << "a comment mark in: " << line;
            EXPECT_NE(line.back(), ' ') << "a blank at the end, lost on reading: " << line;
        }
        EXPECT_FALSE(lines.empty() || lines.front().rfind("STR", 0) == 0) << "no header";
        EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end()));
        EXPECT_EQ(std::adjacent_find(entries.begin(), entries.end()), entries.end()) << "an entry set twice";
    }
}

// Read with the program's reader over a table whose every entry is marked, each shown entry must
// have lost the mark: the file gives it, with the English placeholders, access key and the
// blanks at its ends that join it to what stands beside it.
TEST(ShippedLanguages, EveryShownEntryTranslated)
{
    const std::string mark = "\x01 not in the file";
    const std::vector<int> shown = shownEntries();
    for (const std::string& language : shippedLanguages()) {
        SCOPED_TRACE(language);
        TextTable table;
        table.defaultTexts();
        for (int n = 0; n < table.size(); ++n)
            table.setText(n, mark);
        table.readLngFile(kShipped / utf8Path(language + ".lng"));
        int ownWords = 0;
        for (const int n : shown) {
            const std::string english = defaultEnglishText(n);
            const std::string& text = table.text(n);
            SCOPED_TRACE("entry " + std::to_string(n) + ": \"" + english + "\" -> \"" + text + "\"");
            EXPECT_NE(text, mark) << "missing";
            if (text == mark)
                continue;
            EXPECT_FALSE(text.find_first_not_of(' ') == std::string::npos) << "only blanks";
            EXPECT_EQ(placeholders(text), placeholders(english));
            EXPECT_EQ(accessKeys(text), accessKeys(english));
            EXPECT_NE(text.back(), '&') << "an access key on nothing";
            // A text that leads into another (a number, a name, the next entry) keeps its gap; a
            // language may need one where English has none (" umgestellt werden?" after a name).
            EXPECT_TRUE(leadingBlank(text) || !leadingBlank(english)) << "the blank in front is lost";
            EXPECT_TRUE(trailingBlank(text) || !trailingBlank(english)) << "the blank at the end is lost";
            if (text != english)
                ++ownWords;
        }
        // The rest are names, codes and units, which stay as they are.
        EXPECT_GE(ownWords * 100, 85 * static_cast<int>(shown.size()))
            << ownWords << " of " << shown.size() << " entries in words of the language";
    }
}

// A language chosen by its name is found and names the locale of Qt's own texts.
TEST(ShippedLanguages, ChosenByNameWithItsQtLocale)
{
    for (const auto& [language, locale] : kExpected) {
        SCOPED_TRACE(language);
        if (!std::filesystem::exists(kShipped / utf8Path(language + ".lng")))
            continue; // EveryLanguageWithItsFlag names it
        TextTable table;
        std::string chosen = language;
        loadLanguage(table, kShipped, chosen);
        EXPECT_EQ(chosen, language);
        EXPECT_EQ(table.text(TextId::QtLocale), locale);
        EXPECT_NE(table.text(TextId::StepNewConfiguration), defaultEnglishText(TextId::StepNewConfiguration));
    }
}
