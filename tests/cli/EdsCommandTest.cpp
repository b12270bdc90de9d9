#include "cli/Cli.h"

#include "../core/TestUtil.h"

#include "CliTestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <vector>

#include <sys/stat.h>

using qx::cli::test::Result;
using qx::cli::test::runTool;

namespace
{

std::string fixture(const std::string& name)
{
    return std::string(QX_TEST_FIXTURES) + "/eds/" + name;
}

const std::string kOpener = "EIPStackGroup__OpENer__opener_sample_app.eds";

} // namespace

TEST(EdsCommand, TextOutput)
{
    const Result r = runTool({"eds", fixture(kOpener)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("VendCode: 1\nProdType: 12\nProdCode: 65001\nMajRev: 2\nMinRev: 3\n"), std::string::npos);
    EXPECT_NE(r.out.find("ElectronicKey: 0x01, 0x00, 0x0C, 0x00, 0xE9, 0xFD, 0x82, 0x03\n"), std::string::npos);
    EXPECT_NE(r.out.find("Connections: 3\n"), std::string::npos);
    EXPECT_NE(r.out.find("Connection1\n  ConnIndex: 1\n  ConnName: \"Exlusive Owner\"\n"), std::string::npos);
    EXPECT_NE(r.out.find("  InstanceOT: 151\n  ConnPointOT: 150\n  TargetConfSize: \n  TargetConfFormat: Assem151\n"),
              std::string::npos);
    EXPECT_EQ(r.out.find("TargetConfig"), std::string::npos);
}

TEST(EdsCommand, ConnectionWithConfiguration)
{
    const Result r = runTool({"eds", fixture(kOpener), "--connection", "1", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["VendCode"], 1);
    EXPECT_EQ(j["MinRev"], 3);
    ASSERT_EQ(j["List_Conn"].size(), 3u);
    EXPECT_EQ(j["List_Conn"][2]["ConnPointOT"], 153);
    EXPECT_EQ(j["List_Conn"][0]["DimHeaderOT"], 4);
    const auto& tc = j["TargetConfig"];
    EXPECT_EQ(tc["FileName"], fixture(kOpener));
    EXPECT_EQ(tc["Format"], "Assem151");
    EXPECT_EQ(tc["Size"], ""); // the file gives no size: no padding
    EXPECT_EQ(tc["AO_Name"], "Config Assembly");
    ASSERT_EQ(tc["ListParamObject"].size(), 10u);
    EXPECT_EQ(tc["ListParamObject"][0]["ParamName"], "Param3");
    EXPECT_EQ(tc["ListParamObject"][0]["DataType"], 209);
    EXPECT_EQ(tc["ListParamObject"][0]["Enum"], false);
    EXPECT_EQ(j["DataSegment"], "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00");

    // A connection without configuration format: no description, an empty segment.
    const Result none = runTool({"eds", fixture(kOpener), "--connection", "2"});
    ASSERT_EQ(none.status, 0) << none.err;
    EXPECT_NE(none.out.find("TargetConfig: none"), std::string::npos);
    EXPECT_NE(none.out.find("DataSegment: \n"), std::string::npos);
}

TEST(EdsCommand, EnumerationsAndReals)
{
    qx::test::TempDir dir;
    const std::string eds = dir.file("dev.eds");
    qx::test::writeFile(eds,
                        "[Device]\n"
                        "[Connection Manager]\n"
                        "Connection1 = 0x1,0x44640405,,,,,,,,,6,Assem5,\"Owner\",\"\",\"20 04 24 05 2C 96 2C 64\";\n"
                        "[Assembly]\n"
                        "Assem5 = \"Cfg\",\"\",48,,,,8,Param1,32,Param2;\n"
                        "[Params]\n"
                        "Param1 = 0,,,0,0xC6,1,\"Mode\",\"\",\"\",0,2,1,,,,,,,,,0;\n"
                        "Enum1 = 0,\"Off\",1,\"On\",2,\"Auto\";\n"
                        "Param2 = 0,,,0,0xCA,4,\"Gain\",\"\",\"\",0.5,10,2.5,,,,,,,,,0;\n");
    const Result r = runTool({"eds", eds, "--connection", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ElectronicKey: \n"), std::string::npos); // identity all 0
    EXPECT_NE(r.out.find("    Enum: 1\n    Enum 0: Off\n    Enum 1: On\n    Enum 2: Auto\n"), std::string::npos);
    EXPECT_NE(r.out.find("    MinReal: 0.5\n    MaxReal: 10\n    DefaultReal: 2.5\n    ValueReal: 2.5\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("DataSegment: 0x01,0x00,0x00,0x20,0x40,0x00\n"), std::string::npos);
    const auto j = nlohmann::json::parse(runTool({"eds", eds, "--connection", "1", "--json"}).out);
    EXPECT_EQ(j["TargetConfig"]["ListParamObject"][0]["EnumString"][2], "Auto");
    EXPECT_EQ(j["TargetConfig"]["ListParamObject"][0]["ListEnum"][1]["Value"], 1);
    EXPECT_EQ(j["TargetConfig"]["ListParamObject"][1]["ValueReal"], 2.5);
}

TEST(EdsCommand, NestedAssembliesAndParameterPaths)
{
    // The I/O block's safety configuration: members of nested assemblies with their group, laid
    // out by bits to the assembly's 20 bytes.
    const Result r = runTool({"eds", fixture("ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds"),
                              "--connection", "1", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["List_Conn"].size(), 22u);
    EXPECT_EQ(j["TargetConfig"]["BitLayout"], true);
    EXPECT_EQ(j["TargetConfig"]["ListParamObject"][0]["Group"], "Port X0");
    EXPECT_EQ(j["TargetConfig"]["ListParamObject"][0]["BitSize"], "1");
    const std::string seg = j["DataSegment"];
    EXPECT_EQ(seg.size(), 20u * 5 - 1);

    // The vision sensor's connection points come from parameters.
    const Result v =
        runTool({"eds", fixture("JonasFernandezGITHUB__SICK-Inspector-Ethernet-IP-guide__InspectorPI50_Kamera.eds")});
    ASSERT_EQ(v.status, 0) << v.err;
    EXPECT_NE(v.out.find("Connections: 19\n"), std::string::npos);
    EXPECT_NE(v.out.find("  ConnPointOT: 102\n"), std::string::npos);

    const Result text =
        runTool({"eds", fixture("ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds"),
                 "--connection", "1"});
    EXPECT_NE(text.out.find("  Layout: bits\n"), std::string::npos);
    EXPECT_NE(text.out.find("    Group: Port X0\n"), std::string::npos);
}

TEST(EdsCommand, Failures)
{
    const Result nested =
        runTool({"eds", std::string(QX_TEST_FIXTURES) + "/eds-cases/self_nested.eds", "--connection", "1"});
    EXPECT_EQ(nested.status, 1);
    EXPECT_EQ(nested.err, "qx40917: Error! Assembly Assem100 contains itself\n");
    EXPECT_TRUE(nested.out.empty());

    const Result range = runTool({"eds", fixture(kOpener), "--connection", "4"});
    EXPECT_EQ(range.status, 1);
    EXPECT_NE(range.err.find("no connection 4"), std::string::npos);

    const Result missing = runTool({"eds", fixture("nothing-here.eds")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no EDS file"), std::string::npos);

    // Something that is there but is no regular file is refused as such, not called missing.
    qx::test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe.eds").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.file("folder.eds"));
    for (const char* name : {"pipe.eds", "folder.eds"}) {
        const Result r = runTool({"eds", dir.file(name), "--connection", "1"});
        EXPECT_EQ(r.status, 1) << name;
        EXPECT_TRUE(r.out.empty()) << name;
        EXPECT_EQ(r.err, "qx40917: Cannot read file \"" + dir.file(name) + "\": not a regular file\n");
    }

    // A language file that is not there is refused before the EDS file is read.
    const Result noLanguage = runTool({"eds", fixture(kOpener), "--language", fixture("nothing-here.lng")});
    EXPECT_EQ(noLanguage.status, 1);
    EXPECT_EQ(noLanguage.err, "qx40917: no language file \"" + fixture("nothing-here.lng") + "\"\n");
    EXPECT_TRUE(noLanguage.out.empty());

    EXPECT_EQ(runTool({"eds"}).status, 2);
    // Anything but a connection number from 1 on is wrong usage, said in plain words.
    for (const char* bad : {"0", "-1", "x", "abc", "1.5", "99999999999999999999"}) {
        const Result r = runTool({"eds", fixture(kOpener), "--connection", bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("a connection number from 1 on"), std::string::npos) << bad << ": " << r.err;
        EXPECT_EQ(r.err.find("0000"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// The error that stops an import is told in the language of --language: the entries the file
// translates in its words and order, the others in English; without the option in English.
TEST(EdsCommand, ErrorsInTheLanguageFile)
{
    const std::string cases = std::string(QX_TEST_FIXTURES) + "/eds-cases/";
    const std::string language = std::string(QX_TEST_FIXTURES) + "/texts/EdsErrors.lng";
    struct Case
    {
        const char* file;
        bool translated;
        const char* err;
    } const table[] = {
        {"self_nested.eds", false, "qx40917: Error! Assembly Assem100 contains itself\n"},
        {"self_nested.eds", true, "qx40917: Fehler! Baugruppe Assem100 enth\xC3\xA4lt sich selbst\n"},
        {"missing_parameter.eds", false, "qx40917: Error! Parameter Param7 of member 2 not found in the EDS file\n"},
        {"missing_parameter.eds", true, "qx40917: Fehler! Glied 2: Parameter Param7 fehlt in der EDS-Datei\n"},
    };
    for (const Case& c : table) {
        std::vector<std::string> args = {"eds", cases + c.file, "--connection", "1"};
        if (c.translated)
            args.insert(args.end(), {"--language", language});
        for (const bool json : {false, true}) {
            std::vector<std::string> a = args;
            if (json)
                a.push_back("--json");
            const Result r = runTool(a);
            EXPECT_EQ(r.status, 1) << c.file;
            EXPECT_EQ(r.err, c.err) << c.file << (json ? " --json" : "");
            EXPECT_TRUE(r.out.empty()) << c.file;
        }
    }
    // Listing the connections meets no error, whatever the language.
    const Result list = runTool({"eds", cases + "self_nested.eds", "--language", language});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("Connections: 1\n"), std::string::npos) << list.out;
}
