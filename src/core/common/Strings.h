#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

// Removes characters with a code of 32 or less at both ends (blanks and control characters).
// The text without leading and trailing blanks (every character up to the space), as a view.
std::string_view trimView(std::string_view text);
std::string trim(std::string_view text);

// Upper and lower case of the letters a-z only; every other byte stays as it is.
std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);
bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b);
bool lessIgnoreCaseAscii(std::string_view a, std::string_view b);

// Sorts names alphabetically ignoring the case of a-z; names that differ only in case keep a
// fixed order between them.
void sortIgnoreCaseAscii(std::vector<std::string>& names);

// A text of the table with its places "%1" to "%9" filled by args (a translation may put them in
// any order); a place without its argument stays as it stands.
std::string fillPlaces(std::string_view text, const std::vector<std::string>& args);

bool startsWith(std::string_view text, std::string_view prefix);
bool endsWith(std::string_view text, std::string_view suffix);
bool contains(std::string_view text, std::string_view part);

// Splits text into lines at CR LF, a lone LF or a lone CR. A final line end adds no empty line.
std::vector<std::string> splitLines(std::string_view text);

// The same lines, handed one by one to visit (views into text), so that nothing is kept per line.
void forEachLine(std::string_view text, const std::function<void(std::string_view)>& visit);

// The pieces of a comma-separated list, each trimmed, handed to visit in order until it returns
// false; one pass over the text. The text after a comma is trimmed before it is split on, so
// blanks or nothing after the last comma add no piece; a text that is blank from its start is
// one empty piece.
void forEachListPiece(std::string_view text, const std::function<bool(std::string_view)>& visit);

std::string join(const std::vector<std::string>& parts, std::string_view separator);

} // namespace qx
