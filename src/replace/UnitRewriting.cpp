// Pascal unit rewriting: class names replaced, the uses clauses extended, class names in
// comments replaced, form files of resource directives put on the work list.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "parsing/PasParser.h"
#include "platform/FileSystem.h"
#include "replace/ConversionReport.h"
#include "replace/LogEntries.h"
#include "replace/Replacer.h"
#include "resources/RExpertRes.h"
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

// The unit names of a uses addition such as ", Pellwick, VKR, Tarnix, VKRError".
std::vector<std::string> AdditionUnits(const std::string& addition) {
  std::vector<std::string> units;
  size_t start = 0;
  while (start <= addition.size()) {
    size_t comma = addition.find(',', start);
    if (comma == std::string::npos) comma = addition.size();
    std::string_view part = std::string_view(addition).substr(start, comma - start);
    while (!part.empty() && static_cast<unsigned char>(part.front()) <= ' ') part.remove_prefix(1);
    while (!part.empty() && static_cast<unsigned char>(part.back()) <= ' ') part.remove_suffix(1);
    if (!part.empty()) units.emplace_back(part);
    start = comma + 1;
  }
  return units;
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

// A form file as named, or, on a file system that tells letter case apart, the file of its
// folder that MatchIgnoringCase picks. Empty when there is none. With Keep, the folder's listing
// is kept in ListedDir and Entries and used again while the next forms are in the same folder.
std::string FindFormFile(const std::string& path, bool Keep, std::string& ListedDir,
                         std::vector<TDirEntry>& Entries) {
  TFileSystem& fs = FileSystem();
  if (fs.FileExists(path)) return path;
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  if (!Keep || dir != ListedDir) {
    ListedDir.clear();
    if (!fs.ListDir(dir, Entries)) return {};
    if (Keep) ListedDir = dir;
  }
  const std::string found = MatchIgnoringCase(Entries, ExtractFileName(path));
  return found.empty() ? std::string() : JoinPath(ExtractFileDir(path), found);
}

struct Token {
  int code;
  std::string_view text;
};

}  // namespace

void TComponentReplacer::ReadText(std::string_view Bytes, Encoding& Enc, std::string& Text) {
  TDecodedText decoded = DecodeText(Bytes);
  Enc = decoded.Enc;
  Text = std::move(decoded.Text);
}

void TComponentReplacer::ProcessComment(std::string& Token, const std::string& FileName,
                                        int& Changes) {
  const std::string U = UpperCase(Token);
  if (StartsWith(U, "{$R ") || StartsWith(U, "{$RESOURCE ")) {
    // A resource directive: its text stays; the form file it names joins the work list.
    const size_t dot = U.rfind('.');
    if (dot == std::string::npos || U.size() - dot - 1 < 3) return;
    const std::string ext = U.substr(dot, 4);
    if (ext != ".DFM" && ext != ".NFM") return;
    if (dot + 4 < U.size() && IsLetter(U[dot + 4])) return;
    std::string form;
    if (dot > 0 && U[dot - 1] == '*') {
      if (dot < 2 || U[dot - 2] != ' ') return;
      form = ChangeFileExt(FileName, ext);
    } else {
      // The file name ending at the dot; digits and "_" belong to it ("Unit1.dfm").
      size_t start = dot;
      while (start > 0 && IsNameChar(Token[start - 1])) --start;
      if (start == dot) return;
      form = JoinPath(ExtractFileDir(FileName),
                      Token.substr(start, dot - start) + Token.substr(dot, 4));
    }
    const std::string found = FindFormFile(form, FKeepListing, FListedDir, FListedEntries);
    // A form named twice (two directives, or two units sharing it) is rewritten once.
    if (!found.empty() && std::find(FFiles.begin(), FFiles.end(), found) == FFiles.end())
      FFiles.Add(found);
    return;
  }

  // Any other comment: mapped class names inside it become their new names. One scanner serves
  // every comment, since setting up a scanner's character classes costs more than most
  // comments take to scan.
  static thread_local TPasParser scanner("");
  scanner.SetText(Token.substr(1));
  std::string text(1, Token[0]);
  std::string newName;
  int line = FReportLine;
  for (int code = scanner.GetNext(); code != tkEnd; code = scanner.GetNext()) {
    if (code == tkIdent && FindClass(scanner.Token(), newName)) {
      if (FReport) FReport->Replacement(line, std::string(scanner.Token()), newName);
      text += newName;
      ++Changes;
    } else {
      text += scanner.Token();
      if (FReport) line += static_cast<int>(std::count(scanner.Token().begin(), scanner.Token().end(), '\n'));
    }
  }
  Token = std::move(text);
}

