#pragma once

#include "eip/ConnectionRule.h"

#include <string>

namespace qx
{

// Read_Rules_File: fills the table (in its initial state) from the rules file. Nothing happens
// when no file exists at path; a document that is not well-formed throws XmlError. Reals of the
// configuration descriptions may hold "," or "." as decimal separator (the file may come from a
// system with the other one): both read as the separator; decimalSeparator is this system's. A
// child of the root beyond the tenth is ignored.
void Read_Rules_File(const std::string& path, RulesTable& rules, char decimalSeparator);
void parseRulesXml(const std::string& xmlText, RulesTable& rules, char decimalSeparator);

// Write_Rules_File: the document for the table (rows up to the first blank address) and the
// atomic write of it; FileError on failure.
std::string rulesXml(const RulesTable& rules, char decimalSeparator);
void Write_Rules_File(const std::string& path, const RulesTable& rules, char decimalSeparator);

} // namespace qx
