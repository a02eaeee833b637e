// Values of the component stream: their bytes and their text, both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "StreamTestUtil.h"
#include "platform/BinaryStream.h"
#include "platform/FloatText.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"

namespace vkr {
namespace {

using test::Bytes;
using test::FormStream;
using test::FormText;
using test::Hex;

// One row of the table below. When canonical is false, the text still gives these bytes, but the
// bytes may come back in another spelling of the same value. For example, $FFFFFFFFFFFFFFFF is
// stored in the narrowest form, one byte "02 ff", and 1.23456c is rounded to 12346, hex 303A.
struct ValueCase {
  const char* text;   // the value as written in "X = <text>"
  const char* bytes;  // type byte and payload, hex
  bool canonical;     // the binary converts back to exactly this text
};

// see FORMAT notes of the oracle for the byte forms the host writes
const ValueCase kValues[] = {
    {"0", "02 00", true},
    {"127", "02 7f", true},
    {"-128", "02 80", true},
    {"128", "03 80 00", true},
    {"-129", "03 7f ff", true},
    {"32768", "04 00 80 00 00", true},
    {"-2147483648", "04 00 00 00 80", true},
    {"2147483648", "13 00 00 00 80 00 00 00 00", true},
    {"-9223372036854775808", "13 00 00 00 00 00 00 00 80", true},
    {"$FF", "03 ff 00", false},
    {"$FFFFFFFFFFFFFFFF", "02 ff", false},
    {"1.5", "05 00 00 00 00 00 00 00 c0 ff 3f", true},
    {"-2.5", "05 00 00 00 00 00 00 00 a0 00 c0", true},
    {"0.1", "05 cd cc cc cc cc cc cc cc fb 3f", true},
    {"1.0", "05 00 00 00 00 00 00 00 80 ff 3f", true},
    {"1E5", "05 00 00 00 00 00 00 50 c3 0f 40", false},
    {"-0.0", "05 00 00 00 00 00 00 00 00 00 80", true},
    {"1.5s", "0f 00 00 c0 3f", true},
    {"2s", "0f 00 00 00 40", true},
    {"12.34c", "10 08 e2 01 00 00 00 00 00", true},
    {"-0.0001c", "10 ff ff ff ff ff ff ff ff", true},
    {"1.23456c", "10 3a 30 00 00 00 00 00 00", false},  // rounded to 4 decimals: 1.2346
    {"36526d", "11 00 00 00 00 c0 d5 e1 40", true},
    {"36526.5d", "11 00 00 00 00 d0 d5 e1 40", true},
    {"'ab'", "06 02 61 62", true},
    {"''", "06 00", true},
    {"'it''s'", "06 04 69 74 27 73", true},
    {"'a'#13#10'b'", "06 04 61 0d 0a 62", true},
    {"#127", "06 01 7f", true},
    {"#$41", "06 01 41", false},
    {"'a' + 'b'", "06 02 61 62", false},
    {"'caf\xe9'", "06 04 63 61 66 e9", true},  // an ANSI byte stays a raw byte
    {"#233", "12 01 00 00 00 e9 00", true},
    {"'a'#8364", "12 02 00 00 00 61 00 ac 20", true},
    {"'\xe9'#8364", "12 02 00 00 00 e9 00 ac 20", false},  // raw byte beside a wide code: Latin-1
    {"clRed", "07 05 63 6c 52 65 64", true},
    {"DataModule1.Query1", "07 12 44 61 74 61 4d 6f 64 75 6c 65 31 2e 51 75 65 72 79 31", true},
    {"True", "09", true},
    {"false", "08", false},
    {"NIL", "0d", false},
    {"[]", "0b 00", true},
    {"[a, b]", "0b 01 61 01 62 00", true},
    {"[a,b]", "0b 01 61 01 62 00", false},
    {"{}", "0a 00 00 00 00", true},
    {"{0123abcd}", "0a 04 00 00 00 01 23 ab cd", false},
    {"{01 23\r\n  AB}", "0a 03 00 00 00 01 23 ab", false},
    {"()", "01 00", true},
    {"('a' 1)", "01 06 01 61 02 01 00", false},
    {"<>", "0e 00", true},
    {"<item A = 1 end>", "0e 01 01 41 02 01 00 00", false},
    {"<item end item end>", "0e 01 00 01 00 00", false},
    {"<item [2] end>", "0e 02 02 01 00 00", false},
};

// The integer rows show the narrowest stored form being chosen: 127 fits one byte (02), 128 needs
// two (03 80 00), 32768 needs four (04), and 2147483648 needs eight (13). Currency is stored as
// the value times 10000, so 12.34c is 123400, hex 01E208.
TEST(StreamValues, TextAndBytesAgreeBothWays) {
  for (const ValueCase& c : kValues) {
    SCOPED_TRACE(c.text);
    // The property name is framed as its one-byte length (1) followed by "X", then the row's type
    // byte and payload.
    std::string props = std::string("\x01X", 2) + Bytes(c.bytes);
    std::string text = FormText(std::string("  X = ") + c.text + "\r\n");
    EXPECT_EQ(Hex(ObjectTextToBinary(text)), Hex(FormStream(props)));
    std::string back = ObjectBinaryToText(FormStream(props));
    // Only canonical rows must come back as the very same text.
    if (c.canonical) {
      EXPECT_EQ(back, text);
    }
    // Every row, canonical or not, must give back the same bytes from the text the converter
    // wrote.
    EXPECT_EQ(Hex(ObjectTextToBinary(back)), Hex(FormStream(props)));
  }
}

// Stored forms that text does not distinguish come back as the values they hold.
TEST(StreamValues, WiderStoredFormsReadAsTheirValues) {
  // Each stored form here is wider than the one the text would produce, such as 5 in four bytes.
  // So only the binary-to-text direction is checked. A code point above the 16-bit range comes
  // back as two UTF-16 units, each written as a # code.
  const struct {
    const char* bytes;
    const char* text;
  } cases[] = {
      {"04 05 00 00 00", "5"},
      {"13 f9 ff ff ff ff ff ff ff", "-7"},
      {"0c 03 00 00 00 61 62 63", "'abc'"},
      {"12 02 00 00 00 6f 00 6b 00", "'ok'"},
      {"14 03 00 00 00 61 c3 a9", "'a'#233"},
      {"14 04 00 00 00 f0 9f 98 80", "#55357#56832"},
      {"15 00 00 00 00 00 00 04 40", "2.5"},  // a double: written as the same extended value
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string props = std::string("\x01X", 2) + Bytes(c.bytes);
    EXPECT_EQ(ObjectBinaryToText(FormStream(props)),
              FormText(std::string("  X = ") + c.text + "\r\n"));
  }
}

// Random 80-bit extended values are made from a 64-bit mantissa and a 16-bit sign-and-exponent.
// Each one's text must parse back to the identical ten bytes, so the written digits must pin the
// value exactly. The fixed seed makes any failure repeat.
TEST(StreamValues, ExtendedValuesSurviveTextExactly) {
  std::mt19937_64 rnd(42);
  std::vector<std::string> raws;
  for (int i = 0; i < 300; ++i) {
    // The top mantissa bit is set, as a normal extended value requires.
    std::uint64_t mant = rnd() | 0x8000000000000000ULL;
    // Exponent 0x7FFF (infinity and NaN) is never drawn.
    auto exp = static_cast<std::uint16_t>(rnd() % 0x7FFF);
    if (exp == 0) mant &= 0x7FFFFFFFFFFFFFFFULL;  // denormal
    TBinaryWriter w;
    w.WriteU64(mant);
    // Bit 15 of the last word is the sign, set at random.
    w.WriteU16(static_cast<std::uint16_t>(exp | (rnd() & 0x8000)));
    raws.push_back(w.Take());
  }
  raws.push_back(Bytes("01 00 00 00 00 00 00 00 00 00"));  // smallest denormal
  // Mantissa all ones with exponent 0x7FFE.
  raws.push_back(Bytes("ff ff ff ff ff ff ff ff fe 7f"));  // largest finite
  for (const std::string& raw : raws) {
    SCOPED_TRACE(Hex(raw));
    // \x05 is the extended type byte, as in the table's float rows.
    std::string stream = FormStream(std::string("\x01X\x05", 3) + raw);
    std::string text = ObjectBinaryToText(stream);
    EXPECT_EQ(Hex(ObjectTextToBinary(text)), Hex(stream)) << text;
  }
}

// Random single, currency and date payloads must each come back with their own type byte and exact
// bits, not as an extended value.
TEST(StreamValues, SingleCurrencyAndDateKeepTheirTypeAndValue) {
  std::mt19937 rnd(7);
  for (int i = 0; i < 200; ++i) {
    std::uint32_t bits = rnd();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    // NaN and infinite singles are skipped, since only finite values are checked.
    if (!std::isfinite(f)) continue;
    std::uint64_t cur = (static_cast<std::uint64_t>(rnd()) << 32) | rnd();
    // The first two rounds use INT64_MIN and INT64_MAX, the widest currency values.
    if (i < 2) cur = i == 0 ? 0x8000000000000000u : 0x7FFFFFFFFFFFFFFFu;  // the extremes
    std::uint64_t dateBits;
    // An integer below 2^32 scaled by 2^-k with k below 40 is exact in a double and has a finite
    // binary fraction.
    double date = std::ldexp(static_cast<double>(rnd()), -static_cast<int>(rnd() % 40));
    std::memcpy(&dateBits, &date, sizeof dateBits);
    TBinaryWriter w;
    w.WriteShortString("S");
    w.WriteType(TValueType::vaSingle);
    w.WriteU32(bits);
    w.WriteShortString("C");
    w.WriteType(TValueType::vaCurrency);
    w.WriteU64(cur);
    w.WriteShortString("D");
    w.WriteType(TValueType::vaDate);
    w.WriteU64(dateBits);
    std::string stream = FormStream(w.Data());
    std::string text = ObjectBinaryToText(stream);
    EXPECT_EQ(Hex(ObjectTextToBinary(text)), Hex(stream)) << text;
  }
}

// A whole extended value still gets ".0", and large or small ones get a signed exponent. Currency
// is written with four decimals, so INT64_MIN gives -922337203685477.5808.
TEST(StreamValues, FloatsAreWrittenWithPointOrExponent) {
  EXPECT_EQ(FormatExtended(100.0L), "100.0");
  EXPECT_EQ(FormatExtended(0.001L), "0.001");
  EXPECT_EQ(FormatExtended(1e25L), "1E+25");
  EXPECT_EQ(FormatExtended(-1.25e-7L), "-1.25E-7");
  EXPECT_EQ(FormatCurrency(INT64_MIN), "-922337203685477.5808");
  EXPECT_EQ(ParseCurrency("922337203685477.5807"), INT64_MAX);
  EXPECT_EQ(ParseCurrency("922337203685477.5808"), std::nullopt);
  // Going by these cases, the true flag negates the result. 5808 is one past INT64_MAX but fits as
  // INT64_MIN, and 0.00005 rounds up to 1, giving -1.
  EXPECT_EQ(ParseCurrency("922337203685477.5808", true), INT64_MIN);
  // .58075 rounds half away from zero to .5808, which is INT64_MIN. .58085 rounds to .5809, which
  // overflows.
  EXPECT_EQ(ParseCurrency("922337203685477.58075", true), INT64_MIN);  // rounded half away
  EXPECT_EQ(ParseCurrency("922337203685477.58085", true), std::nullopt);
  EXPECT_EQ(ParseCurrency("0.00005", true), -1);
  // Both overflow and underflow are refused instead of giving a value of infinity or zero.
  EXPECT_EQ(ParseExtended("1e99999"), std::nullopt);
  EXPECT_EQ(ParseExtended("1e-99999"), std::nullopt);  // would silently become 0
}

}  // namespace
}  // namespace vkr
