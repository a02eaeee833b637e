#pragma once
#include <string>
#include <string_view>

namespace vkr {

/// The encodings a source or form file can be stored in. While a file is processed its text is
/// held as 8-bit text: ANSI files as the bytes they are, UTF-8 files as their UTF-8 bytes and
/// UTF-16LE files converted to UTF-8. Writing converts back, so a file comes back byte for byte
/// wherever nothing was replaced (see note [holding UTF-16 text] in Encoding.cpp).
enum class Encoding {
  Default,  ///< the ANSI code page: no byte-order mark, bytes kept as they are
  UTF8,     ///< UTF-8 with the mark EF BB BF
  Unicode,  ///< UTF-16 little-endian with the mark FF FE
};

/// The byte-order mark written in front of a file of this encoding (empty for Default).
std::string_view GetPreamble(Encoding Enc);
/// Converts bytes of this encoding (without mark) to the text held while processing.
std::string GetString(Encoding Enc, std::string_view Bytes);
/// Converts processed text back to bytes of this encoding (without mark).
std::string GetBytes(Encoding Enc, std::string_view Text);

/// A file's text with the encoding found from its byte-order mark.
struct TDecodedText {
  Encoding Enc = Encoding::Default;  ///< the encoding the mark says
  std::string Text;                  ///< the text after the mark, as held while processing
};

/// Detects the mark at the start of Bytes (FF FE: UTF-16LE; EF BB BF: UTF-8; anything else,
/// FE FF included: ANSI) and converts the rest.
TDecodedText DecodeText(std::string_view Bytes);
/// DecodeText over bytes the caller gives up: ANSI and UTF-8 text take the bytes' own buffer
/// (the mark cut off in place), so a huge file is not held twice.
TDecodedText DecodeText(std::string&& Bytes);
/// The file contents for Text in Enc: the encoding's mark followed by the converted text.
std::string EncodeText(Encoding Enc, std::string_view Text);

// Names in ANSI text (a project's unit names and paths) are turned into UTF-8, the encoding of
// our file names, through the ANSI code page of the process.

/// The Windows code page of ANSI text: 1252 unless SetAnsiCodePage chose another.
int AnsiCodePage();
/// Makes CodePage the ANSI code page of the process; false, and no change, when this system
/// cannot convert from it (1252 is built in, the others come from the system's converters).
bool SetAnsiCodePage(int CodePage);
/// True when Bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past
/// U+10FFFF).
bool IsValidUtf8(std::string_view Bytes);
/// Converts ANSI bytes of CodePage to UTF-8; a byte the code page leaves undefined becomes the
/// character of the same value. Throws vkr::Exception when the code page is unknown here.
std::string AnsiToUtf8(std::string_view Bytes, int CodePage);
/// Bytes as UTF-8: kept when they are valid UTF-8, else converted from AnsiCodePage().
std::string AsUtf8(std::string_view Bytes);

}  // namespace vkr
