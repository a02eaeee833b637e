#pragma once
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace vkr::test {

/// Bytes of a fixture under tests/fixtures.
inline std::string ReadFixture(const std::string& relative) {
  std::ifstream in(std::string(VKR_FIXTURES_DIR) + "/" + relative, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/// Bytes from hex digits ("06 02 61 62"; blanks ignored).
inline std::string Bytes(std::string_view hex) {
  std::string out;
  int hi = -1;
  for (char c : hex) {
    int v = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (v < 0) continue;
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<char>(hi * 16 + v));
      hi = -1;
    }
  }
  return out;
}

/// Lower-case hex of bytes, blank separated, for readable failures.
inline std::string Hex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

/// A component stream of the root object "Form1: TForm1" holding the given property bytes.
inline std::string FormStream(std::string_view props) {
  return std::string(
             "TPF0\x06TForm1\x05"
             "Form1",
             17) +
         std::string(props) + std::string("\0\0", 2);
}

/// The text of the root object "Form1: TForm1" with the given property lines (CR LF each).
inline std::string FormText(std::string_view lines) {
  return "object Form1: TForm1\r\n" + std::string(lines) + "end\r\n";
}

}  // namespace vkr::test
