#include "replace/FormRewriter.h"

#include <algorithm>
#include <memory>
#include <span>

#include "parsing/FormParser.h"
#include "platform/Exception.h"
#include "platform/FaultInjection.h"
#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "replace/BinaryOutputs.h"
#include "replace/ConversionReport.h"
#include "replace/LogEntries.h"
#include "replace/Replacer.h"
#include "resources/RExpertRes.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

bool IsIndentChar(char c) {
  return c == ' ' || c == '\t';
}

// see note [layout around a converted object]:
// The form parser writes a converted object with its own indentation in front of the first line
// and a line break after its END, and the parse has consumed the blanks and line breaks after
// that END, the next line's indentation included. So the indentation already written in front
// of the OBJECT keyword is taken back (when it is all that stands on its line), and the scanner
// resumes at the start of the next line's indentation: the lines around the object stay as
// they were, and the object's own lines come out as the parser lays them out.

// Takes back the blanks at the end of Out when only they stand on the last line.
void DropLineIndent(std::string& Out) {
  size_t i = Out.size();
  while (i > 0 && IsIndentChar(Out[i - 1])) --i;
  if (i == 0 || Out[i - 1] == '\n' || Out[i - 1] == '\r') Out.resize(i);
}

// The 0-based offset at which scanning resumes after a parse that ended at the 1-based Pos;
// the look back for the line's start stops at Base, where the scan last resumed.
size_t ResumeOffset(const std::string& Text, size_t Base, int Pos) {
  size_t j = static_cast<size_t>(Pos - 1);
  while (j > Base && IsIndentChar(Text[j - 1])) --j;
  if (j > Base && (Text[j - 1] == '\n' || Text[j - 1] == '\r')) return j;
  return static_cast<size_t>(Pos - 1);
}

}  // namespace

TFormRewriter::TFormRewriter(TComponentReplacer& Owner, TFileSystem& Fs, bool KeepSums)
    : FOwner(Owner),
      FFs(Fs),
      FReport(Owner.Report()),
      FKeepSums(KeepSums),
      FCompleting(Owner.Completing()) {}

void TFormRewriter::ReadForm(std::string_view Bytes, TRCData& RC, std::string& Text, Encoding& Enc,
                             bool& IsBinary, const std::string& FileName) {
  IsBinary = IsBinaryForm(Bytes);
  Enc = Encoding::Default;
  if (!IsBinary) {
    TDecodedText decoded = DecodeText(Bytes);
    Enc = decoded.Enc;
    Text = std::move(decoded.Text);
    return;
  }
  TFormResourceHeader header = ReadFormResourceHeader(Bytes, FileName);
  RC.Name = header.Name;
  RC.Size = static_cast<std::int32_t>(header.Size);
  Text = ObjectBinaryToText(Bytes.substr(header.DataOffset), FileName, header.DataOffset);
}

void TFormRewriter::ReadForm(std::string&& Bytes, TRCData& RC, std::string& Text, Encoding& Enc,
                             bool& IsBinary, const std::string& FileName) {
  if (IsBinaryForm(Bytes)) {
    ReadForm(std::string_view(Bytes), RC, Text, Enc, IsBinary, FileName);
    std::string().swap(Bytes);
    return;
  }
  IsBinary = false;
  TDecodedText decoded = DecodeText(std::move(Bytes));
  Enc = decoded.Enc;
  Text = std::move(decoded.Text);
}

TRewriteOutcome TFormRewriter::Rewrite(const std::string& Text, const std::string& OutName,
                                       const TRCData& RC, bool IsBinary, Encoding Enc,
                                       std::string* Release) {
  FOut.reserve(Text.size() * 2 + 256);  // as in TUnitRewriter::Rewrite
  if (FReport) FReport->FormFile(IsBinary);
  TPasParser parser(TTextView{Text});
  Walk(parser, Text);

  std::string_view Before = Text;
  if (Release && FChanges > 0 && !FOwner.SinksReadBefore()) {
    // Given up before the sinks read the output: a huge form's facts are not read beside both.
    std::string().swap(*Release);
    Before = {};
  }
  FOwner.NoteRewritten(FOwner.CurrentFile(), true, Before,
                       FChanges > 0 ? std::string_view(FOut) : std::string_view(Text));
  TLogWriter& log = FOwner.Log();
  log.WriteLine(ChangesEntry(FChanges));
  for (const std::string& w : FWarnings) log.WriteLine(Format(res::SLogWarning, w.c_str()));
  TRewriteOutcome outcome;
  outcome.Changes = FChanges;
  outcome.Warnings = std::move(FWarnings);
  outcome.ManualWork = std::move(FManualWork);
  if (FChanges > 0) {
    if (Release) std::string().swap(*Release);  // a huge form is not held twice beside its output
    outcome.Changed = true;
    TBinaryOutputs* later = FOwner.BinaryOutputs();
    if (later) later->Settle();  // outputs are written in list order: a form may come twice
    if (IsBinary && later && later->Defer(FOwner.CurrentFile(), FOut, OutName, RC.Name))
      outcome.OutputPending = true;
    else
      outcome.Sum = Save(FOut, OutName, RC, IsBinary, Enc);
  }
  return outcome;
}

