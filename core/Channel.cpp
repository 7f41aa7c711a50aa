/*
 * Sets up, empties and describes channel records, and gives them zero-filled sample buffers within
 * a process-wide budget. The table converts between samples and milli-minutes at the first
 * channel's rate, which also sizes a buffer when the caller names no count. Capacity, sample count
 * and read cursor are reset together with the buffer, so they never describe old contents.
 */
#include "core/Channel.h"

#include <new>

#include "core/Messages.h"
#include "core/TimeBase.h"
#include "platform/Host.h"

namespace corv {

namespace {
// 2^28 samples (1 GiB) is far beyond any run the rate table allows
// (100 Hz for a month is 2.6e8): anything larger is a wrong count.
int64_t g_allocation_limit = int64_t{1} << 28;
}  // namespace

int64_t SampleAllocationLimit() {
  return g_allocation_limit;
}
// The limit is one global shared by every table and stays until it is set again, so a test that
// lowers it must restore it.
void SetSampleAllocationLimit(int64_t samples) {
  g_allocation_limit = samples;
}

// Assigning a fresh record also releases the old one's samples, lists and chain of previous runs.
// Index 0 gives the log name CH1.LOG.
void InitializeChannel(Channel& channel, int index, const std::string& logged_in_user) {
  channel = Channel{};
  channel.index = index;
  channel.log_filename = "CH" + std::to_string(index + 1) + ".LOG";
  if (!logged_in_user.empty()) channel.operator_name = logged_in_user;
}

void FreeSampleBuffer(Channel& channel) {
  channel.samples.clear();
  channel.samples.shrink_to_fit();
  channel.capacity = 0;
  channel.sample_count = 0;
  channel.read_cursor = 0;
  channel.ipoints.Clear();
  // These point into the list just cleared and would dangle if kept.
  channel.ipoints_tail = nullptr;
  channel.last_real_ipoint = nullptr;
  channel.peak_results.Clear();
}

// The run stamp, data file name and samples are not copied.
void CopyRunDescription(const Channel& from, Channel& to) {
  to.lab_name = from.lab_name;
  to.client = from.client;
  to.client_id = from.client_id;
  to.collection_date = from.collection_date;
  to.holding_time = from.holding_time;
  to.method = from.method;
  to.lab_id = from.lab_id;
  to.instrument = from.instrument;
  to.column = from.column;
  to.carrier = from.carrier;
  to.sample_name = from.sample_name;
  to.operator_name = from.operator_name;
  to.qc_batch = from.qc_batch;
  to.conditions = from.conditions;
  to.control_file = from.control_file;
  to.sample_weight = from.sample_weight;
  to.standard_weight = from.standard_weight;
}

ChannelTable::ChannelTable() {
  Reset();
}

void ChannelTable::Reset(const std::string& logged_in_user) {
  for (int i = 0; i < kChannelCount; ++i) InitializeChannel((*this)[i], i, logged_in_user);
}

int64_t ChannelTable::SamplesToMm(int64_t samples) const {
  return SamplesToMilliMinutes(samples, timing_rate());
}
int64_t ChannelTable::MmToSamples(int64_t milli_minutes) const {
  return MilliMinutesToSamples(milli_minutes, timing_rate());
}
double ChannelTable::SamplesToMmF(double samples) const {
  return SamplesToMilliMinutesF(samples, timing_rate());
}
double ChannelTable::MmToSamplesF(double milli_minutes) const {
  return MilliMinutesToSamplesF(milli_minutes, timing_rate());
}

// A run length of 10000 milli-minutes at 100 Hz, for example, is 600 s and so 60000 samples. The
// old samples are dropped even when the allocation then fails.
bool ChannelTable::AllocateSampleBuffer(Channel& channel, int64_t count, Host& host) const {
  if (count <= 0) count = MmToSamples(channel.run_length);
  if (count < 0) count = 0;
  channel.samples.clear();
  channel.sample_count = 0;
  channel.read_cursor = 0;
  bool ok = count <= SampleAllocationLimit();
  if (ok) {
    try {
      channel.samples.assign(static_cast<size_t>(count), 0);
      channel.samples.shrink_to_fit();
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (!ok) {
    channel.samples = {};
    channel.capacity = 0;
    host.Warn(Message(msg::kNotEnoughMemoryForChannel, {int64_t{channel.index + 1}}));
    return false;
  }
  // The cast keeps the value as long as the limit stays below 2^31; the default is 2^28.
  channel.capacity = static_cast<int32_t>(count);
  return true;
}

bool ChannelTable::AnyChannelRunning() const {
  for (const Channel& c : channels_)
    if (c.running) return true;
  return false;
}

bool ChannelTable::GroupRunning(int group) const {
  for (const Channel& c : channels_)
    if (c.running && c.group == group) return true;
  return false;
}

// struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2. The -1 lets
// mktime work out daylight saving; weekday and day of year stay 0 here.
std::tm RunStartTime(const Channel& c) {
  std::tm tm{};
  tm.tm_year = c.run_year - 1900;
  tm.tm_mon = c.run_month - 1;
  tm.tm_mday = c.run_day;
  tm.tm_hour = c.run_hour;
  tm.tm_min = c.run_minute;
  tm.tm_sec = c.run_second;
  tm.tm_isdst = -1;
  return tm;
}

}  // namespace corv
