#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qx
{

// A hint that shows a long cell text whole: its lines broken after a comma or at a blank so that
// none is longer than maxColumns characters (a byte list such as a data segment of 510 bytes has
// no blanks for a tooltip to wrap at). A blank where a line is broken is dropped; a run without
// a comma or blank that is longer than a line stays whole. Existing line breaks are kept.
std::string wrapHintText(std::string_view text, size_t maxColumns);

} // namespace qx
