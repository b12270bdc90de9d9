// The XML reader of a program that cannot load libxml2: this test program is built with the
// library's name replaced by one that no system has, so the first check of a file finds no
// library to run.
#include "common/Errors.h"
#include "common/TextId.h"
#include "common/Xml.h"
#include "text/ErrorText.h"
#include "text/TextTable.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

using namespace qx;

TEST(XmlLibraryMissing, EveryReadIsRefusedWithTheFileAndTheReason)
{
    TextTable english;
    english.defaultTexts();
    // Asked twice: the library is looked for once, and the second read is refused alike.
    for (int attempt = 0; attempt < 2; ++attempt) {
        pugi::xml_document doc;
        try {
            loadXmlText(doc, "<settings/>", "ConfigSet.xml");
            FAIL() << "a document was read without the checking library";
        } catch (const XmlError& e) {
            EXPECT_EQ(e.entry(), TextId::ErrorXmlReaderMissing);
            ASSERT_EQ(e.arguments().size(), 2u);
            EXPECT_EQ(e.arguments()[0], "ConfigSet.xml");
            EXPECT_NE(e.arguments()[1].find(QX_LIBXML2_LIBRARY), std::string::npos) << e.arguments()[1];
            EXPECT_EQ(e.file(), "ConfigSet.xml");
            const std::string message = failureMessage(e, english);
            EXPECT_NE(message.find("\"ConfigSet.xml\" cannot be read"), std::string::npos) << message;
        }
        EXPECT_FALSE(doc.first_child()) << "nothing of the document is kept";
    }
}
