// Speed of the form file work on generated forms (bench/gen, fixed seed): binary-to-text and
// text-to-binary streaming in MB/s, the Velkora form parser in objects per second on the
// dataset objects of those forms, and whole form rewriting (read, convert, write) in MB/s.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "parsing/FormParser.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "replace/Replacer.h"
#include "support/MemFileSystem.h"
#include "target/VKRClasses.h"
#include "target/VKRFormParser.h"
#include "target/VKRReplacer.h"

namespace {

namespace fs = std::filesystem;
using namespace vkr;

// The forms of one generated project, split by kind, read once per program.
struct FormSet {
  std::vector<std::string> Binary;   // whole binary form files (resource header first)
  std::vector<std::string> Text;     // text form files
  std::vector<std::string> Objects;  // dataset objects cut out of the text forms
  int64_t BinaryBytes = 0;
  int64_t TextBytes = 0;
};

// Offset of the component stream behind a binary form file's resource header.
size_t StreamStart(const std::string& File) {
  size_t P = File.find('\0', 3);
  return P + 1 + 2 + 4;
}

// Cuts the dataset objects (their "object" line to the matching "end" of equal indentation)
// out of a text form.
void CutDatasets(const std::string& Form, std::vector<std::string>& Out) {
  static const char* const Classes[] = {": TQuery\r",   ": TTable\r",   ": TStoredProc\r",
                                        ": TwwQuery\r", ": TwwTable\r", ": TwwStoredProc\r"};
  size_t Line = 0;
  while (Line < Form.size()) {
    size_t Eol = Form.find('\n', Line);
    if (Eol == std::string::npos) break;
    std::string_view L(Form.data() + Line, Eol - Line + 1);
    size_t Ind = L.find_first_not_of(' ');
    bool Dataset = false;
    if (L.substr(Ind, 7) == "object ")
      for (const char* C : Classes) Dataset = Dataset || L.find(C) != std::string_view::npos;
    if (Dataset) {
      std::string EndLine = std::string(Ind, ' ') + "end\r\n";
      size_t End = Form.find("\n" + EndLine, Line);
      Out.push_back(Form.substr(Line + Ind, End + 1 + EndLine.size() - Line - Ind));
      Line = End + 1 + EndLine.size();
    } else {
      Line = Eol + 1;
    }
  }
}

const FormSet& Forms() {
  static const FormSet Set = [] {
    FormSet S;
    fs::path Dir = fs::temp_directory_path() / "vkr-bench-forms";
    fs::remove_all(Dir);
    std::string Cmd = "python3 '" VKR_SOURCE_DIR "/bench/gen' '" + Dir.string() +
                      "' --units 60 --seed 7 2>/dev/null";
    if (std::system(Cmd.c_str()) != 0) return S;
    for (const auto& E : fs::recursive_directory_iterator(Dir)) {
      if (E.path().extension() != ".dfm") continue;
      std::string Bytes;
      FileSystem().ReadFile(E.path().string(), Bytes);
      if (Bytes.compare(0, 3, std::string("\xFF\x0A\x00", 3)) == 0) {
        S.BinaryBytes += static_cast<int64_t>(Bytes.size());
        S.Binary.push_back(std::move(Bytes));
      } else {
        CutDatasets(Bytes, S.Objects);
        S.TextBytes += static_cast<int64_t>(Bytes.size());
        S.Text.push_back(std::move(Bytes));
      }
    }
    fs::remove_all(Dir);
    return S;
  }();
  return Set;
}

bool Ready(benchmark::State& State) {
  if (Forms().Binary.empty() || Forms().Text.empty()) {
    State.SkipWithError("bench/gen did not run (python3 missing?)");
    return false;
  }
  return true;
}

void BM_BinaryToText(benchmark::State& State) {
  if (!Ready(State)) return;
  for (auto _ : State)
    for (const std::string& F : Forms().Binary) {
      size_t S = StreamStart(F);
      benchmark::DoNotOptimize(ObjectBinaryToText(std::string_view(F).substr(S)));
    }
  State.SetBytesProcessed(State.iterations() * Forms().BinaryBytes);
  State.counters["files"] = static_cast<double>(Forms().Binary.size());
}
BENCHMARK(BM_BinaryToText)->Unit(benchmark::kMillisecond);

void BM_TextToBinary(benchmark::State& State) {
  if (!Ready(State)) return;
  for (auto _ : State)
    for (const std::string& F : Forms().Text) benchmark::DoNotOptimize(ObjectTextToBinary(F));
  State.SetBytesProcessed(State.iterations() * Forms().TextBytes);
  State.counters["files"] = static_cast<double>(Forms().Text.size());
}
BENCHMARK(BM_TextToBinary)->Unit(benchmark::kMillisecond);

// Every dataset object parsed, converted and written as a form rewriting does it; argument 1
// parses by direct calls (the default), 0 with the grammar engine.
void BM_FormParserObjects(benchmark::State& State) {
  if (!Ready(State)) return;
  RegisterVKRClasses();
  TVKRFormParser Parser;
  Parser.NewClassName = "TVKRQuery";
  Parser.DirectParsing = State.range(0) != 0;
  State.SetLabel(Parser.DirectParsing ? "direct" : "engine");
  std::string Out;
  int64_t Bytes = 0;
  for (const std::string& O : Forms().Objects) Bytes += static_cast<int64_t>(O.size());
  for (auto _ : State)
    for (const std::string& O : Forms().Objects) {
      int Pos = 1;
      if (!Parser.Parse(O, "<object>", Pos)) State.SkipWithError("an object did not parse");
      Parser.WriteObject(1, Out);
      benchmark::DoNotOptimize(Out);
    }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Forms().Objects.size()));
  State.SetBytesProcessed(State.iterations() * Bytes);
}
BENCHMARK(BM_FormParserObjects)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// ReadForm and RewriteForm over every generated form with the BDE replacer, outputs in memory.
// Arg 1: the complete conversion, with what it adds per run (every form's object tree learnt,
// nested objects converted too).
void BM_RewriteForms(benchmark::State& State) {
  if (!Ready(State)) return;
  TMemFileSystem Mem;
  TFileSystemScope Scope(Mem);
  Mem.MakeDir("/out", nullptr);
  TVKRReplacers Replacers;
  TComponentReplacer& R = Replacers.BDEReplacer();
  const bool Complete = State.range(0) == 1;
  Replacers.ReplaceOptions().CompleteConversion = Complete;
  std::vector<const std::string*> All;
  for (const std::string& F : Forms().Binary) All.push_back(&F);
  for (const std::string& F : Forms().Text) All.push_back(&F);
  for (auto _ : State) {
    std::vector<TFormText> Read(All.size());
    for (size_t I = 0; I < All.size(); ++I) {
      TFormText& T = Read[I];
      TComponentReplacer::ReadForm(*All[I], T.RC, T.Text, T.Enc, T.IsBinary);
      T.Text.resize(std::min(T.Text.size(), T.Text.find('\0')));
      if (Complete) R.LearnFormAncestry("/app/" + std::to_string(I) + ".dfm", T);
    }
    for (const TFormText& T : Read) R.RewriteForm(T.Text, "/out/Form.dfm", T.RC, T.IsBinary, T.Enc);
    R.Ancestry().Clear();
  }
  State.SetBytesProcessed(State.iterations() * (Forms().BinaryBytes + Forms().TextBytes));
}
BENCHMARK(BM_RewriteForms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
