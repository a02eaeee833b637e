#pragma once
// The host's class registry: component classes registered by name with their published
// properties. Target class maps register the classes the converted objects become; the form
// conversion asks whether a class is registered and whether it publishes a property.

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vkr {

/// Process-wide registry of classes and their published property names (names ignore case).
class TClassRegistry {
 public:
  /// The one registry of the process (created on first use, so safe during static start-up).
  static TClassRegistry& Instance();

  /// Registers ClassName with its published properties (ancestors' included); a second
  /// registration of the same name replaces the property list.
  void RegisterClass(const std::string& ClassName, const std::vector<std::string>& Properties);
  /// Removes ClassName; true when it was registered.
  bool UnregisterClass(const std::string& ClassName);
  /// True when a class is registered under ClassName.
  bool IsRegistered(const std::string& ClassName) const;
  /// True when ClassName is registered and publishes PropName.
  bool HasPublishedProperty(const std::string& ClassName, const std::string& PropName) const;
  /// The published properties of ClassName; nullopt when it is not registered.
  std::optional<std::vector<std::string>> PublishedProperties(const std::string& ClassName) const;

 private:
  TClassRegistry() = default;
  static std::string Key(const std::string& Name);

  mutable std::mutex FLock;
  // Keyed by the upper-cased class name; each holds upper-cased property names and the names
  // as registered.
  struct TEntry {
    std::vector<std::string> Names;
    std::vector<std::string> Keys;
  };
  std::map<std::string, TEntry> FClasses;
};

/// Registers a class for the lifetime of the guard, then restores what was registered under
/// that name before (for tests).
class TClassRegistration {
 public:
  /// Registers ClassName with Properties in the process-wide registry.
  TClassRegistration(std::string ClassName, const std::vector<std::string>& Properties);
  ~TClassRegistration();
  TClassRegistration(const TClassRegistration&) = delete;
  TClassRegistration& operator=(const TClassRegistration&) = delete;

 private:
  std::string FClassName;
  std::optional<std::vector<std::string>> FPrevious;
};

}  // namespace vkr
