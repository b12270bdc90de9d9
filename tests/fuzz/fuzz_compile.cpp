// The image compiler on fuzzed project files: the input is the rules file, then, after a NUL
// byte, ParGen.xml. Every image it compiles must decode without a problem.
#include "comm/ParGen.h"
#include "common/Errors.h"
#include "image/ImageDecoder.h"
#include "project/ConfigImage.h"

#include "FuzzFiles.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    static const std::string rules = qx::fuzz::scratchFile("rules.xml");
    static const std::string parGen = qx::fuzz::scratchFile("ParGen.xml");
    qx::fuzz::writeScratch(rules, input.substr(0, nul));
    if (nul != std::string_view::npos)
        qx::fuzz::writeScratch(parGen, input.substr(nul + 1));
    else
        std::remove(parGen.c_str());
    qx::ConfigImage image;
    try {
        qx::Project project;
        project.commSettings = qx::readCommSettings(parGen);
        project.connectionRules = qx::readRulesRows(rules, '.');
        image.compile(project);
    } catch (const qx::XmlError&) {
        return 0;
    } catch (const qx::CompileError&) {
        return 0;
    }
    const qx::DecodedImage decoded = qx::decodeImage(image.bytes());
    if (!decoded.valid())
        __builtin_trap();
    return 0;
}
