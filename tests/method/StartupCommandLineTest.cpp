#include "method/StartupCommandLine.h"

#include <gtest/gtest.h>

namespace corv {
namespace {

TEST(StartupCommandLineTest, QueueControlFileOrDefault) {
  struct Case {
    std::vector<std::string> words;
    const char* queue;
    const char* control;
  } cases[] = {
      {{}, "", "DEFAULT.CON"},
      {{"-aAUTO.QUE"}, "AUTO.QUE", "DEFAULT.CON"},
      {{"-AAUTO.QUE"}, "AUTO.QUE", "DEFAULT.CON"},
      {{"/desktopini"}, "", "DEFAULT.CON"},
      {{"/DESKTOPINI"}, "", "DEFAULT.CON"},
      {{"\\x"}, "", "DEFAULT.CON"},
      {{"-x"}, "", "DEFAULT.CON"},
      {{"GAS.CON"}, "", "GAS.CON"},
      // An absolute path is a file here, not a switch.
      {{"/home/lab/GAS.CON"}, "", "/home/lab/GAS.CON"},
      {{"/desktopini", "GAS.CON"}, "", "DEFAULT.CON"},
      // A name with "a" as its second letter is still a control file.
      {{"data.con"}, "", "data.con"},
      // The words are joined by blanks: a name with a blank survives.
      {{"my", "method.con"}, "", "my method.con"},
      {{"-a"}, "", "DEFAULT.CON"},
  };
  for (const Case& c : cases) {
    const StartupCommandLine line = ReadStartupCommandLine(c.words);
    EXPECT_EQ(line.queue_file, c.queue) << line.text;
    EXPECT_EQ(line.control_file, c.control) << line.text;
    EXPECT_EQ(line.unattended(), *c.queue != '\0') << line.text;
  }
}

}  // namespace
}  // namespace corv
