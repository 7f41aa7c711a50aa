#pragma once
// What the program's command line asks for: the words after the program
// name, joined by blanks, read the way the shell and the autosampler start
// the program.

#include <string>
#include <vector>

namespace corv {

struct StartupCommandLine {
  // The words joined by single blanks.
  std::string text;
  // "-a" followed by a queue file ("-aAUTO.QUE"): the queue to start after
  // start-up; the program then runs unattended.
  std::string queue_file;
  // The control file to load: the command line itself, or "DEFAULT.CON"
  // when it is empty, begins with "-" or a backslash, or is a switch ("/"
  // and letters, as "/desktopini"; other names beginning with "/" are
  // absolute paths here).
  std::string control_file;

  bool unattended() const { return !queue_file.empty(); }
};

// `words` are the arguments after the program name.
StartupCommandLine ReadStartupCommandLine(const std::vector<std::string>& words);

}  // namespace corv
