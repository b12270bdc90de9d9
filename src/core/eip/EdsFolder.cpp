#include "eip/EdsFolder.h"

#include "common/Path.h"
#include "common/Strings.h"

#include <algorithm>

namespace qx
{

std::vector<std::filesystem::path> listEdsFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    for (const std::filesystem::directory_entry& entry : readFolder(folder, kMaxEdsFolderEntries)) {
        std::error_code ec;
        if (equalsIgnoreCaseAscii(entry.path().extension().string(), ".eds") && !entry.is_directory(ec))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace qx
