/*
 * Helpers for the wizard's text: filling format places, turning a folder history to and from text,
 * and finding the drive part of a path.
 */
#include "wizard/WizardText.h"

#include "util/StringList.h"

namespace vkr {

std::string FormatText(const std::string& Format, std::initializer_list<std::string> Args) {
  std::string result;
  auto arg = Args.begin();
  for (std::size_t i = 0; i < Format.size(); ++i) {
    const char c = Format[i];
    if (c == '%' && i + 1 < Format.size()) {
      const char kind = Format[i + 1];
      if (kind == '%') {
        result += '%';
        ++i;
        continue;
      }
      // A place with no argument left, or a trailing '%', is copied as it stands: FormatText("%s
      // at %d%%", {"a"}) gives "a at %d%".
      if ((kind == 's' || kind == 'd') && arg != Args.end()) {
        result += *arg++;
        ++i;
        continue;
      }
    }
    result += c;
  }
  return result;
}

std::vector<std::string> HistoryFromText(const std::string& Text) {
  TStringList lines;
  lines.SetText(Text);
  return lines.Items();
}

std::string HistoryToText(const std::vector<std::string>& Entries) {
  TStringList lines;
  for (const std::string& entry : Entries) lines.Add(entry);
  return lines.Text();
}

std::string ExtractFileDrive(const std::string& Path, const TPathRules& Rules) {
  // Without drives, only a leading separator counts as the drive part.
  if (!Rules.Drives) return !Path.empty() && Path[0] == Rules.Sep ? std::string(1, Rules.Sep) : "";
  if (Path.size() >= 2 && Path[1] == ':') return Path.substr(0, 2);
  // A network path: the server and the share, up to the separator after the share.
  if (Path.size() >= 2 && Path[0] == Rules.Sep && Path[1] == Rules.Sep) {
    const std::size_t server = Path.find(Rules.Sep, 2);
    // No separator after the server (as in "\\srv"), or an empty server name, means there is no
    // drive part.
    if (server == std::string::npos || server == 2) return "";
    const std::size_t share = Path.find(Rules.Sep, server + 1);
    // "\\srv\share" has no separator after the share, so the whole path is returned;
    // "\\srv\share\x" gives "\\srv\share".
    return share == std::string::npos ? Path : Path.substr(0, share);
  }
  return "";
}

}  // namespace vkr
