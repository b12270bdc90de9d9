#include "app/LanguageList.h"

#include "common/Path.h"
#include "common/Strings.h"
#include "text/TextTable.h"

#include <algorithm>
#include <filesystem>

namespace qx
{

namespace fs = std::filesystem;

namespace
{

// A language file the list may offer: a plain file (not a link, not a folder) that its owner
// may write. Windows keeps a read-only attribute; here the missing owner write permission is the
// same thing.
// A folder with more entries than this is read no further.
constexpr size_t kMaxLanguageFolderEntries = 100000;

bool isListableFile(const fs::directory_entry& entry)
{
    std::error_code ec;
    const fs::file_status status = entry.symlink_status(ec);
    if (ec || status.type() != fs::file_type::regular)
        return false;
    return (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

} // namespace

std::vector<std::string> listLanguageFiles(const fs::path& languageFolder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : readFolder(languageFolder, kMaxLanguageFolderEntries)) {
        const std::string name = pathToUtf8(entry.path().filename());
        if (endsWith(name, ".lng") && isListableFile(entry))
            names.push_back(name);
    }
    // The listing comes in no stable order; names that differ only in case keep a fixed order.
    sortIgnoreCaseAscii(names);
    return names;
}

std::vector<std::string> listLanguageFiles(const std::vector<fs::path>& languageFolders)
{
    std::vector<std::string> names;
    for (const fs::path& folder : languageFolders) {
        for (std::string& name : listLanguageFiles(folder)) {
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(std::move(name));
        }
    }
    sortIgnoreCaseAscii(names);
    return names;
}

std::vector<std::string> withBuiltInLanguage(std::vector<std::string> files)
{
    const std::string builtIn = std::string(kBuiltInLanguage) + ".lng";
    const bool listed = std::any_of(files.begin(), files.end(), [&](const std::string& f) { return f == builtIn; });
    if (!listed) {
        files.push_back(builtIn);
        sortIgnoreCaseAscii(files);
    }
    return files;
}

int langPageCount(int count)
{
    return count <= 0 ? 0 : (count + kLanguagesPerPage - 1) / kLanguagesPerPage;
}

std::string languageName(const std::string& fileName)
{
    return fileName.size() >= 4 ? fileName.substr(0, fileName.size() - 4) : std::string();
}

LangPage langPage(const std::vector<std::string>& languages, int page)
{
    LangPage p;
    const int count = static_cast<int>(languages.size());
    p.page = page;
    p.pageCount = langPageCount(count);
    p.prevVisible = page != 1;
    p.nextVisible = page != p.pageCount;
    for (int slot = 1; slot <= kLanguagesPerPage; ++slot) {
        const int index = langSlotIndex(count, page, slot);
        if (index < 0)
            break;
        p.names.push_back(languageName(languages[static_cast<std::size_t>(index)]));
    }
    return p;
}

int turnLangPage(int page, int pageCount, bool forward)
{
    if (forward)
        return pageCount >= page + 1 ? page + 1 : page;
    return page > 1 ? page - 1 : page;
}

int langSlotIndex(int count, int page, int slot)
{
    if (page < 1 || slot < 1 || slot > kLanguagesPerPage)
        return -1;
    const int index = (page - 1) * kLanguagesPerPage + slot - 1;
    return index < count ? index : -1;
}

std::string flagPicture(const fs::path& languageFolder, const std::string& name)
{
    return flagPicture(std::vector<fs::path>{languageFolder}, name);
}

std::string flagPicture(const std::vector<fs::path>& languageFolders, const std::string& name)
{
    for (const fs::path& folder : languageFolders) {
        const fs::path own = folder / utf8Path(name + ".bmp");
        if (fileExists(own))
            return pathToUtf8(own);
    }
    for (const fs::path& folder : languageFolders) {
        const fs::path fallback = folder / "DefaultFlag.bmp";
        if (fileExists(fallback))
            return pathToUtf8(fallback);
    }
    return {};
}

std::string selectedLanguageText(const TextTable& table, const std::string& languageInUse)
{
    return fillPlaces(table.text(TextId::MessageWithValue),
                      {table.text(TextId::OptionsSelectedLanguage), languageInUse});
}

std::string pageLabelText(const TextTable& table, int page, int pageCount)
{
    return fillPlaces(table.text(TextId::MessagePageOfPages),
                      {table.text(TextId::OptionsPage), std::to_string(page), table.text(TextId::OptionsPageSeparator),
                       std::to_string(pageCount)});
}

std::string languageQuestionText(const TextTable& table, const std::string& from, const std::string& to)
{
    return fillPlaces(table.text(TextId::MessageLanguageQuestion),
                      {table.text(TextId::OptionsChangeLanguageFrom), from, table.text(TextId::OptionsChangeLanguageTo),
                       to, table.text(TextId::OptionsChangeLanguageEnd)});
}

} // namespace qx
