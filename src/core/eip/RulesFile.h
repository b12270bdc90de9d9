#pragma once

#include "eip/ConnectionRule.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx
{

// One child of the rules file's root as the file holds it: each of the 19 attributes' text, or
// nothing when the element lacks it, and the configuration description it carries. Each reader
// applies its own defaults to what is missing: the editor's table (below) and the image compiler.
struct RulesFileRow
{
    std::array<std::optional<std::string>, RuleAttrCount> attrs;
    std::optional<ConfigDescription> config;
    // EDS_Size_T_O and EDS_Size_O_T, when the row has them.
    std::optional<std::string> edsSizeTO;
    std::optional<std::string> edsSizeOT;

    // A yes/no attribute as every step reads it (readYesNoCell); a missing attribute is no.
    bool yes(RuleAttr a) const;
};

// Every child of the root in document order, also those beyond the tenth, which the editor's
// table has no room for but the image compiler counts (their descriptions are not read). Nothing
// when no file exists at path; XmlError when it is not well-formed or holds more than
// kMaxRulesRows children.
std::vector<RulesFileRow> readRulesRows(const std::filesystem::path& path, char decimalSeparator);
std::vector<RulesFileRow> parseRulesRows(const std::string& xmlText, char decimalSeparator);

// The editor's table from the rows: the first ten, with the editor's defaults for missing
// attributes; rules the file does not mention keep what they hold.
void fillRulesTable(const std::vector<RulesFileRow>& rows, RulesTable& rules);

// readRulesFile: fills the table (in its initial state) from the rules file. Nothing happens
// when no file exists at path; a document that is not well-formed throws XmlError. Reals of the
// configuration descriptions may hold "," or "." as decimal separator (the file may come from a
// system with the other one): both read as the separator; decimalSeparator is this system's. A
// child of the root beyond the tenth is ignored. A description past the limits above throws XmlError
// naming the row.
void readRulesFile(const std::filesystem::path& path, RulesTable& rules, char decimalSeparator);
void parseRulesXml(const std::string& xmlText, RulesTable& rules, char decimalSeparator);

// The rows the writer writes for the table, as the reader reads them back: the rules up to the
// first one without an address, every attribute present. The editor hands these to the steps that
// look at what OK would save (the I/O map of the grid, the connection test).
size_t writtenRuleCount(const RulesTable& rules);
std::vector<RulesFileRow> rulesFileRows(const RulesTable& rules);

// writeRulesFile: the document for the table (rows up to the first blank address) and the
// atomic write of it; FileError on failure.
std::string rulesXml(const RulesTable& rules, char decimalSeparator);
void writeRulesFile(const std::filesystem::path& path, const RulesTable& rules, char decimalSeparator);

} // namespace qx
