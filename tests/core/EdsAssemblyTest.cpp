#include "HostileEds.h"
#include "TestUtil.h"

#include "eip/EdsAssembly.h"
#include "eip/EdsReader.h"
#include "eip/RulesFile.h"
#include "text/TextTable.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qx;

namespace
{

using Fields = std::vector<std::string>;

std::vector<std::string> lines(const std::string& text)
{
    return prepareEdsLines(text);
}

// A parameter entry with the fields the reader uses: data type, size, name, min, max, default.
std::string param(const std::string& ref, const std::string& type, const std::string& size, const std::string& name,
                  const std::string& min, const std::string& max, const std::string& def)
{
    return ref + " =\n 0,\n ,,\n 0x0000,\n " + type + ",\n " + size + ",\n \"" + name + "\",\n \"\",\n \"\",\n " + min +
           "," + max + "," + def + ",\n ,,,,\n ,,,,\n 0;\n";
}

ConfigDescription decode(const std::string& eds, const std::string& format, const std::string& size = "",
                         char separator = '.')
{
    ConfigDescription tc;
    tc.Format = format;
    tc.Size = size;
    decodeTargetConf(tc, lines(eds), separator);
    return tc;
}

ConfigMember intMember(int32_t size, int64_t value)
{
    ConfigMember m;
    m.DataType = 0xC7;
    m.DataSizeByte = size;
    m.Value = value;
    return m;
}

ConfigMember realMember(int32_t type, double value, int32_t size = 0)
{
    ConfigMember m;
    m.DataType = type;
    m.DataSizeByte = size;
    m.ValueReal = value;
    return m;
}

} // namespace

TEST(EdsAssembly, SplitDelimitedList)
{
    struct Case
    {
        const char* text;
        Fields fields;
    } cases[] = {
        {"", {}},
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"\"x, y\",2", {"x, y", "2"}},
        {"\"say \"\"hi\"\"\",1", {"say \"hi\"", "1"}},
        // A quote only opens a field as its very first character.
        {"1, \"Off\",2,\"On\"", {"1", " \"Off\"", "2", "On"}},
        {"\"a\"b,c", {"a", "b", "c"}},
        {"\"open", {"open"}},
        {" 8 , Param1 ", {" 8 ", " Param1 "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitDelimitedList(c.text), c.fields) << c.text;
}

TEST(EdsAssembly, FindAssemblyObjects)
{
    const std::string eds = "[Assembly]\n"
                            "Assem10 = \"Ten\", \"\", 8,,,, 8,Param1;\n"
                            "Assem1 =\n"
                            "  \"One\", \"\",\n"
                            "  16,,,,\n"
                            "  16,Param2;\n"
                            "Assem2 = \"Two\",\"\",8,,,,8,Param3;   $ single line\n"
                            "  8,Param9;\n"
                            "Assem3=\"Three\",\"\",8,,,,8,Param4;\n"
                            "[Params]\n"
                            "Assem4 = \"After\",\"\",8,,,,8,Param1;\n";
    const EdsText text(eds);
    // One name at a time, as a configuration entry is looked up, and all in one pass: the same texts.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Assem1", "\"One\", \"\",16,,,,16,Param2;"},
        {"Assem10", "\"Ten\", \"\", 8,,,, 8,Param1;"},
        {"Assem2", "\"Two\",\"\",8,,,,8,Param3;"},
        {"Assem3", "\"Three\",\"\",8,,,,8,Param4;"},
        {"Assem4", ""},
        {"Assem5", ""},
        {"", ""},
    };
    std::vector<std::string> names, expected;
    for (const auto& [name, entry] : cases) {
        EXPECT_EQ(findAssemblyObjects(text, {name}), std::vector<std::string>{entry}) << name;
        names.push_back(name);
        expected.push_back(entry);
    }
    EXPECT_EQ(findAssemblyObjects(text, names), expected);
    EXPECT_EQ(findAssemblyObjects(EdsText("Assem1 = 1,2,3;\n"), {"Assem1"}), std::vector<std::string>{""});
}

