// Mutated form files through both conversions: every input either converts or raises
// EStreamError, and the output stays within a fixed multiple of the input's size.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "platform/BinaryStream.h"
#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "platform/StreamError.h"

namespace vkr {
namespace {

std::string Fixture(const std::string& name) {
  std::ifstream in(std::string(VKR_FIXTURES_DIR) + "/dfm/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One random edit: flip, set, insert or delete a byte, or cut the tail.
std::string Mutate(std::string s, std::mt19937& rnd) {
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rnd() % (n == 0 ? 1 : n)); };
  int edits = 1 + static_cast<int>(rnd() % 4);
  for (int e = 0; e < edits && !s.empty(); ++e) {
    std::size_t at = pick(s.size());
    switch (rnd() % 6) {
      case 0:
        s[at] = static_cast<char>(s[at] ^ (1 << (rnd() % 8)));
        break;
      case 1:
        s[at] = static_cast<char>(rnd());
        break;
      case 2:
        s.insert(at, 1, static_cast<char>(rnd()));
        break;
      case 3:
        s.erase(at, 1);
        break;
      case 4:
        s.resize(at);
        break;
      default:
        s[at] = static_cast<char>("\x00\x01\x0e\x12\xff\xf7\x7f"[rnd() % 7]);
        break;
    }
  }
  return s;
}

// Text is at most this many bytes per stream byte: a one-byte value nested kMaxStreamDepth deep
// takes its indentation, a line break and a word.
constexpr std::size_t kTextPerByte = 2 * kMaxStreamDepth + 16;

TEST(StreamFuzz, MutatedBinaryStreamsConvertOrRaise) {
  std::vector<std::string> seeds;
  for (const char* name :
       {"allvalues.dfm", "inherited.dfm", "collections.dfm", "unicode_escaped.dfm"}) {
    std::string file = Fixture(name);
    seeds.push_back(file.substr(ReadFormResourceHeader(file, name).DataOffset));
  }
  seeds.push_back(Fixture("valuetypes.bin"));
  std::mt19937 rnd(1234);
  int converted = 0;
  for (int i = 0; i < 6000; ++i) {
    const std::string input = Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rnd);
    try {
      std::string text = ObjectBinaryToText(input, "fuzz");
      ++converted;
      EXPECT_LE(text.size(), input.size() * kTextPerByte + 64);
      // What converts to text converts back (text can say every value it printed).
      EXPECT_NO_THROW(ObjectTextToBinary(text, "fuzz")) << text;
    } catch (const EStreamError&) {
    }
  }
  EXPECT_GT(converted, 0);  // the mutations also reach the paths past the errors
}

TEST(StreamFuzz, MutatedTextFormsConvertOrRaise) {
  std::vector<std::string> seeds;
  for (const char* name : {"allvalues.txt", "suffixes.txt", "inherited.txt", "collections.txt",
                           "indexed.txt", "utf8.txt", "utf16.txt"}) {
    seeds.push_back(Fixture(name));
  }
  std::mt19937 rnd(99);
  int converted = 0;
  for (int i = 0; i < 6000; ++i) {
    const std::string input = Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], rnd);
    try {
      std::string binary = ObjectTextToBinary(input, "fuzz");
      ++converted;
      EXPECT_LE(binary.size(), 2 * input.size() + 16);
      std::string text = ObjectBinaryToText(binary, "fuzz");
      EXPECT_EQ(ObjectTextToBinary(text, "fuzz"), binary) << text;
    } catch (const EStreamError&) {
    }
  }
  EXPECT_GT(converted, 0);
}

}  // namespace
}  // namespace vkr
