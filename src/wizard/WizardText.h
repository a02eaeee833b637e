#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "util/FileUtils.h"

namespace vkr {

/// Fills the "%s" and "%d" places of Format in order with Args ("%%" is a percent sign).
std::string FormatText(const std::string& Format, std::initializer_list<std::string> Args);
/// The entries of a history's text (TStringList rules: CR LF, CR or LF end a line).
std::vector<std::string> HistoryFromText(const std::string& Text);
/// A history as text: every entry followed by CR LF.
std::string HistoryToText(const std::vector<std::string>& Entries);
/// The drive part of Path: "C:", the "\\server\share" of a network path, or under POSIX
/// rules the root "/" of an absolute path; empty when Path has none.
std::string ExtractFileDrive(const std::string& Path, const TPathRules& Rules = NativePathRules());

}  // namespace vkr
