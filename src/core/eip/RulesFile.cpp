#include "eip/RulesFile.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/IntText.h"
#include "common/Limits.h"
#include "common/Path.h"
#include "common/RealText.h"
#include "common/Strings.h"
#include "common/TextId.h"
#include "common/Xml.h"
#include "eip/ConnectionRow.h"

#include <pugixml.hpp>

#include <algorithm>

namespace qx
{

namespace
{

const char* const kRootName = "EtherNetIP_Master_Access";
// The name the messages give rules that come from no file (the editor's).
const char* const kRulesFileName = "EtherNetIP_Master_Rules.xml";

// A description past these limits is no description the editor or the device can use.
[[noreturn]] void refuseLimit(TextId entry, const std::string& name, int row, size_t limit)
{
    throw XmlError(
        entry, {name.empty() ? std::string(kRulesFileName) : name, std::to_string(row), std::to_string(limit)}, name);
}

std::string textAttr(pugi::xml_node e, const char* name)
{
    return attributeText(e, name).value_or("");
}

// Integers of a member accept every form of the integer text rule; anything else (or nothing)
// is 0, as the editor never writes such a file and a half-read member must still be usable.
int32_t intAttr(pugi::xml_node e, const char* name)
{
    const auto t = attributeText(e, name);
    return t ? intTextOr(*t, 0) : 0;
}

int64_t int64Attr(pugi::xml_node e, const char* name)
{
    const auto t = attributeText(e, name);
    return t ? intText64Or(*t, 0) : 0;
}

// Reals are written with the separator of the system that wrote the file: "," and "." both read as
// the decimal separator, so a file mailed from a system with the other separator keeps its values.
// Anything else that is not a number reads as 0.
double realAttr(pugi::xml_node e, const char* name, char separator)
{
    const auto t = attributeText(e, name);
    if (!t)
        return 0;
    return parseReal(normalizeDecimalSeparator(*t, separator), separator).value_or(0);
}

ConfigMember readMember(pugi::xml_node e, char separator, const std::string& name, int row)
{
    ConfigMember p;
    p.BitSize = textAttr(e, "BitSize");
    p.ParamName = textAttr(e, "ParamName");
    p.Name = textAttr(e, "Name");
    p.DataSizeByte = intAttr(e, "DataSizeByte");
    p.DataType = intAttr(e, "DataType");
    p.Min = int64Attr(e, "Min");
    p.Max = int64Attr(e, "Max");
    p.Default = int64Attr(e, "Default");
    p.Value = int64Attr(e, "Value");
    p.MinReal = realAttr(e, "MinReal", separator);
    p.MaxReal = realAttr(e, "MaxReal", separator);
    p.DefaultReal = realAttr(e, "DefaultReal", separator);
    p.ValueReal = realAttr(e, "ValueReal", separator);
    p.Enum = attributeText(e, "Enum").value_or("") == "1";
    p.Group = textAttr(e, "Group");
    p.Units = textAttr(e, "Units");
    p.Empty = false; // padding is not stored; a member read back is never padding
    if (const pugi::xml_node list = firstChildElement(e, "EnumList")) {
        for (pugi::xml_node c = list.first_child(); c; c = c.next_sibling()) {
            if (p.ListEnum.size() == kMaxEnumEntries)
                refuseLimit(TextId::ErrorRulesTooManyEnumEntries, name, row, kMaxEnumEntries);
            EnumEntry en;
            en.Value = intAttr(c, "Value");
            en.Description = textAttr(c, "Description");
            p.EnumString.push_back(en.Description);
            p.ListEnum.push_back(std::move(en));
        }
    }
    return p;
}

ConfigDescription readConfig(pugi::xml_node e, char separator, const std::string& name, int row)
{
    ConfigDescription c;
    c.FileName = textAttr(e, "FileName");
    c.Size = textAttr(e, "Size");
    c.Format = textAttr(e, "Format");
    c.aoName = textAttr(e, "AO_Name");
    c.aoSizeBit = textAttr(e, "AO_SizeBit");
    if (const pugi::xml_node objs = firstChildElement(e, "ParamObjects"))
        for (pugi::xml_node m = objs.first_child(); m; m = m.next_sibling()) {
            if (c.ListParamObject.size() == kMaxDescriptionMembers)
                refuseLimit(TextId::ErrorRulesTooManyMembers, name, row, kMaxDescriptionMembers);
            c.ListParamObject.push_back(readMember(m, separator, name, row));
        }
    return c;
}

std::vector<RulesFileRow> readRows(const pugi::xml_document& doc, char separator, const std::string& name)
{
    std::vector<RulesFileRow> rows;
    const pugi::xml_node root = firstNode(doc);
    // Every child node of the root counts as one rule, in document order, whatever its name.
    for (pugi::xml_node row = root.first_child(); row; row = row.next_sibling()) {
        if (rows.size() == kMaxRulesRows)
            refuseLimit(TextId::ErrorRulesTooManyRows, name, static_cast<int>(rows.size()) + 1, kMaxRulesRows);
        RulesFileRow& r = rows.emplace_back();
        for (size_t a = 0; a < RuleAttrCount; ++a)
            r.attrs[a] = attributeText(row, kRuleAttrNames[a]);
        r.edsSizeTO = attributeText(row, kEdsSizeTOAttr);
        r.edsSizeOT = attributeText(row, kEdsSizeOTAttr);
        // Only the table's rows have a use for their description: beyond them the image compiler
        // and the I/O map read the attributes alone.
        if (rows.size() > static_cast<size_t>(kRuleCount))
            continue;
        if (const pugi::xml_node tc = firstChildElement(row, "TargetCong"))
            r.config = readConfig(tc, separator, name, static_cast<int>(rows.size()));
    }
    return rows;
}

void setAttr(pugi::xml_node e, const char* name, const std::string& value)
{
    e.append_attribute(name).set_value(value.c_str());
}

void writeConfig(pugi::xml_node row, const ConfigDescription& c, char separator)
{
    pugi::xml_node tc = row.append_child("TargetCong");
    setAttr(tc, "FileName", c.FileName);
    setAttr(tc, "Size", c.Size);
    setAttr(tc, "Format", c.Format);
    setAttr(tc, "AO_Name", c.aoName);
    setAttr(tc, "AO_SizeBit", c.aoSizeBit);
    pugi::xml_node objs = tc.append_child("ParamObjects");
    for (const ConfigMember& p : c.ListParamObject) {
        pugi::xml_node e = objs.append_child("ParamObject");
        setAttr(e, "BitSize", p.BitSize);
        setAttr(e, "ParamName", p.ParamName);
        setAttr(e, "Name", p.Name);
        setAttr(e, "DataSizeByte", std::to_string(p.DataSizeByte));
        setAttr(e, "DataType", std::to_string(p.DataType));
        setAttr(e, "Min", std::to_string(p.Min));
        setAttr(e, "Max", std::to_string(p.Max));
        setAttr(e, "Default", std::to_string(p.Default));
        setAttr(e, "Value", std::to_string(p.Value));
        setAttr(e, "MinReal", formatReal(p.MinReal, separator));
        setAttr(e, "MaxReal", formatReal(p.MaxReal, separator));
        setAttr(e, "DefaultReal", formatReal(p.DefaultReal, separator));
        setAttr(e, "ValueReal", formatReal(p.ValueReal, separator));
        setAttr(e, "Enum", p.Enum ? "1" : "0");
        // Only members of nested assemblies carry it, so other descriptions are written as before.
        if (!p.Group.empty())
            setAttr(e, "Group", p.Group);
        if (!p.Units.empty())
            setAttr(e, "Units", p.Units);
        pugi::xml_node list = e.append_child("EnumList");
        for (const EnumEntry& en : p.ListEnum) {
            pugi::xml_node x = list.append_child("Enum");
            setAttr(x, "Value", std::to_string(en.Value));
            setAttr(x, "Description", en.Description);
        }
    }
}

} // namespace

bool RulesFileRow::yes(RuleAttr a) const
{
    return attrs[a] && readYesNoCell(*attrs[a]);
}

void fillRulesTable(const std::vector<RulesFileRow>& rows, RulesTable& rules)
{
    // The table has ten rules, so further rows have nowhere to go and are ignored.
    for (size_t m = 0; m < rows.size() && m < rules.size(); ++m) {
        ConnectionRule& rule = rules[m];
        for (size_t a = 0; a < RuleAttrCount; ++a)
            rule.texts[a] = rows[m].attrs[a].value_or(kRuleAttrDefaults[a]);
        rule.config = rows[m].config;
        rule.edsSizeTO = rows[m].edsSizeTO.value_or("");
        rule.edsSizeOT = rows[m].edsSizeOT.value_or("");
    }
}

std::vector<RulesFileRow> parseRulesRows(const std::string& xmlText, char decimalSeparator)
{
    pugi::xml_document doc;
    loadXmlText(doc, xmlText);
    return readRows(doc, decimalSeparator, {});
}

std::vector<RulesFileRow> readRulesRows(const std::filesystem::path& path, char decimalSeparator)
{
    if (!presentFile(path))
        return {};
    pugi::xml_document doc;
    loadXmlFile(doc, path, kMaxRulesFileBytes);
    return readRows(doc, decimalSeparator, pathToUtf8(path));
}

void parseRulesXml(const std::string& xmlText, RulesTable& rules, char decimalSeparator)
{
    fillRulesTable(parseRulesRows(xmlText, decimalSeparator), rules);
}

void readRulesFile(const std::filesystem::path& path, RulesTable& rules, char decimalSeparator)
{
    if (!presentFile(path))
        return;
    fillRulesTable(readRulesRows(path, decimalSeparator), rules);
}

size_t writtenRuleCount(const RulesTable& rules)
{
    // The table ends at the first rule without an address; what follows it is not written.
    const auto end = std::find_if(rules.begin(), rules.end(), [](const ConnectionRule& rule) {
        return trimView(rule.texts[AttrIpAddress]).empty();
    });
    return static_cast<size_t>(end - rules.begin());
}

std::vector<RulesFileRow> rulesFileRows(const RulesTable& rules)
{
    std::vector<RulesFileRow> rows(writtenRuleCount(rules));
    for (size_t k = 0; k < rows.size(); ++k) {
        const ConnectionRule& rule = rules[k];
        RulesFileRow& row = rows[k];
        for (size_t a = 0; a < RuleAttrCount; ++a)
            row.attrs[a] = rule.texts[a];
        row.config = rule.config;
        if (!rule.edsSizeTO.empty())
            row.edsSizeTO = rule.edsSizeTO;
        if (!rule.edsSizeOT.empty())
            row.edsSizeOT = rule.edsSizeOT;
    }
    return rows;
}

std::string rulesXml(const RulesTable& rules, char decimalSeparator)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kRootName);
    doc.append_child(pugi::node_comment).set_value(kSwVersionComment);
    const size_t count = writtenRuleCount(rules);
    for (size_t k = 0; k < count; ++k) {
        const ConnectionRule& rule = rules[k];
        pugi::xml_node row = root.append_child("row");
        for (size_t a = 0; a < RuleAttrCount; ++a)
            setAttr(row, kRuleAttrNames[a], rule.texts[a]);
        // Only imported rows know them, so other rows are written as before.
        if (!rule.edsSizeTO.empty())
            setAttr(row, kEdsSizeTOAttr, rule.edsSizeTO);
        if (!rule.edsSizeOT.empty())
            setAttr(row, kEdsSizeOTAttr, rule.edsSizeOT);
        if (rule.config)
            writeConfig(row, *rule.config, decimalSeparator);
    }
    return xmlToString(doc);
}

void writeRulesFile(const std::filesystem::path& path, const RulesTable& rules, char decimalSeparator)
{
    saveFileAtomic(path, rulesXml(rules, decimalSeparator));
}

} // namespace qx
