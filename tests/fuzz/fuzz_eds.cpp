// EDS files: decoding, the connection reader with its path decoding, and for every connection
// the configuration assembly, its parameters and the data segment text.
#include "common/IntText.h"
#include "common/Strings.h"
#include "common/TextDecode.h"
#include "eip/EdsAssembly.h"
#include "eip/EdsReader.h"
#include "eip/EdsText.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const qx::EdsText text = qx::EdsText::fromBytes(std::string(reinterpret_cast<const char*>(data), size));
    qx::EdsReader eds;
    eds.readConnections(text);
    for (const qx::EdsConnection& c : eds.connectionList) {
        if (c.ConnIndex < 1 || c.ConnIndex > static_cast<int32_t>(eds.connectionList.size()))
            __builtin_trap();
        qx::ConfigDescription tc;
        tc.Format = c.TargetConfFormat;
        tc.Size = c.TargetConfSize;
        try {
            qx::decodeTargetConf(tc, text, '.');
        } catch (const qx::EdsError&) {
            continue;
        }
        const std::string segment = qx::configStrData(tc);
        if (segment.size() > static_cast<size_t>(qx::kMaxConfigBytes) * 5)
            __builtin_trap();
        if (tc.ListParamObject.size() > qx::kMaxDescriptionMembers)
            __builtin_trap();
        // A segment laid out by bits holds at least the assembly's declared size.
        if (qx::usesBitLayout(tc) &&
            static_cast<int64_t>((segment.size() + 1) / 5) < qx::intText64Or(qx::trim(tc.aoSizeBit), 0))
            __builtin_trap();
    }
    return 0;
}
