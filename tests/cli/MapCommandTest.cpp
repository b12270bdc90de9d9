#include "CliTestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using qx::cli::test::runTool;

namespace
{

// Three connections; the third runs 4 bytes past the 40 bytes the master sends.
const std::string kProject = QX_TEST_FIXTURES "/projects/iomap";

const char* const kCsv = "direction,offset,length,module,module_offset,row,address,adapter_offset\n"
                         "to_master,0,30,1,0,1,192.168.0.10,2\n"
                         "to_master,30,34,1,30,2,192.168.0.11,0\n"
                         "to_master,64,6,2,0,2,192.168.0.11,34\n"
                         "to_master,70,20,2,6,3,192.168.0.12,10\n"
                         "to_master,90,10,2,26,0,,0\n"
                         "from_master,0,16,3,0,1,192.168.0.10,0\n"
                         "from_master,16,8,3,16,2,192.168.0.11,4\n"
                         "from_master,24,16,3,24,3,192.168.0.12,0\n"
                         "from_master,40,4,0,0,3,192.168.0.12,16\n";

} // namespace

TEST(MapCommand, CsvAndJsonOfAProjectWithThreeConnections)
{
    const auto csv = runTool({"map", kProject, "--csv"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, kCsv);

    const auto json = runTool({"map", kProject, "--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    const auto j = nlohmann::ordered_json::parse(json.out);
    ASSERT_EQ(j.size(), 3u);
    ASSERT_EQ(j.begin().key(), "lines");
    EXPECT_EQ(j.at("refused"), nlohmann::ordered_json::array());
    // The same lines as the CSV, field by field, the keys in the CSV header's order.
    std::string fromJson = "direction,offset,length,module,module_offset,row,address,adapter_offset\n";
    for (const auto& line : j.at("lines")) {
        std::vector<std::string> keys, values;
        for (auto it = line.begin(); it != line.end(); ++it) {
            keys.push_back(it.key());
            values.push_back(it->is_string() ? it->get<std::string>() : it->dump());
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"direction", "offset", "length", "module", "module_offset", "row",
                                                  "address", "adapter_offset"}));
        for (size_t i = 0; i < values.size(); ++i)
            fromJson += (i ? "," : "") + values[i];
        fromJson += "\n";
    }
    EXPECT_EQ(fromJson, kCsv);
    const auto& findings = j.at("findings");
    ASSERT_EQ(findings.size(), 4u);
    EXPECT_EQ(findings[2].at("kind"), "past_area_end");
    EXPECT_EQ(findings[2].at("direction"), "from_master");
    EXPECT_EQ(findings[2].at("rows"), nlohmann::ordered_json::array({3}));
    EXPECT_EQ(findings[2].at("offset"), 40);
    EXPECT_EQ(findings[2].at("length"), 4);
    EXPECT_EQ(findings[3].at("kind"), "shared_module");
    EXPECT_EQ(findings[3].at("module"), 3);

    // The readable form names the findings in words.
    const auto text = runTool({"map", kProject});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("row 3 (192.168.0.12) runs past the end of the area: bytes 40 to 43"), std::string::npos)
        << text.out;
}

TEST(MapCommand, Refusals)
{
    EXPECT_EQ(runTool({"map", kProject, "--csv", "--json"}).status, 2);
    EXPECT_EQ(runTool({"map"}).status, 2);
    const auto absent = runTool({"map", kProject + "/absent"});
    EXPECT_EQ(absent.status, 1);
    EXPECT_NE(absent.err.find("no project folder"), std::string::npos);
    const auto malformed = runTool({"map", QX_TEST_FIXTURES "/projects/malformed"});
    EXPECT_EQ(malformed.status, 1);
    EXPECT_EQ(malformed.out, "");
}