TEST(EdsAssembly, FindParamEnumObject)
{
    const std::string eds = "[Params]\n"
                            "Param10 = 0,,,0,0xC7,2,\"Ten\",\"\",\"\",0,9,1,,,,,,,,,0;\n"
                            "Param1 =\n"
                            "  0,,,0,\n"
                            "  0xC6,1,\"One; not the end\",\n"
                            "  \"\",\"\",0,3,1,\n"
                            "  ,,,,,,,,0;\n"
                            "Enum1 = 0,\"Off\",1,\"On\";\n"
                            "  2,\"Never appended\";\n"
                            "Enum10 =\n"
                            "  0,\"Zero\",\n"
                            "  1,\"One\";\n"
                            "[Groups]\n"
                            "Param2 = 0,,,0,0xC7,2,\"Outside\",\"\",\"\",0,9,1,,,,,,,,,0;\n";
    const auto l = lines(eds);
    const ParamEnumTexts one = findParamEnumObject("Param1", l);
    EXPECT_EQ(one.param, "0,,,0,0xC6,1,\"One; not the end\",\"\",\"\",0,3,1,,,,,,,,,0;");
    EXPECT_EQ(one.enumeration, "0,\"Off\",1,\"On\";");
    const ParamEnumTexts ten = findParamEnumObject("Param10", l);
    EXPECT_EQ(ten.param, "0,,,0,0xC7,2,\"Ten\",\"\",\"\",0,9,1,,,,,,,,,0;");
    EXPECT_EQ(ten.enumeration, "0,\"Zero\",1,\"One\";");
    const ParamEnumTexts two = findParamEnumObject("Param2", l);
    EXPECT_EQ(two.param, "");
    EXPECT_EQ(two.enumeration, "");

    // The batch search gives what each single search gives.
    const auto batch = findParamEnumObjects({"Param10", "Param1", "Param2", "Param1"}, l);
    ASSERT_EQ(batch.size(), 4u);
    EXPECT_EQ(batch[0].param, ten.param);
    EXPECT_EQ(batch[1].param, one.param);
    EXPECT_EQ(batch[1].enumeration, one.enumeration);
    EXPECT_EQ(batch[2].param, "");
    EXPECT_EQ(batch[3].param, one.param);
}

TEST(EdsAssembly, MembersOfAnAssembly)
{
    const std::string eds = "[Assembly]\n"
                            "Assem151 = \"Config\", \"\", 80, 0x0001,,,\n"
                            "  16, Param1,\n"
                            "  12, ,\n"
                            "  4,,\n"
                            "  8, Param2,\n"
                            "  16, Param1,\n"
                            "  32, Param3,\n"
                            "  64, Param4,\n"
                            "  8;\n"
                            "[Params]\n" +
                            param("Param1", "0xC7", "2", "Speed", "-100", "0x1F4", "500") +
                            param("Param2", "0xC6", "1", "Mode", "0", "3", "1") +
                            "Enum2 = 0,\"Off\",1,\"On\", 2, \"Auto\",3;\n" +
                            param("Param3", "0xCA", "4", "Gain", "0.5", "100.25", "1.5") +
                            param("Param4", "203", "", "Offset", "", "1E3", "-2.5");
    // Read on a system whose separator is ",": the EDS's "." still gives the same reals.
    const ConfigDescription tc = decode(eds, "Assem151", "", ',');
    EXPECT_EQ(tc.aoName, "Config");
    EXPECT_EQ(tc.aoSizeBit, " 80");
    ASSERT_EQ(tc.ListParamObject.size(), 7u); // the last "8" has no partner

    const ConfigMember& speed = tc.ListParamObject[0];
    EXPECT_EQ(speed.ParamName, "Param1"); // no leading blank
    EXPECT_EQ(speed.BitSize, "16");
    EXPECT_EQ(speed.Name, "Speed");
    EXPECT_EQ(speed.DataType, 0xC7);
    EXPECT_EQ(speed.DataSizeByte, 2);
    EXPECT_EQ(speed.Min, -100);
    EXPECT_EQ(speed.Max, 500);
    EXPECT_EQ(speed.Default, 500);
    EXPECT_EQ(speed.Value, 500);
    EXPECT_FALSE(speed.Enum);

    // Padding of 12 bits gives one byte, of 4 bits none.
    EXPECT_TRUE(tc.ListParamObject[1].Empty);
    EXPECT_EQ(tc.ListParamObject[1].DataSizeByte, 1);
    EXPECT_TRUE(tc.ListParamObject[2].Empty);
    EXPECT_EQ(tc.ListParamObject[2].DataSizeByte, 0);

    // An odd enumeration list ignores its last field.
    const ConfigMember& mode = tc.ListParamObject[3];
    EXPECT_TRUE(mode.Enum);
    ASSERT_EQ(mode.ListEnum.size(), 3u);
    EXPECT_EQ(mode.ListEnum[2].Value, 2);
    EXPECT_EQ(mode.ListEnum[2].Description, "\"Auto\""); // blank before the quote keeps them
    EXPECT_EQ(mode.EnumString, (Fields{"Off", "On", "\"Auto\""}));
    EXPECT_EQ(mode.enumDescription(), "On");

    // A repeated parameter copies the first member, with its own copy of the enumeration.
    const ConfigMember& again = tc.ListParamObject[4];
    EXPECT_EQ(again.Name, "Speed");
    EXPECT_EQ(again.Min, -100);
    EXPECT_EQ(again.Value, 500);
    EXPECT_FALSE(again.Empty);

    const ConfigMember& gain = tc.ListParamObject[5];
    EXPECT_EQ(gain.DataType, 202);
    EXPECT_EQ(gain.MinReal, 0.5);
    EXPECT_EQ(gain.MaxReal, 100.25);
    EXPECT_EQ(gain.DefaultReal, 1.5);
    EXPECT_EQ(gain.ValueReal, 1.5);
    EXPECT_EQ(gain.Min, 0);
    EXPECT_EQ(gain.Max, 0);

    const ConfigMember& offset = tc.ListParamObject[6];
    EXPECT_EQ(offset.DataType, 203);
    EXPECT_EQ(offset.DataSizeByte, 0);
    EXPECT_EQ(offset.MinReal, 0);
    EXPECT_EQ(offset.MaxReal, 1000);
    EXPECT_EQ(offset.ValueReal, -2.5);

    // Bytes: 500 (2), pad (1), Mode 1 (1), 500 (2), REAL 1.5 (4), LREAL -2.5 (8) = 18; Size 80 pads.
    const std::string text = configStrData(tc);
    EXPECT_EQ(text.substr(0, 5 * 18 - 1), "0xF4,0x01,0x00,0x01,0xF4,0x01,0x00,0x00,0xC0,0x3F,"
                                          "0x00,0x00,0x00,0x00,0x00,0x00,0x04,0xC0");
}

