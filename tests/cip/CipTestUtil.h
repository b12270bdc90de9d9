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
    r.attrs[AttrEnable] = "Y";
    for (const auto& [a, v] : attrs)
        r.attrs[a] = v;
    return r;
}

// The row that matches the simulator's defaults: 16 bytes in, 8 bytes out, key of its identity.
inline RulesFileRow goodRow(const std::string& address)
{
    return fileRow({{AttrIpAddress, address},
                    {AttrStartInput, "0"},
                    {AttrNumInput, "16"},
                    {AttrStartOutput, "0"},
                    {AttrNumOutput, "8"},
                    {AttrTimePoll, "10"},
                    {AttrInstanceTO, "1"},
                    {AttrConnectionPointTO, "100"},
                    {AttrInstanceOT, "1"},
                    {AttrConnectionPointOT, "101"},
                    {AttrEnableElectronicKey, "Y"},
                    {AttrElectronicKey, "0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x02, 0x07"}});
}

// A simulated device on its own loopback address (and free ports), so that ctest -j runs the tests
// side by side.
inline sim::SimConfig simAt(const std::string& address)
{
    sim::SimConfig c;
    c.address = address;
    return c;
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
