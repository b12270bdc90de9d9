/*
 * Runs the drive command on small projects and checks what it reports and what the simulated
 * adapter saw. Bytes given with --in fill the area from the master, go out as the row's output
 * data, are mirrored by the adapter and come back in the area to the master. The simulator must be
 * running before the tool starts, since its port is an argument. Most tests call the tool
 * in-process; the signal test starts the real executable in a child process. After driving,
 * expectIdleLastThenClosed checks from the simulator's counters that the outputs were left idle
 * and zero.
 */
#include "../cip/AdapterSimulator.h"
#include "../core/TestUtil.h"
#include "CliTestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx;
using qx::cli::test::runTool;
using Json = nlohmann::ordered_json;

namespace
{

// A project of one row of 32 bytes each way with the adapter at address (the converter on
// 127.0.0.1/8, so that the check passes), PROFIBUS areas of 244 bytes.
void writeProject(const test::TempDir& dir, const std::string& address, const std::string& extraRow = {})
{
    // copy_file throws when the target exists, so this can be called only once for each temporary
    // folder.
    std::filesystem::copy_file(QX_TEST_FIXTURES "/projects/drive/ParGen.xml", dir.file("ParGen.xml"));
    std::ofstream f(dir.file("EtherNetIP_Master_Rules.xml"));
    // The address goes into the XML as it stands, which lets a test write a project with a bad
    // address. extraRow follows the first row and so becomes row 2.
    f << "<EtherNetIP_Master_Access><row Enable=\"Y\" IP_Address=\"" << address
      << "\" Start_Input=\"0\" Num_Input=\"32\" Start_Output=\"0\" Num_Output=\"32\" Time_Poll=\"20\" "
         "Instance_T_O=\"1\" Connection_Point_T_O=\"100\" Instance_O_T=\"1\" Connection_Point_O_T=\"101\" "
         "Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"Default\" EnableElectronicKey=\"N\" ElectronicKey=\"\" "
         "EnableDataSegment=\"N\" DataSegment=\"\" ResetData=\"N\" Mnemonic=\"drive\"/>"
      << extraRow << "</EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->";
}

// An adapter that fits row 1 of writeProject: 32 bytes each way, as in Num_Input and Num_Output.
// With mirrorOutputs, what it receives is what it sends back, so a test can recognise its own
// bytes.
cip::sim::SimConfig mirror32(const std::string& address)
{
    cip::sim::SimConfig c;
    c.address = address;
    c.inputSize = 32;
    c.outputSize = 32;
    c.mirrorOutputs = true;
    return c;
}

// 64 hex digits are 32 bytes, exactly the row's size. The digits are in upper case because the
// tool's output is compared with them as text.
const std::string kPattern = "00112233445566778899AABBCCDDEEFF0123456789ABCDEFFEDCBA9876543210";

// Checks the end of a drive: first Idle with zero data, then the close. A failed ASSERT leaves
// only this function, not the test that called it.
void expectIdleLastThenClosed(const cip::sim::AdapterSimulator& device)
{
    // The close is the last step, so waiting for it first means the counters read next describe
    // the finished run.
    ASSERT_TRUE(device.waitFor([](const cip::sim::SimStats& s) { return s.forwardCloses >= 1; }));
    const cip::sim::SimStats s = device.stats();
    // Without this check, an adapter that was never driven could also show "not in Run".
    EXPECT_GT(s.runPacketsConsumed, 0u);
    EXPECT_FALSE(s.lastRun);
    EXPECT_TRUE(s.lastDataZero);
    // Stops here if there is no value, since the next line dereferences the optional.
    ASSERT_TRUE(s.idleBeforeCloseAfterRun.has_value());
    // At least three Idle packets are wanted between the last Run packet and the close, so that
    // losing a single one does not leave the outputs on.
    EXPECT_GE(*s.idleBeforeCloseAfterRun, 3u);
    EXPECT_EQ(s.openConnections, 0u);
}

} // namespace

