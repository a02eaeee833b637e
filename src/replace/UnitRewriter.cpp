#include "replace/UnitRewriter.h"

#include <algorithm>
#include <memory>

#include "platform/Exception.h"
#include "replace/CompletionRules.h"
#include "replace/ConversionReport.h"
#include "replace/LogEntries.h"
#include "replace/Replacer.h"
#include "replace/UsesCompletion.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

// Letters as resource directives see them: ASCII letters and the bytes of the upper half (the
// letters of an ANSI code page, or the parts of a UTF-8 character).
bool IsLetter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 128;
}

// Characters of a form's file name in a resource directive.
bool IsNameChar(char c) {
  return IsLetter(c) || (c >= '0' && c <= '9') || c == '_';
}

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Note [declaration lines from the replacement hook]
// A replacement text may carry a further declaration after a line break (the connection class
// brings its transaction field: "TVKRConnection;" CR LF "    Transaction: TVKRTransaction"),
// closed by the source's own ";". That reads right only where the class names the type of a
// field or variable: "Name: TDatabase;" outside parentheses, not after "function F:" or
// "property P:". Anywhere else (a type cast, a parameter, a function result, "as TDatabase;")
// the line would break the unit, so the plain new name is written there. One block (up to the
// next "end") gets the line once, since a second field of the same name would not compile.

bool Contains(const std::vector<std::string>& names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return SameText(n, name); });
}

}  // namespace

std::string ResourceForm(std::string_view Comment, const std::string& FileName) {
  const std::string U = UpperCase(Comment);
  if (!StartsWith(U, "{$R ") && !StartsWith(U, "{$RESOURCE ")) return {};
  const size_t dot = U.rfind('.');
  if (dot == std::string::npos || U.size() - dot - 1 < 3) return {};
  const std::string ext = U.substr(dot, 4);
  if (ext != ".DFM" && ext != ".NFM") return {};
  if (dot + 4 < U.size() && IsLetter(U[dot + 4])) return {};
  if (dot > 0 && U[dot - 1] == '*') {
    if (dot < 2 || U[dot - 2] != ' ') return {};
    return ChangeFileExt(FileName, ext);
  }
  // The file name ending at the dot; digits and "_" belong to it ("Unit1.dfm").
  size_t start = dot;
  while (start > 0 && IsNameChar(Comment[start - 1])) --start;
  if (start == dot) return {};
  return JoinPath(ExtractFileDir(FileName), std::string(Comment.substr(start, dot - start)) +
                                                std::string(Comment.substr(dot, 4)));
}

std::string TFormFileLookup::Find(TFileSystem& Fs, const std::string& Path) {
  if (Fs.FileExists(Path)) return Path;
  std::string dir = ExtractFileDir(Path);
  if (dir.empty()) dir = ".";
  if (!FKeep || dir != FListedDir) {
    FListedDir.clear();
    if (!Fs.ListDir(dir, FEntries)) return {};
    if (FKeep) FListedDir = dir;
  }
  const std::string found = MatchIgnoringCase(FEntries, ExtractFileName(Path));
  return found.empty() ? std::string() : JoinPath(ExtractFileDir(Path), found);
}

void TFormFileLookup::KeepListings(bool Keep) {
  FKeep = Keep;
  FListedDir.clear();
  FEntries.clear();
}

TUnitRewriter::TUnitRewriter(TComponentReplacer& Owner, TFileSystem& Fs, TFormFileLookup& Forms,
                             TStringList& WorkList, bool KeepSums)
    : FOwner(Owner),
      FFs(Fs),
      FForms(Forms),
      FWorkList(WorkList),
      FReport(Owner.Report()),
      FKeepSums(KeepSums) {}

void TUnitRewriter::ReadText(std::string_view Bytes, Encoding& Enc, std::string& Text) {
  TDecodedText decoded = DecodeText(Bytes);
  Enc = decoded.Enc;
  Text = std::move(decoded.Text);
}

