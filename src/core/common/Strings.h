#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx
{

// Removes characters with a code of 32 or less at both ends (blanks and control characters).
std::string trim(std::string_view text);
std::string trimLeft(std::string_view text);
std::string trimRight(std::string_view text);

// Upper and lower case of the letters a-z only; every other byte stays as it is.
std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);
bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b);
bool lessIgnoreCaseAscii(std::string_view a, std::string_view b);

// Sorts names alphabetically ignoring the case of a-z; names that differ only in case keep a
// fixed order between them.
void sortIgnoreCaseAscii(std::vector<std::string>& names);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
bool contains(std::string_view text, std::string_view part);

// Splits text into lines at CR LF, a lone LF or a lone CR. A final line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

std::string join(const std::vector<std::string>& parts, std::string_view separator);

} // namespace qx