void TFormRewriter::Walk(TPasParser& Parser, const std::string& Text) {
  // The scanner and the form parser both work on this one text; after a converted object the
  // scan resumes behind it (at FBase) rather than on a copy of the rest.
  FText = &Text;
  FParserHasText = false;
  for (int code = Parser.GetNext(); code != tkEnd; code = Parser.GetNext()) {
    const std::string_view token = Parser.Token();
    switch (code) {
      case tkIdent:
        if (OnIdent(Parser, token)) continue;
        break;
      case kwEnd:
        --FDepth;
        break;
      case kwInherited:
      case kwInline:
        // Only the complete conversion looks at descendants' objects.
        if (FCompleting)
          OnHeader(Parser, token);
        else
          ++FDepth;
        break;
      case kwItem:
        ++FDepth;
        break;
      case kwObject:
        OnHeader(Parser, token);
        break;
      default:
        break;
    }
    FOut += token;
  }
}

void TFormRewriter::OnHeader(TPasParser& Parser, std::string_view Keyword) {
  FObj.NameExpected = true;
  FObjPos = Parser.PrevPos();
  FOutPos = FOut.size();
  FKeyword = Keyword;
  ++FDepth;
}

bool TFormRewriter::OnIdent(TPasParser& Parser, std::string_view Token) {
  if (FObj.NameExpected) {
    FObj.Name = Token;
    FObj.NameExpected = false;
    FObj.TypeExpected = true;
    return false;
  }
  if (!FObj.TypeExpected) return false;
  FObj.TypeName = Token;
  FObj.TypeExpected = false;
  if (FCompleting && FDepth >= 0) {
    FChain.resize(static_cast<size_t>(FDepth) + 1);
    FChain.back() = {FKeyword, FObj.Name, FObj.TypeName};
  }
  if (!FOwner.FindClass(FObj.TypeName, FNewName)) return false;
  if (FCompleting) {
    // A frame instance keeps its class; an inherited object goes with its ancestor's object.
    if (SameText(FKeyword, "inline")) return false;
    if (SameText(FKeyword, "inherited") && !InheritedConverted()) return false;
  }
  ConvertObject(Parser, FNewName);
  FOut += FObjText;
  return true;
}

bool TFormRewriter::InheritedConverted() {
  // A root is never a mapped object, and a walk that lost its depth knows no chain.
  if (FDepth < 1 || FChain.size() < static_cast<size_t>(FDepth) + 1) return false;
  const auto Chain = std::span<const TFormHeader>(FChain).first(static_cast<size_t>(FDepth) + 1);
  const TAncestorAnswer A =
      FOwner.Ancestry().Resolve(Chain, [this](const std::string& C) { return FOwner.IsMapped(C); });
  if (A.Kind == TAncestorKind::Converted) return true;
  std::string Obj;
  for (const TFormHeader& H : Chain) Obj += (Obj.empty() ? "" : ".") + H.Name;
  Obj += ": " + FObj.TypeName;
  const char* Ancestor = A.AncestorClass.c_str();
  std::string Text;
  switch (A.Kind) {
    case TAncestorKind::NotConverted:
      Text = Format(res::SInheritedNotConverted, Obj.c_str(), Ancestor,
                    ExtractFileName(A.AncestorForm).c_str());
      break;
    case TAncestorKind::NoForm:
      Text = Format(res::SInheritedNoForm, Obj.c_str(), Ancestor);
      break;
    case TAncestorKind::Ambiguous:
      Text = Format(res::SInheritedAmbiguous, Obj.c_str(), Ancestor);
      break;
    default:
      Text = Format(res::SInheritedUndeclared, Obj.c_str(), Ancestor);
      break;
  }
  FManualWork.push_back({FOwner.CurrentFile(), LineAt(FObjPos), std::move(Text)});
  return false;
}