TEST(EdsAssembly, RepeatedEnumeratedParameters)
{
    const std::string eds = "[Assembly]\nAssem1 = \"A\",\"\",16,,,,8,Param7,8,Param7;\n[Params]\n" +
                            param("Param7", "0xC6", "1", "Mode", "0", "1", "0") + "Enum7 = 0,\"Off\",1,\"On\";\n";
    ConfigDescription tc = decode(eds, "Assem1");
    ASSERT_EQ(tc.ListParamObject.size(), 2u);
    for (const ConfigMember& m : tc.ListParamObject) {
        EXPECT_TRUE(m.Enum);
        EXPECT_EQ(m.ListEnum.size(), 2u);
        EXPECT_EQ(m.EnumString, (Fields{"Off", "On"}));
    }
    tc.ListParamObject[1].ListEnum[0].Description = "changed";
    EXPECT_EQ(tc.ListParamObject[0].ListEnum[0].Description, "Off");
}

TEST(EdsAssembly, IncompleteDescriptionsThrow)
{
    const std::string assembly = "[Assembly]\nAssem1 = \"A\",\"\",16,,,,8,Param1,8,Param9;\n[Params]\n";
    try {
        decode(assembly + param("Param1", "0xC6", "1", "One", "0", "1", "0"), "Assem1");
        FAIL() << "no error for a missing parameter";
    } catch (const EdsError& e) {
        EXPECT_EQ(e.entry(), TextId::ErrorParameterNotFound);
        EXPECT_EQ(e.parameter(), "Param9");
        EXPECT_STREQ(e.what(), "Error! Parameter Param9 of member 2 not found in the EDS file");
    }
    try {
        decode(assembly + "Param1 = 0,,,0,0xC6,1,\"Short\",\"\",\"\",0,1;\n", "Assem1");
        FAIL() << "no error for a parameter with 11 fields";
    } catch (const EdsError& e) {
        EXPECT_EQ(e.entry(), TextId::ErrorParameterTooFewFields);
        EXPECT_EQ(e.parameter(), "Param1");
        EXPECT_STREQ(e.what(), "Error! Parameter Param1 of member 1 has 11 fields instead of at least 12");
    }
    // Six fields or fewer: nothing set, no members, no error.
    const ConfigDescription few = decode("[Assembly]\nAssem1 = \"A\",\"\",16,,,;\n", "Assem1");
    EXPECT_TRUE(few.ListParamObject.empty());
    EXPECT_EQ(few.aoName, "");
}

