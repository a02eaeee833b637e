// Form inheritance across a run: class declarations of units, object trees of forms, and the
// ancestor's object behind an inherited object, through descendant forms and frames.
#include "replace/FormAncestry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/StringUtils.h"

namespace vkr {
namespace {

const TFormAncestry::TIsMapped kQueryMapped = [](const std::string& C) {
  return SameText(C, "TQuery");
};

void Learn(TFormAncestry& A, const std::string& FileName, std::string_view Text) {
  A.LearnForm(FileName, Text, kQueryMapped);
}

// Root class, then "keyword name type" per object down to the inherited one.
TAncestorAnswer ResolveChain(const TFormAncestry& A, const std::string& RootClass,
                             const std::vector<TFormHeader>& Objects) {
  std::vector<TFormHeader> Chain{{"inherited", "Root", RootClass}};
  Chain.insert(Chain.end(), Objects.begin(), Objects.end());
  return A.Resolve(Chain, kQueryMapped);
}

TEST(FormAncestry, ClassDeclarationsAreReadWhateverTheirSpelling) {
  TFormAncestry A;
  A.LearnUnit(
      "unit U;\r\ninterface\r\ntype\r\n"
      "  TA = class(TBase)\r\n    Q: TQuery;\r\n  end;\r\n"
      "  TB = class sealed (Vcl.Forms.TBase2, IUnknown) end;\r\n"
      "  { TC = class(TBase) } // TC = class(TBase)\r\n"
      "  TD = class;\r\n  TMeta = class of TBase;\r\n  TD = class(TBase) end;\r\n"
      "  TE = packed class(TBase) end;\r\n"
      "  TF = class\r\n  end;\r\nimplementation\r\nend.\r\n");
  Learn(A, "/a/Base.dfm", "object Base: TBase\r\n  object Q: TQuery\r\n  end\r\nend\r\n");
  Learn(A, "/a/Base2.dfm", "object Base2: TBase2\r\n  object Q: TQuery\r\n  end\r\nend\r\n");
  const TFormHeader Q{"inherited", "Q", "TQuery"};
  for (const char* C : {"TA", "TB", "TD", "TE", "ta"}) {
    SCOPED_TRACE(C);
    EXPECT_EQ(ResolveChain(A, C, {Q}).Kind, TAncestorKind::Converted);
  }
  EXPECT_EQ(ResolveChain(A, "TB", {Q}).AncestorForm, "/a/Base2.dfm");
  for (const char* C : {"TC", "TF", "TMeta"}) {
    SCOPED_TRACE(C);
    EXPECT_EQ(ResolveChain(A, C, {Q}).Kind, TAncestorKind::Undeclared);
  }
}

TEST(FormAncestry, ChainsFramesAndWhatStopsThem) {
  TFormAncestry A;
  A.LearnUnit(
      "type TfrmChild = class(TfrmBase) end; TfrmGrand = class(TfrmChild) end;\r\n"
      "TLost = class(TMissing) end; TDupChild = class(TDup) end;\r\n"
      "TCycA = class(TCycB) end; TCycB = class(TCycA) end;\r\n"
      "TConf = class(TfrmBase) end; TLower = class(tfrmbase) end;");
  A.LearnUnit("type TConf = class(TOther) end;");
  Learn(A, "/a/Base.dfm",
        "object frmBase: TfrmBase\r\n"
        "  object Q: TQuery\r\n    ParamData = <\r\n      item\r\n        Name = 'A'\r\n"
        "      end>\r\n    object QF: TQuery\r\n    end\r\n  end\r\n"
        "  object Extra: TQuery\r\n    object EX: TQuery\r\n    end\r\n  end\r\n"
        "  object U: TUnmapped\r\n  end\r\n"
        "  inline Frame11: TFrame1\r\n    inherited FQ: TQuery\r\n    end\r\n  end\r\n"
        "end\r\n");
  Learn(A, "/a/Child.dfm",
        "inherited frmChild: TfrmChild\r\n  inherited Q: TQuery\r\n  end\r\n"
        // a name the ancestor has too: what is below it cannot come from there
        "  object Extra: TQuery\r\n  end\r\nend\r\n");
  Learn(A, "/a/Frame1.dfm", "object Frame1: TFrame1\r\n  object FQ: TQuery\r\n  end\r\nend\r\n");
  Learn(A, "/a/Dup1.dfm", "object Dup1: TDup\r\nend\r\n");
  Learn(A, "/b/Dup1.dfm", "object Dup1: TDup\r\nend\r\n");
  Learn(A, "/a/CycA.dfm", "inherited CycA: TCycA\r\n  inherited Q: TQuery\r\n  end\r\nend\r\n");
  Learn(A, "/a/CycB.dfm", "inherited CycB: TCycB\r\n  inherited Q: TQuery\r\n  end\r\nend\r\n");

  const TFormHeader Q{"inherited", "Q", "TQuery"};
  const struct {
    const char* Root;
    std::vector<TFormHeader> Objects;
    TAncestorKind Kind;
    const char* AncestorClass;
    const char* AncestorForm;
  } Cases[] = {
      // grandchild -> child (inherited there) -> base (object there)
      {"TfrmGrand", {Q}, TAncestorKind::Converted, "TfrmChild", "/a/Child.dfm"},
      {"TfrmGrand",
       {Q, {"inherited", "QF", "TQuery"}},
       TAncestorKind::Converted,
       "TfrmChild",
       "/a/Child.dfm"},
      // a frame instance the ancestor form holds, and one of the form itself
      {"TfrmGrand",
       {{"inherited", "Frame11", "TFrame1"}, {"inherited", "FQ", "TQuery"}},
       TAncestorKind::Converted,
       "TfrmChild",
       "/a/Child.dfm"},
      {"TfrmAnything",
       {{"inline", "Frame22", "TFrame1"}, {"inherited", "FQ", "TQuery"}},
       TAncestorKind::Converted,
       "TFrame1",
       "/a/Frame1.dfm"},
      // found, but not converted: another class, no such object, nothing below a new object
      {"TfrmChild",
       {{"inherited", "U", "TQuery"}},
       TAncestorKind::NotConverted,
       "TfrmBase",
       "/a/Base.dfm"},
      {"TfrmGrand",
       {{"inherited", "Gone", "TQuery"}},
       TAncestorKind::NotConverted,
       "TfrmChild",
       "/a/Child.dfm"},
      {"TfrmChild",
       {Q, {"inherited", "QG", "TQuery"}},
       TAncestorKind::NotConverted,
       "TfrmBase",
       "/a/Base.dfm"},
      {"TfrmGrand",
       {{"inherited", "Extra", "TQuery"}, {"inherited", "EX", "TQuery"}},
       TAncestorKind::NotConverted,
       "TfrmChild",
       "/a/Child.dfm"},
      {"TCycA", {Q}, TAncestorKind::NotConverted, "TCycB", "/a/CycB.dfm"},
      {"TLower", {Q}, TAncestorKind::Converted, "tfrmbase", "/a/Base.dfm"},
      // the ancestor is not to be found in this run
      {"TLost", {Q}, TAncestorKind::NoForm, "TMissing", ""},
      {"TDupChild", {Q}, TAncestorKind::Ambiguous, "TDup", ""},
      {"TNobody", {Q}, TAncestorKind::Undeclared, "TNobody", ""},
      {"TConf", {Q}, TAncestorKind::Undeclared, "TConf", ""},
  };
  // The same answers once the trees no lookup reaches are dropped.
  for (const bool Dropped : {false, true}) {
    if (Dropped) A.DropUnreachable();
    for (const auto& C : Cases) {
      SCOPED_TRACE(std::string(C.Root) + " " + C.Objects.back().Name + (Dropped ? " dropped" : ""));
      const TAncestorAnswer R = ResolveChain(A, C.Root, C.Objects);
      EXPECT_EQ(R.Kind, C.Kind);
      EXPECT_EQ(R.AncestorClass, C.AncestorClass);
      EXPECT_EQ(R.AncestorForm, C.AncestorForm);
    }
  }
}

TEST(FormAncestry, LargeTreesKeepEveryObjectAndTheFirstOfEachName) {
  // Enough objects for the table to grow many times, a name given twice (the first counts),
  // and an unnamed object, whose key is its parent's path as before.
  TFormAncestry A;
  A.LearnUnit("type TfrmChild = class(TfrmBase) end;");
  std::string Base = "object frmBase: TfrmBase\r\n";
  for (int I = 0; I < 5000; ++I) Base += "  object Q" + std::to_string(I) + ": TQuery\r\n  end\r\n";
  Base += "  inline Q7: TFrame1\r\n  end\r\n  object TQuery\r\n  end\r\nend\r\n";
  Learn(A, "/a/Base.dfm", std::string(Base));  // a copy, gone before the questions
  for (int I : {0, 7, 2048, 4999}) {
    const std::string Name = "q" + std::to_string(I);
    SCOPED_TRACE(Name);
    const TAncestorAnswer R = ResolveChain(A, "TfrmChild", {{"inherited", Name, "TQuery"}});
    EXPECT_EQ(R.Kind, TAncestorKind::Converted);
    EXPECT_EQ(R.AncestorForm, "/a/Base.dfm");
  }
  EXPECT_EQ(ResolveChain(A, "TfrmChild", {{"inherited", "Q5000", "TQuery"}}).Kind,
            TAncestorKind::NotConverted);
  EXPECT_EQ(ResolveChain(A, "TfrmChild", {{"inherited", "", "TQuery"}}).Kind,
            TAncestorKind::Converted);
}

}  // namespace
}  // namespace vkr
