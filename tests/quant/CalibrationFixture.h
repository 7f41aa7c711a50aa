#pragma once
// Calibrations made by hand for the calibration tests.

#include <initializer_list>

#include "core/ComponentEntry.h"

namespace corv::test {

struct LevelSpec {
  double amount;
  double response;
  uint32_t weight = 1;
};

// Levels from level 1 on, in order; the rest stay empty.
inline ComponentCalibration Levels(std::initializer_list<LevelSpec> levels, int method = 0) {
  ComponentCalibration cal;
  cal.fit_method = method;
  size_t i = 0;
  for (const LevelSpec& l : levels) {
    cal.levels[i].amount = l.amount;
    cal.levels[i].response = l.response;
    cal.level_weight[i] = l.weight;
    ++i;
  }
  return cal;
}

}  // namespace corv::test
