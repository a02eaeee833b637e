#pragma once
// The written forms of a conversion report: JSON for tools, Markdown for people.

#include <string>

#include "replace/ConversionReport.h"

namespace vkr {

/// Text as a JSON string literal, quotes included; bytes that are not valid UTF-8 are written
/// as the characters of the same code (8-bit text read as Latin-1), so the output stays valid.
std::string JsonString(const std::string& Text);
/// The report as a JSON document; file names are shown relative to Base when they lie in it.
std::string ReportToJson(const TConversionReport& Report, const std::string& Base = {});
/// The report as a Markdown document; file names are shown relative to Base when they lie in it.
std::string ReportToMarkdown(const TConversionReport& Report, const std::string& Base = {});
/// FileName shown relative to the folder Base when it lies in it ("/" as separator).
std::string ShownPath(const std::string& FileName, const std::string& Base);

}  // namespace vkr
