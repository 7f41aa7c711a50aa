// A real run of the command-line program with the simulator driver on a
// copy of the demo installation whose serial ports are pseudo-terminal
// pairs: the AUTOSAMPLER CONTROL event's script reaches the autosampler's
// line when the run starts, and post-run processing sends the WITS record of
// channel 1's results, whose codes and values its component table computes.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/ProgramOutput.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

// A component row: a 40-unit window around `expected` and the two
// calculations that give the WITS code and value.
std::string ComponentRow(int number, const char* name, double expected, const char* calc1,
                         const char* calc2) {
  char row[512];
  std::snprintf(row, sizeof row,
                "%d,%s,%.2f,%.2f,0.000,ppm,*,3,1.00000000,0,0,%.2f,0,0,0.00,0.00,0,0.00,0.00,0,"
                "0,0,0,0,*,0,0,0.00,0.00,1,%s,%s,*,*,*,*,*,*,*,*\r\n",
                number, name, expected - 20, expected + 20, expected, calc1, calc2);
  return row;
}

TEST(AcquireSerialOutputTest, TheRunSendsItsScriptAndItsWitsRecord) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  test::PtyPair autosampler, wits;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);

  // Six seconds on both channels, channel 1 without its temperature
  // program (which would make its run longer), on the two serial ports.
  std::string con = test::ReadFileBytes(dir.File("DEFAULT.CON"));
  for (size_t p = con.find("TIME>=1000"); p != std::string::npos; p = con.find("TIME>=1000"))
    con.replace(p, 10, "TIME>=100");
  Replace(con, "<CHANNEL 1 TEMP FILE>=DEMO1.TEM", "<CHANNEL 1 TEMP FILE>=");
  con += "<WITS PORT>=7\r\n<AUTOSAMPLER PORT>=8\r\n";
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  test::WriteFileBytes(dir.File("MELDRIX.INI"), test::ReadFileBytes(dir.File("MELDRIX.INI")) +
                                                    "\n[Serial]\nCOM7=" + wits.path +
                                                    "\nCOM8=" + autosampler.path + "\n");
  test::WriteFileBytes(dir.File("DEMO1.EVT"),
                       "<TYPE>=EVENT\r\nAUTOSAMPLER CONTROL \"INJECT 1 // first vial\\nWAIT 5\" "
                       "AT 0\r\n");
  // The peak at 0.05 min is Methane; Ethane is not detected (the demo's
  // report lists undetected components); Propane's code is out of range.
  test::WriteFileBytes(dir.File("DEMO1.CPT"), "<TYPE>=COMPONENT\r\n" +
                                                  ComponentRow(1, "Methane", 50, "1201", "12.5") +
                                                  ComponentRow(2, "Ethane", 400, "1205.9", "0.25") +
                                                  ComponentRow(3, "Propane", 500, "1300", "7"));
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.05:150000:0.01\n"
                       "[Channel2]\nPeaks=\n");

  int status = -1;
  const std::string out =
      test::ProgramOutput("CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") +
                              " " CORV_CLI_PATH " acquire --dir " + dir.path() + " 2>&1",
                          status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("Methane"), std::string::npos) << out;
  EXPECT_EQ(autosampler.Read(), "INJECT1WAIT5\r\n") << out;
  EXPECT_EQ(wits.Read(), "&&\r\n120112.50\r\n12050.25\r\n!!\r\n") << out;

  // The saved run's record, shown and sent again from the command line.
  const std::string cli = "cd " + dir.path() + " && " CORV_CLI_PATH " ";
  const std::string shown = test::ProgramOutput(
      cli + "wits DEMO1.CHR --method DEFAULT.CON --settings MELDRIX.INI 2>/dev/null", status);
  ASSERT_EQ(status, 0) << shown;
  EXPECT_EQ(shown, "&&\n120112.50\n12050.25\n!!\n");
  EXPECT_EQ(wits.Read(), "");
  const std::string resent = test::ProgramOutput(
      cli + "wits DEMO1.CHR --method DEFAULT.CON --settings MELDRIX.INI --send --json 2>/dev/null",
      status);
  ASSERT_EQ(status, 0) << resent;
  EXPECT_EQ(nlohmann::json::parse(resent),
            nlohmann::json::parse(
                R"({"channel": 1, "sent": true, "lines": ["&&", "120112.50", "12050.25", "!!"]})"));
  EXPECT_EQ(wits.Read(), "&&\r\n120112.50\r\n12050.25\r\n!!\r\n");
}

TEST(AutosamplerCommandTest, ShowsOrSendsTheWireFormOfAScript) {
  test::TempDir dir;
  test::PtyPair line;
  test::WriteFileBytes(dir.File("MELDRIX.INI"),
                       "[Serial]\nCOM7=" + line.path + "\nCOM9=" + dir.File("missing") + "\n");
  const std::string cli = CORV_CLI_PATH " autosampler --settings " + dir.File("MELDRIX.INI") + " ";
  int status = -1;
  std::string out =
      test::ProgramOutput(cli + "'INJECT 1 // first vial\\nWAIT 5' 2>/dev/null", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out, "INJECT1WAIT5\n");
  EXPECT_EQ(line.Read(), "");
  out = test::ProgramOutput(cli + "'INJECT 1 // first vial\\nWAIT 5' --port 7 2>/dev/null", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(line.Read(), "INJECT1WAIT5\r\n");
  out = test::ProgramOutput(cli + "'' --port 7 --json 2>/dev/null", status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(nlohmann::json::parse(out),
            nlohmann::json::parse(R"({"port": 7, "sent": true, "lines": [""]})"));
  EXPECT_EQ(line.Read(), "\r\n");
  // A port that does not open is an error, with the notice on standard error.
  out = test::ProgramOutput(cli + "INJECT --port 9 2>&1", status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("Autosampler serial port error"), std::string::npos) << out;
}

}  // namespace
}  // namespace corv
