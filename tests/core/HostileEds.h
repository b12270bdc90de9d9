#pragma once

#include <cstddef>
#include <string>

namespace qx::test
{

// A [Params] section with a line of equals signs and a configuration assembly of 200 members
// whose names have 200 different lengths: the EDS reading must stay linear in it.
inline std::string hostileEds(size_t equals)
{
    std::string eds = "[Assembly]\nAssem1 = \"Config\",,200,,,";
    std::string params = "[Params]\n" + std::string(equals, '=') + "\n";
    for (int k = 1; k <= 200; ++k) {
        const std::string name = "Param" + std::string(static_cast<size_t>(k), '7');
        eds += ",8," + name;
        params += name + " = 0,,,0x0000,0xC6,1,\"N" + std::to_string(k) + "\",\"\",\"\",0,255," + std::to_string(k) +
                  ",,,,,,,,,0;\n";
    }
    return eds + ";\n" + params;
}

} // namespace qx::test
