#include "cli/Cli.h"

#include "image/ImageDecoder.h"
#include "project/ConfigImage.h"

#include "../core/TestUtil.h"

#include "CliTestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>

#include <sys/stat.h>

using namespace qx;

using qx::cli::test::Result;
using qx::cli::test::runTool;

namespace
{

// A copy of a fixture project with its bin folder, as a new project has it.
std::string copyProject(const test::TempDir& dir, const std::string& name)
{
    const std::filesystem::path target = std::filesystem::path(dir.path()) / name;
    std::filesystem::copy(std::filesystem::path(QX_TEST_FIXTURES) / "projects" / name, target,
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(target / "bin");
    return target.string();
}

std::string expectedImage(const std::string& project)
{
    return compileImage(openProject(utf8Path(project), '.'));
}

size_t lines(const std::string& text)
{
    size_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

// An enabled row that passes the editor's check.
std::string goodRow(const std::string& ip)
{
    return "<row Enable=\"Y\" IP_Address=\"" + ip +
           "\" Start_Input=\"0\" Num_Input=\"1\" Start_Output=\"0\" Num_Output=\"1\" Time_Poll=\"10\" "
           "Instance_T_O=\"1\" Connection_Point_T_O=\"100\" Instance_O_T=\"1\" Connection_Point_O_T=\"101\" "
           "Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"Default\"/>";
}

} // namespace

TEST(CompileCommand, WritesTheProjectsImage)
{
    test::TempDir dir;
    const std::string project = copyProject(dir, "worked");
    const Result r = runTool({"compile", project});
    EXPECT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string bank = test::readFile(pathToUtf8(ProjectPaths{utf8Path(project)}.bankFile()));
    EXPECT_EQ(bank, expectedImage(project));
    EXPECT_EQ(bank.size(), 2450u + 12u + 7u);
    EXPECT_TRUE(decodeImage(bank).valid());

    const std::string other = dir.file("other.bin");
    EXPECT_EQ(runTool({"compile", project, "-o", other}).status, cli::kOk);
    EXPECT_EQ(test::readFile(other), bank);
}

TEST(CompileCommand, ProjectWithoutBinGetsOne)
{
    // A project copied without its bin folder compiles as in the window: bin is made.
    test::TempDir dir;
    const std::string project = copyProject(dir, "worked");
    std::filesystem::remove_all(std::filesystem::path(project) / "bin");
    const Result r = runTool({"compile", project});
    EXPECT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(test::readFile(pathToUtf8(ProjectPaths{utf8Path(project)}.bankFile())), expectedImage(project));
}

TEST(CompileCommand, NamesTheWrittenFileByteForByte)
{
    // UTF-8 and a byte that is not UTF-8 in the project's folder name: shown exactly as it is.
    test::TempDir dir;
    const std::string project = copyProject(dir, "worked");
    const std::string odd = dir.path() + "/Anlage \xC3\xA9 \xE9";
    std::filesystem::rename(project, odd);
    const Result r = runTool({"compile", odd});
    EXPECT_EQ(r.status, cli::kOk) << r.err;
    EXPECT_EQ(r.out, "wrote " + odd + "/bin/bank.bin (" + std::to_string(2450u + 12u + 7u) + " bytes)\n");
    EXPECT_EQ(test::readFile(odd + "/bin/bank.bin"), expectedImage(odd));
}

TEST(CompileCommand, FailuresWriteNothing)
{
    test::TempDir dir;
    const std::string malformed = copyProject(dir, "malformed");
    const std::string worked = copyProject(dir, "worked");
    std::string tooMany = "<EtherNetIP_Master_Access>";
    for (int i = 0; i < 11; ++i)
        tooMany += goodRow("10.0.0.1");
    std::filesystem::create_directories(dir.file("toomany/bin"));
    std::filesystem::copy_file(pathToUtf8(ProjectPaths{utf8Path(worked)}.parGenFile()),
                               pathToUtf8(ProjectPaths{utf8Path(dir.file("toomany"))}.parGenFile()));
    test::writeFile(pathToUtf8(ProjectPaths{utf8Path(dir.file("toomany"))}.rulesFile()),
                    tooMany + "</EtherNetIP_Master_Access>");
    // A bin that is a file cannot be made a folder: the image cannot be written.
    std::filesystem::remove(std::filesystem::path(worked) / "bin");
    test::writeFile(dir.file("worked/bin"), "not a folder");

    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"compile", malformed}, cli::kInputFailure, "Opening and ending tag mismatch"},
        {{"compile", dir.file("toomany")}, cli::kInputFailure, "at most 10 enabled connections. Rows enabled: 11"},
        {{"compile", dir.file("absent")}, cli::kInputFailure, "no project folder"},
        {{"compile", worked}, cli::kInputFailure, "bank.bin"}, // bin is a file
        {{"compile"}, cli::kUsage, "project"},
    };
    for (const Case& c : cases) {
        const Result r = runTool(c.args);
        EXPECT_EQ(r.status, c.status) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
    }
    EXPECT_FALSE(fileExists(pathToUtf8(ProjectPaths{utf8Path(malformed)}.bankFile())));
    EXPECT_FALSE(fileExists(pathToUtf8(ProjectPaths{utf8Path(dir.file("toomany"))}.bankFile())));
}

