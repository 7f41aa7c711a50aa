/*
 * Works out the settings file's path from the command line, the user's desktop configuration and
 * the program's directory. ResolveSettingsPath looks for a desktop only when the switch is given;
 * DesktopDirectory tries the folder named in user-dirs.dirs first, then the usual one under the
 * home folder. An empty string means "not found" throughout, so a failed desktop search ends in
 * the program directory. Nothing is cached: each call reads the environment and the files again.
 */
#include "method/SettingsLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "core/Text.h"
#include "method/SettingsKeys.h"

namespace corv {

namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Stops at one character so that the root "/" survives; "/home/x//" becomes "/home/x".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string JoinPath(const std::string& directory, std::string_view name) {
  // A bare name is relative to the working directory; adding a slash here would point at the root
  // instead.
  if (directory.empty()) return std::string(name);
  std::string path = directory;
  if (path.back() != '/') path += '/';
  return path.append(name);
}

// The value of an XDG_DESKTOP_DIR line: "$HOME/..." or "/..." in double quotes,
// a backslash escaping the next character. Empty when the line is not one.
std::string DesktopFromUserDirsLine(std::string_view line, const std::string& home) {
  constexpr std::string_view kName = "XDG_DESKTOP_DIR";
  const auto skip_blanks = [&] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skip_blanks();
  if (!line.starts_with(kName)) return "";
  line.remove_prefix(kName.size());
  skip_blanks();
  if (!line.starts_with('=')) return "";
  line.remove_prefix(1);
  skip_blanks();
  if (!line.starts_with('"')) return "";
  line.remove_prefix(1);
  std::string path;
  // The character after $HOME is checked so that a longer variable name, as in "$HOMEX/a", is not
  // taken for it.
  if (line.starts_with("$HOME") && (line.size() == 5 || line[5] == '/' || line[5] == '"')) {
    if (home.empty()) return "";
    path = home;
    line.remove_prefix(5);
  } else if (!line.starts_with('/')) {
    return "";  // only absolute paths and paths under $HOME are allowed
  }
  for (size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    path += line[i];
  }
  return path;
}

// The desktop folder named in user-dirs.dirs (the last valid line wins, as
// when the file is sourced by a shell); empty when none is named.
std::string DesktopFromUserDirs(const std::string& home) {
  std::string config = Environment("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored as if it were unset.
  if (config.empty() || config.front() != '/') config = home.empty() ? "" : home + "/.config";
  if (config.empty()) return "";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string desktop;
  for (std::string line; std::getline(in, line);) {
    std::string candidate = DesktopFromUserDirsLine(line, home);
    if (!candidate.empty()) desktop = std::move(candidate);
  }
  return desktop;
}

}  // namespace

std::string ExecutableDirectory() {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", target.data(), target.size());
    if (n < 0) return "";
    // readlink cuts a long target without an error, so a result that fills the buffer may be
    // incomplete. Only a shorter one is accepted; otherwise the buffer doubles from 256 up to
    // 65536 bytes.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      break;
    }
    if (target.size() >= 65536) return "";
    target.resize(target.size() * 2);
  }
  const size_t slash = target.find_last_of('/');
  if (slash == std::string::npos) return "";
  // For a program directly under the root, substr would give "", which means failure here.
  return slash == 0 ? "/" : target.substr(0, slash);
}

std::string DesktopDirectory() {
  const std::string home = WithoutTrailingSlashes(Environment("HOME"));
  const std::string configured = WithoutTrailingSlashes(DesktopFromUserDirs(home));
  // A configured folder that does not exist falls through to the fallback.
  if (IsDirectory(configured)) return configured;
  const std::string fallback = home.empty() ? "" : home + "/Desktop";
  return IsDirectory(fallback) ? fallback : "";
}

std::string ResolveSettingsPath(const std::vector<std::string>& command_line_args,
                                const std::string& program_dir) {
  for (const std::string& arg : command_line_args) {
    if (!EqualsNoCase(arg, settings::kDesktopSwitch)) continue;
    const std::string desktop = DesktopDirectory();
    if (!desktop.empty()) return JoinPath(desktop, settings::kFileName);
  }
  return JoinPath(program_dir, settings::kFileName);
}

}  // namespace corv
