#pragma once
// The bodies of the fuzz targets: each reads one input as a whole file and checks a property
// that must hold for any input. Every error the system raises is a vkr::Exception with a
// message; anything else that escapes (a std::out_of_range, a TPropertyBroken) is a finding.
// The libFuzzer programs in this folder call them, and test_fuzz replays the committed corpora
// through the same functions in the normal build.

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "parsing/FormParser.h"
#include "parsing/PasParser.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "platform/StreamError.h"
#include "replace/Replacer.h"
#include "support/MemFileSystem.h"
#include "target/VKRReplacer.h"

namespace vkr::fuzz {

/// A property of a target that an input broke; never caught by the targets themselves.
class TPropertyBroken : public std::logic_error {
 public:
  /// Creates the finding with a description of the broken property.
  explicit TPropertyBroken(const std::string& What) : std::logic_error(What) {}
};

/// Raises TPropertyBroken with What unless Holds.
inline void Expect(bool Holds, const std::string& What) {
  if (!Holds) throw TPropertyBroken(What);
}

/// Text for a finding's message: control bytes and bytes above 126 as \xNN, so that a message
/// shows the whole text (a NUL would end it) and shows it unambiguously.
inline std::string Printable(std::string_view Text) {
  std::string Out;
  for (unsigned char C : Text) {
    if ((C >= 32 && C < 127) || C == '\n' || C == '\r' || C == '\t') {
      Out += static_cast<char>(C);
    } else {
      char Buf[8];
      std::snprintf(Buf, sizeof Buf, "\\x%02X", C);
      Out += Buf;
    }
  }
  return Out;
}

/// The file name the targets give their input, so that messages can be checked for it.
inline constexpr const char* kInputName = "/app/Fuzz.dfm";

/// An error about the input must name the input file.
inline void ExpectNamesFile(const Exception& E, const char* Name = kInputName) {
  Expect(std::string_view(E.what()).find(Name) != std::string_view::npos,
         std::string("error message does not name the file: ") + E.what());
}

/// Losslessness of the Pascal scanner: the token texts, in order, are the input, each token
/// starts where the previous one ended, and every token but the end is non-empty.
inline void ScanUnit(std::string_view Data) {
  TPasParser P{std::string(Data)};
  std::string Joined;
  std::size_t Expected = 0;
  for (int Code = P.GetNext(); Code != tkEnd; Code = P.GetNext()) {
    Expect(!P.Token().empty(), "empty token before the end");
    Expect(P.PrevPos() == Expected, "token does not start where the previous one ended");
    Joined.append(P.Token());
    Expected = P.PrevPos() + P.Token().size();
  }
  Expect(P.Token().empty(), "end token has a text");
  Expect(Joined == Data, "token texts do not reproduce the input");
}

/// The form parser on a text object: parsing never escapes with anything but a vkr::Exception,
/// and an object it accepted and wrote under its own class parses again.
inline void ParseFormObject(std::string_view Data) {
  static std::unique_ptr<TFormParser> Parser = FormParserClass()(FormParseStateClass());
  std::string Text(Data);
  int Pos = 1;
  try {
    Parser->NewClassName.clear();
    if (!Parser->Parse(Text, "<object>", Pos)) return;
    Expect(Pos >= 1 && static_cast<std::size_t>(Pos) <= Text.size() + 1, "end beyond the text");
    std::string Written;
    Parser->WriteObject(0, Written);
    int Again = 1;
    Expect(Parser->Parse(Written, "<object>", Again),
           "written object does not parse:\n" + Printable(Written));
  } catch (const Exception&) {
  }
}

/// The direct parse against the grammar engine: one text parsed with direct parsing on and off
/// leaves the form parser in the same state (match, end, header, converted properties with
/// their fates, nested objects, written text), or raises the same error.
inline void ParseFormObjectBothWays(std::string_view Data) {
  auto Make = [](bool Direct) {
    std::unique_ptr<TFormParser> P = FormParserClass()(FormParseStateClass());
    P->DirectParsing = Direct;
    P->RecordFates = true;
    // A new class and an alias look-up that answers for some values, so that the conversion
    // of properties takes its different ways.
    P->NewClassName = "TVKRQuery";
    P->OnGetDatabaseComponent = [](const std::string&, const std::string& Value,
                                   std::string& Component) {
      if (Value.size() % 2 == 0) Component = "Data." + Value;
    };
    return P;
  };
  static std::unique_ptr<TFormParser> Engine = Make(false), Direct = Make(true);
  const std::string Text(Data);
  auto Outcome = [&Text](TFormParser& P) {
    std::string O;
    int Pos = 1;
    try {
      const bool Ok = P.Parse(Text, "<object>", Pos);
      const TFormParseState& S = P.State();
      O = std::string(Ok ? "match" : "no match") + " at " + std::to_string(Pos) +
          (P.DepthExceeded() ? " (too deep)" : "") + "\nheader " + S.Keyword + " " + S.ObjName +
          ": " + S.ObjType + "\nstate " + S.PropName + " " + std::to_string(S.PropCount) + " " +
          std::to_string(S.StartPos) + " " + std::to_string(S.NestLevel) + " " +
          std::to_string(S.NestedCount) + " " + std::to_string(S.NestedStart) + "\n";
      for (const TFormProperty& Prop : P.Properties()) {
        O += "property " + Prop.Name + " =";
        for (const std::string& L : Prop.Lines) O += " [" + L + "]";
        O += "\n";
      }
      for (const TPropertyFate& F : P.PropertyFates())
        O += "fate " + std::to_string(F.Pos) + " " + F.Name + " = [" + F.Value + "] -> " +
             std::to_string(F.FirstOutput) + "+" + std::to_string(F.OutputCount) + " note " +
             std::to_string(static_cast<int>(F.Note)) + "\n";
      for (const std::string& N : P.NestedObjects()) O += "nested [" + N + "]\n";
      std::string Written;
      P.WriteObject(1, Written);
      O += "written [" + Written + "]";
    } catch (const Exception& E) {
      O = std::string("error ") + E.what();
    }
    return O;
  };
  const std::string A = Outcome(*Engine), B = Outcome(*Direct);
  Expect(A == B, "direct parsing differs from the engine\n--- engine\n" + Printable(A) +
                     "\n--- direct\n" + Printable(B) + "\n--- input\n" + Printable(Text));
}

/// The binary form reader: a component stream (or a whole binary form file) either fails with
/// an error naming the file, or gives a text that converts back to a stream giving the same text.
inline void ReadBinaryForm(std::string_view Data) {
  std::string Text;
  try {
    if (IsBinaryForm(Data)) {
      TFormResourceHeader H = ReadFormResourceHeader(Data, kInputName);
      Text = ObjectBinaryToText(Data.substr(H.DataOffset), kInputName, H.DataOffset);
    } else {
      Text = ObjectBinaryToText(Data, kInputName);
    }
  } catch (const EStreamError& E) {
    ExpectNamesFile(E);
    return;
  }
  std::string Stream;
  try {
    Stream = ObjectTextToBinary(Text, kInputName);
  } catch (const EStreamError& E) {
    Expect(false, std::string("text of a readable stream does not convert back: ") + E.what() +
                      "\n" + Text);
  }
  Expect(ObjectBinaryToText(Stream, kInputName) == Text,
         "text changes on a round trip:\n" + Printable(Text));
}

/// Text to binary and back: a text that converts gives a stream that converts to a text which
/// gives the very same stream again.
inline void TextToBinaryRoundTrip(std::string_view Data) {
  std::string Stream;
  try {
    Stream = ObjectTextToBinary(Data, kInputName);
  } catch (const EStreamError& E) {
    ExpectNamesFile(E);
    return;
  }
  std::string Text;
  try {
    Text = ObjectBinaryToText(Stream, kInputName);
  } catch (const EStreamError& E) {
    Expect(false, std::string("stream made from a text does not read: ") + E.what());
  }
  std::string Again;
  try {
    Again = ObjectTextToBinary(Text, kInputName);
  } catch (const EStreamError& E) {
    Expect(false,
           std::string("written text does not convert: ") + E.what() + "\n" + Printable(Text));
  }
  Expect(Again == Stream, "stream changes on a round trip:\n" + Printable(Text));
}

/// The Velkora replacers over an in-memory file system holding /app and /out.
class TRewriteBench {
 public:
  TRewriteBench() : scope_(mem_) {
    mem_.MakeDir("/app");
    mem_.MakeDir("/out");
  }
  /// The BDE replacer (its map covers the IBX classes' neighbours as well).
  TComponentReplacer& BDE() { return replacers_.BDEReplacer(); }
  /// The IBX replacer.
  TComponentReplacer& IBX() { return replacers_.IBXReplacer(); }
  /// Takes the output file Name away; nullopt when none was written.
  std::optional<std::string> TakeOutput(const std::string& Name) {
    if (!mem_.FileExists(Name)) return std::nullopt;
    std::string Out = mem_.Contents(Name);
    mem_.RemoveFile(Name);
    return Out;
  }

