// The real desktop program, offscreen, started with a queue file on its
// command line: six rows of demo methods run unattended, each leaving its
// data, results and log line, and the program ends by itself after the
// last pass.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace corv {
namespace {

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

TEST(DesktopQueueTest, SixRowQueueRunsAndTheProgramEndsByItself) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  std::string con = Replace(test::ReadFileBytes(dir.File("DEFAULT.CON")), "TIME>=1000", "TIME>=20");
  con = Replace(con, "<CHANNEL 1 TEMP FILE>=DEMO1.TEM", "<CHANNEL 1 TEMP FILE>=");
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  std::string queue = "<TYPE>=AUTOSAMPLER\r\n<DELAY>=20\r\n<MARK INTERVAL>=2\r\n";
  for (int r = 1; r <= 6; ++r) {
    const std::string n = "Q" + std::to_string(r);
    test::WriteFileBytes(dir.File(n + ".CON"),
                         Replace(con, "<CHANNEL 1 FILE>=DEMO1.CHR", "<CHANNEL 1 FILE>=" + n + ".CHR"));
    queue += n + ".CON," + n + ".CHR\r\r\n";
  }
  test::WriteFileBytes(dir.File("SIX.QUE"), queue);
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.008:150000:0.001\n"
                       "[Channel2]\nPeaks=\n");

  const std::string command = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=" + dir.path() +
                              " CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") +
                              " timeout 120 " CORV_DESKTOP_PATH " --dir " + dir.path() +
                              " -aSIX.QUE 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  // The program ended by itself: no timeout, no question left open.
  ASSERT_EQ(::pclose(pipe), 0) << output;

  const std::string log = test::ReadFileBytes(dir.File("DEMO.LOG"));
  size_t at = 0;
  for (int r = 1; r <= 6; ++r) {
    const std::string name = "Q" + std::to_string(r);
    EXPECT_TRUE(fs::exists(dir.File(name + ".CHR"))) << name;
    EXPECT_TRUE(fs::exists(dir.File(name + ".RES"))) << name;
    at = log.find(name + ".CHR\t", at);
    EXPECT_NE(at, std::string::npos) << log;
  }
  EXPECT_NE(test::ReadFileBytes(dir.File("MELDRIX.INI")).find("Group0=0"), std::string::npos);
}

}  // namespace
}  // namespace corv
