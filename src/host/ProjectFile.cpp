#include "host/ProjectFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <utility>

#include "platform/Encoding.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "util/FileUtils.h"
#include "util/StringUtils.h"

namespace vkr {

namespace fs = std::filesystem;

namespace {

// The few token kinds the project reader needs; comments and directives are skipped.
enum class TokKind { End, Ident, String, Symbol };

struct Tok {
  TokKind Kind = TokKind::End;
  std::string Text;
};

// Bytes from 128 up are parts of characters outside ASCII (UTF-8 or ANSI), which identifiers
// may hold.
bool IsNameByte(char C) {
  const auto U = static_cast<unsigned char>(C);
  return std::isalnum(U) || C == '_' || U >= 0x80;
}

class TProjectLexer {
 public:
  explicit TProjectLexer(const std::string& Text) : S(Text) {}

  Tok Next() {
    SkipBlanks();
    if (P >= S.size()) return {};
    char C = S[P];
    if ((IsNameByte(C) && !std::isdigit(static_cast<unsigned char>(C))) || C == '&') {
      std::size_t B = P++;
      while (P < S.size() && (IsNameByte(S[P]) || S[P] == '.')) ++P;
      return {TokKind::Ident, S.substr(B, P - B)};
    }
    if (C == '\'' || C == '#') return {TokKind::String, ReadString()};
    ++P;
    return {TokKind::Symbol, std::string(1, C)};
  }

 private:
  void SkipBlanks() {
    while (P < S.size()) {
      char C = S[P];
      if (std::isspace(static_cast<unsigned char>(C))) {
        ++P;
      } else if (C == '{') {
        std::size_t E = S.find('}', P + 1);
        P = E == std::string::npos ? S.size() : E + 1;
      } else if (C == '(' && P + 1 < S.size() && S[P + 1] == '*') {
        std::size_t E = S.find("*)", P + 2);
        P = E == std::string::npos ? S.size() : E + 2;
      } else if (C == '/' && P + 1 < S.size() && S[P + 1] == '/') {
        std::size_t E = S.find('\n', P);
        P = E == std::string::npos ? S.size() : E + 1;
      } else {
        return;
      }
    }
  }

  // A Pascal string as UTF-8: quoted pieces ('' is a quote), each taken as AsUtf8 takes it,
  // and character codes #nn or #$hh, which are UTF-16 code units, all concatenated.
  std::string ReadString() {
    std::string R;
    std::string Codes;  // UTF-16LE units of the codes in a row, so that pairs join
    while (P < S.size()) {
      if (S[P] == '\'') {
        R += GetString(Encoding::Unicode, Codes);
        Codes.clear();
        std::string Piece;
        ++P;
        while (P < S.size()) {
          if (S[P] == '\'') {
            if (P + 1 < S.size() && S[P + 1] == '\'') {
              Piece += '\'';
              P += 2;
              continue;
            }
            ++P;
            break;
          }
          Piece += S[P++];
        }
        R += AsUtf8(Piece);
      } else if (S[P] == '#') {
        ++P;
        const bool Hex = P < S.size() && S[P] == '$';
        if (Hex) ++P;
        const std::size_t B = P;
        unsigned Code = 0;
        for (; P < S.size(); ++P) {
          const auto D = static_cast<unsigned char>(S[P]);
          if (!(Hex ? std::isxdigit(D) : std::isdigit(D))) break;
          const unsigned V = std::isdigit(D) ? D - '0' : (D | 0x20) - 'a' + 10;
          if (Code <= 0xFFFF) Code = Code * (Hex ? 16 : 10) + V;
        }
        if (Code > 0xFFFF) Code = 0xFFFD;  // no UTF-16 unit: the replacement character
        if (P > B) {
          Codes += static_cast<char>(Code & 0xFF);
          Codes += static_cast<char>((Code >> 8) & 0xFF);
        }
      } else {
        break;
      }
    }
    return R + GetString(Encoding::Unicode, Codes);
  }

