#pragma once
// Small helpers of the form conversion, for the form parser and its subclasses in other units.

#include <string>
#include <vector>

namespace vkr {

class TFormParseState;

/// Helpers for form parsers in other units (no instances).
class TFormParserUtils {
 public:
  TFormParserUtils() = delete;
  /// Sets the state's PropCount (after appending to the parser's Properties).
  static void SetPropCount(TFormParseState& State, int Value);

  /// The value of the item Name in a string-list value as written in a form ("(" items ")",
  /// each item "name=value", written as quoted pieces and "#n" characters, maybe joined with
  /// "+"): the first item whose name equals Name without regard to case gives everything
  /// after its first "=", returned as a quoted form string. Empty when Value is no such list,
  /// the name is missing or its value is empty.
  static std::string ListValue(const std::string& Value, const std::string& Name);
  /// The item names of such a list value (each item's text before its first "="; an item
  /// without "=" is left out), in list order. Empty when Value is no such list.
  static std::vector<std::string> ListNames(const std::string& Value);
};

/// The part of a property name before the first "." ("SQL.Strings" gives "SQL").
std::string FirstComponent(const std::string& Name);

/// Splits a value text into lines the way a string list takes a text: CR LF, CR and LF each end
/// a line, and a break at the very end adds no empty line.
std::vector<std::string> SplitLines(const std::string& Text);

}  // namespace vkr
