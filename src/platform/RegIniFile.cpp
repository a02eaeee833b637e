/*
 * Builds the typed reads and writes of the settings store on the three string methods a subclass
 * supplies; TMemIniFile supplies them through a map keyed by the pair of section and value name.
 * Integers are stored as decimal text and Booleans as the integers 1 and 0, so ReadBool goes
 * through ReadInteger and WriteBool through WriteInteger.
 */
#include "platform/RegIniFile.h"

#include <charconv>

namespace vkr {

int TRegIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) {
  // Checked first, so a missing value returns Default without a parse.
  if (!ValueExists(Section, Ident)) return Default;
  const std::string text = ReadString(Section, Ident, "");
  int value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes a leading minus but no plus or spaces, so " 42" or "+42" give Default; ptr !=
  // end rejects trailing text such as "42x".
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The host takes a value that is not a whole number as the default.
  if (ec != std::errc() || ptr != end || text.empty()) return Default;
  return value;
}

void TRegIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

bool TRegIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  // Any nonzero integer reads as true.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

std::string TMemIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
  auto it = values_.find({Section, Ident});
  return it == values_.end() ? Default : it->second;
}

void TMemIniFile::WriteString(const std::string& Section, const std::string& Ident,
                              const std::string& Value) {
  values_[{Section, Ident}] = Value;
}

bool TMemIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  return values_.count({Section, Ident}) != 0;
}

}  // namespace vkr
