#pragma once
#include <stdexcept>
#include <string>

namespace vkr {

/// Base of every error the system raises (EGrammarError, EFCreateError, EStreamError, ...).
class Exception : public std::runtime_error {
 public:
  /// Creates the error with its user-facing message.
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vkr
