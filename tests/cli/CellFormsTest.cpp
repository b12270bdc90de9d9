// Ways of writing an address or a size in a rules file, each read by every command that reads a
// row: they must agree on every one, refused by all or read as the same value by all. Each reader
// is one column of the table below; a command that reads rows adds its column there.

#include "cli/Cli.h"

#include "../cip/AdapterSimulator.h"
#include "../core/TestUtil.h"

#include "CliTestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

using namespace qx;

using qx::cli::test::Result;
using qx::cli::test::runTool;

namespace
{

// Which cell of the row a case writes.
enum class Cell { Address, NumInput };

struct Form
{
    const char* name;
    Cell cell;
    const char* text;
    std::optional<std::string> value; // nothing: refused; else the value every reader must read
};

// The row of the cases: one enabled connection whose every other cell is plain.
std::string rulesFile(Cell cell, const std::string& text)
{
    const std::string address = cell == Cell::Address ? text : "127.0.0.9";
    const std::string numInput = cell == Cell::NumInput ? text : "4";
    return "<EtherNetIP_Master_Access><row Enable=\"Y\" IP_Address=\"" + address + "\" Start_Input=\"0\" Num_Input=\"" +
           numInput +
           "\" Start_Output=\"0\" Num_Output=\"2\" Time_Poll=\"10\" Instance_T_O=\"1\" Connection_Point_T_O=\"100\" "
           "Instance_O_T=\"1\" Connection_Point_O_T=\"101\" Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"Default\" "
           "EnableElectronicKey=\"N\" ElectronicKey=\"\" EnableDataSegment=\"N\" DataSegment=\"\" ResetData=\"N\" "
           "Mnemonic=\"m\"/></EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->";
}

const char* const kParGen =
    "<Par_Gen><EtherNetIP_Master_IP1>127</EtherNetIP_Master_IP1><EtherNetIP_Master_IP2>0</EtherNetIP_Master_IP2>"
    "<EtherNetIP_Master_IP3>0</EtherNetIP_Master_IP3><EtherNetIP_Master_IP4>5</EtherNetIP_Master_IP4>"
    "<EtherNetIP_Master_SM1>255</EtherNetIP_Master_SM1><EtherNetIP_Master_SM2>0</EtherNetIP_Master_SM2>"
    "<EtherNetIP_Master_SM3>0</EtherNetIP_Master_SM3><EtherNetIP_Master_SM4>0</EtherNetIP_Master_SM4>"
    "<EtherNetIP_Master_EN_GAT>0</EtherNetIP_Master_EN_GAT><PROFIBUS_ID_Device>10</PROFIBUS_ID_Device>"
    "<PROFINET_NB_IN>32</PROFINET_NB_IN><PROFINET_NB_OUT>32</PROFINET_NB_OUT></Par_Gen><!--SW_VERSION = 1.003-->";

// What one command made of the case's cell: nothing when it refused the row, else the value.
using Reading = std::optional<std::string>;

struct Reader
{
    const char* name;
    std::function<Reading(const std::string& project, Cell cell)> read;
};

nlohmann::json parsed(const Result& r)
{
    return nlohmann::json::parse(r.out);
}

// The adapter verify talks to: every form of the address reads as its address. It produces 4
// bytes, so that a row keeping more does not fit, and its message names the bytes the row keeps.
cip::sim::AdapterSimulator& adapter()
{
    static const std::unique_ptr<cip::sim::AdapterSimulator> sim = [] {
        cip::sim::SimConfig c;
        c.address = "127.0.0.9";
        c.inputSize = 4;
        c.outputSize = 2;
        return std::make_unique<cip::sim::AdapterSimulator>(c);
    }();
    return *sim;
}

const std::vector<Reader>& readers()
{
    static const std::vector<Reader> all = {
        // check has no value to show: it accepts (every value agrees with it) or refuses.
        {"check",
         [](const std::string& project, Cell) -> Reading {
             const Result r = runTool({"check", project});
             EXPECT_TRUE(r.status == 0 || r.status == 1) << r.err;
             return r.status == 0 ? Reading("") : std::nullopt;
         }},
        {"compile + dump",
         [](const std::string& project, Cell cell) -> Reading {
             const std::string image = project + "/image.bin";
             const Result compiled = runTool({"compile", project, "-o", image});
             if (compiled.status != 0)
                 return std::nullopt;
             const Result dumped = runTool({"dump", image, "--json"});
             EXPECT_EQ(dumped.status, 0) << dumped.err;
             const auto entry = parsed(dumped).at("Conn_Table").at(0);
             return cell == Cell::Address ? entry.at("IP_Address").get<std::string>()
                                          : std::to_string(entry.at("Num_Input").get<int>());
         }},
        {"map --json",
         [](const std::string& project, Cell cell) -> Reading {
             const Result r = runTool({"map", project, "--json"});
             EXPECT_EQ(r.status, 0) << r.err;
             const auto j = parsed(r);
             for (const auto& refused : j.at("refused"))
                 if (refused.at("row") == 1)
                     return std::nullopt;
             std::string address;
             int64_t toMaster = 0;
             for (const auto& line : j.at("lines")) {
                 if (line.at("row") != 1)
                     continue;
                 address = line.at("address").get<std::string>();
                 if (line.at("direction") == "to_master")
                     toMaster += line.at("length").get<int64_t>();
             }
             return cell == Cell::Address ? address : std::to_string(toMaster);
         }},
        // verify tries the row as it reads it: a form the check refuses is not tried at all.
        {"verify --json",
         [](const std::string& project, Cell cell) -> Reading {
             const Result r = runTool({"verify", project, "--json", "--port", std::to_string(adapter().port())});
             const auto row = parsed(r).at("rows").at(0);
             if (row.at("verdict") == "not_tested")
                 return std::nullopt;
             EXPECT_NE(row.at("verdict"), "unreachable") << row.at("message");
             if (cell == Cell::Address)
                 return row.at("address").get<std::string>();
             if (row.at("fits") == true)
                 return std::to_string(row.at("t_o_size").get<int>());
             std::smatch m;
             const std::string message = row.at("message").get<std::string>();
             if (std::regex_search(message, m, std::regex("keeps bytes up to ([0-9]+)")))
                 return m[1].str();
             return "?";
         }},
    };
    return all;
}

} // namespace

