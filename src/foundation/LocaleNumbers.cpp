/*
 * Formats and reads decimals with a chosen separator. FormatDecimalG writes with printf and swaps
 * the current C locale's separator for the requested one, and the parsers try the given separator
 * first and then the other one.
 */
#include "foundation/LocaleNumbers.h"

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "foundation/StringHelpers.h"

namespace orbelin {

std::string LocaleDecimalSeparator() {
  const char* separator = std::localeconv()->decimal_point;
  return separator != nullptr && *separator != '\0' ? std::string(separator) : std::string(".");
}

std::string FormatDecimalG(double value, std::string_view separator) {
  // %g follows the C locale's separator; write with it and swap in ours.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  const std::string cSeparator = LocaleDecimalSeparator();
  std::string text(buffer);
  const size_t at = text.find(cSeparator);
  // Only the first occurrence is replaced, and %g output has at most one; e.g. 2.5 with ","
  // becomes "2,5".
  if (at != std::string::npos) text.replace(at, cSeparator.size(), separator);
  return text;
}

bool TryParseDecimal(std::string_view text, double& value, std::string_view separator) {
  if (TryParseFloat(text, value, separator)) return true;
  // Any separator other than "," falls back to ",".
  const std::string_view other = separator == "," ? "." : ",";
  return TryParseFloat(text, value, other);
}

bool TryParseScaledDecimal(std::string_view text, double factor, int& value, std::string_view separator) {
  double parsed = 0;
  if (!TryParseDecimal(text, parsed, separator)) return false;
  const double scaled = std::nearbyint(parsed * factor);
  // The test is written negated so that a NaN product also fails.
  if (!(scaled >= INT32_MIN && scaled <= INT32_MAX)) return false;
  value = static_cast<int>(scaled);
  return true;
}

}  // namespace orbelin
