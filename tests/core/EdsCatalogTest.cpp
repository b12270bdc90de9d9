#include "TestUtil.h"

#include "eip/EdsCatalog.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qx;

namespace
{

std::string device(int vendor, int type, int code, int major, int minor, const std::string& vendorName = "",
                   const std::string& typeName = "")
{
    std::string s = "[Device]\nVendCode = " + std::to_string(vendor) + ";\nProdType = " + std::to_string(type) +
                    ";\nProdCode = " + std::to_string(code) + ";\nMajRev = " + std::to_string(major) +
                    ";\nMinRev = " + std::to_string(minor) + ";\n";
    if (!vendorName.empty())
        s += "VendName = \"" + vendorName + "\";\n";
    if (!typeName.empty())
        s += "ProdTypeStr = \"" + typeName + "\";\n";
    return s;
}

} // namespace

// The file of the first folder that has one for the identity; in that folder, the highest
// minor revision. Names come from any file that gives them. Files of other kinds, subfolders and
// folders that are not there are passed over.
TEST(EdsCatalog, FilesAndNamesOfSeveralFolders)
{
    test::TempDir first, second;
    test::writeFile(first.file("a_rev1.eds"), device(291, 12, 1110, 2, 1));
    test::writeFile(first.file("b_rev3.EDS"), device(291, 12, 1110, 2, 3));
    test::writeFile(first.file("other_major.eds"), device(291, 12, 1110, 3, 9));
    test::writeFile(first.file("notes.txt"), device(291, 12, 2000, 1, 1));
    std::filesystem::create_directories(first.file("sub.eds"));
    test::writeFile(second.file("newer_but_later.eds"), device(291, 12, 1110, 2, 8, "Trelmo", "Generic Device"));
    test::writeFile(second.file("only_here.eds"), device(291, 43, 7, 1, 0));

    const EdsCatalog catalog = EdsCatalog::read({first.path(), first.file("gone"), second.path()});
    EXPECT_EQ(catalog.entries().size(), 5u);
    EXPECT_EQ(catalog.fileFor(291, 12, 1110, 2), std::filesystem::path(first.file("b_rev3.EDS")));
    EXPECT_EQ(catalog.fileFor(291, 12, 1110, 3), std::filesystem::path(first.file("other_major.eds")));
    EXPECT_EQ(catalog.fileFor(291, 43, 7, 1), std::filesystem::path(second.file("only_here.eds")));
    EXPECT_EQ(catalog.fileFor(291, 12, 2000, 1), std::nullopt) << "not an EDS file";
    EXPECT_EQ(catalog.fileFor(291, 12, 1110, 4), std::nullopt);
    EXPECT_EQ(catalog.vendorName(291), "Trelmo");
    EXPECT_EQ(catalog.typeName(12), "Generic Device");
    EXPECT_EQ(catalog.typeName(43), "");
    EXPECT_EQ(catalog.vendorName(1), "");
}

// A cancel ends the reading: no file is read after it.
TEST(EdsCatalog, CancelEndsTheReading)
{
    test::TempDir folder;
    test::writeFile(folder.file("a.eds"), device(1, 2, 3, 1, 0));
    EXPECT_TRUE(EdsCatalog::read({folder.path()}, [] { return true; }).entries().empty());
    EXPECT_EQ(EdsCatalog::read({folder.path()}).entries().size(), 1u);
}
