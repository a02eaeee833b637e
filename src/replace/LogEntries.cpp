/*
 * Turns a file's change count into its log entry, giving zero its own wording.
 */
#include "replace/LogEntries.h"

#include "resources/RExpertRes.h"
#include "util/StringUtils.h"

namespace vkr {

std::string ChangesEntry(int Changes) {
  if (Changes == 0) return res::SNoChanges;
  return Format(res::SChangesCount, Changes);
}

}  // namespace vkr
