// Reading a large EDS file: a generated device of about 10 MB with 20000 parameters, a hundred
// connections and a configuration assembly of 500 members.
#include "common/Path.h"
#include "common/TextDecode.h"
#include "eip/EdsAssembly.h"
#include "eip/EdsReader.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

namespace
{

constexpr int kParams = 20000;
constexpr int kMembers = 500;
constexpr int kConnections = 100;
constexpr size_t kTargetSize = 10u * 1024u * 1024u;

std::string generateEds()
{
    std::string s;
    s.reserve(kTargetSize + 65536);
    s += "[File]\r\n        DescText = \"Generated device\";\r\n[Device]\r\n        VendCode = 640;\r\n"
         "        ProdType = 12;\r\n        ProdCode = 4711;\r\n        MajRev = 1;\r\n        MinRev = 2;\r\n";
    s += "[Params]\r\n";
    for (int p = 1; p <= kParams; ++p) {
        const std::string n = std::to_string(p);
        const bool real = p % 7 == 0;
        s += "        Param" + n +
             " =\r\n"
             "                0,                      $ reserved, shall equal 0\r\n"
             "                ,,                      $ Link Path Size, Link Path\r\n"
             "                0x0000,                 $ Descriptor\r\n"
             "                " +
             std::string(real ? "0xCA" : "0xC7") +
             ",                   $ Data Type\r\n"
             "                " +
             std::string(real ? "4" : "2") +
             ",                      $ Data Size in bytes\r\n"
             "                \"Parameter number " +
             n +
             "\",   $ name\r\n"
             "                \"\",                     $ units\r\n"
             "                \"Help text of parameter " +
             n +
             ", with a comma\",\r\n"
             "                " +
             std::string(real ? "-1.5,1000.25,2.5" : "0,65535,7") +
             ",   $ min, max, default\r\n"
             "                ,,,,                    $ mult, div, base, offset scaling\r\n"
             "                ,,,,                    $ mult, div, base, offset links\r\n"
             "                0;                      $ decimal places\r\n";
        if (p % 5 == 0)
            s += "        Enum" + n +
                 " =\r\n                0,\"Off\",\r\n                1,\"On\",\r\n"
                 "                2,\"Auto\";\r\n";
    }
    s += "[Assembly]\r\n        Assem150 =\r\n                \"Configuration\",\r\n                \"\",\r\n"
         "                ,\r\n                0x0000,\r\n                ,,\r\n";
    for (int m = 1; m <= kMembers; ++m) {
        // Members spread over the whole parameter section, some repeated, some padding.
        const int p = 1 + (m * 39) % kParams;
        s += m % 50 == 0 ? "                8,,\r\n" : "                16,Param" + std::to_string(p) + ",\r\n";
    }
    s += "                16,Param1;\r\n";
    s += "[Connection Manager]\r\n";
    for (int c = 1; c <= kConnections; ++c) {
        char path[64];
        std::snprintf(path, sizeof path, "20 04 24 %02X 2C %02X 2C 64", 0x80 + c % 64, 0x60 + c % 64);
        s += "        Connection" + std::to_string(c) +
             " =\r\n"
             "                0x04010002,             $ trigger and transport\r\n"
             "                0x44640405,             $ point, multicast\r\n"
             "                ,,Assem100,             $ O->T RPI, size, format\r\n"
             "                ,,Assem101,             $ T->O RPI, size, format\r\n"
             "                ,,                      $ config #1\r\n"
             "                ,Assem150,              $ config #2\r\n"
             "                \"Connection " +
             std::to_string(c) +
             "\",\r\n"
             "                \"\",\r\n"
             "                \"" +
             path + "\";\r\n";
    }
    // Comment lines fill the file up to its size, as the long notes of makers' files do.
    s += "[Capacity]\r\n";
    while (s.size() < kTargetSize)
        s += "        $ Note: this device keeps its configuration in non-volatile memory.\r\n";
    return s;
}

// Written once, on first use, and removed at exit (the path outlives its remover).
std::string g_path;

struct Cleanup
{
    ~Cleanup()
    {
        std::error_code ec;
        if (!g_path.empty())
            std::filesystem::remove(g_path, ec);
    }
} g_cleanup;

const std::string& edsPath()
{
    if (g_path.empty()) {
        const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                        ("qx-eds-benchmark-" + std::to_string(std::random_device{}()) + ".eds");
        std::ofstream out(p, std::ios::binary);
        out << generateEds();
        g_path = p.string();
    }
    return g_path;
}

void BM_Read_EDS_Connections(benchmark::State& state)
{
    const std::string& path = edsPath();
    for (auto _ : state) {
        qx::EdsReader eds;
        eds.readEdsFile(path);
        if (eds.connectionList.size() != kConnections)
            state.SkipWithError("wrong connection count");
        benchmark::DoNotOptimize(eds.connectionList.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_Read_EDS_Connections)->Unit(benchmark::kMillisecond);

void BM_DecodeTargetConf(benchmark::State& state)
{
    const std::string& path = edsPath();
    for (auto _ : state) {
        qx::ConfigDescription tc;
        tc.FileName = path;
        tc.Format = "Assem150";
        tc.Size = "1024";
        qx::decodeTargetConf(tc, '.');
        if (tc.ListParamObject.size() != kMembers + 1)
            state.SkipWithError("wrong member count");
        benchmark::DoNotOptimize(qx::configStrData(tc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(std::filesystem::file_size(path)));
}
BENCHMARK(BM_DecodeTargetConf)->Unit(benchmark::kMillisecond);

// The assembly alone, on a text already read: what the [Params] search costs.
void BM_DecodeAssemblyObj(benchmark::State& state)
{
    const qx::EdsText text = qx::EdsText::readFile(edsPath());
    const std::string entry = qx::findAssemblyObjects(text, {"Assem150"}).front();
    for (auto _ : state) {
        qx::ConfigDescription tc;
        qx::decodeAssemblyObj(tc, entry, text, '.');
        benchmark::DoNotOptimize(tc.ListParamObject.data());
    }
}
BENCHMARK(BM_DecodeAssemblyObj)->Unit(benchmark::kMillisecond);

} // namespace
