// The direct parse against the grammar engine: on every text and start position the two must
// leave the form parser in the same state (match, end, header, converted properties with their
// fates, nested objects, written text), also near the engine's depth bound.

#include "parsing/FormDirectParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "parsing/FormParserTestUtil.h"

namespace vkr {
namespace {

using test::Crlf;
using test::ReadFormFixture;

struct TOutcome {
  bool Ok = false;
  int Pos = 0;
  bool DepthExceeded = false;
  std::string Keyword, ObjName, ObjType, PropName;
  int PropCount = 0, StartPos = 0, NestLevel = 0, NestedCount = 0, NestedStart = 0;
  std::vector<std::pair<std::string, std::vector<std::string>>> Props;
  std::vector<std::string> Nested;
  std::vector<std::tuple<int, std::string, std::string, int, int, int>> Fates;
  std::string Written;

  bool operator==(const TOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TOutcome& O) {
  Out << (O.Ok ? "match" : "no match") << " pos " << O.Pos << (O.DepthExceeded ? " (too deep)" : "")
      << " [" << O.Keyword << " " << O.ObjName << ": " << O.ObjType << "] props";
  for (const auto& [Name, Lines] : O.Props) Out << " " << Name << "(" << Lines.size() << ")";
  Out << " nested " << O.Nested.size() << " fates " << O.Fates.size();
  return Out;
}

TOutcome Run(TFormParser& Parser, const std::string& Text, int Start) {
  TOutcome O;
  int Pos = Start;
  O.Ok = Parser.Parse(Text, "<object>", Pos);
  O.Pos = Pos;
  O.DepthExceeded = Parser.DepthExceeded();
  const TFormParseState& S = Parser.State();
  O.Keyword = S.Keyword;
  O.ObjName = S.ObjName;
  O.ObjType = S.ObjType;
  O.PropName = S.PropName;
  O.PropCount = S.PropCount;
  O.StartPos = S.StartPos;
  O.NestLevel = S.NestLevel;
  O.NestedCount = S.NestedCount;
  O.NestedStart = S.NestedStart;
  for (const TFormProperty& P : Parser.Properties()) O.Props.emplace_back(P.Name, P.Lines);
  O.Nested = Parser.NestedObjects();
  for (const TPropertyFate& F : Parser.PropertyFates())
    O.Fates.emplace_back(F.Pos, F.Name, F.Value, F.FirstOutput, F.OutputCount,
                         static_cast<int>(F.Note));
  Parser.WriteObject(1, O.Written);
  return O;
}

// Parses Text at Start both ways with the given depth bound and compares. The two parsers are
// made once: preparing the grammar costs more than parsing a small text.
void ExpectSame(const std::string& Text, int Start, int MaxDepth = TLL1Parser::kDefaultMaxDepth) {
  static TFormParser Engine, Direct;
  static const bool Ready = [] {
    for (TFormParser* P : {&Engine, &Direct}) {
      P->RecordFates = true;
      P->NewClassName = "TVKRQuery";
      P->OnGetDatabaseComponent = [](const std::string&, const std::string& Value, std::string& C) {
        if (Value.size() % 2 == 0) C = "Data." + Value;
      };
    }
    Engine.DirectParsing = false;
    return true;
  }();
  (void)Ready;
  Engine.SetMaxDepth(MaxDepth);
  Direct.SetMaxDepth(MaxDepth);
  const TOutcome A = Run(Engine, Text, Start);
  const TOutcome B = Run(Direct, Text, Start);
  EXPECT_EQ(A, B) << "start " << Start << ", depth bound " << MaxDepth << ", text:\n"
                  << Text.substr(0, 400);
}

// Every position where an object keyword begins, and the first character.
std::vector<int> Starts(const std::string& Text) {
  std::vector<int> Result{1};
  const std::string Lower = LowerCase(Text);
  for (const char* Word : {"object", "inherited", "inline"})
    for (size_t P = Lower.find(Word); P != std::string::npos; P = Lower.find(Word, P + 1))
      Result.push_back(static_cast<int>(P) + 1);
  std::sort(Result.begin(), Result.end());
  Result.erase(std::unique(Result.begin(), Result.end()), Result.end());
  return Result;
}

std::string Obj(const std::string& Body) {
  return Crlf("object Q: TQuery\n" + Body + "end\n");
}

TEST(FormDirectParser, SameAsTheEngineOnEveryCornerOfTheGrammar) {
  const std::string Cases[] = {
      Obj(""),
      Crlf("object Q: TQuery\nend"),
      "object Q: TQuery end",
      "inherited F:TForm1\r\nend\r\n",
      "INLINE F :\tTFrame\r\n  X = 1\r\nEND",
      "object A B end",
      "objectA: B end",
      Obj("  EndMargin = 5\n  Left = 1\n"),
      Crlf("object Q: TQuery\n  EndMargin = 5\n  garbage\n"),
      Obj("  Left = 1\n  Top=2\n  Width =3\n  Height= 4\n  Tag  =\t5\n"),
      Obj("  A = -12\n  B = +7\n  C = 1.5E+3\n  D = 2e-4\n  E = 3.25\n  F = 44927d\n  G = 1.\n"),
      Obj("  A = 1e\n"),
      Obj("  A = -\n"),
      Obj("  A = 1.5e+\n"),
      Obj("  A = 12D\n"),
      Obj("  S = 'It''s'#13#10'x'\n  T = ''\n  U = #65#66\n  V = '#'#\n"),
      Obj("  S = 'a' + 'b'\n"),
      Obj("  S = 'a'+'b'\n"),
      Obj("  S = 'a' +\n    'b' + 'c'\n"),
      Obj("  S =  'a' + 'b' + \n"),
      Obj("  S = 'a' + 'b' + 'c' + 'd' + 'e' + 'f' + x\n"),
      Obj("  S = 'open\n"),
      std::string("object Q: TQuery\r\n  S = 'a\0b'\r\nend\r\n", 33),
      Obj("  L.Strings = (\n    'select *'\n    'from t'#13\n    'where' + ' x')\n"),
      Obj("  L = ()\n  M = ( )\n  N = (\n  )\n  O = ('a' )\n  P = ( 'a' 'b' )\n"),
      Obj("  N = (1 2.5 -3)\n  M = (\n    1\n    2)\n  K = (1 'a')\n"),
      Obj("  S = [akLeft, akTop]\n  E = []\n  F = [ ]\n  G = [ a ,b , c ]\n  H = [a,]\n"),
      Obj("  R = Form1.Database1\n  C = clWindow\n  D = a.\n"),
      Obj("  Items = <\n    item\n      Caption = 'a'\n      Width = 10\n    end\n    item\n"
          "      Sub = <\n        item\n          X = 1\n        end>\n    end>\n"),
      Obj("  I = <>\n  J = < >\n  K = <item end>\n  L = <\n    item\n    end>\n"),
      Obj("  I = <\n    item\n      A = 1\n    end\n    item\n      B = 2\n    end\n"
          "    item\n      C = 3\n    end>\n"),
      Obj("  B = {\n    0A0B0C\n    FF}\n  C = {}\n  D = { }\n  E = {0G}\n  F = {\n    0A\n\n    "
          "0B\n  }\n"),
      Obj("  DatabaseName = 'Orders'\n  DatabaseName = 'DB'\n  DataSource = DS1\n"
          "  ParamData = <>\n  Params.Strings = (\n    'USER NAME=me')\n"),
      Obj("  object F1: TField\n    FieldName = 'A'\n  end\n  Left = 2\n"
          "    object F2: TField\n    end\n  object F3: TField\n    EndX = 1\n  end\n"),
      Obj("  object F1: TField\n    object G: TG\n      object H: TH\n        X = 1\n      end\n"
          "    end\n  end\n"),
      Obj("  object F1: TField\n    X = 1\n"),
      Obj("  Left = 1\n  = 2\n"),
      Obj("  Font.Style = [fsBold]\n  A.B.C = 1\n  A. = 2\n"),
  };
  for (const std::string& Text : Cases)
    for (const int Start : Starts(Text)) ExpectSame(Text, Start);
  // Outside the text, and at its end.
  ExpectSame(Obj(""), 0);
  ExpectSame(Obj(""), int(Obj("").size()) + 1);
}

// The fixtures and the fuzzers' corpus of form texts, as written and with random edits made of
// the characters and words the grammar turns on.
std::vector<std::string> SampleTexts() {
  std::vector<std::string> Texts;
  for (const char* Name : {"all_values.txt", "database.txt", "query_with_fields.txt"})
    Texts.push_back(ReadFormFixture(Name));
  const std::filesystem::path Corpus =
      std::filesystem::path(VKR_SOURCE_DIR) / "fuzz" / "corpus" / "form_parser";
  std::vector<std::filesystem::path> Files;
  for (const auto& Entry : std::filesystem::directory_iterator(Corpus))
    Files.push_back(Entry.path());
  std::sort(Files.begin(), Files.end());
  for (const auto& File : Files) {
    std::ifstream In(File, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    if (S.str().size() <= 4000) Texts.push_back(S.str());
  }
  return Texts;
}

std::string Mutate(std::string Text, std::mt19937& Random) {
  static const std::string Pieces[] = {
      " ", "\r\n", "\t", "'",   "''",   "#",       "#13",  "+",
      "-", ".",    "=",  ":",   "<",    ">",       "[",    "]",
      "(", ")",    "{",  "}",   ",",    "0",       "7",    "e",
      "d", "A",    "_",  "end", "item", "object ", "X = ", std::string(1, '\0')};
  const int Edits = 1 + static_cast<int>(Random() % 4);
  for (int I = 0; I < Edits && !Text.empty(); ++I) {
    const size_t At = Random() % (Text.size() + 1);
    const std::string& Piece = Pieces[Random() % std::size(Pieces)];
    switch (Random() % 3) {
      case 0:
        Text.insert(At, Piece);
        break;
      case 1:
        Text.erase(std::min(At, Text.size() - 1), 1 + Random() % 3);
        break;
      default:
        Text.replace(std::min(At, Text.size() - 1), 1, Piece);
        break;
    }
  }
  return Text;
}

TEST(FormDirectParser, SameAsTheEngineOnSamplesAndEditedSamples) {
  const std::vector<std::string> Texts = SampleTexts();
  ASSERT_GT(Texts.size(), 3u);
  std::mt19937 Random(20261212);
  for (const std::string& Text : Texts) {
    // Objects start at every keyword; a few of them per text tell as much as all.
    const std::vector<int> All = Starts(Text);
    for (size_t I = 0; I < All.size(); I += 1 + All.size() / 12) ExpectSame(Text, All[I]);
    for (int M = 0; M < 30; ++M) {
      const std::string Edited = Mutate(Text, Random);
      const std::vector<int> At = Starts(Edited);
      ExpectSame(Edited, At[Random() % At.size()]);
      if (::testing::Test::HasFailure()) return;  // one reported difference is enough
    }
  }
}

TEST(FormDirectParser, SameAsTheEngineNearTheDepthBound) {
  // Below its bound the engine fails deep texts; the direct parse must leave those to it.
  std::string Chain = "  X = 1\r\n";
  for (int I = 0; I < 12; ++I) Chain = "  object N: T\r\n" + Chain + "  end\r\n";
  std::string List = "  L = (\r\n";
  for (int I = 0; I < 60; ++I) List += "    'line' + #13 + 'more'\r\n";
  List += "  )\r\n";
  std::string Items = "  I = <";
  for (int I = 0; I < 20; ++I)
    Items += "\r\n    item\r\n      A.B.C = 1\r\n      S = [a, b]\r\n    end";
  Items += ">\r\n";
  std::vector<std::string> Texts = {"object Q: TQuery\r\n" + Chain + "end\r\n",
                                    "object Q: TQuery\r\n" + List + "end\r\n",
                                    "object Q: TQuery\r\n" + Items + "end\r\n"};
  for (const char* Name : {"all_values.txt", "query_with_fields.txt"})
    Texts.push_back(ReadFormFixture(Name));
  for (const std::string& Text : Texts) {
    // The smallest bound the engine parses the text with: below it the direct parse must hand
    // the text over; an estimate of the engine's depth that fell short by up to 40 calls would
    // show as a match in the 40 bounds below.
    int Low = 1, High = TLL1Parser::kDefaultMaxDepth;
    while (Low < High) {
      const int Mid = (Low + High) / 2;
      TFormParser Engine;
      Engine.DirectParsing = false;
      Engine.SetMaxDepth(Mid);
      int Pos = 1;
      Engine.Parse(Text, "<object>", Pos);
      if (Engine.DepthExceeded())
        Low = Mid + 1;
      else
        High = Mid;
    }
    for (int Bound = std::max(1, Low - 40); Bound <= Low + 2; ++Bound) ExpectSame(Text, 1, Bound);
  }
}

TEST(FormDirectParser, ConcatenationsThatFailLateStayLinear) {
  // Without remembering tried "+", each failed chain would be tried again without its blanks:
  // twice per link.
  std::string Value = "'a'";
  for (int I = 0; I < 400; ++I) Value += " + 'a'";
  ExpectSame(Obj("  S =  " + Value + " + \n"), 1);
  ExpectSame(Obj("  S =  " + Value + "\n"), 1);
  // Nested objects that never end, their first property glued to "end": each level is tried
  // again as an empty object, which doubled the work per level before nested objects were
  // remembered (found by fuzzing).
  std::string Open = "object F: T\r\n";
  for (int I = 0; I < 24; ++I) Open += "  object A: T\r\n endX = 1\r\n";
  ExpectSame(Open, 1);
}

}  // namespace
}  // namespace vkr
