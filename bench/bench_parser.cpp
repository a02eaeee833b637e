// Speed of the form text parser on typical and large form objects. Each case reuses one
// parser, as a replace run does, so the one-time grammar preparation is measured apart.

#include <benchmark/benchmark.h>

#include <string>

#include "parsing/FormParser.h"

namespace {

using vkr::TFormParser;

std::string Indent(int Level) {
  return std::string(static_cast<size_t>(Level) * 2, ' ');
}

// A dataset object at level 1 with Props properties of the usual kinds.
std::string DatasetObject(int Props, int SqlLines, int Fields) {
  std::string T = "  object Query1: TQuery\r\n    DatabaseName = 'DBDEMOS'\r\n";
  if (SqlLines > 0) {
    T += "    SQL.Strings = (";
    for (int I = 0; I < SqlLines; ++I)
      T += "\r\n      'select c.CustNo, c.Company, o.OrderNo from customer c join orders o on o." +
           std::to_string(I) + "'";
    T += ")\r\n";
  }
  const char* const Kinds[] = {
      "    Tag = 12\r\n",
      "    Filter = 'Name = ''x'' and Id > 3'\r\n",
      "    Options = [foCaseInsensitive, foNoPartialCompare]\r\n",
      "    DataSource = DataSource1\r\n",
      "    Params = <\r\n      item\r\n        DataType = ftInteger\r\n        Name = 'ID'\r\n"
      "        ParamType = ptInput\r\n      end>\r\n",
      "    UpdateObject = Form1.UpdateSQL1\r\n",
      "    Constraints = <>\r\n",
      "    Left = 40\r\n",
      "    Caption = 'first part of a long text that the IDE splits into pieces o' +\r\n"
      "      'f sixty-four'\r\n",
      "    Ratio = 1.25E+2\r\n",
  };
  for (int I = 1; I < Props; ++I) T += Kinds[I % 10];
  for (int I = 0; I < Fields; ++I)
    T += "    object Query1Field" + std::to_string(I) +
         ": TStringField\r\n      FieldName = 'Field" + std::to_string(I) +
         "'\r\n      Size = 30\r\n      DisplayLabel = 'Field'\r\n    end\r\n";
  return T + "  end\r\n";
}

// A chain of objects, each nested in the one before.
std::string NestedChain(int Depth) {
  std::string T;
  for (int I = 0; I < Depth; ++I)
    T += Indent(I) + "object Obj" + std::to_string(I) + ": TPanel\r\n" + Indent(I + 1) +
         "Left = " + std::to_string(I) + "\r\n" + Indent(I + 1) + "Caption = 'x'\r\n";
  for (int I = Depth - 1; I >= 0; --I) T += Indent(I) + "end\r\n";
  return T;
}

void RunParse(benchmark::State& State, const std::string& Text) {
  TFormParser Parser;
  Parser.NewClassName = "TVKRQuery";
  const int Start = static_cast<int>(Text.find_first_not_of(' ')) + 1;
  for (auto _ : State) {
    int Pos = Start;
    const bool Ok = Parser.Parse(Text, "<object>", Pos);
    if (!Ok) State.SkipWithError("the object did not parse");
    benchmark::DoNotOptimize(Pos);
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) *
                          static_cast<int64_t>(Text.size()));
  State.SetComplexityN(State.range(0));
}

void BM_DatasetProperties(benchmark::State& State) {
  RunParse(State, DatasetObject(static_cast<int>(State.range(0)), 0, 0));
}
BENCHMARK(BM_DatasetProperties)->Arg(20)->Arg(200)->Arg(2000)->Complexity(benchmark::oN);

void BM_SqlStrings(benchmark::State& State) {
  RunParse(State, DatasetObject(20, static_cast<int>(State.range(0)), 0));
}
BENCHMARK(BM_SqlStrings)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity(benchmark::oN);

void BM_PersistentFields(benchmark::State& State) {
  RunParse(State, DatasetObject(20, 0, static_cast<int>(State.range(0))));
}
BENCHMARK(BM_PersistentFields)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

void BM_NestedChain(benchmark::State& State) {
  RunParse(State, NestedChain(static_cast<int>(State.range(0))));
}
BENCHMARK(BM_NestedChain)->Arg(5)->Arg(10)->Arg(20)->Arg(40)->Arg(400)->Complexity(benchmark::oN);

// The same chains with the memo of re-parsed nested objects switched off: the cost the
// ordered trial has by itself (2 to the power of the depth).
void BM_NestedChainWithoutMemo(benchmark::State& State) {
  const std::string Text = NestedChain(static_cast<int>(State.range(0)));
  TFormParser Parser;
  Parser.SetMemoEnabled(false);
  for (auto _ : State) {
    int Pos = 1;
    benchmark::DoNotOptimize(Parser.Parse(Text, "<object>", Pos));
  }
}
BENCHMARK(BM_NestedChainWithoutMemo)->Arg(5)->Arg(10)->Arg(15);

// One parser's construction: the 40 rules added and the grammar prepared.
void BM_PrepareGrammar(benchmark::State& State) {
  for (auto _ : State) {
    TFormParser Parser;
    Parser.PrepareGrammar();
    benchmark::DoNotOptimize(Parser.Prepared());
  }
}
BENCHMARK(BM_PrepareGrammar);

}  // namespace
