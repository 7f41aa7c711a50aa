/*
 * Helpers shared by the subcommands: looking up parsed arguments, settling which folder and
 * settings file to work with, and reading a secret from standard input. EnterInstallation moves
 * the whole process, so relative paths used after it, a relative --settings included, resolve in
 * the new folder.
 */
#include "app/cli/CliCommand.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

#include "core/Paths.h"
#include "method/SettingsKeys.h"

namespace corv::cli {

bool CliArgs::HasFlag(const std::string& name) const {
  for (const std::string& f : flags)
    if (f == name) return true;
  return false;
}

// The last occurrence wins: "--dir a --dir b" gives b.
std::optional<std::string> CliArgs::Option(const std::string& name) const {
  std::optional<std::string> found;
  for (const auto& [n, v] : options)
    if (n == name) found = v;
  return found;
}

std::string EnterInstallation(const CliArgs& args) {
  if (const auto dir = args.Option("dir"); dir && ::chdir(dir->c_str()) != 0)
    throw UsageError{"cannot enter installation directory " + *dir};
  return args.settings_file.empty() ? std::string(settings::kFileName) : args.settings_file;
}

std::string ControlFileFolder(const std::string& path) {
  return FileNamePart(path).size() == path.size() ? std::string() : FolderPart(path);
}

std::string ReadSecretLine(std::ostream& err, const char* prompt) {
  termios saved{};
  // Piped input gets no prompt, and echo is switched off only if the present terminal state could
  // be saved for restoring.
  const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    err << prompt << std::flush;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    err << "\n";
  }
  while (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace corv::cli
