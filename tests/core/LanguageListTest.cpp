#include "app/LanguageList.h"

#include "TestUtil.h"
#include "text/TextTable.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qx;
namespace fs = std::filesystem;

TEST(LanguageList, ListsWritableLanguageFilesSortedIgnoringCase)
{
    test::TempDir dir;
    for (const char* n : {"italiano.lng", "English.lng", "deutsch.lng", "Francais.lng", "notes.txt", "Spanish.lng.bak"})
        test::writeFile(dir.file(n), "STR0 = x\n");
    fs::create_directory(dir.file("Folder.lng"));
    test::writeFile(dir.file("Locked.lng"), "STR0 = x\n");
    fs::permissions(dir.file("Locked.lng"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_symlink(dir.file("English.lng"), dir.file("Link.lng"));

    EXPECT_EQ(listLanguageFiles(dir.path()),
              (std::vector<std::string>{"deutsch.lng", "English.lng", "Francais.lng", "italiano.lng"}));
    EXPECT_TRUE(listLanguageFiles(dir.file("missing")).empty());
}

TEST(LanguageList, SevenLanguagesGiveTwoPages)
{
    std::vector<std::string> list;
    for (const char* n : {"A.lng", "B.lng", "C.lng", "D.lng", "E.lng", "F.lng", "G.lng"})
        list.emplace_back(n);

    const LangPage first = langPage(list, 1);
    EXPECT_EQ(first.pageCount, 2);
    EXPECT_FALSE(first.prevVisible);
    EXPECT_TRUE(first.nextVisible);
    EXPECT_EQ(first.names, (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}));

    const LangPage second = langPage(list, 2);
    EXPECT_TRUE(second.prevVisible);
    EXPECT_FALSE(second.nextVisible);
    EXPECT_EQ(second.names, std::vector<std::string>{"G"});
    EXPECT_EQ(langSlotIndex(7, 2, 1), 6);
    EXPECT_EQ(langSlotIndex(7, 2, 2), -1);

    // Next stops at the last page, Previous at the first.
    EXPECT_EQ(turnLangPage(1, 2, true), 2);
    EXPECT_EQ(turnLangPage(2, 2, true), 2);
    EXPECT_EQ(turnLangPage(2, 2, false), 1);
    EXPECT_EQ(turnLangPage(1, 2, false), 1);
}

TEST(LanguageList, PageCounts)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}};
    for (const auto& [count, pages] : cases)
        EXPECT_EQ(langPageCount(count), pages) << count;

    // No language at all: page 1 of 0, no slot, Previous hidden and Next shown but inert.
    const LangPage none = langPage({}, 1);
    EXPECT_TRUE(none.names.empty());
    EXPECT_FALSE(none.prevVisible);
    EXPECT_TRUE(none.nextVisible);
    EXPECT_EQ(turnLangPage(1, 0, true), 1);
}

TEST(LanguageList, FlagPictureFallsBackToTheDefault)
{
    test::TempDir dir;
    EXPECT_EQ(flagPicture(dir.path(), "English"), "");
    test::writeFile(dir.file("DefaultFlag.bmp"), "BM");
    EXPECT_EQ(flagPicture(dir.path(), "English"), dir.file("DefaultFlag.bmp"));
    test::writeFile(dir.file("English.bmp"), "BM");
    EXPECT_EQ(flagPicture(dir.path(), "English"), dir.file("English.bmp"));
}

TEST(LanguageList, TextsFromTheTable)
{
    TextTable table;
    table.defaultTexts();
    EXPECT_EQ(selectedLanguageText(table, "Italiano"), "Selected Language : Italiano");
    EXPECT_EQ(pageLabelText(table, 2, 3), "Page 2 / 3");
    EXPECT_EQ(languageQuestionText(table, "English", "Italiano"),
              "Do you want to change the Language from English to Italiano?");
}

TEST(LanguageList, ShippedLanguagesAreOfferedBesideTheUsersOwn)
{
    test::TempDir user, shipped;
    for (const char* n : {"Italiano.lng", "english.lng"})
        test::writeFile(user.file(n), "STR0 = user\n");
    for (const char* n : {"Italiano.lng", "Deutsch.lng", "English.lng"})
        test::writeFile(shipped.file(n), "STR0 = shipped\n");
    test::writeFile(shipped.file("Deutsch.bmp"), "BM");
    test::writeFile(shipped.file("DefaultFlag.bmp"), "BM");
    test::writeFile(user.file("Italiano.bmp"), "BM");

    const std::vector<std::filesystem::path> folders{user.path(), shipped.path()};
    // One entry per name; names differing in case are different files on this system.
    EXPECT_EQ(listLanguageFiles(folders),
              (std::vector<std::string>{"Deutsch.lng", "English.lng", "english.lng", "Italiano.lng"}));
    EXPECT_EQ(listLanguageFiles(std::vector<std::filesystem::path>{user.file("missing"), shipped.path()}),
              (std::vector<std::string>{"Deutsch.lng", "English.lng", "Italiano.lng"}));
    EXPECT_EQ(flagPicture(folders, "Italiano"), user.file("Italiano.bmp"));
    EXPECT_EQ(flagPicture(folders, "Deutsch"), shipped.file("Deutsch.bmp"));
    EXPECT_EQ(flagPicture(folders, "english"), shipped.file("DefaultFlag.bmp"));

    // The user's file wins over the shipped one of the same name; a shipped one is loaded too.
    TextTable t;
    std::string lang = "Italiano";
    loadLanguage(t, folders, lang);
    EXPECT_EQ(lang, "Italiano");
    EXPECT_EQ(t.text(0), "user");
    lang = "Deutsch";
    loadLanguage(t, folders, lang);
    EXPECT_EQ(lang, "Deutsch");
    EXPECT_EQ(t.text(0), "shipped");
    lang = "Gone";
    loadLanguage(t, std::vector<std::filesystem::path>{user.path(), shipped.path()}, lang);
    EXPECT_EQ(lang, "English");
    EXPECT_EQ(t.text(0), "shipped"); // English.lng from the shipped folder
}

TEST(LanguageList, TheBuiltInLanguageIsAlwaysOfferedOnce)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(withBuiltInLanguage({}), V{"English.lng"});
    EXPECT_EQ(withBuiltInLanguage({"deutsch.lng", "italiano.lng"}), (V{"deutsch.lng", "English.lng", "italiano.lng"}));
    EXPECT_EQ(withBuiltInLanguage({"deutsch.lng", "English.lng"}), (V{"deutsch.lng", "English.lng"}));
}
