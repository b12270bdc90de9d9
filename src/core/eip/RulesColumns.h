#pragma once

#include "common/TextId.h"
#include "eip/ConnectionRule.h"

#include <array>
#include <optional>
#include <string_view>

namespace qx
{

// The title entries of the rules grid's columns: column 0 the row number, columns 1..19 the
// rule's attributes in file order.
inline constexpr std::array<TextId, RuleAttrCount + 1> kRulesColumnTitles = {
    TextId::RulesColumnNumber,        TextId::RulesColumnEnable,        TextId::RulesColumnIpAddress,
    TextId::RulesColumnStartInput,    TextId::RulesColumnNumInput,      TextId::RulesColumnStartOutput,
    TextId::RulesColumnNumOutput,     TextId::RulesColumnTimePoll,      TextId::RulesColumnInstanceTO,
    TextId::RulesColumnConnPointTO,   TextId::RulesColumnInstanceOT,    TextId::RulesColumnConnPointOT,
    TextId::RulesColumnDimHeaderTO,   TextId::RulesColumnDimHeaderOT,   TextId::RulesColumnEnableKey,
    TextId::RulesColumnElectronicKey, TextId::RulesColumnEnableSegment, TextId::RulesColumnDataSegment,
    TextId::RulesColumnResetData,     TextId::RulesColumnMnemonic};

// The attribute the rules file calls `name` ("Num_Input"), if it is one of the 19.
inline std::optional<RuleAttr> ruleAttrNamed(std::string_view name)
{
    for (int a = 0; a < RuleAttrCount; ++a)
        if (name == kRuleAttrNames[static_cast<size_t>(a)])
            return static_cast<RuleAttr>(a);
    return std::nullopt;
}

} // namespace qx
