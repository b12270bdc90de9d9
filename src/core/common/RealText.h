#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qx
{

// A real in the shortest general decimal form with at most 15 significant digits and the given
// decimal separator: 0, 1.5 (or 1,5), 1E20, 1E-7, 1.23456789012346E17.
std::string formatReal(double value, char decimalSeparator);

// A real written in the given number format: optional sign, digits, the decimal separator,
// optional exponent introduced by E or e. Nothing else, no blanks. Nothing when not such a number.
std::optional<double> parseReal(std::string_view text, char decimalSeparator);

// The decimal separator of this system from the separator the platform reports: "," or "." stay as they are,
// anything else gives ",".
char systemDecimalSeparator(char reported);

// With "." every "," becomes "."; otherwise every "." becomes ",".
std::string normalizeDecimalSeparator(std::string_view text, char separator);

// Reading a real from an EDS or grid text: normalised, trimmed, then parsed; fallback otherwise.
double readRealText(std::string_view text, char separator, double fallback);

} // namespace qx