TEST(DriveCommand, WithoutRunItRefusesInOneLineAndContactsNoDevice)
{
    cip::sim::AdapterSimulator device(mirror32("127.0.0.141"));
    test::TempDir dir;
    writeProject(dir, "127.0.0.141");
    // All that is missing is --run; the project, port and data are usable, so the refusal has no
    // other cause.
    const auto r = runTool({"drive", dir.path(), "--port", std::to_string(device.port()), "--in", "0:55AA"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("--run"), std::string::npos) << r.err;
    const auto s = device.stats();
    // The counters are added up: the sum is 0 only if there was no session, no identity request
    // and no I/O packet.
    EXPECT_EQ(s.sessionsRegistered + s.listIdentityUdp + s.listIdentityTcp + s.ioPacketsConsumed, 0u);
}

TEST(DriveCommand, APatternInTheAreaFromTheMasterComesBackInTheAreaToTheMaster)
{
    cip::sim::AdapterSimulator device(mirror32("127.0.0.142"));
    test::TempDir dir;
    writeProject(dir, "127.0.0.142");
    // The form is offset:hex bytes, so the pattern starts at byte 0 of the area, where the row's
    // data starts too.
    const auto r = runTool({"drive", dir.path(), "--run", "--seconds", "1", "--port", std::to_string(device.port()),
                            "--in", "0:" + kPattern, "--json"});
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    const Json j = Json::parse(r.out);
    ASSERT_EQ(j.at("rows").size(), 1u);
    const Json& row = j.at("rows")[0];
    EXPECT_EQ(row.at("row"), 1);
    EXPECT_EQ(row.at("address"), "127.0.0.142");
    EXPECT_EQ(row.at("verdict"), "driven");
    EXPECT_GT(row.at("run_packets").get<int>(), 0);
    EXPECT_GT(row.at("t_o_packets").get<int>(), 0);
    // Both areas whole (244 bytes), the pattern first and zeros after it.
    const std::string area = kPattern + std::string(2 * (244 - 32), '0');
    // The pattern's 64 digits plus 2 * (244 - 32) = 424 zeros make 488 digits, or 244 bytes.
    // in_area is what was put in; out_area can be equal only if the bytes went through the adapter
    // and back.
    EXPECT_EQ(j.at("in_area"), area);
    EXPECT_EQ(j.at("out_area"), area);
    expectIdleLastThenClosed(device);
}

TEST(DriveCommand, ARowThatIsNotDrivenIsStatusOne)
{
    cip::sim::AdapterSimulator device(mirror32("127.0.0.143"));
    test::TempDir dir;
    // Row 2 names an address where no adapter answers (its own loopback address, closed port).
    writeProject(dir, "127.0.0.143",
                 "<row Enable=\"Y\" IP_Address=\"127.0.0.144\" Start_Input=\"0\" Num_Input=\"4\" Start_Output=\"0\" "
                 "Num_Output=\"4\" Time_Poll=\"20\" Instance_T_O=\"1\" Connection_Point_T_O=\"100\" "
                 "Instance_O_T=\"1\" Connection_Point_O_T=\"101\" Dim_Header_T_O=\"Default\" "
                 "Dim_Header_O_T=\"Default\" EnableElectronicKey=\"N\" ElectronicKey=\"\" EnableDataSegment=\"N\" "
                 "DataSegment=\"\" ResetData=\"N\" Mnemonic=\"none\"/>");
    // The port applies to both rows, but the simulator listens on the first row's address only.
    // The timeout limits the wait for the other one.
    const auto r = runTool({"drive", dir.path(), "--run", "--seconds", "1", "--timeout", "300", "--port",
                            std::to_string(device.port()), "--json"});
    EXPECT_EQ(r.status, 1) << r.err << r.out;
    const Json j = Json::parse(r.out);
    ASSERT_EQ(j.at("rows").size(), 2u);
    // The failure of row 2 does not keep row 1 from being driven; it only turns the exit status
    // into 1.
    EXPECT_EQ(j.at("rows")[0].at("verdict"), "driven");
    EXPECT_EQ(j.at("rows")[1].at("verdict"), "not_driven");
    EXPECT_EQ(j.at("rows")[1].at("run_packets"), 0);
}

TEST(DriveCommand, UsageAndInputErrors)
{
    test::TempDir dir;
    writeProject(dir, "127.0.0.145");
    // A set of arguments added to a valid command, the status expected and a text the error must
    // contain.
    struct Case
    {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // The first three have an odd digit count, an offset that is no number and a digit that is not
    // hex. 243:5566 would fill bytes 243 and 244, but the area ends at 243. 601 is just above the
    // 600 seconds that the signal test uses.
    const Case cases[] = {
        {{"--in", "0:5"}, 2, "--in 0:5"},       {{"--in", "x:55"}, 2, "--in x:55"},
        {{"--in", "0:5G"}, 2, "--in 0:5G"},     {{"--in", "243:5566"}, 2, "244 bytes"},
        {{"--seconds", "601"}, 2, "--seconds"}, {{"--seconds", "0"}, 2, "--seconds"},
        {{"--row", "7"}, 2, "no row 7"},
    };
    for (const Case& c : cases) {
        // --run is given in each case, so that the error cannot come from its absence.
        std::vector<std::string> args{"drive", dir.path(), "--run"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = runTool(args);
        EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1];
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A row that is not enabled is not driven.
    test::TempDir disabled;
    writeProject(disabled, "127.0.0.145",
                 "<row Enable=\"N\" IP_Address=\"127.0.0.145\" Start_Input=\"0\" Num_Input=\"4\" Start_Output=\"0\" "
                 "Num_Output=\"4\" Time_Poll=\"20\" Instance_T_O=\"1\" Connection_Point_T_O=\"100\" "
                 "Instance_O_T=\"1\" Connection_Point_O_T=\"101\" Dim_Header_T_O=\"Default\" "
                 "Dim_Header_O_T=\"Default\" EnableElectronicKey=\"N\" ElectronicKey=\"\" EnableDataSegment=\"N\" "
                 "DataSegment=\"\" ResetData=\"N\" Mnemonic=\"off\"/>");
    // Naming the row does not override Enable="N" here, unlike verify, which tries such a row when
    // asked for by number. The status is 1 because the row exists; a number not in the project
    // gives 2.
    const auto off = runTool({"drive", disabled.path(), "--run", "--row", "2"});
    EXPECT_EQ(off.status, 1);
    EXPECT_NE(off.err.find("Row 2 is not enabled"), std::string::npos) << off.err;
    // A project the check refuses is not driven: its message, status 1.
    test::TempDir refused;
    writeProject(refused, "127.0.0.145 x");
    const auto r = runTool({"drive", refused.path(), "--run"});
    EXPECT_EQ(r.status, 1);
    // The bad address is found by the project check, which names the row.
    EXPECT_NE(r.err.find("Error row 1"), std::string::npos) << r.err;
}

// A SIGTERM while driving: Idle with zero data, then the Forward_Close, and status 0 for the
// rows that were driven.
TEST(DriveCommand, ASigtermEndsInIdleThenForwardClose)
{
    // Started before the fork, so that it stays in the parent, where its counters can be read
    // while the child drives it.
    cip::sim::AdapterSimulator device(mirror32("127.0.0.146"));
    test::TempDir dir;
    writeProject(dir, "127.0.0.146");
    const std::string port = std::to_string(device.port());
    // The tool runs in a process of its own because the signal must reach the tool and not the
    // test runner.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child's output is dropped, so it does not mix with the test report. The child then
        // becomes the tool; if execl fails, _exit ends it without running the destructors and exit
        // handlers it inherited from the parent.
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(QX_TOOL, QX_TOOL, "drive", dir.path().c_str(), "--run", "--seconds", "600", "--port", port.c_str(),
                "--in", "0:55AA", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // This must hold before the kill below: after a failed fork pid is -1, and kill with -1
    // signals every process the user may signal.
    ASSERT_GT(pid, 0);
    // Waiting for five Run packets makes sure that the signal arrives while the row is driven. The
    // 20 seconds are an upper limit for slow machines.
    ASSERT_TRUE(device.waitFor([](const cip::sim::SimStats& s) { return s.runPacketsConsumed >= 5; },
                               std::chrono::milliseconds(20000)));
    ::kill(pid, SIGTERM);
    // waitpid collects the child and returns once it has ended. With --seconds 600 the child would
    // run far longer by itself, so it is the signal that ends it.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A process killed by SIGTERM would not count as exited. This tells a handled signal from the
    // default one, and WEXITSTATUS has a meaning only when it holds.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    expectIdleLastThenClosed(device);
}
