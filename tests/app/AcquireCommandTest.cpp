// The real command-line program with the simulator driver on a copy of the
// demo installation: one short run of group 0 through its post-run actions,
// saved and read back.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/TempDir.h"

namespace corv {
namespace {

std::string RunProgram(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  std::array<char, 4096> buf{};
  size_t n = 0;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) output.append(buf.data(), n);
  status = ::pclose(pipe);
  return output;
}

TEST(AcquireCommandTest, ShortRunOnTheDemoInstallation) {
  test::TempDir dir;
  namespace fs = std::filesystem;
  fs::copy(fs::path(CORV_SOURCE_DIR) / "demo", dir.path(), fs::copy_options::recursive);
  // Six seconds instead of a minute, with a peak inside them.
  std::string con = test::ReadFileBytes(dir.File("DEFAULT.CON"));
  for (size_t p = con.find("TIME>=1000"); p != std::string::npos; p = con.find("TIME>=1000"))
    con.replace(p, 10, "TIME>=100");
  test::WriteFileBytes(dir.File("DEFAULT.CON"), con);
  test::WriteFileBytes(dir.File("simulator.ini"),
                       "[Simulator]\nLog=simulator.log\n[Channel1]\nPeaks=0.05:150000:0.01\n"
                       "[Channel2]\nPeaks=\n");

  int status = -1;
  const std::string out = RunProgram("CORV_SIMULATOR_SETTINGS=" + dir.File("simulator.ini") +
                                         " " CORV_CLI_PATH " acquire --json --dir " + dir.path() +
                                         " 2>&1",
                                     status);
  ASSERT_EQ(status, 0) << out;
  const auto doc = nlohmann::json::parse(out.substr(out.find('{')));
  ASSERT_EQ(doc["runs"].size(), 2u) << out;
  // Channel 2's six seconds end the group; channel 1's temperature program
  // makes its own run longer, so it holds what it stored until that tick.
  EXPECT_EQ(doc["runs"][1]["sample_count"], 60);
  const int channel1_samples = doc["runs"][0]["sample_count"];
  EXPECT_GE(channel1_samples, 60);
  EXPECT_EQ(doc["runs"][0]["peaks"].size(), 1u) << out;
  EXPECT_TRUE(doc["runs"][1]["peaks"].empty());
  // The post-run actions wrote the data file, the results file and the log.
  EXPECT_EQ(doc["runs"][0]["data_file"], "DEMO1.CHR");
  EXPECT_EQ(doc["runs"][0]["results_file"], "DEMO1.RES");
  EXPECT_EQ(doc["runs"][0]["complete"], true);
  EXPECT_TRUE(std::filesystem::exists(dir.File("DEMO1.CHR")));
  EXPECT_NE(test::ReadFileBytes(dir.File("DEMO1.RES")).find("\r\r\n<PEAKS>\r\r\n"),
            std::string::npos);
  const std::string log = test::ReadFileBytes(dir.File("DEMO.LOG"));
  EXPECT_EQ(log.rfind("\xEF\xBB\xBF" "DEMO1.CHR\t", 0), 0u) << log;
  EXPECT_NE(log.find("\r\nDEMO2.CHR\t"), std::string::npos) << log;
  EXPECT_EQ(test::ReadFileBytes(dir.File("LASTFILE.KVO")),
            "\xEF\xBB\xBF" "DEMO1\r\nDEMO2\r\n\r\n\r\n\r\n\r\n");
  EXPECT_NE(test::ReadFileBytes(dir.File("simulator.log")).find("init"), std::string::npos);

  const std::string info =
      RunProgram(std::string(CORV_CLI_PATH) + " info --json " + dir.File("DEMO1.CHR"), status);
  ASSERT_EQ(status, 0) << info;
  EXPECT_EQ(nlohmann::json::parse(info)["sample_count"], channel1_samples);
}

}  // namespace
}  // namespace corv
