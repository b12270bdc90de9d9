#pragma once

#include "common/Converter.h"
#include "eip/ConnectionRow.h"
#include "text/TextId.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

class TextTable;

// The sums of the rules are checked against the two areas' sizes (areaSizes in CommSettings.h):
// the inputs against the area to the master, the outputs against the area from the master.

// checkKeyBytes / checkSegmentBytes: -1 acceptable, 1 a byte is wrong, 2 the
// number of bytes is wrong (the key needs exactly 8, the segment at most 510).
int checkKeyBytes(std::string_view text);
int checkSegmentBytes(std::string_view text);

// The first failure of checkRulesTable: the entry of the check, the row (1..10) for a row check,
// and for the totals (ErrorTotalInputBytes, ErrorTotalOutputBytes) the size that was exceeded.
struct RulesFailure
{
    TextId entry{};
    std::optional<int> row;
    std::optional<int32_t> size;
    bool operator==(const RulesFailure&) const = default;
};

// What an enabled row without an address means to the check: the end of the rows it examines
// (the editor's table, which is written up to such a row), or a refusal (the rows of a file, of
// which the image holds every enabled one).
enum class BlankAddress { EndsTheRows, IsRefused };

// The check over rows as read: the enabled rows in order (see BlankAddress), each refused at its
// first cell that does not read, then the totals of Num_Input and Num_Output against the sizes.
std::optional<RulesFailure> checkConnectionRows(const std::vector<ConnectionRow>& rows, const AreaSizes& sizes,
                                                BlankAddress blank);

// checkRulesTable: the enabled rows in order up to the first enabled one without an address, then
// the totals. Nothing when everything passes.
std::optional<RulesFailure> checkRulesTable(const RulesTable& rules, const AreaSizes& sizes);

// The message box's text: "Error row " + row + the check's text, or the totals' text + the size.
std::string rulesFailureMessage(const RulesFailure& failure, const TextTable& texts);

// Every cell the check would refuse, for showing them while the user types: the rows the check
// examines (enabled, up to the first enabled one without an address), all their failing cells.
// column is the grid column (1..19).
struct RulesCellFault
{
    int row = 0;
    int column = 0;
    TextId entry{};
    bool operator==(const RulesCellFault&) const = default;
};
std::vector<RulesCellFault> rulesCellFaults(const RulesTable& rules);
std::vector<RulesCellFault> rulesCellFaults(const std::vector<ConnectionRow>& rows);

// The input and output sums the check compares with the sizes: Num_Input and Num_Output of the
// rows it examines, where they are numbers 0..65535.
struct RulesTotals
{
    int64_t input = 0;
    int64_t output = 0;
    bool operator==(const RulesTotals&) const = default;
};
RulesTotals rulesTotals(const RulesTable& rules);
RulesTotals rulesTotals(const std::vector<ConnectionRow>& rows);

// A key or data segment the rule holds (an import fills them) that is not sent because its
// Enable is not "Y": the entry saying so (RulesKeyNotSent, RulesSegmentNotSent), in that order.
std::vector<TextId> rulesNotSentNotes(const ConnectionRule& rule);

// A rule without an address before rules that hold data: the file ends at it, so those rules are
// neither saved nor in the I/O map; when it is enabled the check also stops at it, so they are
// not counted in the totals either. row is 1..10.
struct RulesCut
{
    int row = 0;
    bool enabled = false;
    bool operator==(const RulesCut&) const = default;
};
std::optional<RulesCut> rulesCut(const RulesTable& rules);
// The words for it, as the band and the row's hint show them.
std::string rulesCutMessage(const RulesCut& cut, const TextTable& texts);

} // namespace qx
