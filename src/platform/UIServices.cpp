#include "platform/UIServices.h"

#include "platform/Exception.h"

namespace vkr {

namespace {
TUIServices* g_services = nullptr;
}

TUIServices& UIServices() {
  // Without a user interface nobody can answer a dialog; answering for the user would be
  // worse than stopping.
  if (!g_services) throw Exception("No user interface is available to show a dialog.");
  return *g_services;
}

bool HasUIServices() {
  return g_services != nullptr;
}

TUIServices* SetUIServices(TUIServices* Services) {
  TUIServices* previous = g_services;
  g_services = Services;
  return previous;
}

}  // namespace vkr
