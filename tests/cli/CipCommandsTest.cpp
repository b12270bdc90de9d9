#include "../cip/CipTestUtil.h"
#include "../core/TestUtil.h"
#include "CliTestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

using namespace qx;
using qx::cip::test::simAt;
using qx::cli::test::runTool;
using Json = nlohmann::ordered_json;

namespace
{

// A rules file row; the attributes not given are those of the row that fits the simulator.
std::string rowXml(const std::string& address, const std::map<std::string, std::string>& change = {})
{
    std::map<std::string, std::string> a = {{"Enable", "Y"},
                                            {"IP_Address", address},
                                            {"Start_Input", "0"},
                                            {"Num_Input", "16"},
                                            {"Start_Output", "0"},
                                            {"Num_Output", "8"},
                                            {"Time_Poll", "20"},
                                            {"Instance_T_O", "1"},
                                            {"Connection_Point_T_O", "100"},
                                            {"Instance_O_T", "1"},
                                            {"Connection_Point_O_T", "101"},
                                            {"EnableElectronicKey", "Y"},
                                            {"ElectronicKey", "0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x02, 0x07"}};
    for (const auto& [k, v] : change)
        a[k] = v;
    std::string s = "<row";
    for (const auto& [k, v] : a)
        s += " " + k + "=\"" + v + "\"";
    return s + "/>";
}

void writeRules(const test::TempDir& dir, const std::vector<std::string>& rows)
{
    std::ofstream f(dir.file("EtherNetIP_Master_Rules.xml"));
    f << "<EtherNetIP_Master_Access>";
    for (const std::string& r : rows)
        f << r;
    f << "</EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->";
}

} // namespace

TEST(VerifyCommand, JsonOfEveryRowAndTheExitStatus)
{
    cip::sim::AdapterSimulator device(simAt("127.0.0.121"));
    test::TempDir dir;
    writeRules(dir, {rowXml("127.0.0.121"), rowXml("127.0.0.121", {{"Enable", "N"}}),
                     rowXml("127.0.0.121", {{"ElectronicKey", "0x23, 0x01, 0x0C, 0x00, 0x57, 0x04, 0x02, 0x07"}}),
                     rowXml("127.0.0.121", {{"Num_Input", "20"}})});
    const std::string port = std::to_string(device.port());
    const auto r = runTool({"verify", dir.path(), "--port", port, "--json"});
    EXPECT_EQ(r.status, 1) << r.err; // not every row was accepted
    const Json j = Json::parse(r.out);
    ASSERT_EQ(j.size(), 1u);
    const Json& rows = j.at("rows");
    ASSERT_EQ(rows.size(), 3u);
    std::vector<std::string> keys;
    for (auto it = rows[0].begin(); it != rows[0].end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"row", "address", "verdict", "identity", "key", "key_fields", "general_status",
                                        "extended_status", "message", "t_o_size", "o_t_size", "sizes_from", "fits",
                                        "data", "t_o_packets", "rpi_ms", "conflicts_with", "fix"}));
    EXPECT_EQ(rows[0].at("row"), 1);
    EXPECT_EQ(rows[0].at("verdict"), "accepted");
    EXPECT_EQ(rows[0].at("key"), "match");
    EXPECT_EQ(rows[0].at("general_status"), 0);
    EXPECT_TRUE(rows[0].at("extended_status").is_null());
    EXPECT_EQ(rows[0].at("t_o_size"), 16);
    EXPECT_EQ(rows[0].at("o_t_size"), 8);
    EXPECT_EQ(rows[0].at("sizes_from"), "device");
    EXPECT_EQ(rows[0].at("fits"), true);
    // The first T->O data is awaited: the verdict has it.
    EXPECT_EQ(rows[0].at("data").size(), 16u);
    EXPECT_GE(rows[0].at("t_o_packets"), 1);
    EXPECT_EQ(rows[0].at("rpi_ms"), 20);
    EXPECT_EQ(rows[0].at("conflicts_with"), Json::array());
    EXPECT_TRUE(rows[0].at("fix").is_null());
    const Json& id = rows[0].at("identity");
    EXPECT_EQ(id.at("vendor_id"), 291);
    EXPECT_EQ(id.at("revision"), "2.7");
    EXPECT_EQ(id.at("serial"), "1A2B3C4D");
    EXPECT_EQ(id.at("product_name"), "QX Test Adapter");

    EXPECT_EQ(rows[1].at("row"), 3); // row 2 is not enabled
    EXPECT_EQ(rows[1].at("verdict"), "refused");
    EXPECT_EQ(rows[1].at("key"), "mismatch");
    EXPECT_EQ(rows[1].at("key_fields"), Json::array({"product_code"}));
    EXPECT_EQ(rows[1].at("general_status"), 1);
    EXPECT_EQ(rows[1].at("extended_status"), 0x0114);
    EXPECT_EQ(rows[1].at("fits"), false);
    // The key the device's identity tells, as the file holds it.
    EXPECT_EQ(rows[1].at("fix"),
              (Json{{"attribute", "ElectronicKey"}, {"value", "0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x02, 0x07"}}));

    // Row 4 is a second owner of row 1's connection, which is open while row 4 is tried: the
    // device's own answer, and the row that holds it.
    EXPECT_EQ(rows[2].at("verdict"), "refused");
    EXPECT_EQ(rows[2].at("extended_status"), 0x0106);
    EXPECT_EQ(rows[2].at("conflicts_with"), Json::array({1}));
    EXPECT_EQ(rows[2].at("message").get<std::string>().rfind("row 1 of this project holds this connection", 0), 0u);
    EXPECT_EQ(device.stats().openConnections, 0u);

    // Row 1 alone is accepted: status 0; the text is one line with the verdict's words.
    const auto one = runTool({"verify", dir.path(), "--port", port, "--row", "1"});
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(one.out.rfind("row 1 127.0.0.121: Accepted: The device accepts the connection: 16 bytes T>O, 8 bytes "
                            "O>T (sizes from the device's assemblies); RPI 20 ms; ",
                            0),
              0u)
        << one.out;
    // A row that is not enabled is tried when asked for by number.
    const auto disabled = runTool({"verify", dir.path(), "--port", port, "--row", "2"});
    EXPECT_EQ(disabled.status, 0) << disabled.out;
}

