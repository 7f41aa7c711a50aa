#include "platform/Clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

namespace corv {
namespace {

// Milliseconds since this process started, from the kernel's own record
// (field 22 of /proc/self/stat, in clock ticks after boot); -1 when unknown.
int64_t ProcessAgeMs() {
  std::ifstream in("/proc/self/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return -1;
  // After the name come the state (field 3) and the fields up to starttime (22).
  std::istringstream fields(stat.substr(name_end + 1));
  std::string field;
  for (int i = 3; i < 22 && fields >> field; ++i) {
  }
  long long start_ticks = -1;
  if (!(fields >> start_ticks)) return -1;
  timespec boot{};
  if (clock_gettime(CLOCK_BOOTTIME, &boot) != 0) return -1;
  const int64_t boot_ms = int64_t{boot.tv_sec} * 1000 + boot.tv_nsec / 1'000'000;
  return boot_ms - start_ticks * 1000 / sysconf(_SC_CLK_TCK);
}

TEST(SteadyClockTest, CountsFromTheProcessStartNotFromTheBoot) {
  const SteadyClock clock;
  const int64_t first = clock.NowMs();
  const int64_t age = ProcessAgeMs();
  ASSERT_GE(age, 0);
  EXPECT_GE(first, 0);
  // The process-age record has a resolution of one clock tick (10 ms here).
  EXPECT_LE(first, age + 1000);
  // Every instance reads the same origin, and the clock never goes back.
  EXPECT_GE(SteadyClock().NowMs(), first);
}

}  // namespace
}  // namespace corv