  const std::string& S;
  std::size_t P = 0;
};

// The entry of Dir named Name in another letter case (see MatchIgnoringCase), or empty.
std::string FindFolded(const fs::path& Dir, const std::string& Name) {
  std::vector<TDirEntry> Entries;
  if (!FileSystem().ListDir(Dir.string(), Entries)) return {};
  return MatchIgnoringCase(Entries, Name, /*Folders=*/true);
}

// Where resolving a path has got to: the folder reached so far, and whether every part up to
// it was found on the disk (once one is missing, the rest cannot be there either).
struct TResolved {
  fs::path Cur;
  bool Matching = true;
};

// The start of resolving the relative path P (separators already "/") against BaseDir.
TResolved ResolveStart(const std::string& BaseDir, const fs::path& P) {
  TResolved R;
  R.Cur = P.is_absolute() ? P.root_path() : fs::absolute(U8Path(BaseDir)).lexically_normal();
  if (!R.Cur.has_filename() && R.Cur.has_relative_path()) R.Cur = R.Cur.parent_path();
  return R;
}

// Resolves the parts of P one by one from R, each as the disk spells it.
void ResolveParts(TResolved& R, const fs::path& P) {
  for (const fs::path& Part : P.relative_path()) {
    std::string Name = Part.string();
    if (Name.empty() || Name == ".") continue;
    if (Name == "..") {
      if (R.Cur.has_relative_path()) R.Cur = R.Cur.parent_path();
      continue;
    }
    if (R.Matching && FileSystem().Stat((R.Cur / U8Path(Name)).string()) == TFileKind::None) {
      std::string Hit = FindFolded(R.Cur, Name);
      if (Hit.empty())
        R.Matching = false;
      else
        Name = Hit;
    }
    R.Cur /= Name;
  }
}

// Resolves the paths of one project file: the folder part of each path once per folder, then
// the file name, with the same result as ResolveWindowsPath.
class TFolderResolver {
 public:
  explicit TFolderResolver(std::string BaseDir) : FBaseDir(std::move(BaseDir)) {}

  std::string Resolve(const std::string& Path) {
    std::string P = Path;
    std::replace(P.begin(), P.end(), '\\', '/');
    // The folder part (up to and with the last separator) is resolved once per folder; only
    // the file name is looked up for every file.
    const size_t Slash = P.rfind('/');
    const std::string Folder = Slash == std::string::npos ? std::string() : P.substr(0, Slash + 1);
    auto It = FFolders.find(Folder);
    if (It == FFolders.end()) {
      TResolved R = ResolveStart(FBaseDir, U8Path(P));
      ResolveParts(R, U8Path(Folder));
      It = FFolders.emplace(Folder, std::make_pair(R.Cur, R.Matching)).first;
    }
    TResolved R{It->second.first, It->second.second};
    ResolveParts(R, U8Path(P.substr(Folder.size())));
    return R.Cur.lexically_normal().string();
  }

 private:
  std::string FBaseDir;
  std::map<std::string, std::pair<fs::path, bool>> FFolders;
};

}  // namespace

std::vector<TProjectUnit> ParseProjectUnits(const std::string& Text,
                                            const std::string& ProjectDir) {
  std::vector<TProjectUnit> Units;
  TFolderResolver Folders(ProjectDir);
  TProjectLexer Lex(Text);
  Tok T = Lex.Next();
  // The first uses (program, library) or contains (package) clause lists the modules.
  while (T.Kind != TokKind::End &&
         !(T.Kind == TokKind::Ident && (SameText(T.Text, "uses") || SameText(T.Text, "contains"))))
    T = Lex.Next();
  if (T.Kind == TokKind::End) return Units;
  for (;;) {
    T = Lex.Next();
    if (T.Kind != TokKind::Ident) break;
    TProjectUnit U;
    U.Name = AsUtf8(T.Text);
    T = Lex.Next();
    if (T.Kind == TokKind::Ident && SameText(T.Text, "in")) {
      T = Lex.Next();
      if (T.Kind != TokKind::String) break;
      U.InPath = T.Text;
      U.FileName = Folders.Resolve(U.InPath);
      Units.push_back(std::move(U));
      T = Lex.Next();
    }
    if (!(T.Kind == TokKind::Symbol && T.Text == ",")) break;
  }
  return Units;
}

std::vector<TProjectUnit> ReadProjectUnits(const std::string& FileName) {
  std::string Bytes;
  if (!FileSystem().ReadFile(FileName, Bytes))
    throw Exception("Cannot open file \"" + FileName + "\".");
  fs::path Dir = U8Path(FileName).parent_path();
  return ParseProjectUnits(DecodeText(Bytes).Text, Dir.empty() ? std::string(".") : Dir.string());
}

std::string ResolveWindowsPath(const std::string& BaseDir, const std::string& Path) {
  std::string P = Path;
  std::replace(P.begin(), P.end(), '\\', '/');
  TResolved R = ResolveStart(BaseDir, U8Path(P));
  ResolveParts(R, U8Path(P));
  return R.Cur.lexically_normal().string();
}

}  // namespace vkr
