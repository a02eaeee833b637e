#pragma once
// Pascal unit rewriting: class names replaced, the uses clauses extended, class names in
// comments replaced, form files of resource directives put on the work list.

#include <string>
#include <string_view>
#include <vector>

#include "parsing/PasParser.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "replace/ReplaceResult.h"
#include "util/StringList.h"

namespace vkr {

class TComponentReplacer;
class TConversionReport;

/// The form file a resource directive Comment ("{$R *.dfm}", "{$RESOURCE Main.nfm}") of the
/// unit FileName names, or empty when it names none (a ".res" file, "{$R+}", any other comment).
std::string ResourceForm(std::string_view Comment, const std::string& FileName);

/// Finds form files named by resource directives, by letter case where the exact name is
/// not there; during a run it keeps the last folder listing, since the run writes nothing
/// into the users' folders before its end.
class TFormFileLookup {
 public:
  /// The form file Path as named, or the file of its folder MatchIgnoringCase picks; empty
  /// when there is none.
  std::string Find(TFileSystem& Fs, const std::string& Path);
  /// Keeps listings from now on (true) or lists afresh on every look-up (false); either way
  /// the listing held so far is dropped.
  void KeepListings(bool Keep);

 private:
  bool FKeep = false;
  std::string FListedDir;  // the folder FEntries lists; empty for none
  std::vector<TDirEntry> FEntries;
};

/// Rewrites one unit: reads its tokens, writes each as it is or replaced, and writes the output
/// file when it differs. One object per rewriting.
class TUnitRewriter {
 public:
  /// A rewriting for Owner's conversion mode; form files found are appended to WorkList.
  TUnitRewriter(TComponentReplacer& Owner, TFileSystem& Fs, TFormFileLookup& Forms,
                TStringList& WorkList, bool KeepSums);

  /// Rewrites the Pascal source Text of FileName into OutName in Enc and logs the count;
  /// OutName is kept only when it differs from the input.
  TRewriteOutcome Rewrite(const std::string& Text, const std::string& FileName, Encoding Enc,
                          const std::string& OutName);
  /// The comment step: finds the form file of a resource directive, or replaces mapped class
  /// names inside any other comment Token (adding them to Changes); Line is the comment's.
  void ProcessComment(std::string& Token, const std::string& FileName, int& Changes, int Line);
  /// Reads Bytes as text: the encoding from the byte-order mark, the text as 8-bit text
  /// (UTF-16LE as UTF-8) without the mark.
  static void ReadText(std::string_view Bytes, Encoding& Enc, std::string& Text);
  /// ReadText over bytes the caller gives up, whose buffer becomes the text where it can.
  static void ReadText(std::string&& Bytes, Encoding& Enc, std::string& Text);

 private:
  struct TToken {
    int code = 0;
    std::string_view text;
  };
  // A replacement carrying a declaration line, written but not yet settled (note
  // [declaration lines from the replacement hook] in UnitRewriter.cpp).
  struct TPending {
    bool open = false;
    size_t at = 0, length = 0;
    int line = 0;
    std::string oldName, plain, full;
  };

  bool NextToken(TPasParser& Parser, TToken& Tok, bool& ReadAhead);
  std::string_view Step(TPasParser& Parser, const TToken& Tok, bool ReadAhead,
                        const std::string& FileName);
  // Writes Tok with the units of the addition that the clause lacks behind it; Unit is the
  // clause unit they follow.
  std::string_view AddUsesUnits(const TToken& Tok, std::string_view Unit);
  // After the clause unit's name: one past the read-ahead index of its "in '...'" string, or 0.
  size_t InPartEnd() const;
  std::string_view ReplaceClass(const TToken& Tok);
  void ReadUsesClause(TPasParser& Parser);
  void TrackSignificant(const TToken& Tok);
  void SettlePending(bool Keep);
  void CompleteUnit(const std::string& FileName, TRewriteOutcome& Outcome);
  void WriteOutput(TWriteFile& File, Encoding Enc, const std::string& OutName,
                   TRewriteOutcome& Outcome);

  TComponentReplacer& FOwner;
  TFileSystem& FFs;
  TFormFileLookup& FForms;
  TStringList& FWorkList;
  TConversionReport* FReport;
  bool FKeepSums;

  std::vector<std::string> FAdditionUnits;  // the units of the uses addition
  std::string FOut;
  bool FInUses = false;
  int FChanges = 0;
  bool FUnchanged = true;
  // The tokens of the uses clause being read, read ahead to learn the units it names.
  std::vector<TToken> FAhead;
  size_t FAheadPos = 0;
  std::vector<std::string> FClauseUnits;
  size_t FAddAfter = 0;  // one past the read-ahead token the addition follows; 0: none
  std::string_view FAddAfterName;
  std::string FReplacement, FNewName, FComment;
  int FLine = 1;  // of the token being read, for the report
  // See note [declaration lines from the replacement hook].
  std::string_view FPrev[3];  // the last three significant tokens, newest first
  int FPrevCode[3] = {tkEnd, tkEnd, tkEnd};
  int FParenDepth = 0;
  bool FLineAddedInBlock = false;
  TPending FPending;
};

}  // namespace vkr
