#pragma once
// Subcommands of corvantile-cli. Each lives in its own file and is listed in
// the table of CliMain.cpp.

#include <iosfwd>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace corv::cli {

// Arguments of one subcommand, with the options every subcommand takes.
struct CliArgs {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // --name value
  std::vector<std::string> flags;                            // --name
  std::string settings_file;                                 // --settings FILE
  bool json = false;                                         // --json

  bool HasFlag(const std::string& name) const;
  std::optional<std::string> Option(const std::string& name) const;
};

// Thrown for a usage error; the message goes to standard error.
struct UsageError {
  std::string message;
};

// The commands that work on an installation: --dir becomes the current
// folder (a usage error when it cannot be entered), and the settings file is
// the one named by --settings, else MELDRIX.INI there. Returns its path.
std::string EnterInstallation(const CliArgs& args);

// The folder a control file named by `path` reads its relative per-channel
// files from (ControlFileContext::channel_files_dir): the file's own folder,
// as for the program started there; empty for a bare name (the current one).
std::string ControlFileFolder(const std::string& path);

// One line of standard input without its line end; at a terminal the input
// is not echoed and `prompt` is shown on `err` first.
std::string ReadSecretLine(std::ostream& err, const char* prompt = "Password: ");

struct CliCommand {
  const char* name;
  const char* usage;    // "info FILE [--samples] [--points] [--json]"
  const char* summary;  // one line for --help
  // Options that take a value, and the flags; any other option is a usage
  // error, so that a misspelled option is never silently ignored.
  std::vector<std::string> value_options;
  std::vector<std::string> flag_options;
  int (*run)(const CliArgs& args, std::ostream& out, std::ostream& err);
};

}  // namespace corv::cli
