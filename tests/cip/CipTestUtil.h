#pragma once

#include "AdapterSimulator.h"
#include "cip/RowConnection.h"
#include "cip/Verify.h"
#include "eip/RulesFile.h"
#include "text/TextTable.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace qx::cip::test
{

// A rules file row as the file holds it: the attributes given, the rest missing.
inline RulesFileRow fileRow(std::initializer_list<std::pair<RuleAttr, std::string>> attrs)
{
    RulesFileRow r;
    r.attrs[Attr_Enable] = "Y";
    for (const auto& [a, v] : attrs)
        r.attrs[a] = v;
    return r;
}

// The row that matches the simulator's defaults: 16 bytes in, 8 bytes out, key of its identity.
inline RulesFileRow goodRow(const std::string& address)
{
    return fileRow({{Attr_IP_Address, address},
                    {Attr_Start_Input, "0"},
                    {Attr_Num_Input, "16"},
                    {Attr_Start_Output, "0"},
                    {Attr_Num_Output, "8"},
                    {Attr_Time_Poll, "10"},
                    {Attr_Instance_T_O, "1"},
                    {Attr_Connection_Point_T_O, "100"},
                    {Attr_Instance_O_T, "1"},
                    {Attr_Connection_Point_O_T, "101"},
                    {Attr_EnableElectronicKey, "Y"},
                    {Attr_ElectronicKey, "0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x02, 0x07"}});
}

inline TextTable englishTexts()
{
    TextTable t;
    t.defaultTexts();
    return t;
}

// Short waits: every peer is on this machine.
inline VerifyOptions fastOptions(uint16_t port)
{
    VerifyOptions o;
    o.port = port;
    o.timeout = std::chrono::milliseconds(1500);
    return o;
}

inline RowVerdict verifyOne(const RulesFileRow& row, const VerifyOptions& options)
{
    const auto verdicts = verifyRows({rowConnection(row, 1)}, options, englishTexts());
    return verdicts.at(0);
}

} // namespace qx::cip::test
