// The conversion report of whole runs over the examples, checked against the files before and
// after the run: replaying the report's replacements and uses additions on each unit gives the
// converted unit exactly, and each converted form object shows exactly the report's outputs.
#include <gtest/gtest.h>

#include <sstream>

#include "RunTestUtil.h"
#include "host/HostIDE.h"
#include "replace/ConversionReport.h"
#include "replace/ReportWriters.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

using namespace vkr::test;

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> L;
  std::istringstream In(Text);
  std::string S;
  while (std::getline(In, S)) {
    if (!S.empty() && S.back() == '\r') S.pop_back();
    L.push_back(S);
  }
  return L;
}

bool IsIdentChar(char C) {
  return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}

// The next occurrence of Word as a whole identifier in Line from From on.
size_t FindWord(const std::string& Line, const std::string& Word, size_t From) {
  for (size_t P = Line.find(Word, From); P != std::string::npos; P = Line.find(Word, P + 1))
    if ((P == 0 || !IsIdentChar(Line[P - 1])) &&
        (P + Word.size() >= Line.size() || !IsIdentChar(Line[P + Word.size()])))
      return P;
  return std::string::npos;
}

// The unit as the report says the run rewrote it.
std::string Replay(const std::string& Before, const TReportFile& F) {
  std::vector<std::string> L = Lines(Before);
  std::vector<size_t> At(L.size() + 1, 0);
  struct Edit {
    int Line;
    std::string Old, New;
  };
  std::vector<Edit> Edits;
  for (const auto& R : F.Replacements) Edits.push_back({R.Line, R.OldText, R.NewText});
  for (const auto& U : F.UsesAdditions) {
    std::string New = U.After;
    for (const auto& Unit : U.Units) New += ", " + Unit;
    Edits.push_back({U.Line, U.After, New});
  }
  std::stable_sort(Edits.begin(), Edits.end(), [](auto& A, auto& B) { return A.Line < B.Line; });
  for (const Edit& E : Edits) {
    EXPECT_GE(E.Line, 1);
    EXPECT_LE(E.Line, static_cast<int>(L.size()));
    if (E.Line < 1 || E.Line > static_cast<int>(L.size())) continue;
    std::string& S = L[E.Line - 1];
    const size_t P = FindWord(S, E.Old, At[E.Line]);
    EXPECT_NE(P, std::string::npos) << F.FileName << ":" << E.Line << ": no " << E.Old;
    if (P == std::string::npos) continue;
    S.replace(P, E.Old.size(), E.New);
    At[E.Line] = P + E.New.size();
  }
  // A replacement may span lines (a declaration gains a field): split again.
  std::string Joined, Out;
  for (const auto& S : L) Joined += S + "\n";
  for (const auto& S : Lines(Joined)) Out += S + "\n";
  return Out;
}

// The names of the properties of the object whose header line is Header, in the form text.
std::vector<std::string> PropertiesOf(const std::string& Text, const std::string& Name,
                                      const std::string& Class) {
  std::vector<std::string> L = Lines(Text), Names;
  size_t I = 0;
  std::string Indent;
  for (; I < L.size(); ++I) {
    const size_t P = L[I].find("object " + Name + ": " + Class);
    if (P != std::string::npos && L[I].find_first_not_of(' ') == P &&
        L[I].size() == P + 9 + Name.size() + Class.size()) {
      Indent = std::string(P + 2, ' ');
      break;
    }
  }
  EXPECT_LT(I, L.size()) << "object " << Name << ": " << Class;
  for (++I; I < L.size(); ++I) {
    const std::string& S = L[I];
    if (S.compare(0, Indent.size(), Indent) != 0 || S.size() <= Indent.size()) break;
    if (S[Indent.size()] == ' ') continue;  // a continuation line
    const size_t Eq = S.find(" = ");
    if (Eq == std::string::npos) break;  // a nested object, or the end
    Names.push_back(S.substr(Indent.size(), Eq - Indent.size()));
  }
  return Names;
}

std::string FormText(const fs::path& P) {
  TRCData RC;
  std::string Text;
  Encoding Enc;
  bool Binary;
  TComponentReplacer::ReadForm(ReadBytes(P), RC, Text, Enc, Binary, P.string());
  return Text;
}

