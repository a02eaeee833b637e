#pragma once
// What the checks of a converted tree need to know about one file, read from its text: for a
// unit its uses clauses, the class names it uses, its class declarations with their fields, the
// forms its resource directives name and the connections its code assigns; for a form its
// objects. Only facts are kept, never the text, so that a large tree costs little memory.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vkr {

class TComponentReplacer;

/// A unit named by a uses clause.
struct TUsedUnit {
  std::string Name;        ///< as written, dotted names whole ("Bde.DBTables")
  bool Interface = false;  ///< in the interface section's clause
};

/// A class of interest named in a unit's code (outside comments, strings and uses clauses).
struct TNamedClass {
  std::string Name;        ///< as written
  int Line = 0;            ///< 1-based
  bool Interface = false;  ///< named in the interface section
};

/// A class declaration "TX = class(TY)" with the fields its body declares.
struct TClassDecl {
  std::string Name;    ///< "TX"
  std::string Parent;  ///< "TY" (the last part of a dotted name); empty for "class" alone
  int Line = 0;        ///< 1-based line of the name
  /// Field name -> its class as written (the last part of a dotted name).
  std::vector<std::pair<std::string, std::string>> Fields;
};

/// What one unit or project file holds for the checks.
struct TUnitFacts {
  std::string FileName;  ///< full name
  std::string UnitName;  ///< the name after "unit" (dotted whole); empty for a program
  std::vector<TUsedUnit> Uses;
  /// Classes of the target with a declaring unit, each at its first place in each section.
  std::vector<TNamedClass> TargetClasses;
  std::vector<TNamedClass> SourceClasses;  ///< classes the mode converts, still named
  std::vector<TClassDecl> Classes;
  /// Full names of the form files its resource directives name (letter case as written).
  std::vector<std::string> Forms;
  /// X of every "X.Connection :=" (the identifier right before ".Connection").
  std::vector<std::string> ConnectionsAssigned;
};

/// How a form object is opened.
enum class TObjectKeyword : unsigned char { Object, Inherited, Inline };
/// "object", "inherited" or "inline".
const char* KeywordText(TObjectKeyword Keyword);

/// One object of a form file.
struct TFormObjectFacts {
  std::string Name;       ///< empty for an object without a name
  std::string ClassName;  ///< as written
  int Line = 0;           ///< 1-based line of its header
  int Parent = -1;        ///< index of the object it is nested in; -1 for the root
  TObjectKeyword Keyword = TObjectKeyword::Object;
  bool HasConnection = false;  ///< it sets a Connection property itself
};

/// What one form file holds for the checks.
struct TFormFacts {
  std::string FileName;                   ///< full name
  std::vector<TFormObjectFacts> Objects;  ///< in text order; the first is the root
};

/// Reads the facts of the Pascal source Text of FileName; Mode says which classes are the
/// target's (with a declaring unit) and which the mode converts (its class map and field
/// classes).
TUnitFacts ReadUnitFacts(const std::string& FileName, std::string_view Text,
                         const TComponentReplacer& Mode);
/// Reads the objects of the form text Text of FileName. With Mode, only the root, the inline
/// frames and the objects of classes Mode's conversion touches (IsClassOfInterest) are kept;
/// Parent then names the nearest one kept.
TFormFacts ReadFormFacts(const std::string& FileName, std::string_view Text,
                         const TComponentReplacer* Mode = nullptr);

/// The conversion of Mode touches ClassName: a class it converts, a target class with a
/// declaring unit, or a class the field classes become.
bool IsClassOfInterest(const TComponentReplacer& Mode, std::string_view ClassName);
/// The mode converts ClassName: its class map or, in IBX mode, its field classes hold it.
bool IsSourceClass(const TComponentReplacer& Mode, std::string_view ClassName);

}  // namespace vkr
