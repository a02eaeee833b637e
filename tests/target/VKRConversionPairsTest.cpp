// Conversions by the real BDE and IBX replacers as fixture pairs found by folder:
// tests/fixtures/target/<bde|ibx>/<case>/input/<file> against expected/<file>. A ".txt" file is
// one form object, converted by the replacer's form parser with the database lookup a project's
// pre-scan fills in; a ".dfm" file is a whole form, rewritten as text and again stored binary.
#include <gtest/gtest.h>

#include <string>

#include "FixturePairs.h"
#include "VKRTestUtil.h"
#include "platform/FileSystem.h"
#include "platform/FormResource.h"
#include "platform/ObjectTextToBinary.h"
#include "support/MemFileSystem.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

namespace fs = std::filesystem;
using test::FindFixturePairs;
using test::MatchesExpected;
using test::ReadFixture;

class VKRConversionPairs : public ::testing::Test {
 protected:
  void SetUp() override {
    Mem.MakeDir("/app", nullptr);
    Mem.MakeDir("/out", nullptr);
  }

  // The object that Text holds, converted to the class the replacer maps its type to.
  std::string ConvertOne(TVKRComponentReplacer& Replacer, const std::string& Text) {
    Replacer.Databases().Clear();
    Replacer.Databases().Add("dbdemos=Form1.Database1");
    const size_t Colon = Text.find(':');
    const size_t Eol = Text.find('\n');
    const std::string ObjType = Text.substr(Colon + 2, Eol - Colon - 3);
    std::string NewClass;
    if (!Replacer.FindClass(ObjType, NewClass)) return "<no class for " + ObjType + ">";
    return test::ConvertObject(Replacer.FormParser(), Text, 1, NewClass);
  }

  // The pre-scan and the rewriting of a run over the form file Bytes; the written file.
  std::string RewriteForm(TComponentReplacer& Replacer, const std::string& Bytes) {
    Mem.WriteFile("/app/F.dfm", Bytes);
    Replacer.Databases().Clear();
    Replacer.ScanDatabases("/app/F.dfm");
    TRCData RC;
    std::string Text;
    Encoding Enc;
    bool IsBinary = false;
    TComponentReplacer::ReadForm(Bytes, RC, Text, Enc, IsBinary, "/app/F.dfm");
    Replacer.Log().Open("/out/log.txt");
    Replacer.RewriteForm(Text, "/out/F.dfm", RC, IsBinary, Enc);
    Replacer.Log().Close();
    std::string Out = Mem.FileExists("/out/F.dfm") ? Mem.Contents("/out/F.dfm") : "<no output>";
    Mem.RemoveFile("/out/F.dfm", nullptr);
    return Out;
  }

  TMemFileSystem Mem;
  TFileSystemScope Scope{Mem};
  TVKRReplacers R;
};

TEST_F(VKRConversionPairs, EveryCaseConvertsAsExpected) {
  int Count = 0;
  for (const char* Mode : {"bde", "ibx"}) {
    TVKRComponentReplacer& Replacer =
        std::string(Mode) == "bde" ? R.BDEReplacer() : R.IBXReplacer();
    for (const auto& P : FindFixturePairs(fs::path(VKR_FIXTURES_DIR) / "target" / Mode)) {
      SCOPED_TRACE(P.Input.string());
      ++Count;
      const std::string Input = ReadFixture(P.Input);
      if (P.Input.extension() == ".txt") {
        EXPECT_TRUE(MatchesExpected(ConvertOne(Replacer, test::WithCrLf(Input)), P.Expected,
                                    /*LfOnly=*/true));
        continue;
      }
      EXPECT_TRUE(MatchesExpected(RewriteForm(Replacer, Input), P.Expected));
      // The same form stored binary comes back binary, holding what the text form holds; the
      // streaming accepts every converted value.
      const std::string Stream = ObjectTextToBinary(Input);
      const std::string Out =
          RewriteForm(Replacer, WriteFormResource(ResourceNameOfStream(Stream), Stream));
      const TFormResourceHeader H = ReadFormResourceHeader(Out, "out");
      EXPECT_EQ(Out.substr(H.DataOffset), ObjectTextToBinary(ReadFixture(P.Expected)));
    }
  }
  EXPECT_GT(Count, 0) << "no fixture pairs under " << VKR_FIXTURES_DIR << "/target";
}

}  // namespace
}  // namespace vkr