TEST(VerifyCommand, ListeningShowsTheDataWithTheRowsBytesMarked)
{
    cip::sim::AdapterSimulator device(simAt("127.0.0.122"));
    test::TempDir dir;
    writeRules(dir, {rowXml("127.0.0.122", {{"Start_Input", "2"}, {"Num_Input", "3"}})});
    const auto r = runTool({"verify", dir.path(), "--port", std::to_string(device.port()), "--listen", "1"});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    std::vector<std::string> lines;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_NE(lines[0].find("packets received in"), std::string::npos) << lines[0];
    // 16 bytes, the third to the fifth in brackets.
    ASSERT_EQ(lines[1].size(), std::string("  T>O 00 00 [00 00 00] 00 00 00 00 00 00 00 00 00 00 00").size())
        << lines[1];
    EXPECT_EQ(lines[1].substr(0, 6), "  T>O ");
    EXPECT_EQ(lines[1][12], '[');
    EXPECT_EQ(lines[1][21], ']');
    EXPECT_EQ(device.stats().runPacketsConsumed, 0u);
    EXPECT_EQ(device.stats().openConnections, 0u);

    // The listen object of the JSON: packets, losses, reopenings and the intervals.
    const auto json =
        runTool({"verify", dir.path(), "--port", std::to_string(device.port()), "--listen", "1", "--json"});
    const Json listen = Json::parse(json.out).at("rows")[0].at("listen");
    std::vector<std::string> keys;
    for (auto it = listen.begin(); it != listen.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"packets", "lost", "reopened", "packets_after_reopen", "rpi_ms"}));
    EXPECT_GE(listen.at("packets"), 2);
    EXPECT_EQ(listen.at("lost"), 0);
    EXPECT_LE(listen.at("rpi_ms").at("min").get<double>(), listen.at("rpi_ms").at("max").get<double>());

    // A row that keeps bytes past the data: its bracket closes at the last byte received.
    writeRules(dir, {rowXml("127.0.0.122", {{"Start_Input", "14"}, {"Num_Input", "4"}})});
    const auto past = runTool({"verify", dir.path(), "--port", std::to_string(device.port()), "--listen", "1"});
    EXPECT_EQ(past.status, 1) << past.err << past.out;
    const size_t data = past.out.find("  T>O ");
    ASSERT_NE(data, std::string::npos) << past.out;
    const std::string line = past.out.substr(data);
    // 16 bytes, the 15th and 16th in brackets: "  T>O 00 ... 00 [00 00]".
    ASSERT_EQ(line.size(), 6 + 16 * 3 + 2) << line;
    EXPECT_EQ(line.find('['), 6 + 14 * 3u) << line;
    EXPECT_EQ(line.substr(line.size() - 2), "]\n") << line;
}

