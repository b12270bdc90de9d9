#include "eip/EdsCatalog.h"

#include "eip/EdsReader.h"

#include <algorithm>
#include <system_error>

namespace qx
{

namespace
{

bool isEdsFile(const std::filesystem::directory_entry& entry)
{
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    std::error_code ec;
    return ext == ".eds" && entry.is_regular_file(ec);
}

} // namespace

EdsCatalog EdsCatalog::read(const std::vector<std::filesystem::path>& folders, const std::function<bool()>& cancelled)
{
    EdsCatalog catalog;
    for (size_t k = 0; k < folders.size(); ++k) {
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        for (std::filesystem::directory_iterator it(folders[k], ec), end; !ec && it != end; it.increment(ec)) {
            if (isEdsFile(*it))
                files.push_back(it->path());
            if (files.size() >= kMaxFilesPerFolder)
                break;
        }
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& f : files) {
            if (cancelled && cancelled())
                return catalog;
            try {
                EdsReader r;
                r.readEdsFile(f);
                catalog.m_entries.push_back(
                    {r.VendCode, r.ProdType, r.ProdCode, r.MajRev, r.MinRev, f, k, r.VendName, r.ProdTypeStr});
            } catch (const std::exception&) {
                // A file that cannot be read names no device.
            }
        }
    }
    return catalog;
}

std::optional<std::filesystem::path> EdsCatalog::fileFor(uint16_t vendor, uint16_t deviceType, uint16_t productCode,
                                                         uint8_t majorRevision) const
{
    const Entry* best = nullptr;
    for (const Entry& e : m_entries) {
        if (e.vendor != vendor || e.deviceType != deviceType || e.productCode != productCode ||
            e.majorRevision != majorRevision)
            continue;
        // The entries stand in the folders' order: a later folder never wins over an earlier one.
        if (!best || (e.folder == best->folder && e.minorRevision > best->minorRevision))
            best = &e;
    }
    if (!best)
        return std::nullopt;
    return best->file;
}

std::string EdsCatalog::vendorName(uint16_t vendor) const
{
    for (const Entry& e : m_entries)
        if (e.vendor == vendor && !e.vendorName.empty())
            return e.vendorName;
    return {};
}

std::string EdsCatalog::typeName(uint16_t deviceType) const
{
    for (const Entry& e : m_entries)
        if (e.deviceType == deviceType && !e.typeName.empty())
            return e.typeName;
    return {};
}

} // namespace qx
