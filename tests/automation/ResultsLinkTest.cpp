// Who listens to a channel's results link: change notices go only to
// channels with a listener, and the "any listener" state (the results
// window's marker) follows clients that subscribe, unsubscribe or leave.

#include "automation/ResultsLink.h"

#include <gtest/gtest.h>

#include <vector>

#include "method/SettingsFile.h"
#include "platform/Clock.h"
#include "platform/HeadlessHost.h"
#include "station/Station.h"
#include "tests/support/TempDir.h"

namespace corv {
namespace {

TEST(ResultsLinkTest, NoticesGoToChannelsWithListenersUntilTheyLeave) {
  test::TempDir dir;
  HeadlessHost host;
  FakeClock clock;
  Station station(host, clock, StationOptions{.settings_path = dir.File("MELDRIX.INI")});
  ResultsLink& link = station.results_link();
  std::vector<int> changed;
  std::vector<bool> marker;
  link.changed = [&](int ch) { changed.push_back(ch); };
  link.advise_changed = [&] { marker.push_back(link.AnyAdvise()); };

  // Post-run's update reaches the link through the station.
  station.postrun().hooks.update_dde(1);
  EXPECT_TRUE(changed.empty());
  link.Advise(1, ":1.5");
  link.Advise(1, ":1.6");
  link.Advise(3, ":1.5");
  link.Advise(6, ":1.5");  // no such channel
  station.postrun().hooks.update_dde(1);
  link.Update(2);
  link.Update(3);
  EXPECT_EQ(changed, (std::vector<int>{1, 3}));
  link.Unadvise(1, ":1.6");
  link.ClientGone(":1.5");
  EXPECT_FALSE(link.AnyAdvise());
  // On with the first client, off once the last one has gone.
  EXPECT_EQ(marker, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace corv