// An EDS error is told in the language of the text table: its entry's text there, with the names
// and numbers in the places the language puts them; entries the language file leaves out keep
// their English text. A name that itself holds "%1" or "%s" is shown as it stands.
TEST(EdsAssembly, ErrorsFollowTheLanguageFile)
{
    TextTable english;
    english.defaultTexts();
    TextTable german;
    german.defaultTexts();
    german.applyLngText("STR1301 = \xC2\xB6"
                        "Fehler! Baugruppe %s enth\xC3\xA4lt sich selbst\xC2\xB6\n"
                        "STR1960 = Fehler! Glied %2: Parameter %1 fehlt in der EDS-Datei\n"
                        "STR1961 = Fehler! Parameter %1 (Glied %2) hat nur %3 Felder\n");
    const std::string params = "[Params]\n" + param("Param1", "0xC6", "1", "One", "0", "1", "0");
    struct Case
    {
        std::string eds;
        TextId entry;
        std::string english;
        std::string german;
    } cases[] = {
        {"[Assembly]\nAssem1 = \"A\",,1,,,,8,Assem1;\n" + params, TextId::ErrorAssemblyCycle,
         "Error! Assembly Assem1 contains itself", "Fehler! Baugruppe Assem1 enth\xC3\xA4lt sich selbst"},
        {"[Assembly]\nAssem1 = \"A\",,2,,,,8,Param1,8,Param9;\n" + params, TextId::ErrorParameterNotFound,
         "Error! Parameter Param9 of member 2 not found in the EDS file",
         "Fehler! Glied 2: Parameter Param9 fehlt in der EDS-Datei"},
        {"[Assembly]\nAssem1 = \"A\",,2,,,,8,Param1,8,X%2%s;\n" + params, TextId::ErrorParameterNotFound,
         "Error! Parameter X%2%s of member 2 not found in the EDS file",
         "Fehler! Glied 2: Parameter X%2%s fehlt in der EDS-Datei"},
        {"[Assembly]\nAssem1 = \"A\",,1,,,,8,Param1;\n[Params]\nParam1 = 0,,,0,0xC6,1,\"Short\",\"\",\"\",0,1;\n",
         TextId::ErrorParameterTooFewFields, "Error! Parameter Param1 of member 1 has 11 fields instead of at least 12",
         "Fehler! Parameter Param1 (Glied 1) hat nur 11 Felder"},
        // Not in the language file: the English text.
        {"[Assembly]\nAssem1 = \"A\",,1,,,,8,Param1,8,Assem7;\n" + params, TextId::ErrorAssemblyNotFound,
         "Error! Assembly Assem7 not found in the EDS file", "Error! Assembly Assem7 not found in the EDS file"},
    };
    for (const Case& c : cases) {
        try {
            decode(c.eds, "Assem1");
            ADD_FAILURE() << "no error for " << c.eds;
        } catch (const EdsError& e) {
            EXPECT_EQ(e.entry(), c.entry) << c.eds;
            EXPECT_EQ(e.what(), c.english);
            EXPECT_EQ(edsErrorMessage(e, english), c.english);
            EXPECT_EQ(edsErrorMessage(e, german), c.german);
        }
    }
}

TEST(EdsAssembly, DecodeTargetConfFromFile)
{
    test::TempDir dir;
    ConfigDescription tc;
    tc.FileName = dir.file("missing.eds");
    tc.Format = "Assem1";
    tc.Size = "2";
    decodeTargetConf(tc, '.');
    EXPECT_TRUE(tc.ListParamObject.empty());
    EXPECT_EQ(configStrData(tc), "0x00,0x00");

    test::writeFile(dir.file("dev.eds"),
                    "\xEF\xBB\xBF[Assembly]\r\nAssem1 = \"A\",\"\",8,,,,8,Param1;\r\n[Params]\r\n" +
                        param("Param1", "0xC6", "1", "One", "0", "9", "7"));
    tc.FileName = dir.file("dev.eds");
    decodeTargetConf(tc, ',');
    ASSERT_EQ(tc.ListParamObject.size(), 1u);
    EXPECT_EQ(configStrData(tc), "0x07,0x00");
}

TEST(EdsAssembly, ConfigStrData)
{
    struct Case
    {
        std::vector<ConfigMember> members;
        const char* size;
        const char* text;
    } cases[] = {
        {{intMember(2, 500), intMember(1, 3), realMember(202, 1.5)},
         "10",
         "0xF4,0x01,0x03,0x00,0x00,0xC0,0x3F,0x00,0x00,0x00"},
        {{intMember(2, -2)}, "", "0xFE,0xFF"},
        {{intMember(10, -1)}, "", "0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0x00,0x00"},
        {{intMember(0, 5), intMember(-1, 5)}, "", ""},
        {{realMember(202, 1.5, 1)}, "", "0x00,0x00,0xC0,0x3F"},
        {{realMember(203, 1.5, 2)}, "", "0x00,0x00,0x00,0x00,0x00,0x00,0xF8,0x3F"},
        {{realMember(203, 1.5, 2)}, "9", "0x00,0x00,0x00,0x00,0x00,0x00,0xF8,0x3F,0x00"},
        {{}, "2", "0x00,0x00"},
        {{}, "", ""},
        {{intMember(3, 0x123456)}, "Param9", "0x56,0x34,0x12"},
        {{intMember(6, 1)}, "4", "0x01,0x00,0x00,0x00,0x00,0x00"},
        {{intMember(1, 1)}, "-3", "0x01"},
        {{intMember(1, 0xAB)}, "0x3", "0xAB,0x00,0x00"},
    };
    for (const auto& c : cases) {
        ConfigDescription tc;
        tc.Size = c.size;
        tc.ListParamObject = c.members;
        EXPECT_EQ(configStrData(tc), c.text) << "Size " << c.size;
    }
}

