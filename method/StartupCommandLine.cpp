#include "method/StartupCommandLine.h"

#include <cctype>

#include "method/ControlFile.h"

namespace corv {

namespace {

// On this system absolute paths begin with "/" too: only "/" followed by
// letters up to the end or a blank ("/desktopini") is a switch.
bool IsSlashSwitch(const std::string& t) {
  if (t.size() < 2 || t[0] != '/') return false;
  for (size_t i = 1; i < t.size() && t[i] != ' '; ++i)
    if (!std::isalpha(static_cast<unsigned char>(t[i]))) return false;
  return true;
}

}  // namespace

StartupCommandLine ReadStartupCommandLine(const std::vector<std::string>& words) {
  StartupCommandLine line;
  for (const std::string& word : words) {
    if (!line.text.empty()) line.text += ' ';
    line.text += word;
  }
  const std::string& t = line.text;
  // Only the hyphen form names a queue: a control file whose name happens to
  // have "a" as its second letter ("data.con") is still a control file.
  if (t.size() > 2 && t[0] == '-' && (t[1] == 'a' || t[1] == 'A')) line.queue_file = t.substr(2);
  const bool names_control_file = !t.empty() && t[0] != '-' && t[0] != '\\' && !IsSlashSwitch(t);
  line.control_file = names_control_file ? t : std::string(kDefaultControlFile);
  return line;
}

}  // namespace corv
