#include "text/TextTable.h"

#include "common/Errors.h"
#include "common/IntText.h"
#include "common/Limits.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "common/TextDecode.h"

namespace qx
{

namespace
{
const std::string kPilcrow = "\xC2\xB6"; // U+00B6 in UTF-8
const std::string kNoText;
} // namespace

void TextTable::defaultTexts()
{
    m_entries.assign(kEntryCount, " ");
    for (const auto& [n, t] : defaultEnglishTexts())
        m_entries[static_cast<size_t>(n)] = t;
    m_countLimit = kEntryCount;
}

const std::string& TextTable::text(int n) const
{
    if (n < 0 || n >= size())
        return kNoText;
    return m_entries[static_cast<size_t>(n)];
}

void TextTable::setText(int n, std::string text)
{
    if (n >= 0 && n < size())
        m_entries[static_cast<size_t>(n)] = std::move(text);
}

void TextTable::readLngFile(const std::filesystem::path& path)
{
    applyLngText(decodeTextFile(readFileBytes(path, kMaxLanguageFileBytes)));
}

void TextTable::applyLngText(std::string_view content)
{
    // Line by line, without a copy of every line: a file of blank lines costs no more than its text.
    forEachLine(content, [&](std::string_view raw) {
        const std::string line = trim(raw);
        if (!startsWith(line, "STR"))
            return;
        const size_t eq = line.find('=');
        // The one character in front of "=" is the separator and never part of the number.
        if (eq == std::string::npos || eq < 4)
            return;
        const std::string numberText = trim(std::string_view(line).substr(3, eq - 1 - 3));
        const auto number = intText(numberText);
        if (!number || *number < 0 || *number >= m_countLimit)
            return;
        std::string text = trim(std::string_view(line).substr(eq + 1));
        if (text.empty())
            return;
        if (const size_t c = text.find("/#/"); c != std::string::npos) {
            text = trim(std::string_view(text).substr(0, c));
            if (text.empty())
                return;
        }
        if (startsWith(text, kPilcrow))
            text.erase(0, kPilcrow.size());
        if (const size_t p = text.find(kPilcrow); p != std::string::npos)
            text.erase(p);
        setText(*number, std::move(text));
    });
}

void loadLanguage(TextTable& table, const std::filesystem::path& languageFolder, std::string& currentLanguage)
{
    loadLanguage(table, std::vector<std::filesystem::path>{languageFolder}, currentLanguage);
}

void loadLanguage(TextTable& table, const std::vector<std::filesystem::path>& languageFolders,
                  std::string& currentLanguage)
{
    table.defaultTexts();
    auto apply = [&](const std::filesystem::path& path) {
        try {
            table.readLngFile(path);
        } catch (const FileError&) {
            table.defaultTexts(); // unreadable: the built-in English texts stay
        }
    };
    // The file of a language in the first folder that holds it, or empty.
    auto find = [&](const std::string& language) {
        for (const std::filesystem::path& folder : languageFolders) {
            std::filesystem::path path = folder / utf8Path(language + ".lng");
            if (fileExists(path))
                return path;
        }
        return std::filesystem::path();
    };
    // A remembered name never leaves its folder.
    const std::filesystem::path chosen = isPlainName(currentLanguage) ? find(currentLanguage) : std::filesystem::path();
    if (!chosen.empty()) {
        apply(chosen);
        return;
    }
    currentLanguage = "English";
    const std::filesystem::path english = find("English");
    if (!english.empty())
        apply(english);
}

} // namespace qx
