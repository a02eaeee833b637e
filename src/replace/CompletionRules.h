#pragma once
// What a conversion mode knows beyond its class map, for the complete conversion: which unit
// declares each target class, which units go with them, where in a uses clause they are
// inserted, and the field classes that change with the datasets.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vkr {

/// The knowledge of one conversion mode that the complete conversion needs.
struct TCompletionRules {
  /// Target class -> the unit that declares it ("TVKRQuery" -> "VKR").
  std::vector<std::pair<std::string, std::string>> DeclaringUnits;
  /// The mode's uses addition as units, in its order ("Pellwick", "VKR", "Tarnix", ...); the
  /// units inserted into a clause keep this order.
  std::vector<std::string> AdditionUnits;
  /// Units inserted along with any declaring unit ("Pellwick", "Tarnix").
  std::vector<std::string> CompanionUnits;
  /// The source unit behind whose entry the units go first ("DBTables", "Bde.DBTables").
  std::vector<std::string> SourceUnits;
  /// Units that declare source classes: failing the source unit, the units go behind the last
  /// of these a clause names (compared with and without a dotted prefix).
  std::vector<std::string> SourceClassUnits;
  /// Target classes no unit is known for ("TQVBatchMove"): each use is manual work.
  std::vector<std::string> UnitlessClasses;
  /// Classes mapped only by the complete conversion (IBX field classes -> their base classes).
  std::vector<std::pair<std::string, std::string>> FieldClasses;
  /// Target classes whose objects need a connection to work (the datasets).
  std::vector<std::string> DatasetClasses;
  /// Units whose naming marks a unit as calling the BDE API ("BDE", "DbiProcs", ...).
  std::vector<std::string> ApiUnits;

  /// The unit declaring ClassName (letter case ignored); empty when none is known.
  std::string DeclaringUnitOf(std::string_view ClassName) const;
  /// ClassName is a target class with a declaring unit (letter case ignored).
  bool IsTargetClass(std::string_view ClassName) const;
  /// ClassName is a class the field classes become ("TStringField").
  bool IsFieldBase(std::string_view ClassName) const;
  /// ClassName is one of the field classes the complete conversion maps ("TIBStringField").
  bool IsFieldClass(std::string_view ClassName) const;
  /// No rules are set (a replacer of no known target).
  bool Empty() const { return DeclaringUnits.empty(); }
};

/// The unit names of a list such as ", Pellwick, VKR, Tarnix, VKRError", in its order.
std::vector<std::string> SplitUnitList(const std::string& List);

}  // namespace vkr
