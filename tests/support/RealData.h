#pragma once
// The real runs shared beside the project (../shared/data/real) exist on the
// team's machines only. A test that reads them skips, saying why, where the
// folder is missing, so that a fresh clone of the project alone passes; under
// CI (the CI variable set, as .ci/run runs) a missing folder stays a failure.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corv::test {

// Why the real data cannot be read, or nothing when its folder is there.
std::optional<std::string> RealDataMissing();

// Whether the CI variable is set (and not empty).
bool RunningUnderCi();

// The samples of an instrument's text export: header sections, then
// "R.Time (min),Intensity" and one "time,intensity" line per sample
// (integer microvolts).
std::vector<int32_t> ReadTextExport(const std::string& path);

}  // namespace corv::test

// The first statement of a test that reads the real data.
#define CORV_SKIP_WITHOUT_REAL_DATA()                                    \
  do {                                                                   \
    if (const auto corv_missing = ::corv::test::RealDataMissing()) {     \
      if (::corv::test::RunningUnderCi()) GTEST_FAIL() << *corv_missing; \
      GTEST_SKIP() << *corv_missing;                                     \
    }                                                                    \
  } while (false)