TEST(DumpCommand, PrintsTheFieldsOfAValidImage)
{
    test::TempDir dir;
    const std::string project = copyProject(dir, "worked");
    ASSERT_EQ(runTool({"compile", project}).status, cli::kOk);
    const std::string bank = pathToUtf8(ProjectPaths{utf8Path(project)}.bankFile());

    const Result text = runTool({"dump", bank});
    EXPECT_EQ(text.status, cli::kOk) << text.err;
    for (const char* part :
         {"Checksum: 4014 (valid)", "Connection_Count: 2", "Gateway: 192.168.0.1", "Start_Input: 2\n",
          "Input_Offset: 10\n", "Instance_T_O: 101\n", "ElectronicKey_Address: 0x68992 (item at offset 2450",
          "data 01 00 0C 00 22 00 01 02", "DataSegment_Address: 0x68990 (Empty_Item)", "Problems: none"})
        EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;
    EXPECT_EQ(text.out.find("Conn_Entry 2"), std::string::npos); // zero entries past the count are left out

    const Result json = runTool({"dump", bank, "--json"});
    EXPECT_EQ(json.status, cli::kOk);
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["Image_Length"], 2469);
    EXPECT_EQ(j["Param_Block"]["Checksum"], 4014);
    EXPECT_EQ(j["Param_Block"]["Checksum_Valid"], true);
    EXPECT_EQ(j["Param_Block"]["PROFIBUS_ID_Device"], 10);
    ASSERT_EQ(j["Conn_Table"].size(), 10u);
    EXPECT_EQ(j["Conn_Table"][0]["IP_Address"], "192.168.0.10");
    EXPECT_EQ(j["Conn_Table"][0]["Num_Input"], 10);
    EXPECT_EQ(j["Conn_Table"][0]["ResetData"], true);
    EXPECT_EQ(j["Conn_Table"][0]["ElectronicKey_Address_Valid"], true);
    EXPECT_EQ(j["Conn_Table"][0]["ElectronicKey"]["Data"], (std::vector<int>{1, 0, 12, 0, 34, 0, 1, 2}));
    EXPECT_TRUE(j["Conn_Table"][0]["DataSegment"].is_null());
    EXPECT_EQ(j["Conn_Table"][1]["DataSegment"]["Type"], 0x80);
    EXPECT_EQ(j["Conn_Table"][1]["Output_Offset"], 8);
    EXPECT_EQ(j["Valid"], true);
    EXPECT_TRUE(j["Problems"].empty());
}

