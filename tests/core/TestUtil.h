#pragma once

#include "comm/ParGen.h"
#include "common/Path.h"
#include "common/TextDecode.h"
#include "eip/RulesFile.h"
#include "project/Project.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace qx::test
{

// A fresh folder under the system's temporary folder, removed with its contents at the end.
class TempDir
{
public:
    TempDir()
    {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() / ("qx-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string path() const { return m_path.string(); }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

inline void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string readFile(const std::string& path)
{
    return readFileBytes(path);
}

// A project of the two files given, each read by its reader (a missing file: none), wherever they
// lie and whatever their names.
inline Project projectOfFiles(const std::filesystem::path& parGenFile, const std::filesystem::path& rulesFile)
{
    Project project;
    project.commSettings = readCommSettings(parGenFile);
    project.connectionRules = readRulesRows(rulesFile, '.');
    project.rulesFileFound = presentFile(rulesFile);
    return project;
}

} // namespace qx::test