TEST(EdsAssembly, ConfigStrDataOfAbsurdSizes)
{
    // Sizes a broken EDS may claim: the text stops at kMaxConfigBytes bytes instead of
    // exhausting memory.
    ConfigDescription tc;
    tc.ListParamObject = {intMember(2147483647, 1)};
    tc.Size = "2147483647";
    const std::string text = configStrData(tc);
    EXPECT_EQ(text.size(), static_cast<size_t>(kMaxConfigBytes) * 5 - 1);
    EXPECT_EQ(text.substr(0, 9), "0x01,0x00");
    tc.ListParamObject.clear();
    EXPECT_EQ(configStrData(tc).size(), static_cast<size_t>(kMaxConfigBytes) * 5 - 1);
}

TEST(EdsAssembly, EnumerationLookups)
{
    ConfigMember m;
    m.Default = 9;
    m.ListEnum = {{1, "One"}, {2, "Two"}, {3, "One"}};
    m.Value = 2;
    EXPECT_EQ(m.enumDescription(), "Two");
    m.Value = 7;
    EXPECT_EQ(m.enumDescription(), "");
    m.Value = (int64_t{1} << 32) + 1; // the entries' values widen to 64 bits: no match
    EXPECT_EQ(m.enumDescription(), "");
    EXPECT_EQ(m.valueOfEnumDescription("One"), 1); // the first of two equal descriptions
    EXPECT_EQ(m.valueOfEnumDescription("two"), 9); // letter case counts: Default
    EXPECT_EQ(m.Value, (int64_t{1} << 32) + 1);
}

TEST(EdsAssembly, RealFiles)
{
    const std::string dir = std::string(QX_TEST_FIXTURES) + "/eds/";
    // OpENer: ten 8-bit members, all the same parameter (USINT, no limits, default 0).
    ConfigDescription tc;
    tc.FileName = dir + "EIPStackGroup__OpENer__opener_sample_app.eds";
    tc.Format = "Assem151";
    tc.Size = "10";
    decodeTargetConf(tc, '.');
    EXPECT_EQ(tc.aoName, "Config Assembly");
    ASSERT_EQ(tc.ListParamObject.size(), 10u);
    EXPECT_EQ(tc.ListParamObject[9].Name, "Config Data");
    EXPECT_EQ(tc.ListParamObject[9].DataType, 0xD1);
    EXPECT_EQ(tc.ListParamObject[9].DataSizeByte, 1);
    EXPECT_EQ(configStrData(tc), "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00");

    // Hilscher: two 16-bit members of one UINT parameter 0..255, Size 4.
    ConfigDescription hil;
    hil.FileName = dir + "Hilscher-North-America__EIP-FI-X90__EIS_V5_EXTENDED_CONFIG_DEMO.eds";
    hil.Format = "Assem102";
    hil.Size = "4";
    decodeTargetConf(hil, '.');
    EXPECT_EQ(hil.aoSizeBit, "4");
    ASSERT_EQ(hil.ListParamObject.size(), 2u);
    EXPECT_EQ(hil.ListParamObject[1].Name, "Configuration Data");
    EXPECT_EQ(hil.ListParamObject[1].Max, 255);
    hil.ListParamObject[0].Value = 258;
    EXPECT_EQ(configStrData(hil), "0x02,0x01,0x00,0x00");

    // An assembly without members (six fields): nothing to decode.
    ConfigDescription cube;
    cube.FileName = dir + "ME-Catalyst__iodd-manager__56525_Cube67_EIP_BN.eds";
    cube.Format = "Assem128";
    cube.Size = "Param3";
    decodeTargetConf(cube, '.');
    EXPECT_TRUE(cube.ListParamObject.empty());
    EXPECT_EQ(configStrData(cube), "");

    // Safety configuration of an I/O block: five nested port assemblies of 1-, 2-, 8- and 16-bit
    // members, 160 bits in a 20-byte assembly.
    ConfigDescription safety;
    safety.FileName = dir + "ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds";
    safety.Format = "Assem769";
    decodeTargetConf(safety, '.');
    EXPECT_EQ(safety.aoName, "Safety Configuration");
    EXPECT_EQ(safety.aoSizeBit, "20");
    ASSERT_EQ(safety.ListParamObject.size(), 36u);
    EXPECT_EQ(safety.ListParamObject[0].Group, "Port X0");
    EXPECT_EQ(safety.ListParamObject[0].ParamName, "Param4");
    EXPECT_TRUE(safety.ListParamObject[4].Empty);
    EXPECT_EQ(safety.ListParamObject[7].Name, "Discrepancy Time");
    EXPECT_TRUE(usesBitLayout(safety));
    // Pin 2 and Pin 4 on (bits 0, 1), valence 1 in bits 5-6, then 400 ms and delay 3.
    EXPECT_EQ(configStrData(safety).substr(0, 19), "0x23,0x90,0x01,0x03");
    EXPECT_EQ(configStrData(safety).size(), 20u * 5 - 1);

    // IO-Link master: 78 members in nested assemblies, four SHORT_STRING members of 136 bits
    // and one byte each; the byte layout would give 82 bytes for this 146-byte assembly.
    ConfigDescription master;
    master.FileName = dir + "ME-Catalyst__iodd-manager__55544_MVK_ME_DIO12_DIO4_IOL4_4P_V1_15.eds";
    master.Format = "Assem172";
    decodeTargetConf(master, '.');
    EXPECT_EQ(master.aoSizeBit, "146");
    ASSERT_EQ(master.ListParamObject.size(), 78u);
    EXPECT_EQ(master.ListParamObject[38].BitSize, "136");
    EXPECT_EQ(master.ListParamObject[38].DataType, 0xDA);
    EXPECT_EQ(master.ListParamObject[38].DataSizeByte, 1);
    EXPECT_TRUE(usesBitLayout(master));
    EXPECT_EQ(configStrData(master).size(), 146u * 5 - 1);
}

