#include "app/Settings.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/Limits.h"
#include "common/Path.h"
#include "common/TextDecode.h"
#include "common/TextId.h"
#include "common/Xml.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace qx
{

namespace
{

std::optional<std::string> value(pugi::xml_node root, const char* group, const char* name)
{
    return elementText(firstChildElement(firstChildElement(root, group), name));
}

bool flag(pugi::xml_node root, const char* name)
{
    return value(root, "lastinternet", name).value_or("") == "1";
}

Settings fromDocument(const pugi::xml_document& doc)
{
    Settings s;
    const pugi::xml_node root = firstNode(doc);
    // A remembered name that would leave its folder is no project and no language.
    if (auto v = value(root, "lastproj", "projectname"); v && isPlainName(*v))
        s.projectName = *v;
    if (auto v = value(root, "lastipadd", "ipaddress"))
        s.lastIpAddress = *v;
    if (auto v = value(root, "lastlang", "language"); v && isPlainName(*v))
        s.currentLanguage = *v;
    s.enableInternet = flag(root, "enable_internet");
    s.enableUpdate = flag(root, "enable_update");
    s.enableJumpFieldTables = flag(root, "enable_jump_field_tables");
    s.doubleClickAutoSize = flag(root, "Double_Click_Auto_Size");
    if (auto v = value(root, "lasteds", "folder"))
        s.lastEdsFolder = *v;
    return s;
}

} // namespace

Settings parseSettings(const std::string& xmlText)
{
    pugi::xml_document doc;
    loadXmlText(doc, xmlText, "Atelier.xml");
    return fromDocument(doc);
}

Settings readSettingsFile(const std::filesystem::path& path)
{
    if (!presentFile(path))
        return Settings{};
    pugi::xml_document doc;
    loadXmlFile(doc, path, kMaxSettingsFileBytes);
    return fromDocument(doc);
}

std::string settingsXml(const Settings& s)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Conf_Settings");
    appendTextElement(root.append_child("lastproj"), "projectname", s.projectName);
    appendTextElement(root.append_child("lastipadd"), "ipaddress", s.lastIpAddress);
    appendTextElement(root.append_child("lastlang"), "language", s.currentLanguage);
    pugi::xml_node net = root.append_child("lastinternet");
    appendTextElement(net, "enable_internet", s.enableInternet ? "1" : "0");
    appendTextElement(net, "enable_update", s.enableUpdate ? "1" : "0");
    appendTextElement(net, "enable_jump_field_tables", s.enableJumpFieldTables ? "1" : "0");
    appendTextElement(net, "Double_Click_Auto_Size", s.doubleClickAutoSize ? "1" : "0");
    if (!s.lastEdsFolder.empty())
        appendTextElement(root.append_child("lasteds"), "folder", s.lastEdsFolder);
    return xmlToString(doc);
}

namespace
{
// Renames from to to unless to exists; false with errno EEXIST when it does.
bool renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a second link, then the first goes.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    ::unlink(from.c_str());
    return true;
}
} // namespace

std::filesystem::path keepSettingsAside(const std::filesystem::path& path)
{
    constexpr int kMaxKept = 1000;
    for (int n = 0; n <= kMaxKept; ++n) {
        std::filesystem::path kept = path;
        kept += n == 0 ? std::string(".bad") : ".bad." + std::to_string(n);
        if (renameNoReplace(path, kept))
            return kept;
        if (const int err = errno; err != EEXIST)
            throw FileError(TextId::ErrorCannotKeepAsideAs, {pathToUtf8(path), pathToUtf8(kept)}, err);
    }
    throw FileError(TextId::ErrorCannotKeepAsideFull, {pathToUtf8(path), std::to_string(kMaxKept)});
}

void writeSettingsFile(const std::filesystem::path& path, const Settings& settings)
{
    saveFileAtomic(path, settingsXml(settings));
}

} // namespace qx
