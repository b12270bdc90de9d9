#include "eip/RulesCheck.h"

#include "common/IntText.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "eip/RulesTableOps.h"
#include "text/TextTable.h"

namespace qx
{

namespace
{

bool checked(const std::string& text)
{
    return readYesNoCell(text);
}

// Calls visit(row) for every row the check examines: the enabled rows in order; an enabled row
// without an address ends the examined rows (the editor's table: nothing after it is written) or
// is refused (a file's rows: the image holds every enabled row).
template <class Visit> void forExaminedRows(const std::vector<ConnectionRow>& rows, BlankAddress blank, Visit&& visit)
{
    for (const ConnectionRow& row : rows) {
        if (!row.enabled)
            continue;
        if (row.addressBlank && blank == BlankAddress::EndsTheRows)
            return;
        if (!visit(row))
            return;
    }
}

// The faults of a row in the check's order: its cells' errors, and a missing address where the
// rows do not end at it.
std::vector<CellError> rowFaults(const ConnectionRow& row)
{
    std::vector<CellError> faults;
    if (row.addressBlank)
        faults.push_back(CellError{TextId::ErrorRuleIpAddress, {}, row.row, AttrIpAddress});
    faults.insert(faults.end(), row.errors.begin(), row.errors.end());
    return faults;
}

} // namespace

int checkKeyBytes(std::string_view text)
{
    const auto bytes = readByteListCell(text);
    return !bytes ? 1 : bytes->size() != 8 ? 2 : -1;
}

int checkSegmentBytes(std::string_view text)
{
    const auto bytes = readByteListCell(text);
    return !bytes ? 1 : bytes->size() > 510 ? 2 : -1;
}

std::optional<RulesFailure> checkConnectionRows(const std::vector<ConnectionRow>& rows, const AreaSizes& sizes,
                                                BlankAddress blank)
{
    std::optional<RulesFailure> failure;
    int64_t inputSum = 0;
    int64_t outputSum = 0;
    forExaminedRows(rows, blank, [&](const ConnectionRow& row) {
        if (const std::vector<CellError> faults = rowFaults(row); !faults.empty()) {
            failure = RulesFailure{faults.front().entry, row.row, std::nullopt};
            return false;
        }
        inputSum += row.numInput;
        outputSum += row.numOutput;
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

std::optional<RulesFailure> checkRulesTable(const RulesTable& rules, const AreaSizes& sizes)
{
    return checkConnectionRows(readConnectionRows(rules), sizes, BlankAddress::EndsTheRows);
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

std::vector<RulesCellFault> rulesCellFaults(const std::vector<ConnectionRow>& rows)
{
    std::vector<RulesCellFault> faults;
    forExaminedRows(rows, BlankAddress::EndsTheRows, [&](const ConnectionRow& row) {
        for (const CellError& e : row.errors)
            faults.push_back({row.row, e.attr + 1, e.entry});
        return true;
    });
    return faults;
}

std::vector<RulesCellFault> rulesCellFaults(const RulesTable& rules)
{
    return rulesCellFaults(readConnectionRows(rules));
}

RulesTotals rulesTotals(const std::vector<ConnectionRow>& rows)
{
    RulesTotals totals;
    forExaminedRows(rows, BlankAddress::EndsTheRows, [&](const ConnectionRow& row) {
        if (!row.error(AttrNumInput))
            totals.input += row.numInput;
        if (!row.error(AttrNumOutput))
            totals.output += row.numOutput;
        return true;
    });
    return totals;
}

RulesTotals rulesTotals(const RulesTable& rules)
{
    return rulesTotals(readConnectionRows(rules));
}

std::optional<RulesCut> rulesCut(const RulesTable& rules)
{
    const std::optional<int> row = rowEndingTheWrite(rules);
    if (!row)
        return std::nullopt;
    return RulesCut{*row, upperAscii(rules[static_cast<size_t>(*row - 1)].texts[AttrEnable]) == "Y"};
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
    if (!trim(rule.texts[AttrElectronicKey]).empty() && !checked(rule.texts[AttrEnableElectronicKey]))
        notes.push_back(TextId::RulesKeyNotSent);
    if (!trim(rule.texts[AttrDataSegment]).empty() && !checked(rule.texts[AttrEnableDataSegment]))
        notes.push_back(TextId::RulesSegmentNotSent);
    return notes;
}

} // namespace qx
