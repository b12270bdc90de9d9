#pragma once

#include "common/TextId.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qx
{

// The numbered table every caption, hint and message of the interface comes from.
class TextTable
{
public:
    static constexpr int kEntryCount = 2500;

    // Created empty; defaultTexts fills it.
    TextTable() = default;

    // The 2500 built-in English entries; sets the count limit to 2500.
    void defaultTexts();

    // Applies a language file's entry lines to the table. Throws FileError when the file cannot
    // be read or is larger than kMaxLanguageFileBytes (the caller keeps the texts it has).
    void readLngFile(const std::filesystem::path& path);

    // Applies the lines of an already decoded language file.
    void applyLngText(std::string_view text);

    // Entry n, or the empty text for a number outside the table. The code names its entries
    // (TextId); the number form is for the loaders and for numbers computed at run time.
    const std::string& text(int n) const;
    const std::string& text(TextId id) const { return text(static_cast<int>(id)); }
    std::string operator[](int n) const { return text(n); }
    void setText(int n, std::string text);

    int size() const { return static_cast<int>(m_entries.size()); }

private:
    std::vector<std::string> m_entries;
    int m_countLimit = 0;
};

// Entry number and built-in English text of every entry that has one.
const std::vector<std::pair<int, const char*>>& defaultEnglishTexts();
// The built-in English text of one entry (empty for an entry that has none).
std::string defaultEnglishText(int entry);
inline std::string defaultEnglishText(TextId entry)
{
    return defaultEnglishText(static_cast<int>(entry));
}

// The built-in texts, then the file of currentLanguage in languageFolder; when that
// file is missing, currentLanguage becomes "English" and English.lng is applied if it exists.
// A file that exists but cannot be read leaves the built-in texts.
void loadLanguage(TextTable& table, const std::filesystem::path& languageFolder, std::string& currentLanguage);
// The same over several folders: each file is taken from the first folder that holds it.
void loadLanguage(TextTable& table, const std::vector<std::filesystem::path>& languageFolders,
                  std::string& currentLanguage);

} // namespace qx