// A parameter's units come with its member, and a rules file keeps them (only where there are).
TEST(EdsAssembly, UnitsOfTheParameters)
{
    ConfigDescription tc;
    tc.FileName =
        std::string(QX_TEST_FIXTURES) + "/eds/ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds";
    EdsReader eds;
    eds.readEdsFile(tc.FileName);
    ASSERT_FALSE(eds.connectionList.empty());
    tc.Format = eds.connectionList[0].TargetConfFormat;
    tc.Size = eds.connectionList[0].TargetConfSize;
    decodeTargetConf(tc, '.');
    std::vector<std::string> timed;
    for (const ConfigMember& m : tc.ListParamObject)
        if (m.Units == "ms")
            timed.push_back(m.Name);
    ASSERT_FALSE(timed.empty());
    EXPECT_EQ(timed.front(), "Discrepancy Time");

    RulesTable rules;
    rules[0].texts[AttrIpAddress] = "10.0.0.1";
    rules[0].config = tc;
    const std::string xml = rulesXml(rules, '.');
    EXPECT_NE(xml.find("Units=\"ms\""), std::string::npos);
    RulesTable back;
    parseRulesXml(xml, back, '.');
    ASSERT_TRUE(back[0].config);
    for (size_t i = 0; i < tc.ListParamObject.size(); ++i)
        EXPECT_EQ(back[0].config->ListParamObject[i].Units, tc.ListParamObject[i].Units) << i;
    rules[0].config->ListParamObject.resize(1);
    rules[0].config->ListParamObject[0].Units.clear();
    EXPECT_EQ(rulesXml(rules, '.').find("Units="), std::string::npos);
}

TEST(EdsAssembly, NestedAssemblies)
{
    // Assem1 holds Assem2, which holds Assem3; a help string with brackets stands in [Params]
    // before the parameters the members need.
    const std::string params = "[Params]\n" + param("Param1", "0xC6", "1", "Time", "0", "255", "7") +
                               "Param9 = 0,,,0x0000,0xC6,1,\"Base\",\"\",\"TimeBase [ms]\",0,1,0,,,,,,,,,0;\n" +
                               param("Param2", "0xC1", "1", "Bit", "0", "1", "1") +
                               param("Param3", "0xDA", "1", "Serial", "", "", "0x41") +
                               param("Param4", "0xC7", "2", "Word", "0", "65535", "0x0203") +
                               param("Param5", "0xC6", "1", "Nibble", "0", "15", "9");
    auto eds = [&](const std::string& top, const std::string& inner) {
        return "[Assembly]\nAssem1 = \"Top\",,9,0x0000,,," + top + ";\nAssem2 = \"Inner\",,,,,," + inner +
               ";\nAssem3 = \"Deep\",,,,,,1,Param2,3,,4,Param5;\n" + params;
    };
    // 8 + (1 + 7 padding + 8 + (1 + 3 + 4)) + 24 (string) + 16 bits = 72 bits = 9 bytes.
    const ConfigDescription tc =
        decode(eds("8,Param1,24,Assem2,24,Param3,16,Param4", "1,Param2,7,,8,Param1,8,Assem3"), "Assem1", "10");
    EXPECT_EQ(tc.aoName, "Top");
    EXPECT_EQ(tc.aoSizeBit, "9");
    const std::vector<std::pair<std::string, std::string>> members = {
        {"Param1", ""}, {"Param2", "Inner"}, {"", "Inner"},  {"Param1", "Inner"}, {"Param2", "Deep"},
        {"", "Deep"},   {"Param5", "Deep"},  {"Param3", ""}, {"Param4", ""}};
    ASSERT_EQ(tc.ListParamObject.size(), members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        EXPECT_EQ(tc.ListParamObject[i].ParamName, members[i].first) << i;
        EXPECT_EQ(tc.ListParamObject[i].Group, members[i].second) << i;
    }
    // The repeated-parameter rule holds across the nesting.
    EXPECT_EQ(tc.ListParamObject[3].Name, "Time");
    EXPECT_EQ(tc.ListParamObject[4].Value, 1);
    ASSERT_TRUE(usesBitLayout(tc));
    // Byte 0 Param1 = 7; byte 1 bit 0 Param2; byte 2 Param1; byte 3 bit 0 Param2, bits 4-7 the
    // nibble 9; the string's one byte 0x41 then two zero bytes; 0x0203; padded to Size 10.
    EXPECT_EQ(configStrData(tc), "0x07,0x01,0x07,0x91,0x41,0x00,0x00,0x03,0x02,0x00");

    // A value wider than its bits keeps its low bits only.
    ConfigDescription wide = tc;
    wide.ListParamObject[6].Value = 0x1F;
    EXPECT_EQ(configStrData(wide).substr(15, 4), "0xF1");

    // Sizes that do not add up to the declared size keep the byte layout.
    const ConfigDescription bytes = decode(eds("8,Param1,16,Assem3", "1,Param2"), "Assem1");
    EXPECT_FALSE(usesBitLayout(bytes));
    EXPECT_EQ(configStrData(bytes), "0x07,0x01,0x09");
    // The same holds for a description read back without its padding flags.
    ConfigDescription readBack = tc;
    for (ConfigMember& m : readBack.ListParamObject)
        m.Empty = false;
    EXPECT_EQ(configStrData(readBack), configStrData(tc));
}

