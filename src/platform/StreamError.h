#pragma once
#include <cstdint>
#include <string>

#include "platform/Exception.h"

namespace vkr {

/// A component stream (binary or text form) that cannot be read: names the file, where, and what
/// was expected there.
class EStreamError : public Exception {
 public:
  /// An error in a binary stream: "<file>: offset <n>: expected <expected>, found <found>".
  static EStreamError AtOffset(const std::string& file, std::uint64_t offset,
                               const std::string& expected, const std::string& found);
  /// An error in a text form: "<file>:<line>:<column>: expected <expected>, found <found>".
  static EStreamError AtLine(const std::string& file, int line, int column,
                             const std::string& expected, const std::string& found);
  /// Creates the error with its full message.
  explicit EStreamError(const std::string& message) : Exception(message) {}
};

}  // namespace vkr
