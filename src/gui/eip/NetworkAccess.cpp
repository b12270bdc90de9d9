#include "gui/eip/NetworkAccess.h"

#include "cip/Scan.h"
#include "common/Path.h"
#include "gui/common/ProgramState.h"

#include <algorithm>
#include <system_error>

namespace qx::gui
{

std::vector<std::filesystem::path> NetworkAccess::edsFolders(const Session& session) const
{
    std::vector<std::filesystem::path> folders = edsFolderCandidates(session);
    std::erase_if(folders, [](const std::filesystem::path& folder) {
        std::error_code ec;
        return !std::filesystem::is_directory(folder, ec);
    });
    return folders;
}

std::vector<std::filesystem::path> NetworkAccess::edsFolderCandidates(const Session& session) const
{
    std::vector<std::filesystem::path> folders;
    const auto add = [&folders](const std::filesystem::path& folder) {
        std::error_code ec;
        if (folder.empty())
            return;
        const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
        const std::filesystem::path& key = ec ? folder : canonical;
        if (std::find(folders.begin(), folders.end(), key) == folders.end())
            folders.push_back(key);
    };
    if (!session.lastEdsFolder.empty())
        add(qx::utf8Path(session.lastEdsFolder));
    if (!programFolder.empty())
        add(programFolder / "EDS");
    return folders;
}

std::optional<std::filesystem::path> findEdsIn(const std::vector<std::filesystem::path>& folders,
                                               const qx::cip::DeviceIdentity& identity)
{
    for (const std::filesystem::path& folder : folders)
        if (auto file = qx::cip::findEdsFor(folder, identity))
            return file;
    return std::nullopt;
}

} // namespace qx::gui
