/*
 * Turns a channel's points into peak records and joins in the records of merged channels. Build
 * first recurses into the channels this one depends on, then makes its own records, appends copies
 * from the merged channels and quantitates again. A bit mask passed down the recursion stops
 * cycles. RebuildLoadedPeaks uses the same point walk but stays within one channel.
 */
#include "integration/PeakResults.h"

#include <cstdint>
#include <new>

#include "integration/MakePeak.h"

namespace corv {

namespace {

// Channels whose results are being built, one bit each.
using Building = uint32_t;

bool IsOtherChannel(int self, int other) {
  return other >= 0 && other < kChannelCount && other != self;
}

bool Merges(const Channel& channel, int self, int other) {
  return IsOtherChannel(self, other) && channel.merge[static_cast<size_t>(other)] != 0;
}

// Step 3: one record per point, in list order.
void MakeRecordsFromPoints(Channel& channel, const IntegrationContext& context) {
  // Cleared first so that an empty list leaves both null. Inside the loop they are moved before
  // MakePeak, which therefore runs with the current point as the tail.
  channel.ipoints_tail = nullptr;
  channel.last_real_ipoint = nullptr;
  for (auto& entry : channel.ipoints) {
    IntegrationPoint& p = entry.second;
    channel.ipoints_tail = &p;
    if (p.baseline != UNRESOLVED) channel.last_real_ipoint = &p;
    MakePeak(p, channel, context);
  }
}

// Step 6: copies of another channel's records at the end of the list.
void AppendMergedCopies(Channel& channel, const Channel& source, int source_index,
                        const IntegrationContext& context) {
  for (const PeakRecord& record : source.peak_results) {
    try {
      PeakRecord& copy = channel.peak_results.records().emplace_back(record);
      copy.merged = 1;
      // Overwrites what the record carried: if the source had itself merged the peak from a third
      // channel, the copy names the direct source.
      copy.source_channel = source_index;
    } catch (const std::bad_alloc&) {
      context.ReportOutOfMemory();
      return;
    }
  }
}

void Build(ChannelTable& table, int index, const IntegrationContext& context, Building building);

// Step 1: the results this channel's results depend on.
void BuildDependencies(ChannelTable& table, int index, const IntegrationContext& context,
                       Building building) {
  const Channel& channel = table[index];
  // The stored number counts from 1, so 0 becomes -1 and IsOtherChannel rejects it.
  const int spike = channel.spike_channel - 1;
  if (IsOtherChannel(index, spike)) Build(table, spike, context, building);
  for (int other = 0; other < kChannelCount; ++other) {
    if (Merges(channel, index, other)) Build(table, other, context, building);
  }
}

void Build(ChannelTable& table, int index, const IntegrationContext& context, Building building) {
  const Building self = Building{1} << index;
  if ((building & self) != 0) return;
  // The mask is passed by value and marks only the channels on the current path. A channel reached
  // along two separate paths is built twice, while one that leads back to itself stops.
  building |= self;
  BuildDependencies(table, index, context, building);
  Channel& channel = table[index];
  ResultsPass& results = context.results_pass();
  channel.peak_results.Clear();
  MakeRecordsFromPoints(channel, context);
  results.AddTimeSliceRecords(channel);
  results.ComputePercentages(channel);
  for (int other = 0; other < kChannelCount; ++other) {
    if (Merges(channel, index, other)) AppendMergedCopies(channel, table[other], other, context);
  }
  for (PeakRecord& record : channel.peak_results) {
    if (record.component != nullptr) results.Quantitate(channel, record);
  }
  // Repeated because the list now also holds the merged copies and records that were just
  // quantitated again.
  results.ComputePercentages(channel);
}

}  // namespace

void BuildPeakResults(ChannelTable& table, int channel, const IntegrationContext& context) {
  if (channel < 0 || channel >= kChannelCount) return;
  Build(table, channel, context, 0);
}

void RebuildLoadedPeaks(Channel& channel, const IntegrationContext& context) {
  channel.peak_results.Clear();
  MakeRecordsFromPoints(channel, context);
  context.results_pass().AddTimeSliceRecords(channel);
}

}  // namespace corv
