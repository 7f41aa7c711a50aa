/*
 * Adds a scaled, time-shifted copy of one channel's samples to another channel, or subtracts it.
 * CombineChannels makes the change for good and reintegrates the destination, while CombinePreview
 * applies the same arithmetic but keeps the old samples and puts them back in Stop. Stop a preview
 * before calling CombineChannels, or the change is applied twice.
 */
#include "tools/ChannelArithmetic.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "integration/Reintegrate.h"
#include "platform/Host.h"

namespace corv {

namespace {

bool ValidChannel(int32_t k) {
  return k >= 0 && k < kChannelCount;
}

int32_t UsableCount(const Channel& c) {
  return std::clamp<int32_t>(c.sample_count, 0, static_cast<int32_t>(c.samples.size()));
}

// The source's signal at real index d: linear between its neighbours, 0
// outside the samples.
double SourceAt(const std::vector<Sample>& s, int32_t count, double d) {
  const double a = std::floor(d), b = std::ceil(d);
  // At a whole index both neighbours are the same sample, so the last sample still counts;
  // anything past it gives 0.
  if (a < 0 || b >= count) return 0;
  const Sample sa = s[static_cast<size_t>(a)], sb = s[static_cast<size_t>(b)];
  return sa + std::trunc((static_cast<double>(sb) - sa) * (d - a));
}

}  // namespace

std::string CombineRejection(const ChannelTable& table, const ArithmeticSettings& s) {
  if (!ValidChannel(s.source) || !ValidChannel(s.destination) ||
      UsableCount(table[s.source]) <= 0 || UsableCount(table[s.destination]) <= 0)
    return Message(msg::kChannelsEmpty);
  // The time factor is a divisor in ApplyCombination, so zero must be refused here.
  if (s.time_factor <= 0) return Message(msg::kTimeFactorInvalid, {int64_t{s.time_factor}});
  return {};
}

bool ApplyCombination(ChannelTable& table, const ArithmeticSettings& s) {
  if (!CombineRejection(table, s).empty()) return false;
  // A copy, so that a channel combined with itself reads its samples as they were.
  const Channel& from = table[s.source];
  const int32_t source_count = UsableCount(from);
  const std::vector<Sample> source(from.samples.begin(), from.samples.begin() + source_count);
  Channel& to = table[s.destination];
  const int32_t n = std::min(source_count, UsableCount(to));
  // Both factors are in thousandths. With time factor 2000 and offset 3, destination sample 10
  // reads source index 0.5 * 10 - 3 = 2; a count factor of 500 then halves that value.
  const double scale = 1000.0 / s.time_factor;
  const double counts = s.count_factor / 1000.0;
  for (int32_t i = 0; i < n; ++i) {
    const double g = SourceAt(source, source_count, scale * i - s.time_offset);
    const double change = std::trunc(counts * g);
    Sample& v = to.samples[static_cast<size_t>(i)];
    const double result = s.subtract ? v - change : v + change;
    // The sum is formed in double and limited to the 32-bit range before the cast, so it saturates
    // instead of overflowing.
    v = static_cast<Sample>(std::clamp(result, -2147483648.0, 2147483647.0));
  }
  return true;
}

std::string CombineChannels(ChannelTable& table, const ArithmeticSettings& s,
                            const IntegrationContext& context) {
  std::string why = CombineRejection(table, s);
  if (!why.empty()) {
    if (context.host != nullptr) context.host->Warn(why);
    return why;
  }
  ApplyCombination(table, s);
  Reintegrate(table, s.destination, context);
  if (context.host != nullptr) context.host->RequestRedraw(s.destination);
  return {};
}

void CombinePreview::Start(ChannelTable& table, const ArithmeticSettings& settings) {
  // Restoring first makes new settings act on the original samples, not on the previous preview's
  // result.
  Stop(table);
  if (!ValidChannel(settings.destination)) return;
  const Channel& c = table[settings.destination];
  channel_ = settings.destination;
  kept_count_ = UsableCount(c);
  kept_.assign(c.samples.begin(), c.samples.begin() + kept_count_);
  buffer_ = c.samples.data();
  buffer_size_ = c.samples.size();
  run_start_clock_ = c.run_start_clock;
  ApplyCombination(table, settings);
}

void CombinePreview::Update(ChannelTable& table, const ArithmeticSettings& settings) {
  Start(table, settings);
}

void CombinePreview::Stop(ChannelTable& table) {
  if (channel_ < 0) return;
  Channel& c = table[channel_];
  // If the buffer, its size or the run clock changed, or the count shrank, the samples are no
  // longer those previewed, so the kept copy is dropped unwritten. Samples added after the start
  // stay as they are.
  const bool same_buffer = c.samples.data() == buffer_ && c.samples.size() == buffer_size_ &&
                           c.run_start_clock == run_start_clock_ && c.sample_count >= kept_count_;
  if (same_buffer) std::copy(kept_.begin(), kept_.end(), c.samples.begin());
  kept_.clear();
  channel_ = -1;
}

}  // namespace corv
