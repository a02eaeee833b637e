/*
 * Formats the messages of the two EStreamError factories. They share the "expected ..., found ..."
 * tail and differ in how they place the error: by byte offset, or by line and column. An empty
 * file name shows as "<stream>".
 */
#include "platform/StreamError.h"

namespace vkr {

namespace {
std::string Where(const std::string& file) {
  return file.empty() ? std::string("<stream>") : file;
}
}  // namespace

EStreamError EStreamError::AtOffset(const std::string& file, std::uint64_t offset,
                                    const std::string& expected, const std::string& found) {
  return EStreamError(Where(file) + ": offset " + std::to_string(offset) + ": expected " +
                      expected + ", found " + found);
}

EStreamError EStreamError::AtLine(const std::string& file, int line, int column,
                                  const std::string& expected, const std::string& found) {
  return EStreamError(Where(file) + ":" + std::to_string(line) + ":" + std::to_string(column) +
                      ": expected " + expected + ", found " + found);
}

}  // namespace vkr