void TUnitRewriter::ReadText(std::string&& Bytes, Encoding& Enc, std::string& Text) {
  TDecodedText decoded = DecodeText(std::move(Bytes));
  Enc = decoded.Enc;
  Text = std::move(decoded.Text);
}

void TUnitRewriter::ProcessComment(std::string& Token, const std::string& FileName, int& Changes,
                                   int Line) {
  const std::string U = UpperCase(Token);
  if (StartsWith(U, "{$R ") || StartsWith(U, "{$RESOURCE ")) {
    // A resource directive: its text stays; the form file it names joins the work list.
    const std::string form = ResourceForm(Token, FileName);
    if (form.empty()) return;
    const std::string found = FForms.Find(FFs, form);
    // A form named twice (two directives, or two units sharing it) is rewritten once.
    if (!found.empty() && std::find(FWorkList.begin(), FWorkList.end(), found) == FWorkList.end())
      FWorkList.Add(found);
    return;
  }

  // Any other comment: mapped class names inside it become their new names. One scanner serves
  // every comment, since setting up a scanner's character classes costs more than most
  // comments take to scan.
  static thread_local TPasParser scanner("");
  scanner.SetText(Token.substr(1));
  std::string text(1, Token[0]);
  std::string newName;
  for (int code = scanner.GetNext(); code != tkEnd; code = scanner.GetNext()) {
    if (code == tkIdent && FOwner.FindClass(scanner.Token(), newName)) {
      if (FReport) FReport->Replacement(Line, std::string(scanner.Token()), newName);
      text += newName;
      ++Changes;
    } else {
      text += scanner.Token();
      if (FReport)
        Line += static_cast<int>(std::count(scanner.Token().begin(), scanner.Token().end(), '\n'));
    }
  }
  Token = std::move(text);
}

TRewriteOutcome TUnitRewriter::Rewrite(const std::string& Text, const std::string& FileName,
                                       Encoding Enc, const std::string& OutName) {
  TPasParser parser(TTextView{Text});
  std::string err;
  std::unique_ptr<TWriteFile> file = FFs.CreateFile(OutName, &err);
  if (!file) throw EFCreateError("Cannot create file \"" + OutName + "\". " + err);
  FAdditionUnits = SplitUnitList(FOwner.UsesAddition());
  // Room the output will not outgrow: a huge unit is then never copied by a growing buffer,
  // and pages not written take no memory.
  FOut.reserve(Text.size() * 2 + 256);
  TRewriteOutcome outcome;
  try {
    TToken tok;
    bool readAhead = false;
    while (NextToken(parser, tok, readAhead)) {
      const std::string_view written = Step(parser, tok, readAhead, FileName);
      if (tok.code != tkBlank && tok.code != tkComment) TrackSignificant(tok);
      // Most tokens are written as read: the same view needs no comparison.
      if (written.data() != tok.text.data() && written != tok.text) FUnchanged = false;
      FOut += written;
      if (FReport) FLine += static_cast<int>(std::count(tok.text.begin(), tok.text.end(), '\n'));
    }
    SettlePending(false);
    if (FOwner.Completing()) CompleteUnit(FileName, outcome);
    FOwner.NoteRewritten(FileName, false, Text, FUnchanged ? std::string_view(Text) : FOut);
    FOwner.Log().WriteLine(ChangesEntry(FChanges));
    outcome.Changes = FChanges;
    if (!FUnchanged) WriteOutput(*file, Enc, OutName, outcome);
    file->Close();
  } catch (...) {
    // A failed rewrite leaves no output behind and counts nothing; the run stops on the error.
    file->Close();
    FFs.RemoveFile(OutName);
    throw;
  }
  if (FUnchanged) FFs.RemoveFile(OutName);
  outcome.Changed = !FUnchanged;
  return outcome;
}

