/*
 * Hands out per-user settings stores through one process-wide opener function. OpenUserRegistry
 * uses the installed opener if there is one, else an in-memory store per key. TUserRegistryScope
 * swaps an opener in and puts the previous one back on destruction.
 */
#include "platform/UserRegistry.h"

#include <map>

namespace vkr {

namespace {

TUserRegistryOpener& Opener() {
  static TUserRegistryOpener opener;
  return opener;
}

std::unique_ptr<TRegIniFile> OpenInMemory(const std::string& Key) {
  // std::map keeps element addresses stable across inserts, so references handed out earlier stay
  // valid. stores[Key] creates an empty store on first use.
  static std::map<std::string, TMemIniFile> stores;
  return std::make_unique<TRegIniFileRef>(stores[Key]);
}

}  // namespace

std::unique_ptr<TRegIniFile> OpenUserRegistry(const std::string& Key) {
  if (Opener()) return Opener()(Key);
  return OpenInMemory(Key);
}

TUserRegistryOpener SetUserRegistryOpener(TUserRegistryOpener NewOpener) {
  TUserRegistryOpener previous = std::move(Opener());
  Opener() = std::move(NewOpener);
  return previous;
}

TUserRegistryScope::TUserRegistryScope(TRegIniFile& Store)
    : previous_(SetUserRegistryOpener(
          [&Store](const std::string&) { return std::make_unique<TRegIniFileRef>(Store); })) {}

TUserRegistryScope::~TUserRegistryScope() {
  SetUserRegistryOpener(std::move(previous_));
}

}  // namespace vkr
