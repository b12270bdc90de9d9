#include "eip/EdsImport.h"

#include "common/Strings.h"
#include "eip/EdsAssembly.h"

#include <cstdio>

namespace qx
{

std::string headerTextOT(uint8_t code)
{
    return code == 4 ? "Default" : std::to_string(code);
}

std::string headerTextTO(uint8_t code)
{
    return code == 0 ? "Default" : std::to_string(code);
}

std::string electronicKeyText(const EdsReader& eds)
{
    return electronicKeyText(eds.VendCode, eds.ProdType, eds.ProdCode, eds.MajRev, eds.MinRev);
}

std::string electronicKeyText(uint16_t vendor, uint16_t deviceType, uint16_t productCode, uint8_t majorRevision,
                              uint8_t minorRevision)
{
    if (vendor == 0 && deviceType == 0 && productCode == 0 && majorRevision == 0 && minorRevision == 0)
        return {};
    const unsigned vend = vendor, type = deviceType, code = productCode;
    const unsigned values[] = {vend & 0xFFu, vend >> 8u, type & 0xFFu,         type >> 8u,
                               code & 0xFFu, code >> 8u, majorRevision + 128u, minorRevision};
    std::string text;
    for (unsigned v : values) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "0x%02X", v);
        if (!text.empty())
            text += ", ";
        text += buf;
    }
    return text;
}

std::string timePollText(uint32_t rpiMicroseconds)
{
    return std::to_string((uint64_t{rpiMicroseconds} + 999) / 1000);
}

std::string importMnemonic(const EdsReader& eds, const EdsConnection& conn)
{
    const std::string connection = edsDisplayText(conn.ConnName);
    if (eds.ProdName.empty() || connection.empty())
        return eds.ProdName.empty() ? connection : eds.ProdName;
    return eds.ProdName + " - " + connection;
}

int findFreeRow(const RulesTable& rules)
{
    for (int r = 0; r < kRuleCount; ++r)
        if (trim(rules[r].text(AttrIpAddress)).empty() && trim(rules[r].text(AttrInstanceTO)).empty())
            return r;
    return -1;
}

std::optional<ConfigDescription> importTargetConfig(const EdsConnection& conn, const std::string& edsFile,
                                                    char decimalSeparator, const EdsText* text)
{
    if (conn.TargetConfFormat.empty())
        return std::nullopt;
    ConfigDescription tc;
    tc.FileName = edsFile;
    tc.Size = conn.TargetConfSize;
    tc.Format = conn.TargetConfFormat;
    if (text)
        decodeTargetConf(tc, *text, decimalSeparator);
    else
        decodeTargetConf(tc, decimalSeparator);
    return tc;
}

void importConnection(ConnectionRule& rule, const EdsReader& eds, const EdsConnection& conn, const std::string& edsFile,
                      char decimalSeparator)
{
    rule.texts[AttrInstanceOT] = std::to_string(conn.InstanceOT);
    rule.texts[AttrConnectionPointOT] = std::to_string(conn.ConnPointOT);
    rule.texts[AttrInstanceTO] = std::to_string(conn.InstanceTO);
    rule.texts[AttrConnectionPointTO] = std::to_string(conn.ConnPointTO);
    rule.texts[AttrDimHeaderTO] = headerTextTO(conn.DimHeaderTO);
    rule.texts[AttrDimHeaderOT] = headerTextOT(conn.DimHeaderOT);
    const std::string key = electronicKeyText(eds);
    if (!key.empty())
        rule.texts[AttrElectronicKey] = key;
    rule.texts[AttrDataSegment].clear();
    rule.config.reset();

    // What the file declares fills the cells the user has left empty: the sizes from the start
    // of the adapter's data, and a description naming the device and the connection.
    auto fill = [&rule](RuleAttr attr, const std::string& text) {
        if (trim(rule.texts[attr]).empty())
            rule.texts[attr] = text;
    };
    rule.edsSizeTO = conn.DataSizeTO ? std::to_string(*conn.DataSizeTO) : std::string();
    rule.edsSizeOT = conn.DataSizeOT ? std::to_string(*conn.DataSizeOT) : std::string();
    if (conn.DataSizeTO) {
        fill(AttrNumInput, rule.edsSizeTO);
        fill(AttrStartInput, "0");
    }
    if (conn.DataSizeOT) {
        fill(AttrNumOutput, rule.edsSizeOT);
        fill(AttrStartOutput, "0");
    }
    if (conn.DefaultRpiUs)
        fill(AttrTimePoll, timePollText(*conn.DefaultRpiUs));
    fill(AttrMnemonic, importMnemonic(eds, conn));

    std::optional<ConfigDescription> tc = importTargetConfig(conn, edsFile, decimalSeparator, eds.Text.get());
    if (tc) {
        rule.texts[AttrDataSegment] = configStrData(*tc);
        rule.config = std::move(tc);
    }
}

} // namespace qx