TEST(EdsAssembly, NestingFaultsNameTheAssembly)
{
    const std::string params = "[Params]\n" + param("Param1", "0xC6", "1", "One", "0", "1", "0");
    struct Case
    {
        std::string assemblies;
        TextId entry;
        std::string name;
    } cases[] = {
        {"Assem1 = \"A\",,1,,,,8,Assem1;\n", TextId::ErrorAssemblyCycle, "Assem1"},
        {"Assem1 = \"A\",,1,,,,8,Assem2;\nAssem2 = \"B\",,1,,,,8,Assem3;\nAssem3 = \"C\",,1,,,,8,Assem2;\n",
         TextId::ErrorAssemblyCycle, "Assem2"},
        {"Assem1 = \"A\",,1,,,,8,Param1,8,Assem7;\n", TextId::ErrorAssemblyNotFound, "Assem7"},
    };
    auto check = [](const std::string& eds, TextId entry, const std::string& name) {
        try {
            decode(eds, "Assem1");
            ADD_FAILURE() << "no error for " << eds;
        } catch (const EdsError& e) {
            EXPECT_EQ(e.entry(), entry) << eds;
            EXPECT_EQ(e.parameter(), name) << eds;
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    };
    for (const Case& c : cases)
        check("[Assembly]\n" + c.assemblies + params, c.entry, c.name);

    // Nesting 8 deep is read; 9 deep is refused at the assembly that goes too deep.
    auto chain = [&](int depth) {
        std::string s = "[Assembly]\n";
        for (int k = 1; k <= depth; ++k)
            s += "Assem" + std::to_string(k) + " = \"A\",,1,,,,8,Assem" + std::to_string(k + 1) + ";\n";
        s += "Assem" + std::to_string(depth + 1) + " = \"Leaf\",,1,,,,8,Param1;\n";
        return s + params;
    };
    const ConfigDescription deep = decode(chain(8), "Assem1");
    ASSERT_EQ(deep.ListParamObject.size(), 1u);
    EXPECT_EQ(deep.ListParamObject[0].Group, "Leaf");
    check(chain(9), TextId::ErrorAssemblyTooDeep, "Assem10");
}

TEST(EdsAssembly, DescriptionsPastTheLimitsAreRefused)
{
    // More members than a data segment can carry (4080 of one bit), also through nesting, and
    // enumerations of more than 4096 entries.
    auto members = [](size_t n) {
        std::string s;
        for (size_t k = 0; k < n; ++k)
            s += ",1,";
        return s;
    };
    const std::string params = "[Params]\n" + param("Param1", "0xC6", "1", "One", "0", "1", "0");
    EXPECT_EQ(decode("[Assembly]\nAssem1 = \"A\",,510,,,," + members(4080).substr(1) + ";\n", "Assem1")
                  .ListParamObject.size(),
              4080u);
    for (const std::string& eds : {"[Assembly]\nAssem1 = \"A\",,510,,,," + members(4081).substr(1) + ";\n",
                                   "[Assembly]\nAssem1 = \"A\",,510,,,,8,Assem2,8,Assem2;\nAssem2 = \"B\",,,,,," +
                                       members(2041).substr(1) + ";\n"}) {
        try {
            decode(eds, "Assem1");
            ADD_FAILURE() << "no error for too many members";
        } catch (const EdsError& e) {
            EXPECT_EQ(e.entry(), TextId::ErrorTooManyMembers);
        }
    }
    std::string enumeration = "Enum1 = ";
    for (int k = 0; k <= 4096; ++k)
        enumeration += std::to_string(k) + ",\"E\",";
    enumeration.back() = ';';
    try {
        decode("[Assembly]\nAssem1 = \"A\",,1,,,,8,Param1;\n" + params + enumeration + "\n", "Assem1");
        ADD_FAILURE() << "no error for 4097 enumeration entries";
    } catch (const EdsError& e) {
        EXPECT_EQ(e.entry(), TextId::ErrorTooManyEnumValues);
        EXPECT_EQ(e.parameter(), "Enum1");
    }
}

namespace
{

// The work f makes the EDS reading do on this thread.
template <typename F> EdsWork workOf(F&& f)
{
    const EdsWork before = edsWork;
    f();
    return {edsWork.bytesLookedAt - before.bytesLookedAt, edsWork.membersWalked - before.membersWalked};
}

using qx::test::hostileEds;

} // namespace

// The bytes looked at, not the seconds taken: the count is the same on an idle and on a loaded
// machine. (benchmarks/eds_hostile_benchmark.cpp times the same import.)
TEST(EdsAssembly, HostileParameterSectionsInLinearTime)
{
    // The bytes the whole import looks at, per byte of the file.
    auto perByte = [](const std::string& eds) {
        const EdsText text = EdsText::fromBytes(eds);
        const EdsWork work = workOf([&] {
            EdsReader reader;
            reader.readConnections(text);
            ConfigDescription tc;
            tc.Format = "Assem1";
            decodeTargetConf(tc, text, '.');
            ASSERT_EQ(tc.ListParamObject.size(), 200u);
            EXPECT_EQ(tc.ListParamObject[199].Value, 200);
            EXPECT_EQ(configStrData(tc).size(), 200u * 5 - 1);
        });
        return static_cast<double>(work.bytesLookedAt) / static_cast<double>(eds.size());
    };
    // About 221 KB, and ten times the line. A linear import looks at each byte a few times (about
    // ten: the connections, the assembly and the parameters each walk the text) whatever the size;
    // a search that costs lines times name lengths looks at the long line once per name, hundreds
    // of times.
    const double small = perByte(hostileEds(200000));
    const double large = perByte(hostileEds(2000000));
    EXPECT_GT(small, 1.0); // every byte is looked at: the count counts
    EXPECT_LT(small, 20.0) << small << " bytes looked at per byte";
    EXPECT_LT(large, 20.0) << large << " bytes looked at per byte";
    // Ten times the size, about the same work per byte.
    EXPECT_LT(large, 1.5 * small) << large << " bytes looked at per byte against " << small;
}

TEST(EdsAssembly, AssembliesUsedManyTimesCostTheirEntries)
{
    // Eight levels of a thousand references each: nothing is expanded a thousand to the eighth
    // times. Without members at the bottom there are none; with one it is far past the limit.
    auto eds = [](const std::string& leafMembers) {
        std::string s = "[Assembly]\n";
        for (int level = 1; level <= 8; ++level) {
            s += "Assem" + std::to_string(level) + " = \"L\",,,,,";
            for (int k = 0; k < 1000; ++k)
                s += ",8,Assem" + std::to_string(level + 1);
            s += ";\n";
        }
        return s + "Assem9 = \"Leaf\",,,,," + leafMembers + ";\n[Params]\n" +
               param("Param1", "0xC6", "1", "One", "0", "1", "0");
    };
    // Each assembly's members are walked a few times (measured, then emitted), not once per use:
    // the count is about the entries' members, never their product.
    EdsWork work = workOf([&] { EXPECT_TRUE(decode(eds(""), "Assem1").ListParamObject.empty()); });
    EXPECT_GE(work.membersWalked, 8000u);
    EXPECT_LE(work.membersWalked, 3u * 8001u);
    for (const char* leaf : {",8,Param1", ",8,"}) {
        work = workOf([&] {
            try {
                decode(eds(leaf), "Assem1");
                ADD_FAILURE() << "no error for " << leaf;
            } catch (const EdsError& e) {
                EXPECT_EQ(e.entry(), TextId::ErrorTooManyMembers) << leaf;
            }
        });
        EXPECT_LE(work.membersWalked, 3u * 8001u) << leaf;
        // The assembly section is walked once per level of nesting, nine times here.
        EXPECT_LT(work.bytesLookedAt, 100 * eds(leaf).size()) << leaf;
    }
}
