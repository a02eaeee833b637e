#pragma once
// Form file rewriting: binary forms through their text, every object of a mapped class handed to
// the form parser and written back in its new form; and the DatabaseName pre-scan.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "parsing/PasParser.h"
#include "platform/Encoding.h"
#include "platform/FileSystem.h"
#include "replace/FormAncestry.h"
#include "replace/ReplaceResult.h"
#include "util/StringList.h"

namespace vkr {

class TBackupStore;
class TComponentReplacer;
class TConversionReport;

/// The resource header of a binary form file.
struct TRCData {
  /// Resource name read from the header; written back unchanged.
  std::string Name;
  /// Data size read from the header; computed anew when writing.
  std::int32_t Size = 0;
};

/// What the token walk over a form text knows about the object it is in.
struct TFormObject {
  /// The object's name (the identifier after OBJECT).
  std::string Name;
  /// The object's class name (the identifier after the name).
  std::string TypeName;
  /// The last identifier read (the current property name of the database pre-scan).
  std::string PropName;
  /// An OBJECT keyword was read; the next identifier is the object's name.
  bool NameExpected = false;
  /// The name was read; the next identifier is the class name.
  bool TypeExpected = false;
};

/// A form file read and turned into text (cut at its first NUL), as the rewriting takes it.
struct TFormText {
  std::string Text;                  ///< the form as text
  TRCData RC;                        ///< the resource header of a binary form
  Encoding Enc = Encoding::Default;  ///< the encoding of a text form
  bool IsBinary = false;             ///< the file is a binary form
};

/// Reads, rewrites and writes form files for one conversion mode. One object per file.
class TFormRewriter {
 public:
  /// A rewriting with Owner's class map and form parser on Fs; KeepSums sums what it writes.
  TFormRewriter(TComponentReplacer& Owner, TFileSystem& Fs, bool KeepSums);

  /// Reads a form file's bytes: a binary form (FF 0A 00) gives its resource header in RC and
  /// its component stream as ANSI text; any other file is read as text. Raises EStreamError,
  /// naming FileName, for a malformed binary form.
  static void ReadForm(std::string_view Bytes, TRCData& RC, std::string& Text, Encoding& Enc,
                       bool& IsBinary, const std::string& FileName = {});
  /// ReadForm over bytes the caller gives up: released once turned into text.
  static void ReadForm(std::string&& Bytes, TRCData& RC, std::string& Text, Encoding& Enc,
                       bool& IsBinary, const std::string& FileName = {});
  /// ReadForm into Form, its text cut at the first NUL (where a form's text ends).
  static void ReadForm(std::string&& Bytes, TFormText& Form, const std::string& FileName);
  /// Reads the form file FileName (a step "read" of the run) into Form; Sums, when given, gets
  /// the sum of its bytes. Raises EFOpenError or EStreamError.
  void Load(const std::string& FileName, TFormText& Form, TBackupStore* Sums);
  /// Rewrites the form text Text into OutName: every object of a mapped class is converted by
  /// the form parser. Writes OutName only when something changed; logs the count and the
  /// warnings. Release, when given, is Text itself, which the caller gives up: it is freed
  /// once read, before the output is written (and made, for a binary form).
  TRewriteOutcome Rewrite(const std::string& Text, const std::string& OutName, const TRCData& RC,
                          bool IsBinary, Encoding Enc, std::string* Release = nullptr);
  /// Writes Out to OutName as a binary form with RC's name or as text in Enc; the sum of the
  /// bytes written when sums are kept.
  TContentSum Save(const std::string& Out, const std::string& OutName, const TRCData& RC,
                   bool IsBinary, Encoding Enc);
  /// Records in Databases, for every TDatabase object of Form, its DatabaseName value =
  /// Root.Object.
  static void ScanDatabases(const TFormText& Form, TStringList& Databases);
  /// The TDatabase objects of Form as DatabaseName value and Root.Object, in text order; those
  /// opened with INHERITED (or inside an INLINE frame) only WithInherited.
  static std::vector<std::pair<std::string, std::string>> FindDatabases(const TFormText& Form,
                                                                        bool WithInherited);

 private:
  void Walk(TPasParser& Parser, const std::string& Text);
  void OnHeader(TPasParser& Parser, std::string_view Keyword);
  bool OnIdent(TPasParser& Parser, std::string_view Token);
  bool InheritedConverted();
  void ConvertObject(TPasParser& Parser, const std::string& NewName);
  void ConvertNested(const std::vector<std::string>& Nested);
  int LineAt(size_t Offset);

  TComponentReplacer& FOwner;
  TFileSystem& FFs;
  TConversionReport* FReport;
  bool FKeepSums;

  // The walk over one text.
  const std::string* FText = nullptr;  // the scanner's text, which the form parser reads too
  bool FParserHasText = false;         // the form parser holds *FText already
  std::string FOut;
  int FChanges = 0;
  int FDepth = -1;
  size_t FObjPos = 0;  // where the current OBJECT keyword starts in the text
  size_t FOutPos = 0;  // and in the output
  size_t FBase = 0;    // where the scan last resumed after a converted object
  TFormObject FObj;
  std::string FObjText, FNewName;
  std::vector<std::string> FWarnings;
  // The complete conversion: inherited objects and objects nested in converted ones too.
  bool FCompleting = false;
  std::string FKeyword;             // the current object's header keyword
  std::vector<TFormHeader> FChain;  // the headers of the open objects, by depth
  std::vector<TManualWork> FManualWork;
  // Lines of the text up to FCounted, for the report's line numbers.
  int FLinesBefore = 0;
  size_t FCounted = 0;
};

}  // namespace vkr
