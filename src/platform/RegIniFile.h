#pragma once
#include <map>
#include <string>

namespace vkr {

/// A per-user store of values in named sections (the host's TRegIniFile: section = subkey,
/// key = value name). The desktop host keeps it in QSettings, tests in TMemIniFile.
class TRegIniFile {
 public:
  virtual ~TRegIniFile() = default;

  /// Reads a string; Default when the value is missing.
  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) = 0;
  /// Writes a string value.
  virtual void WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) = 0;
  /// True when the section holds a value of that name.
  virtual bool ValueExists(const std::string& Section, const std::string& Ident) = 0;

  /// Reads an integer; Default when the value is missing or not a number.
  virtual int ReadInteger(const std::string& Section, const std::string& Ident, int Default);
  /// Writes an integer value.
  virtual void WriteInteger(const std::string& Section, const std::string& Ident, int Value);
  /// Reads a Boolean (stored as "1"/"0"); Default when missing or not a number.
  virtual bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  /// Writes a Boolean value as "1" or "0".
  virtual void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
};

/// An in-memory TRegIniFile, for tests and for runs that keep no settings.
class TMemIniFile : public TRegIniFile {
 public:
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  bool ValueExists(const std::string& Section, const std::string& Ident) override;

  /// Every stored value, keyed by section and value name (for tests to inspect).
  const std::map<std::pair<std::string, std::string>, std::string>& Values() const {
    return values_;
  }

 private:
  std::map<std::pair<std::string, std::string>, std::string> values_;
};

}  // namespace vkr
