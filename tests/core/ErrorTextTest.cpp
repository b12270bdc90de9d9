#include "text/ErrorText.h"

#include "app/LanguageList.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "common/TextDecode.h"
#include "common/TextId.h"
#include "eip/RulesCheck.h"
#include "project/ConfigImage.h"
#include "project/ProjectCheck.h"
#include "text/TextTable.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

using namespace qx;

namespace
{

TextTable english()
{
    TextTable t;
    t.defaultTexts();
    return t;
}

// A table as a language file makes it: the entries of a failure and of the reasons translated.
TextTable italian()
{
    TextTable t = english();
    t.applyLngText("STR2150 = Impossibile aprire il file \"%1\": %2\n"
                   "STR2166 = il percorso e' troppo lungo per il sistema\n"
                   "STR2167 = memoria insufficiente\n"
                   "STR2168 = la rete non e' raggiungibile\n"
                   "STR2169 = nessuna via per %1: la rete non e' raggiungibile\n"
                   "STR2170 = Memoria insufficiente per finire il comando\n");
    return t;
}

} // namespace

// what() is the English of the entry, for logs; the user reads the entry of the table, with the
// system's reason in the table's words where it has them.
TEST(ErrorText, FailuresAreWordedByTheTableAndLoggedInEnglish)
{
    const struct
    {
        int err;
        const char* english;
        const char* italian;
    } cases[] = {
        {ENAMETOOLONG, "the path is too long for the system", "il percorso e' troppo lungo per il sistema"},
        {ENOMEM, "not enough memory", "memoria insufficiente"},
        {ENETUNREACH, "the network is unreachable", "la rete non e' raggiungibile"},
        {EHOSTUNREACH, "the network is unreachable", "la rete non e' raggiungibile"},
        // A reason the table has no words for is the system's own.
        {EACCES, std::strerror(EACCES), std::strerror(EACCES)},
    };
    const TextTable it = italian();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const FileError e(TextId::ErrorCannotOpenFile, {"/p/ParGen.xml"}, c.err);
        EXPECT_EQ(e.entry(), TextId::ErrorCannotOpenFile);
        EXPECT_EQ(e.systemError(), c.err);
        EXPECT_EQ(std::string(e.what()), std::string("Cannot open file \"/p/ParGen.xml\": ") + c.english);
        EXPECT_EQ(failureMessage(e, english()), e.what());
        EXPECT_EQ(failureMessage(e, it), std::string("Impossibile aprire il file \"/p/ParGen.xml\": ") + c.italian);
        EXPECT_EQ(errorMessage(e, it), failureMessage(e, it));
    }
}

TEST(ErrorText, NoExceptionReachesTheUserByItsName)
{
    const TextTable it = italian();
    EXPECT_EQ(errorMessage(std::bad_alloc(), it), "Memoria insufficiente per finire il comando");
    EXPECT_EQ(errorMessage(std::length_error("basic_string::_M_create"), it),
              "Memoria insufficiente per finire il comando");
    EXPECT_EQ(errorMessage(std::system_error(std::make_error_code(std::errc::not_enough_memory)), it),
              "Memoria insufficiente per finire il comando");
    EXPECT_EQ(errorMessage(std::system_error(ENETUNREACH, std::generic_category()), it),
              "la rete non e' raggiungibile");
    const std::filesystem::filesystem_error fsError("opendir", "/p",
                                                    std::error_code(ENAMETOOLONG, std::generic_category()));
    EXPECT_EQ(errorMessage(fsError, it),
              "Impossibile aprire il file \"/p\": il percorso e' troppo lungo per il sistema");
    // Anything else keeps its own message.
    EXPECT_EQ(errorMessage(std::runtime_error("the copied row does not fit"), it), "the copied row does not fit");
    try {
        throw 7;
    } catch (...) {
        EXPECT_EQ(currentErrorMessage(it), defaultEnglishText(TextId::ErrorUnexpected));
    }
}

