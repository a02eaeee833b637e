#pragma once
// Helpers shared by the form parser tests.

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "parsing/FormParser.h"

namespace vkr::test {

/// A form parser that records every ConvertProperty call before converting.
class TRecordingParser : public TFormParser {
 public:
  std::vector<std::pair<std::string, std::string>> Calls;
  void ConvertProperty(const std::string& PropName, const std::string& Value) override {
    Calls.emplace_back(PropName, Value);
    TFormParser::ConvertProperty(PropName, Value);
  }
};

/// Reads a fixture file under tests/fixtures/forms as bytes.
inline std::string ReadFormFixture(const std::string& Name) {
  std::ifstream In(std::string(VKR_FIXTURES_DIR) + "/forms/" + Name, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

/// The 1-based position of the first character that is not a blank or line break.
inline int KeywordPos(const std::string& Text) {
  const size_t P = Text.find_first_not_of(" \t\r\n");
  return P == std::string::npos ? 1 : static_cast<int>(P) + 1;
}

/// Parses the object that starts at the text's first word; the end position, or 0 on failure.
inline int ParseObject(TFormParser& Parser, const std::string& Text) {
  int Pos = KeywordPos(Text);
  return Parser.Parse(Text, "<object>", Pos) ? Pos : 0;
}

/// The names of the output properties.
inline std::vector<std::string> PropNames(const TFormParser& Parser) {
  std::vector<std::string> Names;
  for (const TFormProperty& P : Parser.Properties()) Names.push_back(P.Name);
  return Names;
}

/// The text with every LF turned into CR LF (fixtures in code are written with "\n").
inline std::string Crlf(const std::string& Text) {
  std::string Out;
  for (char C : Text) {
    if (C == '\n') Out += '\r';
    Out += C;
  }
  return Out;
}

}  // namespace vkr::test
