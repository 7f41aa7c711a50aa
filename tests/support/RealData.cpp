#include "tests/support/RealData.h"

#include <cstdlib>
#include <filesystem>

#include "tests/support/TempDir.h"

namespace corv::test {

std::optional<std::string> RealDataMissing() {
  const std::string dir = RealDataDir();
  std::error_code ec;
  if (std::filesystem::is_directory(dir, ec)) return std::nullopt;
  return "the real data folder " + dir +
         " is missing (it sits beside the checkout on the team's machines; CORV_REAL_DATA "
         "names another)";
}

bool RunningUnderCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

}  // namespace corv::test