TEST(DumpCommand, ReportsDamagedImages)
{
    test::TempDir dir;
    const std::string project = copyProject(dir, "worked");
    std::string bank = expectedImage(project);
    bank[0x081] = 11;                                                       // breaks the checksum
    storeU32(reinterpret_cast<uint8_t*>(bank.data()) + 2048 + 36, 0x68995); // names no item
    const std::string path = dir.file("bad.bin");
    test::writeFile(path, bank);

    const Result text = runTool({"dump", path});
    EXPECT_EQ(text.status, cli::kInputFailure);
    EXPECT_NE(text.out.find("Checksum: 4014 (INVALID, computed 4015)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("DataSegment_Address: 0x68995 (names no item) INVALID"), std::string::npos) << text.out;
    EXPECT_EQ(lines(text.err), 1u);

    const Result json = runTool({"dump", path, "--json"});
    EXPECT_EQ(json.status, cli::kInputFailure);
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["Param_Block"]["Checksum_Valid"], false);
    EXPECT_EQ(j["Conn_Table"][0]["DataSegment_Address_Valid"], false);
    EXPECT_EQ(j["Valid"], false);
    EXPECT_FALSE(j["Problems"].empty());

    const Result missing = runTool({"dump", dir.file("none.bin")});
    EXPECT_EQ(missing.status, cli::kInputFailure);
    EXPECT_EQ(lines(missing.err), 1u);
}

TEST(DumpCommand, RefusesWhatCannotBeAnImageInOneLine)
{
    test::TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_directory(dir.file("folder"));
    test::writeFile(dir.file("large.bin"), std::string(kImageBufferSize + 1, '\0'));
    for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
             {"fifo", "not a regular file"}, {"folder", "not a regular file"}, {"large.bin", "larger than 131072"}}) {
        const Result r = runTool({"dump", dir.file(name)});
        EXPECT_EQ(r.status, cli::kInputFailure) << name;
        EXPECT_TRUE(r.out.empty()) << name;
        EXPECT_EQ(lines(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(reason), std::string::npos) << r.err;
    }

    // The largest image of zero bytes: every problem is counted, the first hundred are listed.
    test::writeFile(dir.file("zero.bin"), std::string(kImageBufferSize, '\0'));
    const Result text = runTool({"dump", dir.file("zero.bin")});
    EXPECT_EQ(text.status, cli::kInputFailure);
    EXPECT_LT(lines(text.out), 200u);
    EXPECT_NE(text.out.find(" more\n"), std::string::npos);
    EXPECT_EQ(lines(text.err), 1u);
    const Result json = runTool({"dump", dir.file("zero.bin"), "--json"});
    const auto j = nlohmann::json::parse(json.out);
    EXPECT_EQ(j["Problems"].size(), 100u);
    EXPECT_GT(j["Problems_Not_Listed"].get<size_t>(), 0u);
}

TEST(OutputFiles, OnlyRegularFilesAreReplacedAndDashIsStandardOutput)
{
    test::TempDir dir;
    const std::string project = copyProject(dir, "worked");
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::filesystem::create_symlink(fifo, dir.file("link-to-fifo"));
    std::filesystem::create_directory(dir.file("folder"));

    for (const char* name : {"fifo", "link-to-fifo", "folder"}) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"compile", project, "-o", dir.file(name)},
                                                     std::vector<std::string>{"gsd", project, dir.file(name)}}) {
            const Result r = runTool(args);
            EXPECT_EQ(r.status, cli::kInputFailure) << args[0] << " " << name;
            EXPECT_EQ(lines(r.err), 1u) << r.err;
            EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
        }
    }
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link-to-fifo")));

    const Result image = runTool({"compile", project, "-o", "-"});
    EXPECT_EQ(image.status, cli::kOk) << image.err;
    EXPECT_EQ(image.out, expectedImage(project));
    EXPECT_FALSE(std::filesystem::exists("-"));
    const Result gsd = runTool({"gsd", project, "-"});
    EXPECT_EQ(gsd.status, cli::kOk) << gsd.err;
    EXPECT_NE(gsd.out.find("GSD_Revision"), std::string::npos) << gsd.out.substr(0, 200);
    EXPECT_FALSE(std::filesystem::exists("-"));
}

namespace
{

// Standard output on a full disk or a closed pipe: every write fails.
class FailingOutput : public std::streambuf
{
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

} // namespace

TEST(OutputFiles, StandardOutputThatCannotBeWrittenIsAFailure)
{
    // A script that pipes the output on must not take a lost output for a written one.
    test::TempDir dir;
    const std::string project = copyProject(dir, "worked");
    const std::string eds = std::string(QX_TEST_FIXTURES) + "/eds/EIPStackGroup__OpENer__opener_sample_app.eds";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"gsd", project, "-"}, std::vector<std::string>{"compile", project, "-o", "-"},
          std::vector<std::string>{"map", project, "--csv"}, std::vector<std::string>{"map", project, "--json"},
          std::vector<std::string>{"check", project}, std::vector<std::string>{"eds", eds, "--json"}}) {
        std::vector<const char*> argv{"qx40917"};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        FailingOutput buffer;
        std::ostream out(&buffer);
        std::ostringstream err;
        const int status = cli::run(static_cast<int>(argv.size()), argv.data(), out, err);
        EXPECT_EQ(status, cli::kInputFailure) << args[0];
        EXPECT_EQ(lines(err.str()), 1u) << args[0] << ": " << err.str();
        EXPECT_NE(err.str().find("standard output"), std::string::npos) << err.str();
    }
}

