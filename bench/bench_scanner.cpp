// Throughput of the Pascal scanner, the UTF-16 conversions and the unit rewriting.
#include <benchmark/benchmark.h>

#include <string>

#include "parsing/PasParser.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "replace/ReplaceOptions.h"
#include "replace/Replacer.h"
#include "support/MemFileSystem.h"

namespace {

using namespace vkr;

// A unit of the usual shape, repeated to about Size bytes.
std::string MakeSource(size_t Size) {
  // Uses clause, class declaration, comments, a compiler directive, string literals and a hex
  // number, so the scanner meets a mix of token kinds.
  static const char kUnit[] =
      "unit Orders;\r\n\r\n{ Order entry: one TQuery per table. }\r\n\r\ninterface\r\n\r\n"
      "uses\r\n  Windows, SysUtils, Classes, Forms, DB, DBTables;\r\n\r\ntype\r\n"
      "  TOrdersForm = class(TForm)\r\n    Database1: TDatabase;\r\n    Orders: TQuery;\r\n"
      "    Customers: TTable; // the customer master\r\n    procedure FormCreate(Sender: "
      "TObject);\r\n"
      "  end;\r\n\r\nimplementation\r\n\r\n{$R *.DFM}\r\n\r\n"
      "procedure TOrdersForm.FormCreate(Sender: TObject);\r\nbegin\r\n"
      "  Orders.SQL.Text := 'select * from ORDERS where ID = :ID';\r\n"
      "  Orders.ParamByName('ID').AsInteger := $1F + 42;\r\n  Orders.Open;\r\nend;\r\n\r\nend.\r\n";
  std::string s;
  // The loop below stops at the first size at or above Size, so it overshoots by less than one
  // copy; reserving Size plus one copy avoids any reallocation.
  s.reserve(Size + sizeof kUnit);
  while (s.size() < Size) s += kUnit;
  return s;
}

void BM_ScanUnit(benchmark::State& state) {
  const std::string text = MakeSource(static_cast<size_t>(state.range(0)));
  // The parser is made once and rewound with ToBegin on each pass, so its construction is not
  // timed.
  TPasParser p(text);
  for (auto _ : state) {
    p.ToBegin();
    size_t tokens = 0;
    // Every token up to tkEnd is counted, and the count is passed to DoNotOptimize so the scan is
    // not dropped.
    for (int code = p.GetNext(); code != tkEnd; code = p.GetNext()) ++tokens;
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScanUnit)->Arg(1 << 20)->Arg(16 << 20);

void BM_Utf16RoundTrip(benchmark::State& state) {
  // The UTF-16 input is made once outside the loop; each pass times one decode plus one re-encode,
  // and the throughput counts UTF-16 bytes.
  const std::string utf16 = GetBytes(Encoding::Unicode, MakeSource(4 << 20));
  for (auto _ : state) {
    std::string back = GetBytes(Encoding::Unicode, GetString(Encoding::Unicode, utf16));
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(utf16.size()));
}
BENCHMARK(BM_Utf16RoundTrip);

void BM_RewriteUnit(benchmark::State& state) {
  TMemFileSystem mem;
  // The scope sends file operations to the in-memory file system, so the output lands in memory;
  // /out is created first for the output path.
  TFileSystemScope scope(mem);
  mem.MakeDir("/out", nullptr);
  TReplaceOptions options("BDE/IBX");
  TComponentReplacer r(FormParserClass(), "DBTables", ", Pellwick, VKR, Tarnix, VKRError", options);
  r.AddClass("TQuery", "TVKRQuery");
  r.AddClass("TTable", "TVKRTable");
  r.AddClass("TDatabase", "TVKRConnection");
  const std::string text = MakeSource(4 << 20);
  // Each pass rewrites the same 4 MiB source to the same output path, with the three class
  // mappings above.
  for (auto _ : state) r.RewriteUnit(text, "/app/Orders.pas", Encoding::Default, "/out/Orders.pas");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_RewriteUnit);

}  // namespace
