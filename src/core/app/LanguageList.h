#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qx
{

class TextTable;

// Slots of the language tab: six languages per page.
inline constexpr int kLanguagesPerPage = 6;

// The names (with ".lng") of the language files in languageFolder, sorted
// ignoring the case of a-z. Folders, links and files the user may not write (read-only) are left
// out, as are other special files. A missing folder gives an empty list; one that cannot be read
// throws FileError naming it with the system's reason.
std::vector<std::string> listLanguageFiles(const std::filesystem::path& languageFolder);
// The same over several folders (the user's LANGUAGE first, then the files shipped with the
// program): one sorted list; a name found in an earlier folder hides the same name further on.
std::vector<std::string> listLanguageFiles(const std::vector<std::filesystem::path>& languageFolders);

// The language of the built-in texts: always offered, whether or not a file of that name exists;
// its name on screen is the text of TextId::BuiltInLanguageName.
inline constexpr const char* kBuiltInLanguage = "English";

// The list the language tab offers: the files of listLanguageFiles and the built-in language
// ("English.lng" as if it were a file; a real English.lng is the same entry), in the same order.
std::vector<std::string> withBuiltInLanguage(std::vector<std::string> files);

// The number of pages for count languages: (count + 5) div 6. Zero languages give zero pages.
int langPageCount(int count);

// The language name of a list entry: the entry without its last four characters (".lng").
std::string languageName(const std::string& fileName);

// What the options dialog shows on its language page p (from 1).
struct LangPage
{
    int page = 1;
    int pageCount = 0;
    bool prevVisible = false;
    bool nextVisible = false;
    std::vector<std::string> names; // slots 1..names.size() are visible, the rest hidden
};
LangPage langPage(const std::vector<std::string>& languages, int page);

// The page after a click on Next (forward = true) or Previous.
int turnLangPage(int page, int pageCount, bool forward);

// The entry of the list behind slot k (1..6) on page p, or -1 when the slot holds no language.
int langSlotIndex(int count, int page, int slot);

// The flag picture of a language: <name>.bmp in the folder, else DefaultFlag.bmp, else empty.
std::string flagPicture(const std::filesystem::path& languageFolder, const std::string& name);
// Over several folders: <name>.bmp from the first folder that has it, else the first
// DefaultFlag.bmp, else empty.
std::string flagPicture(const std::vector<std::filesystem::path>& languageFolders, const std::string& name);

// Texts of the language tab built from the table: "Selected Language : English",
// "Page 1 / 2" and the question asked before a switch (OptionsChangeLanguageFrom, OptionsChangeLanguageTo,
// OptionsChangeLanguageEnd).
std::string selectedLanguageText(const TextTable& table, const std::string& languageInUse);
std::string pageLabelText(const TextTable& table, int page, int pageCount);
std::string languageQuestionText(const TextTable& table, const std::string& from, const std::string& to);

} // namespace qx
