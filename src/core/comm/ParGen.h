#pragma once

#include <pugixml.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qx
{

// The 17 keys of ParGen.xml, in the order of writing.
inline constexpr std::array<const char*, 17> kParGenKeys = {
    "EtherNetIP_Master_IP1",    "EtherNetIP_Master_IP2",  "EtherNetIP_Master_IP3",  "EtherNetIP_Master_IP4",
    "EtherNetIP_Master_SM1",    "EtherNetIP_Master_SM2",  "EtherNetIP_Master_SM3",  "EtherNetIP_Master_SM4",
    "EtherNetIP_Master_GAT1",   "EtherNetIP_Master_GAT2", "EtherNetIP_Master_GAT3", "EtherNetIP_Master_GAT4",
    "EtherNetIP_Master_EN_GAT", "EtherNetIP_Master_Port", "PROFIBUS_ID_Device",     "PROFINET_NB_IN",
    "PROFINET_NB_OUT"};

// What the communication settings dialog shows for a missing key or file.
inline constexpr std::array<const char*, 17> kParGenDialogDefaults = {
    "192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "0", "1", "0", "44818", "10", "244", "244"};

using ParGenValues = std::array<std::string, 17>;

// A loaded ParGen.xml, read only.
class ParGenDoc
{
public:
    ParGenDoc();
    // ParGen_Text: the text of the root's first direct child named key, nothing when missing.
    std::optional<std::string> text(const std::string& key) const;
    // The key read by the integer text rule, or fallback when missing or not a number.
    int32_t number(const std::string& key, int32_t fallback) const;
    // The gateway flag is on only for exactly "1".
    bool gatewayEnabled() const;

    pugi::xml_document& document() { return *m_doc; }

private:
    std::shared_ptr<pugi::xml_document> m_doc;
};

// Load_ParGen: nothing when no file exists at path; throws XmlError when it is not well-formed.
std::optional<ParGenDoc> loadParGen(const std::filesystem::path& path);

// The document Save_ParGen writes for the 17 values, and the write itself (atomic).
std::string parGenXml(const ParGenValues& values);
void saveParGen(const std::filesystem::path& path, const ParGenValues& values);

} // namespace qx
