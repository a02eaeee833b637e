/*
 * Reads and writes little-endian binary data. The reader keeps a cursor over bytes it does not
 * own. Every read first calls Need, which throws EStreamError with the offset of the failure
 * within the whole file, baseOffset plus the cursor. The writer emits integers with the smallest
 * fitting type tag. EncodeExtended and DecodeExtended convert a long double to and from a 10-byte
 * extended value: an 8-byte mantissa with an explicit top bit, then a 16-bit sign and exponent
 * biased by 16383.
 */
#include "platform/BinaryStream.h"

#include <cmath>
#include <cstring>

#include "platform/StreamError.h"

namespace vkr {

// data_ is a string_view, so the caller must keep the bytes alive for as long as the reader and
// any view it returns.
TBinaryReader::TBinaryReader(std::string_view data, std::string fileName, std::uint64_t baseOffset)
    : data_(data), fileName_(std::move(fileName)), baseOffset_(baseOffset) {}

void TBinaryReader::Fail(const std::string& expected, const std::string& found,
                         std::size_t at) const {
  throw EStreamError::AtOffset(fileName_, baseOffset_ + at, expected, found);
}

void TBinaryReader::Need(std::size_t count, const char* what) const {
  // For example, asking for 4 bytes with 1 left reports "only 1 byte(s) left".
  if (count > Remaining()) {
    Fail(what, Remaining() == 0 ? std::string("the end of the stream")
                                : "only " + std::to_string(Remaining()) + " byte(s) left");
  }
}

std::uint8_t TBinaryReader::Peek(const char* what) const {
  Need(1, what);
  return static_cast<std::uint8_t>(data_[pos_]);
}

std::uint8_t TBinaryReader::ReadByte(const char* what) {
  Need(1, what);
  return static_cast<std::uint8_t>(data_[pos_++]);
}

std::uint16_t TBinaryReader::ReadU16(const char* what) {
  Need(2, what);
  std::uint16_t v = 0;
  // The loop assembles the bytes from last to first, so the bytes 34 12 give 0x1234.
  for (int i = 1; i >= 0; --i)
    v = static_cast<std::uint16_t>((v << 8) | static_cast<std::uint8_t>(data_[pos_ + i]));
  pos_ += 2;
  return v;
}

std::uint32_t TBinaryReader::ReadU32(const char* what) {
  Need(4, what);
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(data_[pos_ + i]);
  pos_ += 4;
  return v;
}

std::uint64_t TBinaryReader::ReadU64(const char* what) {
  Need(8, what);
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(data_[pos_ + i]);
  pos_ += 8;
  return v;
}

std::string_view TBinaryReader::ReadBytes(std::size_t count, const char* what) {
  Need(count, what);
  // The returned view points into the caller's data and is not copied.
  std::string_view s = data_.substr(pos_, count);
  pos_ += count;
  return s;
}

std::string TBinaryReader::ReadShortString(const char* what) {
  // The length prefix is one byte, so a short string holds 0 to 255 bytes.
  std::size_t len = ReadByte(what);
  return std::string(ReadBytes(len, what));
}

void TBinaryWriter::WriteU16(std::uint16_t v) {
  for (int i = 0; i < 2; ++i) WriteByte(static_cast<std::uint8_t>(v >> (8 * i)));
}

void TBinaryWriter::WriteU32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) WriteByte(static_cast<std::uint8_t>(v >> (8 * i)));
}

void TBinaryWriter::WriteU64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) WriteByte(static_cast<std::uint8_t>(v >> (8 * i)));
}

void TBinaryWriter::WriteShortString(std::string_view s) {
  WriteByte(static_cast<std::uint8_t>(s.size()));
  WriteBytes(s);
}

void TBinaryWriter::WriteInteger(std::int64_t v) {
  // The tag is chosen by range. For example, 200 does not fit vaInt8, so it is written as vaInt16
  // followed by C8 00.
  if (v >= -128 && v <= 127) {
    WriteType(TValueType::vaInt8);
    WriteByte(static_cast<std::uint8_t>(v));
  } else if (v >= -32768 && v <= 32767) {
    WriteType(TValueType::vaInt16);
    WriteU16(static_cast<std::uint16_t>(v));
  } else if (v >= INT32_MIN && v <= INT32_MAX) {
    WriteType(TValueType::vaInt32);
    WriteU32(static_cast<std::uint32_t>(v));
  } else {
    WriteType(TValueType::vaInt64);
    WriteU64(static_cast<std::uint64_t>(v));
  }
}

// The extended format is built from frexp/ldexp rather than by copying the bytes of a
// long double, so that the code does not depend on the host's long double layout.
std::string EncodeExtended(long double value) {
  std::uint64_t mantissa = 0;
  std::uint16_t signExp = std::signbit(value) ? 0x8000 : 0;
  if (std::isnan(value)) {
    signExp |= 0x7FFF;
    // NaN is an all-ones exponent with the top two mantissa bits set. Infinity, below, sets only
    // the explicit top bit.
    mantissa = 0xC000000000000000ULL;
  } else if (std::isinf(value)) {
    signExp |= 0x7FFF;
    mantissa = 0x8000000000000000ULL;
  } else if (value != 0) {
    int exp = 0;
    long double m = std::frexp(std::fabs(value), &exp);  // value = m * 2^exp, 0.5 <= m < 1
    // frexp gives m in [0.5, 1), and the extended format stores 1.f times 2^(exp-1). For example,
    // 1.0 gives m = 0.5 and exp = 1, so biased is 16383 and the mantissa is 2^63.
    int biased = exp - 1 + 16383;
    int shift = 64;
    if (biased <= 0) {  // denormal: exponent field 0 stands for 2^-16382 without the top bit
      // When biased is 0, shift becomes 63, so the top bit stays clear and the value is m times
      // 2^-16382, as an exponent field of 0 requires.
      shift = 64 + biased - 1;
      biased = 0;
    }
    mantissa = static_cast<std::uint64_t>(std::ldexp(m, shift));
    signExp |= static_cast<std::uint16_t>(biased);
  }
  TBinaryWriter w;
  w.WriteU64(mantissa);
  w.WriteU16(signExp);
  return w.Take();
}

long double DecodeExtended(std::string_view bytes) {
  TBinaryReader r(bytes, {});
  std::uint64_t mantissa = r.ReadU64("an extended value");
  std::uint16_t signExp = r.ReadU16("an extended value");
  bool negative = (signExp & 0x8000) != 0;
  int exp = signExp & 0x7FFF;
  long double v;
  if (exp == 0x7FFF) {
    // With the top integer bit dropped, a zero mantissa means infinity; anything else means NaN.
    v = (mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else {
    // Split the mantissa so that long double conversions stay exact.
    long double hi = static_cast<long double>(mantissa >> 32);
    long double lo = static_cast<long double>(mantissa & 0xFFFFFFFFULL);
    long double m = std::ldexp(hi, 32) + lo;
    // The subtraction of 63 accounts for the integer bit sitting at bit 63. For 1.0, m = 2^63 and
    // exp = 16383, which gives 2^0. An exponent field of 0 is scaled as 1, to match the encoding.
    v = std::ldexp(m, (exp == 0 ? 1 : exp) - 16383 - 63);
  }
  return negative ? -v : v;
}

}  // namespace vkr