// The image reaches the device only through the checks of `check`: every project they refuse is
// refused by compile in one line, with the same message, and no image is written; check says OK
// exactly where compile writes.
TEST(CompileCommand, RunsTheChecksOfCheckAndAgreesWithIt)
{
    test::TempDir dir;
    const std::string worked = copyProject(dir, "worked");
    const std::string parGen = test::readFile(pathToUtf8(ProjectPaths{utf8Path(worked)}.parGenFile()));
    const std::string rules = test::readFile(pathToUtf8(ProjectPaths{utf8Path(worked)}.rulesFile()));
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    std::string elevenRows = "<EtherNetIP_Master_Access>";
    for (int i = 0; i < 11; ++i)
        elevenRows += goodRow("10.0.0." + std::to_string(i + 1));
    elevenRows += "</EtherNetIP_Master_Access>";
    // An enabled row without an address ends what the editor checks, but the compiler reads on:
    // the project's check refuses it, and so the rows after it are not compiled unchecked.
    std::string longSegment = "0";
    for (int i = 0; i < 1000; ++i)
        longSegment += ",1";
    const std::string pastTheCheck = "<EtherNetIP_Master_Access><row Enable=\"Y\" IP_Address=\"\"/><row Enable=\"Y\" "
                                     "IP_Address=\"10.0.0.1\" EnableDataSegment=\"Y\" DataSegment=\"" +
                                     longSegment + "\"/></EtherNetIP_Master_Access>";

    struct Case
    {
        const char* name;
        std::optional<std::string> parGen; // nothing: no ParGen.xml
        std::optional<std::string> rules;  // nothing: no rules file
        const char* message;               // nothing: OK
    };
    const Case cases[] = {
        {"an empty folder", std::nullopt, std::nullopt, "Not a project"},
        {"no ParGen.xml", std::nullopt, rules, "do the communication settings first"},
        {"no rules file", parGen, std::nullopt, "do the connections first"},
        {"an octet of 300", replaced(parGen, "<EtherNetIP_Master_IP1>192<", "<EtherNetIP_Master_IP1>300<"), rules,
         "IP Address 1 must be between 0 and 255"},
        {"station 200", replaced(parGen, "<PROFIBUS_ID_Device>10<", "<PROFIBUS_ID_Device>200<"), rules,
         "Error PROFIBUS!! ID Device must be between 1 and 125"},
        {"a row the editor refuses", parGen, replaced(rules, "Time_Poll=\"100\"", "Time_Poll=\"0\""), "Error row 1"},
        {"eleven enabled rows", parGen, elevenRows, "at most 10 enabled connections. Rows enabled: 11"},
        {"an enabled row without an address before a segment too long", parGen, pastTheCheck,
         "Error row 1!! IP Address must be a valid TCP IP Address"},
        {"the worked example", parGen, rules, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string project = dir.file(std::string("p-") + c.name);
        std::filesystem::create_directories(project + "/bin");
        if (c.parGen)
            test::writeFile(pathToUtf8(ProjectPaths{utf8Path(project)}.parGenFile()), *c.parGen);
        if (c.rules)
            test::writeFile(pathToUtf8(ProjectPaths{utf8Path(project)}.rulesFile()), *c.rules);
        const Result check = runTool({"check", project});
        const Result compile = runTool({"compile", project});
        if (!c.message) {
            EXPECT_EQ(check.status, 0) << check.out;
            EXPECT_EQ(check.out, "OK\n");
            EXPECT_EQ(compile.status, 0) << compile.err;
            EXPECT_TRUE(fileExists(pathToUtf8(ProjectPaths{utf8Path(project)}.bankFile())));
            continue;
        }
        EXPECT_EQ(check.status, 1);
        EXPECT_NE(check.out.find(c.message), std::string::npos) << check.out;
        EXPECT_EQ(lines(check.out), 1u) << check.out;
        EXPECT_EQ(compile.status, 1);
        EXPECT_EQ(compile.out, "");
        EXPECT_EQ(compile.err, "qx40917: " + check.out) << "the same refusal";
        EXPECT_FALSE(std::filesystem::exists(pathToUtf8(ProjectPaths{utf8Path(project)}.bankFile())));
        EXPECT_EQ(runTool({"compile", project, "-o", dir.file("out.bin")}).status, 1);
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.bin")));
    }
}
