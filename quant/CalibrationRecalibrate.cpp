#include "quant/CalibrationRecalibrate.h"

#include <cmath>
#include <vector>

#include "core/Paths.h"
#include "quant/CalibrationFile.h"
#include "quant/Quantitation.h"

namespace corv {

namespace {

bool ValidLevel(int level) {
  return level >= 0 && level < kCalibrationLevels;
}

// The response to store for the record, or nothing when its component's
// internal standard cannot be used.
std::optional<double> ResponseToStore(const CalibrationContext& ctx, const ComponentEntry& c,
                                      const PeakRecord& record, const Channel& channel) {
  // Without an internal standard the response is stored as it is; otherwise a response of 30
  // against a standard of 60 is stored as 0.5.
  const double response = PeakResponse(record);
  if (c.istd_peak <= 0) return response;
  const InternalStandard istd = FindInternalStandard(ctx.quant, c, channel);
  if (istd.component == nullptr || istd.record == nullptr) return std::nullopt;
  if (IsNoValue(istd.record->quant_area) || !(istd.component->istd_amount > 0)) return std::nullopt;
  // A standard without a response has no ratio: nothing is stored.
  const double standard = PeakResponse(*istd.record);
  if (standard == 0) return std::nullopt;
  const double ratio = response / standard;
  // A tiny standard can push the quotient to infinity, which must not enter the level or its
  // averages.
  if (!std::isfinite(ratio)) return std::nullopt;
  return ratio;
}

// The row of the channel's own table a record is identified as. A merged
// copy names a row of its source channel, which that channel recalibrates
// with its own peaks and beside its own component file.
ComponentEntry* OwnRow(Channel& channel, const ComponentEntry* component) {
  // Compares addresses, not numbers, so a row with the same number in another channel does not
  // match. A record without a component gives null. The search also turns the record's const
  // pointer into a row that may be changed.
  for (ComponentEntry& row : channel.components)
    if (&row == component) return &row;
  return nullptr;
}

}  // namespace

const PeakRecord* FirstValuedRecord(const Channel& channel, const ComponentEntry& component) {
  for (const PeakRecord& r : channel.peak_results)
    if (r.component == &component && !IsNoValue(r.quant_area)) return &r;
  return nullptr;
}

std::string ChannelComponentPath(const CalibrationContext& ctx, const Channel& channel) {
  if (channel.component_file.empty()) return {};
  return JoinPath(ctx.default_dir, channel.component_file);
}

bool Recalibrate(const CalibrationContext& ctx, ComponentEntry& component, const PeakRecord* record,
                 int level, bool show_messages, bool save, const Channel& channel) {
  if (!ValidLevel(level)) return false;
  bool stored = false;
  if (record != nullptr && !IsNoValue(record->quant_area)) {
    if (const auto value = ResponseToStore(ctx, component, *record, channel)) {
      StoreLevelResponse(component.calibration, level, *value);
      component.calibration.calib_time = ctx.Now();
      stored = true;
    }
  }
  // The fit and the save run even when nothing was stored, so a false result for a valid level
  // does not mean that the curve or the file was left alone.
  FitCurve(ctx, component, show_messages, &channel);
  if (save) WriteCalibrationFile(ctx, component, ChannelComponentPath(ctx, channel));
  return stored;
}

int RecalibrateChannel(const CalibrationContext& ctx, Channel& channel, int level,
                       const LevelQuestion& ask_level) {
  if (level < 0) {
    const std::optional<int> answer = ask_level ? ask_level() : std::nullopt;
    if (!answer || *answer < 0) return 0;
    level = *answer;
  }
  // A file notice while a level is saved runs the ticks on the desktop,
  // whose re-integration of a running channel frees its records: walk the
  // records as they were when the levels were asked for.
  const std::vector<PeakRecord> records(channel.peak_results.begin(), channel.peak_results.end());
  int count = 0;
  for (const PeakRecord& r : records) {
    if (IsNoValue(r.quant_area)) continue;
    ComponentEntry* c = OwnRow(channel, r.component);
    if (c == nullptr) continue;
    const int index = c->calibration.descending ? UsedLevels(c->calibration) - level - 1 : level;
    if (!ValidLevel(index)) continue;
    Recalibrate(ctx, *c, &r, index, false, true, channel);
    ++count;
  }
  return count;
}

void CopyCalibrationToOthers(const CalibrationContext& ctx, Channel& channel,
                             const ComponentEntry& source) {
  const ComponentCalibration& from = source.calibration;
  for (ComponentEntry& c : channel.components) {
    // The source is skipped by address, since `source` may be a row of this same list.
    if (&c == &source) continue;
    c.calibration.levels = from.levels;
    c.calibration.fit_method = from.fit_method;
    c.calibration.history_use = from.history_use;
    c.calibration.internal_standard = from.internal_standard;
    // The curve itself is not copied. Each row gets its own fit, made before the write so that the
    // file holds the new points.
    FitCurve(ctx, c, false, &channel);
    WriteCalibrationFile(ctx, c, ChannelComponentPath(ctx, channel));
  }
}

}  // namespace corv