 private:
  TMemFileSystem mem_;
  TFileSystemScope scope_;
  TVKRReplacers replacers_;
};

/// The one bench of the process (the replacers register their classes once).
inline TRewriteBench& Bench() {
  static TRewriteBench B;
  return B;
}

/// Unit rewriting of one file with both replacers: no escape but a vkr::Exception, and a
/// rewritten unit rewritten again changes nothing (class names and uses additions are not
/// converted twice).
inline void RewriteUnitFile(std::string_view Data) {
  for (TComponentReplacer* R : {&Bench().BDE(), &Bench().IBX()}) {
    Encoding Enc{};
    std::string Text;
    TComponentReplacer::ReadText(Data, Enc, Text);
    R->Files().Clear();
    R->RewriteUnit(Text, "/app/Fuzz.pas", Enc, "/out/Fuzz.pas");
    std::optional<std::string> Out = Bench().TakeOutput("/out/Fuzz.pas");
    if (!Out) continue;
    TComponentReplacer::ReadText(*Out, Enc, Text);
    R->Files().Clear();
    R->RewriteUnit(Text, "/app/Fuzz.pas", Enc, "/out/Fuzz.pas");
    std::optional<std::string> Twice = Bench().TakeOutput("/out/Fuzz.pas");
    Expect(!Twice, "a converted unit changes again:\n" + Printable(*Out) + "\n---\n" +
                       Printable(Twice.value_or("")));
  }
  Bench().BDE().Files().Clear();
  Bench().IBX().Files().Clear();
}

/// Form rewriting of one file with both replacers: a form the streaming accepts before the
/// rewriting is still accepted after it (text forms as text, binary forms as binary files),
/// and a damaged form fails with an error naming the file.
inline void RewriteFormFile(std::string_view Data) {
  for (TComponentReplacer* R : {&Bench().BDE(), &Bench().IBX()}) {
    TRCData RC;
    std::string Text;
    Encoding Enc{};
    bool IsBinary = false;
    try {
      TComponentReplacer::ReadForm(Data, RC, Text, Enc, IsBinary, kInputName);
    } catch (const EStreamError& E) {
      ExpectNamesFile(E);
      return;
    }
    std::size_t Nul = Text.find('\0');
    if (Nul != std::string::npos) Text.resize(Nul);
    bool WasValid = true;
    try {
      ObjectTextToBinary(Text, kInputName);
    } catch (const EStreamError&) {
      WasValid = false;
    }
    try {
      R->RewriteForm(Text, "/out/Fuzz.dfm", RC, IsBinary, Enc);
    } catch (const Exception& E) {
      Expect(!WasValid, std::string("a valid form fails to rewrite: ") + E.what());
      continue;
    }
    std::optional<std::string> Out = Bench().TakeOutput("/out/Fuzz.dfm");
    if (!Out || !WasValid) continue;
    try {
      TRCData RC2;
      std::string Text2;
      bool Binary2 = false;
      TComponentReplacer::ReadForm(*Out, RC2, Text2, Enc, Binary2, "/out/Fuzz.dfm");
      Expect(Binary2 == IsBinary, "the form changed between text and binary");
      ObjectTextToBinary(Text2, "/out/Fuzz.dfm");
    } catch (const EStreamError& E) {
      Expect(false, std::string("a valid form is broken by the rewriting: ") + E.what() +
                        "\n--- input\n" + Printable(Text));
    }
  }
}

/// A fuzz target: its name (the folder of its corpus) and its body.
struct TFuzzTarget {
  const char* Name;                    ///< folder name below fuzz/corpus
  void (*Run)(std::string_view Data);  ///< the body
};

/// Every target, in the order of the fuzz programs.
inline constexpr TFuzzTarget kFuzzTargets[] = {
    {"scanner", ScanUnit},
    {"form_parser", ParseFormObject},
    {"form_parser_diff", ParseFormObjectBothWays},
    {"binary_reader", ReadBinaryForm},
    {"text_to_binary", TextToBinaryRoundTrip},
    {"unit_rewrite", RewriteUnitFile},
    {"form_rewrite", RewriteFormFile},
};

}  // namespace vkr::fuzz
