#include "CliTestUtil.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <sstream>

namespace
{

int runCli(const std::vector<std::string>& args, std::string& out, std::string& err)
{
    const qx::cli::test::Result r = qx::cli::test::runTool(args);
    out = r.out;
    err = r.err;
    return r.status;
}

// The English texts of the interface, one "entry<TAB>text" line each.
std::map<std::string, std::string> englishTexts()
{
    std::map<std::string, std::string> texts;
    std::ifstream in(QX_TEST_FIXTURES "/texts/english.tsv");
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        texts[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return texts;
}

} // namespace

TEST(TextsCommand, JsonHoldsEveryEnglishTextAndBlanksElsewhere)
{
    std::string out, err;
    ASSERT_EQ(runCli({"texts", "--json"}, out, err), 0) << err;
    const auto j = nlohmann::json::parse(out);
    ASSERT_EQ(j.size(), 2500u);
    const auto english = englishTexts();
    ASSERT_GT(english.size(), 250u);
    for (int n = 0; n < 2500; ++n) {
        const std::string key = std::to_string(n);
        const auto it = english.find(key);
        EXPECT_EQ(j.at(key).get<std::string>(), it == english.end() ? " " : it->second) << "entry " << n;
    }
}

TEST(TextsCommand, LanguageFileSetsExactlyItsEntries)
{
    std::string base, out, err;
    ASSERT_EQ(runCli({"texts", "--json"}, base, err), 0);
    ASSERT_EQ(runCli({"texts", QX_TEST_FIXTURES "/texts/Test.lng", "--json"}, out, err), 0) << err;
    auto expected = nlohmann::json::parse(base);
    expected["0"] = "Inizio";
    expected["1"] = "one";
    expected["9"] = "Nessuna ";
    EXPECT_EQ(nlohmann::json::parse(out), expected);
}

TEST(TextsCommand, PlainOutputIsALanguageFileAndErrorsAreReported)
{
    std::string out, err;
    ASSERT_EQ(runCli({"texts"}, out, err), 0);
    EXPECT_NE(out.find("STR9 = \xC2\xB6None Configuration Opened \xC2\xB6\n"), std::string::npos);
    EXPECT_EQ(runCli({"texts", "/nonexistent/x.lng"}, out, err), 1);
    EXPECT_NE(err.find("x.lng"), std::string::npos);
    EXPECT_EQ(runCli({"texts", "--bogus"}, out, err), 2);
    EXPECT_EQ(runCli({}, out, err), 2);
    EXPECT_EQ(runCli({"--help"}, out, err), 0);
    EXPECT_NE(out.find("texts"), std::string::npos);
}