void TFormRewriter::ConvertObject(TPasParser& Parser, const std::string& NewName) {
  const std::string& orig = FObj.TypeName;
  TFormParser& formParser = FOwner.FormParser();
  FObjText = NewName;
  formParser.NewClassName = NewName;
  int pos = static_cast<int>(FObjPos) + 1;
  const int line = FReport ? LineAt(FObjPos) : 0;
  // Comparing the whole text once per object made a large form quadratic.
  const bool Parsed = FParserHasText ? formParser.ParseAgain("<object>", pos)
                                     : formParser.Parse(TTextView{*FText}, "<object>", pos);
  FParserHasText = true;
  if (Parsed) {
    ++FChanges;
    // The nested objects are kept before the parser is used for them.
    std::vector<std::string> nested;
    if (FCompleting) nested = formParser.NestedObjects();
    formParser.WriteObject(FDepth, FObjText);
    if (FReport) FReport->ObjectConverted(line, FObj.Name, orig, NewName, formParser);
    if (!nested.empty()) {
      ConvertNested(nested);
      FParserHasText = false;  // the nested walks parsed texts of their own
    }
    FOut.resize(FOutPos);
    DropLineIndent(FOut);  // see note [layout around a converted object]
    FBase = ResumeOffset(*FText, FBase, pos);
    Parser.Seek(FBase);
    --FDepth;  // the parse consumed the object's END
  } else {
    // Only the class name changes; that is a change of the file all the same, so the output
    // does not depend on whether another object of the file was converted.
    ++FChanges;
    FWarnings.push_back(Format(res::SObjectNotConverted, FObj.Name.c_str(), orig.c_str()));
    if (FReport) FReport->ObjectNotConverted(line, FObj.Name, orig, NewName);
  }
}

namespace {

// The scanner of one level of nested conversion, kept for the thread once set up: most forms
// have objects with nested ones, and setting up a scanner's character classes costs more than
// scanning a small object. Each level of the recursion has its own.
class TNestedScanner {
 public:
  TNestedScanner() {
    if (Pool().size() <= Level()) Pool().push_back(std::make_unique<TPasParser>(std::string()));
    FScanner = Pool()[Level()++].get();
  }
  ~TNestedScanner() { --Level(); }
  TNestedScanner(const TNestedScanner&) = delete;
  TNestedScanner& operator=(const TNestedScanner&) = delete;
  TPasParser& Scanner() { return *FScanner; }

 private:
  static std::vector<std::unique_ptr<TPasParser>>& Pool() {
    static thread_local std::vector<std::unique_ptr<TPasParser>> P;
    return P;
  }
  static size_t& Level() {
    static thread_local size_t L = 0;
    return L;
  }
  TPasParser* FScanner;
};

}  // namespace

void TFormRewriter::ConvertNested(const std::vector<std::string>& Nested) {
  // The written object ends with its nested objects' texts, each followed by a line break,
  // and its "end" line; each text is rewritten on its own, as a form of its own would be.
  const std::string tail(static_cast<size_t>(std::max(FDepth, 0)) * 2, ' ');
  size_t size = tail.size() + 5;  // "end\r\n"
  for (const std::string& n : Nested) size += n.size() + 2;
  if (size > FObjText.size()) return;
  std::string out = FObjText.substr(0, FObjText.size() - size);
  size_t at = out.size();
  size_t from = FObjPos;  // where to look for the next one in the original text
  TNestedScanner held;    // one for all: a scanner's set-up is not free
  TPasParser& scanner = held.Scanner();
  for (const std::string& n : Nested) {
    if (FObjText.compare(at, n.size(), n) != 0) return;  // not the layout expected: keep all
    at += n.size() + 2;
    const size_t found = FText->find(n, from);
    const size_t origin = found == std::string::npos ? from : found;
    if (found != std::string::npos) from = found + n.size();
    TFormRewriter sub(FOwner, FFs, FKeepSums);
    sub.FDepth = FDepth;
    sub.FChain.assign(FChain.begin(),
                      FChain.begin() + static_cast<std::ptrdiff_t>(std::min(
                                           FChain.size(), static_cast<size_t>(FDepth + 1))));
    sub.FLinesBefore = LineAt(origin) - 1;
    scanner.SetText(TTextView{n});
    sub.Walk(scanner, n);
    FChanges += sub.FChanges;
    FWarnings.insert(FWarnings.end(), sub.FWarnings.begin(), sub.FWarnings.end());
    FManualWork.insert(FManualWork.end(), sub.FManualWork.begin(), sub.FManualWork.end());
    std::string text = sub.FChanges > 0 ? std::move(sub.FOut) : n;
    // A converted object is written with its line break, which the enclosing layout adds.
    if (text.ends_with("\r\n") && !n.ends_with("\r\n")) text.resize(text.size() - 2);
    out += text + "\r\n";
  }
  FObjText = out + FObjText.substr(at);
}

