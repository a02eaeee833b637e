#include "platform/FloatText.h"

#include <locale.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <type_traits>

namespace vkr {

namespace {

// Lays out shortest scientific digits ("d.ddde+XX" from to_chars) as a form file number.
std::string Layout(std::string_view sci) {
  std::string out;
  if (!sci.empty() && sci[0] == '-') {
    out = "-";
    sci.remove_prefix(1);
  }
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());
  if (exp >= -5 && exp < 21) {
    if (exp < 0) {
      out.append("0.").append(static_cast<std::size_t>(-exp - 1), '0').append(digits);
    } else {
      std::size_t intLen = static_cast<std::size_t>(exp) + 1;
      if (digits.size() < intLen) digits.append(intLen - digits.size(), '0');
      std::string frac = digits.substr(intLen);
      out.append(digits, 0, intLen).append(1, '.').append(frac.empty() ? std::string("0") : frac);
    }
  } else {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out.append(1, '.').append(digits, 1, std::string::npos);
    out += exp < 0 ? "E-" : "E+";
    out += std::to_string(std::abs(exp));
  }
  return out;
}

template <typename T>
std::string Shortest(T value) {
  char buf[80];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  return Layout(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

// The C library's conversion under the "C" locale: correctly rounded, denormals included
// (from_chars reports those as out of range), and independent of the locale a GUI host may have
// set. MinGW's own conversions (gdtoa) round correctly too, and nothing in a Windows build
// changes the C locale.
#ifdef _WIN32
float StrToF(const char* s, char** end) {
  return __mingw_strtof(s, end);
}
double StrToD(const char* s, char** end) {
  return __mingw_strtod(s, end);
}
long double StrToLD(const char* s, char** end) {
  return __mingw_strtold(s, end);
}
#else
locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}
float StrToF(const char* s, char** end) {
  return strtof_l(s, end, CLocale());
}
double StrToD(const char* s, char** end) {
  return strtod_l(s, end, CLocale());
}
long double StrToLD(const char* s, char** end) {
  return strtold_l(s, end, CLocale());
}
#endif

template <typename T>
std::optional<T> Parse(std::string_view text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' &&
        c != '+' && c != '-') {
      return std::nullopt;
    }
  }
  std::string s(text);
  char* end = nullptr;
  errno = 0;
  T value;
  if constexpr (std::is_same_v<T, float>) {
    value = StrToF(s.c_str(), &end);
  } else if constexpr (std::is_same_v<T, double>) {
    value = StrToD(s.c_str(), &end);
  } else {
    value = StrToLD(s.c_str(), &end);
  }
  if (end != s.c_str() + s.size() || !std::isfinite(value)) return std::nullopt;
  // Underflow to zero would silently change a nonzero literal; a denormal result is exact enough.
  if (errno == ERANGE && value == 0) return std::nullopt;
  return value;
}

}  // namespace

std::string FormatExtended(long double value) {
  return Shortest(value);
}
std::string FormatSingle(float value) {
  return Shortest(value);
}
std::string FormatDouble(double value) {
  return Shortest(value);
}

std::string FormatCurrency(std::int64_t scaled) {
  std::uint64_t mag =
      scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::string out = scaled < 0 ? "-" : "";
  out += std::to_string(mag / 10000);
  std::uint64_t frac = mag % 10000;
  if (frac != 0) {
    std::string f = std::to_string(frac);
    f = std::string(4 - f.size(), '0') + f;
    while (f.back() == '0') f.pop_back();
    out.append(1, '.').append(f);
  }
  return out;
}

std::optional<long double> ParseExtended(std::string_view text) {
  return Parse<long double>(text);
}
std::optional<float> ParseSingle(std::string_view text) {
  return Parse<float>(text);
}
std::optional<double> ParseDouble(std::string_view text) {
  return Parse<double>(text);
}

std::optional<std::int64_t> ParseCurrency(std::string_view text, bool Negative) {
  // Exact decimal arithmetic: value x 10000 from the digits and the exponent.
  std::string digits;
  int point = -1;
  std::size_t i = 0;
  for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.');
       ++i) {
    if (text[i] == '.') {
      if (point >= 0) return std::nullopt;
      point = static_cast<int>(digits.size());
    } else {
      digits.push_back(text[i]);
    }
  }
  if (digits.empty()) return std::nullopt;
  int exp = 0;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    auto res = std::from_chars(text.data() + i + 1 + (i + 1 < text.size() && text[i + 1] == '+'),
                               text.data() + text.size(), exp);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  }
  if (point < 0) point = static_cast<int>(digits.size());
  long long shift = static_cast<long long>(exp) + 4;  // digits after the point that stay whole
  long long keep = point + shift;                     // number of digits in the integer part
  if (keep > 40) return std::nullopt;
  std::string whole =
      keep <= 0
          ? std::string()
          : digits.substr(0, std::min<std::size_t>(digits.size(), static_cast<std::size_t>(keep)));
  if (keep > static_cast<long long>(digits.size()))
    whole.append(static_cast<std::size_t>(keep) - digits.size(), '0');
  bool roundUp = keep >= 0 && keep < static_cast<long long>(digits.size()) &&
                 digits[static_cast<std::size_t>(keep)] >= '5';
  std::uint64_t v = 0;
  for (char c : whole) {
    if (v > (UINT64_MAX - 9) / 10) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (roundUp) ++v;
  // The magnitude of the smallest value is one more than that of the largest, so the sign is
  // applied here: negating a positive result could not give the smallest value.
  const std::uint64_t Limit = static_cast<std::uint64_t>(INT64_MAX) + (Negative ? 1 : 0);
  if (v > Limit) return std::nullopt;
  return Negative ? static_cast<std::int64_t>(0 - v) : static_cast<std::int64_t>(v);
}

}  // namespace vkr
