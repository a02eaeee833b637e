// Cost of the Velkora property rules on top of the base form conversion: the same IBX dataset
// object (five SQL lists of Lines lines each, Fields persistent fields) parsed, converted and
// written by the base parser and by the Velkora parser, one parser reused as in a run.

#include <benchmark/benchmark.h>

#include <string>

#include "parsing/FormParser.h"
#include "target/VKRClasses.h"
#include "target/VKRFormParser.h"

namespace {

std::string IBDataSetObject(int Lines, int Fields) {
  std::string T =
      "  object IBDataSet1: TIBDataSet\r\n    Database = IBDatabase1\r\n"
      "    Transaction = IBTransaction1\r\n    BufferChunks = 1000\r\n";
  for (const char* List : {"DeleteSQL", "InsertSQL", "RefreshSQL", "SelectSQL", "ModifySQL"}) {
    T += std::string("    ") + List + ".Strings = (";
    for (int I = 0; I < Lines; ++I)
      T += "\r\n      'update EMPLOYEE set FIRST_NAME = :FIRST_NAME where EMP_NO = " +
           std::to_string(I) + "'";
    T += ")\r\n";
  }
  T += "    DataSource = dsDepartment\r\n    IndexFieldNames = 'EMP_NO'\r\n"
       "    Left = 96\r\n    Top = 16\r\n";
  for (int I = 0; I < Fields; ++I)
    T += "    object IBDataSet1Field" + std::to_string(I) +
         ": TIntegerField\r\n      FieldName = 'F" + std::to_string(I) + "'\r\n    end\r\n";
  T += "  end\r\n";
  return T;
}

template <class TParser>
void Convert(benchmark::State& State) {
  vkr::RegisterVKRClasses();
  const std::string Text =
      IBDataSetObject(static_cast<int>(State.range(0)), static_cast<int>(State.range(1)));
  TParser Parser;
  Parser.NewClassName = "TVKRQuery";
  std::string Out;
  for (auto _ : State) {
    int Pos = 3;
    if (!Parser.Parse(Text, "<object>", Pos)) State.SkipWithError("object did not parse");
    Parser.WriteObject(1, Out);
    benchmark::DoNotOptimize(Out);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                          static_cast<int64_t>(Text.size()));
}

void BM_BaseConvert(benchmark::State& State) {
  Convert<vkr::TFormParser>(State);
}
void BM_VKRConvert(benchmark::State& State) {
  Convert<vkr::TVKRFormParser>(State);
}

BENCHMARK(BM_BaseConvert)->Args({2, 5})->Args({50, 20})->Args({500, 100});
BENCHMARK(BM_VKRConvert)->Args({2, 5})->Args({50, 20})->Args({500, 100});

}  // namespace