int TFormRewriter::LineAt(size_t Offset) {
  FLinesBefore += static_cast<int>(
      CountLineBreaks(std::string_view(*FText).substr(FCounted, Offset - FCounted)));
  FCounted = Offset;
  return FLinesBefore + 1;
}

TContentSum TFormRewriter::Save(const std::string& Out, const std::string& OutName,
                                const TRCData& RC, bool IsBinary, Encoding Enc) {
  // The whole file is made before OutName is created, so a form that cannot be converted back
  // leaves no half-written file behind.
  TContentSum sum;
  if (IsBinary) {
    const std::string bytes = WriteFormResource(RC.Name, ObjectTextToBinary(Out, OutName));
    if (FKeepSums) sum = SumOf(bytes);
    TBinaryOutputs::WriteBytes(FFs, bytes, OutName);
    return sum;
  }
  // A text form cannot fail to convert and is written as it stands, without a copy.
  std::string err;
  std::unique_ptr<TWriteFile> file = FFs.CreateFile(OutName, &err);
  if (!file) throw EFCreateError("Cannot create file \"" + OutName + "\". " + err);
  const bool written = WriteEncodedText(*file, Enc, Out, FKeepSums ? &sum : nullptr, &err);
  if (!written || !file->Close(&err)) {
    file->Close();
    FFs.RemoveFile(OutName);
    throw EWriteError("Cannot write file \"" + OutName + "\". " + err);
  }
  return sum;
}

void TFormRewriter::ReadForm(std::string&& Bytes, TFormText& Form, const std::string& FileName) {
  ReadForm(std::move(Bytes), Form.RC, Form.Text, Form.Enc, Form.IsBinary, FileName);
  const size_t nul = Form.Text.find('\0');
  if (nul != std::string::npos) Form.Text.resize(nul);
}

void TFormRewriter::Load(const std::string& FileName, TFormText& Form, TBackupStore* Sums) {
  std::string bytes, err;
  {
    TFaultStepScope step(TFaultStep::Read);
    if (!FFs.ReadFile(FileName, bytes, &err))
      throw EFOpenError(Format(res::SFailedOpenFile, FileName.c_str(), err.c_str()));
  }
  if (Sums) Sums->NoteInputBytes(FileName, bytes);
  ReadForm(std::move(bytes), Form, FileName);
}

void TFormRewriter::ScanDatabases(const TFormText& Form, TStringList& Databases) {
  for (const auto& [Name, Component] : FindDatabases(Form, false))
    Databases.SetValue(Name, Component);
}

std::vector<std::pair<std::string, std::string>> TFormRewriter::FindDatabases(const TFormText& Form,
                                                                              bool WithInherited) {
  std::vector<std::pair<std::string, std::string>> Found;
  // The class name below is an identifier token of the text, so a text without it has no
  // TDatabase object, and most forms are passed over without being tokenized.
  if (Form.Text.find("TDatabase") == std::string::npos) return Found;
  TPasParser parser(TTextView{Form.Text});
  parser.KeepStringQuotes = false;
  TFormObject obj;
  std::string root;
  bool inherited = false;  // the object being read was opened with INHERITED
  for (int code = parser.GetNext(); code != tkEnd; code = parser.GetNext()) {
    switch (code) {
      case tkString:
        if (obj.TypeName == "TDatabase" && obj.PropName == "DatabaseName" &&
            (!inherited || WithInherited))
          Found.emplace_back(parser.Token(), root + "." + obj.Name);
        break;
      case tkIdent: {
        std::string token(parser.Token());
        if (obj.NameExpected) {
          obj.Name = token;
          obj.NameExpected = false;
          obj.TypeExpected = true;
          // The root is the first object of the file, whatever its keyword: a descendant
          // form's root is opened with INHERITED.
          if (root.empty()) root = token;
        } else if (obj.TypeExpected) {
          obj.TypeName = token;
          obj.TypeExpected = false;
        }
        obj.PropName = token;
        break;
      }
      case kwEnd:
        obj.Name.clear();
        obj.TypeName.clear();
        break;
      case kwObject:
      case kwInherited:
      case kwInline:
        // Objects of an INHERITED or INLINE header are read for the root's name, and their
        // databases only when asked for.
        obj.NameExpected = code == kwObject || root.empty() || WithInherited;
        inherited = code != kwObject;
        break;
      default:
        break;
    }
  }
  return Found;
}

}  // namespace vkr
