#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qx
{

// The EDS files of a few folders, each read once: which file describes a device, and the names
// the files give vendors and device types.
class EdsCatalog
{
public:
    struct Entry
    {
        uint16_t vendor = 0;
        uint16_t deviceType = 0;
        uint16_t productCode = 0;
        uint8_t majorRevision = 0;
        uint8_t minorRevision = 0;
        std::filesystem::path file;
        size_t folder = 0; // the index of its folder
        std::string vendorName;
        std::string typeName;
    };

    // A folder with more EDS files than this is read no further.
    static constexpr size_t kMaxFilesPerFolder = 10000;

    // The *.eds files of each folder (not of its subfolders), in the folders' order; a folder
    // that is not there and a file that cannot be read are passed over. When `cancelled` says so,
    // the reading ends after the file being read.
    static EdsCatalog read(const std::vector<std::filesystem::path>& folders,
                           const std::function<bool()>& cancelled = {});

    // The file of the first folder that has one for the identity (vendor, device type, product
    // code, major revision); of several in that folder, the highest minor revision.
    std::optional<std::filesystem::path> fileFor(uint16_t vendor, uint16_t deviceType, uint16_t productCode,
                                                 uint8_t majorRevision) const;
    // The name a file of the catalog gives the vendor or the device type; empty when none does.
    std::string vendorName(uint16_t vendor) const;
    std::string typeName(uint16_t deviceType) const;

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace qx
