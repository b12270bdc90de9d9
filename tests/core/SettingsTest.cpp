#include "app/Settings.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "text/TextTable.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qx;

TEST(Settings, MissingFileGivesDefaults)
{
    test::TempDir dir;
    const Settings s = readSettingsFile(dir.file("Atelier.xml"));
    EXPECT_EQ(s.projectName, "");
    EXPECT_EQ(s.lastIpAddress, "192.168.2.205");
    EXPECT_EQ(s.currentLanguage, "English");
    EXPECT_FALSE(s.enableInternet || s.enableUpdate || s.enableJumpFieldTables || s.doubleClickAutoSize);
}

TEST(Settings, WritesExactlyTheDocumentShape)
{
    Settings s;
    s.enableUpdate = true;
    EXPECT_EQ(settingsXml(s), "<Conf_Settings><lastproj><projectname/></lastproj><lastipadd><ipaddress>192.168.2.205"
                              "</ipaddress></lastipadd><lastlang><language>English</language></lastlang><lastinternet>"
                              "<enable_internet>0</enable_internet><enable_update>1</enable_update>"
                              "<enable_jump_field_tables>0</enable_jump_field_tables><Double_Click_Auto_Size>0"
                              "</Double_Click_Auto_Size></lastinternet></Conf_Settings>");
}

TEST(Settings, RoundTrip)
{
    test::TempDir dir;
    Settings s;
    s.projectName = " Plant A & B <1> ";
    s.lastIpAddress = "10.0.0.7";
    s.currentLanguage = "Italiano";
    s.enableInternet = s.doubleClickAutoSize = true;
    writeSettingsFile(dir.file("Atelier.xml"), s);
    const Settings r = readSettingsFile(dir.file("Atelier.xml"));
    EXPECT_EQ(r.projectName, s.projectName);
    EXPECT_EQ(r.lastIpAddress, s.lastIpAddress);
    EXPECT_EQ(r.currentLanguage, s.currentLanguage);
    EXPECT_TRUE(r.enableInternet);
    EXPECT_FALSE(r.enableUpdate);
    EXPECT_TRUE(r.doubleClickAutoSize);
}

TEST(Settings, LastEdsFolderIsAnExtraElement)
{
    test::TempDir dir;
    Settings s;
    EXPECT_EQ(settingsXml(s).find("lasteds"), std::string::npos);
    s.lastEdsFolder = "/data/EDS & more";
    const std::string xml = settingsXml(s);
    EXPECT_NE(xml.find("</lastinternet><lasteds><folder>/data/EDS &amp; more</folder></lasteds></Conf_Settings>"),
              std::string::npos)
        << xml;
    writeSettingsFile(dir.file("Atelier.xml"), s);
    EXPECT_EQ(readSettingsFile(dir.file("Atelier.xml")).lastEdsFolder, s.lastEdsFolder);
    // A file of an older version has no such element.
    EXPECT_EQ(
        parseSettings("<Conf_Settings><lastproj><projectname>P</projectname></lastproj></Conf_Settings>").lastEdsFolder,
        "");
}

