/*
 * Adds rows to a channel's component list by ascending window start, singly, in bulk or as a
 * numbered series, and also clears the list and finds a row's channel. Rows are list nodes whose
 * address stays the same when others are added, so peak records can point at them and
 * OwningChannel can compare by address. Clearing ends those addresses, which is why the channel's
 * peak records are reset first.
 */
#include "quant/ComponentTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "core/TimeBase.h"

namespace corv {

namespace {

// Dialog times are minutes with two decimals; as milli-minutes they are whole
// numbers up to rounding, and must not lose a sample to it.
int64_t WholeMilliMinutes(double milli_minutes) {
  // NaN would pass through clamp, and llround has no defined value for it.
  if (!std::isfinite(milli_minutes)) return 0;
  constexpr double kLimit = 1e9;  // keeps sample arithmetic of kAddManyLimit rows in 64 bits
  // Rounds rather than truncates: 289.9999999 becomes 290, where a cast would give 289.
  return std::llround(std::clamp(milli_minutes, -kLimit, kLimit));
}

}  // namespace

ComponentEntry& InsertComponent(Channel& channel, const ComponentEntry& row) {
  auto& rows = channel.components;
  // The strict comparison puts a new row behind those with the same start. With starts 100, 200,
  // 300, a new 200 goes in just before 300.
  const auto after = std::find_if(rows.begin(), rows.end(), [&](const ComponentEntry& r) {
    return r.window_start > row.window_start;
  });
  ComponentEntry& added = *rows.insert(after, row);
  added.channel = channel.index;
  return added;
}

void InsertComponents(Channel& channel, std::list<ComponentEntry> rows) {
  for (ComponentEntry& row : rows) row.channel = channel.index;
  auto& table = channel.components;
  const auto before = [](const ComponentEntry& a, const ComponentEntry& b) {
    return a.window_start < b.window_start;
  };
  // merge needs both lists sorted. In a drifted table such as 300, 100 a new 200 goes before 300,
  // the first row with a greater start.
  if (!std::is_sorted(table.begin(), table.end(), before)) {
    while (!rows.empty()) {
      const auto after = std::find_if(table.begin(), table.end(), [&](const ComponentEntry& r) {
        return r.window_start > rows.front().window_start;
      });
      // splice relinks the node without copying it and takes it off rows, which is what ends the
      // loop.
      table.splice(after, rows, rows.begin());
    }
    return;
  }
  // Both sorts are stable and merge puts the table's rows before new rows of
  // the same start: the order InsertComponent gives.
  rows.sort(before);
  table.merge(rows, before);
}

void ClearComponents(Channel& channel) {
  // The channel's peaks must not point at freed rows until the results pass
  // names them again.
  for (PeakRecord& record : channel.peak_results) {
    if (record.merged == 0) record.component = nullptr;
  }
  channel.components.clear();
}

ComponentEntry& AddComponentAt(Channel& channel, double position_mm) {
  ComponentEntry row;
  row.window_start = position_mm - 250;
  row.window_end = position_mm + 250;
  return InsertComponent(channel, row);
}

AddManyRequest DefaultAddManyRequest(double position_mm, int next_number, int timing_rate) {
  AddManyRequest request;
  request.first_number = next_number;
  // Position 2350 gives 2000, and floor takes -500 to -1000, not to 0.
  const double minute = std::isfinite(position_mm) ? std::floor(position_mm / 1000) * 1000 : 0;
  const int64_t start = MilliMinutesToSamples(WholeMilliMinutes(minute), timing_rate);
  request.first_start_mm = minute;
  request.first_end_mm = SamplesToMilliMinutesF(static_cast<double>(start + 30), timing_rate);
  request.period_mm = SamplesToMilliMinutesF(60, timing_rate);
  return request;
}

int AddManyComponents(Channel& channel, const AddManyRequest& request, int timing_rate,
                      bool& out_of_memory) {
  out_of_memory = false;
  const int64_t start =
      MilliMinutesToSamples(WholeMilliMinutes(request.first_start_mm), timing_rate);
  const int64_t end = MilliMinutesToSamples(WholeMilliMinutes(request.first_end_mm), timing_rate);
  const int64_t period = MilliMinutesToSamples(WholeMilliMinutes(request.period_mm), timing_rate);
  // A count of 0 or less adds nothing, and first_number comes back unchanged.
  const int count = std::min(request.count, kAddManyLimit);
  // Kept in 64 bits so that counting past INT32_MAX cannot overflow. Rows beyond it share that
  // number.
  int64_t number = request.first_number;
  try {
    for (int k = 0; k < count; ++k) {
      // Computed from the first start, so rounding to milli-minutes does not build up from row to
      // row. With start 0, end 30 and period 60, row 2 covers samples 120 to 150.
      const int64_t row_start = start + k * period;
      ComponentEntry row;
      row.number = static_cast<int32_t>(std::min<int64_t>(number, INT32_MAX));
      row.window_start = static_cast<double>(SamplesToMilliMinutes(row_start, timing_rate));
      row.window_end =
          static_cast<double>(SamplesToMilliMinutes(row_start + (end - start), timing_rate));
      InsertComponent(channel, row);
      // Comes after the insertion, so a row that failed for lack of memory leaves its number free
      // for the next request.
      ++number;
    }
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  }
  return static_cast<int>(std::min<int64_t>(number, INT32_MAX));
}

int OwningChannel(const ChannelTable& channels, const ComponentEntry* component) {
  if (component == nullptr) return -1;
  for (int i = 0; i < kChannelCount; ++i) {
    for (const ComponentEntry& row : channels[i].components) {
      // Compares addresses, not contents, so a copy of a row is not found and gives -1.
      if (&row == component) return i;
    }
  }
  return -1;
}

}  // namespace corv
