// Whole form files converted by the real BDE and IBX replacers, in text and in binary form.
#include <gtest/gtest.h>

#include <string>

#include "VKRTestUtil.h"
#include "platform/FileSystem.h"
#include "platform/FormResource.h"
#include "platform/ObjectTextToBinary.h"
#include "target/VKRReplacer.h"

namespace vkr {
namespace {

using test::ReadTargetFixture;

class VKRFormFile : public ::testing::Test {
 protected:
  void SetUp() override {
    Mem.MakeDir("/app", nullptr);
    Mem.MakeDir("/out", nullptr);
  }

  // The pre-scan and the rewriting of a run over the form file Bytes; the written file.
  std::string Rewrite(TComponentReplacer& Replacer, const std::string& Bytes) {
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
    EXPECT_TRUE(Mem.FileExists("/out/F.dfm"));
    std::string Out = Mem.FileExists("/out/F.dfm") ? Mem.Contents("/out/F.dfm") : "";
    Mem.RemoveFile("/out/F.dfm", nullptr);
    return Out;
  }

  TMemFileSystem Mem;
  TFileSystemScope Scope{Mem};
  TVKRReplacers R;
};

TEST_F(VKRFormFile, TextAndBinaryFormsOfBothModes) {
  for (const char* Mode : {"bde", "ibx"}) {
    SCOPED_TRACE(Mode);
    TVKRComponentReplacer& Replacer =
        std::string(Mode) == "bde" ? R.BDEReplacer() : R.IBXReplacer();
    const std::string Input = ReadTargetFixture(std::string("forms/") + Mode + ".input.dfm");
    const std::string Expected = ReadTargetFixture(std::string("forms/") + Mode + ".expected.dfm");
    ASSERT_FALSE(Input.empty());
    EXPECT_EQ(Rewrite(Replacer, Input), Expected);

    // The same form stored binary comes back binary, holding what the text form holds; the
    // streaming accepts every converted value.
    const std::string Stream = ObjectTextToBinary(Input);
    const std::string Out =
        Rewrite(Replacer, WriteFormResource(ResourceNameOfStream(Stream), Stream));
    const TFormResourceHeader H = ReadFormResourceHeader(Out, "out");
    EXPECT_EQ(Out.substr(H.DataOffset), ObjectTextToBinary(Expected));
  }
}

}  // namespace
}  // namespace vkr
