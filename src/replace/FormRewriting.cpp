// Form file rewriting: binary forms through their text, every object of a mapped class handed to
// the form parser and written back in its new form; and the DatabaseName pre-scan.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "parsing/PasParser.h"
#include "platform/FaultInjection.h"
#include "platform/FileSystem.h"
#include "platform/FormResource.h"
#include "platform/ObjectBinaryToText.h"
#include "platform/ObjectTextToBinary.h"
#include "replace/ConversionReport.h"
#include "replace/LogEntries.h"
#include "replace/Replacer.h"
#include "resources/RExpertRes.h"
#include "util/StringUtils.h"

namespace vkr {
namespace {

bool IsIndentChar(char c) { return c == ' ' || c == '\t'; }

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

void TComponentReplacer::ReadForm(std::string_view Bytes, TRCData& RC, std::string& Text,
                                  Encoding& Enc, bool& IsBinary, const std::string& FileName) {
  IsBinary = IsBinaryForm(Bytes);
  Enc = Encoding::Default;
  if (!IsBinary) {
    ReadText(Bytes, Enc, Text);
    return;
  }
  TFormResourceHeader header = ReadFormResourceHeader(Bytes, FileName);
  RC.Name = header.Name;
  RC.Size = static_cast<std::int32_t>(header.Size);
  Text = ObjectBinaryToText(Bytes.substr(header.DataOffset), FileName, header.DataOffset);
}

void TComponentReplacer::RewriteForm(const std::string& Text, const std::string& OutName,
                                     const TRCData& RC, bool IsBinary, Encoding Enc) {
  int changes = 0;
  int depth = -1;
  size_t objPos = 0;
  size_t outPos = 0;
  TFormObject obj;
  std::string out;
  out.reserve(Text.size() + Text.size() / 8);
  TPasParser parser(Text);
  // The scanner and the form parser both work on this one text; after a converted object the
  // scan resumes behind it (at Base) rather than on a copy of the rest.
  const std::string& text = parser.Text();
  size_t base = 0;
  std::vector<std::string> warnings;
  std::string objText, newName;
  // Lines of the text up to Counted, for the report's line numbers.
  int linesBefore = 0;
  size_t counted = 0;
  auto lineAt = [&](size_t Offset) {
    linesBefore += static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                                               text.begin() + static_cast<std::ptrdiff_t>(Offset), '\n'));
    counted = Offset;
    return linesBefore + 1;
  };
  if (FReport) FReport->FormFile(IsBinary);

  for (int code = parser.GetNext(); code != tkEnd; code = parser.GetNext()) {
    const std::string_view token = parser.Token();
    switch (code) {
      case tkIdent:
        if (obj.NameExpected) {
          obj.Name = token;
          obj.NameExpected = false;
          obj.TypeExpected = true;
        } else if (obj.TypeExpected) {
          obj.TypeName = token;
          obj.TypeExpected = false;
          if (FindClass(obj.TypeName, newName)) {
            const std::string& orig = obj.TypeName;
            objText = newName;
            FFormParser->NewClassName = newName;
            int pos = static_cast<int>(objPos) + 1;
            const int line = FReport ? lineAt(objPos) : 0;
            if (FFormParser->Parse(text, "<object>", pos)) {
              ++changes;
              FFormParser->WriteObject(depth, objText);
              if (FReport) FReport->ObjectConverted(line, obj.Name, orig, newName, *FFormParser);
              out.resize(outPos);
              DropLineIndent(out);  // see note [layout around a converted object]
              base = ResumeOffset(text, base, pos);
              parser.Seek(base);
              --depth;  // the parse consumed the object's END
            } else {
              // Only the class name changes; that is a change of the file all the same, so the
              // output does not depend on whether another object of the file was converted.
              ++changes;
              warnings.push_back(Format(res::SObjectNotConverted, obj.Name.c_str(), orig.c_str()));
              if (FReport) FReport->ObjectNotConverted(line, obj.Name, orig, newName);
            }
            out += objText;
            continue;
          }
        }
        break;
      case kwEnd:
        --depth;
        break;
      case kwInherited:
      case kwInline:
      case kwItem:
        ++depth;
        break;
      case kwObject:
        obj.NameExpected = true;
        objPos = parser.PrevPos();
        outPos = out.size();
        ++depth;
        break;
      default:
        break;
    }
    out += token;
  }

  FLog.WriteLine(ChangesEntry(changes));
  for (const std::string& w : warnings) FLog.WriteLine(w);
  if (changes > 0) {
    SaveForm(out, OutName, RC, IsBinary, Enc);
    ++FChangedFiles;
  }
}

void TComponentReplacer::SaveForm(const std::string& Out, const std::string& OutName,
                                  const TRCData& RC, bool IsBinary, Encoding Enc) {
  // The whole file is made before OutName is created, so a form that cannot be converted back
  // leaves no half-written file behind.
  std::string bytes;
  if (IsBinary) {
    bytes = WriteFormResource(RC.Name, ObjectTextToBinary(Out, OutName));
  } else {
    bytes = GetPreamble(Enc);
    bytes += GetBytes(Enc, Out);
  }
  if (FKeepSums) FLastOutputSum = SumOf(bytes);
  std::string err;
  std::unique_ptr<TWriteFile> file = FileSystem().CreateFile(OutName, &err);
  if (!file) throw EFCreateError("Cannot create file \"" + OutName + "\". " + err);
  if (!file->Write(bytes, &err) || !file->Close(&err)) {
    file->Close();
    FileSystem().RemoveFile(OutName);
    throw EWriteError("Cannot write file \"" + OutName + "\". " + err);
  }
}

void TComponentReplacer::LoadForm(const std::string& FileName, TFormText& Form) {
  std::string bytes, err;
  {
    TFaultStepScope step(TFaultStep::Read);
    if (!FileSystem().ReadFile(FileName, bytes, &err))
      throw EFOpenError(Format(res::SFailedOpenFile, FileName.c_str(), err.c_str()));
  }
  if (FKeepSums) FInputSums[FileName] = SumOf(bytes);
  ReadForm(bytes, Form.RC, Form.Text, Form.Enc, Form.IsBinary, FileName);
  size_t nul = Form.Text.find('\0');
  if (nul != std::string::npos) Form.Text.resize(nul);
}

void TComponentReplacer::ScanDatabases(const std::string& FileName) {
  TFormText form;
  LoadForm(FileName, form);
  ScanDatabases(form);
}

void TComponentReplacer::ScanDatabases(const TFormText& Form) {
  // The class name below is an identifier token of the text, so a text without it has no
  // TDatabase object, and most forms are passed over without being tokenized.
  if (Form.Text.find("TDatabase") == std::string::npos) return;
  TPasParser parser(Form.Text);
  parser.KeepStringQuotes = false;
  TFormObject obj;
  std::string root;
  for (int code = parser.GetNext(); code != tkEnd; code = parser.GetNext()) {
    switch (code) {
      case tkString:
        if (obj.TypeName == "TDatabase" && obj.PropName == "DatabaseName") {
          FDatabases.SetValue(parser.Token(), root + "." + obj.Name);
        }
        break;
      case tkIdent: {
        std::string token(parser.Token());
        if (obj.NameExpected) {
          obj.Name = token;
          obj.NameExpected = false;
          obj.TypeExpected = true;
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
        obj.NameExpected = true;
        break;
      default:
        break;
    }
  }
}

}  // namespace vkr
