/*
 * Keeps component classes under their upper-cased names, each with its property names as given and
 * a sorted upper-cased copy for lookup, all behind one mutex. TClassRegistration saves the list
 * registered under a name before replacing it. When the guard ends it puts that list back, or
 * removes the name.
 */
#include "platform/ClassRegistry.h"

#include <algorithm>

namespace vkr {

TClassRegistry& TClassRegistry::Instance() {
  // Created on first use: target class maps register their classes from static initialisers
  // in other translation units, whose order is not defined.
  static TClassRegistry Registry;
  return Registry;
}

std::string TClassRegistry::Key(const std::string& Name) {
  std::string K = Name;
  // Only ASCII a to z are upper-cased; the bytes of other characters stay as they are, so a
  // non-ASCII name matches only in its exact case.
  for (char& C : K)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
  return K;
}

void TClassRegistry::RegisterClass(const std::string& ClassName,
                                   const std::vector<std::string>& Properties) {
  TEntry Entry;
  Entry.Names = Properties;
  for (const std::string& P : Properties) Entry.Keys.push_back(Key(P));
  // Sorted so that HasPublishedProperty can binary-search it; the entry is built outside the lock.
  std::sort(Entry.Keys.begin(), Entry.Keys.end());
  std::lock_guard<std::mutex> Lock(FLock);
  FClasses[Key(ClassName)] = std::move(Entry);
}

bool TClassRegistry::UnregisterClass(const std::string& ClassName) {
  std::lock_guard<std::mutex> Lock(FLock);
  return FClasses.erase(Key(ClassName)) > 0;
}

bool TClassRegistry::IsRegistered(const std::string& ClassName) const {
  std::lock_guard<std::mutex> Lock(FLock);
  return FClasses.count(Key(ClassName)) > 0;
}

bool TClassRegistry::HasPublishedProperty(const std::string& ClassName,
                                          const std::string& PropName) const {
  std::lock_guard<std::mutex> Lock(FLock);
  const auto It = FClasses.find(Key(ClassName));
  if (It == FClasses.end()) return false;
  return std::binary_search(It->second.Keys.begin(), It->second.Keys.end(), Key(PropName));
}

std::optional<std::vector<std::string>> TClassRegistry::PublishedProperties(
    const std::string& ClassName) const {
  std::lock_guard<std::mutex> Lock(FLock);
  const auto It = FClasses.find(Key(ClassName));
  if (It == FClasses.end()) return std::nullopt;
  return It->second.Names;
}

TClassRegistration::TClassRegistration(std::string ClassName,
                                       const std::vector<std::string>& Properties)
    : FClassName(std::move(ClassName)) {
  TClassRegistry& Registry = TClassRegistry::Instance();
  // Read before RegisterClass overwrites it; nullopt means the name was free, and the destructor
  // then unregisters it.
  FPrevious = Registry.PublishedProperties(FClassName);
  Registry.RegisterClass(FClassName, Properties);
}

TClassRegistration::~TClassRegistration() {
  TClassRegistry& Registry = TClassRegistry::Instance();
  if (FPrevious)
    Registry.RegisterClass(FClassName, *FPrevious);
  else
    Registry.UnregisterClass(FClassName);
}

}  // namespace vkr
