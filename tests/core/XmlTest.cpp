#include "common/Xml.h"

#include "app/Settings.h"
#include "comm/ParGen.h"
#include "common/Errors.h"
#include "eip/RulesFile.h"
#include "project/ConfigImage.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx;

namespace
{

struct Refusal
{
    const char* what;
    std::string text;
    long line, column;
    const char* message; // a part of the parser's message
};

// Documents that are not well-formed, each refused at the place the parser names.
const Refusal kRefusals[] = {
    {"duplicate attribute", "<r>\n<row Enable=\"N\" Enable=\"Y\"/></r>", 2, 27, "redefined"},
    {"two root elements", "<r/><r/>", 1, 5, "Extra content"},
    {"text after the root", "<r/>\ntext", 2, 1, "Extra content"},
    {"markup after the root", "<r/><!--c--><x/>", 1, 13, "Extra content"},
    {"undefined entity", "<r>&nbsp;</r>", 1, 10, "nbsp"},
    {"undefined entity in an attribute", "<r a=\"&x;\"/>", 1, 10, "x"},
    {"declared entity", "<!DOCTYPE r [<!ENTITY e \"boom\">]><r>&e;</r>", 1, 31, "entity declarations"},
    {"entity of an external DTD", "<!DOCTYPE r SYSTEM \"r.dtd\"><r>&e;</r>", 1, 34, "e"},
    {"control character", "<r>\x01</r>", 1, 4, "Char"},
    {"unclosed", "<r><a></r>", 1, 11, "mismatch"},
    {"too many attributes",
     "<r>\n<!-- a=1 -->" +
         [] {
             std::string e = "<e";
             for (int k = 0; k < 300; ++k)
                 e += " a" + std::to_string(k) + "='>'";
             return e;
         }() +
         "/></r>",
     2, 2214, "more than 256 attributes"},
};

} // namespace

TEST(Xml, RefusesWhatIsNotWellFormedWithTheParsersPlace)
{
    for (const Refusal& r : kRefusals) {
        pugi::xml_document doc;
        try {
            loadXmlText(doc, r.text, "t.xml");
            ADD_FAILURE() << r.what << " was accepted";
        } catch (const XmlError& e) {
            EXPECT_EQ(e.line(), r.line) << r.what << ": " << e.what();
            EXPECT_EQ(e.column(), r.column) << r.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(r.message), std::string::npos) << r.what << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find("\"t.xml\" at line "), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos) << e.what();
        }
    }
}

TEST(Xml, AcceptsWhatTheFilesCarry)
{
    const std::string accepted[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Par_Gen><a>1</a></Par_Gen><!--SW_VERSION = 1.003-->",
        "<r a=\"&lt;&amp;&#65;&#x42;\">&quot;&apos;<![CDATA[<x>]]><?pi x?></r>\n\n",
        "<r>z\xE9</r>",                          // Windows-1252 bytes, taken as they are
        std::string("\xFF\xFE<\0r\0/\0>\0", 10), // UTF-16 LE with its mark
        "\xEF\xBB\xBF<r>\xC3\xA9</r>",           // UTF-8 with its mark
        "<!DOCTYPE r><r/>",
        "<r a=\"x&#01;y\">&#31;</r>", // how pugixml writes control characters of a value
    };
    for (const std::string& text : accepted) {
        pugi::xml_document doc;
        EXPECT_NO_THROW(loadXmlText(doc, text)) << text;
    }
}

// Every reader of the project files goes through the same refusal.
TEST(Xml, EveryReaderRefusesADuplicateAttribute)
{
    test::TempDir dir;
    const std::string rules = dir.file("EtherNetIP_Master_Rules.xml");
    const std::string parGen = dir.file("ParGen.xml");
    test::writeFile(parGen, "<Par_Gen><PROFINET_NB_IN>32</PROFINET_NB_IN></Par_Gen>");
    test::writeFile(rules, "<EtherNetIP_Master_Access><row Enable=\"N\" IP_Address=\"10.0.0.1\" Enable=\"Y\"/>"
                           "</EtherNetIP_Master_Access>");
    const std::string atelier = dir.file("Atelier.xml");
    test::writeFile(atelier, "<Conf_Settings><lastproj a=\"1\" a=\"2\"/></Conf_Settings>");
    const std::string twoRoots = dir.file("two.xml");
    test::writeFile(twoRoots, "<Par_Gen/><Par_Gen/>");

    const std::vector<std::pair<const char*, std::function<void()>>> readers = {
        {"rules file",
         [&] {
             RulesTable t;
             readRulesFile(rules, t, '.');
         }},
        {"image compiler", [&] { compileImage(test::projectOfFiles(parGen, rules)); }},
        {"settings", [&] { readSettingsFile(atelier); }},
        {"ParGen.xml", [&] { readCommSettings(twoRoots); }},
    };
    for (const auto& [name, read] : readers)
        EXPECT_THROW(read(), XmlError) << name;
}

// What the writers write reads back, control characters of a cell included.
TEST(Xml, ARulesFileWithControlCharactersReadsBack)
{
    RulesTable rules;
    rules[0].texts[AttrIpAddress] = "10.0.0.1";
    rules[0].texts[AttrDataSegment] = std::string("1,\x01\x1f 2\t");
    const std::string written = rulesXml(rules, '.');
    RulesTable again;
    ASSERT_NO_THROW(parseRulesXml(written, again, '.'));
    EXPECT_EQ(again[0].texts[AttrDataSegment], rules[0].texts[AttrDataSegment]);
    EXPECT_EQ(rulesXml(again, '.'), written);
}
