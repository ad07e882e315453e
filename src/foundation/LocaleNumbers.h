#pragma once
// Decimal numbers written for and read from people: with the user's decimal
// separator, and read back even when the text came from a user whose
// separator was the other of "." and ",".
#include <string>
#include <string_view>

namespace orbelin {

// The decimal separator of the user's locale (std::localeconv), "." when unset.
std::string LocaleDecimalSeparator();

// printf's %g with its "." replaced by separator.
std::string FormatDecimalG(double value, std::string_view separator);

// TryParseFloat with separator; when that fails, with the other of "." and
// ",". Numbers here never carry thousands separators, so either reading is
// unambiguous. Only finite values are accepted.
bool TryParseDecimal(std::string_view text, double& value, std::string_view separator);

// TryParseDecimal, then value × factor rounded half to even into 32 bits;
// false when the text does not parse or the product does not fit.
bool TryParseScaledDecimal(std::string_view text, double factor, int& value, std::string_view separator);

}  // namespace orbelin
