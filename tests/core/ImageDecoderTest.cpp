#include "image/ImageDecoder.h"

#include "comm/ParGen.h"
#include "project/ConfigImage.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace qx;

namespace
{

std::string compile(const std::string& parGen, const std::string& rows)
{
    test::TempDir dir;
    if (!parGen.empty())
        test::writeFile(dir.file("ParGen.xml"), parGen);
    if (!rows.empty())
        test::writeFile(dir.file("rules.xml"), "<EtherNetIP_Master_Access>" + rows + "</EtherNetIP_Master_Access>");
    return compileImage(test::projectOfFiles(dir.file("ParGen.xml"), dir.file("rules.xml")));
}

std::string defaultParGen()
{
    ParGenValues v;
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = kParGenDialogDefaults[i];
    return parGenXml(v);
}

std::string row(int n, const std::string& extra)
{
    return "<row Enable=\"Y\" IP_Address=\"10.0.0." + std::to_string(n) + "\" Num_Input=\"" + std::to_string(n) +
           "\" Num_Output=\"" + std::to_string(2 * n) + "\" Time_Poll=\"" + std::to_string(10 * n) + "\" " + extra +
           "/>";
}

const char* const kKey = "EnableElectronicKey=\"Y\" ElectronicKey=\"1,0,12,0,34,0,1,2\"";
const char* const kSeg = "EnableDataSegment=\"Y\" DataSegment=\"1,2,3\"";

std::string fullRows()
{
    std::string s;
    for (int n = 1; n <= 10; ++n)
        s += row(n, std::string(n % 2 ? kKey : "") + " " + (n % 3 ? kSeg : "") + (n == 4 ? " ResetData=\"Y\"" : ""));
    return s;
}

void setU32(std::string& img, size_t at, uint32_t v)
{
    storeU32(reinterpret_cast<uint8_t*>(img.data()) + at, v);
}

void fixChecksum(std::string& img)
{
    setU32(img, kPbChecksum, paramBlockChecksum(reinterpret_cast<const uint8_t*>(img.data())));
}

bool mentions(const DecodedImage& d, const std::string& part)
{
    for (const std::string& p : d.Problems)
        if (p.find(part) != std::string::npos)
            return true;
    return false;
}

std::string problems(const DecodedImage& d)
{
    std::string s;
    for (const std::string& p : d.Problems)
        s += p + "\n";
    return s;
}

} // namespace

TEST(ImageDecoder, EveryCompiledImageIsValid)
{
    const std::pair<std::string, std::string> projects[] = {
        {"", ""},
        {defaultParGen(), ""},
        {defaultParGen(), row(1, kKey)},
        {"", row(1, kSeg) + "<row Enable=\"N\"/>" + row(2, std::string(kKey) + " " + kSeg)},
        {"", row(1, "EnableElectronicKey=\"Y\" ElectronicKey=\"abc\"") +
                 row(2, "EnableDataSegment=\"Y\" DataSegment=\"\"")},
        {defaultParGen(), fullRows()},
    };
    for (const auto& [parGen, rows] : projects) {
        const std::string img = compile(parGen, rows);
        const DecodedImage d = decodeImage(img);
        EXPECT_TRUE(d.valid()) << rows << "\n" << problems(d);
        EXPECT_TRUE(d.checksumValid);
        EXPECT_EQ(d.imageLength, img.size());
        for (uint32_t k = 0; k < d.connectionCount; ++k) {
            EXPECT_TRUE(d.connTable[k].electronicKeyAddressValid);
            EXPECT_TRUE(d.connTable[k].dataSegmentAddressValid);
        }
    }
}

