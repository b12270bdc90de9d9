#include "project/Projects.h"

#include "common/Path.h"
#include "common/Strings.h"
#include "project/Project.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace qx
{

namespace fs = std::filesystem;

std::string forbiddenNameCharacter(std::string_view name)
{
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            char code[8];
            std::snprintf(code, sizeof code, "U+%04X", u);
            return code;
        }
        if (std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos)
            return std::string(1, c);
    }
    return {};
}

CreateProjectResult createProject(const fs::path& projectsFolder, const std::string& name)
{
    if (name.empty())
        return CreateProjectResult::EmptyName;
    if (name.front() == ' ' || name.back() == ' ')
        return CreateProjectResult::Blanks;
    if (!forbiddenNameCharacter(name).empty())
        return CreateProjectResult::Character;
    if (!isPlainName(name))
        return CreateProjectResult::CannotCreate;
    if (name.size() > kMaxProjectNameBytes)
        return CreateProjectResult::TooLong;
    const ProjectPaths paths{projectFolder(projectsFolder, name)};
    if (directoryExists(paths.folder) || findProjectName(listProjects(projectsFolder), name) >= 0)
        return CreateProjectResult::AlreadyExists;
    std::error_code ec;
    if (!fs::create_directory(paths.folder, ec) || ec)
        return ec == std::errc::filename_too_long ? CreateProjectResult::TooLong : CreateProjectResult::CannotCreate;
    fs::create_directories(paths.binFolder(), ec); // made again when the image is saved
    return CreateProjectResult::Created;
}

std::vector<std::string> listProjects(const fs::path& projectsFolder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(projectsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code dec;
        if (it->is_directory(dec))
            names.push_back(pathToUtf8(it->path().filename()));
    }
    sortIgnoreCaseAscii(names);
    return names;
}

int findProjectName(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (equalsIgnoreCaseAscii(names[i], name))
            return static_cast<int>(i);
    return -1;
}

} // namespace qx
