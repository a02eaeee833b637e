#pragma once
// Helpers of the target tests: reading fixtures and converting one form object.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "parsing/FormParser.h"

namespace vkr::test {

/// The bytes of a fixture file below tests/fixtures/target.
inline std::string ReadTargetFixture(const std::string& Name) {
  std::ifstream In(std::string(VKR_FIXTURES_DIR) + "/target/" + Name, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

/// Text with every line feed turned into carriage return and line feed (the written form).
inline std::string WithCrLf(const std::string& Text) {
  std::string Out;
  for (char C : Text) {
    if (C == '\n') Out += '\r';
    Out += C;
  }
  return Out;
}

/// Parses the object whose keyword is the first non-blank of Text, and writes it at Level.
/// Returns the written text, or "<no parse>" when the grammar rejects it.
inline std::string ConvertObject(TFormParser& Parser, const std::string& Text, int Level,
                                 const std::string& NewClassName) {
  Parser.NewClassName = NewClassName;
  int Pos = static_cast<int>(Text.find_first_not_of(" \t\r\n")) + 1;
  if (!Parser.Parse(Text, "<object>", Pos)) return "<no parse>";
  std::string Written;
  Parser.WriteObject(Level, Written);
  return Written;
}

/// The collected output properties as "Name = line|line".
inline std::vector<std::string> PropertyLines(const TFormParser& Parser) {
  std::vector<std::string> Out;
  for (const TFormProperty& P : Parser.Properties()) {
    std::string L = P.Name + " = ";
    for (size_t I = 0; I < P.Lines.size(); ++I) L += (I ? "|" : "") + P.Lines[I];
    Out.push_back(L);
  }
  return Out;
}

}  // namespace vkr::test