TEST(VerifyCommand, UsageAndInputErrors)
{
    test::TempDir dir;
    writeRules(dir, {rowXml("127.0.0.123")});
    struct Case
    {
        std::vector<std::string> args;
        int status;
    };
    for (const Case& c : std::vector<Case>{{{"verify"}, 2},
                                           {{"verify", dir.path(), "--row", "0"}, 2},
                                           {{"verify", dir.path(), "--row", "2"}, 2},
                                           {{"verify", dir.path(), "--timeout", "0"}, 2},
                                           {{"verify", dir.path(), "--listen", "3601"}, 2},
                                           {{"verify", dir.path(), "--listen", "0.5"}, 2},
                                           {{"verify", dir.path(), "--port", "70000"}, 2},
                                           {{"verify", dir.file("missing")}, 1}}) {
        const auto r = runTool(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    // No rules file: nothing to try, nothing refused.
    test::TempDir empty;
    const auto none = runTool({"verify", empty.path(), "--json"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(Json::parse(none.out).at("rows"), Json::array());
}

TEST(ScanCommand, JsonOfTheDevicesThatAnswer)
{
    cip::sim::AdapterSimulator device(simAt("127.0.0.126"));
    const std::string port = std::to_string(device.port());
    const auto r = runTool({"scan", "127.0.0.124/30", "--port", port, "--timeout", "1000", "--eds-folder",
                            QX_TEST_FIXTURES "/eds-scan", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const Json j = Json::parse(r.out);
    ASSERT_EQ(j.at("devices").size(), 1u);
    const Json& d = j.at("devices")[0];
    std::vector<std::string> keys;
    for (auto it = d.begin(); it != d.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"address", "vendor_id", "device_type", "product_code", "revision",
                                              "serial", "product_name", "status", "eds"}));
    EXPECT_EQ(d.at("address"), "127.0.0.126");
    EXPECT_EQ(d.at("device_type"), 12);
    EXPECT_EQ(d.at("product_code"), 1110);
    EXPECT_EQ(d.at("status"), 0x30);
    EXPECT_EQ(std::filesystem::path(d.at("eds").get<std::string>()).filename(), "adapter_2_5.eds");

    const auto text = runTool({"scan", "127.0.0.126", "--port", port});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "127.0.0.126  \"QX Test Adapter\" vendor 291, device type 12, product code 1110, revision "
                        "2.7, serial 1A2B3C4D, status 0x0030, EDS -\n");

    const auto nobody = runTool({"scan", "127.0.0.125", "--port", port, "--timeout", "50", "--json"});
    EXPECT_EQ(nobody.status, 0);
    EXPECT_EQ(Json::parse(nobody.out).at("devices"), Json::array());
}

TEST(ScanCommand, UsageErrors)
{
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"scan"},
                                               {"scan", "10.0.0.0/21"},
                                               {"scan", "example.host"},
                                               {"scan", "--broadcast", "224.0.0.1"},
                                               {"scan", "127.0.0.1", "--timeout", "0"}}) {
        const auto r = runTool(args);
        EXPECT_EQ(r.status, 2) << args.back() << ": " << r.err;
        EXPECT_FALSE(r.err.empty());
    }
    const auto folder = runTool({"scan", "127.0.0.1", "--eds-folder", "/nonexistent/eds"});
    EXPECT_EQ(folder.status, 1);
}

// A product name cannot end its field: quotes and backslashes in it are escaped.
TEST(ScanCommand, ProductNamesAreQuotedSafely)
{
    cip::sim::SimConfig c = simAt("127.0.0.127");
    c.identity.productName = "Fake\" vendor 1, EDS \\x";
    cip::sim::AdapterSimulator device(c);
    const auto text = runTool({"scan", "127.0.0.127", "--port", std::to_string(device.port())});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.rfind("127.0.0.127  \"Fake\\\" vendor 1, EDS \\\\x\" vendor 291, device type 12", 0), 0u)
        << text.out;
    const auto range = runTool({"scan", "1.2.3.4/3x"});
    EXPECT_EQ(range.status, 2);
    EXPECT_EQ(range.err, "qx40917: scan: not an IPv4 address or range: \"1.2.3.4/3x\"\n");
}
