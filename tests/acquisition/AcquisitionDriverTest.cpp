/*
 * Checks the acquisition driver against a fake library that logs the calls it receives, then the
 * choice of library path, then the engine running on the same fake. The fake's state is one shared
 * object that outlives a test, so it is reset before use. TakeCalls drains the log, so an
 * expectation on it covers everything since the last drain and fails on an extra, missing or
 * reordered call.
 */
#include "acquisition/AcquisitionDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/AcquisitionEngine.h"
#include "acquisition/DriverRelays.h"
#include "acquisition/DriverSelection.h"
#include "acquisition/RunControl.h"
#include "method/SettingsFile.h"
#include "platform/HeadlessHost.h"
#include "tests/acquisition/FakeDriver.h"
#include "tests/support/TempDir.h"

namespace corv::test {
namespace {

using Calls = std::vector<std::string>;

// The flags switch on channels 0, 2 and 5. Having one beyond the first four lets the tests tell
// the six-channel init from the four-channel one.
DriverRequest Request(int32_t port, std::string path = "fake.so") {
  DriverRequest r;
  r.library_name = "FAKE.DLL";
  r.library_path = std::move(path);
  r.port = port;
  r.rate = 10;
  r.on = {1, 0, 1, 0, 0, 1};
  return r;
}

class AcquisitionDriverTest : public ::testing::Test {
 protected:
  // The fake's state is shared between tests, so calls and results left by an earlier one must go
  // first. The two pump hooks only note their order in `pumps`.
  AcquisitionDriverTest() {
    FakeState() = {};
    driver.set_pump_links([this] { pumps.push_back("close"); },
                          [this] { pumps.push_back("open"); });
  }
  Calls TakeCalls() { return std::exchange(FakeState().calls, {}); }

