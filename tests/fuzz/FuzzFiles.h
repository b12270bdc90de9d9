#pragma once

// Readers that take a path get the fuzz input through a file of this process's own.
#include <cstdio>
#include <string>
#include <string_view>

#include <unistd.h>

namespace qx::fuzz
{

inline std::string scratchFile(const char* name)
{
    return "/tmp/qx-fuzz-" + std::to_string(::getpid()) + "-" + name;
}

inline void writeScratch(const std::string& path, std::string_view bytes)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace qx::fuzz
