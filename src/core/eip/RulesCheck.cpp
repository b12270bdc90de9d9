#include "eip/RulesCheck.h"

#include "common/IntText.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "eip/RulesTableOps.h"
#include "text/IpAddress.h"
#include "text/TextTable.h"

namespace qx
{

AreaSizes areaSizesFromFile(const std::filesystem::path& parGenPath)
{
    return areaSizes(readCommSettings(parGenPath));
}

namespace
{

// Counts the byte values of a byte list text; -1 when all are 0..255, else 1.
int checkByteList(std::string_view text, int& count)
{
    count = 0;
    int result = -1;
    forEachListPiece(text, [&](std::string_view piece) {
        const auto value = intText(piece);
        if (!value || *value < 0 || *value > 255) {
            result = 1;
            return false;
        }
        ++count;
        return true;
    });
    return result;
}

// A number by the integer text rule; a text that is not one counts as -1.
int32_t numberOrMinusOne(const std::string& text)
{
    return intTextOr(text, -1);
}

bool inRange(const std::string& text, int64_t low, int64_t high)
{
    const int32_t v = numberOrMinusOne(text);
    return v >= low && v <= high;
}

bool headerCodeOk(const std::string& text)
{
    return upperAscii(trim(text)) == "DEFAULT" || inRange(text, 0, 7);
}

bool checked(const std::string& text)
{
    return upperAscii(text) == "Y";
}

// The checks of one row in their order; each failing cell is handed to fault(column, entry),
// which returns false to stop at the first one.
template <class Fault> void checkRow(const ConnectionRule& rule, Fault&& fault)
{
    const auto& t = rule.texts;
    struct RangeCheck
    {
        RuleAttr attr;
        int64_t low;
        int64_t high;
        TextId entry;
    };
    if (!splitIpAddress(t[Attr_IP_Address]).valid && !fault(Attr_IP_Address + 1, TextId::ErrorRuleIpAddress))
        return;
    static constexpr RangeCheck ranges[] = {
        {Attr_Start_Input, 0, 65535, TextId::ErrorRuleStartInput},
        {Attr_Num_Input, 0, 65535, TextId::ErrorRuleNumInput},
        {Attr_Start_Output, 0, 65535, TextId::ErrorRuleStartOutput},
        {Attr_Num_Output, 0, 65535, TextId::ErrorRuleNumOutput},
        {Attr_Time_Poll, 1, 100000000, TextId::ErrorRulePollTime},
        {Attr_Instance_T_O, 0, 65535, TextId::ErrorRuleInstanceTO},
        {Attr_Connection_Point_T_O, 0, 65535, TextId::ErrorRuleConnPointTO},
        {Attr_Instance_O_T, 0, 65535, TextId::ErrorRuleInstanceOT},
        {Attr_Connection_Point_O_T, 0, 65535, TextId::ErrorRuleConnPointOT},
    };
    for (const auto& r : ranges)
        if (!inRange(t[r.attr], r.low, r.high) && !fault(r.attr + 1, r.entry))
            return;
    if (!headerCodeOk(t[Attr_Dim_Header_T_O]) && !fault(Attr_Dim_Header_T_O + 1, TextId::ErrorRuleDimHeaderTO))
        return;
    if (!headerCodeOk(t[Attr_Dim_Header_O_T]) && !fault(Attr_Dim_Header_O_T + 1, TextId::ErrorRuleDimHeaderOT))
        return;
    if (checked(t[Attr_EnableElectronicKey])) {
        const std::string key = trim(t[Attr_ElectronicKey]);
        const int verdict = key.empty() ? 0 : checkKeyBytes(key);
        const std::optional<TextId> entry = key.empty()    ? TextId::ErrorRuleKeyEmpty
                                            : verdict == 1 ? TextId::ErrorRuleKeyByteWrong
                                            : verdict == 2 ? std::optional(TextId::ErrorRuleKeyByteCount)
                                                           : std::nullopt;
        if (entry && !fault(Attr_ElectronicKey + 1, *entry))
            return;
    }
    if (checked(t[Attr_EnableDataSegment])) {
        const std::string segment = trim(t[Attr_DataSegment]);
        const int verdict = segment.empty() ? 0 : checkSegmentBytes(segment);
        const std::optional<TextId> entry = segment.empty() ? TextId::ErrorRuleSegmentEmpty
                                            : verdict == 1  ? TextId::ErrorRuleSegmentByteWrong
                                            : verdict == 2  ? std::optional(TextId::ErrorRuleSegmentTooLong)
                                                            : std::nullopt;
        if (entry && !fault(Attr_DataSegment + 1, *entry))
            return;
    }
}

// Calls visit(row number, rule) for every rule the check examines.
template <class Visit> void forExaminedRules(const RulesTable& rules, Visit&& visit)
{
    for (size_t k = 0; k < rules.size(); ++k) {
        const auto& rule = rules[k];
        if (upperAscii(rule.texts[Attr_Enable]) != "Y")
            continue;
        if (trim(rule.texts[Attr_IP_Address]).empty())
            return;
        if (!visit(static_cast<int>(k + 1), rule))
            return;
    }
}

} // namespace

int checkKeyBytes(std::string_view text)
{
    int count = 0;
    const int result = checkByteList(text, count);
    if (result == -1 && count != 8)
        return 2;
    return result;
}

int checkSegmentBytes(std::string_view text)
{
    int count = 0;
    const int result = checkByteList(text, count);
    if (result == -1 && count > 510)
        return 2;
    return result;
}

std::optional<RulesFailure> checkRulesTable(const RulesTable& rules, const AreaSizes& sizes)
{
    std::optional<RulesFailure> failure;
    int64_t inputSum = 0;
    int64_t outputSum = 0;
    forExaminedRules(rules, [&](int row, const ConnectionRule& rule) {
        checkRow(rule, [&](int, TextId entry) {
            failure = RulesFailure{entry, row, std::nullopt};
            return false;
        });
        if (failure)
            return false;
        inputSum += numberOrMinusOne(rule.texts[Attr_Num_Input]);
        outputSum += numberOrMinusOne(rule.texts[Attr_Num_Output]);
        return true;
    });
    if (failure)
        return failure;
    if (sizes.toMaster < inputSum)
        return RulesFailure{TextId::ErrorTotalInputBytes, std::nullopt, sizes.toMaster};
    if (sizes.fromMaster < outputSum)
        return RulesFailure{TextId::ErrorTotalOutputBytes, std::nullopt, sizes.fromMaster};
    return std::nullopt;
}

std::string rulesFailureMessage(const RulesFailure& failure, const TextTable& texts)
{
    if (failure.row)
        return fillPlaces(texts.text(TextId::MessageRowFailure),
                          {texts.text(TextId::ErrorRow), std::to_string(*failure.row), texts.text(failure.entry)});
    if (failure.size)
        return fillPlaces(texts.text(TextId::MessageWithValue),
                          {texts.text(failure.entry), std::to_string(*failure.size)});
    return texts.text(failure.entry);
}

std::vector<RulesCellFault> rulesCellFaults(const RulesTable& rules)
{
    std::vector<RulesCellFault> faults;
    forExaminedRules(rules, [&](int row, const ConnectionRule& rule) {
        checkRow(rule, [&](int column, TextId entry) {
            faults.push_back({row, column, entry});
            return true;
        });
        return true;
    });
    return faults;
}

RulesTotals rulesTotals(const RulesTable& rules)
{
    RulesTotals totals;
    forExaminedRules(rules, [&](int, const ConnectionRule& rule) {
        if (inRange(rule.texts[Attr_Num_Input], 0, 65535))
            totals.input += numberOrMinusOne(rule.texts[Attr_Num_Input]);
        if (inRange(rule.texts[Attr_Num_Output], 0, 65535))
            totals.output += numberOrMinusOne(rule.texts[Attr_Num_Output]);
        return true;
    });
    return totals;
}

std::optional<RulesCut> rulesCut(const RulesTable& rules)
{
    const std::optional<int> row = rowEndingTheWrite(rules);
    if (!row)
        return std::nullopt;
    return RulesCut{*row, upperAscii(rules[static_cast<size_t>(*row - 1)].texts[Attr_Enable]) == "Y"};
}

std::string rulesCutMessage(const RulesCut& cut, const TextTable& texts)
{
    std::string text = texts.text(cut.enabled ? TextId::RulesCutEnabled : TextId::RulesCutDisabled);
    if (const size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, std::to_string(cut.row));
    return text;
}

std::vector<TextId> rulesNotSentNotes(const ConnectionRule& rule)
{
    std::vector<TextId> notes;
    if (!trim(rule.texts[Attr_ElectronicKey]).empty() && !checked(rule.texts[Attr_EnableElectronicKey]))
        notes.push_back(TextId::RulesKeyNotSent);
    if (!trim(rule.texts[Attr_DataSegment]).empty() && !checked(rule.texts[Attr_EnableDataSegment]))
        notes.push_back(TextId::RulesSegmentNotSent);
    return notes;
}

} // namespace qx