void TComponentReplacer::RewriteUnit(const std::string& Text, const std::string& FileName,
                                     Encoding Enc, const std::string& OutName) {
  TPasParser parser(Text);
  std::string err;
  std::unique_ptr<TWriteFile> file = FileSystem().CreateFile(OutName, &err);
  if (!file) throw EFCreateError("Cannot create file \"" + OutName + "\". " + err);

  const std::vector<std::string> additionUnits = AdditionUnits(FUsesAddition);
  std::string out;
  out.reserve(Text.size() + Text.size() / 16);
  bool inUses = false;
  int changes = 0;
  bool unchanged = true;
  // The tokens of the uses clause being read, read ahead to learn the units it names.
  std::vector<Token> ahead;
  size_t aheadPos = 0;
  std::vector<std::string> clauseUnits;
  std::string replacement, newName, comment;
  int line = 1;  // of the token being read, for the report
  // See note [declaration lines from the replacement hook].
  std::string_view prev[3];  // the last three significant tokens, newest first
  int prevCode[3] = {tkEnd, tkEnd, tkEnd};
  int parenDepth = 0;
  bool lineAddedInBlock = false;
  struct {
    bool open = false;
    size_t at = 0, length = 0;
    int line = 0;
    std::string oldName, plain, full;
  } pending;
  auto settlePending = [&](bool keep) {
    if (!pending.open) return;
    if (keep) {
      lineAddedInBlock = true;
    } else {
      out.replace(pending.at, pending.length, pending.plain);
    }
    if (FReport) FReport->Replacement(pending.line, pending.oldName, keep ? pending.full : pending.plain);
    pending.open = false;
  };

  try {
    for (;;) {
      Token tok;
      const bool readAhead = aheadPos < ahead.size();
      if (readAhead) {
        tok = ahead[aheadPos++];
      } else {
        tok.code = parser.GetNext();
        tok.text = parser.Token();
      }
      if (tok.code == tkEnd) break;

      std::string_view written = tok.text;
      switch (tok.code) {
        case tkComment:
          comment.assign(tok.text);
          FReportLine = line;
          ProcessComment(comment, FileName, changes);
          written = comment;
          break;
        case tkIdent:
          // "DBTables.Extra" is another unit: the addition must not split its name.
          if (inUses && UpperCase(tok.text) == FUnitName &&
              !(aheadPos < ahead.size() && ahead[aheadPos].text == ".")) {
            // The addition's units that the clause does not name yet, in the addition's order;
            // a clause that names them all (a unit converted before) stays as it is.
            std::vector<std::string> missing;
            for (const std::string& unit : additionUnits)
              if (!Contains(clauseUnits, unit)) missing.push_back(unit);
            if (!missing.empty()) {
              replacement.assign(tok.text);
              if (missing.size() == additionUnits.size()) {
                replacement += FUsesAddition;
              } else {
                for (const std::string& unit : missing) replacement += ", " + unit;
              }
              clauseUnits.insert(clauseUnits.end(), missing.begin(), missing.end());
              if (FReport) FReport->UsesAddition(line, std::string(tok.text), missing);
              written = replacement;
              ++changes;
            }
          } else if (FindClass(tok.text, newName)) {
            replacement.clear();
            GetReplacementText(std::string(tok.text), newName, replacement);
            written = replacement;
            ++changes;
            if (replacement.find_first_of("\r\n") != std::string::npos) {
              // An added declaration line fits only after "Name:" of a field or variable, and
              // only when ";" follows; that is settled at the next significant token.
              const bool declares = parenDepth == 0 && !lineAddedInBlock && prev[0] == ":" &&
                                    prevCode[1] == tkIdent && prev[2] != "." &&
                                    !SameText(prev[2], "function") && !SameText(prev[2], "property");
              if (declares) {
                pending.open = true;
                pending.at = out.size();
                pending.length = replacement.size();
                pending.line = line;
                pending.oldName.assign(tok.text);
                pending.plain = newName;
                pending.full = replacement;
                break;
              }
              written = newName;
            }
            if (FReport) FReport->Replacement(line, std::string(tok.text), std::string(written));
          }
          break;
        case kwUses: {
          inUses = true;
          if (readAhead) break;  // "uses" again inside the clause read ahead
          // Read the clause up to its ";" (or the end) and collect the (dotted) unit names.
          ahead.clear();
          aheadPos = 0;
          clauseUnits.clear();
          std::string name;
          bool afterDot = false;
          for (;;) {
            const int code = parser.GetNext();
            ahead.push_back({code, parser.Token()});
            if (code == tkIdent) {
              if (afterDot && !name.empty()) {
                name += '.';
                name += parser.Token();
              } else {
                if (!name.empty()) clauseUnits.push_back(name);
                name.assign(parser.Token());
              }
              afterDot = false;
            } else if (code == symDot && !name.empty() && !afterDot) {
              afterDot = true;
            } else {
              if (!name.empty()) clauseUnits.push_back(name);
              name.clear();
              afterDot = false;
            }
            if (code == tkEnd || code == symSemicolon) break;
          }
          break;
        }
        case symSemicolon:
          inUses = false;
          break;
        default:
          break;
      }
      if (tok.code != tkBlank && tok.code != tkComment) {
        // The token that opened a pending declaration line is not yet written (pending.at
        // is where it goes); any later significant token settles it.
        if (pending.open && pending.at < out.size()) settlePending(tok.code == symSemicolon);
        if (tok.text == "(" || tok.text == "[") ++parenDepth;
        if ((tok.text == ")" || tok.text == "]") && parenDepth > 0) --parenDepth;
        if (tok.code == kwEnd) lineAddedInBlock = false;
        prev[2] = prev[1];
        prev[1] = prev[0];
        prev[0] = tok.text;
        prevCode[2] = prevCode[1];
        prevCode[1] = prevCode[0];
        prevCode[0] = tok.code;
      }
      // Most tokens are written as read: the same view needs no comparison.
      if (written.data() != tok.text.data() && written != tok.text) unchanged = false;
      out += written;
      if (FReport) line += static_cast<int>(std::count(tok.text.begin(), tok.text.end(), '\n'));
    }
    settlePending(false);
    FLog.WriteLine(ChangesEntry(changes));

    if (!unchanged) {
      std::string bytes(GetPreamble(Enc));
      bytes += GetBytes(Enc, out);
      if (FKeepSums) FLastOutputSum = SumOf(bytes);
      if (!file->Write(bytes, &err) || !file->Close(&err))
        throw EWriteError("Cannot write file \"" + OutName + "\". " + err);
    }
    file->Close();
  } catch (...) {
    // A failed rewrite leaves no output behind and counts nothing; the run stops on the error.
    file->Close();
    FileSystem().RemoveFile(OutName);
    throw;
  }
  if (unchanged)
    FileSystem().RemoveFile(OutName);
  else
    ++FChangedFiles;
}

}  // namespace vkr
