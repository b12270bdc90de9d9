#include "common/Path.h"

#include "TestUtil.h"
#include "comm/ParGen.h"
#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/TextDecode.h"
#include "image/UpdaterParams.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace qx;

namespace
{

// A folder whose name holds UTF-8 ("é") and a byte that is not UTF-8 (Windows-1252 "é"): file
// names on Linux are bytes, and every message must show them exactly as they are.
std::string oddFolder(const test::TempDir& dir)
{
    const std::string folder = dir.path() + "/Anlage \xC3\xA9 \xE9";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(Paths, MessagesShowThePathByteForByte)
{
    test::TempDir dir;
    const std::string folder = oddFolder(dir);
    const std::string missing = folder + "/missing.xml";
    const std::string noFolder = folder + "/none/file.bin";
    const std::string malformed = folder + "/ParGen.xml";
    test::writeFile(malformed, "<ParGen><open></ParGen>");

    EXPECT_EQ(messageOf([&] { readFileBytes(missing); }).rfind("Cannot open file \"" + missing + "\": ", 0), 0u);
    EXPECT_EQ(messageOf([&] { readFileBytes(folder); }), "Cannot read file \"" + folder + "\": not a regular file");
    EXPECT_EQ(messageOf([&] { saveFileAtomic(noFolder, "x"); }).rfind("Cannot create file \"" + noFolder + "\": ", 0),
              0u);
    try {
        readCommSettings(malformed);
        ADD_FAILURE() << "a malformed file was read";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.file(), malformed);
    }
}

TEST(Paths, UpdaterParametersNameTheFilesByteForByte)
{
    test::TempDir dir;
    const std::string folder = oddFolder(dir);
    UpdaterParams p;
    p.deviceAddress = "10.0.0.7";
    p.masterFolder = folder + "/MASTER";
    p.projectFolder = folder + "/PROJECTS/Plant \xC3\xA9";
    const std::string xml = updaterParamsXml(p);
    EXPECT_NE(xml.find("<Ope_FileName>" + folder + "/MASTER/Sim40917.sim</Ope_FileName>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Ope_FileName>" + folder + "/PROJECTS/Plant \xC3\xA9/bin/bank.bin</Ope_FileName>"),
              std::string::npos)
        << xml;
    const std::string written = pathToUtf8(writeUpdaterParams(ProgramLayout{utf8Path(folder)}, p));
    EXPECT_EQ(written, folder + "/Ethernet_Update.xml");
    EXPECT_EQ(test::readFile(written), xml);
}