TEST(ImageDecoder, FieldsOfAFullImage)
{
    const DecodedImage d = decodeImage(compile(defaultParGen(), fullRows()));
    ASSERT_TRUE(d.valid()) << problems(d);
    EXPECT_EQ(ipText(d.ipAddress), "192.168.0.5");
    EXPECT_EQ(ipText(d.subnetMaskCopy), "255.255.255.0");
    EXPECT_EQ(ipText(d.Gateway), "255.255.255.255");
    EXPECT_EQ(d.profibusIdDevice, 10);
    EXPECT_EQ(d.connectionCount, 10u);
    EXPECT_EQ(d.tableAddress, 0x68800u);
    EXPECT_EQ(d.totalInput, 55u);
    EXPECT_EQ(d.totalOutput, 110u);
    const DecodedEntry& e = d.connTable[3]; // row 4: no key, segment, reset
    EXPECT_EQ(ipText(e.ipAddress), "10.0.0.4");
    EXPECT_EQ(e.inputOffset, 6);
    EXPECT_EQ(e.outputOffset, 12);
    EXPECT_EQ(e.timePoll, 40u);
    EXPECT_EQ(e.dimHeaderTO(), 0);
    EXPECT_EQ(e.dimHeaderOT(), 4);
    EXPECT_TRUE(e.resetData());
    EXPECT_FALSE(e.ElectronicKey.has_value());
    EXPECT_EQ(e.electronicKeyAddress, kEmptyItemAddress);
    ASSERT_TRUE(e.DataSegment.has_value());
    EXPECT_EQ(e.DataSegment->Type, 0x80);
    EXPECT_EQ(e.DataSegment->Data, (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(d.connTable[0].ElectronicKey.has_value());
    EXPECT_EQ(d.connTable[0].ElectronicKey->Offset, 2450u);
    EXPECT_EQ(d.connTable[0].ElectronicKey->Words, 4);
}

TEST(ImageDecoder, CorruptedImagesReportTheirProblems)
{
    const std::string good = compile(defaultParGen(), row(1, kKey) + row(2, kSeg) + row(3, ""));
    ASSERT_TRUE(decodeImage(good).valid());
    struct Case
    {
        const char* name;
        std::function<void(std::string&)> corrupt;
        const char* problem;
    };
    const Case cases[] = {
        {"empty", [](std::string& s) { s.clear(); }, "0 bytes long"},
        {"short block", [](std::string& s) { s.resize(1000); }, "at least 2450"},
        {"no empty item", [](std::string& s) { s.resize(2449); }, "at least 2450"},
        {"bad checksum", [](std::string& s) { s[0x081] = 11; }, "checksum"},
        {"checksum itself", [](std::string& s) { s[kPbChecksum] ^= 1; }, "checksum"},
        {"reserved byte",
         [](std::string& s) {
             s[0x300] = 1;
             fixChecksum(s);
         },
         "reserved byte at offset 0x300"},
        {"fixed value",
         [](std::string& s) {
             setU32(s, 0x00C, 19200);
             fixChecksum(s);
         },
         "offset 0xC"},
        {"count",
         [](std::string& s) {
             setU32(s, kPbConnCount, 11);
             fixChecksum(s);
         },
         "connection count 11"},
        {"table address",
         [](std::string& s) {
             setU32(s, kPbTableAddress, 0);
             fixChecksum(s);
         },
         "table address"},
        {"totals",
         [](std::string& s) {
             setU32(s, kPbTotalInput, 7);
             fixChecksum(s);
         },
         "total input bytes 7"},
        {"input offset", [](std::string& s) { s[kConnTableOffset + 40 + 8] = 9; }, "entry 1: input offset 9"},
        {"address between items", [](std::string& s) { setU32(s, kConnTableOffset + 32, 0x68993); },
         "entry 0 electronic key: address 0x68993 names no item"},
        {"address in the table", [](std::string& s) { setU32(s, kConnTableOffset + 36, 0x68800); }, "names no item"},
        {"address beyond the file", [](std::string& s) { setU32(s, kConnTableOffset + 36, 0xFFFFFFFF); },
         "names no item"},
        {"zero address", [](std::string& s) { setU32(s, kConnTableOffset + 40 + 32, 0); }, "names no item"},
        {"item past the end", [](std::string& s) { s[2450 + 12] = 60; }, "runs past the end"},
        {"trailing byte", [](std::string& s) { s += "x"; }, "1 trailing byte at offset 0x9A5"},
        {"trailing garbage", [](std::string& s) { s += "xy"; }, "item at offset 0x9A5 with length 31096 runs past"},
        {"unnamed item", [](std::string& s) { s += std::string(2, '\0'); },
         "item at offset 0x9A5 is named by no entry"},
        {"items swapped",
         [](std::string& s) {
             setU32(s, kConnTableOffset + 32, 0x6899E);
             setU32(s, kConnTableOffset + 40 + 36, 0x68992);
         },
         "out of table order"},
        {"item named twice", [](std::string& s) { setU32(s, kConnTableOffset + 40 * 2 + 32, 0x68992); },
         "already named"},
        {"entry beyond the count", [](std::string& s) { s[kConnTableOffset + 40 * 7 + 3] = 1; },
         "entry 7: beyond the connection count"},
        {"item type", [](std::string& s) { s[2450 + 2] = static_cast<char>(0x80); }, "item type 0x80"},
        {"empty item", [](std::string& s) { s[kEmptyItemOffset] = 1; }, "empty item"},
        {"flags", [](std::string& s) { s[kConnTableOffset + 28 + 2] = 1; }, "flags"},
    };
    for (const Case& c : cases) {
        std::string img = good;
        c.corrupt(img);
        const DecodedImage d = decodeImage(img);
        EXPECT_FALSE(d.valid()) << c.name;
        EXPECT_TRUE(mentions(d, c.problem)) << c.name << ":\n" << problems(d);
    }
    // A wrong checksum is reported as such; a right one is valid.
    std::string img = good;
    img[0x081] = 11;
    EXPECT_FALSE(decodeImage(img).checksumValid);
    fixChecksum(img);
    EXPECT_TRUE(decodeImage(img).checksumValid);
    EXPECT_TRUE(decodeImage(img).valid());
}

TEST(ImageDecoder, ArbitraryBytesNeverCrash)
{
    const std::string good = compile(defaultParGen(), fullRows());
    std::mt19937 rng(40917);
    for (int round = 0; round < 3000; ++round) {
        std::string img;
        if (round % 3 == 0) {
            img.resize(rng() % 3000);
            for (char& c : img)
                c = static_cast<char>(rng());
        } else {
            img = good;
            const int flips = 1 + static_cast<int>(rng() % 8);
            for (int i = 0; i < flips; ++i) {
                // Bias towards the table and the items, where addresses and lengths live.
                const size_t at = round % 3 == 1 ? 2048 + rng() % (img.size() - 2048) : rng() % img.size();
                img[at] = static_cast<char>(rng());
            }
            if (rng() % 4 == 0)
                img.resize(rng() % (img.size() + 10));
        }
        const DecodedImage d = decodeImage(img);
        EXPECT_EQ(d.imageLength, img.size());
    }
}
