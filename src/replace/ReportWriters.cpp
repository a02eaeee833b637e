/*
 * Turns a conversion report into a JSON document for tools or a Markdown document for people. Both
 * writers first sum the whole report with Totals. They then walk its files in order and show each
 * name through ShownPath. Units and forms are written by separate helpers. JsonString escapes
 * every string value of the JSON output, while Cell and Code flatten values into one-line Markdown
 * table cells. The writers keep no state and only read the report.
 */
#include "replace/ReportWriters.h"

#include <cstdio>

namespace vkr {

namespace {

// Length of the valid UTF-8 sequence at S[I], or 0.
size_t Utf8Length(const std::string& S, size_t I) {
  const auto C = static_cast<unsigned char>(S[I]);
  // The lead byte decides the length: C2–DF gives 2 and E0 and up gives 3 or 4, while ASCII, C0,
  // C1 and continuation bytes 80–BF give 0. For example, "é" stored as C3 A9 gives 2.
  size_t N = C >= 0xF0 && C <= 0xF4 ? 4 : C >= 0xE0 ? 3 : C >= 0xC2 && C < 0xE0 ? 2 : 0;
  // A sequence cut off by the end of S gives 0, so JsonString treats its lead byte as a code-page
  // byte.
  if (N == 0 || I + N > S.size()) return 0;
  for (size_t K = 1; K < N; ++K)
    if ((static_cast<unsigned char>(S[I + K]) & 0xC0) != 0x80) return 0;
  return N;
}

int CountDropped(const TReportObject& O) {
  int N = 0;
  // Each true comparison adds 1, so N is the number of properties whose action is Dropped.
  for (const TReportProperty& P : O.Properties) N += P.Action == TPropertyAction::Dropped;
  return N;
}

struct TTotals {
  int Changed = 0, Replacements = 0, Uses = 0, Objects = 0, NotConverted = 0, Dropped = 0;
};

TTotals Totals(const TConversionReport& R) {
  TTotals T;
  // Changed counts files marked changed, Replacements and Uses add up their entries, and Objects
  // counts every form object of every file.
  for (const TReportFile& F : R.Files()) {
    T.Changed += F.Changed;
    T.Replacements += static_cast<int>(F.Replacements.size());
    T.Uses += static_cast<int>(F.UsesAdditions.size());
    for (const TReportObject& O : F.Objects) {
      ++T.Objects;
      T.NotConverted += !O.Converted;
      T.Dropped += CountDropped(O);
    }
  }
  return T;
}

std::string NameValueList(const std::vector<std::pair<std::string, std::string>>& List) {
  std::string J = "[";
  for (size_t I = 0; I < List.size(); ++I) {
    // A separator goes before each entry but the first, so an empty list gives "[]".
    if (I) J += ", ";
    J += "{\"name\": " + JsonString(List[I].first) + ", \"value\": " + JsonString(List[I].second) +
         "}";
  }
  return J + "]";
}

// A value as one table cell: a line break and the indentation after it shown as one blank,
// long values cut, "|" escaped.
std::string Cell(const std::string& Text, size_t Max = 60) {
  // Example: "a\n   b|c" becomes "a b\|c". The break adds one blank, the indentation after it is
  // skipped and "|" gets a backslash. A break at the very start adds no blank, because C is still
  // empty.
  std::string C;
  bool AtLineStart = false;
  for (char Ch : Text) {
    if (Ch == '\r' || Ch == '\n') {
      if (!C.empty() && C.back() != ' ') C += ' ';
      AtLineStart = true;
      continue;
    }
    if (AtLineStart && (Ch == ' ' || Ch == '\t')) continue;
    AtLineStart = false;
    if (Ch == '|') C += '\\';
    C += Ch;
  }
  // The cut keeps Max characters and appends "...", so a cut cell holds Max + 3 characters.
  if (C.size() > Max) C = C.substr(0, Max) + "...";
  return C;
}

std::string Code(const std::string& Text, size_t Max = 60) {
  std::string C = Cell(Text, Max);
  if (C.empty()) return {};
  // An empty value gives an empty cell rather than an empty code span. A value that holds a
  // backtick is wrapped in double backticks with blanks inside, so the backtick does not end the
  // span.
  return C.find('`') == std::string::npos ? "`" + C + "`" : "`` " + C + " ``";
}

std::string Outputs(const TReportProperty& P) {
  std::string S;
  for (size_t I = 0; I < P.Outputs.size(); ++I) {
    if (I) S += ", ";
    // Each output pair is shown as one code span "name = value", with the spans joined by commas.
    S += Code(P.Outputs[I].first + " = " + P.Outputs[I].second);
  }
  return S;
}

}  // namespace

std::string JsonString(const std::string& Text) {
  std::string J = "\"";
  for (size_t I = 0; I < Text.size(); ++I) {
    const auto C = static_cast<unsigned char>(Text[I]);
    if (C == '"' || C == '\\') {
      J += '\\';
      J += static_cast<char>(C);
    } else if (C == '\n') {
      J += "\\n";
    } else if (C == '\r') {
      J += "\\r";
    } else if (C == '\t') {
      J += "\\t";
    } else if (C < 0x20 || C == 0x7F) {
      char Buf[8];
      std::snprintf(Buf, sizeof Buf, "\\u%04x", C);
      J += Buf;
    } else if (C < 0x80) {
      J += static_cast<char>(C);
    } else if (size_t N = Utf8Length(Text, I)) {
      J.append(Text, I, N);
      I += N - 1;
    } else {
      // A byte of an 8-bit code page: the character of the same code.
      J += static_cast<char>(0xC0 | (C >> 6));
      J += static_cast<char>(0x80 | (C & 0x3F));
    }
  }
  return J + "\"";
}

std::string ShownPath(const std::string& FileName, const std::string& Base) {
  // The name must be longer than Base plus one character, so a name equal to Base, or to Base plus
  // a separator, is returned whole. The prefix test is case-sensitive.
  if (Base.empty() || FileName.size() <= Base.size() + 1 ||
      FileName.compare(0, Base.size(), Base) != 0)
    return FileName;
  const char Sep = FileName[Base.size()];
  if (Base.back() == '/' || Base.back() == '\\') return FileName.substr(Base.size());
  // With Base "C:\proj", "C:\proj\src\a.pas" gives "src\a.pas". "C:\project\x" stays whole,
  // because the character after the prefix is no separator. Separators in the result are not
  // changed.
  return Sep == '/' || Sep == '\\' ? FileName.substr(Base.size() + 1) : FileName;
}

namespace {

// The replacements and uses additions of the unit F, as JSON members.
void UnitToJson(const TReportFile& F, std::string& J) {
  // Both arrays are always written, so an empty one appears as "[]". Each entry goes on its own
  // line, and a closing bracket gets its own line only after entries.
  J += ",\n      \"replacements\": [";
  for (size_t I = 0; I < F.Replacements.size(); ++I) {
    const TReportReplacement& X = F.Replacements[I];
    J += I ? ",\n        " : "\n        ";
    J += "{\"line\": " + std::to_string(X.Line) + ", \"old\": " + JsonString(X.OldText) +
         ", \"new\": " + JsonString(X.NewText) + "}";
  }
  J += F.Replacements.empty() ? "]" : "\n      ]";
  J += ",\n      \"usesAdditions\": [";
  for (size_t I = 0; I < F.UsesAdditions.size(); ++I) {
    const TReportUsesAddition& U = F.UsesAdditions[I];
    J += I ? ",\n        " : "\n        ";
    J += "{\"line\": " + std::to_string(U.Line) + ", \"after\": " + JsonString(U.After) +
         ", \"units\": [";
    for (size_t K = 0; K < U.Units.size(); ++K) J += (K ? ", " : "") + JsonString(U.Units[K]);
    J += "]}";
  }
  J += F.UsesAdditions.empty() ? "]" : "\n      ]";
}

// The objects of the form file F, as a JSON member.
void FormToJson(const TReportFile& F, std::string& J) {
  J += ",\n      \"objects\": [";
  for (size_t I = 0; I < F.Objects.size(); ++I) {
    const TReportObject& O = F.Objects[I];
    J += I ? ",\n        " : "\n        ";
    J += "{\"line\": " + std::to_string(O.Line) + ", \"name\": " + JsonString(O.Name) +
         ", \"oldClass\": " + JsonString(O.OldClass) + ", \"newClass\": " + JsonString(O.NewClass) +
         ", \"converted\": " + (O.Converted ? "true" : "false");
    J += ",\n          \"properties\": [";
    for (size_t K = 0; K < O.Properties.size(); ++K) {
      const TReportProperty& P = O.Properties[K];
      J += K ? ",\n            " : "\n            ";
      J += "{\"name\": " + JsonString(P.Name) + ", \"value\": " + JsonString(P.Value) +
           ", \"action\": \"" + PropertyActionName(P.Action) +
           "\", \"outputs\": " + NameValueList(P.Outputs);
      // The reason member is written only when it is non-empty, so tools must treat it as
      // optional.
      if (!P.Reason.empty()) J += ", \"reason\": " + JsonString(P.Reason);
      J += "}";
    }
    J += O.Properties.empty() ? "]" : "\n          ]";
    J += ",\n          \"added\": " + NameValueList(O.Added) + "}";
  }
  J += F.Objects.empty() ? "]" : "\n      ]";
}

}  // namespace

std::string ReportToJson(const TConversionReport& R, const std::string& Base) {
  // The summary comes from Totals. The skippedNotFound member is written only when units were
  // skipped.
  const TTotals T = Totals(R);
  std::string J = "{\n  \"mode\": " + JsonString(R.Mode()) + ",\n";
  J += "  \"summary\": {\"files\": " + std::to_string(R.Files().size()) +
       ", \"changedFiles\": " + std::to_string(T.Changed) +
       ", \"replacements\": " + std::to_string(T.Replacements) +
       ", \"usesAdditions\": " + std::to_string(T.Uses) +
       ", \"objects\": " + std::to_string(T.Objects) +
       ", \"objectsNotConverted\": " + std::to_string(T.NotConverted) +
       ", \"droppedProperties\": " + std::to_string(T.Dropped) + "},\n";
  if (!R.Skipped().empty()) {
    J += "  \"skippedNotFound\": [";
    for (size_t I = 0; I < R.Skipped().size(); ++I)
      J += (I ? ", " : "") + JsonString(ShownPath(R.Skipped()[I], Base));
    J += "],\n";
  }
  J += "  \"files\": [";
  for (size_t FI = 0; FI < R.Files().size(); ++FI) {
    const TReportFile& F = R.Files()[FI];
    J += FI ? ",\n    {" : "\n    {";
    J += "\"file\": " + JsonString(ShownPath(F.FileName, Base)) + ", \"kind\": " +
         (F.IsForm ? (F.IsBinary ? "\"binary form\"" : "\"text form\"") : "\"unit\"") +
         ", \"changed\": " + (F.Changed ? "true" : "false");
    // A unit gets the replacements and usesAdditions members and a form gets objects; a file never
    // gets both.
    if (!F.IsForm)
      UnitToJson(F, J);
    else
      FormToJson(F, J);
    J += "}";
  }
  J += R.Files().empty() ? "]\n}\n" : "\n  ]\n}\n";
  return J;
}

std::string ReportToMarkdown(const TConversionReport& R, const std::string& Base) {
  const TTotals T = Totals(R);
  std::string M = "# Conversion report (" + R.Mode() + ")\n\n";
  M += std::to_string(R.Files().size()) + " file(s) processed, " + std::to_string(T.Changed) +
       " changed: " + std::to_string(T.Replacements) + " replacement(s), " +
       std::to_string(T.Uses) + " uses addition(s), " + std::to_string(T.Objects) +
       " form object(s) (" + std::to_string(T.NotConverted) + " not converted), " +
       std::to_string(T.Dropped) + " dropped propert" + (T.Dropped == 1 ? "y" : "ies") + ".\n";
  if (!R.Skipped().empty()) {
    M += "\nUnits not found and skipped:\n\n";
    for (const std::string& S : R.Skipped()) M += "- " + ShownPath(S, Base) + "\n";
  }
  for (const TReportFile& F : R.Files()) {
    M += "\n## " + ShownPath(F.FileName, Base) + "\n\n";
    M += std::string(F.IsForm ? (F.IsBinary ? "Binary form" : "Text form") : "Unit") + ", " +
         (F.Changed ? "changed" : "unchanged") + ".\n";
    if (!F.Replacements.empty()) {
      // The Line column is right-aligned.
      M += "\n| Line | Old | New |\n|---:|---|---|\n";
      for (const TReportReplacement& X : F.Replacements)
        M += "| " + std::to_string(X.Line) + " | " + Code(X.OldText) + " | " + Code(X.NewText) +
             " |\n";
    }
    if (!F.UsesAdditions.empty()) M += "\n";
    for (const TReportUsesAddition& U : F.UsesAdditions) {
      M += "- line " + std::to_string(U.Line) + ": uses clause gets";
      for (size_t K = 0; K < U.Units.size(); ++K) M += (K ? ", " : " ") + Code(U.Units[K]);
      M += " after " + Code(U.After) + "\n";
    }
    for (const TReportObject& O : F.Objects) {
      M += "\n### " + O.Name + ": " + O.OldClass + " -> " + O.NewClass + " (line " +
           std::to_string(O.Line) + ")\n\n";
      // An unconverted object gets the warning only; its property table and added list are not
      // written.
      if (!O.Converted) {
        M += "**Not converted**: the form grammar could not read this object; only its class "
             "name was changed. Check its properties by hand.\n";
        continue;
      }
      if (!O.Properties.empty()) {
        M += "| Property | Action | Becomes | Reason |\n|---|---|---|---|\n";
        for (const TReportProperty& P : O.Properties)
          M += "| " + Code(P.Name) + " | " + PropertyActionName(P.Action) + " | " + Outputs(P) +
               " | " + Cell(P.Reason, 200) + " |\n";
      }
      for (const auto& [Name, Value] : O.Added) M += "- added " + Code(Name + " = " + Value) + "\n";
    }
  }
  return M;
}

}  // namespace vkr
