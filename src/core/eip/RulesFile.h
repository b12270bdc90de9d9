#pragma once

#include "eip/ConnectionRule.h"

#include <cstddef>
#include <string>

namespace qx
{

// The most members a configuration description has (a data segment of 510 bytes holds 4080
// members of one bit) and the most entries of one enumeration.
inline constexpr size_t kMaxDescriptionMembers = 4080;
inline constexpr size_t kMaxEnumEntries = 4096;

// Read_Rules_File: fills the table (in its initial state) from the rules file. Nothing happens
// when no file exists at path; a document that is not well-formed throws XmlError. Reals of the
// configuration descriptions are read with decimalSeparator. A child of the root beyond the
// tenth is ignored. A description past the limits above throws XmlError naming the row.
void Read_Rules_File(const std::string& path, RulesTable& rules, char decimalSeparator);
void parseRulesXml(const std::string& xmlText, RulesTable& rules, char decimalSeparator);

// Write_Rules_File: the document for the table (rows up to the first blank address) and the
// atomic write of it; FileError on failure.
std::string rulesXml(const RulesTable& rules, char decimalSeparator);
void Write_Rules_File(const std::string& path, const RulesTable& rules, char decimalSeparator);

} // namespace qx
