/*
 * Defines the shared IDE services object and turns a TGUID into text by printing each group as
 * fixed-width hex digits.
 */
#include "host/ToolsAPI.h"

#include <cstdio>

namespace vkr {

std::shared_ptr<IUnknown> BorlandIDEServices;

std::string TGUID::ToString() const {
  // The 38 characters of the braced form and the terminating null fit in 40.
  char Buf[40];
  std::snprintf(Buf, sizeof Buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(D1),
                unsigned(D2), unsigned(D3), D4[0], D4[1], D4[2], D4[3], D4[4], D4[5], D4[6], D4[7]);
  return Buf;
}

}  // namespace vkr
