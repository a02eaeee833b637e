#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vkr {

// Floating-point values of form files are written with the fewest digits that read back to the
// same value, and always with a decimal point or an exponent, so that the text says "float" and
// a value read from it is the value that was written. Neither direction depends on the locale.

/// Shortest text of a finite extended value, e.g. "1.5", "100.0", "0.1", "1.25E-300".
std::string FormatExtended(long double value);
/// Shortest text of a finite single value (without the "s" suffix).
std::string FormatSingle(float value);
/// Shortest text of a finite double value (date and double values).
std::string FormatDouble(double value);
/// Exact text of a currency value stored as value x 10000, e.g. "12.34", "-0.0001", "5".
std::string FormatCurrency(std::int64_t scaled);

/// Reads "digits[.digits][e[sign]digits]" (no sign in front) as the nearest value of each type.
std::optional<long double> ParseExtended(std::string_view text);
std::optional<float> ParseSingle(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
/// Reads a decimal as value x 10000, rounding half away from zero past the 4th decimal, and
/// negated when Negative (the sign is read before the number); nothing when it does not fit in
/// 64 bits. The range is that of two's complement: -922337203685477.5808 fits, its positive
/// counterpart does not.
std::optional<std::int64_t> ParseCurrency(std::string_view text, bool Negative = false);

}  // namespace vkr
