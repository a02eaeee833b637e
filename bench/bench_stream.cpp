// Throughput of the component streaming: binary form to text and text to binary, on a form with
// many components and on one with a large binary property.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"

namespace {

using namespace vkr;

// A form of Count components with the usual mix of values.
std::string MakeForm(int Count) {
  // The root object gets two plain properties. Its size grows with Count through the nested
  // objects that follow.
  std::string s = "object Form1: TForm1\r\n  Left = 192\r\n  Caption = 'Orders'\r\n";
  for (int i = 0; i < Count; ++i) {
    std::string n = std::to_string(i);
    // Each Query mixes a string, a string list, a collection, an integer, a float and a set. Left
    // takes the index, so no two children have the same text.
    s += "  object Query" + n +
         ": TQuery\r\n    DatabaseName = 'Sales'\r\n"
         "    SQL.Strings = (\r\n      'select * from ORDERS'\r\n      'where ID = :ID')\r\n"
         "    Params = <\r\n      item\r\n        DataType = ftInteger\r\n        Name = 'ID'\r\n"
         "        ParamType = ptInput\r\n      end>\r\n    Left = " +
         n +
         "\r\n    Top = 24\r\n"
         "    Ratio = 0.25\r\n    Options = [dgTitles, dgIndicator]\r\n  end\r\n";
  }
  return s + "end\r\n";
}

// A form with one binary property of Size bytes.
std::string MakeDataForm(size_t Size) {
  std::string s = "object Form1: TForm1\r\n  object Image1: TImage\r\n    Picture.Data = {";
  for (size_t i = 0; i < Size; ++i) {
    // Starts a new line every 32 bytes, which is 64 hex digits. For Size 100 this gives lines of
    // 32, 32, 32 and 4 bytes.
    if (i % 32 == 0) s += "\r\n      ";
    static const char* hex = "0123456789ABCDEF";
    // Each byte's two digits come from i*7 and i*13 modulo 16, so the data varies without a random
    // source. For i = 2 this gives hex[14] and hex[10], which is "EA".
    s += hex[(i * 7) % 16];
    s += hex[(i * 13) % 16];
  }
  return s + "}\r\n  end\r\nend\r\n";
}

void Run(benchmark::State& state, const std::string& text, bool toText) {
  // Converted once, before timing starts, because it is both the input of the binary-to-text
  // direction and the byte count. The text-to-binary benchmarks also pay this conversion once,
  // outside the timed loop.
  const std::string binary = ObjectTextToBinary(text);
  for (auto _ : state) {
    if (toText) {
      benchmark::DoNotOptimize(ObjectBinaryToText(binary));
    } else {
      benchmark::DoNotOptimize(ObjectTextToBinary(text));
    }
  }
  // Counts the input size of the measured direction: the stream for binary to text, the text for
  // text to binary.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(toText ? binary.size() : text.size()));
}

void BM_BinaryToText_Components(benchmark::State& state) {
  Run(state, MakeForm(static_cast<int>(state.range(0))), true);
}
void BM_TextToBinary_Components(benchmark::State& state) {
  Run(state, MakeForm(static_cast<int>(state.range(0))), false);
}
void BM_BinaryToText_Data(benchmark::State& state) {
  Run(state, MakeDataForm(static_cast<size_t>(state.range(0))), true);
}
void BM_TextToBinary_Data(benchmark::State& state) {
  Run(state, MakeDataForm(static_cast<size_t>(state.range(0))), false);
}

BENCHMARK(BM_BinaryToText_Components)->Arg(100)->Arg(2000);
BENCHMARK(BM_TextToBinary_Components)->Arg(100)->Arg(2000);
// 100 << 10 is 102400 bytes and 4 << 20 is 4194304 bytes of binary data, which appear in the text
// as twice as many hex digits.
BENCHMARK(BM_BinaryToText_Data)->Arg(100 << 10)->Arg(4 << 20);
BENCHMARK(BM_TextToBinary_Data)->Arg(100 << 10)->Arg(4 << 20);

}  // namespace