TEST(Settings, ReadingRules)
{
    // Only the language group, under another root name.
    Settings s = parseSettings("<Other><lastlang><language>Deutsch</language></lastlang></Other>");
    EXPECT_EQ(s.projectName, "");
    EXPECT_EQ(s.lastIpAddress, "192.168.2.205");
    EXPECT_EQ(s.currentLanguage, "Deutsch");

    // Preferences are on only for exactly "1"; elements in another order are found.
    s = parseSettings(
        "<C><lastinternet><enable_update>1</enable_update><enable_internet>true</enable_internet>"
        "<enable_jump_field_tables> 1</enable_jump_field_tables><Double_Click_Auto_Size>01"
        "</Double_Click_Auto_Size></lastinternet><lastproj><projectname> P </projectname></lastproj></C>");
    EXPECT_TRUE(s.enableUpdate);
    EXPECT_FALSE(s.enableInternet);
    EXPECT_FALSE(s.enableJumpFieldTables);
    EXPECT_FALSE(s.doubleClickAutoSize);
    EXPECT_EQ(s.projectName, " P ");

    // The first element of a name counts; an element holding elements takes the default.
    s = parseSettings("<C><lastipadd><ipaddress>1.2.3.4</ipaddress><ipaddress>5.6.7.8</ipaddress></lastipadd>"
                      "<lastlang><language><x/></language></lastlang></C>");
    EXPECT_EQ(s.lastIpAddress, "1.2.3.4");
    EXPECT_EQ(s.currentLanguage, "English");

    // A declaration is the first node, so nothing is found.
    s = parseSettings("<?xml version=\"1.0\"?><Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                      "</Conf_Settings>");
    EXPECT_EQ(s.projectName, "");
}

TEST(Settings, MalformedFileThrowsWithPosition)
{
    test::TempDir dir;
    test::writeFile(dir.file("Atelier.xml"), "<Conf_Settings>\n<lastproj></Conf_Settings>");
    try {
        readSettingsFile(dir.file("Atelier.xml"));
        FAIL() << "no error";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.line(), 2);
        EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos);
    }
}

TEST(Settings, FailedWriteKeepsTheOldFile)
{
    test::TempDir dir;
    const std::string path = dir.file("Atelier.xml");
    test::writeFile(path, "old");
    ScopedSaveFault fault([] { throw std::runtime_error("No space left on device"); });
    EXPECT_THROW(writeSettingsFile(path, Settings{}), FileError);
    EXPECT_EQ(test::readFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1); // no temporary left
}

// Remembered names are names inside the projects and language folders; one that would lead out
// of them is no project and the built-in language.
TEST(Settings, NamesThatLeaveTheirFoldersCountAsNone)
{
    const char* const leaving[] = {"../outside", "..", ".", "...", "a/b", "/etc", "../elsewhere/evil"};
    for (const char* name : leaving) {
        const Settings s = parseSettings(std::string("<Conf_Settings><lastproj><projectname>") + name +
                                         "</projectname></lastproj><lastlang><language>" + name +
                                         "</language></lastlang></Conf_Settings>");
        EXPECT_EQ(s.projectName, "") << name;
        EXPECT_EQ(s.currentLanguage, "English") << name;
    }
    const Settings plain = parseSettings("<Conf_Settings><lastproj><projectname>..a.b</projectname></lastproj>"
                                         "<lastlang><language>Deutsch</language></lastlang></Conf_Settings>");
    EXPECT_EQ(plain.projectName, "..a.b");
    EXPECT_EQ(plain.currentLanguage, "Deutsch");

    // The language loader keeps to its folder as well.
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("LANGUAGE"));
    test::writeFile(dir.file("evil.lng"), "STR0 = Evil");
    TextTable t;
    std::string lang = "../evil";
    loadLanguage(t, dir.file("LANGUAGE"), lang);
    EXPECT_EQ(lang, "English");
    EXPECT_EQ(t.text(0), "Begin");
}

// An unreadable settings file is kept aside under a name of its own, never over an earlier copy;
// its bytes go with it.
TEST(Settings, UnreadableFileIsKeptAsideUnderAFreeName)
{
    test::TempDir dir;
    const std::string path = dir.file("Atelier.xml");
    const char* expected[] = {"Atelier.xml.bad", "Atelier.xml.bad.1", "Atelier.xml.bad.2"};
    for (int round = 0; round < 3; ++round) {
        const std::string bytes = "<Conf_Settings><lastproj>" + std::to_string(round);
        test::writeFile(path, bytes);
        const std::filesystem::path kept = keepSettingsAside(path);
        EXPECT_EQ(kept, std::filesystem::path(dir.file(expected[round])));
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(test::readFile(kept), bytes);
    }
    EXPECT_EQ(test::readFile(dir.file("Atelier.xml.bad")), "<Conf_Settings><lastproj>0");
    // Nothing to move: said so, with the system's word.
    try {
        keepSettingsAside(path);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
}
