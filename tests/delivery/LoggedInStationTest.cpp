// A station whose user has logged in: the channels' defaults carry the user
// as operator, and neither a control file nor a chromatogram file replaces
// it; without logins both are read as they stand.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/ChromatogramFile.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

TEST(LoggedInStationTest, TheOperatorIsTheUserWhateverTheFilesSay) {
  for (const bool logins : {true, false}) {
    test::TempDir dir;
    test::WriteFileBytes(dir.File("MELDRIX.INI"), "");
    if (logins) {
      test::WriteFileBytes(dir.File("Corvantile.Permissions"),
                           "<TYPE>=PERMISSIONS\r\nanna,pw,\r\n");
      ::chmod(dir.File("Corvantile.Permissions").c_str(), 0600);
    }
    test::WriteFileBytes(dir.File("M.CON"),
                         "<TYPE>=CONTROL\r\n<CHANNEL 1 OPERATOR>=from method\r\n");
    HeadlessHost host;
    FakeClock clock;
    Station station(host, clock, {.settings_path = dir.File("MELDRIX.INI")});
    ASSERT_TRUE(station.LogIn([] { return LoginEntry{"ANNA", "PW"}; }));
    station.ResetChannels();
    const std::string user = logins ? "anna" : "";
    EXPECT_EQ(station.channels()[2].operator_name, user);

    ASSERT_TRUE(station.LoadMethod(dir.File("M.CON"), true));
    EXPECT_EQ(station.channels()[0].operator_name, logins ? user : "from method");

    Channel& c = station.channels()[1];
    station.channels().AllocateSampleBuffer(c, 10, host);
    c.sample_count = 10;
    c.operator_name = "from file";
    ASSERT_EQ(WriteChromatogram(station.chromatograms(), 1, dir.File("R.CHR"), false, false), 1);
    c.operator_name = user;
    ASSERT_EQ(ReadChromatogram(station.chromatograms(), 1, dir.File("R.CHR")), kChromRead);
    EXPECT_EQ(c.operator_name, logins ? user : "from file");
  }
}

}  // namespace
}  // namespace corv
