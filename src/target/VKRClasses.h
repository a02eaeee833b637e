#pragma once
// The Velkora component classes that converted form objects become, with the properties each
// publishes. The form conversion keeps a property of a converted object only when the new
// class publishes it, so these tables decide what a conversion carries over and what it drops.

#include <string>
#include <vector>

namespace vkr {

/// One target class: its name and its published properties (ancestors' included).
struct TVKRClassInfo {
  /// The class name as registered ("TVKRQuery").
  std::string ClassName;
  /// The published property names, each once.
  std::vector<std::string> Properties;
};

/// The eight target classes with their published properties, built once from the tables.
const std::vector<TVKRClassInfo>& VKRClasses();

/// The field classes IBX field objects become while completing (TStringField, TBCDField), with
/// their published properties.
const std::vector<TVKRClassInfo>& VKRFieldClasses();

/// The table entry of ClassName (compared without regard to case); nullptr when it is neither
/// one of the eight target classes nor a field class.
const TVKRClassInfo* FindVKRClass(const std::string& ClassName);

/// Enters ClassName with its published properties into the class registry. A class that is
/// already registered stays as it is. Throws vkr::Exception for a name without a table.
void RegisterVKRClass(const std::string& ClassName);

/// Registers all eight target classes (see RegisterVKRClass).
void RegisterVKRClasses();

}  // namespace vkr