class ReportRun : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ReportRun, ReportMatchesTheConvertedFiles) {
  const auto [Example, Dpr] = GetParam();
  const bool Ibx = std::string(Example) == "ibx-inventory";
  WorkFolder W;
  const fs::path App = W.CopyIn(Examples() / Example, "app");
  const auto Before = Snapshot(App);

  TVKRReplacers Replacers;
  std::shared_ptr<THostIDE> Host = THostIDE::Create();
  BorlandIDEServices = Host->AsServices();
  ASSERT_TRUE(Host->OpenProject((App / Dpr).string(), true));
  TReplaceOptions& O = Replacers.ReplaceOptions();
  O.Dest = sdProject;
  O.Units.clear();
  for (int I = 0; I < Host->Project()->GetModuleCount(); ++I)
    O.Units += fs::path(Host->Project()->GetModule(I)->GetFileName()).filename().string() + "\r\n";
  O.BackupDir = (W.Root / "bk").string();
  O.WriteLog = false;
  TComponentReplacer& R =
      Ibx ? static_cast<TComponentReplacer&>(Replacers.IBXReplacer()) : Replacers.BDEReplacer();
  TConversionReport Report;
  Report.BeginRun(Ibx ? "IBX" : "BDE");
  R.SetReport(&Report);
  ASSERT_TRUE(R.Replace());
  R.SetReport(nullptr);
  BorlandIDEServices.reset();
  const auto After = Snapshot(App, {"bk"});

  ASSERT_FALSE(Report.Files().empty());
  int Objects = 0;
  for (const TReportFile& F : Report.Files()) {
    const std::string Rel = fs::path(F.FileName).lexically_relative(App).generic_string();
    SCOPED_TRACE(Rel);
    ASSERT_TRUE(Before.count(Rel));
    EXPECT_EQ(F.Changed, Before.at(Rel) != After.at(Rel));
    if (!F.IsForm) {
      std::string Want;
      for (const auto& S : Lines(After.at(Rel))) Want += S + "\n";
      EXPECT_EQ(Replay(Before.at(Rel), F), Want);
      continue;
    }
    const std::string Text = FormText(App / Rel);
    for (const TReportObject& Obj : F.Objects) {
      ++Objects;
      SCOPED_TRACE(Obj.Name);
      if (!Obj.Converted) continue;
      std::vector<std::string> Want;
      for (const auto& P : Obj.Properties)
        for (const auto& Out : P.Outputs) Want.push_back(Out.first);
      for (const auto& A : Obj.Added) Want.push_back(A.first);
      EXPECT_EQ(PropertiesOf(Text, Obj.Name, Obj.NewClass), Want);
      // A property the report calls dropped is not in the object any more.
      for (const auto& P : Obj.Properties) {
        if (P.Action == TPropertyAction::Dropped) {
          EXPECT_EQ(std::count(Want.begin(), Want.end(), P.Name), 0) << P.Name;
        }
      }
    }
  }
  EXPECT_GT(Objects, 0);
  // Every changed file of the run is in the report.
  for (const auto& [Rel, Bytes] : After)
    if (Before.count(Rel) && Before.at(Rel) != Bytes) {
      bool Listed = false;
      for (const TReportFile& F : Report.Files())
        Listed = Listed || fs::path(F.FileName).lexically_relative(App).generic_string() == Rel;
      EXPECT_TRUE(Listed) << Rel;
    }
  // Both written forms name every file.
  const std::string Json = ReportToJson(Report, App.string());
  const std::string Md = ReportToMarkdown(Report, App.string());
  for (const TReportFile& F : Report.Files()) {
    const std::string Rel = fs::path(F.FileName).lexically_relative(App).generic_string();
    EXPECT_NE(Json.find("\"file\": \"" + Rel + "\""), std::string::npos) << Rel;
    EXPECT_NE(Md.find("## " + Rel + "\n"), std::string::npos) << Rel;
  }
}

INSTANTIATE_TEST_SUITE_P(Examples, ReportRun,
                         ::testing::Values(std::pair{"bde-orders", "Orders.dpr"},
                                           std::pair{"ibx-inventory", "Inventory.dpr"}));

}  // namespace
}  // namespace vkr
