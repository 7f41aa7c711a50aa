/*
 * Works out from the stored levels how many count and which amount and response each stands for.
 * AmountScaleOf is looked up once per component and its result handed to LevelAmount for each
 * level. StoreLevelResponse shifts the history that AveragedResponse later averages.
 */
#include "quant/CalibrationLevels.h"

#include "core/IntegrationPoint.h"

namespace corv {

namespace {

bool Rises(double next, double previous) {
  return next > previous + kLevelRise;
}

bool IsEmptyLevel(const CalibrationLevel& level) {
  return level.amount == 0 && level.response == 0;
}

}  // namespace

LevelOrder CheckLevelOrder(const ComponentCalibration& cal) {
  LevelOrder order;
  const auto& lv = cal.levels;
  // Amounts 1, 2, 5, 0 with rising responses give used 3 and a break at index 3 on the amount. If
  // all levels rise, no break is set.
  for (int i = 0; i + 1 < kCalibrationLevels; ++i) {
    const bool amount_rises = Rises(lv[i + 1].amount, lv[i].amount);
    if (amount_rises && Rises(lv[i + 1].response, lv[i].response)) {
      order.used = i + 2;
      continue;
    }
    order.break_level = i + 1;
    order.break_field = amount_rises ? LevelOrder::Field::kResponse : LevelOrder::Field::kAmount;
    break;
  }
  // Checked last so that it overrides a break found by the loop; `used` stays as counted.
  if (IsEmptyLevel(lv[0])) {
    order.break_level = 0;
    order.break_field = LevelOrder::Field::kAmount;
  }
  return order;
}

int UsedLevels(const ComponentCalibration& cal) {
  return CheckLevelOrder(cal).used;
}

double AveragedResponse(const ComponentCalibration& cal, int level) {
  if (level < 0 || level >= kCalibrationLevels) return 0;
  const CalibrationLevel& l = cal.levels[static_cast<size_t>(level)];
  // There is no partial average: with history_use 2 and previous2 still 0, the plain response is
  // returned.
  if (cal.history_use == 1 && l.previous1 != 0) return (l.response + l.previous1) / 2;
  if (cal.history_use == 2 && l.previous1 != 0 && l.previous2 != 0)
    return (l.response + l.previous1 + l.previous2) / 3;
  return l.response;
}

AmountScale AmountScaleOf(const ComponentEntry& component, const std::list<ComponentEntry>* table) {
  AmountScale scale;
  if (component.istd_peak <= 0) return scale;
  scale.internal = true;
  if (table == nullptr) return scale;
  for (const ComponentEntry& row : *table) {
    if (row.number == component.istd_peak) {
      scale.istd_amount = row.istd_amount;
      break;
    }
  }
  return scale;
}

double LevelAmount(const ComponentCalibration& cal, int level, const AmountScale& scale) {
  if (level < 0 || level >= kCalibrationLevels) return 0;
  const double amount = cal.levels[static_cast<size_t>(level)].amount;
  if (!scale.internal) return amount;
  // An amount of 10 against a standard of 4 gives 2.5.
  return scale.istd_amount < kLevelRise ? 0 : amount / scale.istd_amount;
}

double PeakResponse(const PeakRecord& record) {
  // A record without a component counts by area.
  const bool by_height =
      record.component != nullptr && record.component->measure_by == kMeasureHeight;
  const double value = by_height ? record.height / 1000.0 : record.quant_area;
  return IsNoValue(value) ? 0 : value;
}

void StoreLevelResponse(ComponentCalibration& cal, int level, double value) {
  if (level < 0 || level >= kCalibrationLevels) return;
  CalibrationLevel& l = cal.levels[static_cast<size_t>(level)];
  // The oldest moves first, or values would be overwritten: storing 40 over 30, 20, 10 leaves 40,
  // 30, 20.
  l.previous2 = l.previous1;
  l.previous1 = l.response;
  l.response = value;
}

void ClearCalibration(ComponentCalibration& cal) {
  cal.levels = {};
  // A weight of 0 would leave the level out.
  cal.level_weight.fill(1);
  cal.history_use = 0;
  cal.qc_expected = {};
  cal.qc_points_used = {};
  cal.qc_limit_override = {};
  cal.qc_mdl = {};
  cal.qc_history.clear();
  cal.curve.clear();
  cal.fit = {};
}

}  // namespace corv
