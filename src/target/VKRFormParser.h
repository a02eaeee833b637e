#pragma once
// The form parser of the Velkora conversions (BDE and IBX mode alike): the base conversion of
// a form object plus the renames of the IBX connection, transaction, script and SQL
// properties, the user name and password of an IBX database, the master/detail properties,
// and an AutoCommit property for every dataset object.

#include <array>
#include <string>

#include "parsing/FormParser.h"

namespace vkr {

/// One rename of a TIBDataSet SQL property (".Strings" is appended to both when used).
struct TIBXRename {
  /// The IBX property ("SelectSQL").
  const char* IBXName;
  /// The target property ("SQL").
  const char* TargetName;
};

/// The SQL property renames of TIBDataSet, in the order they are tried.
extern const std::array<TIBXRename, 5> IBXRenames;

/// The lower-case source class names whose objects get "AutoCommit = True".
extern const std::array<const char*, 12> AutoCommitTypes;

/// Form parser with the Velkora property rules; every property they do not take goes to the
/// base conversion.
class TVKRFormParser : public TFormParser {
 public:
  /// Creates the parser; StateClass makes TFormParseState objects (or a subclass's).
  explicit TVKRFormParser(TParseStateClass StateClass = FormParseStateClass());

  /// Converts one property of the object by the first Velkora rule that matches, else by the
  /// base rules. Property names and the object's type are compared with letter case.
  void ConvertProperty(const std::string& PropName, const std::string& Value) override;
  /// Adds "AutoCommit = True" (last) for a dataset object not opened with "inherited", then
  /// writes the object.
  void WriteObject(int Level, std::string& Text) override;

 protected:
  void BeforeParse() override;

 private:
  // Set once WriteObject has added the AutoCommit property to the collected object, so that a
  // second WriteObject of the same object writes the same text.
  bool FAutoCommitAdded = false;
};

/// The factory of TVKRFormParser objects (the form parser class of both target replacers).
TFormParserClass VKRFormParserClass();

}  // namespace vkr