bool TUnitRewriter::NextToken(TPasParser& Parser, TToken& Tok, bool& ReadAhead) {
  ReadAhead = FAheadPos < FAhead.size();
  if (ReadAhead) {
    Tok = FAhead[FAheadPos++];
  } else {
    Tok.code = Parser.GetNext();
    Tok.text = Parser.Token();
  }
  return Tok.code != tkEnd;
}

std::string_view TUnitRewriter::Step(TPasParser& Parser, const TToken& Tok, bool ReadAhead,
                                     const std::string& FileName) {
  if (ReadAhead && FAddAfter != 0 && FAheadPos == FAddAfter) {
    FAddAfter = 0;
    return AddUsesUnits(Tok, FAddAfterName);
  }
  switch (Tok.code) {
    case tkComment:
      FComment.assign(Tok.text);
      ProcessComment(FComment, FileName, FChanges, FLine);
      return FComment;
    case tkIdent:
      // "DBTables.Extra" is another unit: the addition must not split its name.
      // A complete conversion decides the uses clauses after the pass (CompleteUnit).
      if (FInUses && !FOwner.Completing() && UpperCase(Tok.text) == FOwner.UnitName() &&
          !(FAheadPos < FAhead.size() && FAhead[FAheadPos].text == ".")) {
        // "DBTables in 'lib\DBTables.pas'": the units go behind the path, which belongs to
        // the name; put between them, they would break the clause.
        FAddAfter = InPartEnd();
        if (FAddAfter == 0) return AddUsesUnits(Tok, Tok.text);
        FAddAfterName = Tok.text;
        return Tok.text;
      }
      return ReplaceClass(Tok);
    case kwUses:
      FInUses = true;
      if (!ReadAhead) ReadUsesClause(Parser);  // else "uses" again inside the clause read ahead
      return Tok.text;
    case symSemicolon:
      FInUses = false;
      return Tok.text;
    default:
      return Tok.text;
  }
}

size_t TUnitRewriter::InPartEnd() const {
  // The tokens read ahead after the unit's name: blanks and comments, "in", a string.
  size_t I = FAheadPos;
  auto SkipBlanks = [&] {
    while (I < FAhead.size() && (FAhead[I].code == tkBlank || FAhead[I].code == tkComment)) ++I;
  };
  SkipBlanks();
  if (I >= FAhead.size() || FAhead[I].code != tkIdent || !SameText(FAhead[I].text, "in")) return 0;
  ++I;
  SkipBlanks();
  if (I >= FAhead.size() || FAhead[I].code != tkString) return 0;
  return I + 1;
}

std::string_view TUnitRewriter::AddUsesUnits(const TToken& Tok, std::string_view Unit) {
  // The addition's units that the clause does not name yet, in the addition's order; a clause
  // that names them all (a unit converted before) stays as it is.
  std::vector<std::string> missing;
  for (const std::string& unit : FAdditionUnits)
    if (!Contains(FClauseUnits, unit)) missing.push_back(unit);
  if (missing.empty()) return Tok.text;
  FReplacement.assign(Tok.text);
  if (missing.size() == FAdditionUnits.size()) {
    FReplacement += FOwner.UsesAddition();
  } else {
    for (const std::string& unit : missing) FReplacement += ", " + unit;
  }
  FClauseUnits.insert(FClauseUnits.end(), missing.begin(), missing.end());
  if (FReport) FReport->UsesAddition(FLine, std::string(Unit), missing);
  ++FChanges;
  return FReplacement;
}

