// The import of a hostile [Params] section, timed: a line of equals signs of 2 MB and a
// configuration assembly of 200 members whose names have 200 different lengths, side by side
// with reading the same text once (decoding it and looking at every byte, as wc -l does). The
// test EdsAssembly.HostileParameterSectionsInLinearTime counts the bytes the import looks at;
// this shows what that costs in time on the machine at hand.
#include "eip/EdsAssembly.h"
#include "eip/EdsReader.h"
#include "eip/EdsText.h"

#include "HostileEds.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using qx::test::hostileEds;

void BM_ReadOnce(benchmark::State& state)
{
    const std::string eds = hostileEds(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        const qx::EdsText text = qx::EdsText::fromBytes(eds);
        size_t lines = 0;
        for (char c : text.text())
            lines += c == '\n';
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(eds.size()));
}
BENCHMARK(BM_ReadOnce)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_HostileImport(benchmark::State& state)
{
    const std::string eds = hostileEds(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        const qx::EdsText text = qx::EdsText::fromBytes(eds);
        qx::EdsReader reader;
        reader.readConnections(text);
        qx::ConfigDescription tc;
        tc.Format = "Assem1";
        qx::decodeTargetConf(tc, text, '.');
        if (tc.ListParamObject.size() != 200)
            state.SkipWithError("wrong member count");
        benchmark::DoNotOptimize(qx::configStrData(tc));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(eds.size()));
}
BENCHMARK(BM_HostileImport)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond);

} // namespace
