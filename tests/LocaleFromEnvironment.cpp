// Linked into the core and command-line test programs: at start they take the C library's locale
// from the environment (LANG, LC_ALL, LC_NUMERIC), as the windows do through QApplication. Run
// under a comma locale, the tests show that nothing the programs write or read depends on it.
// With QX_TEST_DECIMAL_POINT set, the program stops at once unless the C library's decimal point
// is that text: a locale that failed to load cannot let such a run pass unseen.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const bool kLocaleFromEnvironment = [] {
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_MESSAGES, "C"); // the system's error texts, which some tests read, in English
    if (const char* wanted = std::getenv("QX_TEST_DECIMAL_POINT")) {
        const char* actual = std::localeconv()->decimal_point;
        if (std::strcmp(wanted, actual) != 0) {
            std::fprintf(stderr, "The C library's decimal point is \"%s\", not \"%s\": the locale is missing.\n",
                         actual, wanted);
            std::exit(1);
        }
    }
    return true;
}();

} // namespace