  // Declared before the driver, which is constructed on it, so that it is destroyed after the
  // driver.
  FakeLoader loader;
  AcquisitionDriver driver{loader};
  HeadlessHost host;
  std::vector<std::string> pumps;
};

// Before initialisation a read still reports success, while a remote start reports false and the
// other calls do nothing. Callers can therefore tick without first asking whether a driver is
// present.
TEST_F(AcquisitionDriverTest, CallsNothingUntilReady) {
  EXPECT_TRUE(driver.ReadData(nullptr));
  EXPECT_FALSE(driver.RemoteStart(0));
  driver.SwitchRelay(1, true);
  driver.ClearRelays();
  driver.SendTemp(5, 0);
  driver.SetRunStatus(1, 0);
  EXPECT_TRUE(TakeCalls().empty());
  // An init result of 0 means failure. The library stays loaded but the driver is not ready, so
  // relay calls are still held back and the pump links are not opened.
  FakeState().init_result = 0;
  EXPECT_FALSE(driver.Initialize(Request(3), host));
  EXPECT_TRUE(driver.loaded());
  EXPECT_FALSE(driver.ready());
  EXPECT_EQ(TakeCalls(), (Calls{"init_device6 3 10"}));
  driver.SwitchRelay(1, true);
  EXPECT_TRUE(TakeCalls().empty());
  EXPECT_TRUE(pumps.empty());
}

TEST_F(AcquisitionDriverTest, InitialisesWithSixFlagsAndReopensPumpLinks) {
  ASSERT_TRUE(driver.Initialize(Request(3), host));
  EXPECT_EQ(FakeState().init_flags, (std::vector<int32_t>{1, 0, 1, 0, 0, 1}));
  driver.SwitchRelay(7, true);
  driver.SendTemp(4500, 2);
  // The library's answer of 1 becomes true; the same method gave false before initialisation
  // without asking the library.
  FakeState().remote_start_result = 1;
  EXPECT_TRUE(driver.RemoteStart(3));
  driver.SetRunStatus(0, 5);
  EXPECT_EQ(TakeCalls(), (Calls{"init_device6 3 10", "switch_relay 7 1", "send_temp 4500 2",
                                "get_device_remote_start 3", "set_run_status 0 5"}));
  EXPECT_EQ(pumps, (std::vector<std::string>{"open"}));
}

TEST_F(AcquisitionDriverTest, FallsBackToTheFourChannelInit) {
  // Without the six-channel export the driver calls the older init, which receives the first four
  // flags: {1, 0, 1, 0, 0, 1} arrives as {1, 0, 1, 0}, and channel 5 is not passed on.
  loader.missing = {"init_device6"};
  ASSERT_TRUE(driver.Initialize(Request(3), host));
  EXPECT_EQ(TakeCalls(), (Calls{"init_device 3 10"}));
  EXPECT_EQ(FakeState().init_flags, (std::vector<int32_t>{1, 0, 1, 0}));
}

TEST_F(AcquisitionDriverTest, MissingExportsAreSkipped) {
  // These exports are optional: initialisation still succeeds, and the matching methods give the
  // same answers as a driver that is not ready.
  loader.missing = {"read_data", "set_run_status", "get_device_remote_start", "switch_relay"};
  ASSERT_TRUE(driver.Initialize(Request(3), host));
  EXPECT_TRUE(driver.ReadData(nullptr));
  EXPECT_FALSE(driver.RemoteStart(0));
  driver.SetRunStatus(1, 0);
  driver.SwitchRelay(0, true);
  EXPECT_EQ(TakeCalls(), (Calls{"init_device6 3 10"}));

  // A second driver is needed because the first already holds its library for port 3. With neither
  // init export present, initialisation fails.
  AcquisitionDriver without_init(loader);
  loader.missing = {"init_device6", "init_device"};
  EXPECT_FALSE(without_init.Initialize(Request(3), host));
}

TEST_F(AcquisitionDriverTest, SamePortKeepsTheLibraryAndANewPortReloadsIt) {
  ASSERT_TRUE(driver.Initialize(Request(3), host));
  // Repeating the request on the same port runs the init again on the library already loaded, so
  // the log has two inits but the loader has one path. The pump links are opened again too.
  ASSERT_TRUE(driver.Initialize(Request(3), host));
  EXPECT_EQ(TakeCalls(), (Calls{"init_device6 3 10", "init_device6 3 10"}));
  EXPECT_EQ(loader.loaded_paths.size(), 1u);
  ASSERT_TRUE(driver.Initialize(Request(4), host));
  // The old device is closed and its library unloaded before the new port is initialised. The pump
  // links follow the same pattern, closing before they reopen.
  EXPECT_EQ(TakeCalls(), (Calls{"close_device", "unload", "init_device6 4 10"}));
  EXPECT_EQ(loader.loaded_paths.size(), 2u);
  EXPECT_EQ(pumps, (std::vector<std::string>{"open", "open", "close", "open"}));
  driver.Forget();
  EXPECT_EQ(TakeCalls(), (Calls{"close_device", "unload"}));
  EXPECT_FALSE(driver.loaded());
  EXPECT_FALSE(driver.ready());
}

TEST_F(AcquisitionDriverTest, LibraryThatDoesNotLoadIsReportedByName) {
  EXPECT_FALSE(driver.Initialize(Request(3, "/nowhere/libkvou6.so"), host));
  // The message carries the library's configured name, not the path that was tried.
  EXPECT_EQ(host.Messages(), (std::vector<std::string>{"FAKE.DLL not found"}));
  EXPECT_FALSE(host.CallsOf(HostCallKind::Trace).empty());  // the loader's reason
  EXPECT_FALSE(driver.loaded());
  // No library could be placed at all.
  EXPECT_FALSE(driver.Initialize(Request(3, ""), host));
  // The host accumulates messages, so 2 means that the empty path produced one more.
  EXPECT_EQ(host.Messages().size(), 2u);
}

TEST(DriverSelectionTest, ModelsMapToLibrariesBesideTheProgram) {
  struct Case {
    int model;
    const char* name;
  };
  // Models 3, 5 and 6 have their own libraries; 0, 1 and 4 share one. The empty setting is what
  // lets the model decide.
  for (const Case& c : std::vector<Case>{{3, "libkvou6.so"},
                                         {5, "libkvou1.so"},
                                         {6, "libkvoarduino.so"},
                                         {1, "libkvos4.so"},
                                         {0, "libkvos4.so"},
                                         {4, "libkvos4.so"}}) {
    const DriverLibraryChoice choice = ChooseDriverLibrary("", c.model, "/opt/corv");
    EXPECT_EQ(choice.name, c.name) << c.model;
    EXPECT_EQ(choice.path, std::string("/opt/corv/") + c.name) << c.model;
  }
  // The name is lower-cased, a .DLL ending is dropped, and "lib" and ".so" are put around the
  // rest.
  EXPECT_EQ(SharedLibraryName("KVOU6.DLL"), "libkvou6.so");
  EXPECT_EQ(SharedLibraryName("Custom"), "libcustom.so");
}

TEST(DriverSelectionTest, SettingIsUsedAsGivenButNeverFromTheWorkingDirectory) {
  struct Case {
    const char* setting;
    const char* program_dir;
    const char* path;
  };
  // Backslashes become slashes, a leading `.\` and a drive letter are dropped, and a relative path
  // is joined to the program directory. With no program directory a relative name gives an empty
  // path, so that it is not looked up elsewhere.
  for (const Case& c : std::vector<Case>{
           {"libsim.so", "/opt/corv", "/opt/corv/libsim.so"},
           {"drivers\\libsim.so", "/opt/corv", "/opt/corv/drivers/libsim.so"},
           {".\\libsim.so", "/opt/corv", "/opt/corv/libsim.so"},
           {"/usr/lib/libsim.so", "/opt/corv", "/usr/lib/libsim.so"},
           {"C:\\drivers\\libsim.so", "/opt/corv", "/drivers/libsim.so"},
           {"libsim.so", "", ""},
       }) {
    // Model 3 would choose libkvou6.so, so these results also show that a setting overrides the
    // model.
    const DriverLibraryChoice choice = ChooseDriverLibrary(c.setting, 3, c.program_dir);
    EXPECT_EQ(choice.name, c.setting);
    EXPECT_EQ(choice.path, c.path) << c.setting;
  }
}

// The engine on a fake driver: readings for channels outside 0..5 are
// dropped, and the request follows the channels and the settings.
TEST(AcquisitionWithFakeDriverTest, RequestFollowsTheChannelsAndBadReadingsAreDropped) {
  FakeState() = {};
  TempDir dir;
  FakeClock clock(1000000);
  HeadlessHost host;
  SettingsFile settings(dir.File("MELDRIX.INI"));
  settings.WriteString("Driver", "DLLName", "fake.so");
  FakeLoader loader;
  AcquisitionDriver driver(loader);
  ChannelTable channels;
  DriverRelays relays(channels, driver);
  AcquisitionContext ctx(channels, driver, clock, host, settings, relays);
  ctx.program_dir = "/opt/corv";
  // Channel 1 is active but chained to channel 0, so its flag in the driver request is 0 while its
  // `acquiring` is still 1. Channel 3 is read directly and has both set.
  for (int k : {0, 1, 3}) channels[k].active = 1;
  channels[1].acquire_from_previous = 1;
  channels[0].port_number = 7;
  channels[0].rate_hz = 3;  // not a rate of the table: 1 Hz
  ASSERT_TRUE(Reinitialize(ctx));
  EXPECT_EQ(loader.loaded_paths, (std::vector<std::string>{"/opt/corv/fake.so"}));
  EXPECT_EQ(FakeState().calls.front(), "init_device6 7 1");
  EXPECT_EQ(FakeState().init_flags, (std::vector<int32_t>{1, 0, 0, 1, 0, 0}));
  EXPECT_EQ((std::vector<int>{channels[0].acquiring, channels[1].acquiring, channels[2].acquiring,
                              channels[3].acquiring}),
            (std::vector<int>{1, 1, 0, 1}));
  // Channels -1, 6 and 100 are out of range and lie around the one valid reading, so a bad one
  // must be skipped without ending the batch.
  FakeState().readings = {{-1, 5}, {6, 5}, {3, 42}, {100, 1}};
  AcquisitionTick(ctx);
  EXPECT_EQ(channels[3].last_value, 42);
  // A driver that calls back outside read_data reaches nothing.
  ASSERT_NE(FakeState().last_callback, nullptr);
  // The callback still returns 1 to the library, but the value 99 is not stored because no read is
  // in progress.
  EXPECT_EQ(FakeState().last_callback(3, 99), 1);
  EXPECT_EQ(channels[3].last_value, 42);
}

}  // namespace
}  // namespace corv::test