TEST(ErrorText, NoRouteIsSaidWithTheAddress)
{
    EXPECT_TRUE(isNoRouteError(ENETUNREACH));
    EXPECT_TRUE(isNoRouteError(EHOSTUNREACH));
    EXPECT_FALSE(isNoRouteError(ECONNREFUSED));
    EXPECT_FALSE(isNoRouteError(ETIMEDOUT));
    EXPECT_EQ(noRouteMessage("10.99.0.2", english()), "no route to 10.99.0.2: the network is unreachable");
    EXPECT_EQ(noRouteMessage("10.99.0.2", italian()), "nessuna via per 10.99.0.2: la rete non e' raggiungibile");
}

// The readers' failures carry their entries and the system's errno, not only a sentence.
TEST(ErrorText, ReadersNameTheirFailuresByEntry)
{
    test::TempDir dir;
    std::string tooLong = dir.path();
    while (tooLong.size() < 5000)
        tooLong += "/" + std::string(200, 'x');
    try {
        presentFile(tooLong);
        ADD_FAILURE() << "a path too long was looked at";
    } catch (const FileError& e) {
        EXPECT_EQ(e.entry(), TextId::ErrorCannotOpenFile);
        EXPECT_EQ(e.systemError(), ENAMETOOLONG);
        EXPECT_EQ(e.arguments().front(), tooLong);
    }
    const std::string file = dir.file("small.lng");
    test::writeFile(file, "STR1 = x\n");
    try {
        readFileBytes(file, 4);
        ADD_FAILURE() << "a file past its limit was read";
    } catch (const FileError& e) {
        EXPECT_EQ(e.entry(), TextId::ErrorFileTooLarge);
        EXPECT_EQ(e.arguments(), (std::vector<std::string>{file, "4"}));
    }
    // A language folder that is a file cannot be listed: said, not taken for an empty folder.
    try {
        listLanguageFiles(std::filesystem::path(file));
        ADD_FAILURE() << "a file was listed as a folder";
    } catch (const FileError& e) {
        EXPECT_EQ(e.entry(), TextId::ErrorCannotReadFolder);
        EXPECT_EQ(e.systemError(), ENOTDIR);
    }
    EXPECT_TRUE(listLanguageFiles(std::filesystem::path(dir.file("missing"))).empty());
}

// Messages the described program's texts give in pieces are put together by an entry of their
// own: the pieces keep their translations, and a translation may order them as its language does.
TEST(ErrorText, MessagesInPiecesFollowTheOrderOfTheTable)
{
    TextTable t = english();
    const RulesFailure rowFailure{TextId::ErrorRuleIpAddress, 3, std::nullopt};
    const std::string inPieces = t.text(TextId::ErrorRow) + "3" + t.text(TextId::ErrorRuleIpAddress);
    EXPECT_EQ(rulesFailureMessage(rowFailure, t), inPieces);
    EXPECT_EQ(projectRefusalMessage(ProjectRefusal{TextId::ErrorRuleIpAddress, 3, std::nullopt}, t), inPieces);
    EXPECT_EQ(std::string(CompileError(kTextTooManyConnections, 11).what()),
              defaultEnglishText(kTextTooManyConnections) + "11");
    EXPECT_EQ(languageQuestionText(t, "English", "Italiano"),
              "Do you want to change the Language from English to Italiano?");

    t.applyLngText("STR831 = riga\nSTR2192 = %3 (%1 %2)\n"
                   "STR316 = Passare da\nSTR317 = a\nSTR318 = ?\nSTR2194 = %1 %2 %3 %4%5\n");
    EXPECT_EQ(rulesFailureMessage(rowFailure, t), t.text(TextId::ErrorRuleIpAddress) + " (riga 3)");
    EXPECT_EQ(languageQuestionText(t, "English", "Italiano"), "Passare da English a Italiano?");
}