std::string_view TUnitRewriter::ReplaceClass(const TToken& Tok) {
  if (!FOwner.FindClass(Tok.text, FNewName)) return Tok.text;
  FReplacement.clear();
  FOwner.GetReplacementText(std::string(Tok.text), FNewName, FReplacement);
  std::string_view written = FReplacement;
  ++FChanges;
  if (FReplacement.find_first_of("\r\n") != std::string::npos) {
    // An added declaration line fits only after "Name:" of a field or variable, and only when
    // ";" follows; that is settled at the next significant token.
    const bool declares = FParenDepth == 0 && !FLineAddedInBlock && FPrev[0] == ":" &&
                          FPrevCode[1] == tkIdent && FPrev[2] != "." &&
                          !SameText(FPrev[2], "function") && !SameText(FPrev[2], "property");
    if (declares) {
      FPending = TPending{true,     FOut.size(), FReplacement.size(), FLine, std::string(Tok.text),
                          FNewName, FReplacement};
      return FReplacement;
    }
    written = FNewName;
  }
  if (FReport) FReport->Replacement(FLine, std::string(Tok.text), std::string(written));
  return written;
}

void TUnitRewriter::ReadUsesClause(TPasParser& Parser) {
  // Read the clause up to its ";" (or the end) and collect the (dotted) unit names.
  FAhead.clear();
  FAheadPos = 0;
  FClauseUnits.clear();
  std::string name;
  bool afterDot = false;
  for (;;) {
    const int code = Parser.GetNext();
    FAhead.push_back({code, Parser.Token()});
    if (code == tkIdent) {
      if (afterDot && !name.empty()) {
        name += '.';
        name += Parser.Token();
      } else {
        if (!name.empty()) FClauseUnits.push_back(name);
        name.assign(Parser.Token());
      }
      afterDot = false;
    } else if (code == symDot && !name.empty() && !afterDot) {
      afterDot = true;
    } else {
      if (!name.empty()) FClauseUnits.push_back(name);
      name.clear();
      afterDot = false;
    }
    if (code == tkEnd || code == symSemicolon) break;
  }
}

void TUnitRewriter::TrackSignificant(const TToken& Tok) {
  // The token that opened a pending declaration line is not yet written (FPending.at is where
  // it goes); any later significant token settles it.
  if (FPending.open && FPending.at < FOut.size()) SettlePending(Tok.code == symSemicolon);
  if (Tok.text == "(" || Tok.text == "[") ++FParenDepth;
  if ((Tok.text == ")" || Tok.text == "]") && FParenDepth > 0) --FParenDepth;
  if (Tok.code == kwEnd) FLineAddedInBlock = false;
  FPrev[2] = FPrev[1];
  FPrev[1] = FPrev[0];
  FPrev[0] = Tok.text;
  FPrevCode[2] = FPrevCode[1];
  FPrevCode[1] = FPrevCode[0];
  FPrevCode[0] = Tok.code;
}

void TUnitRewriter::SettlePending(bool Keep) {
  if (!FPending.open) return;
  if (Keep) {
    FLineAddedInBlock = true;
  } else {
    FOut.replace(FPending.at, FPending.length, FPending.plain);
  }
  if (FReport)
    FReport->Replacement(FPending.line, FPending.oldName, Keep ? FPending.full : FPending.plain);
  FPending.open = false;
}

void TUnitRewriter::CompleteUnit(const std::string& FileName, TRewriteOutcome& Outcome) {
  TUsesCompletion Done = CompleteUses(FOut, FileName, FOwner.CompletionRules());
  for (TManualWork& W : Done.ManualWork) {
    W.FileName = FileName;
    Outcome.ManualWork.push_back(std::move(W));
  }
  if (FReport)
    for (const TUsesInsertion& A : Done.Added) FReport->UsesAddition(A.Line, A.After, A.Units);
  if (Done.Changes == 0) return;
  FChanges += Done.Changes;
  Done.ApplyTo(FOut);
  FUnchanged = false;
}

void TUnitRewriter::WriteOutput(TWriteFile& File, Encoding Enc, const std::string& OutName,
                                TRewriteOutcome& Outcome) {
  std::string err;
  if (!WriteEncodedText(File, Enc, FOut, FKeepSums ? &Outcome.Sum : nullptr, &err) ||
      !File.Close(&err))
    throw EWriteError("Cannot write file \"" + OutName + "\". " + err);
}

}  // namespace vkr
