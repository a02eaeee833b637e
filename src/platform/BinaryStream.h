#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vkr {

/// Type byte in front of every value of a binary component stream.
enum class TValueType : std::uint8_t {
  vaNull = 0x00,
  vaList = 0x01,
  vaInt8 = 0x02,
  vaInt16 = 0x03,
  vaInt32 = 0x04,
  vaExtended = 0x05,
  vaString = 0x06,
  vaIdent = 0x07,
  vaFalse = 0x08,
  vaTrue = 0x09,
  vaBinary = 0x0A,
  vaSet = 0x0B,
  vaLString = 0x0C,
  vaNil = 0x0D,
  vaCollection = 0x0E,
  vaSingle = 0x0F,
  vaCurrency = 0x10,
  vaDate = 0x11,
  vaWString = 0x12,
  vaInt64 = 0x13,
  vaUTF8String = 0x14,
  vaDouble = 0x15,
};

/// Signature at the start of every binary component stream.
inline constexpr std::string_view kStreamSignature = "TPF0";
/// Flag bits of the prefix byte (0xF0 | flags) in front of an object.
inline constexpr std::uint8_t ffInherited = 1, ffChildPos = 2, ffInline = 4;
/// Deepest nesting of objects, lists and collections a stream may have.
inline constexpr int kMaxStreamDepth = 128;

/// Reads little-endian values from a byte buffer; every read is checked against the bytes that
/// remain, and a short read raises EStreamError naming the file, the offset and what was expected.
class TBinaryReader {
 public:
  /// Reads `data`; offsets in messages are counted from `baseOffset` (the start of `data` in file).
  TBinaryReader(std::string_view data, std::string fileName, std::uint64_t baseOffset = 0);

  /// Offset of the next byte within `data`.
  std::size_t Pos() const { return pos_; }
  /// Bytes not read yet.
  std::size_t Remaining() const { return data_.size() - pos_; }
  /// The next byte without consuming it; raises when none is left.
  std::uint8_t Peek(const char* what) const;
  /// One byte.
  std::uint8_t ReadByte(const char* what);
  /// A 16-bit, 32-bit or 64-bit little-endian integer.
  std::uint16_t ReadU16(const char* what);
  std::uint32_t ReadU32(const char* what);
  std::uint64_t ReadU64(const char* what);
  /// `count` raw bytes.
  std::string_view ReadBytes(std::size_t count, const char* what);
  /// A short string: one length byte and that many bytes.
  std::string ReadShortString(const char* what);
  /// Raises EStreamError at the offset of the byte just read (or the next one).
  [[noreturn]] void Fail(const std::string& expected, const std::string& found,
                         std::size_t at) const;
  /// Raises EStreamError at the next unread byte.
  [[noreturn]] void Fail(const std::string& expected, const std::string& found) const {
    Fail(expected, found, pos_);
  }

 private:
  void Need(std::size_t count, const char* what) const;

  std::string_view data_;
  std::string fileName_;
  std::uint64_t baseOffset_;
  std::size_t pos_ = 0;
};

/// Appends little-endian values to a byte buffer.
class TBinaryWriter {
 public:
  /// The bytes written so far.
  const std::string& Data() const { return data_; }
  /// Moves the bytes out.
  std::string Take() { return std::move(data_); }
  /// Makes room for `bytes` in all, so that a stream of about that size is not copied as it grows.
  void Reserve(std::size_t bytes) { data_.reserve(bytes); }
  void WriteByte(std::uint8_t b) { data_.push_back(static_cast<char>(b)); }
  void WriteType(TValueType t) { WriteByte(static_cast<std::uint8_t>(t)); }
  void WriteU16(std::uint16_t v);
  void WriteU32(std::uint32_t v);
  void WriteU64(std::uint64_t v);
  void WriteBytes(std::string_view bytes) { data_.append(bytes); }
  /// A short string; the caller has checked that it holds at most 255 bytes.
  void WriteShortString(std::string_view s);
  /// An integer value in the smallest of vaInt8, vaInt16, vaInt32, vaInt64 that holds it.
  void WriteInteger(std::int64_t v);

 private:
  std::string data_;
};

/// The 10 bytes of an 80-bit extended value (64-bit mantissa, sign and 15-bit exponent).
std::string EncodeExtended(long double value);
/// The value of 10 extended bytes; exact where `long double` is the 80-bit format.
long double DecodeExtended(std::string_view bytes);

}  // namespace vkr