TEST(CellForms, EveryCommandReadsEachFormAlike)
{
    const Form forms[] = {
        {"an address", Cell::Address, "127.0.0.9", "127.0.0.9"},
        {"a blank after the address", Cell::Address, "127.0.0.9 ", "127.0.0.9"},
        {"a blank before the address", Cell::Address, " 127.0.0.9", "127.0.0.9"},
        {"a plus sign", Cell::Address, "+127.0.0.9", "127.0.0.9"},
        {"leading zeros in every part", Cell::Address, "127.000.000.009", "127.0.0.9"},
        {"a leading zero in the last part", Cell::Address, "127.0.0.09", "127.0.0.9"},
        {"a hexadecimal part", Cell::Address, "0x7F.0.0.9", std::nullopt},
        {"a trailing dot", Cell::Address, "127.0.0.9.", std::nullopt},
        {"a trailing comma", Cell::Address, "127.0.0.9,", std::nullopt},
        {"a part out of range", Cell::Address, "127.0.0.256", std::nullopt},
        {"a minus sign", Cell::Address, "-127.0.0.9", std::nullopt},
        {"full-width digits", Cell::Address, "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.9", std::nullopt},
        {"a size", Cell::NumInput, "12", "12"},
        {"a blank before the size", Cell::NumInput, " 12", "12"},
        {"a blank after the size", Cell::NumInput, "12 ", std::nullopt},
        {"a plus sign before the size", Cell::NumInput, "+12", "12"},
        {"a minus sign before the size", Cell::NumInput, "-12", std::nullopt},
        {"a leading zero", Cell::NumInput, "012", "12"},
        {"a hexadecimal size", Cell::NumInput, "0x0C", "12"},
        {"a trailing dot after the size", Cell::NumInput, "12.", std::nullopt},
        {"a trailing comma after the size", Cell::NumInput, "12,", std::nullopt},
        {"a size out of range", Cell::NumInput, "65536", std::nullopt},
        {"a size in full-width digits", Cell::NumInput, "\xEF\xBC\x91\xEF\xBC\x92", std::nullopt},
    };
    static_assert(std::size(forms) == 23);

    test::TempDir dir;
    int k = 0;
    for (const Form& f : forms) {
        SCOPED_TRACE(std::string(f.name) + ": \"" + f.text + "\"");
        const std::string project = dir.file("p" + std::to_string(k++));
        std::filesystem::create_directories(project + "/bin");
        test::writeFile(project + "/ParGen.xml", kParGen);
        test::writeFile(project + "/EtherNetIP_Master_Rules.xml", rulesFile(f.cell, f.text));
        for (const Reader& reader : readers()) {
            const Reading reading = reader.read(project, f.cell);
            if (!f.value) {
                EXPECT_FALSE(reading) << reader.name << " read " << reading.value_or("");
                continue;
            }
            ASSERT_TRUE(reading) << reader.name << " refused it";
            if (!reading->empty()) { // check accepts without a value
                EXPECT_EQ(*reading, *f.value) << reader.name;
            }
        }
    }
}
